// The value pools of interpreter states and the thread's current pool.
#include "script/Evaluator/valuePool.hpp"

#include <algorithm>
#include <atomic>
#include <new>

namespace
{
// A plain pointer: nothing to destroy at the thread's end, so it is safe in both builds.
thread_local ValuePool *GCurrentPool = nullptr;
std::atomic<int64_t> GValueBytes{0};
// What this thread's values took or gave back, while a state runs on it, since that was
// last added to the count: a run makes and drops a value at nearly every step, and a
// locked addition for each would cost more than the value. Added once it passes
// FlushBytes either way and when the thread's outermost entry point ends, so that what
// other threads see of a run's values is off by less than FlushBytes, and nothing is off
// between runs or left behind by a thread that ends.
thread_local int64_t GPendingBytes = 0;
constexpr int64_t FlushBytes = 64 * 1024;

void FlushPending()
{
  if (GPendingBytes == 0) return;
  GValueBytes.fetch_add(GPendingBytes, std::memory_order_relaxed);
  GPendingBytes = 0;
}
} // namespace

void ValueMemory::Charge(int64_t bytes)
{
  if (!GCurrentPool)
  {
    GValueBytes.fetch_add(bytes, std::memory_order_relaxed);
    return;
  }
  int64_t pending = GPendingBytes + bytes;
  if (pending > FlushBytes || pending < -FlushBytes)
  {
    GValueBytes.fetch_add(pending, std::memory_order_relaxed);
    pending = 0;
  }
  GPendingBytes = pending;
}

int64_t ValueMemory::Held()
{
  return GValueBytes.load(std::memory_order_relaxed) + GPendingBytes;
}

bool ValueMemory::Fits(int64_t bytes)
{
  return bytes <= Room();
}

int64_t ValueMemory::Room()
{
  int64_t budget = GCurrentPool ? GCurrentPool->GetBudget() : DefaultBudget;
  return std::max<int64_t>(budget - Held(), 0);
}

ValuePool::~ValuePool()
{
  for (size_t c = 0; c < ClassCount; ++c)
  {
    while (void *block = Take(c)) ::operator delete(block);
  }
  // A pool that ends while current (a state destroyed inside its own run) is current no
  // longer.
  if (GCurrentPool == this)
  {
    GCurrentPool = nullptr;
    FlushPending();
  }
}

ValuePool *ValuePool::Current()
{
  return GCurrentPool;
}

ValuePool::Use::Use(ValuePool &pool) : _previous(GCurrentPool)
{
  GCurrentPool = &pool;
}

ValuePool::Use::~Use()
{
  GCurrentPool = _previous;
  if (!_previous) FlushPending();
}

void *AllocateValueBlock(size_t size)
{
  size_t sizeClass = ValuePool::ClassOf(size);
  if (sizeClass == ValuePool::ClassCount)
  {
    ValueMemory::Charge(int64_t(size));
    return ::operator new(size);
  }
  ValueMemory::Charge(int64_t(ValuePool::ClassSizes[sizeClass]));
  if (ValuePool *pool = GCurrentPool)
    if (void *block = pool->Take(sizeClass)) return block;
  return ::operator new(ValuePool::ClassSizes[sizeClass]);
}

void FreeValueBlock(void *block, size_t size)
{
  if (!block) return;
  size_t sizeClass = ValuePool::ClassOf(size);
  ValueMemory::Charge(-int64_t(sizeClass < ValuePool::ClassCount ? ValuePool::ClassSizes[sizeClass] : size));
  if (sizeClass < ValuePool::ClassCount)
    if (ValuePool *pool = GCurrentPool; pool && pool->Keep(block, sizeClass)) return;
  ::operator delete(block);
}
