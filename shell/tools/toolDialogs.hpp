#pragma once
// Fills the document's and the bars' entries of the tools' dialogs built in this folder
// (IEditingTools), once at start-up.

void InstallToolDialogs();
