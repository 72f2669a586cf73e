// The model's registration groups in the tables' order: group 1, LOD objects; group 2,
// mesh levels and faces with their animation phase commands; group 3, selections; group
// 5, matrices; group 8, the text model format; group 9, placement lists; group 12, the
// animation text import.
#include "script/Model/modelTables.hpp"

#include "script/Evaluator/gameState.hpp"
#include "script/Model/matrixValue.hpp"
#include "script/Model/modelHandlers.hpp"
#include "script/Model/modelValues.hpp"
#include "script/Model/selectionValue.hpp"

using namespace ModelCommands;

namespace
{
// Short names for the type constants used in the rows below. As they are compile-time constants, a
// row may name a type before AddType has run for it: the LOD object table uses TLevel, which
// RegisterObjectDataTables adds afterwards.
constexpr GameType TScalar = GameScalar;
constexpr GameType TBool = GameBool;
constexpr GameType TArray = GameArray;
constexpr GameType TString = GameString;
constexpr GameType TAny = GameAny;
constexpr GameType TNothing = GameNothing;
constexpr GameType TLod = GameLODObject;
constexpr GameType TLevel = GameObjectData;
constexpr GameType TFace = GameFaceT;
constexpr GameType TSel = GameSelection;
constexpr GameType TMatrix = GameMatrix;

// Takes the table by reference to an array, so N is deduced from its rows and the count cannot
// drift from the contents: a table of 14 rows passes 14. A plain pointer would not compile here.
// The tables are locals of the registering functions, so the pointer handed on is good only until
// those functions return.
template <class Entry, size_t N>
void AddBinary(GameState &state, const Entry (&table)[N])
{
  state.AddBinaryOperators(int32_t(N), table);
}
// The same deduction for one-operand tables. Nular tables have no such helper, so their callers
// work out the count with sizeof.
template <class Entry, size_t N>
void AddUnary(GameState &state, const Entry (&table)[N])
{
  state.AddUnaryOperators(int32_t(N), table);
}
} // namespace

// Group 1. Adds the LOD object type first, then its binary, unary and nular commands.
void RegisterLODObjectTables(GameState &state, ModelFileAccess files)
{
  // Anything but Allowed counts as refusal. The choice is made once, while the tables are built,
  // and changes only the handler: names, operand types and row counts stay the same, so a script
  // using loadP3D still finds the command in a state without file access.
  bool allowed = files == ModelFileAccess::Allowed;
  BinaryFunction refused = RefuseFileBinary;
  state.AddType(TLod, "LODObject", CreateLODObjectData, "@LODObject");
  // Columns are result type, script name, the operator's number, handler, left type and right
  // type. Swapping the last two would still compile, since both have the same C++ type, but would
  // register the command for the wrong operand order.
  const BinaryOperatorEntry binary[] = {
      {TBool, "loadP3D", 4, allowed ? LoadP3D : refused, TLod, TString},
      {TBool, "setActive", 4, SetActive, TLod, TScalar},
      {TBool, "setActiveSpecial", 4, SetActiveSpecial, TLod, TScalar},
      {TBool, "setResolution", 4, SetResolution, TLod, TScalar},
      {TLevel, "getObject", 4, GetObjectAt, TLod, TScalar},
      {TBool, "deleteLevel", 4, DeleteLevel, TLod, TScalar},
      {TScalar, "findLevel", 4, FindLevel, TLod, TScalar},
      {TScalar, "getResolution", 4, GetResolution, TLod, TScalar},
      {TScalar, "findLevelSpecial", 4, FindLevelSpecial, TLod, TScalar},
      {TLod, ":=", 0, AssignLODObject, TLod, TLod},
      {TLod, "as", 5, As, TLod, TString},
      {TLod, "merge", 4, Merge, TLod, TArray},
      {TBool, "mergeTextures", 4, allowed ? MergeTextures : refused, TLod, TString},
      {TBool, "mergeMaterialsByTextures", 4, allowed ? MergeMaterialsByTextures : refused, TLod, TArray},
  };
  // Stops the build when a row is lost or added without thought: with one row fewer the division
  // gives 13, not 14. It does not notice rows that change places or a wrong handler, so those need
  // checking by eye.
  static_assert(sizeof binary / sizeof binary[0] == 14);
  // Columns are result type, name, handler and argument type, with no number after the name. The
  // two copy spellings are separate rows and both count towards the 12.
  const UnaryOperatorEntry unary[] = {
      {TLod, "copyLODObject", CopyLODObject, TLod},
      {TLod, "+", CopyLODObject, TLod},
      {TScalar, "activeLevel", ActiveLevel, TLod},
      {TScalar, "activeResolution", ActiveResolution, TLod},
      {TString, "onProgressEvent", OnProgressEvent, TString},
      {TArray, "getObjects", GetObjects, TLod},
      {TArray, "getResolutions", GetResolutions, TLod},
      {TLevel, "getActiveObject", GetActiveObject, TLod},
      {TLevel, "addLevel", AddLevel, TLod},
      {TScalar, "count", CountLevels, TLod},
      {TBool, "save", allowed ? Save : RefuseFileUnary, TLod},
      {TString, "nameOf", NameOf, TLod},
  };
  static_assert(sizeof unary / sizeof unary[0] == 12);
  // The single command that makes a LOD object from nothing, so it has no operand type column.
  const NularOperatorEntry nular[] = {
      {TLod, "newLODObject", NewLODObject},
  };
  AddBinary(state, binary);
  AddUnary(state, unary);
  state.AddNularOperators(int32_t(sizeof nular / sizeof nular[0]), nular);
}

