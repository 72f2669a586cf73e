#pragma once
// The script dialog commands: `dialogBox` and the commands that act on the running
// dialog from its handlers (4 binary, 14 unary, 7 nular). Registered by hosts that show
// windows: the console runner of the Windows build, and the editor's road as its sixth
// group.

class GameState;
class GameVarSpace;

// Registers the three tables (Windows build only; elsewhere nothing is registered).
void RegisterScriptDialogCommands(GameState &state);
// Whether this build shows script dialogs (and so registers their commands).
bool ScriptDialogsShown();

// Declares "___current_dialog" in the scope unless it holds it, and assigns it the text:
// the window that dialogs and message boxes of scripts run in this scope are owned by.
// True when the variable was created by the assignment.
bool SetCurrentScriptDialog(GameVarSpace &scope, const char *text);
