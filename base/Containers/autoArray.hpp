#pragma once

#include "base/Debugging/diag.hpp"
#include "base/Memory/memAlloc.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

// What happens to an element slot when it comes alive through Resize or Add () and when
// it dies. The default leaves plain values as they are (not initialised), sets holders
// to null through their default constructor, and runs the constructors and destructors
// of records. A type whose new slots must read as zero specialises ArrayTraits as
// ArrayTraitsZeroFilled.
template <class Type>
struct ArrayTraits
{
  static void ConstructDefault(Type *slots, int32_t n)
  {
    for (int32_t i = 0; i < n; ++i) ::new (static_cast<void *>(slots + i)) Type;
  }
  static void Destruct(Type *slots, int32_t n) { std::destroy_n(slots, n); }
};

template <class Type>
struct ArrayTraitsZeroFilled
{
  static_assert(std::is_trivially_copyable_v<Type>, "zero-filled elements are plain values");
  static void ConstructDefault(Type *slots, int32_t n)
  {
    if (n > 0) std::memset(static_cast<void *>(slots), 0, size_t(n) * sizeof(Type));
  }
  static void Destruct(Type *, int32_t) {}
};

// A view of elements that someone else owns: data and count.
template <class Type>
class Array
{
protected:
  Type *_data = nullptr;
  int32_t _n = 0;

public:
  constexpr Array() = default;
  Array(Type *data, int32_t n) : _data(data), _n(n) {}

  int32_t Size() const { return _n; }
  bool IsEmpty() const { return _n == 0; }
  Type *Data() { return _data; }
  const Type *Data() const { return _data; }
  // Callers pass valid indices; only Delete checks them.
  Type &operator[](int32_t i) { return _data[i]; }
  const Type &operator[](int32_t i) const { return _data[i]; }
  Type *begin() { return _data; }
  Type *end() { return _data + _n; }
  const Type *begin() const { return _data; }
  const Type *end() const { return _data + _n; }

  // Index of the first element equal to the value, -1 when there is none.
  int32_t Find(const Type &value) const
  {
    for (int32_t i = 0; i < _n; ++i)
      if (_data[i] == value) return i;
    return -1;
  }
};

// Growable array whose storage comes from an allocator policy, by default the memory
// service. Elements change place by moving them (a plain byte copy for plain values);
// the capacity follows a fixed rule: growing for n elements gives room for
// max(capacity / 2, 32) + n - 1, so from empty one element gives 32 slots, then 64, 96,
// 144 and half again each time.
template <class Type, class Allocator = MemAllocD>
class AutoArray : public Array<Type>
{
  using base = Array<Type>;
  using Traits = ArrayTraits<Type>;

  int32_t _maxN = 0;
  [[no_unique_address]] Allocator _alloc;

public:
  AutoArray() = default;
  AutoArray(const AutoArray &source) : base() { Copy(source.Data(), source.Size()); }
  AutoArray(AutoArray &&source) noexcept
    requires Allocator::CanMoveStorage
      : base()
  {
    Swap(source);
  }
  ~AutoArray() { Clear(); }

  AutoArray &operator=(const AutoArray &source)
  {
    if (this != &source) Copy(source.Data(), source.Size());
    return *this;
  }
  AutoArray &operator=(AutoArray &&source) noexcept
    requires Allocator::CanMoveStorage
  {
    if (this != &source)
    {
      Clear();
      Swap(source);
    }
    return *this;
  }

  void Swap(AutoArray &other) noexcept
    requires Allocator::CanMoveStorage
  {
    std::swap(base::_data, other._data);
    std::swap(base::_n, other._n);
    std::swap(_maxN, other._maxN);
  }

  int32_t MaxSize() const { return _maxN; }

  // Sets the count to n: new slots come alive by the element's traits, slots past n die.
  void Resize(int32_t n)
  {
    DiagAssert(n>=0);
    if (n > _maxN)
    {
      Reserve(n, GrowTarget(n));
      DiagAssert(_maxN>=n);
    }
    if (n > base::_n)
      Traits::ConstructDefault(base::_data + base::_n, n - base::_n);
    else if (n < base::_n)
      Traits::Destruct(base::_data + n, base::_n - n);
    base::_n = n;
  }

  // Reallocates to exactly max elements, but only when the capacity lies outside
  // [min, max]; a capacity already in range is kept.
  void Reserve(int32_t min, int32_t max)
  {
    if (_maxN < min || _maxN > max) Realloc(max);
  }

