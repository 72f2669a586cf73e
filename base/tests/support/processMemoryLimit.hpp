#pragma once

#include <cstdint>

// Holds this process to the memory it uses now and `more` bytes besides, through the
// system's own limit on a process: its address space on Linux (RLIMIT_AS), the per-process
// memory limit of a job it joins on Windows. The limit cannot be lifted again, so only the
// child of a death test sets it. False when the system refused the limit.
bool LimitProcessMemory(uint64_t more);
// Whether the system reports such a limit back once it is set: Wine keeps none on its jobs,
// so a test of what a process sees of its limit has nothing to see there.
bool ProcessMemoryLimitsAreReported();
