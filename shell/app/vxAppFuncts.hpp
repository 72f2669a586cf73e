#pragma once
// The editor's application service object: every warning, error, user error and data
// error of every library ends as one line of the program's log file, "<program>.log"
// beside the program, rewritten at each start. Nothing reaches the user from here.
//
// A line is "\n" (written as CR LF, the bytes of a Windows text file), the local time
// "%H:%M:%S", " - [", the low 16 bits of the writing thread's id as four upper-case
// hexadecimal digits, "]" and the message as given; the message goes to the debugger
// output as well, and to the listener of its thread when one is set. Lines come from any thread; each is formatted and written under the
// object's lock.

#include "base/Debugging/diag.hpp"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

class VxAppFuncts : public AppFrameFunctions
{
public:
  // Opens the log beside the program; when it cannot be opened, logging does nothing.
  VxAppFuncts();
  // Opens the given file instead (tests).
  explicit VxAppFuncts(const char *logPath);
  ~VxAppFuncts() override;

  void Log(const char *format, va_list args) override;

  bool IsOpen() const { return _logFile != nullptr; }
  const std::string &GetLogPath() const { return _logPath; }

  // While set, each line that the thread of that id writes is also handed to the listener
  // (the message alone, without time and thread), after the log has it and outside the
  // log's lock: the worker of a script run shows the user the lines the log gets. A null
  // listener ends it.
  using LineListener = void (*)(void *context, const char *line);
  void SetThreadListener(uint32_t threadId, LineListener listener, void *context);

private:
  void Open(const char *path);

  uint32_t _listenedThread = 0;
  LineListener _listener = nullptr;
  void *_listenerContext = nullptr;
  FILE *_logFile = nullptr;
  std::string _logPath;
  std::string _text;
  std::mutex _lock;
};

// The start of a log entry for the time and thread: "\n%H:%M:%S - [%04X]".
std::string FormatLogPrefix(const std::tm &time, uint32_t threadId);
// The program's path with its extension replaced by ".log" (the whole path plus ".log"
// when it has none); empty when the program's path is unknown.
std::string LogPathOf(const char *programPath);

// The source-control provider's texts (the callback handed to every project it opens):
// "(SS) <type>: <text>\r\n", the type 1 "Note", 2 "Warning", 3 "Error", 4 "Status",
// any other "Unknown".
std::string FormatSccTextOutput(const char *text, uint32_t type);
// Writes that line to the standard output, when the process has one, and to the log
// (as text, never as a format); answers 0.
int32_t SccTextOutput(const char *text, uint32_t type);

// The string-table text of the id used as the printf format of the arguments, written to
// the standard output when the process has one; nothing otherwise.
void PrintResourceToStdout(uint32_t id, ...);
