#pragma once

#include <cstdint>

namespace Platform
{
// A number that names the calling thread, never 0, unique among the running threads.
uint32_t CurrentThreadId();
} // namespace Platform
