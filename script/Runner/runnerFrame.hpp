#pragma once
// The console runner's application service object: the libraries' log lines, warnings
// and errors go to the runner's log file, and the error reports shown to the user go to
// the console's standard error, where they are counted.

#include "base/Debugging/diag.hpp"
#include "platform/fileIo.hpp"

#include <atomic>
#include <string>

class RunnerFrame : public AppFrameFunctions
{
  Platform::FileHandle _log = Platform::InvalidFile;
  std::atomic<int32_t> _shown{0};

public:
  // Appends to the log file (Windows form); without one the lines are dropped.
  explicit RunnerFrame(const std::string &logPath);

  void Log(const char *format, va_list args) override;
  void ShowMessageTimed(int32_t *handle, int32_t timeMs, const char *text) override;
  // How many lines of error reports were shown.
  int32_t GetShownCount() const { return _shown.load(); }
};
