#pragma once
// Registration of the model's script types and command tables on an interpreter state.
// Each group registers its types, then its binary, unary and nular tables; the editor's
// road registers the groups in its fixed order, and other subsystems' groups come between
// these: 1, 2, 3 (model), 4 (strings), 5 (matrices), 6 and 7, 8 and 9 (interchange
// files), 10 and 11, 12 (animation import), 13.

#include <cstdint>

class GameState;

// Whether the file commands (loadP3D, save, mergeTextures, mergeMaterialsByTextures,
// exportRTM, importRTM, importQzTXT, the exportQzTXT commands, importQzFXT,
// ImportQZAnim) read and write files. A state that runs text from outside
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
// Group 3: the type Selection and its 24 binary and 19 unary commands.
void RegisterSelectionTables(GameState &state);
// Groups 1, 2 and 3 in that order: the model's groups before the strings.
void RegisterModelTables(GameState &state, ModelFileAccess files = ModelFileAccess::Allowed);
// Group 5: the type Matrix and its 19 binary and 17 unary commands.
void RegisterMatrixTables(GameState &state);
// Group 8: the text model format, 4 binary commands and 1 nular.
void RegisterTextModelTables(GameState &state, ModelFileAccess files = ModelFileAccess::Allowed);
// Group 9: importQzFXT.
void RegisterPlacementImportTables(GameState &state, ModelFileAccess files = ModelFileAccess::Allowed);
// Group 12: ImportQZAnim.
void RegisterAnimationImportTables(GameState &state, ModelFileAccess files = ModelFileAccess::Allowed);
// Groups 8, 9 and 12 in that order, for a host that has no groups 10 and 11 to put
// between them.
void RegisterModelImportTables(GameState &state, ModelFileAccess files = ModelFileAccess::Allowed);
// Group 11: the object tools (script/ObjectTools/): 9 binary, then 8 unary commands in the
// table's order.
void RegisterObjectToolTables(GameState &state);

class ObjectData;

// An animation text read into a level: the bone geometry, a phase at the rest time and one
// per frame at 0, 1, 2 and so on. Flags: bit 0 inverts X, bit 1 Y, bit 2 Z.
struct QzAnimationImport
{
  // False when the file could not be read.
  bool _loaded = false;
  // The importer's result: 0 for a whole read, else its code (CQZANMImport).
  int32_t _code = 0;
  // The line where reading stopped.
  int32_t _line = 0;
};
QzAnimationImport ImportQzAnimation(ObjectData &level, const char *path, float scale, uint32_t flags);
