// The program's user interface and message boxes for the installer's core.
#include "installer/app/setupAppServices.hpp"

#include "classlib/application.hpp"
#include "classlib/wideText.hpp"
#include "classlib/window.hpp"
#include "installer/app/setupDialogs.hpp"
#include "installer/app/setupWindowText.hpp"
#include "installer/app/setupWizard.hpp"

// Connects the installer's core to the program's windows: the wizard, the disc prompt and the
// result dialog run modally, so each call returns only after its window has closed.
bool CSetupUi::RunWizard(CSetupObject &setup) { return RunSetupWizard(setup); }

int32_t CSetupUi::PromptForDisc(CSetupObject &setup, const CCdRom &disc, WString &root)
{
  // The reference to root goes on to the prompt, which fills it when it finds the drive.
  CInsertCdRomDlg prompt(setup, disc, root, nullptr);
  return int32_t(prompt.DoModal());
}

void CSetupUi::ShowResult(CSetupObject &setup)
{
  CResultOK result(setup);
  result.DoModal();
}

void *CSetupUi::GetMainWindow()
{
  CWinApp *app = GetApp();
  return app && app->_mainWnd ? app->_mainWnd->_hWnd : nullptr;
}

void CSetupUi::ShowMainWindow(bool show)
{
  // Without an application or main window the handle is null and nothing happens.
  if (HWND window = static_cast<HWND>(GetMainWindow())) ::ShowWindow(window, show ? SW_SHOW : SW_HIDE);
}

int32_t CSetupAppPlatform::ShowMessageBox(const WString &text, const WString &caption, uint32_t style)
{
  return ::ShowMessageBox(WideOf(text), UINT(style), WideOf(caption), nullptr);
}
