// Reserved address space through the virtual memory calls.
#include "platform/pages.hpp"

#include <atomic>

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
} // namespace

unsigned long long Platform::AvailableMemory()
{
  unsigned long long available = SystemAvailableMemory(), ceiling = GMemoryCeiling.load(std::memory_order_relaxed);
  return ceiling && (available == 0 || available > ceiling) ? ceiling : available;
}

void Platform::SetAvailableMemoryCeiling(unsigned long long bytes)
{
  GMemoryCeiling.store(bytes, std::memory_order_relaxed);
}