  // Sets the capacity to exactly c (an allocator with local storage may give more).
  void Realloc(int32_t c)
  {
    if (c == _maxN) return;
    if (c < base::_n) Resize(c);
    if (base::_data && c > 0 && _alloc.template Resize<Type>(base::_data, _maxN, c))
    {
      _maxN = c;
      return;
    }
    int32_t granted = c;
    Type *storage = _alloc.template Alloc<Type>(granted);
    Relocate(storage, base::_data, base::_n);
    _alloc.template Free<Type>(base::_data, _maxN);
    base::_data = storage;
    _maxN = storage ? granted : 0;
  }

  // Appends a copy of the value; returns its index.
  int32_t Add(const Type &value)
  {
    int32_t n = base::_n;
    if (n == _maxN) [[unlikely]]
    {
      if (IsOwnElement(&value))
      {
        // Growing moves the storage the value lives in.
        Type copy(value);
        return Add(std::move(copy));
      }
      GrowForOne();
    }
    ::new (static_cast<void *>(base::_data + n)) Type(value);
    base::_n = n + 1;
    return n;
  }
  int32_t Add(Type &&value)
  {
    int32_t n = base::_n;
    if (n == _maxN) [[unlikely]]
      GrowForOne();
    ::new (static_cast<void *>(base::_data + n)) Type(std::move(value));
    base::_n = n + 1;
    return n;
  }
  // Appends one element made by the element's traits (not initialised for plain
  // values); returns its index.
  int32_t Add()
  {
    int32_t n = base::_n;
    if (n == _maxN) [[unlikely]]
      GrowForOne();
    Traits::ConstructDefault(base::_data + n, 1);
    base::_n = n + 1;
    return n;
  }

  // Removes element i; the following elements move down by one.
  void Delete(int32_t i)
  {
    if (i < 0 || i >= base::_n)
    {
      DiagFatal("Array index out of range");
      return;
    }
    Traits::Destruct(base::_data + i, 1);
    Relocate(base::_data + i, base::_data + i + 1, base::_n - i - 1);
    --base::_n;
  }

  // Opens a gap of k slots at index i (0 to count); the gap's slots come alive by the
  // element's traits, for the caller to fill.
  void InsertGap(int32_t i, int32_t k)
  {
    DiagAssert(i>=0 && i<=base::_n && k>=0);
    int32_t oldN = base::_n;
    int32_t n = oldN + k;
    if (n > _maxN)
    {
      Reserve(n, GrowTarget(n));
      DiagAssert(_maxN>=n);
    }
    Relocate(base::_data + i + k, base::_data + i, oldN - i);
    Traits::ConstructDefault(base::_data + i, k);
    base::_n = n;
  }
  void Insert(int32_t i, const Type &value)
  {
    Type copy(value);
    InsertGap(i, 1);
    base::_data[i] = std::move(copy);
  }

  // Makes the array hold copies of n elements of the source: a short capacity becomes
  // exactly n; elements that exist are assigned, the rest copy-constructed or dropped.
  void Copy(const Type *source, int32_t n)
  {
    if (_maxN < n) Realloc(n);
    if constexpr (std::is_trivially_copyable_v<Type>)
    {
      // Plain values in one move: the arrays of a mesh copy at the memory's speed. Dying
      // slots need nothing, since plain values have no destructor to run.
      if (n > 0) std::memmove(static_cast<void *>(base::_data), static_cast<const void *>(source), size_t(n) * sizeof(Type));
      base::_n = n;
      return;
    }
    int32_t common = std::min(n, base::_n);
    for (int32_t i = 0; i < common; ++i) base::_data[i] = source[i];
    if (n < base::_n)
      Resize(n);
    else
      for (int32_t i = base::_n; i < n; ++i) ::new (static_cast<void *>(base::_data + i)) Type(source[i]);
    base::_n = n;
  }

  // Drops every element and gives the storage back.
  void Clear()
  {
    Resize(0);
    _alloc.template Free<Type>(base::_data, _maxN);
    base::_data = nullptr;
    _maxN = 0;
  }

  // Trims the capacity to the count.
  void Compact() { Realloc(base::_n); }

  Allocator &GetAllocator() { return _alloc; }

private:
  int32_t GrowTarget(int32_t n) const
  {
    int64_t target = int64_t(std::max(_maxN / 2, int32_t(32))) + n - 1;
    return int32_t(std::min<int64_t>(target, INT32_MAX));
  }
  // Called when the array is full: room for at least one more element.
  void GrowForOne()
  {
    Reserve(base::_n + 1, GrowTarget(base::_n + 1));
    DiagAssert(base::_n<_maxN);
  }
  bool IsOwnElement(const Type *p) const
  {
    return std::less_equal<const Type *>()(base::_data, p) && std::less<const Type *>()(p, base::_data + base::_n);
  }

