#pragma once
// The reader of a script dialog description: lays the items out in rows and blocks,
// writes the dialog template and records the bound controls and the event handlers.

#include "script/Dialogs/dialogTemplate.hpp"
#include "script/Dialogs/scriptDialogState.hpp"

class GameState;

// Descriptions come from scripts: every number is rounded (ties to even) after a
// non-finite one was read as 0, and is kept within this magnitude, so that the layout's
// sums stay exact.
inline constexpr int32_t DialogNumberLimit = 1 << 30;
int32_t DialogNumber(const GameValue &value);

// Reads the description into the template and the dialog's records. False after an
// error, which is set on the state as error FOREIGN with its message; nothing is shown.
bool BuildScriptDialog(GameState *state, const GameArrayType &description, ScriptDialogTemplate &dialogTemplate,
                       ScriptDialogState &dialog);
