#pragma once
// The main frame's commands of the property tools: "&Face Properties" (32890) and
// "Properties" (32891) open their dialogs over the document's active level while its
// current selection is not empty, and refresh the views when the dialog closes.

class CCmdUI;
class CWnd;

void RunFacePropertiesCommand(CWnd *owner);
void RunVertexPropertiesCommand(CWnd *owner);
// Enabled while the active level's current selection is not empty.
void UpdateSelectionCommand(CCmdUI *ui);
