// The value pools of interpreter states and the thread's current pool.
#include "script/Evaluator/valuePool.hpp"

#include <algorithm>
#include <atomic>
#include <new>

namespace
{
// Hands out and takes back the blocks of script values and counts their bytes for the whole
// process. While a pool is current, a thread gathers its changes in pendingBytes, which Flush and
// FlushPending move into this total. Use sets the thread's pool for a scope.
std::atomic<int64_t> GValueBytes{0};
using ValueThread::Charge;
using ValueThread::GThread;
using ValueThread::ThreadValues;

void FlushPending(ThreadValues &thread)
{
  if (thread.pendingBytes == 0) return;
  GValueBytes.fetch_add(thread.pendingBytes, std::memory_order_relaxed);
  thread.pendingBytes = 0;
}
} // namespace

void ValueThread::Flush(ThreadValues &thread, int64_t bytes)
{
  if (!thread.pool)
  {
    GValueBytes.fetch_add(bytes, std::memory_order_relaxed);
    return;
  }
  // Charge leaves pendingBytes untouched when it calls here, so both parts are added once: 65000
  // pending and 1000 new add 66000.
  GValueBytes.fetch_add(thread.pendingBytes + bytes, std::memory_order_relaxed);
  thread.pendingBytes = 0;
}

int64_t ValueMemory::Held()
{
  return GValueBytes.load(std::memory_order_relaxed) + GThread.pendingBytes;
}

bool ValueMemory::Fits(int64_t bytes)
{
  return bytes <= Room();
}

int64_t ValueMemory::Room()
{
  const ValuePool *pool = GThread.pool;
  int64_t budget = pool ? pool->GetBudget() : DefaultBudget;
  // Never below 0: with a budget of 100 and 130 held the room is 0, so Fits still accepts 0 bytes.
  return std::max<int64_t>(budget - Held(), 0);
}

ValuePool::~ValuePool()
{
  // Take unlinks a block before it is deleted, as the link to the next one lies inside the block.
  for (size_t c = 0; c < ClassCount; ++c)
  {
    while (void *block = Take(c)) ::operator delete(block);
  }
  // A pool that ends while current (a state destroyed inside its own run) is current no
  // longer.
  ThreadValues &thread = GThread;
  if (thread.pool == this)
  {
    thread.pool = nullptr;
    FlushPending(thread);
  }
}

ValuePool::Use::Use(ValuePool &pool)
{
  ThreadValues &thread = GThread;
  _previous = thread.pool;
  thread.pool = &pool;
}

ValuePool::Use::~Use()
{
  ThreadValues &thread = GThread;
  thread.pool = _previous;
  // An inner Use leaves the bytes pending for the outer one to flush.
  if (!_previous) FlushPending(thread);
}

void *AllocateValueBlock(size_t size)
{
  ThreadValues &thread = GThread;
  size_t sizeClass = ValuePool::ClassOf(size);
  if (sizeClass == ValuePool::ClassCount)
  {
    Charge(thread, int64_t(size));
    return ::operator new(size);
  }
  // Charged at the class size, not the asked size: 40 bytes count as 48.
  Charge(thread, int64_t(ValuePool::ClassSizes[sizeClass]));
  if (ValuePool *pool = thread.pool)
    if (void *block = pool->Take(sizeClass)) return block;
  return ::operator new(ValuePool::ClassSizes[sizeClass]);
}

void FreeValueBlock(void *block, size_t size)
{
  if (!block) return;
  ThreadValues &thread = GThread;
  size_t sizeClass = ValuePool::ClassOf(size);
  // Mirrors the charge made at allocation, so size must fall in the same class as it did then, or
  // the total drifts.
  Charge(thread, -int64_t(sizeClass < ValuePool::ClassCount ? ValuePool::ClassSizes[sizeClass] : size));
  if (sizeClass < ValuePool::ClassCount)
    if (ValuePool *pool = thread.pool; pool && pool->Keep(block, sizeClass)) return;
  ::operator delete(block);
}
