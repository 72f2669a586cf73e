#pragma once
// Registration of the model's script types and command tables on an interpreter state.
// Each group registers its types, then its binary, unary and nular tables; the editor's
// road registers the groups in its fixed order, of which these are the first two.

class GameState;

// Whether the file commands (loadP3D, save, mergeTextures, mergeMaterialsByTextures,
// exportRTM, importRTM) read and write files. A state that runs text from outside
// without a person behind it (the fuzz target) registers them refused: they touch no
// file and answer false.
enum class ModelFileAccess
{
  Allowed,
  Refused
};

// Group 1: the type LODObject and its 14 binary, 12 unary and 1 nular commands.
void RegisterLODObjectTables(GameState &state, ModelFileAccess files = ModelFileAccess::Allowed);
// Group 2: the types ObjectData and FaceT and their 46 binary and 18 unary commands,
// the animation phase commands among them.
void RegisterObjectDataTables(GameState &state, ModelFileAccess files = ModelFileAccess::Allowed);
// Groups 1 and 2 in that order.
void RegisterModelTables(GameState &state, ModelFileAccess files = ModelFileAccess::Allowed);
