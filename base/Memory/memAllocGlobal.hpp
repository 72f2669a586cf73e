#pragma once

#include "base/Debugging/diag.hpp"
#include "platform/globalHeap.hpp"

#include <cstddef>
#include <cstdint>

// Allocator policy of arrays whose storage must not come from the memory service: fixed
// blocks of the platform's global heap, grown in place when the heap can.
class MemAllocGlobal
{
public:
  template <class Type>
  Type *Alloc(int32_t &n)
  {
    if (n <= 0) return nullptr;
    void *mem = Platform::GlobalHeapAlloc(size_t(n) * sizeof(Type));
    if (!mem) DiagFatal("Out of memory");
    return static_cast<Type *>(mem);
  }
  template <class Type>
  void Free(Type *mem, int32_t)
  {
    Platform::GlobalHeapFree(mem);
  }
  template <class Type>
  bool Resize(Type *old, int32_t, int32_t n)
  {
    return Platform::GlobalHeapResize(old, size_t(n) * sizeof(Type));
  }
  static constexpr bool CanMoveStorage = true;
};
