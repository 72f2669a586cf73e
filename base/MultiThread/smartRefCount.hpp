#pragma once

#include "base/Debugging/diag.hpp"

#include <atomic>
#include <cstdint>

namespace MultiThread
{
// Reference count whose word also carries flags. Objects that may be shared between
// threads count with interlocked operations; the object is destroyed by the one release
// that brings the count to 0, on whatever thread that happens.
class SmartRefCount
{
public:
  static constexpr uint32_t RefCountMask = 0x3FFFFFFF;
  // The count changes with interlocked operations.
  static constexpr uint32_t InterlockedFlag = 0x40000000;
  // The object is not owned by the heap: reaching 0 does not delete it.
  static constexpr uint32_t NoDeleteFlag = 0x80000000;

private:
  mutable std::atomic<uint32_t> _word{InterlockedFlag};

public:
  SmartRefCount() = default;
  // A copy starts without holders and keeps only the counting mode of its source.
  SmartRefCount(const SmartRefCount &source)
      : _word(source._word.load(std::memory_order_relaxed) & InterlockedFlag)
  {
  }
  SmartRefCount &operator=(const SmartRefCount &) { return *this; }
  virtual ~SmartRefCount() { DiagAssert(GetRefCount()==0); }

  virtual void ReservedHook() {}
  virtual void Destroy() const
  {
    if ((_word.load(std::memory_order_relaxed) & NoDeleteFlag) == 0) delete this;
  }
  virtual double GetMemoryUsed() const { return 0; }

  int32_t AddRef() const
  {
    uint32_t word = _word.load(std::memory_order_relaxed);
    if (word & InterlockedFlag)
      word = _word.fetch_add(1, std::memory_order_relaxed) + 1;
    else
      _word.store(++word, std::memory_order_relaxed);
    DiagAssert(GetRefCount()!=RefCountMask);
    return int32_t(word & RefCountMask);
  }

  // Returns the count after the decrement, 0 when the object was destroyed.
  int32_t Release() const
  {
    uint32_t word = _word.load(std::memory_order_relaxed);
    if (word & InterlockedFlag)
      word = _word.fetch_sub(1, std::memory_order_acq_rel) - 1;
    else
      _word.store(--word, std::memory_order_relaxed);
    uint32_t res = word & RefCountMask;
    DiagAssert(res!=RefCountMask);
    if (res != 0) return int32_t(res);
    Destroy();
    return 0;
  }

  int32_t GetRefCount() const { return int32_t(_word.load(std::memory_order_relaxed) & RefCountMask); }
  uint32_t GetCountWord() const { return _word.load(std::memory_order_relaxed); }

protected:
  // For an object that lives outside the heap (static or on the stack).
  void SetNoDelete() { _word.fetch_or(NoDeleteFlag, std::memory_order_relaxed); }
};
} // namespace MultiThread
