#pragma once

// Heap accounting for a benchmark program: every block of the memory service and of
// operator new (aligned ones included, which pools take their chunks from) counts while
// it lives and while GCount is set, so that a read's peak heap can be set against what
// its result keeps. The replacement operators are defined here: include this header in
// the one source file of a benchmark program, never in a library.
#include "base/Memory/memFunctions.hpp"

#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<int64_t> GLive{0}, GPeak{0};
std::atomic<bool> GCount{false};

void *Counted(void *p)
{
  if (p && GCount.load(std::memory_order_relaxed))
  {
    int64_t live = GLive += int64_t(malloc_usable_size(p));
    int64_t peak = GPeak.load(std::memory_order_relaxed);
    while (live > peak && !GPeak.compare_exchange_weak(peak, live)) {}
  }
  return p;
}
void Uncount(void *p)
{
  if (p && GCount.load(std::memory_order_relaxed)) GLive -= int64_t(malloc_usable_size(p));
}

class CountingMemFunctions : public MemFunctions
{
public:
  void *New(size_t size) override { return Counted(std::malloc(size)); }
  void *NewDebug(size_t size, int32_t, int32_t) override { return New(size); }
  void *NewTagged(size_t size, int32_t) override { return New(size); }
  void Delete(void *mem) override
  {
    Uncount(mem);
    std::free(mem);
  }
  void DeleteDebug(void *mem, int32_t, int32_t) override { Delete(mem); }
  void DeleteTagged(void *mem, int32_t) override { Delete(mem); }
  void *Realloc(void *mem, size_t size) override
  {
    Uncount(mem);
    return Counted(std::realloc(mem, size));
  }
  void *ReallocDebug(void *mem, size_t size, int32_t, int32_t) override { return Realloc(mem, size); }
};
// The blocks the default service gave before this object came (small ones, at start-up)
// are C heap blocks too, so either object frees them.
CountingMemFunctions GCounting;
const bool GCountingInstalled = (GMemFunctions = &GCounting, true);
} // namespace

void *operator new(size_t size)
{
  if (void *p = Counted(std::malloc(size ? size : 1))) return p;
  throw std::bad_alloc();
}
void *operator new[](size_t size) { return operator new(size); }
void *operator new(size_t size, std::align_val_t align)
{
  size_t a = size_t(align);
  if (void *p = Counted(std::aligned_alloc(a, (size + a - 1) / a * a))) return p;
  throw std::bad_alloc();
}
void *operator new(size_t size, std::align_val_t align, const std::nothrow_t &) noexcept
{
  size_t a = size_t(align);
  return Counted(std::aligned_alloc(a, (size + a - 1) / a * a));
}
// Every operator new above takes its block from malloc or aligned_alloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void *p) noexcept
{
  Uncount(p);
  std::free(p);
}
#pragma GCC diagnostic pop
void operator delete[](void *p) noexcept { operator delete(p); }
void operator delete(void *p, size_t) noexcept { operator delete(p); }
void operator delete[](void *p, size_t) noexcept { operator delete(p); }
void operator delete(void *p, std::align_val_t) noexcept { operator delete(p); }
void operator delete(void *p, size_t, std::align_val_t) noexcept { operator delete(p); }
