// Reserved address space through the virtual memory calls.
#include "platform/pages.hpp"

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
