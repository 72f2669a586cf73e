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
} // namespace

void ValueMemory::Charge(int64_t bytes)
{
  GValueBytes.fetch_add(bytes, std::memory_order_relaxed);
}

int64_t ValueMemory::Held()
{
  return GValueBytes.load(std::memory_order_relaxed);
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
  if (GCurrentPool == this) GCurrentPool = nullptr;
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
