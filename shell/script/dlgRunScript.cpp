// The window shown while a script runs.
#include "shell/script/dlgRunScript.hpp"

#include "shell/frame/mainFrame.hpp"
#include "shell/script/scriptConsoleBar.hpp"
#include "shell/script/scriptRun.hpp"

#include "classlib/resources.hpp"

namespace
{
// Shows a dialog on the UI thread while a worker thread runs the script. OnInitDialog publishes
// the window in _running, opens the console for input and starts a timer; the first tick resumes
// the suspended worker and later ticks poll it until its end closes the dialog. Debug and Cancel
// reach the worker through the run mode in the shared _control, so both depend on the worker
// reading it. OnDestroy withdraws _running and lifts the lock.
enum : UINT
{
  IdsNoResponse = 433,
};
} // namespace

VX_MESSAGES(DlgRunScript, CDialog,
  Msg::Timer(&DlgRunScript::OnTimer),
  Msg::Activate(&DlgRunScript::OnActivate),
  Msg::Message(DlgRunScript::MsgRaise, &DlgRunScript::OnRaise),
  Msg::Command(DlgRunScript::UnlockConsoleId, &DlgRunScript::OnUnlockConsole),
  Msg::Destroy(&DlgRunScript::OnDestroy))

namespace
{
BOOL CALLBACK EnableChild(HWND window, LPARAM)
{
  ::EnableWindow(window, TRUE);
  return TRUE;
}
} // namespace

DlgRunScript *DlgRunScript::_running = nullptr;

DlgRunScript::DlgRunScript(CWnd *parent) : CDialog(TemplateId, parent) {}

bool DlgRunScript::AnswerCloseRequest()
{
  DlgRunScript *window = _running;
  if (!window || !window->_hWnd)
    return false;
  // One question at a time: a second close while it is up only shows it again.
  window->SetForegroundWindow();
  if (window->_asking)
    return true;
  window->_asking = true;
  // The message box dispatches messages, so a timer tick can end the dialog before it returns. The
  // pointer is therefore compared with _running before it is used again.
  int answer = ShowMessageBox(CloseWhileRunningText, MB_YESNO | MB_ICONQUESTION, nullptr, window->_hWnd);
  // The run may have ended while the question was up.
  if (_running == window)
  {
    window->_asking = false;
    if (answer == IDYES)
      window->OnCancel();
  }
  // True means only that a script was running when asked, even if the user chose No.
  return true;
}

BOOL DlgRunScript::OnInitDialog()
{
  CDialog::OnInitDialog();
  _running = this;
  if (_console)
    LockForConsole();
  else
    ::EnableWindow(::GetDlgItem(_hWnd, UnlockConsoleId), FALSE);
  UpdateDebugButton();
  SetTimer(1, 1, nullptr);
  return TRUE;
}

void DlgRunScript::UpdateDebugButton()
{
  bool can = _hasDebugger && _control && _control->GetRunMode() != ScriptDebuggerBase::ModeBreak;
  ::EnableWindow(::GetDlgItem(_hWnd, IDOK), can ? TRUE : FALSE);
}

// The timer's id is also its interval in milliseconds: tick 3 kills timer 3 and sets timer 4 for 4
// ms. A short script is noticed quickly, a long one is polled less and less often.
void DlgRunScript::OnTimer(UINT_PTR id)
{
  if (!_started)
  {
    _started = true;
    if (_thread) ::ResumeThread(_thread);
  }
  // The zero timeout only tests the thread. Without a thread the dialog closes on its first tick.
  if (!_thread || ::WaitForSingleObject(_thread, 0) == WAIT_OBJECT_0)
  {
    KillTimer(id);
    EndDialog(IDOK);
    return;
  }
  UpdateDebugButton();
  KillTimer(id);
  SetTimer(id + 1, UINT(id + 1), nullptr);
}

void DlgRunScript::OnOK()
{
  if (!_control || !_hasDebugger) return;
  _control->SetRunMode(ScriptDebuggerBase::ModeBreak);
  UpdateDebugButton();
}

void DlgRunScript::OnCancel()
{
  if (_control) _control->SetRunMode(ScriptDebuggerBase::ModeAbort);
  ::EnableWindow(::GetDlgItem(_hWnd, IDOK), _hasDebugger ? TRUE : FALSE);
  // A worker not yet resumed could not end, so waiting for it would use up the whole timeout. The
  // abort mode set above is already in place when it starts.
  if (!_thread || !_started) return;
  HCURSOR previous = ::SetCursor(::LoadCursorA(nullptr, MAKEINTRESOURCEA(32514)));
  DWORD waited = ::WaitForSingleObject(_thread, CancelWaitMs);
  ::SetCursor(previous);
  // Nothing here closes the dialog; the next OnTimer sees the ended thread and does it.
  if (waited == WAIT_OBJECT_0) return;
  if (ShowMessageBox(IdsNoResponse, MB_YESNO | MB_ICONQUESTION, _hWnd) != IDYES) return;
  // The worker may have ended while the question was up, in which case _terminated stays false.
  if (::WaitForSingleObject(_thread, ForcedWaitMs) == WAIT_OBJECT_0) return;
  ::TerminateThread(_thread, DWORD(-1));
  ::WaitForSingleObject(_thread, INFINITE);
  _terminated = true;
  // The next tick sees the worker ended and closes the window.
}

void DlgRunScript::LockForConsole()
{
  if (_console->IsFloating())
  {
    ::EnableWindow(::GetAncestor(_console->_hWnd, GA_ROOT), TRUE);
    return;
  }
  // A repeated lock first enables the children of the earlier parent, since the console may have
  // been docked elsewhere since.
  if (_lockedParent)
    ::EnumChildWindows(_lockedParent, EnableChild, 0);
  CFrameWnd *frame = _console->GetDockingFrame();
  if (!frame)
    return;
  frame->EnableWindow(TRUE);
  if (GMainFrame && GMainFrame == frame)
    GMainFrame->LockUiExcept(_console, false);
  _lockedParent = ::GetParent(_console->_hWnd);
}

void DlgRunScript::UnlockForConsole()
{
  if (!_console || !_console->_hWnd)
    return;
  // The remembered parent may have been destroyed during the run, hence the IsWindow test.
  if (_lockedParent && ::IsWindow(_lockedParent))
    ::EnumChildWindows(_lockedParent, EnableChild, 0);
  if (GMainFrame && GMainFrame == _console->GetDockingFrame())
    GMainFrame->LockUiExcept(_console, true);
  _lockedParent = nullptr;
}

void DlgRunScript::OnUnlockConsole()
{
  if (!_console)
    return;
  if (CFrameWnd *frame = _console->GetDockingFrame())
    frame->ShowControlBar(_console, TRUE, FALSE);
  LockForConsole();
}

void DlgRunScript::OnActivate(UINT state, CWnd *, BOOL)
{
  Default();
  // Posted: the frame is still being brought to the top.
  if (state == WA_INACTIVE)
    PostMessage(MsgRaise);
}

LRESULT DlgRunScript::OnRaise(WPARAM, LPARAM)
{
  HWND owner = ::GetWindow(_hWnd, GW_OWNER);
  // Only the owner in the foreground triggers the raise, so switching to another program changes
  // nothing. SWP_NOACTIVATE leaves the keyboard with the console.
  if (owner && ::GetForegroundWindow() == owner)
    ::SetWindowPos(_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return 0;
}

void DlgRunScript::OnDestroy()
{
  if (_running == this)
    _running = nullptr;
  UnlockForConsole();
  Default();
}
