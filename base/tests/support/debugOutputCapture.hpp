#pragma once

#include <string>

// Collects what the program writes to the debugger output while it lives, through the
// platform's real channel: standard error on Linux, the debug-print exception that
// OutputDebugStringA raises on Windows. One capture at a time, on the test's thread.
class DebugOutputCapture
{
public:
  DebugOutputCapture();
  ~DebugOutputCapture();
  // Ends the capture and returns everything written since it began.
  std::string Finish();

  DebugOutputCapture(const DebugOutputCapture &) = delete;
  DebugOutputCapture &operator=(const DebugOutputCapture &) = delete;

private:
  bool _active = true;
};
