// The editor's main frame: its window, its view and the Options command.
#include "shell/frame/mainFrame.hpp"

#include "shell/app/config.hpp"
#include "shell/app/morphek2App.hpp"
#include "shell/res/resource.h"

VX_IMPLEMENT_DYNCREATE(CMainFrame)

VX_MESSAGES(CMainFrame, CFrameWnd,
  Msg::Timer(&CMainFrame::OnTimer),
  Msg::Command(ID_TOOLS_OPTIONS, &CMainFrame::OnOptions))

void CMainFrame::StartTick() { SetTimer(TickTimer, 1000); }

void CMainFrame::OnTimer(UINT_PTR id)
{
  if (id == TickTimer)
    theApp.BumpUiActivity();
}

void CMainFrame::OnOptions()
{
  if (GConfig)
    GConfig->DoModal();
}
