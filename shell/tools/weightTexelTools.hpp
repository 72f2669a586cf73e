#pragma once
// The entries of the editing tools (document/doc/editingTools.hpp) for the weight
// automation and texel statistics dialogs.

// Fills the entries (again: the same).
void InstallWeightTexelTools();