// Group 2. It brings two types, the level and the face, because its commands pass values between
// them: the face command takes a level and answers a face, which setTexture then takes as its left
// operand.
void RegisterObjectDataTables(GameState &state, ModelFileAccess files)
{
  bool allowed = files == ModelFileAccess::Allowed;
  BinaryFunction refused = RefuseFileBinary;
  state.AddType(TLevel, "ObjectData", CreateObjectDataData, "@ObjectData");
  state.AddType(TFace, "FaceT", CreateFaceTData, "@FaceT");
  // A name may occur more than once, told apart by operand types: mergeObject leads to one handler
  // for a level and another for an array, while both getFaceFlags rows share a handler. Of the 46
  // rows only exportRTM and importRTM depend on file access.
  const BinaryOperatorEntry binary[] = {
      {TBool, "setProperty", 4, SetProperty, TLevel, TArray},
      {TString, "getProperty", 4, GetProperty, TLevel, TString},
      {TBool, "setPoint", 4, SetPoint, TLevel, TArray},
      {TArray, "getPoint", 4, GetPoint, TLevel, TScalar},
      {TScalar, "addPoint", 4, AddPoint, TLevel, TArray},
      {TAny, "forEachPoint", 4, ForEachPoint, TLevel, TArray},
      {TAny, "forEachFace", 4, ForEachFace, TLevel, TArray},
      {TFace, "face", 4, FaceAt, TLevel, TScalar},
      {TFace, "setVertices", 4, SetVertices, TFace, TArray},
      {TFace, "setTexture", 4, SetTexture, TFace, TString},
      {TFace, "setMaterial", 4, SetMaterial, TFace, TString},
      {TFace, "setUVSet", 4, SetUVSet, TFace, TArray},
      {TLevel, ":=", 4, AssignLevel, TLevel, TLevel},
      {TLevel, "mergeObject", 4, MergeObject, TLevel, TLevel},
      {TLevel, "mergeObject", 4, MergeObjectNamed, TLevel, TArray},
      {TScalar, "getPointMass", 4, GetPointMass, TLevel, TScalar},
      {TLevel, "setPointMass", 4, SetPointMass, TLevel, TArray},
      {TFace, "setFaceFlags", 4, SetFaceFlags, TFace, TArray},
      {TScalar, "getFaceFlags", 4, GetFaceFlags, TFace, TArray},
      {TScalar, "getFaceFlags", 4, GetFaceFlags, TFace, TScalar},
      {TLevel, "setPointFlags", 4, SetPointFlags, TLevel, TArray},
      {TScalar, "getPointFlags", 4, GetPointFlags, TLevel, TArray},
      {TString, "getPointFlagsStr", 4, GetPointFlagsStr, TLevel, TScalar},
      {TString, "getFaceFlagsStr", 4, GetFaceFlagsStr, TLevel, TScalar},
      {TAny, "callRuntime", 4, CallRuntime, TLevel, TString},
      {TLevel, "sharpEdges", 4, SharpEdges, TLevel, TArray},
      {TLevel, "smoothEdges", 4, SmoothEdges, TLevel, TArray},
      {TScalar, "testSharpEdges", 4, TestSharpEdges, TLevel, TArray},
      {TLevel, ":=", 0, AssignLevel, TLevel, TLevel},
      {TLevel, "selectionToProxy", 4, SelectionToProxy, TLevel, TArray},
      {TLevel, "createProxy", 4, CreateProxy, TLevel, TArray},
      {TBool, "isUVSet", 4, IsUVSet, TLevel, TScalar},
      {TBool, "setActiveUVSet", 4, SetActiveUVSet, TLevel, TScalar},
      {TBool, "deleteUVSet", 4, DeleteUVSet, TLevel, TScalar},
      {TBool, "changeIdOfActiveUVSet", 4, ChangeIdOfActiveUVSet, TLevel, TScalar},
      // Animation phases.
      {TArray, "getAnimPoint", 4, GetAnimPoint, TLevel, TArray},
      {TLevel, "setAnimPoint", 4, SetAnimPoint, TLevel, TArray},
      {TScalar, "FrameFromTime", 4, FrameFromTime, TLevel, TScalar},
      {TScalar, "TimeFromFrame", 4, TimeFromFrame, TLevel, TScalar},
      {TLevel, "setFrameTime", 4, SetFrameTime, TLevel, TArray},
      {TScalar, "addAnimFrame", 4, AddAnimFrame, TLevel, TScalar},
      {TScalar, "deleteAnimFrame", 4, DeleteAnimFrame, TLevel, TScalar},
      {TLevel, "setActiveFrame", 4, SetActiveFrame, TLevel, TScalar},
      {TLevel, "copyFrame", 4, CopyFrame, TLevel, TArray},
      {TBool, "exportRTM", 4, allowed ? ExportRTM : refused, TLevel, TString},
      {TBool, "importRTM", 4, allowed ? ImportRTM : refused, TLevel, TString},
  };
  // 35 level and face rows plus 11 animation rows make 46. A new command in either part means
  // raising this number too.
  static_assert(sizeof binary / sizeof binary[0] == 46);
  // Faces and levels are mixed here, so the last column matters: getVertices, getTexture,
  // getMaterial and getUVSet take a face, the rest a level. 14 rows before the animation phases
  // and 4 after give the 18 checked below.
  const UnaryOperatorEntry unary[] = {
      {TScalar, "countFaces", CountFaces, TLevel},
      {TScalar, "countPoints", CountPoints, TLevel},
      {TScalar, "countAnimations", CountAnimations, TLevel},
      {TArray, "properties", Properties, TLevel},
      {TArray, "getVertices", GetVertices, TFace},
      {TScalar, "addFace", AddFace, TLevel},
      {TString, "getTexture", GetTexture, TFace},
      {TString, "getMaterial", GetMaterial, TFace},
      {TArray, "getUVSet", GetUVSet, TFace},
      {TLod, "ownerOf", OwnerOf, TLevel},
      {TLevel, "+", CopyLevel, TLevel},
      {TArray, "massCenterOf", MassCenterOf, TLevel},
      {TArray, "getUVSetList", GetUVSetList, TLevel},
      {TScalar, "getActiveUVSet", GetActiveUVSet, TLevel},
      // Animation phases.
      {TLevel, "deleteAllFrames", DeleteAllFrames, TLevel},
      {TLevel, "updateActiveFrame", UpdateActiveFrame, TLevel},
      {TScalar, "getActiveFrame", GetActiveFrame, TLevel},
      {TLevel, "normAnimation", NormAnimation, TLevel},
  };
  static_assert(sizeof unary / sizeof unary[0] == 18);
  AddBinary(state, binary);
  AddUnary(state, unary);
}

