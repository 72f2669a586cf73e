/*
 * Starts child processes from a command line and hands files to the shell. StartPipedProcess makes
 * two pipes, keeps private duplicates of its own ends and passes the other two to the child; a
 * watcher thread holds those until the child ends, then closes them. RunProcess makes no pipes and
 * either waits for the exit code or lets go of the child at once.
 */
#include "platform/process.hpp"

#include <windows.h>

#include <initializer_list>
#include <shellapi.h>
#include <string>

namespace
{
// What the watcher of a piped child closes once the child has ended.
struct ChildEnds
{
  HANDLE process;
  HANDLE input;
  HANDLE output;
};

DWORD WINAPI WatchChild(void *parameter)
{
  ChildEnds *ends = static_cast<ChildEnds *>(parameter);
  WaitForSingleObject(ends->process, INFINITE);
  CloseHandle(ends->process);
  CloseHandle(ends->input);
  CloseHandle(ends->output);
  delete ends;
  return 0;
}

void CloseAll(std::initializer_list<HANDLE> handles)
{
  for (HANDLE handle : handles)
    if (handle) CloseHandle(handle);
}
} // namespace

bool Platform::StartPipedProcess(const char *commandLine, FileHandle *fromChild, FileHandle *toChild)
{
  SECURITY_ATTRIBUTES inheritable = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE outRead = nullptr, outWrite = nullptr, inRead = nullptr, inWrite = nullptr;
  if (!CreatePipe(&outRead, &outWrite, &inheritable, 0)) return false;
  if (!CreatePipe(&inRead, &inWrite, &inheritable, 0))
  {
    CloseAll({outRead, outWrite});
    return false;
  }
  // This process's ends become private duplicates, so the child holds only its own ends.
  HANDLE self = GetCurrentProcess();
  // Both start as null because the second duplication is skipped when the first fails; CloseAll
  // then passes over the empty ones.
  HANDLE parentRead = nullptr, parentWrite = nullptr;
  if (!DuplicateHandle(self, outRead, self, &parentRead, 0, FALSE, DUPLICATE_SAME_ACCESS) ||
      !DuplicateHandle(self, inWrite, self, &parentWrite, 0, FALSE, DUPLICATE_SAME_ACCESS))
  {
    CloseAll({outRead, outWrite, inRead, inWrite, parentRead, parentWrite});
    return false;
  }
  // The inheritable originals must be gone before CreateProcessA: a child holding the write end of
  // its own input would never see that input end.
  CloseAll({outRead, inWrite});

  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inRead;
  startup.hStdOutput = outWrite;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process = {};
  // CreateProcessA takes a writable command line, so it gets a copy.
  std::string line = commandLine;
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                      &process))
  {
    CloseAll({inRead, outWrite});
    *fromChild = reinterpret_cast<FileHandle>(parentRead);
    *toChild = reinterpret_cast<FileHandle>(parentWrite);
    return true;
  }
  CloseHandle(process.hThread);
  // From here this object owns the process handle and the child's two pipe ends, and WatchChild
  // closes them and frees it.
  ChildEnds *ends = new ChildEnds{process.hProcess, inRead, outWrite};
  HANDLE watcher = CreateThread(nullptr, 0, WatchChild, ends, 0, nullptr);
  if (watcher) CloseHandle(watcher);
  else
  {
    // Without a watcher the child's ends close now: the output then ends with the
    // child's own handles rather than with the child.
    CloseAll({process.hProcess, inRead, outWrite});
    delete ends;
  }
  *fromChild = reinterpret_cast<FileHandle>(parentRead);
  *toChild = reinterpret_cast<FileHandle>(parentWrite);
  return true;
}

int64_t Platform::RunProcess(const char *commandLine, bool wait)
{
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  std::string line = commandLine;
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
    return -1;
  CloseHandle(process.hThread);
  int64_t result = 0;
  if (wait)
  {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    // Widened from unsigned, so exit code 0xFFFFFFFF comes back as 4294967295 and -1 still means
    // only that nothing started.
    result = int64_t(code);
  }
  CloseHandle(process.hProcess);
  return result;
}

bool Platform::ShellExecuteVerb(const char *file, const char *verb)
{
  HINSTANCE result = ShellExecuteA(nullptr, verb, file, nullptr, nullptr, SW_SHOWNORMAL);
  // The result is a status in the form of a handle: values above 32 mean success.
  return reinterpret_cast<intptr_t>(result) > 32;
}
