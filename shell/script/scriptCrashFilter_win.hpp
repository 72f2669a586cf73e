#pragma once
// The crash filter of a script run: while a script runs on its worker, a fault that
// nobody handles writes "vxScript.mdmp" beside the script (the threads and their stacks,
// not the whole memory) before the filter that was in force handles it. With a script
// debugger attached the process ends at once, with the fault's code.
//
//   DWORD WINAPI ScriptThreadProc(void *context)
//   {
//     ScriptCrashGuard guard(run->ScriptPath(), hasDebugger);
//     return DWORD(run->Execute());
//   }

#include "classlib/windowsHeader.hpp"

#include <string>

class ScriptCrashGuard
{
public:
  static constexpr const char *DumpName = "vxScript.mdmp";

  // Installs the filter for the run of the script at that path (one run at a time).
  ScriptCrashGuard(const std::string &scriptPath, bool debuggerAttached);
  ~ScriptCrashGuard();
  ScriptCrashGuard(const ScriptCrashGuard &) = delete;
  ScriptCrashGuard &operator=(const ScriptCrashGuard &) = delete;

  // Where the dump of a fault in the run goes.
  static std::string DumpPath(const std::string &scriptPath);

private:
  LPTOP_LEVEL_EXCEPTION_FILTER _previous = nullptr;
};
