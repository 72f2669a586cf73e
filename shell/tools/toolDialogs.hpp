#pragma once
// Fills the document's and the bars' entries of the tools' dialogs built in this folder
// (IEditingTools), once at start-up.

void InstallToolDialogs();

// The named-selection bar's proxy items (proxyWorkflowEntries.cpp): moving a selection
// out into a proxy file and extracting proxies through the document.
void InstallProxyWorkflows();
