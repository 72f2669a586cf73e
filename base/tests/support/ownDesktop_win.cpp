// ownDesktop PROGRAM [ARGS...]
// Runs one test program on a desktop of its own and ends with its exit code.
//
// Every Windows test program of a tree shares one window server. On a shared desktop the
// window another program shows takes the activation, and with it the keyboard focus, from
// whatever this program was doing: a field loses the focus and reports it, a menu loop
// ends, a dialog stays inactive. Each desktop has an activation of its own. (The Wine runner
// gives each such desktop a display of its own as well, so that the display's focus and
// stacking stay apart too.)
//
// PROGRAM is a Windows path; the rest of the command line is passed on as it stands.
#include "base/tests/support/startProcess_win.hpp"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace
{
// The command line after this program's own name.
const wchar_t *ProgramLine()
{
  const wchar_t *line = ::GetCommandLineW();
  for (bool quoted = false; *line && (quoted || (*line != L' ' && *line != L'\t')); ++line)
    if (*line == L'"') quoted = !quoted;
  while (*line == L' ' || *line == L'\t') ++line;
  return line;
}
} // namespace

int main()
{
  std::wstring line = ProgramLine();
  if (line.empty())
  {
    std::fputs("usage: ownDesktop PROGRAM [ARGS...]\n", stderr);
    return 2;
  }
  wchar_t name[40];
  std::swprintf(name, sizeof name / sizeof *name, L"vxtest-%lu", ::GetCurrentProcessId());
  HDESK desktop = ::CreateDesktopW(name, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  if (!desktop)
  {
    std::fprintf(stderr, "ownDesktop: no desktop could be made (error %lu)\n", ::GetLastError());
    return 2;
  }
  // Wine gives every thread of a new process the desktop of the thread that creates it;
  // the start-up information names it for the main thread alone. So this thread moves
  // there first.
  ::SetThreadDesktop(desktop);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.lpDesktop = name;
  PROCESS_INFORMATION process = {};
  const bool started = StartProcess(nullptr, line, true, nullptr, startup, process);
  if (!started)
  {
    std::fprintf(stderr, "ownDesktop: %ls could not be started (error %lu)\n", line.c_str(), ::GetLastError());
    return 2;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return int(code);
}
