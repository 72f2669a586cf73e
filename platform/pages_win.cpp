// Reserved address space through the virtual memory calls.
#include "platform/pages.hpp"
#include "platform/perfCounters.hpp"

#include <algorithm>
#include <atomic>
#include <climits>

#include <windows.h>

size_t Platform::PageGranularity()
{
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

void *Platform::ReservePages(size_t bytes)
{
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE, PAGE_NOACCESS);
}

bool Platform::CommitPages(void *at, size_t bytes)
{
  return VirtualAlloc(at, bytes, MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

void Platform::DecommitPages(void *at, size_t bytes)
{
  VirtualFree(at, bytes, MEM_DECOMMIT);
}

void Platform::KeepFreedHeapMemory(size_t)
{
  // The process heap keeps or gives back freed memory by thresholds of the program's
  // header; there is nothing to ask at run time.
}

namespace
{
std::atomic<unsigned long long> GMemoryCeiling{0};

unsigned long long SystemAvailableMemory()
{
  MEMORYSTATUSEX status;
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return 0;
  // Physical memory not in use (standby pages included), and never more than the
  // process can still address.
  return status.ullAvailPhys < status.ullAvailVirtual ? status.ullAvailPhys : status.ullAvailVirtual;
}

// What the limits of the process's job leave it (ULLONG_MAX outside a job or without a
// memory limit): the job's limit on each process's committed memory, and its limit on the
// whole job's, beyond what this process has committed (the job's other processes are not
// seen, so the latter is the most there could be).
unsigned long long JobRoom()
{
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION info = {};
  if (!QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &info, sizeof info, nullptr))
    return ULLONG_MAX;
  DWORD flags = info.BasicLimitInformation.LimitFlags;
  if (!(flags & (JOB_OBJECT_LIMIT_PROCESS_MEMORY | JOB_OBJECT_LIMIT_JOB_MEMORY))) return ULLONG_MAX;
  unsigned long long used = Platform::ProcessPagefileUsage(), room = ULLONG_MAX;
  auto leave = [&](unsigned long long most) { room = std::min(room, most > used ? most - used : 0); };
  if (flags & JOB_OBJECT_LIMIT_PROCESS_MEMORY) leave(info.ProcessMemoryLimit);
  if (flags & JOB_OBJECT_LIMIT_JOB_MEMORY) leave(info.JobMemoryLimit);
  return room;
}
} // namespace

unsigned long long Platform::AvailableMemory()
{
  unsigned long long available = SystemAvailableMemory(), ceiling = GMemoryCeiling.load(std::memory_order_relaxed);
  unsigned long long room = JobRoom();
  if (room != ULLONG_MAX)
  {
    // A process at its limit has nothing free, which is not the 0 of a system that cannot tell.
    room = std::max(room, 1ull);
    available = available == 0 ? room : std::min(available, room);
  }
  return ceiling && (available == 0 || available > ceiling) ? ceiling : available;
}

void Platform::SetAvailableMemoryCeiling(unsigned long long bytes)
{
  GMemoryCeiling.store(bytes, std::memory_order_relaxed);
}
