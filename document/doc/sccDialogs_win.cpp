// The check-in dialog and the self-closing question that starts "Get Latest Version".
#include "document/doc/sccDialogs_win.hpp"

#include "classlib/dataExchange.hpp"

#include <cstdio>

BOOL CDlgSccCheckInOut::OnInitDialog()
{
  CDialog::OnInitDialog();
  ::EnableWindow(::GetDlgItem(_hWnd, IDC_SCC_KEEP_CHECKED_OUT), _enableChecks);
  ::EnableWindow(::GetDlgItem(_hWnd, IDC_SCC_WITH_DEPENDENCIES), _enableChecks);
  return TRUE;
}

// The three calls tie each member to its control. The comment and both ticks are read back through
// them, so a caller sets the members before showing the dialog and reads them after it closes.
void CDlgSccCheckInOut::DoDataExchange(CDataExchange *dx)
{
  DDX_Text(dx, IDC_SCC_COMMENTS, _comment);
  DDX_Check(dx, IDC_SCC_KEEP_CHECKED_OUT, _keepCheckedOut);
  DDX_Check(dx, IDC_SCC_WITH_DEPENDENCIES, _withDependencies);
}

VX_MESSAGES(DlgGetLatestVer, CDialog, Msg::Timer(&DlgGetLatestVer::OnTimer),
  Msg::Message(DlgGetLatestVer::MsgRaise, &DlgGetLatestVer::OnRaise))

bool DlgGetLatestVer::Open(CWnd *parent)
{
  if (Create(TemplateId, parent))
    return true;
  // A caller must not touch its pointer after a false return.
  delete this;
  return false;
}

BOOL DlgGetLatestVer::OnInitDialog()
{
  CDialog::OnInitDialog();
  char caption[128] = {};
  ::GetDlgItemTextA(_hWnd, IDOK, caption, int(sizeof caption));
  // The button's own text stays the base for every tick, so the counts never pile up.
  _caption = caption;
  _countdown = Seconds;
  SetTimer(TimerId, 1000);
  PostMessage(MsgRaise);
  return TRUE;
}

LRESULT DlgGetLatestVer::OnRaise(WPARAM, LPARAM)
{
  ::SetWindowPos(_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return 0;
}

void DlgGetLatestVer::OnTimer(UINT_PTR id)
{
  // A late tick after the count has reached 0 must not press the button a second time.
  if (id != TimerId || _countdown <= 0)
    return;
  --_countdown;
  char caption[160];
  std::snprintf(caption, sizeof caption, "%s = %d s", static_cast<const char *>(_caption), _countdown);
  ::SetDlgItemTextA(_hWnd, IDOK, caption);
  // From 10, the tenth tick arrives here with 0.
  if (_countdown == 0)
    OnOK();
}

void DlgGetLatestVer::OnOK()
{
  KillTimer(TimerId);
  if (_target)
    ::PostMessageA(_target, WM_COMMAND, _command, 0);
  // Must stay last: the object deletes itself when its window goes, so no member may be used
  // afterwards.
  DestroyWindow();
}

void DlgGetLatestVer::OnCancel()
{
  KillTimer(TimerId);
  DestroyWindow();
}
