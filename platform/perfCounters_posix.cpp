#include "platform/perfCounters.hpp"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

int64_t Platform::PerfCounterFrequency()
{
  // CLOCK_MONOTONIC counts nanoseconds.
  return 1000000000;
}

int64_t Platform::PerfCounterTicks()
{
  timespec now;
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
  return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

namespace
{
// Fields of /proc/self/statm, in pages: total, resident, shared, text, library, data.
bool ReadStatm(unsigned long long fields[6])
{
  FILE *file = std::fopen("/proc/self/statm", "r");
  if (!file) return false;
  int read = std::fscanf(file, "%llu %llu %llu %llu %llu %llu", &fields[0], &fields[1], &fields[2], &fields[3],
                         &fields[4], &fields[5]);
  std::fclose(file);
  return read == 6;
}

uint64_t PagesToBytes(unsigned long long pages)
{
  long pageSize = sysconf(_SC_PAGESIZE);
  return pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0;
}
} // namespace

bool Platform::BindProcessMemoryQuery()
{
  // The figures are read from /proc each time: nothing to bind.
  unsigned long long fields[6];
  return ReadStatm(fields);
}

uint64_t Platform::ProcessWorkingSet()
{
  unsigned long long fields[6];
  return ReadStatm(fields) ? PagesToBytes(fields[1]) : 0;
}

uint64_t Platform::ProcessPagefileUsage()
{
  // Data and stack: the process's private memory, the nearest to committed bytes.
  unsigned long long fields[6];
  return ReadStatm(fields) ? PagesToBytes(fields[5]) : 0;
}
