#pragma once
// The editor's registration road: every script type and command table of the model
// bindings and the script services, registered on a fresh interpreter state always in the
// same order, so that overloads of one name are tried in the same order in the editor and
// in the console runner.

#include <cstdint>

class GameState;

// One group of the road: its place (1 to 13), what it registers, and the function that
// registers its types, then its binary, unary and nular tables. A group whose library is not
// built yet has no function and is skipped.
struct EditorScriptGroup
{
  int32_t _step;
  const char *_name;
  void (*_register)(GameState &state);
};

// The 13 groups in the road's order.
int32_t EditorScriptGroupCount();
const EditorScriptGroup &EditorScriptGroupAt(int32_t index);

// Registers every group that is built, in the road's order. Called once per run, after the
// editor's own functions when there are any.
void RegisterEditorScriptTables(GameState &state);
