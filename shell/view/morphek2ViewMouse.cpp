// The view's mouse tools: presses, drags, releases and double clicks of the edit modes,
// and the cursor of each mode. Camera steering comes first (the view's Steer functions).
#include "shell/view/morphek2View.hpp"

void CMorphek2View::OnLButtonDown(UINT, POINT)
{
  Default();
}

void CMorphek2View::OnLButtonUp(UINT, POINT)
{
  Default();
}

void CMorphek2View::OnLButtonDblClk(UINT, POINT)
{
  Default();
}

void CMorphek2View::OnRButtonDown(UINT, POINT)
{
  Default();
}

void CMorphek2View::OnRButtonUp(UINT, POINT)
{
  Default();
}

void CMorphek2View::OnRButtonDblClk(UINT, POINT)
{
  Default();
}

void CMorphek2View::OnMouseMove(UINT, POINT)
{
  Default();
}

BOOL CMorphek2View::OnSetCursor(CWnd *, UINT, UINT)
{
  return BOOL(Default());
}
