#pragma once
// The busy watchdog: a thread of its own that wakes every two seconds and, when the
// user-interface thread has taken no message since it last looked, shows the modeless
// window "Operation in progress" until messages flow again. The window shows the
// progress object's bars (or an idle animation when there is none), the running
// operation's message, an estimate of the remaining time and, when the operation allows
// it, a Stop button that sets the stop flag of every bar. While it is up it goes back
// over the frame whenever the frame comes forward. The window and its timer belong to the
// watchdog thread alone.

#include "classlib/dialog.hpp"
#include "shell/app/progress.hpp"

#include <atomic>
#include <cstdint>

class CWinThread;

class DlgInProgress : public CDialog
{
public:
  static constexpr UINT TemplateId = 191;

  DlgInProgress() : CDialog(TemplateId) {}
  VX_DECLARE_MESSAGES();

  // Repaints the bar when the fraction moved by more than 0.01.
  void SetProgress(float progress);
  void SetText(const char *text);
  // The first call offers the Stop button and answers false; later calls tell whether
  // it was pressed.
  bool IsStopRequested();
  // Greys Stop again once the operation no longer allows it.
  void WithdrawStop();
  // Handles every waiting message of the thread, then waits for the next one.
  void PumpMessages();
  // Puts the window back over the frame when the frame has come forward: a click on the
  // busy frame, or a dialog of the operation closing and giving the frame its activation,
  // would otherwise hide the Stop button behind it.
  void KeepAboveFrame();

  // The frame whose work the window shows; not the owner, since a window owned across
  // threads would share its input with the busy thread and stop taking clicks.
  HWND _frame = nullptr;

  float _progress = 0.0f;
  float _shownProgress = 0.0f;
  bool _stopPressed = false;
  bool _stopOffered = false;
  bool _noProgress = false;
  RemainingTimeEstimate _estimate;

protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;
  void OnStop();
  void OnTimer(UINT_PTR id);
  void OnDrawItem(int id, DRAWITEMSTRUCT *item);
};

class BusyWatchdog
{
public:
  static constexpr DWORD PeriodMs = 2000;

  // Starts the thread watching the counter for the main window; false when it could not
  // start.
  bool Start(HWND mainWindow, const std::atomic<int32_t> *activity, VxProgressBarFunctions *progress);
  // Sets the stop flag and waits (in steps of 1000 ms) until the thread has ended.
  void Stop();
  bool IsStarted() const { return _thread != nullptr; }
  // The progress window while it is shown, else null (for tests and diagnostics).
  HWND GetShownWindow() const { return _shown.load(); }
  int32_t GetShowCount() const { return _showCount.load(); }
  // What the shown window last took from the progress object: the progress in
  // thousandths, IdleAnimation when no bar exists, NoPassYet before its first refresh.
  static constexpr int32_t IdleAnimation = -1, NoPassYet = -2;
  int32_t GetShownProgress() const { return _shownProgress.load(); }
  // Refreshes of shown windows so far.
  int32_t GetPassCount() const { return _passes.load(); }

private:
  static unsigned Run(void *self);
  void Watch();

  HWND _mainWindow = nullptr;
  const std::atomic<int32_t> *_activity = nullptr;
  VxProgressBarFunctions *_progress = nullptr;
  CWinThread *_thread = nullptr;
  HANDLE _wake = nullptr;
  std::atomic<bool> _stop{false};
  std::atomic<bool> _ended{false};
  std::atomic<HWND> _shown{nullptr};
  std::atomic<int32_t> _showCount{0};
  std::atomic<int32_t> _shownProgress{NoPassYet};
  std::atomic<int32_t> _passes{0};
};
