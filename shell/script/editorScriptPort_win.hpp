#pragma once
// The editor's side of its script functions: the main frame's window, its viewer link and
// material editor, and the document's model. Installed by the editor's start-up.

// Sets GEditorScriptPort to the main frame's port (null while no frame exists).
void InstallEditorScriptPort();
