#pragma once

#include "base/Debugging/diag.hpp"
#include "platform/perfCounters.hpp"

#include <cstddef>
#include <cstdint>

// Allocator policy of growable arrays that must not depend on the memory service: the
// storage comes from the system's own heap, and growing is first tried in place.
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
    if (mem) Platform::GlobalHeapFree(mem);
  }
  template <class Type>
  bool Resize(Type *old, int32_t, int32_t n)
  {
    return Platform::GlobalHeapResizeInPlace(old, size_t(n) * sizeof(Type));
  }
  static constexpr bool CanMoveStorage = true;
};
