// The two dialogs of setup outside the wizard: the disc prompt, which polls the drives
// every 2 s until the disc is in one, and the result dialog of a successful installation
// with a box for each finish action.
#pragma once

#include "classlib/dialog.hpp"
#include "installer/setupString.hpp"

class CCdRom;
class CSetupObject;

class CInsertCdRomDlg : public CDialog
{
public:
  // root gets the root folder of the drive found.
  CInsertCdRomDlg(CSetupObject &setup, const CCdRom &disc, WString &root, CWnd *parent);

  VX_DECLARE_MESSAGES();

  static constexpr UINT kPollPeriodMs = 2000;

  CWnd _message;

protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *result) override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange *dx) override;
  void OnTimer(UINT_PTR id);
  void OnDestroy();

private:
  CSetupObject &_setup;
  const CCdRom &_disc;
  WString &_root;
  UINT_PTR _timerId = 0;
};

class CResultOK : public CDialog
{
public:
  explicit CResultOK(CSetupObject &setup);

  // The box of finish action i (ids 1023 to 1030, then 1032 and 1031).
  static int ActionBoxId(size_t index);

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

private:
  CSetupObject &_setup;
};
