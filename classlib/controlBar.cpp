// The control bar base: styles, the default layout, routing to the frame and dragging.
#include "classlib/controlBar.hpp"
#include "classlib/controls.hpp"

#include "classlib/frameWnd.hpp"
#include "classlib/standardIds.hpp"

#include <string>

// Gives a bar its sizes, its texts and tips, its command routing and its dragging. AttachToFrame
// enters the bar in the frame's dock site, and WM_DESTROY takes it out again. OnWndMsg turns mouse
// messages into BeginDrag, TrackDrag and EndDrag, which share the press point and the bar's
// rectangle at that moment; the drop ends as a dock or float request to the frame. The tip window
// made by AddControlTips reports back through WM_NOTIFY, and OnTipNotify answers with texts from
// GetElementText.
VX_MESSAGES(CControlBar, CWnd, MessageEntry{})

DWORD DockSideStyle(DockSide side)
{
  switch (side)
  {
  case DockSide::Top: return kBarAlignTop;
  case DockSide::Bottom: return kBarAlignBottom;
  case DockSide::Left: return kBarAlignLeft;
  case DockSide::Right: return kBarAlignRight;
  // None and Floating have no edge, so they match no alignment bit.
  default: return 0;
  }
}

bool CControlBar::IsVisible() const
{
  return _hWnd && (::GetWindowLongPtrA(_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

void CControlBar::AttachToFrame(CFrameWnd *frame, DWORD style)
{
  // The window styles in the high word are dropped here; the bar counts as undocked until the dock
  // site places it.
  _barStyle = style & kBarStyleMask;
  _frame = frame;
  _place = DockSide::None;
  if (frame)
    frame->GetDockSite().AddBar(this);
}

SIZE CControlBar::CalcFixedLayout(bool stretch, bool horizontal)
{
  SIZE size = _sizeDefault;
  // Stretching replaces one dimension only: a default of 200 by 28 in a client area 800 wide
  // becomes 800 by 28 when horizontal. Without a frame window the default size stands.
  if (stretch && _frame && _frame->_hWnd)
  {
    RECT client;
    _frame->GetClientRect(&client);
    if (horizontal)
      size.cx = client.right - client.left;
    else
      size.cy = client.bottom - client.top;
  }
  return size;
}

SIZE CControlBar::CalcDynamicLayout(int length, DWORD mode)
{
  // Docked requests are answered first and leave the stored floating size alone.
  if (mode & (kLayoutHorzDock | kLayoutVertDock))
    return CalcFixedLayout((mode & kLayoutStretch) != 0, (mode & kLayoutHorzDock) != 0);
  // Both dimensions must be set; a half-filled size counts as not stored.
  bool stored = _floatSize.cx > 0 && _floatSize.cy > 0;
  // These modes ignore length. The first such request fills the store from the fixed layout, so
  // later ones get the same size.
  if (mode & (kLayoutMruWidth | kLayoutCommit))
  {
    if (!stored)
      _floatSize = CalcFixedLayout(false, true);
    return _floatSize;
  }
  if ((_barStyle & kBarSizeDynamic) && length > 0)
  {
    // Only the asked dimension changes: with 200 by 60 stored, a length of 300 gives 300 by 60, or
    // 200 by 300 with kLayoutLengthY. The result is stored at once, without waiting for a commit.
    SIZE size = stored ? _floatSize : CalcFixedLayout(false, true);
    (mode & kLayoutLengthY ? size.cy : size.cx) = length;
    _floatSize = size;
    return size;
  }
  return stored ? _floatSize : CalcFixedLayout(false, true);
}

void CControlBar::OnUpdateCmdUI(CFrameWnd *, bool) {}

CString CControlBar::GetCommandPrompt(UINT id, bool tip)
{
  CString text;
  if (id)
    text.LoadString(id);
  // "Opens a file\nOpen" splits into the prompt "Opens a file" and the tip "Open". Without a line
  // break the whole string is the prompt and the tip is empty.
  const char *all = text;
  const char *newline = all;
  while (*newline && *newline != '\n')
    ++newline;
  if (tip)
    return CString(*newline ? newline + 1 : "");
  return CString(std::string(all, newline).c_str());
}

CString CControlBar::MenuCommandText(HMENU menu, UINT id)
{
  char text[256] = {};
  // Item texts longer than 255 characters are cut to fit the buffer.
  if (!menu || !id || ::GetMenuStringA(menu, id, text, int(sizeof text), MF_BYCOMMAND) <= 0)
    return CString();
  std::string plain;
  // The tab starts the short-cut, so "&Open\tCtrl+O" gives "Open" and "Cut && Paste" gives "Cut &
  // Paste".
  for (const char *at = text; *at && *at != '\t'; ++at)
  {
    // "&&" stands for one "&"; a single one marks the access key.
    if (*at == '&')
    {
      if (at[1] != '&')
        continue;
      ++at;
    }
    plain += *at;
  }
  return CString(plain.c_str());
}

CString CControlBar::GetElementText(UINT id, bool tip) const
{
  CString part = GetCommandPrompt(id, tip);
  if (!part.IsEmpty())
    return part;
  return _frame && _frame->_hWnd ? MenuCommandText(_frame->GetMenu(), id) : CString();
}

HWND CControlBar::AddControlTips()
{
  // Once the tip window exists it is simply returned, which makes repeated calls on idle cheap.
  // The children are walked only on the first successful call, so they must exist by then.
  if (_tips || !_hWnd || !(_barStyle & (kBarTooltips | kBarFlyBy)))
    return _tips;
  _tips = CreateControlTips(_hWnd);
  if (!_tips)
    return nullptr;
  // The texts are asked for when a tip shows, so string changes need no new tools.
  for (HWND child = ::GetWindow(_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
  {
    // A picture or label lets the mouse through to the bar unless it notifies; then its
    // tip would never show. Only those with a text of their own are made to notify.
    char className[16] = {};
    ::GetClassNameA(child, className, int(sizeof className));
    if (lstrcmpiA(className, "Static") == 0 && !GetElementText(UINT(::GetDlgCtrlID(child)), true).IsEmpty())
      ::SetWindowLongPtrA(child, GWL_STYLE, ::GetWindowLongPtrA(child, GWL_STYLE) | SS_NOTIFY);
    AddControlTip(_tips, _hWnd, child, LPSTR_TEXTCALLBACKA);
  }
  return _tips;
}

bool CControlBar::OnTipNotify(NMHDR *header, LRESULT *result)
{
  // Showing and hiding send a bare header without flags. AddControlTips registers its tools by
  // window, so idFrom is taken as the child's handle and its control id is looked up from that.
  bool byWindow = true;
  if (header->code == TTN_GETDISPINFOA || header->code == TTN_GETDISPINFOW)
    byWindow = (reinterpret_cast<NMTTDISPINFOA *>(header)->uFlags & TTF_IDISHWND) != 0;
  UINT id = byWindow ? UINT(::GetDlgCtrlID(reinterpret_cast<HWND>(header->idFrom))) : UINT(header->idFrom);
  *result = 0;
  switch (header->code)
  {
  case TTN_GETDISPINFOA:
  {
    // The tip window reads the text through the pointer after this handler returns, so the string
    // must live in a member.
    _tipText = (_barStyle & kBarTooltips) ? GetElementText(id, true) : CString();
    auto *info = reinterpret_cast<NMTTDISPINFOA *>(header);
    info->lpszText = const_cast<char *>(static_cast<const char *>(_tipText));
    return true;
  }
  case TTN_GETDISPINFOW:
  {
    auto *info = reinterpret_cast<NMTTDISPINFOW *>(header);
    CString tip = (_barStyle & kBarTooltips) ? GetElementText(id, true) : CString();
    ::MultiByteToWideChar(CP_ACP, 0, tip, -1, info->szText, int(sizeof info->szText / sizeof info->szText[0]));
    info->lpszText = info->szText;
    return true;
  }
  case TTN_SHOW:
    if ((_barStyle & kBarFlyBy) && _frame)
    {
      CString prompt = GetElementText(id, false);
      // The flag is set only when a prompt was really shown, so TTN_POP does not end a prompt that
      // this bar never began.
      if (!prompt.IsEmpty())
      {
        _frame->ShowPrompt(prompt, this);
        _flyByShown = true;
      }
    }
    // A result of 0 lets the tip window keep its default position.
    return true;
  case TTN_POP:
    if (_flyByShown && _frame)
      _frame->EndPrompt(this);
    _flyByShown = false;
    return true;
  default:
    return false;
  }
}

BOOL CControlBar::OnCmdMsg(UINT id, CmdCode code, void *extra, CmdHandlerInfo *info)
{
  if (CWnd::OnCmdMsg(id, code, extra, info))
    return TRUE;
  return _frame && _frame->OnCmdMsg(id, code, extra, info);
}

bool CControlBar::IsDragPoint(POINT) { return true; }

BOOL CControlBar::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
  // The casts keep the sign: with the mouse captured, a point 5 pixels left of the bar arrives as
  // 65531 and must become -5.
  POINT point = {short(LOWORD(lParam)), short(HIWORD(lParam))};
  switch (message)
  {
  case WM_NOTIFY:
    if (_tips && lParam && reinterpret_cast<NMHDR *>(lParam)->hwndFrom == _tips &&
        OnTipNotify(reinterpret_cast<NMHDR *>(lParam), result))
      return TRUE;
    break;
  case WM_LBUTTONDOWN:
    if (_dockSides && _frame && IsDragPoint(point))
    {
      BeginDrag(point);
      *result = 0;
      return TRUE;
    }
    break;
  case WM_LBUTTONDBLCLK:
    // A double click on the bar's empty area moves it between its floating and docked
    // places.
    if (_dockSides && _frame && IsDragPoint(point))
    {
      if (IsFloating())
        _frame->DockControlBar(this, _lastSide);
      else
      {
        POINT at = _floatPos;
        // The default value means that the bar has no floating place yet, so it appears slightly
        // offset from where it is now.
        if (at.x == CW_USEDEFAULT)
        {
          RECT rect;
          GetWindowRect(&rect);
          at = {rect.left + 20, rect.top + 20};
        }
        _frame->FloatControlBar(this, at);
      }
      *result = 0;
      return TRUE;
    }
    break;
  case WM_MOUSEMOVE:
    if (_dragging)
    {
      TrackDrag(point);
      *result = 0;
      return TRUE;
    }
    break;
  case WM_LBUTTONUP:
    if (_dragging)
    {
      EndDrag(point, (wParam & MK_CONTROL) != 0);
      *result = 0;
      return TRUE;
    }
    break;
  case WM_KEYDOWN:
    if (_dragging && wParam == VK_ESCAPE)
    {
      CancelDrag();
      return TRUE;
    }
    break;
  case WM_CAPTURECHANGED:
    if (_dragging && reinterpret_cast<HWND>(lParam) != _hWnd)
      CancelDrag();
    break;
  case WM_DESTROY:
    if (_dragging)
      CancelDrag();
    // The dock site must drop its pointer before the bar goes away; clearing _frame then stops
    // commands and prompts from being passed on.
    if (_frame)
      _frame->GetDockSite().RemoveBar(this);
    _frame = nullptr;
    break;
  default:
    break;
  }
  return CWnd::OnWndMsg(message, wParam, lParam, result);
}

void CControlBar::DrawTrack(const RECT &rect)
{
  // Drawn by inverting, so drawing it again takes it away.
  HDC screen = ::GetDC(nullptr);
  ::DrawFocusRect(screen, &rect);
  ::ReleaseDC(nullptr, screen);
}

void CControlBar::BeginDrag(POINT client)
{
  POINT screen = client;
  ::ClientToScreen(_hWnd, &screen);
  // Kept in screen coordinates, so that the distance dragged is measured against a fixed origin.
  _dragStart = screen;
  GetWindowRect(&_dragRect);
  _trackRect = _dragRect;
  _dragging = true;
  ::SetCapture(_hWnd);
  DrawTrack(_trackRect);
  _trackShown = true;
}

void CControlBar::TrackDrag(POINT client)
{
  POINT screen = client;
  ::ClientToScreen(_hWnd, &screen);
  // Offset from the rectangle at the press, not from the last outline, so that steps do not add
  // up. A press at (100, 100) and a mouse at (130, 90) shift it by (30, -10).
  RECT rect = _dragRect;
  ::OffsetRect(&rect, screen.x - _dragStart.x, screen.y - _dragStart.y);
  // The old outline must be inverted away before _trackRect changes, or it would stay on the
  // screen.
  if (_trackShown)
    DrawTrack(_trackRect);
  _trackRect = rect;
  DrawTrack(_trackRect);
  _trackShown = true;
}

void CControlBar::CancelDrag()
{
  if (!_dragging)
    return;
  // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED back to
  // this window and the handler must find no drag in progress.
  _dragging = false;
  if (_trackShown)
    DrawTrack(_trackRect);
  _trackShown = false;
  if (::GetCapture() == _hWnd)
    ::ReleaseCapture();
}

void CControlBar::EndDrag(POINT client, bool forceFloat)
{
  if (!_dragging)
    return;
  POINT screen = client;
  ::ClientToScreen(_hWnd, &screen);
  RECT rect = _dragRect;
  ::OffsetRect(&rect, screen.x - _dragStart.x, screen.y - _dragStart.y);
  // Takes the outline away and frees the mouse before the frame moves anything: inverting only
  // restores the screen while the pixels below are unchanged.
  CancelDrag();
  if (!_frame)
    return;
  RECT dockRect;
  // With a forced float the hit test is skipped and dockRect stays unset; only the docking branch
  // reads it.
  DockSide side = forceFloat ? DockSide::Floating : _frame->GetDockSite().HitTestDrop(this, screen, rect, &dockRect);
  if (side == DockSide::Floating)
    _frame->FloatControlBar(this, POINT{rect.left, rect.top});
  else
    _frame->DockControlBar(this, dockRect, side);
}
