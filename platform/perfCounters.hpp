#pragma once

#include <cstddef>
#include <cstdint>

namespace Platform
{
// The high-resolution monotonic counter: ticks per second (0 when there is no such
// counter) and the current tick count.
int64_t PerfCounterFrequency();
int64_t PerfCounterTicks();

// Binds the process-memory query once per run (the first call; later calls only answer):
// on Windows "psapi.dll" is loaded and "GetProcessMemoryInfo" looked up in it. False when
// the query is unavailable, and the memory figures are then 0.
bool BindProcessMemoryQuery();

// The process's working set and its private committed memory, in bytes; 0 when the
// system does not tell.
uint64_t ProcessWorkingSet();
uint64_t ProcessPagefileUsage();
} // namespace Platform