// Group 3. There is no file access parameter because none of these rows picks between a handler
// and a refusal.
void RegisterSelectionTables(GameState &state)
{
  state.AddType(TSel, "Selection", CreateSelectionData, "@Selection");
  // In the save and loadSelection rows the level is on the left, as it is for checkSelectionName
  // and deleteSelection; the others start from a selection, apart from weight between two numbers.
  // The transform row names the matrix type, which this function does not add.
  const BinaryOperatorEntry binary[] = {
      {TSel, "as", 5, SelectionAs, TSel, TString},
      {TSel, "save", 4, SaveSelection, TLevel, TSel},
      {TSel, "loadSelection", 4, LoadSelection, TLevel, TString},
      {TBool, "isFaceSelected", 4, IsFaceSelected, TSel, TScalar},
      {TBool, "isPointSelected", 4, IsPointSelected, TSel, TScalar},
      {TScalar, "weight", 4, PointWeight, TSel, TScalar},
      {TSel, "selectFace", 4, SelectFace, TSel, TScalar},
      {TSel, "unselectFace", 4, UnselectFace, TSel, TScalar},
      {TSel, "selectPoint", 4, SelectPoint, TSel, TScalar},
      {TSel, "selectPoint", 4, SelectPointWeighted, TSel, TArray},
      {TSel, "unselectPoint", 4, UnselectPoint, TSel, TScalar},
      {TArray, "weight", 5, WeightPair, TScalar, TScalar},
      {TSel, "+=", 9, SelectionAdd, TSel, TSel},
      {TSel, "-=", 9, SelectionSubtract, TSel, TSel},
      {TSel, "|=", 9, SelectionUnite, TSel, TSel},
      {TSel, "&=", 9, SelectionIntersect, TSel, TSel},
      {TSel, "setPointsWeights", 4, SetPointsWeights, TSel, TArray},
      {TSel, "selectPoints", 4, SelectPoints, TSel, TArray},
      {TSel, "selectFaces", 4, SelectFaces, TSel, TArray},
      {TBool, "checkSelectionName", 4, CheckSelectionName, TLevel, TString},
      {TBool, "deleteSelection", 4, DeleteSelection, TLevel, TString},
      {TSel, "transform", 4, SelectionTransform, TSel, TMatrix},
      {TSel, "transformFrame", 4, TransformFrame, TSel, TArray},
      {TSel, "mergePoints", 4, SelectionMergePoints, TSel, TScalar},
  };
  static_assert(sizeof binary / sizeof binary[0] == 24);
  // countFaces, countPoints, nameOf and ownerOf also occur in earlier tables with other argument
  // types, and the argument type picks the handler: ownerOf answers a level here but a LOD object
  // when given a level. getProxyMatrix is the only row that takes a face.
  const UnaryOperatorEntry unary[] = {
      {TSel, "newSelection", NewSelection, TLevel},
      {TSel, "copy", CopySelection, TSel},
      {TSel, "+", CopySelection, TSel},
      {TString, "nameOf", SelectionNameOf, TSel},
      {TSel, "selectAll", SelectAll, TSel},
      {TSel, "unselectAll", UnselectAll, TSel},
      {TSel, "selectPointsFromFaces", SelectPointsFromFaces, TSel},
      {TSel, "selectFacesFromPoints", SelectFacesFromPoints, TSel},
      {TArray, "getPointWeights", GetPointWeights, TSel},
      {TArray, "getSelectedFaces", GetSelectedFaces, TSel},
      {TArray, "getSelectedPoints", GetSelectedPoints, TSel},
      {TSel, "deleteSelected", DeleteSelected, TSel},
      {TArray, "getSelections", GetSelections, TLevel},
      {TArray, "centerOf", CenterOf, TSel},
      {TScalar, "countFaces", SelectionCountFaces, TSel},
      {TScalar, "countPoints", SelectionCountPoints, TSel},
      {TFace, "getProxyFace", GetProxyFace, TSel},
      {TMatrix, "getProxyMatrix", GetProxyMatrix, TFace},
      {TLevel, "ownerOf", SelectionOwnerOf, TSel},
  };
  static_assert(sizeof unary / sizeof unary[0] == 19);
  AddBinary(state, binary);
  AddUnary(state, unary);
}

