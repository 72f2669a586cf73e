#pragma once
// The main frame's commands of the property and weight tools: "&Face Properties" (32890)
// and "Properties" (32891) open their dialogs over the document's active level while its
// current selection is not empty, and refresh the views when the dialog closes. "Space
// Warp" (33099) runs its dialog over the active level and, whatever button closes it,
// executes the warp of the dialog's settings in an action "Space Warp".

class CCmdUI;
class CICommand;
class CWnd;
class Selection;

void RunFacePropertiesCommand(CWnd *owner);
void RunVertexPropertiesCommand(CWnd *owner);
// Enabled while the active level's current selection is not empty.
void UpdateSelectionCommand(CCmdUI *ui);
void RunSpaceWarpCommand(CWnd *owner);
// The Weights popup's "Weights" (33066): the weights dialog over the active level, as the
// named-selections bar opens it.
void RunWeightsCommand();
// Executes the command in an action of that name; false when the action did not open (the
// command is then deleted) or the command failed.
bool RunInAction(const char *name, CICommand *command);
// Sets the selection as the current one in an action "Make Selection" of its own.
void RunMakeSelection(const Selection &selection);
// Fills the editing tools' entries of these tools (the weights dialog, Linear Deform); at
// start-up.
void InstallPropertyTools();
