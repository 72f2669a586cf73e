// Small pieces the convex hull's searches share: plain-value storage that grows without
// clearing, packed lists, triangle measures and distances.
#pragma once

#include "geometry/topology/triangleMeasures.hpp"
#include "model/faceT.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <emmintrin.h>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace HullParts
{
namespace TM = TriangleMeasures;

constexpr double NoMeasure = 1e50;

// An allocator whose vectors leave new elements of plain types uninitialised: for
// arrays written in full right after they grow, where clearing them first would only
// cost the writes (and, on large arrays, fresh memory touched twice).
template <class T>
struct UninitAllocator : std::allocator<T>
{
  template <class U>
  struct rebind
  {
    using other = UninitAllocator<U>;
  };
  UninitAllocator() = default;
  template <class U>
  UninitAllocator(const UninitAllocator<U> &) noexcept
  {
  }
  template <class U>
  void construct(U *at) noexcept(std::is_nothrow_default_constructible_v<U>)
  {
    ::new (static_cast<void *>(at)) U;
  }
  template <class U, class... Args>
  void construct(U *at, Args &&...args)
  {
    ::new (static_cast<void *>(at)) U(std::forward<Args>(args)...);
  }
};
template <class T>
using UninitVector = std::vector<T, UninitAllocator<T>>;

// A list's room of plain values, grown ahead of its use and left uninitialised; Grow
// keeps what it held. It grows through realloc: a large block grows in place or is moved
// by the system without a copy, where a fresh block would be copied into and its pages
// touched anew.
template <class T>
class PlainRoom
{
  static_assert(std::is_trivially_copyable_v<T>);
  T *_data = nullptr;
  size_t _size = 0;

public:
  PlainRoom() = default;
  PlainRoom(PlainRoom &&other) noexcept : _data(std::exchange(other._data, nullptr)), _size(std::exchange(other._size, 0)) {}
  PlainRoom &operator=(PlainRoom &&other) noexcept
  {
    std::swap(_data, other._data), std::swap(_size, other._size);
    return *this;
  }
  ~PlainRoom() { std::free(_data); }
  void Grow(size_t size)
  {
    if (_size >= size) return;
    size_t grown = std::max(size, 2 * _size);
    void *fresh = std::realloc(_data, grown * sizeof(T));
    if (!fresh) throw std::bad_alloc();
    _data = static_cast<T *>(fresh), _size = grown;
  }
  T &operator[](size_t at) { return _data[at]; }
  T *Data() { return _data; }
  const T *Data() const { return _data; }
  std::span<const T> Span(size_t used) const { return {_data, used}; }
};

// Lists of numbers kept one after another in one array: the searches read many short
// lists in turn, and these then lie together in memory.
class PackedLists
{
  UninitVector<int32_t> _items;
  std::vector<size_t> _start{0};

public:
  void Add(const std::vector<int32_t> &list)
  {
    _items.insert(_items.end(), list.begin(), list.end());
    _start.push_back(_items.size());
  }
  // The float nearest below x, without a branch: one step towards -infinity where the
  // nearest float lies above (the next float down from either zero is the least
  // negative).
  static float RoundDown(double x)
  {
    float v = float(x);
    uint32_t bits = std::bit_cast<uint32_t>(v);
    uint32_t down = (bits << 1) == 0 ? 0x80000001u : bits + (int32_t(bits) < 0 ? 1u : ~0u);
    return double(v) > x ? std::bit_cast<float>(down) : v;
  }
  // Adds count lists: for each value v below count, the numbers (ascending) of the first
  // owners lists of lists that hold v. With places given, places[i] says where in lists'
  // items the value of the i-th item added stands.
  template <class Lists>
  void AddOwners(size_t count, const Lists &lists, size_t owners, UninitVector<uint32_t> *places = nullptr)
  {
    size_t base = _items.size();
    // The counts, and then where each value's next owner goes, as 32 bits: the places
    // are numbered so already, and half the room keeps them nearer at hand.
    std::vector<uint32_t> fill(count + 1, 0);
    const int32_t *items = lists.Items();
    for (size_t owner = 0; owner < owners; ++owner)
      for (int32_t v : lists[owner]) ++fill[size_t(v) + 1];
    for (size_t v = 0; v < count; ++v)
    {
      fill[v + 1] += fill[v];
      _start.push_back(base + fill[v + 1]);
    }
    _items.resize(base + fill[count]);
    int32_t *out = _items.data() + base;
    if (places)
    {
      places->resize(_items.size());
      uint32_t *placeOut = places->data() + base;
      for (size_t owner = 0; owner < owners; ++owner)
        for (size_t at = lists.Start(owner), end = lists.End(owner); at < end; ++at)
        {
          uint32_t to = fill[size_t(items[at])]++;
          out[to] = int32_t(owner), placeOut[to] = uint32_t(at);
        }
      return;
    }
    for (size_t owner = 0; owner < owners; ++owner)
      for (size_t at = lists.Start(owner), end = lists.End(owner); at < end; ++at) out[fill[size_t(items[at])]++] = int32_t(owner);
  }
  // Where the list at begins among all the lists' items, and where it ends.
  size_t Start(size_t at) const { return _start[at]; }
  size_t End(size_t at) const { return _start[at + 1]; }
  // All the lists' items, one list after another.
  const int32_t *Items() const { return _items.data(); }
  std::span<const int32_t> operator[](size_t at) const
  {
    return {_items.data() + _start[at], _start[at + 1] - _start[at]};
  }
};

// Lists kept in one array each where it was written, in any order: per list where it
// begins and ends. The bands' lists are found a block of cells at a time and stay
// where they were found, without a copy into cell order.
class RangedLists
{
  PlainRoom<int32_t> _items;
  UninitVector<size_t> _from, _to;

public:
  void Adopt(PlainRoom<int32_t> &&items, UninitVector<size_t> &&from, UninitVector<size_t> &&to)
  {
    _items = std::move(items), _from = std::move(from), _to = std::move(to);
  }
  size_t Start(size_t at) const { return _from[at]; }
  size_t End(size_t at) const { return _to[at]; }
  const int32_t *Items() const { return _items.Data(); }
  std::span<const int32_t> operator[](size_t at) const { return {_items.Data() + _from[at], _to[at] - _from[at]}; }
};

inline double Shape(const ObjectData &level, int32_t a, int32_t b, int32_t c)
{
  return TM::Shape(level.Point(a), level.Point(b), level.Point(c));
}

// Shape's value by ShapeFast, for the front that measures every triangle it finds.
inline double FrontShape(const ObjectData &level, int32_t a, int32_t b, int32_t c)
{
  return TM::ShapeFast(level.Point(a), level.Point(b), level.Point(c));
}

// The box [lo, hi] seen from p: v is its centre less p; answers the centre's distance,
// with the box's half diagonal in half.
inline double BoxFrom(const double *lo, const double *hi, const std::array<double, 3> &p, double (&v)[3], double &half)
{
  double square = 0, diagonal = 0;
  for (int a = 0; a < 3; ++a)
  {
    v[a] = (lo[a] + hi[a]) / 2 - p[a];
    square += v[a] * v[a];
    diagonal += (hi[a] - lo[a]) * (hi[a] - lo[a]);
  }
  half = std::sqrt(diagonal) / 2;
  return std::sqrt(square);
}

inline double Length(const std::array<double, 3> &a, const std::array<double, 3> &b)
{
  double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return std::sqrt(x * x + y * y + z * z);
}
} // namespace HullParts
