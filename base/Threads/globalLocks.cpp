#include "base/Threads/globalLocks.hpp"

#include "platform/thread.hpp"

constinit SharedStringLock GSharedStringLock;
constinit GlobalPathLock GGlobalPathLock;

namespace
{
// Waits until the owner word can be taken from 0. The caller is counted among the
// waiters before its first attempt, and a releasing thread clears the owner before it
// reads that count (both in one sequentially consistent order), so either the attempt
// sees the lock free or the releasing thread sees the waiter and wakes it: no wake-up
// is lost. The address wait sleeps only while the owner word still holds the value
// the failed attempt saw.
void AcquireContended(std::atomic<uint32_t> &owner, std::atomic<int32_t> &waiters, uint32_t self)
{
  waiters.fetch_add(1, std::memory_order_seq_cst);
  for (;;)
  {
    uint32_t seen = 0;
    if (owner.compare_exchange_strong(seen, self, std::memory_order_seq_cst)) break;
    owner.wait(seen, std::memory_order_seq_cst);
  }
  waiters.fetch_sub(1, std::memory_order_relaxed);
}
} // namespace

void SharedStringLock::Enter()
{
  uint32_t self = Platform::CurrentThreadId();
  uint32_t seen = 0;
  if (!_owner.compare_exchange_strong(seen, self, std::memory_order_acquire))
  {
    if (seen == self)
    {
      ++_recursion;
      return;
    }
    AcquireContended(_owner, _waiters, self);
  }
  _recursion = 1;
}

void SharedStringLock::Leave()
{
  if (_owner.load(std::memory_order_relaxed) != Platform::CurrentThreadId()) return;
  if (--_recursion > 0) return;
  _owner.store(0, std::memory_order_seq_cst);
  if (_waiters.load(std::memory_order_seq_cst) != 0) _owner.notify_one();
}

bool SharedStringLock::IsOwnedByCaller() const
{
  return _owner.load(std::memory_order_relaxed) == Platform::CurrentThreadId();
}

bool GlobalPathLock::Lock()
{
  uint32_t self = Platform::CurrentThreadId();
  uint32_t seen = 0;
  if (!_owner.compare_exchange_strong(seen, self, std::memory_order_acquire)) AcquireContended(_owner, _waiters, self);
  return true;
}

void GlobalPathLock::Unlock()
{
  uint32_t self = Platform::CurrentThreadId();
  _owner.compare_exchange_strong(self, 0, std::memory_order_seq_cst);
  if (_waiters.load(std::memory_order_seq_cst) != 0) _owner.notify_all();
}
