// Without windows there are no dialogs: hosts register no dialog commands.
#include "script/Dialogs/scriptDialogCommands.hpp"

void RegisterScriptDialogCommands(GameState &)
{
}

bool ScriptDialogsShown()
{
  return false;
}
