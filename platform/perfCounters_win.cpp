/*
 * Reads the performance counter and this process's memory figures from Windows. The counter calls
 * stand alone, while both memory figures pass through QueryMemory, which calls a function pointer
 * looked up at first use and kept for the rest of the run. A failed step ends as the figure 0.
 */
#include "platform/perfCounters.hpp"

#include <windows.h>
#include <psapi.h>

int64_t Platform::PerfCounterFrequency()
{
  LARGE_INTEGER frequency;
  if (!QueryPerformanceFrequency(&frequency)) return 0;
  return frequency.QuadPart;
}

int64_t Platform::PerfCounterTicks()
{
  LARGE_INTEGER now;
  if (!QueryPerformanceCounter(&now)) return 0;
  return now.QuadPart;
}

namespace
{
using GetProcessMemoryInfoFunction = BOOL(WINAPI *)(HANDLE, PPROCESS_MEMORY_COUNTERS, DWORD);

// The memory query lives in a library that may be missing: it is looked up once per
// process (at start-up, Platform::BindProcessMemoryQuery), and stays unavailable when
// either step fails.
GetProcessMemoryInfoFunction MemoryInfoFunction()
{
  // A static's initializer runs once even when threads arrive together, so a failed load or
  // look-up is remembered as null and not tried again. The library stays loaded because the kept
  // pointer leads into it.
  static const GetProcessMemoryInfoFunction function = [] {
    HMODULE library = LoadLibraryA("psapi.dll");
    if (!library) return GetProcessMemoryInfoFunction(nullptr);
    return reinterpret_cast<GetProcessMemoryInfoFunction>(
        reinterpret_cast<void *>(GetProcAddress(library, "GetProcessMemoryInfo")));
  }();
  return function;
}

bool QueryMemory(PROCESS_MEMORY_COUNTERS &counters)
{
  GetProcessMemoryInfoFunction function = MemoryInfoFunction();
  if (!function) return false;
  counters = {};
  counters.cb = sizeof(counters);
  return function(GetCurrentProcess(), &counters, sizeof(counters)) != 0;
}
} // namespace

bool Platform::BindProcessMemoryQuery()
{
  return MemoryInfoFunction() != nullptr;
}

uint64_t Platform::ProcessWorkingSet()
{
  PROCESS_MEMORY_COUNTERS counters;
  return QueryMemory(counters) ? uint64_t(counters.WorkingSetSize) : 0;
}

uint64_t Platform::ProcessPagefileUsage()
{
  PROCESS_MEMORY_COUNTERS counters;
  return QueryMemory(counters) ? uint64_t(counters.PagefileUsage) : 0;
}
