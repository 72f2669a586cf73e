#pragma once
// The script console: a side bar that shows what scripts write to the process's standard
// output and error, and sends what the user types to its standard input. While it exists
// the process's standard handles are two anonymous pipes of the bar: a reader thread
// hands the output to the bar by message (sent with a time-out, else posted as a copy);
// Enter while a script runs sends the typed line from a short-lived writer thread under
// the input lock, which the user-interface thread only tries, so that a script that does
// not read cannot freeze the editor.
//
//   _console.Create(frame);                 // hidden at first, id 33442
//   _console.SetScriptRunning(true);        // around a run
//   _console.RestoreStdHandles();           // before an outside program gets the handles
//   _console.RedirectStdHandles();          // after it ended

#include "shell/bars/sideBar.hpp"

#include <memory>
#include <string>

class CScriptConsoleBar;

// The console's edit control: Enter while a script runs sends input instead of breaking
// the line.
class CScriptConsoleEdit : public CWnd
{
public:
  VX_DECLARE_MESSAGES();
  CScriptConsoleBar *_bar = nullptr;

  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnChar(UINT key, UINT repeat, UINT flags);

private:
  // The Enter whose character message must not reach the control.
  bool _swallowReturn = false;
};

class CScriptConsoleBar : public CSideBar
{
public:
  static constexpr UINT TemplateId = 434;
  static constexpr UINT BarId = 33442;
  static constexpr int EditId = 1427;
  static constexpr UINT MsgAppendOutput = 0x800A;  // WM_APP + 10
  static constexpr int EditLimit = 65535;
  // One read of the output pipe.
  static constexpr DWORD ReadChunk = 254;
  static constexpr UINT SendTimeoutMs = 500;
  // The pause between two drains of unread input at a run's end.
  static constexpr DWORD DrainPauseMs = 200;

  CScriptConsoleBar();
  ~CScriptConsoleBar() override;
  VX_DECLARE_MESSAGES();

  // Makes the bar (docked right, hidden) and redirects the standard handles.
  bool Create(CFrameWnd *frame);
  void RedirectStdHandles();
  void RestoreStdHandles();
  // At a run's end the input the script left unread is dropped first.
  void SetScriptRunning(bool running);
  bool IsScriptRunning() const { return _running; }
  void SetConsoleFont(const LOGFONTA &font);
  const LOGFONTA &GetConsoleFont() const { return _logFont; }

  // Appends text as output would be: the oldest lines go first when the text would pass
  // the limit; the caret moves to the end and the input mark after the text.
  void AppendText(const char *text, size_t length);
  // Output of the editor's own work, from any thread: appended at once on the bar's thread,
  // else handed over as the reader hands over a script's output.
  void WriteOutput(const char *text, size_t length);
  // Enter: sends the selection, the caret's line before the input mark, or what was
  // typed after it; false when the input pipe is busy (the user is told).
  bool SendInput();
  // The edit control's text.
  std::string GetText() const;
  HWND GetEdit() const { return _edit._hWnd; }
  size_t GetInputMark() const { return _inputMark; }
  // For tests: the lock a writer holds while it writes.
  CRITICAL_SECTION &InputLock() { return _input->lock; }
  // For tests: called by each writer thread before it takes the input lock and after it
  // let it go.
  enum class WriterStage { Starting, Done };
  static void (*s_writerHook)(WriterStage stage);

protected:
  LRESULT OnAppendOutput(WPARAM length, LPARAM text);
  void OnDestroy();

private:
  static DWORD WINAPI ReaderThread(void *bar);
  static DWORD WINAPI WriterThread(void *bar);
  void CloseReader();

  CScriptConsoleEdit _edit;
  HFONT _font = nullptr;
  LOGFONTA _logFont = {};
  // What a writer thread uses. The writer owns it as much as the bar does: a bar destroyed
  // before its last writer has taken the lock leaves the lock, and the closed pipe end,
  // to that writer.
  struct ConsoleInput
  {
    ConsoleInput() { ::InitializeCriticalSection(&lock); }
    ~ConsoleInput() { ::DeleteCriticalSection(&lock); }
    ConsoleInput(const ConsoleInput &) = delete;
    ConsoleInput &operator=(const ConsoleInput &) = delete;
    CRITICAL_SECTION lock;
    // Typed lines no writer has taken yet, oldest first.
    std::string pending;
    // The input pipe's write end; closed and cleared under the lock.
    HANDLE write = nullptr;
  };
  std::shared_ptr<ConsoleInput> _input = std::make_shared<ConsoleInput>();
  size_t _inputMark = 0;
  bool _running = false;
  HANDLE _inputRead = nullptr;
  HANDLE _outputRead = nullptr;
  HANDLE _outputWrite = nullptr;
  HANDLE _reader = nullptr;
};
