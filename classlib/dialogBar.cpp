// The dialog bar: creation from a template, its docked size and the update of its controls.
#include "classlib/dialogBar.hpp"

#include "classlib/cmdUI.hpp"
#include "classlib/frameWnd.hpp"

VX_MESSAGES(CDialogBar, CControlBar, MessageEntry{})

BOOL CDialogBar::Create(CFrameWnd *parent, UINT templateId, DWORD style, UINT id)
{
  if (!parent || !parent->_hWnd || _hWnd)
    return FALSE;
  if (!RunDialog(MAKEINTRESOURCEA(templateId), nullptr, parent->_hWnd, false))
    return FALSE;
  ::SetWindowLongPtrA(_hWnd, GWLP_ID, LONG_PTR(id));
  // The creation style decides whether the bar starts shown, whatever the template says.
  ShowWindow(style & WS_VISIBLE ? SW_SHOWNOACTIVATE : SW_HIDE);
  RECT rect;
  GetWindowRect(&rect);
  _sizeDefault = {rect.right - rect.left, rect.bottom - rect.top};
  AttachToFrame(parent, style);
  return TRUE;
}

SIZE CDialogBar::CalcFixedLayout(bool stretch, bool horizontal)
{
  SIZE size = _sizeDefault;
  if (stretch)
  {
    SIZE full = CControlBar::CalcFixedLayout(true, horizontal);
    (horizontal ? size.cx : size.cy) = horizontal ? full.cx : full.cy;
  }
  return size;
}

void CDialogBar::OnUpdateCmdUI(CFrameWnd *, bool disableIfNoHandler)
{
  // The tips follow the styles set after creation.
  AddControlTips();
  UpdateDialogControls(_hWnd, this, disableIfNoHandler);
}
