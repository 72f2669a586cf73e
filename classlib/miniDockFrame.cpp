// The small frame of a floating bar: its window, its size around the bar, closing, docking
// again by a double click on the caption and resizing through the bar's dynamic layout.
#include "classlib/miniDockFrame.hpp"

#include "classlib/frameWnd.hpp"

VX_MESSAGES(CMiniDockFrameWnd, CWnd, MessageEntry{})

namespace
{
constexpr DWORD kMiniStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;
constexpr DWORD kMiniExStyle = WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE;
} // namespace

BOOL CMiniDockFrameWnd::Create(CFrameWnd *frame, CControlBar *bar, POINT topLeft)
{
  _frame = frame;
  _bar = bar;
  const char *windowClass =
    RegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)), reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  RECT rect = {topLeft.x, topLeft.y, topLeft.x + 100, topLeft.y + 60};
  if (!CreateEx(kMiniExStyle, windowClass, "", kMiniStyle, rect, frame, 0))
    return FALSE;
  return TRUE;
}

void CMiniDockFrameWnd::FitToBar()
{
  if (!_bar || !_bar->_hWnd)
    return;
  SIZE size = _bar->CalcDynamicLayout(-1, kLayoutHorz | kLayoutMruWidth);
  RECT rect = {0, 0, size.cx, size.cy};
  ::AdjustWindowRectEx(&rect, kMiniStyle, FALSE, kMiniExStyle);
  ::SetWindowPos(_hWnd, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::MoveWindow(_bar->_hWnd, 0, 0, size.cx, size.cy, TRUE);
}

BOOL CMiniDockFrameWnd::OnCmdMsg(UINT id, CmdCode code, void *extra, CmdHandlerInfo *info)
{
  // Commands of a floating bar's controls take the frame's routing, as when docked.
  if (_bar && _bar->OnCmdMsg(id, code, extra, info))
    return TRUE;
  return _frame && !_bar && _frame->OnCmdMsg(id, code, extra, info);
}

BOOL CMiniDockFrameWnd::PreTranslateMessage(MSG *msg)
{
  // Keys in a floating bar reach the frame's accelerators.
  return _frame && _frame->_hWnd ? _frame->PreTranslateMessage(msg) : FALSE;
}

BOOL CMiniDockFrameWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
  switch (message)
  {
  case WM_CLOSE:
    // Closing hides the bar; the frame's toggle shows it again.
    if (_bar && _frame)
      _frame->ShowControlBar(_bar, FALSE);
    *result = 0;
    return TRUE;
  case WM_NCLBUTTONDBLCLK:
    if (wParam == HTCAPTION && _bar && _frame)
    {
      _frame->DockControlBar(_bar, _bar->GetLastDockSide());
      *result = 0;
      return TRUE;
    }
    break;
  case WM_SIZING:
    // The bar answers the size that fits the length the user drags to.
    if (_bar && (_bar->GetBarStyle() & kBarSizeDynamic))
    {
      auto *rect = reinterpret_cast<RECT *>(lParam);
      RECT frame = {0, 0, 0, 0};
      ::AdjustWindowRectEx(&frame, kMiniStyle, FALSE, kMiniExStyle);
      int extraX = frame.right - frame.left, extraY = frame.bottom - frame.top;
      bool byHeight = wParam == WMSZ_TOP || wParam == WMSZ_BOTTOM;
      int length = byHeight ? rect->bottom - rect->top - extraY : rect->right - rect->left - extraX;
      SIZE size = _bar->CalcDynamicLayout(length, kLayoutHorz | (byHeight ? kLayoutLengthY : 0));
      if (wParam == WMSZ_LEFT || wParam == WMSZ_TOPLEFT || wParam == WMSZ_BOTTOMLEFT)
        rect->left = rect->right - size.cx - extraX;
      else
        rect->right = rect->left + size.cx + extraX;
      if (wParam == WMSZ_TOP || wParam == WMSZ_TOPLEFT || wParam == WMSZ_TOPRIGHT)
        rect->top = rect->bottom - size.cy - extraY;
      else
        rect->bottom = rect->top + size.cy + extraY;
      *result = TRUE;
      return TRUE;
    }
    break;
  case WM_EXITSIZEMOVE:
    if (_bar)
    {
      _bar->CalcDynamicLayout(0, kLayoutHorz | kLayoutCommit);
      FitToBar();
    }
    break;
  case WM_SIZE:
    if (_bar && _bar->_hWnd && wParam != SIZE_MINIMIZED)
      ::MoveWindow(_bar->_hWnd, 0, 0, short(LOWORD(lParam)), short(HIWORD(lParam)), TRUE);
    break;
  default:
    break;
  }
  return CWnd::OnWndMsg(message, wParam, lParam, result);
}
