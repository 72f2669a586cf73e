/*
 * Declares the native functions that run when a script uses a model command, in the three shapes a
 * command table can hold: state with two operands, state with one argument, and state alone.
 * Control comes in through the rows of modelTables.cpp, which tie a script name and operand types
 * to a handler, so C++ names and script names need not agree. Some handlers stand behind several
 * rows, and some script names lead to different handlers by operand type. Refusing handlers near
 * the end share the signatures of the file commands whose rows they fill when access is not
 * allowed.
 */
#pragma once
// The handlers of the model's command tables, registered by modelTables.cpp in the
// tables' order. LOD object commands are in lodObjectCommands.cpp; level commands in
// levelCommands.cpp (properties, points, mass, flags, sharp edges, whole levels, proxies,
// UV sets), levelLoops.cpp (forEachPoint, forEachFace) and faceCommands.cpp (faces);
// animation phases in phaseCommands.cpp; callRuntime in meshRuntime.cpp; the commands
// that read or write files in modelFiles.cpp; selections in selectionCommands.cpp;
// matrices and vectors in matrixCommands.cpp; the interchange files (text models,
// animation text, placement lists) in modelFormatCommands.cpp; the object tools in
// objectToolCommands.cpp.

#include "script/Evaluator/gameState.hpp"

