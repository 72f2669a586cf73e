// The setup wizard's sheet: its pages by the script's choices, the buttons after each
// move, and the cancel rules (asked only on the copy page, and on every page for the
// close box).
#include "installer/app/setupWizard.hpp"

#include "classlib/application.hpp"
#include "installer/app/res/setupResource.h"
#include "installer/app/setupWindowText.hpp"
#include "installer/setupObject.hpp"

namespace
{
// The sheet's own buttons.
constexpr UINT kBackButton = 0x3023;
constexpr UINT kNextButton = 0x3024;
} // namespace

VX_MESSAGES(CSetupWizardDlg, CPropertySheet,
  Msg::Command(kBackButton, &CSetupWizardDlg::OnBack),
  Msg::Command(kNextButton, &CSetupWizardDlg::OnNext),
  Msg::Command(IDCANCEL, &CSetupWizardDlg::OnCancel),
  Msg::Message(WM_SYSCOMMAND, &CSetupWizardDlg::OnSysCommand))

CSetupWizardDlg::CSetupWizardDlg(CSetupObject &setup, CWnd *parent)
  : CPropertySheet(L"", 0, parent), _setup(setup)
{
  for (CSetupWizardPage *page :
       std::initializer_list<CSetupWizardPage *>{&_allUsersPage, &_infoPage, &_dirPage, &_directXPage, &_copyPage})
    page->_setup = &setup;
  AddPage(&_allUsersPage);
  if (setup._showInfoPage) AddPage(&_infoPage);
  AddPage(&_dirPage);
  // Only the mode "dialog" asks; "silent" and "no" decide without the page.
  if (setup._directXMode == 0) AddPage(&_directXPage);
  AddPage(&_copyPage);
  SetWizardMode();
}

void CSetupWizardDlg::OnInitDialog() { UpdateWizardButtons(*this); }

void CSetupWizardDlg::OnBack()
{
  Default();
  UpdateWizardButtons(*this);
}

void CSetupWizardDlg::OnNext()
{
  Default();
  UpdateWizardButtons(*this);
}

bool CSetupWizardDlg::AskToStop()
{
  // While the question is up the installation stands where it is: no further step runs,
  // so that Yes stops it there (and rolls back what was done) and No goes on from there.
  // The file being copied may finish; a rollback takes it back with the rest.
  const bool held = _copyPage._busy;
  _copyPage._busy = true;
  const bool stop = ConfirmCancelSetup(_setup);
  _copyPage._busy = held;
  if (stop)
  {
    // The copy page ends with the sheet; nothing may finish the installation after Yes.
    _copyPage.StopTicks();
    _setup._result = 2;
  }
  return stop;
}

void CSetupWizardDlg::OnCancel()
{
  // Only the copy page has something to lose.
  if (IsEnding() || GetActiveIndex() < GetPageCount() - 1 || AskToStop()) Default();
}

LRESULT CSetupWizardDlg::OnSysCommand(WPARAM wParam, LPARAM)
{
  if ((wParam & 0xFFF0) == SC_CLOSE && !IsEnding() && !AskToStop()) return 0;
  return Default();
}

void UpdateWizardButtons(CPropertySheet &sheet)
{
  const int count = sheet.GetPageCount(), active = sheet.GetActiveIndex();
  if (active < 0) return;
  DWORD buttons = 0;
  if (active < count - 1) buttons = PSWIZB_NEXT | (active > 0 ? PSWIZB_BACK : 0);
  // Posted: the sheet sets the buttons once the move that ran this has ended.
  ::PostMessageW(sheet._hWnd, PSM_SETWIZBUTTONS, 0, LPARAM(buttons));
  LocalizeWindowTexts(sheet._hWnd);
}

bool RunSetupWizard(CSetupObject &setup)
{
  CWinApp *app = GetApp();
  CSetupWizardDlg sheet(setup, app ? app->_mainWnd : nullptr);
  return sheet.DoModal() == kWizardFinish;
}
