// The value pools of interpreter states and the thread's current pool.
#include "script/Evaluator/valuePool.hpp"

#include <new>

namespace
{
// A plain pointer: nothing to destroy at the thread's end, so it is safe in both builds.
thread_local ValuePool *GCurrentPool = nullptr;
} // namespace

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
  if (sizeClass == ValuePool::ClassCount) return ::operator new(size);
  if (ValuePool *pool = GCurrentPool)
    if (void *block = pool->Take(sizeClass)) return block;
  return ::operator new(ValuePool::ClassSizes[sizeClass]);
}

void FreeValueBlock(void *block, size_t size)
{
  if (!block) return;
  size_t sizeClass = ValuePool::ClassOf(size);
  if (sizeClass < ValuePool::ClassCount)
    if (ValuePool *pool = GCurrentPool; pool && pool->Keep(block, sizeClass)) return;
  ::operator delete(block);
}
