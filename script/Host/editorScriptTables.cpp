// The editor's registration road over the model bindings and the script services.
#include "script/Host/editorScriptTables.hpp"

#include "script/Dialogs/scriptDialogCommands.hpp"
#include "script/Model/modelTables.hpp"
#include "script/Services/scriptScc.hpp"
#include "script/Services/scriptServices.hpp"

#include <iterator>

namespace
{
// Holds the registration functions of the model bindings and script services in one constant table
// and runs them front to back on one interpreter state. The one-line wrappers forward to the model
// table functions, and the table stores them as pointers beside the directly named ones. The count
// and index accessors read the same table, so a caller that lists the groups sees the order used
// for registration.
void LODObjects(GameState &state) { RegisterLODObjectTables(state); }
void Levels(GameState &state) { RegisterObjectDataTables(state); }
void TextModels(GameState &state) { RegisterTextModelTables(state); }
void PlacementImport(GameState &state) { RegisterPlacementImportTables(state); }
void AnimationImport(GameState &state) { RegisterAnimationImportTables(state); }

constexpr EditorScriptGroup Groups[] = {
    {1, "LOD object", LODObjects},
    {2, "Mesh level and face", Levels},
    {3, "Selection", RegisterSelectionTables},
    {4, "Strings", RegisterStringCommands},
    {5, "Matrix", RegisterMatrixTables},
    {6, "Script dialogs", RegisterScriptDialogCommands},
    {7, "Streams", RegisterStreamCommands},
    {8, "Text model format", TextModels},
    {9, "Placement list import", PlacementImport},
    {10, "Source control", RegisterSccCommands},
    {11, "Object tools", RegisterObjectToolTables},
    {12, "Animation import", AnimationImport},
    {13, "Script preprocessing", RegisterPreprocCommands},
};
} // namespace

int32_t EditorScriptGroupCount()
{
  return int32_t(std::size(Groups));
}

const EditorScriptGroup &EditorScriptGroupAt(int32_t index)
{
  // Counts from 0 while _step counts from 1, so index 0 gives step 1; the caller keeps the index
  // below EditorScriptGroupCount().
  return Groups[index];
}

void RegisterEditorScriptTables(GameState &state)
{
  for (const EditorScriptGroup &group : Groups)
    if (group._register) group._register(state);
}
