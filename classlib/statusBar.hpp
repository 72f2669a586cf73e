#pragma once
// The status bar: a row of panes along the frame's bottom edge. SetIndicators makes one
// pane per id: kIdSeparator (0) is the message pane, which takes the room the others
// leave and shows the frame's message text; any other id is an indicator whose text is
// the string of its id, shown while its update handler enables it and blank while it
// disables it (the frame answers the caps, num and scroll lock indicators). Panes are
// updated on idle through the frame's routing; the message pane goes to the update
// handler of id 0, whose SetText rewrites the message.
//
//   static const UINT indicators[] = {kIdSeparator, kIdIndicatorCaps, kIdIndicatorNum, kIdIndicatorScroll};
//   if (!_statusBar.Create(this) || !_statusBar.SetIndicators(indicators, 4))
//     return -1;

#include "classlib/windowsHeader.hpp"
#include "classlib/controlBar.hpp"
#include "classlib/standardIds.hpp"
#include "base/Strings/cString.hpp"

#include <vector>

class CStatusBar : public CControlBar
{
public:
  CStatusBar() = default;
  VX_DECLARE_MESSAGES();

  BOOL Create(CFrameWnd *parent, DWORD style = WS_CHILD | WS_VISIBLE | kBarAlignBottom | kBarBorderTop,
              UINT id = kIdStatusBar);
  BOOL SetIndicators(const UINT *ids, int count);
  int GetCount() const { return int(_panes.size()); }
  UINT GetItemID(int index) const;
  int CommandToIndex(UINT id) const;
  BOOL SetPaneText(int index, const char *text);
  CString GetPaneText(int index) const;
  // The pixel width of an indicator pane (the message pane stretches).
  int GetPaneWidth(int index) const;

  SIZE CalcFixedLayout(bool stretch, bool horizontal) override;
  void OnUpdateCmdUI(CFrameWnd *target, bool disableIfNoHandler) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) override;

private:
  struct Pane
  {
    UINT id;
    CString text;  // an indicator's text while enabled
    int width;
  };
  void SetParts();
  std::vector<Pane> _panes;
};
