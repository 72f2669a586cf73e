// Reserved address space over anonymous mappings.
#include "platform/pages.hpp"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <unistd.h>

size_t Platform::PageGranularity()
{
  return size_t(sysconf(_SC_PAGESIZE));
}

void *Platform::ReservePages(size_t bytes)
{
  void *at = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return at == MAP_FAILED ? nullptr : at;
}

bool Platform::CommitPages(void *at, size_t bytes)
{
  return mprotect(at, bytes, PROT_READ | PROT_WRITE) == 0;
}

void Platform::DecommitPages(void *at, size_t bytes)
{
  // A fresh inaccessible mapping in place drops the pages and their commit charge at once.
  mmap(at, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0);
}

void Platform::KeepFreedHeapMemory(size_t bytes)
{
  // The heap's own ceiling for a block served from its arenas is 32 MiB on 64-bit systems.
  size_t served = std::min(bytes / 2, size_t(32) << 20);
  mallopt(M_TRIM_THRESHOLD, int(std::min(bytes, size_t(1) << 30)));
  mallopt(M_MMAP_THRESHOLD, int(served));
}
