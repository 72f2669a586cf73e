// A program that crashes on purpose, so the tests can check what the crash reporter
// leaves beside it.
//
//   crasher plain      installs the crash filter and writes through a null pointer
//   crasher chained    the same, with a filter installed before the reporter's; that
//                      filter leaves "<program>.chained" when the reporter hands it the
//                      exception
#include "base/Debugging/crashReport.hpp"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace
{
LONG WINAPI EarlierFilter(EXCEPTION_POINTERS *)
{
  char path[MAX_PATH + 16];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::strcpy(std::strrchr(path, '.'), ".chained");
  if (FILE *file = std::fopen(path, "wb")) std::fclose(file);
  return EXCEPTION_CONTINUE_SEARCH;
}
} // namespace

__attribute__((noinline)) void WriteThroughNullPointer(volatile int *target)
{
  *target = 42;
}

__attribute__((noinline)) void CrashFromCaller(volatile int *target)
{
  WriteThroughNullPointer(target);
  // Keeps the call a call, not a jump, so this function stays on the stack.
  __asm__ volatile("");
}

int main(int argc, char **argv)
{
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  if (argc > 1 && std::strcmp(argv[1], "chained") == 0) SetUnhandledExceptionFilter(EarlierFilter);
  InstallCrashFilter();
  volatile int *target = argc > 2 ? &argc : nullptr;
  CrashFromCaller(target);
  RemoveCrashFilter();
  return 0;
}