// Registers groups 1 to 3 in that order. Matrices are left out, so a state whose scripts use
// transform on a selection or getProxyMatrix also needs RegisterMatrixTables to add the matrix
// type.
void RegisterModelTables(GameState &state, ModelFileAccess files)
{
  RegisterLODObjectTables(state, files);
  RegisterObjectDataTables(state, files);
  RegisterSelectionTables(state);
}

// Group 5. Vectors have no type of their own and travel as arrays, so the matrix is the only type
// added.
void RegisterMatrixTables(GameState &state)
{
  state.AddType(TMatrix, "Matrix", CreateMatrixData, "@Matrix");
  // The name * has three rows, separated by operand types: two matrices go to MatrixProduct, [1,
  // 2, 3] * 2 to VectorTimesNumber and 2 * [1, 2, 3] to NumberTimesVector. A matrix times an array
  // has no row here; transform and transformFast take that pair. mxPivotScale has two rows that
  // share one handler.
  const BinaryOperatorEntry binary[] = {
      {TMatrix, "*", 4, MatrixProduct, TMatrix, TMatrix},
      {TArray, "mxPush", 4, MxPush, TArray, TMatrix},
      {TMatrix, "mxPivotScale", 4, MxPivotScale, TArray, TArray},
      {TMatrix, "mxPivotScale", 4, MxPivotScale, TArray, TScalar},
      {TMatrix, "mxPivotRotate", 4, MxPivotRotate, TArray, TArray},
      {TMatrix, "mxInterpolate", 4, MxInterpolate, TArray, TScalar},
      {TArray, "mxCalculateHierarchy", 4, MxCalculateHierarchy, TArray, TArray},
      {TArray, "transform", 4, Transform, TMatrix, TArray},
      {TArray, "transformFast", 4, TransformFast, TMatrix, TArray},
      {TArray, "++", 4, VectorAdd, TArray, TArray},
      {TArray, "--", 4, VectorSubtract, TArray, TArray},
      {TArray, "*", 4, VectorTimesNumber, TArray, TScalar},
      {TArray, "*", 4, NumberTimesVector, TScalar, TArray},
      {TArray, "**", 4, CrossProduct, TArray, TArray},
      {TScalar, ".", 4, DotProduct, TArray, TArray},
      {TScalar, "angle", 4, AngleOf, TArray, TArray},
      {TScalar, "cosAngle", 4, CosAngleOf, TArray, TArray},
      {TScalar, "distanceFrom", 4, DistanceFrom, TArray, TArray},
      {TArray, "solveEquation", 4, SolveEquation, TArray, TArray},
  };
  static_assert(sizeof binary / sizeof binary[0] == 19);
  // 17 rows but fewer handlers: mxUnpivot runs MxMove, mxLoadUpAside runs MxLoadDirUp, and MxScale
  // takes an array or a number through two rows. Before changing one of these handlers, look for
  // its other rows.
  const UnaryOperatorEntry unary[] = {
      {TMatrix, "mxMove", MxMove, TArray},
      {TMatrix, "mxPivot", MxPivot, TArray},
      {TMatrix, "mxUnpivot", MxMove, TArray},
      {TMatrix, "mxScale", MxScale, TArray},
      {TMatrix, "mxScale", MxScale, TScalar},
      {TMatrix, "mxLoad", MxLoad, TArray},
      {TMatrix, "mxLoadDirAside", MxLoadDirAside, TArray},
      {TMatrix, "mxLoadDirUp", MxLoadDirUp, TArray},
      // The same operation as mxLoadDirUp, as scripts have always had it.
      {TMatrix, "mxLoadUpAside", MxLoadDirUp, TArray},
      {TMatrix, "mxLoadUpDir", MxLoadUpDir, TArray},
      {TArray, "mxGet", MxGet, TMatrix},
      {TMatrix, "mxRotate", MxRotate, TArray},
      {TMatrix, "mxTop", MxTop, TArray},
      {TMatrix, "mxPop", MxPop, TArray},
      {TMatrix, "mxInverse", MxInverse, TMatrix},
      {TScalar, "vectorSize", VectorSize, TArray},
      {TScalar, "determinant", Determinant, TArray},
  };
  static_assert(sizeof unary / sizeof unary[0] == 17);
  AddBinary(state, binary);
  AddUnary(state, unary);
}

