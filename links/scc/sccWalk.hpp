#pragma once
// What every long source-control operation shares: the process-wide stop request, the
// step between two files that keeps the editor's window alive (SccWalkContinue), and
// the report of a provider's code (ReportSccError). The editor installs a host that
// knows its main window, its project and its message boxes; without one nothing is
// shown and no walk goes past its first file.

#include <atomic>
#include <cstdint>

class SccFunctions;

// Set to stop the running walks at their next step; cleared when a walk starts, set
// again when "Get Latest Version" ends.
extern std::atomic<bool> SccWalkAbort;

class ISccWalkHost
{
public:
  virtual bool HasMainWindow() = 0;
  // The editor's source-control project, null when there is none.
  virtual SccFunctions *GetProject() = 0;
  // Handles the messages and idle work that are waiting (the main window's message
  // 0x9B69), so that the editor stays alive during a walk.
  virtual void PumpMessages() = 0;
  // An error box with the text.
  virtual void ShowError(const char *text) = 0;
  // A line for the script console, when one is open.
  virtual void ConsoleWrite(const char *) {}

protected:
  ~ISccWalkHost() = default;
};

// The host in force: the one installed last, else the default (no window, no project;
// errors go to the log); never null.
ISccWalkHost *GetSccWalkHost();
void SetSccWalkHost(ISccWalkHost *host);

// Between two files of a walk over the project: false when the walk must stop (no main
// window, the project is gone or was replaced, or a stop was requested); otherwise the
// waiting messages are handled, and the answer is whether window and project are
// still there.
bool SccWalkContinue(const SccFunctions *project);

// The provider's code as the user sees it: 0 is success (true); 2 (the user cancelled in
// the provider's dialog) is false without a word; anything else shows "Unexcepted source
// safe error reported (%d)." (string 423) and is false.
bool ReportSccError(int32_t code);

inline constexpr int32_t IdsSccError = 423;
