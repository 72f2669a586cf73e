#pragma once

#include "base/Debugging/diag.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>

// The shared block of a reference-counted text: a count changed only by interlocked
// operations, the number of bytes stored (the terminating zero included) and the bytes.
// A new block starts with count 0; the string that receives it takes the first
// reference, and the release that brings the count to 0 frees it.
class CompactBuffer
{
  std::atomic<int32_t> _count{0};
  int32_t _length = 0;

  explicit CompactBuffer(int32_t length) : _length(length) {}

public:
  ~CompactBuffer() = default;
  CompactBuffer(const CompactBuffer &) = delete;
  CompactBuffer &operator=(const CompactBuffer &) = delete;

  // Blocks are freed only by their last Release.
  static void operator delete(void *)
  {
    DiagFatal("delete: Should be never used.");
  }

  // A block for n bytes, contents not set; n from 1 to 0x7FFFFFFE.
  static CompactBuffer *Alloc(int32_t n);
  // A block holding a copy of len bytes.
  static CompactBuffer *New(int32_t len, const char *bytes);
  // A block with the text a followed by b and a zero; null when both are empty.
  static CompactBuffer *NewConcat(const char *a, const char *b);

  int32_t AddRef() { return _count.fetch_add(1, std::memory_order_relaxed) + 1; }
  // Adds n references at once, for holders a reader filled without counting each.
  void AddRefs(int32_t n) { _count.fetch_add(n, std::memory_order_relaxed); }
  int32_t Release()
  {
    int32_t left = _count.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) Free(this);
    return left;
  }
  // Drops one reference, but only while more than floor (at least 1) remain, so the
  // block is never freed here; false, with nothing changed, otherwise.
  bool ReleaseAbove(int32_t floor)
  {
    int32_t count = _count.load(std::memory_order_relaxed);
    while (count > floor)
      if (_count.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel, std::memory_order_relaxed))
        return true;
    return false;
  }
  // Drops n references at once, but only while floor (at least 1) or more then remain;
  // false, with nothing changed, otherwise.
  bool ReleaseAbove(int32_t floor, int32_t n)
  {
    int32_t count = _count.load(std::memory_order_relaxed);
    while (count - n >= floor)
      if (_count.compare_exchange_weak(count, count - n, std::memory_order_acq_rel, std::memory_order_relaxed))
        return true;
    return false;
  }
  int32_t GetRefCount() const { return _count.load(std::memory_order_relaxed); }

  int32_t Size() const { return _length; }
  char *Data() { return reinterpret_cast<char *>(this + 1); }
  const char *Data() const { return reinterpret_cast<const char *>(this + 1); }

private:
  static void Free(CompactBuffer *block);
};