// Group 8. It adds no type and builds on the LOD object type that RegisterLODObjectTables adds.
void RegisterTextModelTables(GameState &state, ModelFileAccess files)
{
  bool allowed = files == ModelFileAccess::Allowed;
  BinaryFunction refused = RefuseFileBinary;
  const BinaryOperatorEntry binary[] = {
      {TBool, "importQzTXT", 4, allowed ? ImportQzTXT : refused, TLod, TString},
      {TBool, "exportQzTXT_SG", 4, allowed ? ExportQzTXTSmoothGroups : refused, TLod, TString},
      {TBool, "exportQzTXT_Normals", 4, allowed ? ExportQzTXTNormals : refused, TLod, TString},
      {TBool, "exportQzTXT_Edges", 4, allowed ? ExportQzTXTEdges : refused, TLod, TString},
  };
  // Not switched by file access, unlike the four rows above, so the command keeps its handler when
  // imports are refused.
  const NularOperatorEntry nular[] = {
      {TString, "getLastQzTXTImportError", GetLastQzTXTImportError},
  };
  AddBinary(state, binary);
  state.AddNularOperators(int32_t(sizeof nular / sizeof nular[0]), nular);
}

void RegisterPlacementImportTables(GameState &state, ModelFileAccess files)
{
  // A table of one row, so the choice of handler is written in place. Both branches are functions
  // with the same signature, which the conditional needs.
  const BinaryOperatorEntry binary[] = {
      {TBool, "importQzFXT", 4, files == ModelFileAccess::Allowed ? ImportQzFXT : RefuseFileBinary, TLod, TString},
  };
  AddBinary(state, binary);
}

