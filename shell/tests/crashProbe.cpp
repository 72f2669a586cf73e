// A program that installs the editor's crash filter and then faults on purpose in the
// way its argument names, so that a test can check the filter ends it in bounded time.
//   crash_probe MODE LOG [STALL_MS]
// MODE: main (a null write on the main thread), thread (in a second thread while the
// main thread waits, longer than the dumps take), heaplock (a fault while this thread
// holds the process heap's lock, so the dump writer cannot allocate), heap (the process
// heap damaged, then used).
//   crash_probe script|scriptdebug SCRIPT
// A fault while a script run's filter is in force (without or with a script debugger,
// which is told through "notice.txt" beside the script); the editor's own filter is not
// installed.
#include "shell/app/crashFilter_win.hpp"
#include "shell/script/scriptCrashFilter_win.hpp"

#include "classlib/windowsHeader.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
volatile int *GNowhere = nullptr;

void Fault() { *GNowhere = 1; }

DWORD WINAPI FaultingThread(void *)
{
  Fault();
  return 0;
}

void DamageHeapAndUseIt()
{
  HANDLE heap = ::GetProcessHeap();
  // Free blocks keep their links in their data: overwrite them and the blocks around.
  char *blocks[64];
  for (char *&block : blocks)
    block = static_cast<char *>(::HeapAlloc(heap, 0, 48));
  for (int i = 0; i < 64; i += 2)
    ::HeapFree(heap, 0, blocks[i]);
  for (int i = 0; i < 64; i += 2)
    std::memset(blocks[i] - 16, 0x41, 64);
  for (int round = 0; round < 100000; ++round)
    ::HeapFree(heap, 0, ::HeapAlloc(heap, 0, 16 + round % 200));
  // The heap held: the probe still has to end through the filter.
  Fault();
}
} // namespace

int main(int argc, char **argv)
{
  if (argc < 3)
    return 2;
  if (std::strncmp(argv[1], "script", 6) == 0)
  {
    // The debugger's notice goes to "notice.txt" beside the script.
    static std::string notice;
    notice = argv[2];
    notice.resize(notice.find_last_of('\\') + 1);
    notice += "notice.txt";
    ScriptCrashGuard::Notice write = [](void *path, const char *text) {
      if (std::FILE *file = std::fopen(static_cast<const char *>(path), "wb"))
      {
        std::fputs(text, file);
        std::fclose(file);
      }
    };
    ScriptCrashGuard guard(argv[2], std::strcmp(argv[1], "scriptdebug") == 0 ? write : nullptr, notice.data());
    Fault();
    return 3;
  }
  InstallAppCrashFilter(argv[2], argc > 3 ? uint32_t(std::atoi(argv[3])) : 10000);
  FindMiniDumpWriter();
  const char *mode = argv[1];
  if (std::strcmp(mode, "main") == 0)
    Fault();
  else if (std::strcmp(mode, "thread") == 0)
  {
    HANDLE thread = ::CreateThread(nullptr, 0, &FaultingThread, nullptr, 0, nullptr);
    ::WaitForSingleObject(thread, 600000);
  }
  else if (std::strcmp(mode, "heaplock") == 0)
  {
    ::HeapLock(::GetProcessHeap());
    Fault();
  }
  else if (std::strcmp(mode, "heap") == 0)
    DamageHeapAndUseIt();
  return 3;
}
