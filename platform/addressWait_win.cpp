/*
 * Sleeps and wakes threads through the Windows address wait functions, which find the sleepers by
 * the word's address.
 */
#include "platform/addressWait.hpp"

#include <windows.h>

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free);

void Platform::WaitWhileEqual(const std::atomic<uint32_t> &word, uint32_t expected)
{
  // The wait compares the word with this local copy of the expected value.
  WaitOnAddress(const_cast<std::atomic<uint32_t> *>(&word), &expected, sizeof(expected), INFINITE);
}

void Platform::WakeOneWaiter(const std::atomic<uint32_t> &word)
{
  WakeByAddressSingle(const_cast<std::atomic<uint32_t> *>(&word));
}

void Platform::WakeAllWaiters(const std::atomic<uint32_t> &word)
{
  WakeByAddressAll(const_cast<std::atomic<uint32_t> *>(&word));
}