void RegisterAnimationImportTables(GameState &state, ModelFileAccess files)
{
  // The row promises a string, so the general refusal, which answers false or nil, would not fit
  // its result type. RefuseAnimationFile answers with text instead.
  const BinaryOperatorEntry binary[] = {
      {TString, "ImportQZAnim", 4, files == ModelFileAccess::Allowed ? ImportQZAnim : RefuseAnimationFile, TLevel,
       TArray},
  };
  AddBinary(state, binary);
}

// Passes one access value to all three groups, so the import commands of a state are either all
// live or all refused. The level and LOD object types come from RegisterModelTables, not from
// here.
void RegisterModelImportTables(GameState &state, ModelFileAccess files)
{
  RegisterTextModelTables(state, files);
  RegisterPlacementImportTables(state, files);
  RegisterAnimationImportTables(state, files);
}

// The object tools add no types; their rows rely on the LOD object, level and selection types that
// RegisterModelTables adds.
void RegisterObjectToolTables(GameState &state)
{
  // The registered result types are the table's, though shadowLod and
  // selectDoublePolyWithTexture answer nil, materialChanges an array, selectDoublePoly true.
  const BinaryOperatorEntry binary[] = {
      {TLod, "createLODObject", 4, CreateLODObject, TLevel, TArray},
      {TScalar, "createProxyGroups", 4, CreateProxyGroupsOf, TLevel, TArray},
      {TArray, "createProxiesFromGroups", 4, CreateProxiesFromGroupsOf, TLevel, TArray},
      {TBool, "materialChanges", 4, MaterialChanges, TLevel, TLevel},
      {TBool, "instParamFile", 4, InstParamFile, TLevel, TArray},
      {TBool, "centerProxies", 4, CenterProxiesOf, TLevel, TArray},
      {TArray, "breakableHouse", 4, BreakableHouse, TLevel, TArray},
      {TNothing, "shadowLod", 4, ShadowLod, TLevel, TBool},
      {TNothing, "selectDoublePolyWithTexture", 4, SelectDoublePolyWithTexture, TSel, TString},
  };
  // instPartParamFile and unbreakableHouse take an array; the other tools take a level, or a
  // selection in the case of getProxies and selectDoublePoly.
  const UnaryOperatorEntry unary[] = {
      {TArray, "getProxies", GetProxies, TSel},
      {TBool, "cleanDoublePoly", CleanDoublePoly, TLevel},
      {TNothing, "selectDoublePoly", SelectDoublePoly, TSel},
      {TBool, "simplifyPoly", SimplifyPoly, TLevel},
      {TBool, "UVInto01", UVInto01Of, TLevel},
      {TBool, "instPartParamFile", InstPartParamFile, TArray},
      {TBool, "UVFromPoly", UVFromPoly, TLevel},
      {TLod, "unbreakableHouse", UnbreakableHouse, TArray},
  };
  AddBinary(state, binary);
  AddUnary(state, unary);
}
