#pragma once
// The retopology tools fill their entries of the editing tools (document/doc/
// editingTools.hpp): Split / Hole through its dialog, and the commands of carving, the
// convexity items, point removal and the view's edge turn.

void InstallRetopoTools();
