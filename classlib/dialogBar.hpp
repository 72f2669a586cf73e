#pragma once
// The dialog bar: a control bar made from a dialog template (which must have the child
// style), with the given control id and alignment. Its size docked is the template's
// size; the dialog manager runs its controls, so Tab moves between them. The bar's own
// message map takes its controls' notifications and commands first; what it leaves goes
// along the frame's routing. On idle each control is updated through the bar's routing:
// a push button whose command nobody handles is disabled, other controls keep their
// state unless an update handler changes it. A bar that overrides OnUpdateCmdUI to do
// nothing keeps all its controls as it sets them. With kBarTooltips and kBarFlyBy each
// control shows the tip and prompt of the string of its id.
//
//   _historyBar.Create(this, 155, WS_CHILD | WS_VISIBLE | kBarAlignRight | kBarBorderLeft, 32877);
//   _historyBar.SetBarStyle(_historyBar.GetBarStyle() | kBarTooltips | kBarFlyBy | kBarSizeDynamic);
//   _historyBar.EnableDocking(kBarAlignAny);
//   _historyBar.SetWindowText("History");   // the title of its floating frame

#include "classlib/windowsHeader.hpp"
#include "classlib/controlBar.hpp"

class CDialogBar : public CControlBar
{
public:
  CDialogBar() = default;
  VX_DECLARE_MESSAGES();

  // False when the template is missing or the window cannot be made.
  BOOL Create(CFrameWnd *parent, UINT templateId, DWORD style, UINT id);

  SIZE CalcFixedLayout(bool stretch, bool horizontal) override;
  void OnUpdateCmdUI(CFrameWnd *target, bool disableIfNoHandler) override;
};