  // Moves n elements to another place (the ranges may overlap); the source slots are
  // dead afterwards and the destination slots alive. Front to back unless the
  // destination overlaps the source from above.
  static void Relocate(Type *to, Type *from, int32_t n)
  {
    if (n <= 0 || to == from) return;
    if constexpr (std::is_trivially_copyable_v<Type>)
    {
      std::memmove(static_cast<void *>(to), static_cast<const void *>(from), size_t(n) * sizeof(Type));
    }
    else if (to < from || to >= from + n)
    {
      for (int32_t i = 0; i < n; ++i)
      {
        ::new (static_cast<void *>(to + i)) Type(std::move(from[i]));
        from[i].~Type();
      }
    }
    else
    {
      for (int32_t i = n - 1; i >= 0; --i)
      {
        ::new (static_cast<void *>(to + i)) Type(std::move(from[i]));
        from[i].~Type();
      }
    }
  }
};

// Orders of unsigned 32-bit values for the sort and search functions: Less answers
// a < b and sorts ascending, Greater answers a > b and sorts descending. They serve QSort
// as they serve the standard library's searches over the sorted result.
struct Less
{
  constexpr bool operator()(uint32_t a, uint32_t b) const { return a < b; }
};
struct Greater
{
  constexpr bool operator()(uint32_t a, uint32_t b) const { return a > b; }
};

// Sorts n elements with a comparison that answers negative, 0 or positive, or with an
// ordering that answers whether its first argument goes before its second (Less,
// Greater). Ranges of more than 8 elements are partitioned around their middle element;
// the larger side waits on a fixed stack while the smaller one is sorted first, so at
// most log2(n) ranges ever wait, whatever the order of the input. Small ranges are
// sorted by moving the largest element to their end. Equal elements end in no defined
// order.
template <class Type, class Compare>
void QSort(Type *data, int32_t n, Compare order)
{
  using std::swap;
  // An ordering answers bool; read as a number, true would sort the wrong way round, so
  // it is turned into the three-way answer here.
  auto compare = [&order](const Type &a, const Type &b) {
    if constexpr (std::is_same_v<std::invoke_result_t<Compare &, const Type &, const Type &>, bool>)
      return int32_t(order(a, b) ? -1 : order(b, a) ? 1 : 0);
    else
      return order(a, b);
  };
  constexpr int32_t SmallRange = 8;
  struct Range
  {
    int32_t lo, hi;
  };
  Range waiting[32];
  int32_t depth = 0;
  if (n < 2) return;
  int32_t lo = 0, hi = n - 1;
  for (;;)
  {
    int32_t size = hi - lo + 1;
    if (size <= SmallRange)
    {
      for (int32_t last = hi; last > lo; --last)
      {
        int32_t largest = lo;
        for (int32_t p = lo + 1; p <= last; ++p)
          if (compare(data[p], data[largest]) > 0) largest = p;
        if (largest != last) swap(data[largest], data[last]);
      }
    }
    else
    {
      swap(data[lo + size / 2], data[lo]);
      int32_t loGuy = lo, hiGuy = hi + 1;
      for (;;)
      {
        do ++loGuy;
        while (loGuy <= hi && compare(data[loGuy], data[lo]) <= 0);
        do --hiGuy;
        while (hiGuy > lo && compare(data[hiGuy], data[lo]) >= 0);
        if (hiGuy < loGuy) break;
        swap(data[loGuy], data[hiGuy]);
      }
      if (hiGuy != lo) swap(data[lo], data[hiGuy]);
      // Now [lo, hiGuy - 1] <= pivot <= [loGuy, hi]; what lies between equals the pivot.
      int32_t leftHi = hiGuy - 1, rightLo = loGuy;
      bool left = lo < leftHi, right = rightLo < hi;
      if (left && right)
      {
        DiagAssert(depth<32);
        if (leftHi - lo >= hi - rightLo)
        {
          waiting[depth++] = {lo, leftHi};
          lo = rightLo;
        }
        else
        {
          waiting[depth++] = {rightLo, hi};
          hi = leftHi;
        }
        continue;
      }
      if (left)
      {
        hi = leftHi;
        continue;
      }
      if (right)
      {
        lo = rightLo;
        continue;
      }
    }
    if (depth == 0) return;
    --depth;
    lo = waiting[depth].lo;
    hi = waiting[depth].hi;
  }
}

template <class Type, class Compare>
void QSort(Array<Type> &array, Compare compare)
{
  QSort(array.Data(), array.Size(), compare);
}
