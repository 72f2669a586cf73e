/*
 * Adds the allowance to the address space the process has mapped now, read from /proc, and sets
 * the sum as its soft limit.
 */
#include "base/tests/support/processMemoryLimit.hpp"

#include <cstdio>

#include <sys/resource.h>

bool LimitProcessMemory(uint64_t more)
{
  unsigned long long mappedKib = 0;
  FILE *status = std::fopen("/proc/self/status", "r");
  if (!status) return false;
  char line[256];
  bool found = false;
  while (!found && std::fgets(line, sizeof line, status)) found = std::sscanf(line, "VmSize: %llu kB", &mappedKib) == 1;
  std::fclose(status);
  if (!found) return false;
  rlimit limits;
  if (getrlimit(RLIMIT_AS, &limits) != 0) return false;
  // VmSize counts KiB: 2048 kB and a `more` of 1048576 give 3145728 bytes.
  limits.rlim_cur = rlim_t(mappedKib * 1024 + more);
  // A soft limit may not exceed the hard one, which stays as it was.
  if (limits.rlim_max != RLIM_INFINITY && limits.rlim_cur > limits.rlim_max) return false;
  return setrlimit(RLIMIT_AS, &limits) == 0;
}

bool ProcessMemoryLimitsAreReported()
{
  return true;
}