namespace ModelCommands
{
// LOD objects: binary.
GameValue LoadP3D(GameState *state, const GameValue &left, const GameValue &right);
// From here to FindLevelSpecial the rows take a LOD object on the left and a number on the right.
// LoadP3D takes a string instead, and its row holds RefuseFileBinary unless the state is
// registered with ModelFileAccess::Allowed.
GameValue SetActive(GameState *state, const GameValue &left, const GameValue &right);
GameValue SetActiveSpecial(GameState *state, const GameValue &left, const GameValue &right);
GameValue SetResolution(GameState *state, const GameValue &left, const GameValue &right);
// Scripts know this as getObject. It answers a mesh level, whereas FindLevel and FindLevelSpecial
// answer a number, which cannot be used where a level operand is expected.
GameValue GetObjectAt(GameState *state, const GameValue &left, const GameValue &right);
GameValue DeleteLevel(GameState *state, const GameValue &left, const GameValue &right);
GameValue FindLevel(GameState *state, const GameValue &left, const GameValue &right);
GameValue GetResolution(GameState *state, const GameValue &left, const GameValue &right);
GameValue FindLevelSpecial(GameState *state, const GameValue &left, const GameValue &right);
// Stands behind the := operator with a LOD object on both sides; AssignLevel does the same job for
// a pair of levels.
GameValue AssignLODObject(GameState *state, const GameValue &left, const GameValue &right);
GameValue As(GameState *state, const GameValue &left, const GameValue &right);
GameValue Merge(GameState *state, const GameValue &left, const GameValue &right);
// MergeTextures takes a string and MergeMaterialsByTextures an array, and both give way to
// RefuseFileBinary when files are not allowed. Merge is registered alike in either mode.
GameValue MergeTextures(GameState *state, const GameValue &left, const GameValue &right);
GameValue MergeMaterialsByTextures(GameState *state, const GameValue &left, const GameValue &right);
// LOD objects: unary and nular.
GameValue CopyLODObject(GameState *state, const GameValue &argument);
// CopyLODObject fills two rows, copyLODObject and the unary +, so a change to it shows in both
// spellings. For a level or a selection the same + leads to CopyLevel or CopySelection.
GameValue ActiveLevel(GameState *state, const GameValue &argument);
GameValue ActiveResolution(GameState *state, const GameValue &argument);
// Takes a string and answers a string. No LOD object is among its operands, so it has to work from
// the state and that text.
GameValue OnProgressEvent(GameState *state, const GameValue &argument);
GameValue GetObjects(GameState *state, const GameValue &argument);
GameValue GetResolutions(GameState *state, const GameValue &argument);
GameValue GetActiveObject(GameState *state, const GameValue &argument);
GameValue AddLevel(GameState *state, const GameValue &argument);
GameValue CountLevels(GameState *state, const GameValue &argument);
// The LOD object is the sole operand, so no file name arrives with the call. Being unary, it is
// replaced by RefuseFileUnary, not by the binary refusal, when files are not allowed.
GameValue Save(GameState *state, const GameValue &argument);
GameValue NameOf(GameState *state, const GameValue &argument);
GameValue NewLODObject(GameState *state);

// Levels and faces: binary.
GameValue SetProperty(GameState *state, const GameValue &left, const GameValue &right);
GameValue GetProperty(GameState *state, const GameValue &left, const GameValue &right);
GameValue SetPoint(GameState *state, const GameValue &left, const GameValue &right);
GameValue GetPoint(GameState *state, const GameValue &left, const GameValue &right);
GameValue AddPoint(GameState *state, const GameValue &left, const GameValue &right);
// ForEachPoint and ForEachFace take an array on the right and are registered with the result type
// any, so callers cannot count on one kind of value coming back.
GameValue ForEachPoint(GameState *state, const GameValue &left, const GameValue &right);
GameValue ForEachFace(GameState *state, const GameValue &left, const GameValue &right);
GameValue FaceAt(GameState *state, const GameValue &left, const GameValue &right);
// SetVertices, SetTexture, SetMaterial and SetUVSet take a face on the left and answer a face, not
// a bool as SetProperty and SetPoint do. The result can therefore be the left operand of the next
// one, as in (f setTexture "a") setMaterial "b".
GameValue SetVertices(GameState *state, const GameValue &left, const GameValue &right);
GameValue SetTexture(GameState *state, const GameValue &left, const GameValue &right);
GameValue SetMaterial(GameState *state, const GameValue &left, const GameValue &right);
GameValue SetUVSet(GameState *state, const GameValue &left, const GameValue &right);
GameValue AssignLevel(GameState *state, const GameValue &left, const GameValue &right);
GameValue MergeObject(GameState *state, const GameValue &left, const GameValue &right);
// Also mergeObject to scripts: a level on the right leads to MergeObject, an array leads here. The
// two need different C++ names because their parameter lists are identical, so overloading could
// not tell them apart.
GameValue MergeObjectNamed(GameState *state, const GameValue &left, const GameValue &right);
GameValue GetPointMass(GameState *state, const GameValue &left, const GameValue &right);
GameValue SetPointMass(GameState *state, const GameValue &left, const GameValue &right);
GameValue SetFaceFlags(GameState *state, const GameValue &left, const GameValue &right);
// Serves two rows, one with an array on the right and one with a number, so the body must cope
// with both. GetPointFlags is registered for an array only.
GameValue GetFaceFlags(GameState *state, const GameValue &left, const GameValue &right);
GameValue SetPointFlags(GameState *state, const GameValue &left, const GameValue &right);
GameValue GetPointFlags(GameState *state, const GameValue &left, const GameValue &right);
GameValue GetPointFlagsStr(GameState *state, const GameValue &left, const GameValue &right);
// The left operand is a level and the right one a number, while GetFaceFlags wants a face on the
// left. The two cannot be swapped in a script without changing the operands.
GameValue GetFaceFlagsStr(GameState *state, const GameValue &left, const GameValue &right);
GameValue CallRuntime(GameState *state, const GameValue &left, const GameValue &right);
GameValue SharpEdges(GameState *state, const GameValue &left, const GameValue &right);
GameValue SmoothEdges(GameState *state, const GameValue &left, const GameValue &right);
GameValue TestSharpEdges(GameState *state, const GameValue &left, const GameValue &right);
GameValue SelectionToProxy(GameState *state, const GameValue &left, const GameValue &right);
GameValue CreateProxy(GameState *state, const GameValue &left, const GameValue &right);
// This and the next three work on a level, take a number and answer a bool; GetActiveUVSet answers
// a number. SetUVSet and GetUVSet belong to a single face and pass arrays.
GameValue IsUVSet(GameState *state, const GameValue &left, const GameValue &right);
GameValue SetActiveUVSet(GameState *state, const GameValue &left, const GameValue &right);
GameValue DeleteUVSet(GameState *state, const GameValue &left, const GameValue &right);
GameValue ChangeIdOfActiveUVSet(GameState *state, const GameValue &left, const GameValue &right);
// Levels and faces: unary.
GameValue CountFaces(GameState *state, const GameValue &argument);
GameValue CountPoints(GameState *state, const GameValue &argument);
GameValue CountAnimations(GameState *state, const GameValue &argument);
GameValue Properties(GameState *state, const GameValue &argument);
GameValue GetVertices(GameState *state, const GameValue &argument);
GameValue AddFace(GameState *state, const GameValue &argument);
GameValue GetTexture(GameState *state, const GameValue &argument);
GameValue GetMaterial(GameState *state, const GameValue &argument);
GameValue GetUVSet(GameState *state, const GameValue &argument);
// Goes from a level to a LOD object, while SelectionOwnerOf goes from a selection to a level. Both
// are ownerOf in scripts, so for a selection s, ownerOf (ownerOf s) passes through a level and
// ends at a LOD object.
GameValue OwnerOf(GameState *state, const GameValue &argument);
GameValue CopyLevel(GameState *state, const GameValue &argument);
GameValue MassCenterOf(GameState *state, const GameValue &argument);
GameValue GetUVSetList(GameState *state, const GameValue &argument);
GameValue GetActiveUVSet(GameState *state, const GameValue &argument);

// Animation phases: binary, then unary.
GameValue GetAnimPoint(GameState *state, const GameValue &left, const GameValue &right);
// Animation phases have no script type of their own. These handlers get the level as left operand
// or as the argument, and RegisterObjectDataTables adds them along with the other level commands.
GameValue SetAnimPoint(GameState *state, const GameValue &left, const GameValue &right);
GameValue FrameFromTime(GameState *state, const GameValue &left, const GameValue &right);
GameValue TimeFromFrame(GameState *state, const GameValue &left, const GameValue &right);
GameValue SetFrameTime(GameState *state, const GameValue &left, const GameValue &right);
GameValue AddAnimFrame(GameState *state, const GameValue &left, const GameValue &right);
GameValue DeleteAnimFrame(GameState *state, const GameValue &left, const GameValue &right);
GameValue SetActiveFrame(GameState *state, const GameValue &left, const GameValue &right);
GameValue CopyFrame(GameState *state, const GameValue &left, const GameValue &right);
// ExportRTM and ImportRTM are the only phase commands whose rows depend on file access; the others
// are registered the same way in both modes.
GameValue ExportRTM(GameState *state, const GameValue &left, const GameValue &right);
GameValue ImportRTM(GameState *state, const GameValue &left, const GameValue &right);
GameValue DeleteAllFrames(GameState *state, const GameValue &argument);
GameValue UpdateActiveFrame(GameState *state, const GameValue &argument);
GameValue GetActiveFrame(GameState *state, const GameValue &argument);
GameValue NormAnimation(GameState *state, const GameValue &argument);

// Selections: binary.
GameValue SelectionAs(GameState *state, const GameValue &left, const GameValue &right);
// The level comes first and the selection second, as in level save selection. It shares the name
// save with the unary LOD object command, yet its row does not depend on file access.
GameValue SaveSelection(GameState *state, const GameValue &left, const GameValue &right);
GameValue LoadSelection(GameState *state, const GameValue &left, const GameValue &right);
GameValue IsFaceSelected(GameState *state, const GameValue &left, const GameValue &right);
GameValue IsPointSelected(GameState *state, const GameValue &left, const GameValue &right);
GameValue PointWeight(GameState *state, const GameValue &left, const GameValue &right);
GameValue SelectFace(GameState *state, const GameValue &left, const GameValue &right);
GameValue UnselectFace(GameState *state, const GameValue &left, const GameValue &right);
GameValue SelectPoint(GameState *state, const GameValue &left, const GameValue &right);
// Reached through selectPoint when the right operand is an array; a plain number goes to
// SelectPoint.
GameValue SelectPointWeighted(GameState *state, const GameValue &left, const GameValue &right);
GameValue UnselectPoint(GameState *state, const GameValue &left, const GameValue &right);
// The weight operator between two numbers, answering an array, whereas PointWeight handles weight
// with a selection on the left. That array type is what SelectPointWeighted accepts, so s
// selectPoint (3 weight 0.5) runs this handler first and then that one.
GameValue WeightPair(GameState *state, const GameValue &left, const GameValue &right);
GameValue SelectionAdd(GameState *state, const GameValue &left, const GameValue &right);
GameValue SelectionSubtract(GameState *state, const GameValue &left, const GameValue &right);
GameValue SelectionUnite(GameState *state, const GameValue &left, const GameValue &right);
GameValue SelectionIntersect(GameState *state, const GameValue &left, const GameValue &right);
GameValue SetPointsWeights(GameState *state, const GameValue &left, const GameValue &right);
GameValue SelectPoints(GameState *state, const GameValue &left, const GameValue &right);
GameValue SelectFaces(GameState *state, const GameValue &left, const GameValue &right);
GameValue CheckSelectionName(GameState *state, const GameValue &left, const GameValue &right);
GameValue DeleteSelection(GameState *state, const GameValue &left, const GameValue &right);
GameValue SelectionTransform(GameState *state, const GameValue &left, const GameValue &right);
GameValue TransformFrame(GameState *state, const GameValue &left, const GameValue &right);
GameValue SelectionMergePoints(GameState *state, const GameValue &left, const GameValue &right);
// Selections: unary.
GameValue NewSelection(GameState *state, const GameValue &argument);
GameValue CopySelection(GameState *state, const GameValue &argument);
// The Selection prefix here, and on the count and owner handlers, keeps them apart from NameOf,
// CountFaces, CountPoints and OwnerOf, which have the same signatures. Scripts use one name for
// both kinds of operand.
GameValue SelectionNameOf(GameState *state, const GameValue &argument);
GameValue SelectAll(GameState *state, const GameValue &argument);
GameValue UnselectAll(GameState *state, const GameValue &argument);
GameValue SelectPointsFromFaces(GameState *state, const GameValue &argument);
GameValue SelectFacesFromPoints(GameState *state, const GameValue &argument);
GameValue GetPointWeights(GameState *state, const GameValue &argument);
GameValue GetSelectedFaces(GameState *state, const GameValue &argument);
GameValue GetSelectedPoints(GameState *state, const GameValue &argument);
GameValue DeleteSelected(GameState *state, const GameValue &argument);
GameValue GetSelections(GameState *state, const GameValue &argument);
GameValue CenterOf(GameState *state, const GameValue &argument);
GameValue SelectionCountFaces(GameState *state, const GameValue &argument);
GameValue SelectionCountPoints(GameState *state, const GameValue &argument);
GameValue GetProxyFace(GameState *state, const GameValue &argument);
// Takes a face, although it is registered with the selections: the face that GetProxyFace answers
// fits as its argument. The result is a matrix, a type added by RegisterMatrixTables and not by
// RegisterModelTables.
GameValue GetProxyMatrix(GameState *state, const GameValue &argument);
GameValue SelectionOwnerOf(GameState *state, const GameValue &argument);

// Matrices and vectors: binary.
GameValue MatrixProduct(GameState *state, const GameValue &left, const GameValue &right);
// The matrix stack is an ordinary script array, not a type of its own. MxPush takes the array on
// the left and answers an array, while MxTop and MxPop take an array and answer a matrix.
GameValue MxPush(GameState *state, const GameValue &left, const GameValue &right);
// The right operand may be an array or a number, each with its own row; the same holds for the
// argument of MxScale.
GameValue MxPivotScale(GameState *state, const GameValue &left, const GameValue &right);
GameValue MxPivotRotate(GameState *state, const GameValue &left, const GameValue &right);
GameValue MxInterpolate(GameState *state, const GameValue &left, const GameValue &right);
GameValue MxCalculateHierarchy(GameState *state, const GameValue &left, const GameValue &right);
GameValue Transform(GameState *state, const GameValue &left, const GameValue &right);
GameValue TransformFast(GameState *state, const GameValue &left, const GameValue &right);
GameValue VectorAdd(GameState *state, const GameValue &left, const GameValue &right);
GameValue VectorSubtract(GameState *state, const GameValue &left, const GameValue &right);
GameValue VectorTimesNumber(GameState *state, const GameValue &left, const GameValue &right);
// Separate from VectorTimesNumber because the vector is on the right here. Each reads its operands
// from fixed sides, matching the order of types in its row.
GameValue NumberTimesVector(GameState *state, const GameValue &left, const GameValue &right);
GameValue CrossProduct(GameState *state, const GameValue &left, const GameValue &right);
GameValue DotProduct(GameState *state, const GameValue &left, const GameValue &right);
GameValue AngleOf(GameState *state, const GameValue &left, const GameValue &right);
GameValue CosAngleOf(GameState *state, const GameValue &left, const GameValue &right);
GameValue DistanceFrom(GameState *state, const GameValue &left, const GameValue &right);
GameValue SolveEquation(GameState *state, const GameValue &left, const GameValue &right);
// Matrices and vectors: unary.
GameValue MxMove(GameState *state, const GameValue &argument);
// MxMove also answers to mxUnpivot, so a change made for one command alters the other as well.
// MxPivot has a handler of its own.
GameValue MxPivot(GameState *state, const GameValue &argument);
GameValue MxScale(GameState *state, const GameValue &argument);
GameValue MxLoad(GameState *state, const GameValue &argument);
GameValue MxLoadDirAside(GameState *state, const GameValue &argument);
GameValue MxLoadDirUp(GameState *state, const GameValue &argument);
GameValue MxLoadUpDir(GameState *state, const GameValue &argument);
GameValue MxGet(GameState *state, const GameValue &argument);
GameValue MxRotate(GameState *state, const GameValue &argument);
GameValue MxTop(GameState *state, const GameValue &argument);
GameValue MxPop(GameState *state, const GameValue &argument);
GameValue MxInverse(GameState *state, const GameValue &argument);
GameValue VectorSize(GameState *state, const GameValue &argument);
GameValue Determinant(GameState *state, const GameValue &argument);

// Interchange files.
GameValue ImportQzTXT(GameState *state, const GameValue &left, const GameValue &right);
GameValue ExportQzTXTSmoothGroups(GameState *state, const GameValue &left, const GameValue &right);
GameValue ExportQzTXTNormals(GameState *state, const GameValue &left, const GameValue &right);
GameValue ExportQzTXTEdges(GameState *state, const GameValue &left, const GameValue &right);
// Takes no operands and stays registered when files are refused, so a script can ask for the text
// in either mode.
GameValue GetLastQzTXTImportError(GameState *state);
GameValue ImportQzFXT(GameState *state, const GameValue &left, const GameValue &right);
// Answers a string where the other importers answer a bool, and takes a level and an array. This
// is why it needs its own refusal below.
GameValue ImportQZAnim(GameState *state, const GameValue &left, const GameValue &right);
// ImportQZAnim as a state without file access has it: "Load Unsuccessful".
GameValue RefuseAnimationFile(GameState *state, const GameValue &left, const GameValue &right);

// The file commands as a state without file access has them: nothing is read or
// written, and they answer as a file that cannot be opened (false or nil, no error).
GameValue RefuseFileBinary(GameState *state, const GameValue &left, const GameValue &right);
// Fills the save row for LOD objects, the one unary command in the tables that depends on file
// access.
GameValue RefuseFileUnary(GameState *state, const GameValue &argument);
// Object tools (objectToolCommands.cpp): binary, then unary.
GameValue CreateLODObject(GameState *state, const GameValue &left, const GameValue &right);
GameValue CreateProxyGroupsOf(GameState *state, const GameValue &left, const GameValue &right);
GameValue CreateProxiesFromGroupsOf(GameState *state, const GameValue &left, const GameValue &right);
GameValue MaterialChanges(GameState *state, const GameValue &left, const GameValue &right);
GameValue InstParamFile(GameState *state, const GameValue &left, const GameValue &right);
GameValue CenterProxiesOf(GameState *state, const GameValue &left, const GameValue &right);
GameValue BreakableHouse(GameState *state, const GameValue &left, const GameValue &right);
GameValue ShadowLod(GameState *state, const GameValue &left, const GameValue &right);
GameValue SelectDoublePolyWithTexture(GameState *state, const GameValue &left, const GameValue &right);
GameValue GetProxies(GameState *state, const GameValue &argument);
GameValue CleanDoublePoly(GameState *state, const GameValue &argument);
GameValue SelectDoublePoly(GameState *state, const GameValue &argument);
GameValue SimplifyPoly(GameState *state, const GameValue &argument);
GameValue UVInto01Of(GameState *state, const GameValue &argument);
// Takes an array and no level operand, as UnbreakableHouse does; the other unary tools take a
// level or a selection directly.
GameValue InstPartParamFile(GameState *state, const GameValue &argument);
GameValue UVFromPoly(GameState *state, const GameValue &argument);
GameValue UnbreakableHouse(GameState *state, const GameValue &argument);
} // namespace ModelCommands
