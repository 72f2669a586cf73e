/*
 * Sleeps and wakes threads through the Linux futex system call. The kernel compares the word with
 * the expected value before it sleeps, so a change made just before the call is not slept through.
 */
#include "platform/addressWait.hpp"

#include <climits>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

// The kernel reads the atomic as a plain 32-bit word.
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free);

namespace
{
long Futex(const std::atomic<uint32_t> &word, int operation, uint32_t value)
{
  return syscall(SYS_futex, reinterpret_cast<const uint32_t *>(&word), operation, value, nullptr, nullptr, 0);
}
} // namespace

void Platform::WaitWhileEqual(const std::atomic<uint32_t> &word, uint32_t expected)
{
  Futex(word, FUTEX_WAIT_PRIVATE, expected);
}

void Platform::WakeOneWaiter(const std::atomic<uint32_t> &word)
{
  Futex(word, FUTEX_WAKE_PRIVATE, 1);
}

void Platform::WakeAllWaiters(const std::atomic<uint32_t> &word)
{
  Futex(word, FUTEX_WAKE_PRIVATE, INT_MAX);
}
