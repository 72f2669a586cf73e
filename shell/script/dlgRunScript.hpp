#pragma once
// The window shown while a script runs on its worker: it starts the suspended worker once it
// exists, watches it by a timer whose interval grows by 1 ms a tick, ends itself when the
// worker has ended, breaks into the debugger ("Debug") and stops the script ("Cancel").
// Cancel waits for the worker; when it does not end, the user may end it by force, after
// which the run's state is left alone (it may be held by the ended thread).
// While it is up only the script console takes input in the main window: the frame is
// enabled again, and everything in it but the console is disabled (a floating console's
// window is enabled alone); "Unlock console" shows the console and locks again. The window
// belongs to the frame and stays above it; a close of the frame meanwhile is answered by
// the window (the script must end first; Cancel is offered).

#include "classlib/dialog.hpp"

class CScriptConsoleBar;
class ScriptRunControl;

class DlgRunScript : public CDialog
{
public:
  static constexpr UINT TemplateId = 432;
  static constexpr int UnlockConsoleId = 999;
  // How long Cancel waits for the worker before it asks, and after Yes before the end by
  // force.
  static constexpr DWORD CancelWaitMs = 10000;
  static constexpr DWORD ForcedWaitMs = 2000;

  explicit DlgRunScript(CWnd *parent);
  VX_DECLARE_MESSAGES();

  // Set before DoModal: the suspended worker, the run's control, and whether a debugger
  // session can show a break.
  HANDLE _thread = nullptr;
  ScriptRunControl *_control = nullptr;
  bool _hasDebugger = false;
  // The console that keeps taking input; null locks nothing.
  CScriptConsoleBar *_console = nullptr;
  // After DoModal: the worker was ended by force.
  bool _terminated = false;

  // The window of the run in progress, or null.
  static DlgRunScript *Running() { return _running; }
  // A close of the main window asked for while a script runs: the run window comes to
  // the front and says that the script must end first, offering to stop it. False when
  // no script runs.
  static bool AnswerCloseRequest();
  // The text of that question.
  static constexpr const char *CloseWhileRunningText =
      "A script is running. The editor can be closed only after the script has ended.\r\n\r\n"
      "Stop the script now?";

  void OnTimer(UINT_PTR id);
  // The frame taking the activation (a click on it: it stays enabled for the console)
  // would cover the window; it goes back above the frame.
  void OnActivate(UINT state, CWnd *other, BOOL minimized);
  LRESULT OnRaise(WPARAM, LPARAM);
  static constexpr UINT MsgRaise = WM_APP + 0x2A;
  void OnUnlockConsole();
  void OnDestroy();

protected:
  BOOL OnInitDialog() override;
  // "Debug".
  void OnOK() override;
  void OnCancel() override;

private:
  void UpdateDebugButton();
  void LockForConsole();
  void UnlockForConsole();
  // The window whose children the last lock disabled.
  HWND _lockedParent = nullptr;
  bool _started = false;
  bool _asking = false;
  static DlgRunScript *_running;
};
