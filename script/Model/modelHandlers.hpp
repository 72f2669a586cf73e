#pragma once
// The handlers of the model's command tables, registered by modelTables.cpp in the
// tables' order. LOD object commands are in lodObjectCommands.cpp; level commands in
// levelCommands.cpp (properties, points, mass, flags, sharp edges, whole levels, proxies,
// UV sets), levelLoops.cpp (forEachPoint, forEachFace) and faceCommands.cpp (faces);
// animation phases in phaseCommands.cpp; callRuntime in meshRuntime.cpp; the commands
// that read or write files in modelFiles.cpp.

#include "script/Evaluator/gameState.hpp"

namespace ModelCommands
{
// LOD objects: binary.
GameValue LoadP3D(GameState *state, const GameValue &left, const GameValue &right);
GameValue SetActive(GameState *state, const GameValue &left, const GameValue &right);
GameValue SetActiveSpecial(GameState *state, const GameValue &left, const GameValue &right);
GameValue SetResolution(GameState *state, const GameValue &left, const GameValue &right);
GameValue GetObjectAt(GameState *state, const GameValue &left, const GameValue &right);
GameValue DeleteLevel(GameState *state, const GameValue &left, const GameValue &right);
GameValue FindLevel(GameState *state, const GameValue &left, const GameValue &right);
GameValue GetResolution(GameState *state, const GameValue &left, const GameValue &right);
GameValue FindLevelSpecial(GameState *state, const GameValue &left, const GameValue &right);
GameValue AssignLODObject(GameState *state, const GameValue &left, const GameValue &right);
GameValue As(GameState *state, const GameValue &left, const GameValue &right);
GameValue Merge(GameState *state, const GameValue &left, const GameValue &right);
GameValue MergeTextures(GameState *state, const GameValue &left, const GameValue &right);
GameValue MergeMaterialsByTextures(GameState *state, const GameValue &left, const GameValue &right);
// LOD objects: unary and nular.
GameValue CopyLODObject(GameState *state, const GameValue &argument);
GameValue ActiveLevel(GameState *state, const GameValue &argument);
GameValue ActiveResolution(GameState *state, const GameValue &argument);
GameValue OnProgressEvent(GameState *state, const GameValue &argument);
GameValue GetObjects(GameState *state, const GameValue &argument);
GameValue GetResolutions(GameState *state, const GameValue &argument);
GameValue GetActiveObject(GameState *state, const GameValue &argument);
GameValue AddLevel(GameState *state, const GameValue &argument);
GameValue CountLevels(GameState *state, const GameValue &argument);
GameValue Save(GameState *state, const GameValue &argument);
GameValue NameOf(GameState *state, const GameValue &argument);
GameValue NewLODObject(GameState *state);

// Levels and faces: binary.
GameValue SetProperty(GameState *state, const GameValue &left, const GameValue &right);
GameValue GetProperty(GameState *state, const GameValue &left, const GameValue &right);
GameValue SetPoint(GameState *state, const GameValue &left, const GameValue &right);
GameValue GetPoint(GameState *state, const GameValue &left, const GameValue &right);
GameValue AddPoint(GameState *state, const GameValue &left, const GameValue &right);
GameValue ForEachPoint(GameState *state, const GameValue &left, const GameValue &right);
GameValue ForEachFace(GameState *state, const GameValue &left, const GameValue &right);
GameValue FaceAt(GameState *state, const GameValue &left, const GameValue &right);
GameValue SetVertices(GameState *state, const GameValue &left, const GameValue &right);
GameValue SetTexture(GameState *state, const GameValue &left, const GameValue &right);
GameValue SetMaterial(GameState *state, const GameValue &left, const GameValue &right);
GameValue SetUVSet(GameState *state, const GameValue &left, const GameValue &right);
GameValue AssignLevel(GameState *state, const GameValue &left, const GameValue &right);
GameValue MergeObject(GameState *state, const GameValue &left, const GameValue &right);
GameValue MergeObjectNamed(GameState *state, const GameValue &left, const GameValue &right);
GameValue GetPointMass(GameState *state, const GameValue &left, const GameValue &right);
GameValue SetPointMass(GameState *state, const GameValue &left, const GameValue &right);
GameValue SetFaceFlags(GameState *state, const GameValue &left, const GameValue &right);
GameValue GetFaceFlags(GameState *state, const GameValue &left, const GameValue &right);
GameValue SetPointFlags(GameState *state, const GameValue &left, const GameValue &right);
GameValue GetPointFlags(GameState *state, const GameValue &left, const GameValue &right);
GameValue GetPointFlagsStr(GameState *state, const GameValue &left, const GameValue &right);
GameValue GetFaceFlagsStr(GameState *state, const GameValue &left, const GameValue &right);
GameValue CallRuntime(GameState *state, const GameValue &left, const GameValue &right);
GameValue SharpEdges(GameState *state, const GameValue &left, const GameValue &right);
GameValue SmoothEdges(GameState *state, const GameValue &left, const GameValue &right);
GameValue TestSharpEdges(GameState *state, const GameValue &left, const GameValue &right);
GameValue SelectionToProxy(GameState *state, const GameValue &left, const GameValue &right);
GameValue CreateProxy(GameState *state, const GameValue &left, const GameValue &right);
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
GameValue OwnerOf(GameState *state, const GameValue &argument);
GameValue CopyLevel(GameState *state, const GameValue &argument);
GameValue MassCenterOf(GameState *state, const GameValue &argument);
GameValue GetUVSetList(GameState *state, const GameValue &argument);
GameValue GetActiveUVSet(GameState *state, const GameValue &argument);

// Animation phases: binary, then unary.
GameValue GetAnimPoint(GameState *state, const GameValue &left, const GameValue &right);
GameValue SetAnimPoint(GameState *state, const GameValue &left, const GameValue &right);
GameValue FrameFromTime(GameState *state, const GameValue &left, const GameValue &right);
GameValue TimeFromFrame(GameState *state, const GameValue &left, const GameValue &right);
GameValue SetFrameTime(GameState *state, const GameValue &left, const GameValue &right);
GameValue AddAnimFrame(GameState *state, const GameValue &left, const GameValue &right);
GameValue DeleteAnimFrame(GameState *state, const GameValue &left, const GameValue &right);
GameValue SetActiveFrame(GameState *state, const GameValue &left, const GameValue &right);
GameValue CopyFrame(GameState *state, const GameValue &left, const GameValue &right);
GameValue ExportRTM(GameState *state, const GameValue &left, const GameValue &right);
GameValue ImportRTM(GameState *state, const GameValue &left, const GameValue &right);
GameValue DeleteAllFrames(GameState *state, const GameValue &argument);
GameValue UpdateActiveFrame(GameState *state, const GameValue &argument);
GameValue GetActiveFrame(GameState *state, const GameValue &argument);
GameValue NormAnimation(GameState *state, const GameValue &argument);

// The file commands as a state without file access has them: nothing is read or
// written, and they answer as a file that cannot be opened (false or nil, no error).
GameValue RefuseFileBinary(GameState *state, const GameValue &left, const GameValue &right);
GameValue RefuseFileUnary(GameState *state, const GameValue &argument);
} // namespace ModelCommands
