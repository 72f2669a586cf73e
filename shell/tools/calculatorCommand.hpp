#pragma once
// The main frame's "Calculator..." (33125): the program list, then the chosen program run
// over the model as one undoable action "Use Calculator", with the document's pin and,
// when "Transform to camera" is set, the active view's combined camera transform.

class CWnd;

void RunCalculatorCommand(CWnd *owner);
