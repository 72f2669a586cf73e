// The frame's command routing, accelerators, menu update and idle update of its bars.
#include "platform/classlib/frameWnd.hpp"

#include "platform/classlib/application.hpp"
#include "platform/classlib/cmdUI.hpp"
#include "platform/classlib/resources.hpp"

#include <algorithm>

VX_MESSAGES(CFrameWnd, CWnd,
  Msg::InitMenuPopup(&CFrameWnd::OnInitMenuPopup),
  Msg::Close(&CFrameWnd::OnClose),
  Msg::Destroy(&CFrameWnd::OnDestroy))

CFrameWnd::~CFrameWnd()
{
  if (_accelTable)
    ::DestroyAcceleratorTable(_accelTable);
  CWinApp *app = GetApp();
  if (app && app->_mainWnd == this)
    app->_mainWnd = nullptr;
}

BOOL CFrameWnd::LoadAccelTable(UINT id)
{
  if (_accelTable)
    return FALSE;
  _accelTable = LoadAccelResource(id);
  return _accelTable != nullptr;
}

HACCEL CFrameWnd::GetDefaultAccelerator() { return _accelTable; }

BOOL CFrameWnd::PreTranslateMessage(MSG *msg)
{
  if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST)
  {
    HACCEL table = GetDefaultAccelerator();
    // The command it sends passes the enabled guard of OnCommand.
    if (table && ::TranslateAcceleratorA(_hWnd, table, msg))
      return TRUE;
  }
  return FALSE;
}

BOOL CFrameWnd::OnCmdMsg(UINT id, CmdCode code, void *extra, CmdHandlerInfo *info)
{
  // The active view first (it offers the command to its document), then the frame, then
  // the application.
  if (_activeView && _activeView->OnCmdMsg(id, code, extra, info))
    return TRUE;
  if (CWnd::OnCmdMsg(id, code, extra, info))
    return TRUE;
  CWinApp *app = GetApp();
  return app && app->OnCmdMsg(id, code, extra, info);
}

void CFrameWnd::OnInitMenuPopup(HMENU popup, UINT, BOOL systemMenu)
{
  if (!systemMenu)
    UpdateMenuPopup(popup, this, _autoMenuEnable);
}

void CFrameWnd::OnIdleUpdateCmdUI()
{
  // Windows that are gone since they were added are dropped.
  std::erase_if(_toolBars, [](HWND bar) { return !::IsWindow(bar); });
  std::erase_if(_dialogBars, [](const DialogBar &bar) { return !bar.bar->_hWnd; });
  for (HWND bar : _toolBars)
    if (::IsWindowVisible(bar))
      UpdateToolBarButtons(bar, this, true);
  for (const DialogBar &bar : _dialogBars)
    if (bar.bar->IsWindowVisible())
      UpdateDialogControls(bar.bar->_hWnd, bar.bar, bar.disableIfNoHandler);
}

void CFrameWnd::OnClose() { DestroyWindow(); }

void CFrameWnd::OnDestroy()
{
  // The main window's end is the end of its thread's loop.
  CWinThread *thread = CWinThread::GetCurrent();
  if (thread && thread->_mainWnd == this)
    ::PostQuitMessage(0);
}
