#include "platform/thread.hpp"

#include <atomic>

uint32_t Platform::CurrentThreadId()
{
  // Numbered on first use; cheaper than asking the kernel on every lock.
  static std::atomic<uint32_t> next{1};
  static thread_local uint32_t id = next.fetch_add(1, std::memory_order_relaxed);
  return id;
}
