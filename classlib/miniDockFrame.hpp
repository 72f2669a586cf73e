#pragma once
// The small frame of a floating bar.
#include "classlib/windowsHeader.hpp"
#include "classlib/controlBar.hpp"

class CFrameWnd;

// The small frame of a floating bar: a tool window owned by the frame, titled with the
// bar's title. Closing it hides the bar; a double click on its caption docks the bar
// again; resizing it asks the bar for its dynamic layout.
class CMiniDockFrameWnd : public CWnd
{
public:
  CControlBar *_bar = nullptr;
  VX_DECLARE_MESSAGES();
  BOOL Create(CFrameWnd *frame, CControlBar *bar, POINT topLeft);
  // Sizes the window around the bar's size most recently used.
  void FitToBar();
  BOOL OnCmdMsg(UINT id, CmdCode code, void *extra, CmdHandlerInfo *info) override;
  BOOL PreTranslateMessage(MSG *msg) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) override;

private:
  CFrameWnd *_frame = nullptr;
};
