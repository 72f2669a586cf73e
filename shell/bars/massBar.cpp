// The mass bar.
// The document's headers first: the model's headers come before the Windows headers.
#include "document/commands/comInt.hpp"
#include "document/handlers/barCommands.hpp"
#include "model/objectData.hpp"

#include "shell/bars/massBar.hpp"

#include "shell/bars/barRules.hpp"
#include "shell/res/resource.h"

#include "classlib/frameWnd.hpp"
#include "classlib/resources.hpp"
#include "base/Strings/stringRes.hpp"

#include <cstdio>

// Shows the mass of the selected points and sets it through a command. Refresh carries the model's
// state into the controls, so it has to be called whenever the level or its point selection
// changes, with null when there is no level. OnApply reads the controls back and runs a CISetMass.
VX_MESSAGES(CMassBar, CSideBar, Msg::Control(BN_CLICKED, IDC_MASS_APPLY, &CMassBar::OnApply))

bool CMassBar::Create(CFrameWnd *frame)
{
  _keepsSize = false;
  if (!CreateBar(frame, TemplateId, kBarAlignBottom | kBarBorderTop, ID_VIEW_MASS, 236))
    return false;
  // Starts disabled and empty until a level is given.
  Refresh(nullptr);
  return true;
}

// Left empty so that the base's update cannot alter the enabled states Refresh sets.
void CMassBar::OnUpdateCmdUI(CFrameWnd *, bool) {}

BOOL CMassBar::PreTranslateMessage(MSG *msg)
{
  // Handles dialog keys such as Tab; a message used up here must not be dispatched again.
  if (::IsDialogMessageA(_hWnd, msg))
    return TRUE;
  return CSideBar::PreTranslateMessage(msg);
}

void CMassBar::Refresh(ObjectData *level)
{
  HWND keep = ::GetDlgItem(_hWnd, IDC_MASS_KEEP_TOTAL), value = ::GetDlgItem(_hWnd, IDC_MASS_VALUE),
       apply = ::GetDlgItem(_hWnd, IDC_MASS_APPLY);
  if (!level)
  {
    for (HWND control : {keep, value, apply})
      ::EnableWindow(control, FALSE);
    // A value shown here belongs to the level shown last, perhaps of a model closed since.
    ::SetWindowTextA(value, "");
    return;
  }
  int32_t selected = level->CountSelectedPoints();
  for (HWND control : {keep, value, apply})
    ::EnableWindow(control, selected > 0);
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", level->GetSelectedMass());
  ::SetWindowTextA(value, text);
  // With 3 of 8 points selected the box is enabled and checked again on each refresh; with all 8
  // or none it is disabled.
  if (selected > 0 && selected < level->NPoints())
    ::SendMessageA(keep, BM_SETCHECK, BST_CHECKED, 0);
  else
    ::EnableWindow(keep, FALSE);
}

void CMassBar::OnApply()
{
  bool keep = ::SendDlgItemMessageA(_hWnd, IDC_MASS_KEEP_TOTAL, BM_GETCHECK, 0, 0) == BST_CHECKED;
  char text[128] = {};
  ::GetDlgItemTextA(_hWnd, IDC_MASS_VALUE, text, sizeof text);
  float mass = 0;
  // Text that is no number is reported and no command runs.
  if (!ParseBarNumber(text, mass))
  {
    ShowMessageBox(237, MB_OK);
    return;
  }
  RunBarAction(GStringRes.Get(10070), new CISetMass(mass, keep));
  if (CFrameWnd *frame = GetDockingFrame())
    frame->SendMessage(WM_COMMAND, ID_VIEW_REFRESH);
}
