#pragma once
// The crash filter of a script run: while a script runs on its worker, a fault that
// nobody handles writes "vxScript.mdmp" beside the script, a dump of the whole process
// memory. With a script debugger attached, the debugger is told and the process ends at
// once, with the fault's code; without one the system's own handling follows.
//
//   DWORD WINAPI ScriptThreadProc(void *context)
//   {
//     ScriptCrashGuard guard(run->ScriptPath(), hasDebugger ? TellDebugger : nullptr, run);
//     return DWORD(run->Execute());
//   }

#include "classlib/windowsHeader.hpp"

#include <string>

class ScriptCrashGuard
{
public:
  static constexpr const char *DumpName = "vxScript.mdmp";

  // What the attached debugger is told of a fault, through its error notification.
  static constexpr const char *NoticeText = "Internal Error: Unhanded Exception";
  using Notice = void (*)(void *context, const char *text);

  // Installs the filter for the run of the script at that path (one run at a time); the
  // notice, given when a script debugger is attached, tells it of a fault.
  ScriptCrashGuard(const std::string &scriptPath, Notice debuggerNotice = nullptr, void *context = nullptr);
  ~ScriptCrashGuard();
  ScriptCrashGuard(const ScriptCrashGuard &) = delete;
  ScriptCrashGuard &operator=(const ScriptCrashGuard &) = delete;

  // Where the dump of a fault in the run goes.
  static std::string DumpPath(const std::string &scriptPath);

private:
  LPTOP_LEVEL_EXCEPTION_FILTER _previous = nullptr;
};
