#pragma once

#include <atomic>
#include <cstdint>

// Sleeping on a 32-bit word until another thread changes it: the kernel's own address
// wait (a futex on Linux, WaitOnAddress on Windows). The standard library's atomic
// wait is not used: on the MinGW run time it goes through a proxy that can lose a
// notification.
namespace Platform
{
// Sleeps while the word still holds the expected value; may return spuriously.
void WaitWhileEqual(const std::atomic<uint32_t> &word, uint32_t expected);
void WakeOneWaiter(const std::atomic<uint32_t> &word);
void WakeAllWaiters(const std::atomic<uint32_t> &word);
} // namespace Platform
