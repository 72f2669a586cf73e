// Reserved address space over anonymous mappings.
#include "platform/pages.hpp"

#include <atomic>

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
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

namespace
{
std::atomic<unsigned long long> GMemoryCeiling{0};

unsigned long long SystemAvailableMemory()
{
  // The kernel's own estimate, caches that can be dropped included; free pages alone
  // where it is missing.
  if (FILE *info = std::fopen("/proc/meminfo", "r"))
  {
    char line[256];
    unsigned long long kib = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, info))
      found = std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1;
    std::fclose(info);
    if (found) return kib * 1024;
  }
  long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
  return pages > 0 && size > 0 ? (unsigned long long)pages * (unsigned long long)size : 0;
}

// What the process's own limits leave it (ULLONG_MAX where none is set): its address
// space (RLIMIT_AS) beyond what it has mapped, and its data (RLIMIT_DATA, which counts
// every private writable mapping) beyond what it holds. A system that still has memory
// free refuses a process past its limit all the same.
unsigned long long ProcessRoom()
{
  rlimit space, data;
  bool spaceLimited = getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY;
  bool dataLimited = getrlimit(RLIMIT_DATA, &data) == 0 && data.rlim_cur != RLIM_INFINITY;
  if (!spaceLimited && !dataLimited) return ULLONG_MAX;
  unsigned long long mappedKib = 0, dataKib = 0;
  if (FILE *status = std::fopen("/proc/self/status", "r"))
  {
    char line[256];
    while (std::fgets(line, sizeof line, status))
      if (std::sscanf(line, "VmSize: %llu kB", &mappedKib) != 1) std::sscanf(line, "VmData: %llu kB", &dataKib);
    std::fclose(status);
  }
  unsigned long long room = ULLONG_MAX;
  auto leave = [&room](unsigned long long most, unsigned long long usedKib) {
    unsigned long long used = usedKib * 1024;
    room = std::min(room, most > used ? most - used : 0);
  };
  if (spaceLimited) leave(space.rlim_cur, mappedKib);
  if (dataLimited) leave(data.rlim_cur, dataKib);
  return room;
}
} // namespace

unsigned long long Platform::AvailableMemory()
{
  unsigned long long available = SystemAvailableMemory(), ceiling = GMemoryCeiling.load(std::memory_order_relaxed);
  unsigned long long room = ProcessRoom();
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
