#pragma once
// The frame window as far as command routing and update UI need it: it knows its active
// view and its accelerators, routes commands to the view first (which offers them to its
// document), then to itself, then to the application, updates popup menus when they open
// and its tool bars and dialog bars when the thread is idle. A frame deletes itself after
// its window is destroyed; the main frame's destruction ends the thread's loop.

#include "platform/classlib/windowsHeader.hpp"
#include "platform/classlib/window.hpp"

#include <vector>

class CFrameWnd : public CWnd
{
public:
  CWnd *_activeView = nullptr;
  HACCEL _accelTable = nullptr;
  bool _autoMenuEnable = true;  // grey menu items whose command nobody handles

  CFrameWnd() = default;
  ~CFrameWnd() override;

  VX_DECLARE_MESSAGES();

  BOOL LoadAccelTable(UINT id);
  // The table PreTranslateMessage translates keys with; frames override it to install
  // their own.
  virtual HACCEL GetDefaultAccelerator();
  CWnd *GetActiveView() const { return _activeView; }
  void SetActiveView(CWnd *view) { _activeView = view; }

  // Bars that are updated on idle: plain tool-bar controls by button against the frame's
  // routing; dialog bars by control against the bar's own OnCmdMsg (which may route on to
  // the frame), push buttons without a handler disabled unless the bar says otherwise.
  void AddToolBar(HWND toolBar) { _toolBars.push_back(toolBar); }
  void AddDialogBar(CWnd *bar, bool disableIfNoHandler = true) { _dialogBars.push_back({bar, disableIfNoHandler}); }
  virtual void OnIdleUpdateCmdUI();

  BOOL PreTranslateMessage(MSG *msg) override;
  BOOL OnCmdMsg(UINT id, CmdCode code, void *extra, CmdHandlerInfo *info) override;
  void OnInitMenuPopup(HMENU popup, UINT index, BOOL systemMenu);
  void OnClose();
  void OnDestroy();

protected:
  void PostNcDestroy() override { delete this; }

private:
  struct DialogBar
  {
    CWnd *bar;
    bool disableIfNoHandler;
  };
  std::vector<HWND> _toolBars;
  std::vector<DialogBar> _dialogBars;
};
