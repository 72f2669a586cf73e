#pragma once

#include "base/Debugging/diag.hpp"
#include "base/Memory/memFunctions.hpp"

#include <cstddef>
#include <cstdint>

// Allocator policies of the growable arrays. An allocator hands out storage for n
// elements and may enlarge n when the storage it found holds more.

// Takes a block from the memory service; running out of memory stops the program, since
// no caller of the containers can go on without the storage it asked for.
inline void *MemServiceNew(size_t bytes)
{
  void *mem = GMemFunctions->New(bytes);
  if (!mem) DiagFatal("Out of memory");
  return mem;
}

// The default allocator: the process-wide memory service.
class MemAllocD
{
public:
  template <class Type>
  Type *Alloc(int32_t &n)
  {
    if (n <= 0) return nullptr;
    return static_cast<Type *>(MemServiceNew(size_t(n) * sizeof(Type)));
  }
  template <class Type>
  void Free(Type *mem, int32_t)
  {
    if (mem) GMemFunctions->Delete(mem);
  }
  // Resizes the block in place when the memory service can; false otherwise.
  template <class Type>
  bool Resize(Type *old, int32_t oldN, int32_t n)
  {
    DiagAssert(n!=0);
    DiagAssert(old!=0);
    DiagAssert(oldN!=0);
    return GMemFunctions->TryResize(old, size_t(n) * sizeof(Type)) != 0;
  }
  static constexpr bool CanMoveStorage = true;
};

// Keeps the first block inside the owner: short-lived arrays that fit never touch the
// heap. The buffer is in use while its size is negative; storage that does not fit
// comes from the memory service.
template <class Type, int32_t Count>
class MemAllocLocal
{
  alignas(Type) unsigned char _buffer[Count * sizeof(Type)];
  int32_t _size = int32_t(Count * sizeof(Type));

public:
  MemAllocLocal() = default;
  MemAllocLocal(const MemAllocLocal &) = delete;
  MemAllocLocal &operator=(const MemAllocLocal &) = delete;
  ~MemAllocLocal()
  {
    DiagAssert(_size>=0);
    _size = 0;
  }

  template <class Elem>
  Elem *Alloc(int32_t &n)
  {
    static_assert(sizeof(Elem) == sizeof(Type) && alignof(Elem) <= alignof(Type));
    if (n <= 0) return nullptr;
    int64_t bytes = int64_t(n) * int64_t(sizeof(Elem));
    if (_size < bytes) return static_cast<Elem *>(MemServiceNew(size_t(bytes)));
    // The whole buffer is the array's from now on, so it reports it as capacity.
    n = _size / int32_t(sizeof(Elem));
    _size = -_size;
    return reinterpret_cast<Elem *>(_buffer);
  }
  template <class Elem>
  void Free(Elem *mem, int32_t)
  {
    if (!mem) return;
    if (reinterpret_cast<unsigned char *>(mem) == _buffer)
    {
      DiagAssert(_size<0);
      _size = -_size;
      return;
    }
    GMemFunctions->Delete(mem);
  }
  template <class Elem>
  bool Resize(Elem *old, int32_t oldN, int32_t n)
  {
    DiagAssert(n!=0);
    DiagAssert(old!=0);
    DiagAssert(oldN!=0);
    if (reinterpret_cast<unsigned char *>(old) == _buffer) return false;
    return GMemFunctions->TryResize(old, size_t(n) * sizeof(Elem)) != 0;
  }
  bool IsBufferInUse() const { return _size < 0; }
  static constexpr bool CanMoveStorage = false;
};
