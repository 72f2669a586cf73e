#pragma once

#include <cstddef>
#include <cstdint>

namespace Platform
{
// The high-resolution monotonic counter: ticks per second (0 when there is no such
// counter) and the current tick count.
int64_t PerfCounterFrequency();
int64_t PerfCounterTicks();

// The process's working set and its private committed memory, in bytes; 0 when the
// system does not tell.
uint64_t ProcessWorkingSet();
uint64_t ProcessPagefileUsage();
} // namespace Platform
