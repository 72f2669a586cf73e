// The status bar: indicator panes, their widths and texts, and their update on idle.
#include "classlib/statusBar.hpp"

#include "classlib/cmdUI.hpp"
#include "classlib/frameWnd.hpp"

#include <algorithm>
#include <string>

VX_MESSAGES(CStatusBar, CControlBar, MessageEntry{})

namespace
{
// A pane of the status bar as an update target: enabled shows the indicator's text.
class PaneCmdUI final : public CCmdUI
{
public:
  CStatusBar *_bar = nullptr;
  CString _onText;
  bool _messagePane = false;
  void Enable(BOOL on) override
  {
    _enableChanged = true;
    // The message pane's text is what was last set, enabled or not.
    if (!_messagePane)
      _bar->SetPaneText(int(_index), on ? static_cast<const char *>(_onText) : "");
  }
  void SetCheck(int) override {}
  void SetRadio(BOOL) override {}
  void SetText(const char *text) override { _bar->SetPaneText(int(_index), text); }
};
} // namespace

BOOL CStatusBar::Create(CFrameWnd *parent, DWORD style, UINT id)
{
  if (!parent || !parent->_hWnd)
    return FALSE;
  RECT none = {0, 0, 0, 0};
  if (!CreateEx(0, STATUSCLASSNAMEA, "", (style & ~kBarStyleMask) | SBARS_SIZEGRIP, none, parent, id))
    return FALSE;
  AttachToFrame(parent, style);
  return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT *ids, int count)
{
  if (!_hWnd || count <= 0 || count > 255 || !ids)
    return FALSE;
  _panes.clear();
  HDC dc = ::GetDC(_hWnd);
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT));
  HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
  for (int i = 0; i < count; ++i)
  {
    Pane pane = {ids[i], CString(), 0};
    if (pane.id != kIdSeparator)
    {
      pane.text.LoadString(pane.id);
      if (pane.text.IsEmpty())
        pane.text = pane.id == kIdIndicatorCaps ? "CAP" : pane.id == kIdIndicatorNum ? "NUM"
                    : pane.id == kIdIndicatorScroll ? "SCRL" : "";
      SIZE extent = {0, 0};
      ::GetTextExtentPoint32A(dc, pane.text, pane.text.GetLength(), &extent);
      pane.width = extent.cx + 12;
    }
    _panes.push_back(pane);
  }
  if (old)
    ::SelectObject(dc, old);
  ::ReleaseDC(_hWnd, dc);
  SetParts();
  return TRUE;
}

void CStatusBar::SetParts()
{
  if (_panes.empty())
    return;
  RECT client;
  GetClientRect(&client);
  // Right edges, left to right: each indicator pane is as wide as its text, the message
  // pane takes the rest but the room of the size grip.
  int total = 0;
  for (const Pane &pane : _panes)
    total += pane.id == kIdSeparator ? 0 : pane.width;
  int stretch = std::max(0, int(client.right) - ::GetSystemMetrics(SM_CXVSCROLL) - total);
  std::vector<int> edges(_panes.size());
  int x = 0;
  for (size_t i = 0; i < _panes.size(); ++i)
  {
    x += _panes[i].id == kIdSeparator ? stretch : _panes[i].width;
    edges[i] = i + 1 == _panes.size() ? -1 : x;
  }
  SendMessage(SB_SETPARTS, WPARAM(edges.size()), LPARAM(edges.data()));
}

UINT CStatusBar::GetItemID(int index) const
{
  return index >= 0 && index < GetCount() ? _panes[size_t(index)].id : 0;
}

int CStatusBar::CommandToIndex(UINT id) const
{
  for (size_t i = 0; i < _panes.size(); ++i)
    if (_panes[i].id == id)
      return int(i);
  return -1;
}

int CStatusBar::GetPaneWidth(int index) const
{
  return index >= 0 && index < GetCount() ? _panes[size_t(index)].width : 0;
}

BOOL CStatusBar::SetPaneText(int index, const char *text)
{
  if (!_hWnd || index < 0 || index > 255)
    return FALSE;
  // Unchanged text is not sent again, so the pane does not flicker on every idle step.
  if (GetPaneText(index) == CString(text ? text : ""))
    return TRUE;
  return SendMessage(SB_SETTEXTA, WPARAM(index), LPARAM(text ? text : "")) != 0;
}

CString CStatusBar::GetPaneText(int index) const
{
  if (!_hWnd || index < 0)
    return CString();
  LRESULT length = LOWORD(SendMessage(SB_GETTEXTLENGTHA, WPARAM(index)));
  std::string text(size_t(length) + 1, '\0');
  SendMessage(SB_GETTEXTA, WPARAM(index), LPARAM(text.data()));
  return CString(text.c_str());
}

SIZE CStatusBar::CalcFixedLayout(bool, bool)
{
  // The control knows its height: it takes it when told its parent's size changed.
  SendMessage(WM_SIZE);
  RECT rect;
  GetWindowRect(&rect);
  RECT client = {0, 0, 0, 0};
  if (CFrameWnd *frame = GetDockingFrame())
    frame->GetClientRect(&client);
  return SIZE{client.right - client.left, rect.bottom - rect.top};
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd *target, bool)
{
  PaneCmdUI ui;
  ui._bar = this;
  ui._count = UINT(_panes.size());
  for (ui._index = 0; ui._index < ui._count; ++ui._index)
  {
    const Pane &pane = _panes[ui._index];
    ui._id = pane.id;
    ui._onText = pane.text;
    ui._messagePane = pane.id == kIdSeparator;
    // The message pane goes to the update handler of id 0, if any; an indicator nobody
    // updates stays as it is.
    if (ui._messagePane)
    {
      // A fly-by prompt keeps the pane while the mouse is over its element.
      if (!target->IsPromptShown())
        target->OnCmdMsg(kIdSeparator, CmdCode::UpdateUI, &ui, nullptr);
    }
    else
      ui.DoUpdate(target, false);
  }
}

BOOL CStatusBar::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
  if (message == WM_SIZE)
  {
    *result = Default();
    SetParts();
    return TRUE;
  }
  return CControlBar::OnWndMsg(message, wParam, lParam, result);
}
