#pragma once
// What tests put in place of the user and the clock. Each seam is a process-wide pointer
// that is null (or the system's object) in the programs:
// - scripted answers for message boxes (keyed by string id or text) and modal dialogs
//   (keyed by template id): while set, no box or dialog is shown;
// - the timer clock: window timers and the tick count go through it, so a test can
//   advance time and fire due timers by hand;
// - the line observer: sees every log line and every journal line as it is written.

#include "classlib/windowsHeader.hpp"
#include "base/Debugging/diag.hpp"

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class ScriptedAnswers
{
public:
  void AnswerMessageBox(UINT stringId, int answer);
  void AnswerMessageBox(const char *text, int answer);
  void AnswerDialog(UINT templateId, INT_PTR result);
  // The file chosen in the next open or save file dialog; an empty path cancels it.
  void AnswerFileDialog(const char *path);
  // The next print question: the pages are recorded into that file (an enhanced
  // metafile) as if printed; an empty path cancels it.
  void AnswerPrintDialog(const char *outputFile);

  // Used by the layer: the next answer queued for the key, if any. Every box asked for
  // is recorded (with its text) in _asked, answered or not.
  bool TakeMessageBox(UINT stringId, const char *text, int &answer);
  bool TakeDialog(UINT templateId, INT_PTR &result);
  bool TakeFileDialog(std::string &path);
  bool TakePrintDialog(std::string &outputFile);

  std::vector<std::string> _asked;       // texts of the message boxes asked for, in order
  std::vector<UINT> _dialogsAsked;       // templates of the dialogs asked for, in order
  // When set, a modal dialog without a queued answer is shown (the test drives it)
  // instead of answering 0.
  bool _showUnscriptedDialogs = false;
  size_t GetPendingCount() const;

private:
  mutable std::mutex _lock;  // dialogs may be asked for on worker threads
  std::map<UINT, std::deque<int>> _byId;
  std::map<std::string, std::deque<int>> _byText;
  std::map<UINT, std::deque<INT_PTR>> _dialogs;
  std::deque<std::string> _files;
  std::deque<std::string> _prints;
};
// Null in the programs: boxes and dialogs are shown.
extern ScriptedAnswers *GScriptedAnswers;

class ITimerClock
{
public:
  virtual UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC callback) = 0;
  virtual BOOL KillTimer(HWND window, UINT_PTR id) = 0;
  virtual DWORD GetTickCount() = 0;

protected:
  ~ITimerClock() = default;
};
// The system's timers; the default clock.
ITimerClock *SystemTimerClock();
extern ITimerClock *GTimerClock;

// A clock that stands still until Advance: due timers then fire in time order, each at
// most once per Advance call, by a sent WM_TIMER or by their callback.
class ManualTimerClock final : public ITimerClock
{
public:
  UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC callback) override;
  BOOL KillTimer(HWND window, UINT_PTR id) override;
  DWORD GetTickCount() override { return _now; }
  void Advance(DWORD ms);
  size_t GetTimerCount() const { return _timers.size(); }

private:
  struct Timer
  {
    HWND window;
    UINT_PTR id;
    UINT elapse;
    TIMERPROC callback;
    DWORD due;
  };
  std::vector<Timer> _timers;
  DWORD _now = 0;
  UINT_PTR _nextId = 0x7F00;
};

enum class LineKind
{
  Log,
  Journal,
};
class ILineObserver
{
public:
  virtual void OnLine(LineKind kind, const char *text) = 0;

protected:
  ~ILineObserver() = default;
};
// Null unless a test watches; the log writer and the journal writer call ObserveLine.
extern ILineObserver *GLineObserver;
void ObserveLine(LineKind kind, const char *text);

// Watches log and journal lines: installed as the application service object (keeping
// the one it replaces, which still receives every report) and as the line observer,
// both for its lifetime.
class LineCapture final : public AppFrameFunctions, public ILineObserver
{
public:
  LineCapture();
  ~LineCapture() override;
  void Log(const char *format, va_list args) override;
  void OnLine(LineKind kind, const char *text) override;
  std::vector<std::string> _log;
  std::vector<std::string> _journal;

private:
  AppFrameFunctions *_previous;
  ILineObserver *_previousObserver;
  std::mutex _lock;
};
