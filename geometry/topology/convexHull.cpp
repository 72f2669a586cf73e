// The convex hull of the selected points: straight-run removal, the first face and the
// advancing front, with the same choices as a scan of every point for every test.
#include "geometry/topology/convexHull.hpp"

#include "base/Common/progressBar.hpp"
#include "base/Debugging/diag.hpp"
#include "geometry/topology/faceAdjacency.hpp"
#include "geometry/topology/meshEdges.hpp"
#include "geometry/topology/planeQuery.hpp"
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
#include <optional>
#include <queue>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace TM = TriangleMeasures;

double ElevationWithinReach(double size, double reach, double nearest)
{
  // Over d, (reach^2 - size^2 - d^2) / (2 size d) falls from the nearest distance on only
  // while reach >= size; for points nearer the middle than the point it rises up to
  // d = sqrt(size^2 - reach^2) and falls after.
  double d = nearest, inner = size * size - reach * reach;
  if (inner > 0) d = std::max(d, std::sqrt(inner));
  return (reach * reach - size * size - d * d) / (2 * size * d) + 1e-12;
}

bool IsHullFace(const ObjectData &level, int32_t a, int32_t b, int32_t c)
{
  if (a == b || b == c || a == c) return false;
  uint32_t count = uint32_t(level.NPoints());
  if (uint32_t(a) >= count || uint32_t(b) >= count || uint32_t(c) >= count) return false;
  const Vector3P &pa = level.Point(a), &pb = level.Point(b), &pc = level.Point(c);
  if (TM::IsFlatCorner(pb - pa, pc - pa)) return false;
  Vector3P n = TM::RawNormal(pa, pb, pc);
  float d = -n.Dot(pa);
  const Selection &sel = *level.GetSelection();
  for (int32_t i = 0; i < level.NPoints(); ++i)
    if (sel.PointSelected(i) && !PointInFrontOfPlane(level.Point(i), n, d)) return false;
  return true;
}

namespace
{
constexpr double NoMeasure = 1e50;

std::vector<int32_t> SelectedPoints(const ObjectData &level)
{
  std::vector<int32_t> points;
  const Selection &sel = *level.GetSelection();
  for (int32_t i = 0; i < level.NPoints(); ++i)
    if (sel.PointSelected(i)) points.push_back(i);
  return points;
}

// Deletes the marked points together, as deleting them one at a time from the last
// would: the faces that use them go too, and the level's changed flag is left alone.
void DeletePoints(ObjectData &level, const std::vector<uint8_t> &gone)
{
  Selection doomed(&level);
  bool any = false;
  for (int32_t i = 0; i < level.NPoints(); ++i)
    if (gone[i]) doomed.SetWeightRaw(i, 255), any = true;
  if (!any) return;
  bool dirty = level.IsDirty();
  level.SelectionDelete(&doomed);
  if (!dirty) level.ClearDirty();
}

// True when the cosine of the angle between u and w, as the vector library computes
// it, is -0.999 or less: the corner point lies between the two others.
bool Opposite(const Vector3P &u, const Vector3P &w) { return u.CosAngle(w) <= -0.999f; }

// Unit directions, sorted into cells of a grid on the unit cube, for the pairs among
// them that may pass the float test: such a pair has |d1 + d2| <= 0.047 (cos <= -0.9989,
// the float test's cosine being within 1e-6 of the exact one), so a partner for a
// direction lies in the block of cells within 0.05 of its opposite. Such a pair has
// one direction with x > -0.05, so only those look. Seen from a point off the middle
// of the others, most cells have no filled cell opposite: their directions are left
// out whole. The cells are stamped with the round that filled them, so that a round
// costs what its filled cells do, not the whole grid.
class OppositeDirections
{
  static constexpr double Reach = 0.05;
  static constexpr double Cell = 0.1; // twice the reach: two cells a side cover it
  static constexpr int32_t Cells = 20; // 20 cells of 0.1 cover [-1, 1]
  struct Direction
  {
    float x, y, z;
    int32_t id;
  };
  struct Slot
  {
    uint32_t round = 0;
    int32_t count = 0, begin = 0, fill = 0;
  };
  std::vector<Direction> _added, _sorted;
  std::vector<int32_t> _cellOf, _filled;
  // Made at the first round: many searches never need one.
  std::vector<Slot> _slots;
  uint32_t _round = 0;

  static int32_t CellOf(double v) { return std::clamp(int32_t((v + 1.0) / Cell), 0, Cells - 1); }
  static int32_t Key(int32_t x, int32_t y, int32_t z) { return (x * Cells + y) * Cells + z; }
  bool Filled(int32_t cell) const { return _slots[size_t(cell)].round == _round; }

public:
  void Clear()
  {
    _added.clear(), _cellOf.clear(), _filled.clear();
    if (_slots.empty()) _slots.resize(size_t(Cells * Cells * Cells));
    if (++_round == 0) // wrapped: no stamp may match a later round
    {
      for (Slot &slot : _slots) slot.round = 0;
      _round = 1;
    }
  }
  void Add(double x, double y, double z, int32_t id)
  {
    _added.push_back({float(x), float(y), float(z), id});
    int32_t cell = Key(CellOf(x), CellOf(y), CellOf(z));
    _cellOf.push_back(cell);
    Slot &slot = _slots[size_t(cell)];
    if (slot.round != _round) slot = Slot{_round, 0, 0, 0}, _filled.push_back(cell);
    ++slot.count;
  }

  // Calls test(a, b) for the pairs of directions that may pass, until it returns true;
  // true then.
  template <class Test>
  bool Find(Test &&test)
  {
    // A cell is paired when some filled cell lies within the reach of the opposite of
    // its directions; both cells of a pair that may pass are, and only their
    // directions are sorted and looked at. The others keep no directions.
    auto range = [](int32_t k, int32_t &first, int32_t &last) {
      double lo = -1.0 + Cell * k; // the cell's values lie in [lo, lo + Cell]
      first = CellOf(-(lo + Cell) - Reach), last = CellOf(-lo + Reach);
    };
    int32_t total = 0;
    for (int32_t cell : _filled)
    {
      int32_t x0, x1, y0, y1, z0, z1;
      range(cell / (Cells * Cells), x0, x1), range(cell / Cells % Cells, y0, y1), range(cell % Cells, z0, z1);
      bool paired = false;
      for (int32_t gx = x0; gx <= x1 && !paired; ++gx)
        for (int32_t gy = y0; gy <= y1 && !paired; ++gy)
          for (int32_t gz = z0; gz <= z1 && !paired; ++gz) paired = Filled(Key(gx, gy, gz));
      Slot &slot = _slots[size_t(cell)];
      if (!paired) slot.count = 0;
      slot.begin = slot.fill = total;
      total += slot.count;
    }
    if (total == 0) return false;
    _sorted.resize(size_t(total));
    for (size_t a = 0; a < _added.size(); ++a)
    {
      Slot &slot = _slots[size_t(_cellOf[a])];
      if (slot.count > 0) _sorted[size_t(slot.fill++)] = _added[a];
    }
    for (const Direction &d : _sorted)
    {
      if (d.x <= -Reach) continue;
      int32_t x0 = CellOf(-d.x - Reach), x1 = CellOf(-d.x + Reach), y0 = CellOf(-d.y - Reach),
              y1 = CellOf(-d.y + Reach), z0 = CellOf(-d.z - Reach), z1 = CellOf(-d.z + Reach);
      for (int32_t gx = x0; gx <= x1; ++gx)
        for (int32_t gy = y0; gy <= y1; ++gy)
          for (int32_t gz = z0; gz <= z1; ++gz)
          {
            int32_t cell = Key(gx, gy, gz);
            if (!Filled(cell)) continue;
            const Slot &slot = _slots[size_t(cell)];
            for (int32_t k = slot.begin; k < slot.begin + slot.count; ++k)
            {
              const Direction &e = _sorted[size_t(k)];
              if (d.x * e.x + d.y * e.y + d.z * e.z > -0.9989f || e.id == d.id) continue;
              if (test(d.id, e.id)) return true;
            }
          }
    }
    return false;
  }
};

// Finds the points that lie between two other selected points. A point found is gone
// for the points after it; a point kept stays kept, since removing points never puts a
// point between two others. The directions from the point under test go through
// OppositeDirections; legs the float test reads with lost precision are tested against
// every other point.
class StraightRuns
{
  const ObjectData &_level;
  OppositeDirections _directions;
  std::vector<int32_t> _unusual;

public:
  explicit StraightRuns(const ObjectData &level) : _level(level) {}

  bool IsBetween(int32_t i, const std::vector<int32_t> &points, const std::vector<uint8_t> &gone)
  {
    const Vector3P &pi = _level.Point(i);
    _unusual.clear();
    _directions.Clear();
    for (int32_t p : points)
    {
      if (p == i || gone[p]) continue;
      Vector3P u = _level.Point(p) - pi;
      float square = u.SquareSize();
      // A zero leg has no angle; the test reads its cosine as 0.
      if (u.x == 0 && u.y == 0 && u.z == 0) continue;
      // Legs so short or so long that the float test loses its precision, or not finite,
      // are tested against every other point.
      if (!(square >= 1e-15f && square <= 1e18f))
      {
        _unusual.push_back(p);
        continue;
      }
      // In float: the unit vector is within 1e-6 of the exact one, far inside the margin.
      float scale = 1 / std::sqrt(square);
      _directions.Add(u.x * scale, u.y * scale, u.z * scale, p);
    }
    if (_directions.Find([&](int32_t p, int32_t q) { return Opposite(_level.Point(p) - pi, _level.Point(q) - pi); }))
      return true;
    for (int32_t p : _unusual)
      for (int32_t q : points)
        if (q != i && q != p && !gone[q] && Opposite(_level.Point(p) - pi, _level.Point(q) - pi)) return true;
    return false;
  }
};

class Bands;

// PointInFrontOfPlane, with the same float operations in the same order (nothing is
// contracted), where the hull test's loops can have it inline.
inline bool InFrontOfPlane(const Vector3P &point, const Vector3P &normal, float d)
{
  float v = normal.Dot(point) + d;
  return v >= 0 || v * v < 1e-6f * normal.SquareSize();
}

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

// The hull face test over a fixed set of selected points: the points that rejected the
// last triangles are tried first, since a plane that cuts through the points usually
// has one of them behind it; then the points of the plane's band answer, or the box
// tree where there are no bands.
class HullTest
{
  const ObjectData &_level;
  const std::vector<int32_t> &_points;
  std::unique_ptr<PointPlaneIndex> _index;
  const Bands *_bands = nullptr;
  int32_t _witness[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  uint32_t _generation = 0;

  bool WitnessBehind(const Vector3P &n, float d)
  {
    for (int32_t k = 0; k < 8 && _witness[k] >= 0; ++k)
      if (!InFrontOfPlane(_level.Point(_witness[k]), n, d))
      {
        std::rotate(_witness, _witness + k, _witness + k + 1);
        return true;
      }
    return false;
  }
  // A selected point behind the plane, -1 when there is none.
  int32_t Behind(const Vector3P &n, float d);
  int32_t BehindInBand(const Vector3P &n, float d);

public:
  HullTest(const ObjectData &level, const std::vector<int32_t> &points) : _level(level), _points(points) {}

  // Answers from the bands of the same points, where the bands and the points' extent
  // allow it.
  void UseBands(const Bands &bands);

  // The positions of the points that rejected the last triangles. Out of line: its
  // callers' loops are long, and its copy into them only costs them registers.
  [[gnu::noinline]] void Witnesses(std::vector<std::array<double, 3>> &out) const
  {
    out.clear();
    for (int32_t k = 0; k < 8 && _witness[k] >= 0; ++k)
    {
      const Vector3P &v = _level.Point(_witness[k]);
      out.push_back({v.x, v.y, v.z});
    }
  }

  // True when one of the points that rejected the last triangles is behind the plane
  // of (a, b, c): the test is false then, whatever else holds.
  bool WitnessRejects(int32_t a, int32_t b, int32_t c)
  {
    const Vector3P &pa = _level.Point(a);
    Vector3P n = TM::RawNormal(pa, _level.Point(b), _level.Point(c));
    return WitnessBehind(n, -n.Dot(pa));
  }

  bool operator()(int32_t a, int32_t b, int32_t c)
  {
    if (a == b || b == c || a == c) return false;
    const Vector3P &pa = _level.Point(a), &pb = _level.Point(b), &pc = _level.Point(c);
    Vector3P n = TM::RawNormal(pa, pb, pc);
    float d = -n.Dot(pa);
    // The flat corner test after the witnesses: the answer is the same, and the
    // witnesses reject most triangles for less.
    if (WitnessBehind(n, d)) return false;
    if (TM::IsFlatCorner(pb - pa, pc - pa)) return false;
    int32_t behind = Behind(n, d);
    if (behind < 0) return true;
    std::copy_backward(_witness, _witness + 7, _witness + 8);
    _witness[0] = behind;
    ++_generation;
    return false;
  }

  // Changes whenever a point joins those that rejected the last triangles.
  uint32_t Generation() const { return _generation; }

  // Whether the bands answer: their argument then holds for the float test.
  bool UsesBands() const { return _bands != nullptr; }
};

double Shape(const ObjectData &level, int32_t a, int32_t b, int32_t c)
{
  return TM::Shape(level.Point(a), level.Point(b), level.Point(c));
}

// Shape's value by ShapeFast, for the front that measures every triangle it finds.
double FrontShape(const ObjectData &level, int32_t a, int32_t b, int32_t c)
{
  return TM::ShapeFast(level.Point(a), level.Point(b), level.Point(c));
}

// The box [lo, hi] seen from p: v is its centre less p; answers the centre's distance,
// with the box's half diagonal in half.
double BoxFrom(const double *lo, const double *hi, const std::array<double, 3> &p, double (&v)[3], double &half)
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

// A box tree over the points of the search, in double precision: the band and extreme
// point queries below walk it with their own box bounds.
class PointTree
{
  struct Node
  {
    double lo[3], hi[3];
    int32_t begin, end, left = -1, right = -1;
    double reach = INFINITY; // the farthest of its points from the centre, when given
  };
  std::vector<Node> _nodes;
  std::vector<int32_t> _order;
  const std::vector<std::array<double, 3>> &_pos;
  // Where points are dropped (Drop), per node how many of its points are left, its
  // parent, and per point its leaf and its place in _order: walks pass over the nodes
  // with none left, and in a leaf over its points dropped, which go after those left.
  std::vector<int32_t> _left, _parent, _leafOf, _slot;
  // The end of the points of a leaf that walks visit.
  int32_t LeafEnd(int32_t at, const Node &node) const { return _left.empty() ? node.end : node.begin + _left[size_t(at)]; }

  // Per node the largest of its point numbers, once NumberLast has run; apart from the
  // nodes, as few walks read it.
  std::vector<int32_t> _last;

  template <class Prune>
  bool Pruned(Prune &prune, int32_t at, const Node &node) const
  {
    if constexpr (std::is_invocable_v<Prune &, const double *, const double *, double, int32_t>)
      return prune(node.lo, node.hi, node.reach, _last[size_t(at)]);
    else if constexpr (std::is_invocable_v<Prune &, const double *, const double *, double>)
      return prune(node.lo, node.hi, node.reach);
    else
      return prune(node.lo, node.hi);
  }

  // Splits at the median of the box's widest side; the box of the whole range is given,
  // those of the halves come from their points.
  int32_t Build(int32_t begin, int32_t end, const double (&lo)[3], const double (&hi)[3])
  {
    int32_t index = int32_t(_nodes.size());
    _nodes.push_back(Node{});
    Node node;
    node.begin = begin, node.end = end;
    for (int a = 0; a < 3; ++a) node.lo[a] = lo[a], node.hi[a] = hi[a];
    if (end - begin > 16)
    {
      int axis = 0;
      for (int a = 1; a < 3; ++a)
        if (hi[a] - lo[a] > hi[axis] - lo[axis]) axis = a;
      int32_t mid = begin + (end - begin) / 2;
      // The same comparisons as over the point numbers, so the same split.
      std::nth_element(_build.begin() + begin, _build.begin() + mid, _build.begin() + end,
                       [&](const Entry &x, const Entry &y) { return x.p[axis] < y.p[axis]; });
      double llo[3], lhi[3], rlo[3], rhi[3];
      Bounds(begin, mid, llo, lhi);
      Bounds(mid, end, rlo, rhi);
      int32_t left = Build(begin, mid, llo, lhi);
      int32_t right = Build(mid, end, rlo, rhi);
      node.left = left, node.right = right;
    }
    _nodes[size_t(index)] = node;
    return index;
  }
  void Bounds(int32_t begin, int32_t end, double (&lo)[3], double (&hi)[3]) const
  {
    for (int a = 0; a < 3; ++a) lo[a] = INFINITY, hi[a] = -INFINITY;
    for (int32_t k = begin; k < end; ++k)
    {
      const double *p = _build[size_t(k)].p;
      for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], p[a]), hi[a] = std::max(hi[a], p[a]);
    }
  }
  // While the tree is built, the points in the order of _order with their positions:
  // the splits read them in place.
  struct Entry
  {
    double p[3];
    int32_t point;
  };
  std::vector<Entry> _build;
  // The points' coordinates in the order of _order, and one more point at the origin
  // (leaves are read two points at a time): made when a walk first needs them, as few
  // trees' walks do.
  mutable std::vector<double> _x, _y, _z;

public:
  // order, when given, lists the points in an order with neighbours close together,
  // which the splits then read faster.
  explicit PointTree(const std::vector<std::array<double, 3>> &pos, const std::vector<int32_t> *order = nullptr)
      : _pos(pos)
  {
    if (order) _order = *order;
    else
    {
      _order.resize(pos.size());
      for (size_t i = 0; i < pos.size(); ++i) _order[i] = int32_t(i);
    }
    _nodes.reserve(pos.size() / 4 + 1);
    _build.resize(_order.size());
    for (size_t k = 0; k < _order.size(); ++k)
    {
      const auto &p = pos[size_t(_order[k])];
      _build[k] = {{p[0], p[1], p[2]}, _order[k]};
    }
    double lo[3], hi[3];
    Bounds(0, int32_t(pos.size()), lo, hi);
    if (!pos.empty()) Build(0, int32_t(pos.size()), lo, hi);
    for (size_t k = 0; k < _order.size(); ++k) _order[k] = _build[k].point;
    _build = std::vector<Entry>();
  }

  // From now on a walk's prune(lo, hi, reach, last) sees the largest point number of the
  // box in last; once is enough.
  void NumberLast()
  {
    if (!_last.empty()) return;
    // Children come after their parent.
    _last.assign(_nodes.size(), -1);
    for (size_t n = _nodes.size(); n-- > 0;)
    {
      const Node &node = _nodes[n];
      if (node.left >= 0) _last[n] = std::max(_last[size_t(node.left)], _last[size_t(node.right)]);
      else
        for (int32_t k = node.begin; k < node.end; ++k) _last[n] = std::max(_last[n], _order[size_t(k)]);
    }
  }

  // Calls visit(point) for the points of every leaf whose box prune(lo, hi) keeps.
  template <class Prune, class Visit>
  void Walk(Prune &&prune, Visit &&visit) const
  {
    Traverse(prune, visit, [](const Node &, const Node &) { return true; });
  }

  // Calls visit(begin, end) for every leaf whose box prune(lo, hi) keeps, in Walk's order:
  // Order()[k] for k from begin to end are its points, X()[k], Y()[k] and Z()[k] their
  // coordinates, which go on one past the last point. Only on a tree without drops.
  template <class Prune, class Visit>
  void WalkLeaves(Prune &&prune, Visit &&visit) const
  {
    if (_nodes.empty()) return;
    if (_x.empty())
    {
      size_t count = _order.size();
      _x.resize(count + 1), _y.resize(count + 1), _z.resize(count + 1);
      for (size_t k = 0; k < count; ++k)
      {
        const auto &p = _pos[size_t(_order[k])];
        _x[k] = p[0], _y[k] = p[1], _z[k] = p[2];
      }
      _x.back() = _y.back() = _z.back() = 0;
    }
    int32_t stack[64];
    int32_t depth = 0;
    stack[depth++] = 0;
    while (depth > 0)
    {
      const Node &node = _nodes[size_t(stack[--depth])];
      if (prune(node.lo, node.hi)) continue;
      if (node.left < 0)
      {
        visit(node.begin, node.end);
        continue;
      }
      stack[depth++] = node.right;
      stack[depth++] = node.left;
    }
  }
  const int32_t *Order() const { return _order.data(); }
  const double *X() const { return _x.data(); }
  const double *Y() const { return _y.data(); }
  const double *Z() const { return _z.data(); }

  // From now on walks pass over the nodes whose points were all dropped.
  void CountLeft()
  {
    _left.resize(_nodes.size()), _parent.assign(_nodes.size(), -1), _leafOf.assign(_pos.size(), -1);
    _slot.resize(_pos.size());
    for (size_t k = 0; k < _order.size(); ++k) _slot[size_t(_order[k])] = int32_t(k);
    for (size_t n = 0; n < _nodes.size(); ++n)
    {
      const Node &node = _nodes[n];
      _left[n] = node.end - node.begin;
      if (node.left >= 0) _parent[size_t(node.left)] = _parent[size_t(node.right)] = int32_t(n);
      else
        for (int32_t k = node.begin; k < node.end; ++k) _leafOf[size_t(_order[size_t(k)])] = int32_t(n);
    }
  }
  // The point goes after the points left in its leaf, which walks visit alone from now
  // on. Each point is dropped at most once, and not during a walk.
  void Drop(int32_t point)
  {
    int32_t leaf = _leafOf[size_t(point)];
    int32_t k = _slot[size_t(point)], last = _nodes[size_t(leaf)].begin + _left[size_t(leaf)] - 1;
    int32_t other = _order[size_t(last)];
    std::swap(_order[size_t(k)], _order[size_t(last)]);
    _slot[size_t(other)] = k, _slot[size_t(point)] = last;
    for (int32_t n = leaf; n >= 0; n = _parent[size_t(n)]) --_left[size_t(n)];
  }

  // Sets each node's reach: the farthest of its points from the centre.
  void SetCentre(const double (&centre)[3])
  {
    // Children come after their parent.
    for (size_t n = _nodes.size(); n-- > 0;)
    {
      Node &node = _nodes[n];
      if (node.left >= 0)
      {
        node.reach = std::max(_nodes[size_t(node.left)].reach, _nodes[size_t(node.right)].reach);
        continue;
      }
      node.reach = 0;
      for (int32_t k = node.begin; k < node.end; ++k)
      {
        const auto &p = _pos[size_t(_order[size_t(k)])];
        double x = p[0] - centre[0], y = p[1] - centre[1], z = p[2] - centre[2];
        node.reach = std::max(node.reach, std::sqrt(x * x + y * y + z * z));
      }
      node.reach = node.reach * (1 + 1e-12) + 1e-300;
    }
  }

  // Walk, the child nearer to p first.
  template <class Prune, class Visit>
  void WalkFrom(const std::array<double, 3> &p, Prune &&prune, Visit &&visit) const
  {
    auto gap = [&](const Node &node) {
      double sum = 0;
      for (int a = 0; a < 3; ++a)
      {
        double d = std::max({node.lo[a] - p[a], p[a] - node.hi[a], 0.0});
        sum += d * d;
      }
      return sum;
    };
    Traverse(prune, visit, [&](const Node &left, const Node &right) { return gap(left) <= gap(right); });
  }

  // Depth first like Walk, with a list of candidates that narrows down the tree: a box
  // keeps only candidates that its parent kept. keep(lo, hi, in, count, out) writes to
  // out those of the count candidates in that the box keeps and answers how many;
  // visit(point, candidates, count) sees each point of a leaf that kept any, and ends the
  // walk by returning true. pool holds the lists; all lists the candidates at the root.
  // True when a visit ended the walk.
  template <class Keep, class Visit>
  bool WalkNarrowing(std::span<const uint16_t> all, std::vector<uint16_t> &pool, Keep &&keep, Visit &&visit) const
  {
    if (_nodes.empty() || all.empty()) return false;
    struct Item
    {
      int32_t node;
      uint32_t from, count;
    };
    // The pool only grows: used says how much of it holds lists, and room past that is
    // written before it is read.
    if (pool.size() < all.size()) pool.resize(all.size());
    std::copy(all.begin(), all.end(), pool.begin());
    size_t used = all.size();
    Item stack[64];
    int32_t depth = 0;
    stack[depth++] = {0, 0, uint32_t(all.size())};
    while (depth > 0)
    {
      Item item = stack[--depth];
      if (!_left.empty() && _left[size_t(item.node)] == 0) continue;
      const Node &node = _nodes[size_t(item.node)];
      // Appended after the lists of the items still on the stack, which stay put.
      uint32_t from = uint32_t(used);
      if (pool.size() < used + item.count) pool.resize(std::max(used + item.count, 2 * pool.size()));
      uint32_t count = keep(node.lo, node.hi, pool.data() + item.from, item.count, pool.data() + from);
      used = from + count;
      if (count == 0) continue;
      if (node.left < 0)
      {
        for (int32_t k = node.begin, end = LeafEnd(item.node, node); k < end; ++k)
          if (visit(_order[size_t(k)], pool.data() + from, count)) return true;
        continue;
      }
      stack[depth++] = {node.right, from, count};
      stack[depth++] = {node.left, from, count};
    }
    return false;
  }

  // Depth first over the nodes prune keeps, the left child first where leftFirst says so.
  // The tree splits at medians, so its depth stays far within the stack.
  template <class Prune, class Visit, class LeftFirst>
  void Traverse(Prune &prune, Visit &visit, LeftFirst &&leftFirst) const
  {
    if (_nodes.empty()) return;
    int32_t stack[64];
    int32_t depth = 0;
    stack[depth++] = 0;
    while (depth > 0)
    {
      int32_t at = stack[--depth];
      if (!_left.empty() && _left[size_t(at)] == 0) continue;
      const Node &node = _nodes[size_t(at)];
      if (Pruned(prune, at, node)) continue;
      if (node.left < 0)
      {
        for (int32_t k = node.begin, end = LeafEnd(at, node); k < end; ++k) visit(_order[size_t(k)]);
        continue;
      }
      bool left = leftFirst(_nodes[node.left], _nodes[node.right]);
      stack[depth++] = left ? node.right : node.left;
      stack[depth++] = left ? node.left : node.right;
    }
  }

  // A point with the largest w . p: the first such in the walk's order. A hint, a point
  // near the answer, lets the walk pass over boxes below it from the start; the answer
  // is the same, since such boxes hold no point with the largest value.
  int32_t Extreme(const double (&w)[3], int32_t hint = -1) const
  {
    double top = -INFINITY;
    if (hint >= 0)
    {
      const auto &h = _pos[size_t(hint)];
      double along = w[0] * h[0] + w[1] * h[1] + w[2] * h[2];
      // Just below the hint's value, so that the first point with the largest value is
      // still the one taken.
      if (std::isfinite(along)) top = along - (std::fabs(along) * 1e-12 + 1e-300);
    }
    int32_t best = -1;
    Walk(
        [&](const double *lo, const double *hi) {
          double bound = 0;
          for (int a = 0; a < 3; ++a) bound += std::max(w[a] * lo[a], w[a] * hi[a]);
          return bound <= top;
        },
        [&](int32_t p) {
          double along = w[0] * _pos[p][0] + w[1] * _pos[p][1] + w[2] * _pos[p][2];
          if (along > top) top = along, best = p;
        });
    return best;
  }
};

double Length(const std::array<double, 3> &a, const std::array<double, 3> &b)
{
  double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return std::sqrt(x * x + y * y + z * z);
}

// Where hull triangles can lie. The float hull test of (a, b, c) passes only when every
// point is in front of the computed plane through a within the tolerance plus the
// rounding of the test: with w the plane's outward unit normal, max over the points of
// w . (p - a) <= eps. The computed normal leans off the exact one by at most
// tilt = 8u S / (|N| - 8u S) (u the float unit round-off, S the sum of the products of
// the legs at each corner, |N| six times the area), so each corner x is within
// eps + tilt |x - a| of the outermost point along w. The directions are cut into cells
// (a cube's faces, K x K each); a cell with centre direction c holding w, within a chord
// r of it, has the outermost point p along c: w . (p - x) <= eps' gives
// c . (p - x) - r |p - x| <= eps'. A cell's band is the set of points meeting that with
// eps' = eps + Allowance. Every hull triangle whose corners lean off by at most the
// allowance has all three corners in the band of the cell of its normal; the search
// looks only at such triples, and the callers show that the others cannot matter.
class Bands
{
  const std::vector<std::array<double, 3>> &_pos;
  const PointTree &_tree;
  // Per cell its band, per point the cells whose band holds it; the same with the first
  // face's allowance, Tight.
  RangedLists _band, _tightBand;
  PackedLists _cellsOf, _tightCellsOf;
  // Along the tight cells of each point, where the point stands among the tight bands'
  // items (and slacks).
  UninitVector<uint32_t> _tightPlaces;
  std::vector<int32_t> _walkOrder; // the points in the tree's order, neighbours together
  // Along the tight bands' points, each one's slack in its cell, rounded down.
  UninitVector<float> _tightSlack;
  size_t _cellCount = 0;
  std::vector<int32_t> _top; // per cell, the outermost point along its centre direction
  std::vector<std::array<double, 3>> _centre; // per cell, its centre direction
  std::vector<double> _chord;                 // and how far its directions lie from it
  double _allowance = 0, _diameter = 0, _unit = 0, _test = 0;
  std::array<double, 3> _middle{}; // the middle of the points' box
  double _radius = 0;              // and the farthest point from it, or a little more
  int32_t _cells = 0;
  bool _enabled = false;

public:
  static constexpr double U = 5.9604644775390625e-8; // 2^-24
  // The first face's allowance: its measure bound keeps the lean far below this.
  static constexpr double Tight = 0.001;

  Bands(const std::vector<std::array<double, 3>> &pos, const PointTree &tree) : _pos(pos), _tree(tree)
  {
    size_t count = pos.size();
    if (count < 4) return;
    double largest = 0, lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (const auto &p : pos)
    {
      for (int a = 0; a < 3; ++a)
      {
        if (!std::isfinite(p[a]) || std::fabs(p[a]) > 1e15) return;
        lo[a] = std::min(lo[a], p[a]), hi[a] = std::max(hi[a], p[a]);
      }
      largest = std::max(largest, std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]));
    }
    _diameter = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                          (hi[2] - lo[2]) * (hi[2] - lo[2]));
    if (!(_diameter > 0)) return;
    for (int a = 0; a < 3; ++a) _middle[a] = (lo[a] + hi[a]) / 2;
    for (const auto &p : pos) _radius = std::max(_radius, Length(p, _middle));
    _radius = _radius * (1 + 1e-9) + 1e-12 * _diameter;
    // The test's tolerance (0.001 of the normal's length, the float square and compare
    // rounding it by a few units) and the rounding of n . q + d at the points' distance
    // from the origin; double rounding of the band's own sums on top.
    double test = 0.001 * (1 + 1e-6) + 8.1 * U * largest + 1e-12 * (largest + 1);
    _test = test;
    _allowance = std::max(0.003, 64 * U * _diameter * _diameter);
    double band = test + _allowance, tight = test + Tight;
    // Narrower bands on large sets: on a round surface a band holds the points of a cap,
    // and the searches go over pairs of its points.
    int32_t cells = std::clamp(int32_t(std::sqrt(double(count)) * 0.5), 1, 48);
    // On few cells, wide ones, a band's slack is mostly its chord's: the first face's lean
    // would narrow it little, and the slacks are not kept.
    bool slacks = cells >= 8;
    // A flat set has its large faces across it, and on few cells their cells' bands take
    // in most of its points, which the first face then pairs up: such sets get cells of
    // no more than a quarter of the sides' width. (Finer cells take fewer instructions
    // still, but their lists' fresh memory costs more time than that saves.)
    double thinnest = std::min({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    double widest = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    if (thinnest < 0.25 * widest) cells = std::max(cells, 8);
    _cells = cells;
    // The cells' centres and chords, in the order of the cells.
    auto direction = [](int face, double s, double t, double (&out)[3]) {
      int axis = face / 2, b = (axis + 1) % 3, c = (axis + 2) % 3;
      out[axis] = face % 2 ? -1 : 1, out[b] = s, out[c] = t;
      double length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
      for (double &v : out) v /= length;
    };
    auto side = [cells](int32_t i) { return -1 + 2.0 * i / cells; };
    for (int face = 0; face < 6; ++face)
      for (int32_t iu = 0; iu < cells; ++iu)
        for (int32_t iv = 0; iv < cells; ++iv)
        {
          double s0 = side(iu), s1 = side(iu + 1), t0 = side(iv), t1 = side(iv + 1);
          double w[3], corner[3];
          direction(face, (s0 + s1) / 2, (t0 + t1) / 2, w);
          double chord = 0;
          for (double s : {s0, s1})
            for (double t : {t0, t1})
            {
              direction(face, s, t, corner);
              double x = corner[0] - w[0], y = corner[1] - w[1], z = corner[2] - w[2];
              chord = std::max(chord, std::sqrt(x * x + y * y + z * z));
            }
          chord = chord * (1 + 1e-9) + 1e-12;
          _centre.push_back({w[0], w[1], w[2]});
          _chord.push_back(chord);
          ++_cellCount;
        }
    // The tops and the bands, a block of cells at a time. With B a direction among the
    // block's and T any point, the top t of a cell c of the block has w . t >= w . T, and
    // w lies within d = |w - B| of B; so B . (T - t) - d |T - t| <= 0, and a point x of
    // its band (w . (t - x) - chord |t - x| <= band) has
    // B . (T - x) - (d + chord) |T - x| <= band + chord |t - T|. Two walks find the points
    // that meet these for every cell of the block (with a margin far above the rounding
    // of these sums, and T the outermost point along B); each cell then takes its top, the
    // first point in the tree's order with its largest w . x, as the tree's own search
    // for it would, and its band, by its own sums.
    // Smaller blocks on small sets: their cells are wide, and so is a block of them.
    const int32_t Block = cells >= 24 ? 3 : 2;
    double margin = 1e-9 * (largest + _diameter + 1);
    std::vector<int32_t> rank, close;
    // A bit per point, for putting a block's points in order: all clear between blocks.
    std::vector<uint64_t> nearBits((count + 63) / 64, 0);
    // The points the walks gather for a block, each at most once, at the front of
    // nearRoom, which has room for every point and one more.
    PlainRoom<int32_t> nearRoom;
    nearRoom.Grow(count + 1);
    size_t nearCount = 0;
    // The pairs found so far, at the front of these lists: their room past that is grown
    // ahead of each block, uninitialised, and only the pairs found are copied as it grows.
    PlainRoom<int32_t> memberPoints, closePoints;
    // Per cell where its pairs lie in those lists: a cell's pairs are found together
    // (every cell's, one block after another).
    UninitVector<size_t> memberFrom(_cellCount), memberTo(_cellCount), closeFrom(_cellCount), closeTo(_cellCount);
    PlainRoom<double> closeSlack; // per pair of the tight bands, the point's slack
    size_t members = 0, closes = 0;
    // The block's points, coordinate by coordinate, and their slacks in one cell, with
    // room for one more: two are taken at a time.
    std::vector<double> nearX, nearY, nearZ, nearSlack;
    double lastLift = 0;
    _top.assign(_cellCount, -1);
    int32_t outermost = -1;
    for (int face = 0; face < 6; ++face)
      for (int32_t bu = 0; bu < cells; bu += Block)
        for (int32_t bv = 0; bv < cells; bv += Block)
        {
          int32_t eu = std::min(bu + Block, cells), ev = std::min(bv + Block, cells);
          auto cellAt = [&](int32_t iu, int32_t iv) { return (face * cells + iu) * cells + iv; };
          double w[3];
          direction(face, (side(bu) + side(eu)) / 2, (side(bv) + side(ev)) / 2, w);
          // The points about the block's tops.
          outermost = tree.Extreme(w, outermost);
          const auto &base = pos[size_t(outermost)];
          double turn = 0;
          for (int32_t iu = bu; iu < eu; ++iu)
            for (int32_t iv = bv; iv < ev; ++iv)
            {
              const auto &c = _centre[size_t(cellAt(iu, iv))];
              double x = c[0] - w[0], y = c[1] - w[1], z = c[2] - w[2];
              turn = std::max(turn, std::sqrt(x * x + y * y + z * z));
            }
          turn = turn * (1 + 1e-9) + 1e-12;
          double reach = w[0] * base[0] + w[1] * base[1] + w[2] * base[2];
          __m128d w0 = _mm_set1_pd(w[0]), w1 = _mm_set1_pd(w[1]), w2 = _mm_set1_pd(w[2]);
          __m128d b0 = _mm_set1_pd(base[0]), b1 = _mm_set1_pd(base[1]), b2 = _mm_set1_pd(base[2]);
          __m128d reachAt = _mm_set1_pd(reach);
          auto gather = [&](double widen, double within) {
            nearCount = 0;
            tree.WalkLeaves(
                [&](const double *blo, const double *bhi) {
                  double along = 0, far = 0;
                  for (int a = 0; a < 3; ++a)
                  {
                    along += std::max(w[a] * blo[a], w[a] * bhi[a]);
                    double span = std::max(std::fabs(base[a] - blo[a]), std::fabs(base[a] - bhi[a]));
                    far += span * span;
                  }
                  return reach - along - widen * std::sqrt(far) > within;
                },
                [&](int32_t begin, int32_t end) {
                  // The same sums lane by lane, two points at a time; each point is written
                  // and counted only where it holds, the second only where it is the leaf's.
                  const int32_t *order = tree.Order();
                  const double *xs = tree.X(), *ys = tree.Y(), *zs = tree.Z();
                  size_t used = nearCount;
                  int32_t *out = nearRoom.Data();
                  for (int32_t k = begin; k < end; k += 2)
                  {
                    __m128d x = _mm_loadu_pd(xs + k), y = _mm_loadu_pd(ys + k), z = _mm_loadu_pd(zs + k);
                    __m128d along = _mm_add_pd(_mm_add_pd(_mm_mul_pd(w0, x), _mm_mul_pd(w1, y)), _mm_mul_pd(w2, z));
                    __m128d dx = _mm_sub_pd(b0, x), dy = _mm_sub_pd(b1, y), dz = _mm_sub_pd(b2, z);
                    __m128d length =
                        _mm_sqrt_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy)), _mm_mul_pd(dz, dz)));
                    __m128d value = _mm_sub_pd(_mm_sub_pd(reachAt, along), _mm_mul_pd(_mm_set1_pd(widen), length));
                    int bits = _mm_movemask_pd(_mm_cmple_pd(value, _mm_set1_pd(within)));
                    bool second = k + 1 < end;
                    out[used] = order[k], used += size_t(bits & 1);
                    out[used] = second ? order[k + 1] : -1, used += size_t((bits >> 1) & int(second));
                  }
                  nearCount = used;
                });
          };
          double widen = 0;
          for (int32_t iu = bu; iu < eu; ++iu)
            for (int32_t iv = bv; iv < ev; ++iv)
            {
              int32_t cell = cellAt(iu, iv);
              const auto &c = _centre[size_t(cell)];
              double x = c[0] - w[0], y = c[1] - w[1], z = c[2] - w[2];
              widen = std::max(widen, std::sqrt(x * x + y * y + z * z) + _chord[size_t(cell)]);
            }
          widen = widen * (1 + 1e-9) + 1e-12;
          // One walk for both the tops and the bands where it can: the band walk with a
          // guessed lift (the last one found, with room) takes in every point about the
          // tops as well (its widening and reach are both the larger), and once the tops
          // show the lift within the guess, it holds every point of the bands too. Only
          // a guess short of the lift walks again. More points than needed change
          // nothing: each cell takes its top and its band by its own sums.
          double guess = lastLift * 1.5;
          gather(widen, band + guess * (1 + 1e-9) + margin);
          if (eu - bu == 1 && ev - bv == 1)
            _top[size_t(cellAt(bu, bv))] = outermost; // a block of one cell has its top already
          else
          {
            if (rank.empty())
            {
              rank.resize(count);
              int32_t ranked = 0;
              tree.Walk([](const double *, const double *) { return false; }, [&](int32_t p) { rank[size_t(p)] = ranked++; });
            }
            // The points about the tops: the same sums as a walk for them would take.
            close.clear();
            for (int32_t p : nearRoom.Span(nearCount))
            {
              const auto &x = pos[size_t(p)];
              if (reach - (w[0] * x[0] + w[1] * x[1] + w[2] * x[2]) - turn * Length(base, x) <= margin) close.push_back(p);
            }
            for (int32_t iu = bu; iu < eu; ++iu)
              for (int32_t iv = bv; iv < ev; ++iv)
              {
                int32_t cell = cellAt(iu, iv), best = -1;
                const auto &c = _centre[size_t(cell)];
                double top = -INFINITY;
                for (int32_t p : close)
                {
                  // The same sum as the tree's search.
                  double along = c[0] * pos[size_t(p)][0] + c[1] * pos[size_t(p)][1] + c[2] * pos[size_t(p)][2];
                  if (along > top || (along == top && rank[size_t(p)] < rank[size_t(best)])) top = along, best = p;
                }
                _top[size_t(cell)] = best;
              }
          }
          double lift = 0;
          for (int32_t iu = bu; iu < eu; ++iu)
            for (int32_t iv = bv; iv < ev; ++iv)
            {
              int32_t cell = cellAt(iu, iv);
              lift = std::max(lift, _chord[size_t(cell)] * Length(pos[size_t(_top[size_t(cell)])], base));
            }
          // A block whose tops are all its base (one cell, or flat) tells nothing of the next.
          if (lift > 0) lastLift = lift;
          if (!(lift <= guess)) gather(widen, band + lift * (1 + 1e-9) + margin);
          std::span<int32_t> near(nearRoom.Data(), nearCount);
          // In point order. The points are distinct: where the bits of all points take few
          // words per point, they are marked and read back in order, which takes no
          // guessed comparisons.
          if (nearCount * 4 >= nearBits.size())
          {
            for (int32_t p : near) nearBits[size_t(p) >> 6] |= uint64_t(1) << (p & 63);
            size_t k = 0;
            for (size_t word = 0; word < nearBits.size(); ++word)
            {
              uint64_t bits = nearBits[word];
              nearBits[word] = 0;
              for (; bits != 0; bits &= bits - 1) near[k++] = int32_t(word * 64 + size_t(std::countr_zero(bits)));
            }
          }
          else
            std::sort(near.begin(), near.end());
          // Room for every pair the block may add: each is written there and counted only
          // where it holds, which the branch predictor cannot guess.
          size_t most = near.size() * size_t((eu - bu) * (ev - bv));
          memberPoints.Grow(members + most), closePoints.Grow(closes + most);
          closeSlack.Grow(closes + most);
          size_t n = near.size();
          nearX.resize(n + 1), nearY.resize(n + 1), nearZ.resize(n + 1), nearSlack.resize(n + 1);
          for (size_t i = 0; i < n; ++i)
          {
            const auto &x = pos[size_t(near[i])];
            nearX[i] = x[0], nearY[i] = x[1], nearZ[i] = x[2];
          }
          nearX[n] = nearY[n] = nearZ[n] = 0;
          for (int32_t iu = bu; iu < eu; ++iu)
            for (int32_t iv = bv; iv < ev; ++iv)
            {
              int32_t cell = cellAt(iu, iv);
              const auto &c = _centre[size_t(cell)];
              const auto &top = pos[size_t(_top[size_t(cell)])];
              double chord = _chord[size_t(cell)], topReach = c[0] * top[0] + c[1] * top[1] + c[2] * top[2];
              // The sums of the slack, topReach - c . x - chord |top - x|, in the same order
              // lane by lane.
              __m128d c0 = _mm_set1_pd(c[0]), c1 = _mm_set1_pd(c[1]), c2 = _mm_set1_pd(c[2]);
              __m128d t0 = _mm_set1_pd(top[0]), t1 = _mm_set1_pd(top[1]), t2 = _mm_set1_pd(top[2]);
              __m128d reachAt = _mm_set1_pd(topReach), chordAt = _mm_set1_pd(chord);
              for (size_t i = 0; i < n; i += 2)
              {
                __m128d x = _mm_loadu_pd(&nearX[i]), y = _mm_loadu_pd(&nearY[i]), z = _mm_loadu_pd(&nearZ[i]);
                __m128d along = _mm_add_pd(_mm_add_pd(_mm_mul_pd(c0, x), _mm_mul_pd(c1, y)), _mm_mul_pd(c2, z));
                __m128d dx = _mm_sub_pd(t0, x), dy = _mm_sub_pd(t1, y), dz = _mm_sub_pd(t2, z);
                __m128d length =
                    _mm_sqrt_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy)), _mm_mul_pd(dz, dz)));
                _mm_storeu_pd(&nearSlack[i], _mm_sub_pd(_mm_sub_pd(reachAt, along), _mm_mul_pd(chordAt, length)));
              }
              memberFrom[size_t(cell)] = members, closeFrom[size_t(cell)] = closes;
              for (size_t i = 0; i < n; ++i)
              {
                int32_t p = near[i];
                double slack = nearSlack[i];
                memberPoints[members] = p, members += slack <= band;
                closePoints[closes] = p, closeSlack[closes] = slack, closes += slack <= tight;
              }
              memberTo[size_t(cell)] = members, closeTo[size_t(cell)] = closes;
            }
        }
    // Per cell its band in point order; per point its cells in cell order.
    _band.Adopt(std::move(memberPoints), std::move(memberFrom), std::move(memberTo));
    if (slacks)
    {
      _tightSlack.resize(closes);
      for (size_t i = 0; i < closes; ++i) _tightSlack[i] = PackedLists::RoundDown(closeSlack[i]);
    }
    _tightBand.Adopt(std::move(closePoints), std::move(closeFrom), std::move(closeTo));
    _cellsOf.AddOwners(count, _band, _cellCount);
    _tightCellsOf.AddOwners(count, _tightBand, _cellCount, &_tightPlaces);
    _walkOrder.reserve(count);
    tree.Walk([](const double *, const double *) { return false; }, [&](int32_t p) { _walkOrder.push_back(p); });
    _enabled = true;
  }

  bool Enabled() const { return _enabled; }
  // Every point once, in an order that keeps neighbours together.
  std::span<const int32_t> WalkOrder() const { return _walkOrder; }
  const std::array<double, 3> &Position(int32_t p) const { return _pos[size_t(p)]; }
  double Allowance() const { return _allowance; }
  // How far out along a float plane's normal a point may be and still pass the test.
  double Test() const { return _test; }
  double Diameter() const { return _diameter; }

  // Whether no point lies at least from along the line through a in direction line (unit)
  // either way, within the cone of the given sine (below 1) about it: along the line at
  // t from a the cone reaches t tan out, and the points lie in the ball about the middle,
  // so where |a + t line - middle| > radius + t tan for all t >= from cos there are none.
  bool ConesEmpty(const std::array<double, 3> &a, const double (&line)[3], double from, double sine) const
  {
    double cosine = std::sqrt(1 - sine * sine), tan = sine / cosine * (1 + 1e-9), start = from * cosine * (1 - 1e-9);
    double m[3] = {a[0] - _middle[0], a[1] - _middle[1], a[2] - _middle[2]};
    double along = line[0] * m[0] + line[1] * m[1] + line[2] * m[2], square = m[0] * m[0] + m[1] * m[1] + m[2] * m[2];
    // (1 - tan^2) t^2 + 2 (+-along - radius tan) t + |m|^2 - radius^2 <= 0 between its roots.
    double lead = 1 - tan * tan, radius = _radius + 1e-11 * _diameter;
    if (!(lead > 0.5)) return false;
    for (double sign : {1.0, -1.0})
    {
      double half = sign * along - radius * tan, constant = square - radius * radius;
      double discriminant = half * half - lead * constant;
      if (!(discriminant >= 0)) continue;
      double last = (-half + std::sqrt(discriminant)) / lead;
      if (!(last * (1 + 1e-9) + 1e-12 * _diameter < start)) return false;
    }
    return true;
  }
  std::span<const int32_t> Band(int32_t cell) const { return _band[size_t(cell)]; }
  std::span<const int32_t> TightBand(int32_t cell) const { return _tightBand[size_t(cell)]; }
  // Along TightBand(cell), how far out each point's slack is: c . (t - x) - chord |t - x|
  // for the cell's centre c and top t, rounded down. A corner of a triangle whose normal
  // the cell holds, leaning off by at most lean, has a slack of at most Test() + lean.
  // Whether TightSlack answers.
  bool Slacks() const { return !_tightSlack.empty(); }
  std::span<const float> TightSlack(int32_t cell) const
  {
    return {_tightSlack.data() + _tightBand.Start(size_t(cell)), _tightBand[size_t(cell)].size()};
  }
  std::span<const int32_t> TightCellsOf(int32_t p) const { return _tightCellsOf[size_t(p)]; }
  // Along TightCellsOf(p), where p stands among all the tight bands' items: each cell's
  // band goes on from there to TightEnd(cell).
  std::span<const uint32_t> TightPlacesOf(int32_t p) const
  {
    return {_tightPlaces.data() + _tightCellsOf.Start(size_t(p)), _tightCellsOf[size_t(p)].size()};
  }
  size_t TightEnd(int32_t cell) const { return _tightBand.End(size_t(cell)); }
  const int32_t *TightItems() const { return _tightBand.Items(); }
  // The slacks along TightItems(), when Slacks().
  const float *TightSlacks() const { return _tightSlack.data(); }
  std::span<const int32_t> CellsOf(int32_t p) const { return _cellsOf[size_t(p)]; }
  int32_t Top(int32_t cell) const { return _top[size_t(cell)]; }
  // Cells along a side of each of the six faces: cell = (face * side + u) * side + v.
  int32_t CellsPerSide() const { return _cells; }
  const std::array<double, 3> &Centre(int32_t cell) const { return _centre[size_t(cell)]; }
  double Chord(int32_t cell) const { return _chord[size_t(cell)]; }

  // A cell whose directions (closed, within its chord of the centre) hold the direction
  // of x; x need not be of unit length. -1 for a zero or not finite x.
  int32_t CellOf(const double (&x)[3]) const
  {
    int axis = 0;
    for (int a = 1; a < 3; ++a)
      if (std::fabs(x[a]) > std::fabs(x[axis])) axis = a;
    double major = std::fabs(x[axis]);
    if (!(major > 0) || !std::isfinite(major)) return -1;
    int b = (axis + 1) % 3, c = (axis + 2) % 3;
    int32_t face = 2 * axis + (x[axis] < 0 ? 1 : 0);
    auto slot = [&](double v) { return std::clamp(int32_t((v / major + 1) * _cells / 2), 0, _cells - 1); };
    return (face * _cells + slot(x[b])) * _cells + slot(x[c]);
  }

  // The most that a corner of a triangle with measure (perimeter over area) at most
  // measure leans off: S <= P^2 / 3, |N| = 6 A >= 6 P / measure, legs from a <= P / 2,
  // P <= 3 x the diameter.
  double LeanAtMeasure(double measure) const
  {
    double denominator = 6 / (measure * (1 + 1e-5)) - 8 * U * _diameter;
    if (!(denominator > 0)) return INFINITY;
    return 12 * U * _diameter * _diameter / denominator;
  }
};

// Tells in double, for the triangles (a, b, c) over one edge a b, when the float hull
// test surely fails at one point p: the exact normal N leaves p behind the plane through
// a by more than the test's reach (Bands::Test) plus the most that the float normal can
// turn off N over p's distance d from a, tilt = 8u S / (|N| - 8u S) with S the sum of the
// products of the legs at each corner. Here |N| = 3 |n|, n = ab x ac, and S is bounded
// with |ac| <= sqrt 3 times its largest coordinate and |bc| <= |ab| + |ac|; where
// 3 |n| >= 16u S, tilt |n| <= 16u S / 3. So the test fails when
// -n . ap > ((1 + 1e-6) test + 1e-12 d) |n| + (1 + 1e-6) (16/3) u S d, compared in squares;
// the margins cover the rounding of the double sums.
class SurelyBehind
{
  std::array<double, 3> _a, _ab, _ap, _m; // _m = ab x ap: -n . ap = m . ac
  double _sb = 0, _distance = 0, _reach = 0;

public:
  SurelyBehind(const Bands &bands, const std::array<double, 3> &a, const std::array<double, 3> &b,
               const std::array<double, 3> &p)
      : _a(a), _ab{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, _ap{p[0] - a[0], p[1] - a[1], p[2] - a[2]}
  {
    _sb = std::sqrt(_ab[0] * _ab[0] + _ab[1] * _ab[1] + _ab[2] * _ab[2]);
    _distance = std::sqrt(_ap[0] * _ap[0] + _ap[1] * _ap[1] + _ap[2] * _ap[2]);
    _reach = Reach(bands, _distance);
    _m = {_ab[1] * _ap[2] - _ab[2] * _ap[1], _ab[2] * _ap[0] - _ab[0] * _ap[2], _ab[0] * _ap[1] - _ab[1] * _ap[0]};
  }

  // The test's reach at the distance from the plane's corner.
  static double Reach(const Bands &bands, double distance) { return bands.Test() * (1 + 1e-6) + 1e-12 * distance; }
  // Whether a point behind the exact plane by behind (the normal's length squared being
  // square) stays behind by more than reach once the float normal turns as far as the
  // legs' products and the point's distance let it.
  static bool BeyondTurn(double behind, double square, double legs, double distance, double reach)
  {
    double left = behind - (1 + 1e-6) * 16.0 / 3 * Bands::U * legs * distance;
    return left > 0 && left * left > reach * reach * square;
  }

  bool operator()(const std::array<double, 3> &c) const
  {
    constexpr double U = Bands::U;
    double ac[3] = {c[0] - _a[0], c[1] - _a[1], c[2] - _a[2]};
    // The triple product summed the other way round: its rounding, like that of the
    // form through n, is far within the margin of the float normal's turn below.
    double behind = _m[0] * ac[0] + _m[1] * ac[1] + _m[2] * ac[2];
    if (!(behind > 0)) return false;
    double n[3] = {_ab[1] * ac[2] - _ab[2] * ac[1], _ab[2] * ac[0] - _ab[0] * ac[2], _ab[0] * ac[1] - _ab[1] * ac[0]};
    double sc = 1.7320508075688774 * std::max({std::fabs(ac[0]), std::fabs(ac[1]), std::fabs(ac[2])});
    double legs = _sb * sc + (_sb + sc) * (_sb + sc);
    double square = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    if (!(9 * square >= 256 * U * U * legs * legs)) return false;
    return BeyondTurn(behind, square, legs, _distance, _reach);
  }
};

void HullTest::UseBands(const Bands &bands)
{
  if (!bands.Enabled()) return;
  double largest = 0;
  for (int32_t p : _points)
  {
    const Vector3P &v = _level.Point(p);
    largest = std::max(largest, std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z));
  }
  // The float test rounds n . p + d by at most 8.1u |n| largest; the argument in
  // BehindInBand needs twice that well within the tight band's extra 0.001.
  if (2 * 8.1 * Bands::U * largest < 0.0005) _bands = &bands;
}

int32_t HullTest::Behind(const Vector3P &n, float d)
{
  if (_bands)
  {
    int32_t behind = BehindInBand(n, d);
    if (behind != -2) return behind;
  }
  if (!_index) _index = std::make_unique<PointPlaneIndex>(_level, _points);
  int32_t behind = -1;
  _index->AnyBehind(n, d, [&](int32_t p) {
    behind = p;
    return false;
  });
  return behind;
}

// With w the direction of -n, the points are in front when the outermost along w is
// not farther out than the plane's tolerance. Let c be the cell of w: its top t is
// outermost along c's centre, and a point x outside the cell's tight band has
// w . (t - x) >= c . (t - x) - chord |t - x| > test + 0.001. When t passes the float test,
// n^ . (t - a) >= -(0.001 + the test's rounding), so n^ . (x - a) > 0.001 - rounding for
// every such x, and the float test passes for them all (UseBands checks that the
// rounding of two tests stays below 0.001). So t and the band decide, with the float
// test itself. -2 when the plane's normal is too small, too large or not finite to say.
int32_t HullTest::BehindInBand(const Vector3P &n, float d)
{
  double w[3] = {-double(n.x), -double(n.y), -double(n.z)};
  double square = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
  if (!(square >= 1e-30 && square <= 1e30)) return -2;
  int32_t cell = _bands->CellOf(w);
  if (cell < 0) return -2;
  int32_t top = _points[size_t(_bands->Top(cell))];
  if (!InFrontOfPlane(_level.Point(top), n, d)) return top;
  for (int32_t x : _bands->TightBand(cell))
  {
    int32_t p = _points[size_t(x)];
    if (!InFrontOfPlane(_level.Point(p), n, d)) return p;
  }
  return -1;
}

// The search for points between two others, with the box tree. A point deep in the set
// has a partner pair among points around it: the nearest few points are each tried with
// the points in a narrow cone opposite them. A point that none of those settle is
// decided by a bound: with v the direction from the points' middle through it and e(q)
// the sine of the elevation of q - i above the plane across v, a pair the float test
// accepts has |d1 + d2| <= 0.045 for its unit directions (cos <= -0.999 within the test's
// rounding), so e(p) + e(k) >= -0.045 and both are at least -(0.045 + the largest e).
// Only points that high are paired up. Points with legs the float test treats apart,
// and points whose largest elevation leaves too many, go to the plain search.
class FastRuns
{
  const ObjectData &_level;
  const std::vector<int32_t> &_points;
  std::vector<std::array<double, 3>> _pos;
  std::unique_ptr<PointTree> _tree;
  double _middle[3] = {0, 0, 0};
  // The farthest of the points from the middle, with room for the rounding.
  double _reach = INFINITY;
  bool _enabled = false;
  UninitVector<int32_t> _high;
  std::vector<int32_t> _highRoom;
  std::vector<std::array<double, 3>> _unit, _aroundUnit;
  std::vector<int32_t> _bucketOf;
  std::vector<double> _elevation;
  OppositeDirections _opposite;
  // A grid of about two points a cell for the search of partners.
  double _origin[3] = {0, 0, 0}, _cell = 1;
  int32_t _dims[3] = {1, 1, 1};
  std::vector<int32_t> _cellStart, _cellPoints;
  std::vector<std::array<double, 3>> _cellPos; // the positions in the order of _cellPoints
  // Per cell the end of the points still there, which go first in it; per point its
  // cell and its place in _cellPoints. The walks along rays look at those alone.
  std::vector<int32_t> _cellLive, _cellOf, _slotOf;
  std::vector<std::pair<double, int32_t>> _around, _beside;
  std::vector<int32_t> _recent;
  std::vector<int32_t> _rayHit; // per kept point, the cell of its ray that last met a point
  // The rays from the kept points through the point under test, for their one walk.
  struct Ray
  {
    double u[3];
    int32_t s;
    size_t at; // in _recent
  };
  std::vector<Ray> _rays;
  // The rays' directions again, by axis, for the tests that take two rays at a time.
  std::vector<double> _rayAxes[3];
  std::vector<uint16_t> _rayIds, _rayPool;
  size_t _synced = 0;
  int32_t _dropped = 0; // the points before it that are gone have left the tree's walks
  bool _keptRaysFirst = false;
  // How many of the last points the cones from the kept points, and the bound from the
  // middle, settled one after another.
  int32_t _partnerRun = 0, _radialRun = 0;
  // How many points in a row the bound across the fitted plane did not settle, and the
  // rays from the points further around.
  int32_t _normalMisses = 0, _ringMisses = 0;
  // The same for the bound over the block of cells around.
  int32_t _blockMisses = 0, _radialMisses = 0, _nearMisses = 0;
  // Where in the kept points that served last, counted from the latest, the last search
  // of their cones found a partner; whether that was among the few tried first.
  size_t _partnerDepth = 0;
  bool _partnerNear = false;
  // Whether the rays of more kept points are tried: from when a partner was found with
  // a kept point past the few, by the rays or by the cones, until the rays find none.
  bool _keptRaysWide = false;

  int32_t CellAt(const std::array<double, 3> &p, int a) const
  {
    return std::clamp(int32_t((p[a] - _origin[a]) / _cell), 0, _dims[a] - 1);
  }
  int32_t CellIndex(int32_t x, int32_t y, int32_t z) const { return (z * _dims[1] + y) * _dims[0] + x; }
  static bool SamePlace(const std::array<double, 3> &a, const std::array<double, 3> &b)
  {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
  }

  void BuildGrid()
  {
    double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (const auto &p : _pos)
      for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], p[a]), hi[a] = std::max(hi[a], p[a]);
    double volume = 1;
    int32_t flat = 0;
    for (int a = 0; a < 3; ++a)
      if (hi[a] - lo[a] > 0) volume *= hi[a] - lo[a];
      else ++flat;
    double cells = std::max(1.0, double(_pos.size()) / 2);
    _cell = flat == 3 ? 1 : std::pow(volume / cells, 1.0 / (3 - flat));
    for (int a = 0; a < 3; ++a)
    {
      _origin[a] = lo[a];
      _dims[a] = std::clamp(int32_t((hi[a] - lo[a]) / _cell) + 1, 1, 1 << 10);
    }
    while (double(_dims[0]) * _dims[1] * _dims[2] > 4.0 * double(_pos.size()) + 8)
    {
      _cell *= 1.25;
      for (int a = 0; a < 3; ++a) _dims[a] = std::clamp(int32_t((hi[a] - lo[a]) / _cell) + 1, 1, 1 << 10);
    }
    size_t total = size_t(_dims[0]) * size_t(_dims[1]) * size_t(_dims[2]);
    _cellStart.assign(total + 1, 0);
    std::vector<int32_t> cellOf(_pos.size());
    for (size_t i = 0; i < _pos.size(); ++i)
    {
      cellOf[i] = CellIndex(CellAt(_pos[i], 0), CellAt(_pos[i], 1), CellAt(_pos[i], 2));
      ++_cellStart[size_t(cellOf[i]) + 1];
    }
    for (size_t c = 0; c < total; ++c) _cellStart[c + 1] += _cellStart[c];
    _cellPoints.resize(_pos.size());
    // The live ends start at the cells' starts and, as the points go in, end at the
    // cells' ends: they serve as the places to fill.
    _cellLive.assign(_cellStart.begin(), _cellStart.end() - 1);
    for (size_t i = 0; i < _pos.size(); ++i) _cellPoints[size_t(_cellLive[size_t(cellOf[i])]++)] = int32_t(i);
    // One more position than points, never read as a point's: the walks along rays read
    // two at a time.
    _cellPos.assign(_pos.size() + 1, {0.0, 0.0, 0.0});
    for (size_t k = 0; k < _pos.size(); ++k) _cellPos[k] = _pos[size_t(_cellPoints[k])];
    _cellOf = std::move(cellOf);
    _slotOf.resize(_pos.size());
    for (size_t k = 0; k < _pos.size(); ++k) _slotOf[size_t(_cellPoints[k])] = int32_t(k);
  }

  // Moves a point gone to the end of its cell, past the points still there.
  void LeaveCell(int32_t q)
  {
    int32_t c = _cellOf[size_t(q)], k = _slotOf[size_t(q)], last = --_cellLive[size_t(c)];
    int32_t other = _cellPoints[size_t(last)];
    std::swap(_cellPoints[size_t(k)], _cellPoints[size_t(last)]);
    std::swap(_cellPos[size_t(k)], _cellPos[size_t(last)]);
    _slotOf[size_t(other)] = k, _slotOf[size_t(q)] = last;
  }

  static double Elevation(const double (&up)[3], const std::array<double, 3> &from, const std::array<double, 3> &to,
                          double &length)
  {
    double x = to[0] - from[0], y = to[1] - from[1], z = to[2] - from[2];
    length = std::sqrt(x * x + y * y + z * z);
    return (up[0] * x + up[1] * y + up[2] * z) / length;
  }
  // The largest elevation over a box, seen from p: +1 when p is in it.
  static double ElevationBound(const double (&up)[3], const std::array<double, 3> &p, const double *lo, const double *hi)
  {
    double top = 0, nearest = 0, farthest = 0;
    for (int a = 0; a < 3; ++a)
    {
      top += std::max(up[a] * (lo[a] - p[a]), up[a] * (hi[a] - p[a]));
      double gap = std::max({lo[a] - p[a], p[a] - hi[a], 0.0});
      double span = std::max(std::fabs(lo[a] - p[a]), std::fabs(hi[a] - p[a]));
      nearest += gap * gap, farthest += span * span;
    }
    if (nearest <= 0) return 1;
    return top >= 0 ? top / std::sqrt(nearest) : top / std::sqrt(farthest);
  }
  // ElevationBound for several directions over one box: the distances to the box are
  // the same for all of them and are worked out once, their roots when first needed.
  struct BoxSeen
  {
    const std::array<double, 3> &p;
    const double *lo, *hi;
    double nearest = 0, farthest = 0, nearRoot = -1, farRoot = -1;
    BoxSeen(const std::array<double, 3> &from, const double *boxLo, const double *boxHi) : p(from), lo(boxLo), hi(boxHi)
    {
      for (int a = 0; a < 3; ++a)
      {
        double gap = std::max({lo[a] - p[a], p[a] - hi[a], 0.0});
        double span = std::max(std::fabs(lo[a] - p[a]), std::fabs(hi[a] - p[a]));
        nearest += gap * gap, farthest += span * span;
      }
    }
    bool Inside() const { return nearest <= 0; }
    double NearRoot()
    {
      if (nearRoot < 0) nearRoot = std::sqrt(nearest);
      return nearRoot;
    }
    // As ElevationBound(up, p, lo, hi) for a box that does not hold p.
    double Bound(const double (&up)[3])
    {
      double top = 0;
      for (int a = 0; a < 3; ++a) top += std::max(up[a] * (lo[a] - p[a]), up[a] * (hi[a] - p[a]));
      if (top >= 0) return top / NearRoot();
      if (farRoot < 0) farRoot = std::sqrt(farthest);
      return top / farRoot;
    }
  };

  // The float test on the corner at i of p and q; a pair that passes is kept as the
  // last witness.
  bool Pair(int32_t i, int32_t p, int32_t q)
  {
    const Vector3P &vi = _level.Point(_points[size_t(i)]);
    if (!Opposite(_level.Point(_points[size_t(p)]) - vi, _level.Point(_points[size_t(q)]) - vi)) return false;
    _witness[0] = p, _witness[1] = q;
    return true;
  }

  // Whether a point still there, in the cells that the ray from p through i crosses
  // beyond i (64 of them at most), lies on the other side of i from p by the float test.
  // Only the cells from the from-th up to before the to-th are looked in; hit is set to
  // the one where the point was found.
  bool OnRayBeyond(int32_t i, int32_t p, const std::vector<uint8_t> &gone, int32_t from = 0, int32_t to = 64)
  {
    int32_t hit = 0;
    return OnRayBeyond(i, p, gone, from, to, hit);
  }
  // The axis whose side the ray crosses next: the first of the least.
  static int NextAxis(const double (&next)[3])
  {
    int first = !(next[0] < next[1]);
    return std::min(next[0], next[1]) < next[2] ? first : 2;
  }

  bool OnRayBeyond(int32_t i, int32_t p, const std::vector<uint8_t> &gone, int32_t from, int32_t to, int32_t &hit)
  {
    const auto &pi = _pos[size_t(i)], &pp = _pos[size_t(p)];
    // Per axis the step's direction, the distance along the ray between the cells'
    // sides, where the next side is crossed, the cell number's stride and the steps left
    // before the grid's end (the walk ends where the cell would leave it). Chosen without
    // branches: the directions follow no pattern.
    const int32_t scale[3] = {1, _dims[0], _dims[0] * _dims[1]};
    double dir[3], next[3], delta[3];
    int32_t stride[3], left[3], c = 0;
    for (int a = 0; a < 3; ++a)
    {
      dir[a] = pi[a] - pp[a];
      double at = (pi[a] - _origin[a]) / _cell;
      int32_t cell = CellAt(pi, a), up = dir[a] > 0, sign = 2 * up - 1;
      stride[a] = sign * scale[a];
      left[a] = cell + up * (_dims[a] - 1 - 2 * cell);
      c += cell * scale[a];
      delta[a] = std::fabs(1 / dir[a]); // infinite for a flat axis
      // The way to the side ahead, in cells: 1 - (at - cell) going up, at - cell going
      // down. A flat axis is never crossed: its way is made at least 1, so that the
      // product stays infinite rather than 0 times infinity.
      double edge = double(sign) * (double(up) - (at - cell));
      next[a] = std::max(edge, double(dir[a] == 0)) * delta[a];
    }
    // Only points within 2.6 degrees of the ray can pass the test (cos 0.99897); the
    // float test decides for those.
    double square = dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2], least = 0.9979 * square;
    const int32_t *starts = _cellStart.data(), *lives = _cellLive.data(), *ids = _cellPoints.data();
    const std::array<double, 3> *places = _cellPos.data();
    const __m128d ix = _mm_set1_pd(pi[0]), iy = _mm_set1_pd(pi[1]), iz = _mm_set1_pd(pi[2]);
    const __m128d dx = _mm_set1_pd(dir[0]), dy = _mm_set1_pd(dir[1]), dz = _mm_set1_pd(dir[2]);
    const __m128d floor = _mm_set1_pd(least), zero = _mm_setzero_pd();
    // The cells before from are stepped over without a look.
    int32_t walked = 0;
    for (; walked < std::min(from, to); ++walked)
    {
      int a = NextAxis(next);
      if (left[a]-- == 0) return false;
      c += stride[a];
      next[a] += delta[a];
    }
    for (; walked < to; ++walked)
    {
      // Two points at a time, both tested whether there or not, the mask telling: the
      // cells hold about two points each, and a loop over so few would end where no
      // branch can foresee. The positions run on past the last cell (see BuildGrid).
      for (int32_t k = starts[c], end = lives[c]; k < end; k += 2)
      {
        // The two points in the lanes, each sum in the order of the plain form.
        const auto &pa = places[k], &pb = places[k + 1];
        __m128d xyA = _mm_loadu_pd(&pa[0]), xyB = _mm_loadu_pd(&pb[0]);
        __m128d x = _mm_sub_pd(_mm_unpacklo_pd(xyA, xyB), ix), y = _mm_sub_pd(_mm_unpackhi_pd(xyA, xyB), iy);
        __m128d z = _mm_sub_pd(_mm_setr_pd(pa[2], pb[2]), iz);
        __m128d along = _mm_add_pd(_mm_add_pd(_mm_mul_pd(x, dx), _mm_mul_pd(y, dy)), _mm_mul_pd(z, dz));
        __m128d square = _mm_add_pd(_mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y)), _mm_mul_pd(z, z));
        __m128d in = _mm_andnot_pd(_mm_cmplt_pd(_mm_mul_pd(along, along), _mm_mul_pd(floor, square)),
                                   _mm_cmpgt_pd(along, zero));
        int lanes = _mm_movemask_pd(in);
        bool inA = lanes & 1, inB = (k + 1 < end) & ((lanes >> 1) & 1);
        if (inA | inB) [[unlikely]]
          for (int32_t j = k; j < k + 2; ++j)
          {
            if (j == k ? !inA : !inB) continue;
            int32_t q = ids[j];
            if (q != p && q != i && !gone[size_t(q)] && !SamePlace(places[j], pi) && Pair(i, p, q))
            {
              hit = walked;
              return true;
            }
          }
      }
      int a = NextAxis(next);
      if (left[a]-- == 0) break;
      c += stride[a];
      next[a] += delta[a];
    }
    return false;
  }

public:
  FastRuns(const ObjectData &level, const std::vector<int32_t> &points) : _level(level), _points(points)
  {
    if (points.size() < 8) return;
    _pos.reserve(points.size());
    double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (int32_t p : points)
    {
      const Vector3P &v = level.Point(p);
      for (int a = 0; a < 3; ++a)
        if (!std::isfinite(v[a]) || std::fabs(v[a]) > 1e8f) return;
      _pos.push_back({v.x, v.y, v.z});
      for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], double(v[a])), hi[a] = std::max(hi[a], double(v[a]));
    }
    // The middle of the box, not the mean: on a round surface sampled unevenly the mean
    // drifts off the centre, and the bound across the direction from it weakens with
    // the difference of the points' distances from it.
    for (int a = 0; a < 3; ++a) _middle[a] = (lo[a] + hi[a]) / 2;
    BuildGrid();
    _reach = 0;
    for (const auto &p : _pos)
    {
      double x = p[0] - _middle[0], y = p[1] - _middle[1], z = p[2] - _middle[2];
      _reach = std::max(_reach, std::sqrt(x * x + y * y + z * z));
    }
    _reach = _reach * (1 + 1e-12) + 1e-300;
    _tree = std::make_unique<PointTree>(_pos, &_cellPoints);
    _tree->SetCentre(_middle);
    _tree->CountLeft();
    _rayHit.assign(_pos.size(), 0);
    // Cells far wider than the legs the float test reads with lost precision, so that
    // any such leg lies in the cells around.
    _enabled = _cell >= 1e-6;
  }

  bool Enabled() const { return _enabled; }

  // The kept points that served last whose cones are searched: further back they seldom
  // serve and cost more than they save.
  static constexpr size_t KeptTried = 64;
  // Of those, the ones that may go first on their own.
  static constexpr size_t KeptFirst = 16;
  // The kept points that served last whose rays through the grid are walked, few or
  // many: each walk costs about what a cone's share of the search through the tree does.
  static constexpr size_t KeptRaysFew = 4, KeptRaysMany = 64;
  // How many points in a row a search must have settled to go first: where it failed
  // for a point, it waits for more.
  static constexpr int32_t PartnerRunFirst = 2, RadialRunFirst = 3;
  // After so many points in a row that the bound across the fitted plane did not settle,
  // it is tried for one point in NormalProbe.
  static constexpr int32_t NormalMissesMost = 32, NormalProbe = 64;
  // The same for the rays from the points further around.
  static constexpr int32_t RingMissesMost = 4, RingProbe = 32;
  static constexpr int32_t BlockMissesMost = 4, BlockProbe = 32;
  static constexpr int32_t RadialMissesMost = 8, RadialProbe = 16;
  static constexpr int32_t NearMissesMost = 4, NearProbe = 16;
  // The most points high enough across the one direction that the bound across several
  // pairs up on their own.
  static constexpr size_t SingleMost = 256;
  // The most kept points for the search that takes the kept points apart.
  static constexpr size_t SplitKeptMost = 1024;
  // That search goes before the bound over all points while the kept points are at
  // most so many, and at most one in so many of the points: the cones from each kept
  // point cost about what the bound does over that many points.
  static constexpr size_t SplitFirstMost = 256, SplitFirstShare = 16;

  // 1 when some point kept before i and a point still there lie on either side of it,
  // -1 when none such was found. Where the points go in the order of a grid, the points
  // before a point are gone but for the few kept, and its partners are a kept point and
  // one on the ray opposite it: each kept point's ray is searched through the tree, box
  // by box, with the cone of the test's angle (2.7 degrees with its rounding). The
  // kept points tried are the last tried in the list but for the last skipped of them.
  int32_t KeptPartner(int32_t i, const std::vector<uint8_t> &gone, size_t tried, size_t skipped = 0)
  {
    const auto &pi = _pos[size_t(i)];
    const double cosSlack = std::cos(0.0472), sinSlack = std::sin(0.0472);
    // One walk for the rays of all the kept points tried: near the point every box
    // holds them all, and its bounds are worked out once for them. A box keeps the rays
    // whose cones it meets, of those its parent kept.
    _rays.clear();
    for (size_t at = _recent.size() - std::min(skipped, _recent.size()); at-- > _recent.size() - std::min(tried, _recent.size());)
    {
      int32_t s = _recent[at];
      if (s == i || gone[size_t(s)]) continue;
      const auto &ps = _pos[size_t(s)];
      double u[3] = {pi[0] - ps[0], pi[1] - ps[1], pi[2] - ps[2]}; // along the ray
      double length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
      if (!(length > 0)) continue;
      for (double &c : u) c /= length;
      _rays.push_back({{u[0], u[1], u[2]}, s, at});
    }
    // The lists hold ray numbers: rays past the largest number go in further walks.
    for (size_t first = 0; first < _rays.size(); first += 65535)
    {
      // The numbers from 0 up, kept from call to call.
      size_t walked = std::min(_rays.size(), first + 65535) - first;
      while (_rayIds.size() < walked) _rayIds.push_back(uint16_t(_rayIds.size()));
      const Ray *rays = _rays.data() + first;
      for (auto &axis : _rayAxes) axis.resize(walked);
      for (size_t k = 0; k < walked; ++k)
        for (int a = 0; a < 3; ++a) _rayAxes[a][k] = rays[k].u[a];
      const double *ux = _rayAxes[0].data(), *uy = _rayAxes[1].data(), *uz = _rayAxes[2].data();
      // The two rays' u . v, each sum in the order of the plain one.
      auto dots = [&](uint16_t a, uint16_t b, __m128d vx, __m128d vy, __m128d vz) {
        __m128d x = _mm_setr_pd(ux[a], ux[b]), y = _mm_setr_pd(uy[a], uy[b]), z = _mm_setr_pd(uz[a], uz[b]);
        return _mm_add_pd(_mm_add_pd(_mm_mul_pd(x, vx), _mm_mul_pd(y, vy)), _mm_mul_pd(z, vz));
      };
      const Ray *hit = nullptr;
      _tree->WalkNarrowing(
          std::span<const uint16_t>(_rayIds.data(), walked), _rayPool,
          [&](const double *lo, const double *hi, const uint16_t *in, uint32_t count, uint16_t *out) -> uint32_t {
            double v[3], radius;
            double d = BoxFrom(lo, hi, pi, v, radius);
            radius = radius * (1 + 1e-9) + 1e-12;
            if (!(d > radius))
            {
              std::copy(in, in + count, out);
              return count;
            }
            // The box lies within angle t of its centre's direction (sin t = r / d); it
            // is out of a ray's cone when the ray is more than t + slack away.
            double sinT = radius / d, cosT = std::sqrt(std::max(0.0, 1 - sinT * sinT));
            double least = (cosT * cosSlack - sinT * sinSlack) * d;
            // Written whether kept or not, the count moving on for those kept: the rays
            // kept follow no pattern a branch could learn.
            uint32_t kept = 0, k = 0;
            const __m128d vx = _mm_set1_pd(v[0]), vy = _mm_set1_pd(v[1]), vz = _mm_set1_pd(v[2]);
            const __m128d floor = _mm_set1_pd(least);
            for (; k + 1 < count; k += 2)
            {
              int below = _mm_movemask_pd(_mm_cmplt_pd(dots(in[k], in[k + 1], vx, vy, vz), floor));
              out[kept] = in[k];
              kept += !(below & 1);
              out[kept] = in[k + 1];
              kept += !(below & 2);
            }
            if (k < count)
            {
              const double *u = rays[in[k]].u;
              out[kept] = in[k];
              kept += !(u[0] * v[0] + u[1] * v[1] + u[2] * v[2] < least);
            }
            return kept;
          },
          [&](int32_t q, const uint16_t *list, uint32_t count) {
            if (q == i || gone[size_t(q)]) return false;
            const auto &pq = _pos[size_t(q)];
            double v[3] = {pq[0] - pi[0], pq[1] - pi[1], pq[2] - pi[2]};
            double square = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
            if (!(square > 0)) return false;
            double least = 0.9989 * std::sqrt(square);
            // Most points lie in no ray's cone: one pass without a branch tells. A ray's
            // own kept point lies behind i along it, never in its cone.
            const __m128d vx = _mm_set1_pd(v[0]), vy = _mm_set1_pd(v[1]), vz = _mm_set1_pd(v[2]);
            __m128d tops = _mm_set1_pd(-INFINITY);
            uint32_t k = 0;
            for (; k + 1 < count; k += 2) tops = _mm_max_pd(dots(list[k], list[k + 1], vx, vy, vz), tops);
            double top = std::max(_mm_cvtsd_f64(tops), _mm_cvtsd_f64(_mm_unpackhi_pd(tops, tops)));
            if (k < count)
            {
              const double *u = rays[list[k]].u;
              top = std::max(top, u[0] * v[0] + u[1] * v[1] + u[2] * v[2]);
            }
            if (top < least) return false;
            for (k = 0; k < count; ++k)
            {
              const Ray &ray = rays[list[k]];
              if (q == ray.s || (ray.u[0] * v[0] + ray.u[1] * v[1] + ray.u[2] * v[2]) < least) continue;
              if (Pair(i, ray.s, q))
              {
                hit = &ray;
                return true;
              }
            }
            return false;
          });
      if (hit)
      {
        _partnerDepth = _recent.size() - 1 - hit->at;
        _keptRaysWide |= _partnerDepth >= KeptRaysFew && _partnerDepth < KeptRaysMany;
        Used(hit->at);
        return 1;
      }
    }
    return -1;
  }

  // KeptPartner over the KeptTried kept points that served last; where the last search
  // found its partner among the few that served last, those go first on their own, their
  // walk being the cheaper for the fewer cones.
  int32_t RecentPartner(int32_t i, const std::vector<uint8_t> &gone)
  {
    if (!_partnerNear)
    {
      int32_t found = KeptPartner(i, gone, KeptTried);
      _partnerNear = found == 1 && _partnerDepth < KeptFirst;
      return found;
    }
    if (KeptPartner(i, gone, KeptFirst) == 1) return 1;
    _partnerNear = false;
    return KeptPartner(i, gone, KeptTried, KeptFirst);
  }

  // The kept points in the order they last served, the latest last: neighbouring points
  // mostly share a partner.
  void Used(size_t at) { std::rotate(_recent.begin() + ptrdiff_t(at), _recent.begin() + ptrdiff_t(at) + 1, _recent.end()); }
  void SyncKept(const std::vector<int32_t> &kept)
  {
    for (; _synced < kept.size(); ++_synced) _recent.push_back(kept[_synced]);
  }

  // 1 between, 0 not, -1 undecided (the caller runs the plain search). gone is by
  // local index; kept lists the points before i that were kept, by local index. The
  // points are asked in order, each once, and gone marks only points asked before.
  //
  // The pair that served last is tried first, shifted with the point: where points
  // come in the order of rings or rows, the next point lies between the points as many
  // places after it (or the same kept point before it) as the last one did. Any pair
  // that passes the float test settles the point, whatever found it. Pairs that served
  // before the last seldom serve again, and each would cost a float test for every
  // point that goes on to the search: PatternsKept of them are kept.
  static constexpr size_t PatternsKept = 1;
  int32_t IsBetween(int32_t i, const std::vector<uint8_t> &gone, const std::vector<int32_t> &kept)
  {
    int32_t count = int32_t(_pos.size());
    // The points asked before are settled: those gone leave the tree's walks.
    for (; _dropped < i; ++_dropped)
      if (gone[size_t(_dropped)]) _tree->Drop(_dropped), LeaveCell(_dropped);
    auto partner = [&](int32_t value, bool before) {
      int32_t q = before ? value : i + value;
      return q >= 0 && q < count && q != i && !gone[size_t(q)] ? q : -1;
    };
    for (size_t k = 0; k < _patterns.size(); ++k)
    {
      const Pattern &pattern = _patterns[k];
      int32_t p = partner(pattern.p, pattern.pBefore), q = partner(pattern.q, pattern.qBefore);
      if (p < 0 || q < 0 || p == q || !Pair(i, p, q)) continue;
      std::rotate(_patterns.begin(), _patterns.begin() + ptrdiff_t(k), _patterns.begin() + ptrdiff_t(k) + 1);
      return 1;
    }
    int32_t found = Search(i, gone, kept);
    if (found == 1)
    {
      // Points before i are kept points and stay where they are; those after it move
      // with it.
      Pattern pattern;
      pattern.pBefore = _witness[0] < i, pattern.qBefore = _witness[1] < i;
      pattern.p = pattern.pBefore ? _witness[0] : _witness[0] - i;
      pattern.q = pattern.qBefore ? _witness[1] : _witness[1] - i;
      if (_patterns.size() < PatternsKept) _patterns.push_back(pattern);
      else _patterns.back() = pattern;
      std::rotate(_patterns.begin(), _patterns.end() - 1, _patterns.end());
    }
    return found;
  }

private:
  struct Pattern
  {
    int32_t p = 0, q = 0;
    bool pBefore = false, qBefore = false;
  };
  std::vector<Pattern> _patterns;
  int32_t _witness[2] = {-1, -1};

  // The bound across the direction from the middle over the block of cells around the
  // point alone: 1 between, 0 not, -1 undecided. Every point outside the block is at
  // least the block's inner margin away, so its elevation is at most what the farthest
  // point from the middle allows at that distance; where that lies below the floor set
  // by the highest point, every pair that may pass lies in the block. On a round
  // surface the points within a cell or two of a point decide it, found without a walk
  // of the tree.
  int32_t BlockBound(int32_t i, const std::vector<uint8_t> &gone)
  {
    const auto &pi = _pos[size_t(i)];
    double up[3] = {pi[0] - _middle[0], pi[1] - _middle[1], pi[2] - _middle[2]};
    double size = std::sqrt(up[0] * up[0] + up[1] * up[1] + up[2] * up[2]);
    if (!(size > 0)) return -1;
    const int32_t c[3] = {CellAt(pi, 0), CellAt(pi, 1), CellAt(pi, 2)};
    int32_t from[3], to[3];
    // The distance to the nearest point outside the block of cells within ring of the
    // point's: a point in a cell past it on some side is at least the gap to that side
    // away. Sides at the grid's ends have no points past them (the grid spans all
    // points; those clamped into its last cells lie further still).
    auto outsideBound = [&](int32_t ring) -> double {
      double margin = INFINITY;
      for (int a = 0; a < 3; ++a)
      {
        from[a] = std::max(c[a] - ring, 0), to[a] = std::min(c[a] + ring, _dims[a] - 1);
        if (from[a] > 0) margin = std::min(margin, pi[a] - (_origin[a] + from[a] * _cell));
        if (to[a] < _dims[a] - 1) margin = std::min(margin, _origin[a] + (to[a] + 1) * _cell - pi[a]);
      }
      if (std::isinf(margin)) return -INFINITY;
      margin = margin * (1 - 1e-9) - 1e-12 * (std::fabs(_origin[0]) + std::fabs(_origin[1]) + std::fabs(_origin[2]) + _cell);
      if (!(margin > 0)) return INFINITY;
      return ElevationWithinReach(size, _reach, margin);
    };
    // The floor is at most -(0.045 + outside): outside must lie below it. The block of
    // the next ring where that of the first is too near.
    double outside = outsideBound(1);
    if (!(outside < -0.0226)) outside = outsideBound(2);
    if (!(outside < -0.0226)) return -1;
    for (double &v : up) v /= size;
    _high.clear();
    _beside.clear();
    double highest = outside;
    const __m128d ix = _mm_set1_pd(pi[0]), iy = _mm_set1_pd(pi[1]), iz = _mm_set1_pd(pi[2]);
    const __m128d u0 = _mm_set1_pd(up[0]), u1 = _mm_set1_pd(up[1]), u2 = _mm_set1_pd(up[2]);
    for (int32_t z = from[2]; z <= to[2]; ++z)
      for (int32_t y = from[1]; y <= to[1]; ++y)
        for (int32_t x = from[0]; x <= to[0]; ++x)
        {
          int32_t cell = CellIndex(x, y, z);
          // The same sums two points at a time (the positions have one more past the
          // last, never a point's), told one after the other.
          for (int32_t k = _cellStart[size_t(cell)], end = _cellLive[size_t(cell)]; k < end; k += 2)
          {
            const double *p0 = _cellPos[size_t(k)].data(), *p1 = _cellPos[size_t(k) + 1].data();
            __m128d xy0 = _mm_loadu_pd(p0), xy1 = _mm_loadu_pd(p1);
            __m128d vx = _mm_sub_pd(_mm_unpacklo_pd(xy0, xy1), ix), vy = _mm_sub_pd(_mm_unpackhi_pd(xy0, xy1), iy);
            __m128d vz = _mm_sub_pd(_mm_loadh_pd(_mm_load_sd(p0 + 2), p1 + 2), iz);
            __m128d squares = _mm_add_pd(_mm_add_pd(_mm_mul_pd(vx, vx), _mm_mul_pd(vy, vy)), _mm_mul_pd(vz, vz));
            __m128d dots = _mm_add_pd(_mm_add_pd(_mm_mul_pd(u0, vx), _mm_mul_pd(u1, vy)), _mm_mul_pd(u2, vz));
            __m128d es = _mm_div_pd(dots, _mm_sqrt_pd(squares));
            // False where the point settles nothing.
            auto settles = [&](int32_t at, double square, double e) {
              int32_t q = _cellPoints[size_t(at)];
              if (q == i || gone[size_t(q)]) return false;
              // A leg the float test reads with lost precision: the other searches decide.
              // A point at i's own place has a zero leg, so only such short legs need
              // that asked (the positions are finite).
              if (square < 2e-15) return !SamePlace(_cellPos[size_t(at)], pi);
              // The floor, falling as the highest rises, is seen to reach the bound outside.
              if (e > highest && !(outside < -(0.045 + (highest = e)) - 1e-9)) return true;
              _beside.push_back({e, q});
              return false;
            };
            if (settles(k, _mm_cvtsd_f64(squares), _mm_cvtsd_f64(es))) return -1;
            if (k + 1 < end && settles(k + 1, _mm_cvtsd_f64(_mm_unpackhi_pd(squares, squares)), _mm_cvtsd_f64(_mm_unpackhi_pd(es, es))))
              return -1;
          }
        }
    if (highest > 0.5) return -1;
    double floor = -(0.045 + highest) - 1e-9;
    if (!(outside < floor)) return -1;
    // Each is written and counted only where it holds, which the branch predictor could
    // not guess.
    _high.resize(_beside.size());
    size_t kept = 0;
    for (const auto &[e, q] : _beside) _high[kept] = q, kept += e >= floor;
    _high.resize(kept);
    return PairsAmongHigh(i, up);
  }

  // The bound across a direction up: 1 between, 0 not, -1 undecided. over is set when
  // more than budget points were looked at. up is made a unit vector here; radial says
  // it is the direction from the middle, whose length then is |i - m|.
  // Across the direction from the middle m, a point q at distance d from i with
  // |q - m| <= reach has (q - i) . up = (|q - m|^2 - |i - m|^2 - d^2) / (2 |i - m|): its
  // elevation is at most (reach^2 - |i - m|^2 - d^2) / (2 |i - m| d), a far tighter
  // bound than the box's for points on a round surface.
  int32_t Bound(int32_t i, const std::vector<uint8_t> &gone, double (&up)[3], bool radial, size_t budget, bool &over)
  {
    const auto &pi = _pos[size_t(i)];
    auto usable = [&](int32_t q) { return q != i && !gone[size_t(q)] && !SamePlace(_pos[size_t(q)], pi); };
    size_t looked = 0;
    over = false;
    double size = std::sqrt(up[0] * up[0] + up[1] * up[1] + up[2] * up[2]);
    if (!(size > 0)) return -1;
    for (double &v : up) v /= size;
    auto boxBound = [&](const double *lo, const double *hi, double reach) {
      if (!radial) return ElevationBound(up, pi, lo, hi);
      BoxSeen seen(pi, lo, hi);
      if (seen.Inside()) return 1.0;
      return std::min(seen.Bound(up), ElevationWithinReach(size, reach, seen.NearRoot()));
    };
    // The points around start the search for the highest with a good floor.
    double highest = -INFINITY;
    for (const auto &[d, q] : _around)
    {
      double l;
      highest = std::max(highest, Elevation(up, pi, _pos[size_t(q)], l));
    }
    _tree->Walk(
        [&](const double *lo, const double *hi, double reach) {
          return over || highest > 0.5 || boxBound(lo, hi, reach) <= highest;
        },
        [&](int32_t q) {
          over |= ++looked > budget;
          if (!usable(q)) return;
          double l;
          highest = std::max(highest, Elevation(up, pi, _pos[size_t(q)], l));
        });
    if (over || highest > 0.5) return -1;
    double floor = -(0.045 + highest) - 1e-9;
    _high.clear();
    bool tooMany = false;
    // A sixteenth of the budget for the points paired up: the walk ends as soon as more
    // are found, the answer being undecided then.
    const size_t most = std::min<size_t>(2000, budget / 16);
    _tree->Walk([&](const double *lo, const double *hi, double reach) { return over || tooMany || boxBound(lo, hi, reach) < floor; },
                [&](int32_t q) {
                  over |= ++looked > budget;
                  if (!usable(q)) return;
                  double l;
                  if (Elevation(up, pi, _pos[size_t(q)], l) >= floor) _high.push_back(q);
                  tooMany = _high.size() > most;
                });
    over |= _high.size() > budget / 16;
    if (over || tooMany) return -1;
    return PairsAmongHigh(i, up);
  }

  // The tree's walk, passing over the boxes of points numbered up to after alone where
  // after is a point number.
  template <class Prune, class Visit>
  void WalkAfter(int32_t after, Prune &&prune, Visit &&visit)
  {
    if (after < 0) return _tree->Walk(prune, visit);
    _tree->NumberLast();
    _tree->Walk([&](const double *lo, const double *hi, double, int32_t last) { return last <= after || prune(lo, hi); },
                visit);
  }

  // Whether two of the points in _high pass the float test at i: 1, else 0. up is a
  // unit vector.
  int32_t PairsAmongHigh(int32_t i, const double (&up)[3])
  {
    const auto &pi = _pos[size_t(i)];
    auto opposite = [&](int32_t p, int32_t q) { return Pair(i, p, q); };
    // Unit directions in double first: the float test's cosine is within 1e-6 of
    // theirs, so pairs above -0.9989 cannot pass it.
    auto unit = [&](size_t a, double &x, double &y, double &z) {
      const auto &q = _pos[size_t(_high[a])];
      double v[3] = {q[0] - pi[0], q[1] - pi[1], q[2] - pi[2]};
      double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
      x = v[0] / length, y = v[1] / length, z = v[2] / length;
    };
    // The directions coordinate by coordinate, with one more, never a partner, for the
    // second lane past the last; few points write them there at once.
    double ux[66], uy[66], uz[66];
    size_t count = _high.size();
    if (count <= 64)
      for (size_t a = 0; a < count; ++a) unit(a, ux[a], uy[a], uz[a]);
    else
    {
      _unit.resize(count);
      for (size_t a = 0; a < count; ++a) unit(a, _unit[a][0], _unit[a][1], _unit[a][2]);
      KeepOppositeElevations(up);
      count = _high.size();
      if (count <= 64)
        for (size_t a = 0; a < count; ++a) ux[a] = _unit[a][0], uy[a] = _unit[a][1], uz[a] = _unit[a][2];
    }
    if (count <= 64)
    {
      // The same sums two partners at a time; the pairs that may pass still go to the
      // float test in the same order.
      ux[count] = uy[count] = uz[count] = 0;
      const __m128d limit = _mm_set1_pd(-0.9989);
      for (size_t a = 0; a < count; ++a)
      {
        __m128d x0 = _mm_set1_pd(ux[a]), x1 = _mm_set1_pd(uy[a]), x2 = _mm_set1_pd(uz[a]);
        for (size_t b = a + 1; b < count; b += 2)
        {
          __m128d dot = _mm_add_pd(_mm_add_pd(_mm_mul_pd(x0, _mm_loadu_pd(ux + b)), _mm_mul_pd(x1, _mm_loadu_pd(uy + b))),
                                   _mm_mul_pd(x2, _mm_loadu_pd(uz + b)));
          // Not above the limit: below it, or not a number.
          int bits = _mm_movemask_pd(_mm_cmpngt_pd(dot, limit));
          if (bits == 0) continue;
          if ((bits & 1) && opposite(_high[a], _high[b])) return 1;
          if ((bits & 2) && b + 1 < count && opposite(_high[a], _high[b + 1])) return 1;
        }
      }
      return 0;
    }
    _opposite.Clear();
    for (size_t a = 0; a < _high.size(); ++a) _opposite.Add(_unit[a][0], _unit[a][1], _unit[a][2], _high[a]);
    return _opposite.Find(opposite) ? 1 : 0;
  }

  // Leaves out of _high (and _unit) the points that no other point there can pair with
  // for their elevations across up. A pair that passes has |d1 + d2| <= 0.0469 for its
  // unit directions, so their elevations e (sines, across up) sum to within 0.0469 of 0,
  // and where both lie at least 60 degrees off up, their directions across up are within
  // 2 asin(0.0469) < 0.094 radians of opposite. So the directions are sorted by their
  // angle around up into buckets, with the least and the largest elevation of each; the
  // steep ones (within 60 degrees of up or of -up) go with every angle. A point is left
  // out when its elevation lies outside what the buckets opposite it allow. Where the
  // points rise (or fall) on every side, as around a pit or a peak of a terrain, or lie
  // on one side only, as along its rim, that leaves few.
  void KeepOppositeElevations(const double (&up)[3])
  {
    constexpr int32_t Buckets = 128;
    // The angle as a diamond angle in [0, 4): it changes by at most as much as the
    // angle does, and turns by 2 with the direction. 0.094 radians with room for the
    // rounding span less than 4 buckets of 4 / 128 either way, and two points in
    // buckets one more apart.
    constexpr int32_t Reach = 5;
    constexpr double Sum = 0.0469 + 1e-6;
    double a[3], b[3];
    {
      int axis = std::fabs(up[0]) < 0.6 ? 0 : std::fabs(up[1]) < 0.6 ? 1 : 2;
      double helper[3] = {0, 0, 0};
      helper[axis] = 1;
      a[0] = helper[1] * up[2] - helper[2] * up[1], a[1] = helper[2] * up[0] - helper[0] * up[2],
      a[2] = helper[0] * up[1] - helper[1] * up[0];
      double size = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
      if (!(size > 0.5)) return;
      for (double &c : a) c /= size;
      b[0] = up[1] * a[2] - up[2] * a[1], b[1] = up[2] * a[0] - up[0] * a[2], b[2] = up[0] * a[1] - up[1] * a[0];
    }
    double least[Buckets], most[Buckets];
    std::fill(least, least + Buckets, INFINITY), std::fill(most, most + Buckets, -INFINITY);
    double steepLeast = INFINITY, steepMost = -INFINITY;
    _bucketOf.resize(_high.size());
    _elevation.resize(_high.size());
    for (size_t k = 0; k < _high.size(); ++k)
    {
      const auto &u = _unit[k];
      double e = up[0] * u[0] + up[1] * u[1] + up[2] * u[2];
      double x = a[0] * u[0] + a[1] * u[1] + a[2] * u[2], y = b[0] * u[0] + b[1] * u[1] + b[2] * u[2];
      _elevation[k] = e;
      // Within 60 degrees of up or -up, with room for the rounding.
      if (!(x * x + y * y >= 0.26))
      {
        _bucketOf[k] = -1;
        steepLeast = std::min(steepLeast, e), steepMost = std::max(steepMost, e);
        continue;
      }
      double turn = y / (std::fabs(x) + std::fabs(y));
      double diamond = x < 0 ? 2 - turn : y < 0 ? 4 + turn : turn;
      int32_t bucket = std::clamp(int32_t(diamond * (Buckets / 4)), 0, Buckets - 1);
      _bucketOf[k] = bucket;
      least[bucket] = std::min(least[bucket], e), most[bucket] = std::max(most[bucket], e);
    }
    // Per bucket the least and largest elevation of the points that may lie opposite.
    // The buckets laid out twice over, so that the ones opposite are read without
    // wrapping round.
    double leastTwice[2 * Buckets], mostTwice[2 * Buckets];
    std::copy(least, least + Buckets, leastTwice), std::copy(least, least + Buckets, leastTwice + Buckets);
    std::copy(most, most + Buckets, mostTwice), std::copy(most, most + Buckets, mostTwice + Buckets);
    double lowOpposite[Buckets], highOpposite[Buckets];
    for (int32_t k = 0; k < Buckets; ++k)
    {
      double low = steepLeast, high = steepMost;
      const double *leastAt = leastTwice + (k + Buckets / 2 - Reach), *mostAt = mostTwice + (k + Buckets / 2 - Reach);
      for (int32_t d = 0; d <= 2 * Reach; ++d) low = std::min(low, leastAt[d]), high = std::max(high, mostAt[d]);
      lowOpposite[k] = low, highOpposite[k] = high;
    }
    size_t kept = 0;
    for (size_t k = 0; k < _high.size(); ++k)
    {
      int32_t bucket = _bucketOf[k];
      double e = _elevation[k];
      if (bucket >= 0 && !(e <= Sum - lowOpposite[bucket] && e >= -Sum - highOpposite[bucket])) continue;
      _high[kept] = _high[k], _unit[kept] = _unit[k];
      ++kept;
    }
    _high.resize(kept), _unit.resize(kept);
  }

  // The bound across several directions at once: a pair the float test accepts has
  // both its points at least the floor of every direction high, so only the points
  // high enough across all of them are paired up (20000 at most, as the plain search
  // costs less beyond). The directions are unit vectors; those whose highest point is
  // over 0.12 are left out (the walk for one ends as soon as a point that high is
  // found: any set of directions gives a bound, and the steep ones add little to it).
  // 1 between, 0 not, -1 undecided; over as for Bound.
  int32_t MultiBound(int32_t i, const std::vector<uint8_t> &gone, const std::vector<std::array<double, 3>> &ups,
                     size_t budget, bool &over, int32_t after = -1)
  {
    const auto &pi = _pos[size_t(i)];
    auto usable = [&](int32_t q) { return q > after && q != i && !gone[size_t(q)] && !SamePlace(_pos[size_t(q)], pi); };
    size_t looked = 0;
    over = false;
    double floors[12];
    double dirs[12][3];
    int count = 0;
    // The highest of the usable points after i across the unit direction up, from the
    // highest known so far; the walk ends once that is over 0.12 (the direction is then
    // left out).
    auto highestAfter = [&](const double (&up)[3], double highest) {
      WalkAfter(
          after,
          [&](const double *lo, const double *hi) {
            return over || highest > 0.12 || ElevationBound(up, pi, lo, hi) <= highest;
          },
          [&](int32_t q) {
            over |= ++looked > budget;
            if (!usable(q)) return;
            double l;
            highest = std::max(highest, Elevation(up, pi, _pos[size_t(q)], l));
          });
      return highest;
    };
    // The unit directions to the points around that count, worked out once for all the
    // directions: they start each search for the highest.
    _aroundUnit.clear();
    for (const auto &[d, q] : _around)
      if (q > after)
      {
        const auto &pq = _pos[size_t(q)];
        double v[3] = {pq[0] - pi[0], pq[1] - pi[1], pq[2] - pi[2]};
        double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        _aroundUnit.push_back({v[0] / length, v[1] / length, v[2] / length});
      }
    // First the direction the points around lie lowest across, on its own: where the
    // points high enough across it are few, as across the rows after a point of a
    // terrain, they settle the point without the walks for the other directions.
    if (!ups.empty() && !_aroundUnit.empty())
    {
      size_t best = 0;
      double bestHighest = INFINITY;
      for (size_t at = 0; at < ups.size(); ++at)
      {
        const auto &u = ups[at];
        double highest = -INFINITY;
        for (const auto &w : _aroundUnit) highest = std::max(highest, u[0] * w[0] + u[1] * w[1] + u[2] * w[2]);
        if (highest < bestHighest) bestHighest = highest, best = at;
      }
      const double up[3] = {ups[best][0], ups[best][1], ups[best][2]};
      double highest = bestHighest;
      if (highest <= 0.12) highest = highestAfter(up, highest);
      if (over) return -1;
      if (highest <= 0.12)
      {
        double floor = -(0.045 + highest) - 1e-9;
        _high.clear();
        bool tooMany = false;
        WalkAfter(
            after,
            [&](const double *lo, const double *hi) { return over || tooMany || ElevationBound(up, pi, lo, hi) < floor; },
            [&](int32_t q) {
              if (tooMany) return;
              over |= ++looked > budget;
              if (!usable(q)) return;
              double l;
              if (Elevation(up, pi, _pos[size_t(q)], l) >= floor) _high.push_back(q);
              tooMany = _high.size() > SingleMost;
            });
        if (over) return -1;
        if (!tooMany) return PairsAmongHigh(i, up);
      }
    }
    for (size_t at = 0; at < ups.size(); ++at)
    {
      if (count == 12) break;
      const auto &u = ups[at];
      // A direction all but equal to one before adds next to nothing to it: any set of
      // directions gives a bound.
      bool same = false;
      for (size_t before = 0; before < at && !same; ++before)
        same = u[0] * ups[before][0] + u[1] * ups[before][1] + u[2] * ups[before][2] > 0.9999;
      if (same) continue;
      double up[3] = {u[0], u[1], u[2]};
      double highest = -INFINITY;
      for (const auto &w : _aroundUnit) highest = std::max(highest, up[0] * w[0] + up[1] * w[1] + up[2] * w[2]);
      highest = highestAfter(up, highest);
      if (over) return -1;
      if (highest > 0.12) continue;
      for (int a = 0; a < 3; ++a) dirs[count][a] = up[a];
      floors[count++] = -(0.045 + highest) - 1e-9;
    }
    if (count == 0) return -1;
    // The highest floors first: they rule out the most.
    for (int a = 1; a < count; ++a)
      for (int b = a; b > 0 && floors[b] > floors[b - 1]; --b)
      {
        std::swap(floors[b], floors[b - 1]);
        for (int c = 0; c < 3; ++c) std::swap(dirs[b][c], dirs[b - 1][c]);
      }
    // Room for all the points the walk may keep, written in place; it is made once.
    constexpr size_t MostHigh = 20000;
    // No more points than there are can be kept.
    size_t roomSize = std::min(MostHigh, _pos.size()) + 1;
    if (_highRoom.size() < roomSize) _highRoom.resize(roomSize);
    int32_t *room = _highRoom.data();
    size_t high = 0;
    bool tooMany = false;
    WalkAfter(
        after,
        [&](const double *lo, const double *hi) {
          if (over || tooMany) return true;
          // A box holding the point has the bound 1, above every floor.
          BoxSeen seen(pi, lo, hi);
          if (seen.Inside()) return false;
          for (int k = 0; k < count; ++k)
            if (seen.Bound(dirs[k]) < floors[k]) return true;
          return false;
        },
        [&](int32_t q) {
          // The rest of a leaf is still visited once there are too many.
          if (tooMany) return;
          over |= ++looked > budget;
          if (!usable(q)) return;
          const auto &pq = _pos[size_t(q)];
          double v[3] = {pq[0] - pi[0], pq[1] - pi[1], pq[2] - pi[2]};
          // Against the floor times the length rather than the elevation against the
          // floor: the floors' slack covers the rounding either way.
          double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
          for (int k = 0; k < count; ++k)
            if (dirs[k][0] * v[0] + dirs[k][1] * v[1] + dirs[k][2] * v[2] < floors[k] * length) return;
          room[high++] = q;
          tooMany = high > MostHigh;
        });
    _high.assign(room, room + high);
    if (over || tooMany) return -1;
    return PairsAmongHigh(i, dirs[0]);
  }

  // The unit eigenvector of the symmetric matrix m with the least eigenvalue, turned to
  // the side of hint: the eigenvalues by the trigonometric form, the vector as the
  // longest cross product of two rows of m - least I. Falls back to hint.
  static void LeastDirection(const double (&m)[3][3], const double (&hint)[3], double (&out)[3])
  {
    for (int a = 0; a < 3; ++a) out[a] = hint[a];
    double off = m[0][1] * m[0][1] + m[0][2] * m[0][2] + m[1][2] * m[1][2];
    double q = (m[0][0] + m[1][1] + m[2][2]) / 3;
    double p2 = (m[0][0] - q) * (m[0][0] - q) + (m[1][1] - q) * (m[1][1] - q) + (m[2][2] - q) * (m[2][2] - q) + 2 * off;
    double p = std::sqrt(p2 / 6);
    if (!(p > 0)) return;
    double b[3][3];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) b[r][c] = (m[r][c] - (r == c ? q : 0)) / p;
    double det = b[0][0] * (b[1][1] * b[2][2] - b[1][2] * b[2][1]) - b[0][1] * (b[1][0] * b[2][2] - b[1][2] * b[2][0]) +
                 b[0][2] * (b[1][0] * b[2][1] - b[1][1] * b[2][0]);
    double phi = std::acos(std::clamp(det / 2, -1.0, 1.0)) / 3;
    double least = q + 2 * p * std::cos(phi + 2.0943951023931957);
    double rows[3][3];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) rows[r][c] = m[r][c] - (r == c ? least : 0);
    double best = 0, v[3] = {0, 0, 0};
    for (int r = 0; r < 3; ++r)
    {
      const double *x = rows[r], *y = rows[(r + 1) % 3];
      double c[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
      double size = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
      if (size > best) best = size, v[0] = c[0], v[1] = c[1], v[2] = c[2];
    }
    if (!(best > 0) || !std::isfinite(best)) return;
    double sign = v[0] * hint[0] + v[1] * hint[1] + v[2] * hint[2] < 0 ? -1 : 1;
    for (int a = 0; a < 3; ++a) out[a] = sign * v[a];
  }

  int32_t Search(int32_t i, const std::vector<uint8_t> &gone, const std::vector<int32_t> &kept)
  {
    const auto &pi = _pos[size_t(i)];
    auto usable = [&](int32_t q) { return q != i && !gone[size_t(q)] && !SamePlace(_pos[size_t(q)], pi); };
    int32_t cx = CellAt(pi, 0), cy = CellAt(pi, 1), cz = CellAt(pi, 2);
    // For each, the points in the cells along the ray opposite it.
    auto rays = [&](const std::vector<std::pair<double, int32_t>> &from, size_t count) {
      for (size_t t = 0; t < count && t < from.size(); ++t)
        if (OnRayBeyond(i, from[t].second, gone)) return true;
      return false;
    };
    // The points in the point's own cell and the six beside it: most points lie between
    // two others found by the rays from those. Gathered when first needed: the searches
    // that may go before them often settle the point.
    auto besideRays = [&] {
      _beside.clear();
      const int32_t beside[7][3] = {{0, 0, 0}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
      for (const auto &o : beside)
      {
        int32_t x = cx + o[0], y = cy + o[1], z = cz + o[2];
        if (x < 0 || y < 0 || z < 0 || x >= _dims[0] || y >= _dims[1] || z >= _dims[2]) continue;
        int32_t c = CellIndex(x, y, z);
        for (int32_t k = _cellStart[size_t(c)]; k < _cellLive[size_t(c)]; ++k)
          if (int32_t q = _cellPoints[size_t(k)]; q != i && !gone[size_t(q)] && !SamePlace(_cellPos[size_t(k)], pi))
            _beside.push_back({0.0, q});
      }
      return rays(_beside, 6);
    };
    // The rays from the kept points that served last go first where they served last.
    SyncKept(kept);
    // On a round surface the block of cells around settles the point at once; elsewhere
    // its bound is seen to fall short before any point is looked at.
    // Where it settled none of the last points, it is tried for one point in a few only.
    if (_blockMisses < BlockMissesMost || (_blockMisses - BlockMissesMost) % BlockProbe == BlockProbe - 1)
    {
      if (int32_t found = BlockBound(i, gone); found >= 0)
      {
        _blockMisses = 0;
        return found;
      }
    }
    ++_blockMisses;
    // Along each ray, the cells from the one before where it last met a point go first,
    // then those nearer: from one point to the next the point met moves little, and the
    // cells nearer seldom hold one. The rays of a few kept points are tried, of more
    // while partners are found further back among them (see _keptRaysWide).
    auto keptRays = [&] {
      size_t count = _keptRaysWide ? KeptRaysMany : KeptRaysFew;
      for (size_t at = _recent.size(); at-- > _recent.size() - std::min<size_t>(_recent.size(), count);)
      {
        int32_t s = _recent[at], &last = _rayHit[size_t(s)], start = std::max(0, last - 1), hit = 0;
        if (OnRayBeyond(i, s, gone, start, 64, hit) || (start > 0 && OnRayBeyond(i, s, gone, 0, start, hit)))
        {
          last = hit;
          _keptRaysWide |= _recent.size() - 1 - at >= KeptRaysFew;
          Used(at);
          return true;
        }
        last = 0;
      }
      _keptRaysWide = false;
      return false;
    };
    bool keptTried = false;
    if (_keptRaysFirst)
    {
      if (keptRays()) return 1;
      keptTried = true;
    }
    // Where the cones from the kept points settled the last points, they go first.
    bool partnerTried = false;
    if (_partnerRun >= PartnerRunFirst)
    {
      if (RecentPartner(i, gone) == 1)
      {
        ++_partnerRun;
        return 1;
      }
      partnerTried = true;
    }
    // Any other search that settles the point ends the run.
    const int32_t partnerRun = _partnerRun;
    _partnerRun = 0;
    // Where the bound across the direction from the middle settled the last points, it
    // goes before the rays from the points beside: on a round surface most points are
    // kept, and those rays find nothing there.
    const bool radialFirst = _radialRun >= RadialRunFirst;
    bool besideTried = !radialFirst;
    if (besideTried && besideRays())
    {
      _keptRaysFirst = false;
      return 1;
    }
    // The usable points of the 27 cells around. A zero leg has no angle, and a leg the
    // float test reads with lost precision leaves the point to the plain search but for
    // the rays below.
    _around.clear();
    bool shortLeg = false;
    double spread[3][3] = {}, side[3] = {0, 0, 0};
    for (int32_t z = std::max(cz - 1, 0); z <= std::min(cz + 1, _dims[2] - 1); ++z)
      for (int32_t y = std::max(cy - 1, 0); y <= std::min(cy + 1, _dims[1] - 1); ++y)
        for (int32_t x = std::max(cx - 1, 0); x <= std::min(cx + 1, _dims[0] - 1); ++x)
        {
          int32_t c = CellIndex(x, y, z);
          for (int32_t k = _cellStart[size_t(c)]; k < _cellStart[size_t(c) + 1]; ++k)
          {
            int32_t q = _cellPoints[size_t(k)];
            const auto &pq = _cellPos[size_t(k)];
            if (SamePlace(pq, pi)) continue;
            // The plane through the point fitted to all the points within a cell of
            // it, gone or not, as those still there lie mostly on one side of it.
            double v[3] = {pq[0] - pi[0], pq[1] - pi[1], pq[2] - pi[2]};
            double d = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
            if (d <= _cell * _cell)
              for (int a = 0; a < 3; ++a)
              {
                side[a] -= v[a];
                for (int b = 0; b < 3; ++b) spread[a][b] += v[a] * v[b];
              }
            if (gone[size_t(q)]) continue;
            shortLeg |= d < 2e-15;
            _around.push_back({d, q});
          }
        }
    // The bound across the direction from the middle (below) settles most of the other
    // points on a round surface either way at little cost: first with a few thousand
    // points looked at, at most.
    bool radialAgain = false;
    auto radialBound = [&](size_t budget) {
      double up[3] = {pi[0] - _middle[0], pi[1] - _middle[1], pi[2] - _middle[2]};
      bool over = false;
      int32_t found = Bound(i, gone, up, true, budget, over);
      radialAgain = over;
      return found;
    };
    bool radialTried = false;
    if (radialFirst && !shortLeg)
    {
      radialTried = true;
      if (int32_t found = radialBound(4096); found >= 0)
      {
        // A point found between two others the rays from the points beside may have
        // found at less cost: they go first again for the next point.
        _radialRun = found == 0 ? _radialRun + 1 : 0;
        return found;
      }
    }
    const int32_t radialRun = _radialRun;
    _radialRun = 0;
    if (!besideTried && besideRays())
    {
      _keptRaysFirst = false;
      return 1;
    }
    // Then across the plane fitted to the points around, turned away from them (the
    // surface bends away from its normal there), else outwards.
    double normal[3];
    if (side[0] == 0 && side[1] == 0 && side[2] == 0)
      for (int a = 0; a < 3; ++a) side[a] = pi[a] - _middle[a];
    LeastDirection(spread, side, normal);
    if (double size = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]); size > 0)
      for (double &v : normal) v /= size;
    // The sum of the legs turns the normal out where the surface is round; where it is
    // near flat the sum may lean either way, and the other side is tried too. Only a
    // side the points around lie clearly below of: where they lie in the plane, as on a
    // flat side, the points in front of it are many and the search over them would be
    // wasted. Past the few thousand points the bound across several directions below
    // does better: it holds this one.
    auto normalBound = [&](size_t budget) {
      double below[2] = {-INFINITY, -INFINITY};
      for (const auto &[d, q] : _around)
      {
        double l, e = Elevation(normal, pi, _pos[size_t(q)], l);
        below[0] = std::max(below[0], e), below[1] = std::max(below[1], -e);
      }
      for (double sign : {1.0, -1.0})
      {
        if (!(below[sign > 0 ? 0 : 1] < -1e-3)) continue;
        double up[3] = {sign * normal[0], sign * normal[1], sign * normal[2]};
        bool over = false;
        int32_t found = Bound(i, gone, up, false, budget, over);
        if (found >= 0) return found;
      }
      return -1;
    };
    if (!shortLeg)
    {
      // Where it settled none of the last points, as inside a terrain, it is tried for
      // one point in a few only, until it settles one again.
      bool radialNow = !radialTried && (_radialMisses < RadialMissesMost || (_radialMisses - RadialMissesMost) % RadialProbe == RadialProbe - 1);
      if (int32_t found = radialNow ? radialBound(4096) : -1; found >= 0)
      {
        _radialRun = radialRun + 1;
        _radialMisses = 0;
        return found;
      }
      if (radialNow) ++_radialMisses;
      // Where it settled none of the last points, as on a noisy terrain, it is tried
      // for one point in a few only, until it settles one again: the bound across
      // several directions below holds this one.
      bool normalTried = _normalMisses < NormalMissesMost || (_normalMisses - NormalMissesMost) % NormalProbe == NormalProbe - 1;
      if (normalTried)
        if (int32_t found = normalBound(4096); found >= 0)
        {
          _normalMisses = 0;
          return found;
        }
      ++_normalMisses;
    }
    // Then the rays from the kept points that served last.
    if (!keptTried && keptRays())
    {
      _keptRaysFirst = true;
      return 1;
    }
    if (shortLeg) return -1;
    // Then from the nearest of the 27 cells; where they found none for the last points,
    // for one point in a few only.
    size_t tried = 0;
    if (_nearMisses < NearMissesMost || (_nearMisses - NearMissesMost) % NearProbe == NearProbe - 1)
    {
      tried = std::min<size_t>(_around.size(), 8);
      if (tried < _around.size()) std::nth_element(_around.begin(), _around.begin() + ptrdiff_t(tried), _around.end());
      if (rays(_around, tried))
      {
        _nearMisses = 0;
        return 1;
      }
    }
    ++_nearMisses;
    // The bound once more where the few thousand points were not enough.
    int32_t found = radialAgain ? radialBound(SIZE_MAX) : -1;
    if (found >= 0) return found;
    // Then the cones from the kept points that served last.
    if (!partnerTried && RecentPartner(i, gone) == 1)
    {
      _partnerRun = partnerRun + 1;
      return 1;
    }
    if (_around.empty()) return -1;
    // Away from the points around, one of the directions of the bound across several
    // below: where it alone would settle the point, that bound settles it too.
    double away[3] = {0, 0, 0};
    for (const auto &[d, q] : _around)
      for (int a = 0; a < 3; ++a) away[a] += pi[a] - _pos[size_t(q)][a];
    bool over = false;
    // Deep among the points after all: more of them, out to two cells away, are tried
    // before the plain search. Where they settled none of the last points that came
    // this far, as on a terrain, whose points here are mostly kept, they are tried for
    // one point in a few only, until they settle one again.
    bool ringTried = _ringMisses < RingMissesMost || (_ringMisses - RingMissesMost) % RingProbe == RingProbe - 1;
    ++_ringMisses;
    if (ringTried)
    {
      size_t more = std::min<size_t>(_around.size(), 64);
      if (more < _around.size()) std::nth_element(_around.begin() + ptrdiff_t(tried), _around.begin() + ptrdiff_t(more), _around.end());
      if (more > tried && rays(std::vector<std::pair<double, int32_t>>(_around.begin() + ptrdiff_t(tried), _around.begin() + ptrdiff_t(more)), more - tried))
      {
        _ringMisses = 0;
        return 1;
      }
      _around.clear();
      for (int32_t z = std::max(cz - 2, 0); z <= std::min(cz + 2, _dims[2] - 1); ++z)
        for (int32_t y = std::max(cy - 2, 0); y <= std::min(cy + 2, _dims[1] - 1); ++y)
          for (int32_t x = std::max(cx - 2, 0); x <= std::min(cx + 2, _dims[0] - 1); ++x)
          {
            if (std::abs(x - cx) < 2 && std::abs(y - cy) < 2 && std::abs(z - cz) < 2) continue;
            int32_t c = CellIndex(x, y, z);
            for (int32_t k = _cellStart[size_t(c)]; k < _cellLive[size_t(c)]; ++k)
              if (int32_t q = _cellPoints[size_t(k)]; usable(q)) _around.push_back({0.0, q});
          }
      if (rays(_around, 128))
      {
        _ringMisses = 0;
        return 1;
      }
    }
    // Last across all of those directions at once, and the axes: a point on the rim of
    // a terrain has many points in front of the plane across the rim and many in front
    // of the plane across its normal, but few in front of both.
    {
      std::vector<std::array<double, 3>> ups{{normal[0], normal[1], normal[2]}, {-normal[0], -normal[1], -normal[2]},
                                             {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
      for (const double *d : {side, away})
        if (double size = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]); size > 0)
          ups.push_back({d[0] / size, d[1] / size, d[2] / size});
      double radial[3] = {pi[0] - _middle[0], pi[1] - _middle[1], pi[2] - _middle[2]};
      if (double size = std::sqrt(radial[0] * radial[0] + radial[1] * radial[1] + radial[2] * radial[2]); size > 0)
        ups.push_back({radial[0] / size, radial[1] / size, radial[2] / size});
      // Where the kept points are few, the points after this one alone first: in the
      // order of rows they lie to one side of it, and the bound across that side leaves
      // few of them, where the kept points around the rim spoil every direction for the
      // bound over all points. The cones from every kept point then settle the pairs
      // with one of them: from those that served last they were searched already.
      if (_recent.size() <= SplitFirstMost && _recent.size() * SplitFirstShare <= _pos.size())
      {
        found = MultiBound(i, gone, ups, SIZE_MAX, over, i);
        if (found == 1) return 1;
        if (found == 0) return KeptPartner(i, gone, _recent.size(), KeptTried) == 1 ? 1 : 0;
      }
      found = MultiBound(i, gone, ups, SIZE_MAX, over);
      if (found >= 0) return found;
      // The points before this one that are still there are the kept points, all of
      // them in the list of kept points; where they are few, the cones from each of
      // them settle every pair with one of them, and the bound over the points after
      // this one alone (the kept points often lie above those across every direction)
      // settles the rest.
      if (_recent.size() <= SplitKeptMost && KeptPartner(i, gone, _recent.size(), KeptTried) == 1) return 1;
      if (_recent.size() <= SplitKeptMost) return MultiBound(i, gone, ups, SIZE_MAX, over, i);
    }
    return -1;
  }
};

// True when the points, seen along the unit vector line through pj, surround it with
// more than margin to spare: pj lies inside every edge of their convex outline across
// the line by more than margin. At most 32 points are looked at.
bool SurroundedAlong(const std::array<double, 3> &pj, const double (&line)[3], const std::array<double, 3> *points,
                     size_t n, double margin)
{
  // Two unit vectors across the line.
  double helper[3] = {0, 0, 0};
  helper[std::fabs(line[0]) < 0.6 ? 0 : std::fabs(line[1]) < 0.6 ? 1 : 2] = 1;
  double e1[3] = {helper[1] * line[2] - helper[2] * line[1], helper[2] * line[0] - helper[0] * line[2],
                  helper[0] * line[1] - helper[1] * line[0]};
  double n1 = std::sqrt(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]);
  for (double &c : e1) c /= n1;
  double e2[3] = {line[1] * e1[2] - line[2] * e1[1], line[2] * e1[0] - line[0] * e1[2], line[0] * e1[1] - line[1] * e1[0]};
  std::array<std::array<double, 2>, 32> flat;
  size_t count = std::min<size_t>(n, flat.size());
  // Both coordinates of a point at once, each summed in the order of the plain form;
  // the centroid's sums with them, in the points' order.
  const __m128d across0 = _mm_setr_pd(e1[0], e2[0]), across1 = _mm_setr_pd(e1[1], e2[1]),
                across2 = _mm_setr_pd(e1[2], e2[2]), from01 = _mm_loadu_pd(&pj[0]);
  __m128d sums = _mm_setzero_pd();
  for (size_t i = 0; i < count; ++i)
  {
    const std::array<double, 3> &w = points[i];
    __m128d v01 = _mm_sub_pd(_mm_loadu_pd(&w[0]), from01), v2 = _mm_set1_pd(w[2] - pj[2]);
    __m128d v0 = _mm_unpacklo_pd(v01, v01), v1 = _mm_unpackhi_pd(v01, v01);
    __m128d xy = _mm_add_pd(_mm_add_pd(_mm_mul_pd(v0, across0), _mm_mul_pd(v1, across1)), _mm_mul_pd(v2, across2));
    _mm_storeu_pd(flat[i].data(), xy);
    sums = _mm_add_pd(sums, xy);
  }
  // Most lines are not surrounded, and the direction from the points' centroid towards
  // the line mostly shows it for less than their outline costs: no point lies out along
  // it by more than margin. Any such direction settles the answer.
  {
    double cx = _mm_cvtsd_f64(sums), cy = _mm_cvtsd_f64(_mm_unpackhi_pd(sums, sums));
    double length = std::sqrt(cx * cx + cy * cy);
    if (length > 0)
    {
      double ux = -cx / length, uy = -cy / length;
      // Two points at a time: the first coordinates' products, then the second's.
      const __m128d toward = _mm_setr_pd(ux, uy), limit = _mm_set1_pd(margin);
      __m128d beyond = _mm_setzero_pd();
      size_t i = 0;
      for (; i + 1 < count; i += 2)
      {
        __m128d a = _mm_mul_pd(_mm_loadu_pd(flat[i].data()), toward), b = _mm_mul_pd(_mm_loadu_pd(flat[i + 1].data()), toward);
        beyond = _mm_or_pd(beyond, _mm_cmpgt_pd(_mm_add_pd(_mm_unpacklo_pd(a, b), _mm_unpackhi_pd(a, b)), limit));
      }
      bool any = _mm_movemask_pd(beyond) != 0;
      if (i < count) any |= ux * flat[i][0] + uy * flat[i][1] > margin;
      if (!any) return false;
    }
  }
  // Most surrounded lines show it by the outermost points along eight directions alone:
  // taken in turn they run round a polygon within the outline, and where pj lies inside
  // its every edge by more than margin, a disc of that radius about pj lies in it and so
  // in the outline. That takes no sort and no guessed branches; the outline decides the
  // others.
  if (count >= 3)
  {
    size_t arg[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    double top[8];
    auto along = [&](size_t i, double (&v)[8]) {
      double x = flat[i][0], y = flat[i][1];
      v[0] = x, v[1] = x + y, v[2] = y, v[3] = y - x, v[4] = -x, v[5] = -x - y, v[6] = -y, v[7] = x - y;
    };
    along(0, top);
    for (size_t i = 1; i < count; ++i)
    {
      double v[8];
      along(i, v);
      for (int d = 0; d < 8; ++d)
      {
        bool higher = v[d] > top[d];
        top[d] = higher ? v[d] : top[d], arg[d] = higher ? i : arg[d];
      }
    }
    size_t polygon[8] = {arg[0]}, corners = 1;
    for (int d = 1; d < 8; ++d) polygon[corners] = arg[d], corners += arg[d] != polygon[corners - 1];
    corners -= corners > 1 && polygon[corners - 1] == polygon[0];
    bool inside = corners >= 3;
    for (size_t i = 0; i < corners; ++i)
    {
      const std::array<double, 2> &a = flat[polygon[i]], &b = flat[polygon[i + 1 < corners ? i + 1 : 0]];
      double ex = b[0] - a[0], ey = b[1] - a[1];
      double edge = std::sqrt(ex * ex + ey * ey);
      inside &= (ex * -a[1] - ey * -a[0]) / edge > margin;
    }
    if (inside) return true;
  }
  // Few points: an insertion sort, by the first coordinate and then the second.
  auto before = [](const std::array<double, 2> &a, const std::array<double, 2> &b) {
    return a[0] < b[0] || (a[0] == b[0] && a[1] < b[1]);
  };
  for (size_t i = 1; i < count; ++i)
  {
    std::array<double, 2> x = flat[i];
    size_t at = i;
    for (; at > 0 && before(x, flat[at - 1]); --at) flat[at] = flat[at - 1];
    flat[at] = x;
  }
  // Their convex outline (monotone chain, counter-clockwise).
  std::array<std::array<double, 2>, 64> hull;
  size_t corners = 0;
  auto cross = [](const std::array<double, 2> &o, const std::array<double, 2> &a, const std::array<double, 2> &b) {
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
  };
  for (size_t i = 0; i < count; ++i)
  {
    while (corners >= 2 && cross(hull[corners - 2], hull[corners - 1], flat[i]) <= 0) --corners;
    hull[corners++] = flat[i];
  }
  for (size_t i = count - 1, lower = corners + 1; i-- > 0;)
  {
    while (corners >= lower && cross(hull[corners - 2], hull[corners - 1], flat[i]) <= 0) --corners;
    hull[corners++] = flat[i];
  }
  if (corners < 4) return false; // fewer than three corners
  for (size_t i = 0; i + 1 < corners; ++i)
  {
    double ex = hull[i + 1][0] - hull[i][0], ey = hull[i + 1][1] - hull[i][1];
    double edge = std::sqrt(ex * ex + ey * ey);
    double inside = (ex * -hull[i][1] - ey * -hull[i][0]) / edge;
    if (!(inside > margin)) return false;
  }
  return true;
}

// Rules out, for a pair of points (j, k), every third point l at least a tenth of the
// points' diagonal away from j: when a few extreme points, seen along the line jk,
// surround it with room to spare, every plane through that line has one of them behind
// it by more than the tolerance and any rounding of the test. The rounding of a
// triangle's normal is bounded only when its corner at j is not flat (the hull test
// rejects flat ones) and its legs from j are not too short, hence the two tenths.
class PairFilter
{
  std::vector<std::array<double, 3>> _witnesses;
  double _reach = 0, _margin = 0;
  bool _enabled = false;

public:
  PairFilter(const ObjectData &level, const std::vector<int32_t> &points, double diagonal)
  {
    double largest = 0;
    for (int32_t p : points)
      for (int a = 0; a < 3; ++a)
      {
        float v = level.Point(p)[a];
        if (!std::isfinite(v)) return;
        largest = std::max(largest, std::fabs(double(v)));
      }
    if (points.size() < 4 || !(diagonal > 0) || largest > 1e6) return;
    _reach = 0.1 * diagonal;
    _margin = 0.001 + 0.02 * diagonal + 1e-5 * largest;
    // The extreme points along the axes and the diagonals of a cube.
    for (int x = -1; x <= 1; ++x)
      for (int y = -1; y <= 1; ++y)
        for (int z = -1; z <= 1; ++z)
        {
          if (!x && !y && !z) continue;
          int32_t best = -1;
          double top = -INFINITY;
          for (int32_t p : points)
          {
            const Vector3P &v = level.Point(p);
            double along = x * double(v.x) + y * double(v.y) + z * double(v.z);
            if (along > top) top = along, best = p;
          }
          const Vector3P &v = level.Point(best);
          std::array<double, 3> w{v.x, v.y, v.z};
          if (std::find(_witnesses.begin(), _witnesses.end(), w) == _witnesses.end()) _witnesses.push_back(w);
        }
    _enabled = _witnesses.size() >= 3;
  }

  double Reach() const { return _reach; }

  bool Excludes(const Vector3P &pj, const Vector3P &pk) const
  {
    if (!_enabled) return false;
    double line[3] = {double(pk.x) - pj.x, double(pk.y) - pj.y, double(pk.z) - pj.z};
    double length = std::sqrt(line[0] * line[0] + line[1] * line[1] + line[2] * line[2]);
    if (length < _reach) return false;
    for (double &c : line) c /= length;
    return SurroundedAlong({pj.x, pj.y, pj.z}, line, _witnesses.data(), _witnesses.size(), _margin);
  }
};

// The first face: the most compact hull triangle over all ordered triples, the first in
// (j, k, l) order among equals. A triple is tested only when its measure would win, and
// a pair (j, k) is passed over when no third point can bring the measure below the best:
// perimeter over area is at least 4 / |jk| + 2 / h for a third point at height h from the
// line, and h is at most the diagonal of the points' box. Third points that the pair
// filter rules out are passed over too.
bool FirstFace(const ObjectData &level, const std::vector<int32_t> &points, HullTest &isHullFace,
               ProgressBar<int> &progress, int32_t (&face)[3])
{
  double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
  for (int32_t p : points)
    for (int a = 0; a < 3; ++a)
      lo[a] = std::min(lo[a], double(level.Point(p)[a])), hi[a] = std::max(hi[a], double(level.Point(p)[a]));
  double dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
  double diagonal = std::sqrt(dx * dx + dy * dy + dz * dz);
  bool bounded = std::isfinite(diagonal) && diagonal > 0;
  PairFilter filter(level, points, diagonal);
  double reach = filter.Reach();
  double best = NoMeasure;
  bool found = false;
  for (int32_t j : points)
  {
    if (progress.IsStopRequested()) return false;
    const Vector3P &pj = level.Point(j);
    for (int32_t k : points)
    {
      if (k == j) continue;
      if (bounded && found)
      {
        Vector3P e = level.Point(k) - pj;
        double base = std::sqrt(double(e.x) * e.x + double(e.y) * e.y + double(e.z) * e.z);
        if (base > 0 && (4.0 / base + 2.0 / diagonal) * (1 - 1e-4) > best) continue;
      }
      bool excluded = filter.Excludes(pj, level.Point(k));
      for (int32_t l : points)
      {
        if (l == j || l == k) continue;
        if (excluded)
        {
          const Vector3P &pl = level.Point(l);
          double lx = double(pl.x) - pj.x, ly = double(pl.y) - pj.y, lz = double(pl.z) - pj.z;
          if (lx * lx + ly * ly + lz * lz >= reach * reach) continue;
        }
        double m = Shape(level, j, k, l);
        if (!(m < best) || !isHullFace(j, k, l)) continue;
        best = m, found = true;
        face[0] = j, face[1] = k, face[2] = l;
      }
    }
  }
  return found;
}

// True when no plane through j and k has every point of q within reach of it on the
// outer side: the points of q, seen along the line jk, surround it with more than reach
// to spare. A triangle (j, k, l) that passes the float test has its float normal within
// its tilt t of the exact one, which is square to jk; turned square to jk, the normal
// leaves each point out by at most (test + t |q - j|) / cos t, which the caller's reach
// bounds. The 2D work rounds by far less than the room added to reach.
bool PairRuledOut(const std::array<double, 3> &pj, const std::array<double, 3> &pk,
                  const std::vector<std::array<double, 3>> &q, double reach, double diameter)
{
  if (q.size() < 3) return false;
  double line[3] = {pk[0] - pj[0], pk[1] - pj[1], pk[2] - pj[2]};
  double length = std::sqrt(line[0] * line[0] + line[1] * line[1] + line[2] * line[2]);
  if (!(length > 0)) return false;
  for (double &c : line) c /= length;
  return SurroundedAlong(pj, line, q.data(), std::min<size_t>(q.size(), 16), reach + 1e-9 * diameter);
}

// True when the float measure of the triangle (a, b, c), either turn and from any
// corner, is surely above best; perimeter is its exact perimeter. The float perimeter
// falls short of the exact one by at most 8u of it. The float area, a sixth of the sum
// of three float cross products of float legs, exceeds the exact one by at most a few u
// of the sum S of the legs' products at the corners, and S <= P^2 / 3: 8u P^2 covers it
// with room for the double sums here, which round by far less than u.
bool MeasureAbove(const std::array<double, 3> &a, const double (&b)[3], const double (&c)[3], double perimeter,
                  double best)
{
  constexpr double U = 5.9604644775390625e-8; // 2^-24
  double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  // perimeter (1 - 1e-5) > best (|n| / 2 (1 + 1e-5) + 8u P^2), |n| being twice the area,
  // compared in squares.
  double left = perimeter * (1 - 1e-5) - best * 8 * U * perimeter * perimeter;
  double half = best * (1 + 1e-5) / 2;
  return left > 0 && left * left > half * half * (n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

// The first face over the triples whose corners share a band: the same choice as the
// scan in (j, k, l) order, over fewer triples. A hull triangle outside them leans off by
// more than the allowance, so its measure is above LeanAtMeasure's inverse; when the best
// found is below that, nothing outside could have won. Returns 1 with the face, 0 when
// the caller must scan everything, -1 on a stop request.
//
// Which triples are looked at does not depend on which corner comes first: three
// corners share a band, whichever is j. So each set of three corners is taken once, at
// its lowest point j, and its six triangles (both turns, each from every corner) are
// tried then; the bounds below read the three corners alike. That takes the triangles
// out of the scan's order, which only ties read: a triangle of the same measure as the
// best wins only where the scan meets it first, at a smaller (j, k, l).
int32_t FirstFaceInBands(const ObjectData &level, const std::vector<int32_t> &points, const Bands &bands,
                         HullTest &isHullFace, ProgressBar<int> &progress, int32_t (&face)[3])
{
  size_t count = points.size();
  std::vector<uint64_t> mask(count, 0);
  // Room for every point after j, each taken once.
  std::vector<int32_t> near(count);
  struct Corner
  {
    double at[3], distance, floor;
    uint64_t mask;
    int32_t point;
    bool ruledOut, asked;
    int32_t met;       // pairs with it that passed the bounds
    uint32_t askedAt;  // the generation of the rejecting points it was asked with
  };
  std::vector<Corner> worth;
  std::vector<uint32_t> third; // the third corners worth a closer look, for one second
  struct alignas(16) Spot
  {
    double x, y, z, d;
  };
  std::vector<Spot> spots;
  std::vector<double> cut;
  std::vector<uint64_t> cmask;
  // Of the pairs of corners whose cells and floors were read first, how many passed.
  int64_t pairsSeen = 0, sharedSeen = 0;
  std::vector<std::array<double, 3>> witnesses;
  isHullFace.Witnesses(witnesses);
  uint32_t witnessesAt = isHullFace.Generation();
  double best = NoMeasure;
  bool found = false;
  int64_t asked = 0, ruled = 0; // corners asked whether they are ruled out, and so found
  int64_t eagerAsked = 0, eagerRuled = 0; // the same, of those asked all at once
  // The points that rejected the last triangles, read again as others join them (any
  // selected point would serve below; these serve best).
  std::vector<std::array<double, 3>> rejecters;
  isHullFace.Witnesses(rejecters);
  uint32_t rejectersAt = isHullFace.Generation();
  // For both turns of the corners a, k, l at once (shut[0] for (a, k, l), shut[1] for
  // (a, l, k)): whether one of those points lies surely behind the plane, as SurelyBehind
  // tells it, from all three corners alike. The exact normal n = ak x al is the same from
  // every corner and so is S <= |ak| |al| + (|ak| + |al|)^2; only the distance from the
  // corner the plane goes through differs, and |p - a| + max(|ak|, |al|) bounds it. The
  // float test then fails from every corner, as the witnesses would tell at more cost.
  // The rejecting points seen from the corner a: their offsets and distances, read again
  // when a or the points change.
  struct Seen
  {
    double ap[3], distance;
  };
  std::vector<Seen> seen;
  int32_t seenFrom = -1;
  auto shutTurns = [&](int32_t from, const Corner &ck, const Corner &cl, bool (&shut)[2]) {
    const std::array<double, 3> &a = bands.Position(from);
    if (rejectersAt != isHullFace.Generation() || seenFrom != from)
    {
      if (rejectersAt != isHullFace.Generation()) isHullFace.Witnesses(rejecters);
      rejectersAt = isHullFace.Generation(), seenFrom = from;
      seen.clear();
      for (const auto &p : rejecters)
      {
        Seen r{{p[0] - a[0], p[1] - a[1], p[2] - a[2]}, 0};
        r.distance = std::sqrt(r.ap[0] * r.ap[0] + r.ap[1] * r.ap[1] + r.ap[2] * r.ap[2]);
        seen.push_back(r);
      }
    }
    constexpr double U = Bands::U;
    double u[3] = {ck.at[0] - a[0], ck.at[1] - a[1], ck.at[2] - a[2]};
    double v[3] = {cl.at[0] - a[0], cl.at[1] - a[1], cl.at[2] - a[2]};
    double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    double square = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    double e1 = ck.distance, e2 = cl.distance, legs = e1 * e2 + (e1 + e2) * (e1 + e2);
    // The float normal's turn is bounded only where its sums neither underflow nor
    // overflow: its length (three times n's) kept far inside the float range.
    if (!(9 * square >= 256 * U * U * legs * legs) || !(9 * square >= 1e-30 && 9 * square <= 1e30)) return;
    for (const Seen &p : seen)
    {
      double along = n[0] * p.ap[0] + n[1] * p.ap[1] + n[2] * p.ap[2];
      double d = p.distance + std::max(e1, e2);
      if (SurelyBehind::BeyondTurn(std::fabs(along), square, legs, d, SurelyBehind::Reach(bands, d)))
        shut[along > 0 ? 1 : 0] = true;
      if (shut[0] && shut[1]) return;
    }
  };
  // Whether the scan meets (a, b, c) before the best face.
  auto scannedFirst = [&](const int32_t (&t)[3]) {
    return std::lexicographical_compare(t, t + 3, face, face + 3);
  };
  // On sets too large for the cache the lowest corners j go in the tree's order: the
  // bands, masks and positions that one reads, its neighbour reads again while they are
  // still at hand. (On smaller sets everything stays at hand anyway, and the points'
  // own order served as well or better.) Which sets of three are looked at does not
  // depend on the order, and the best face does not either.
  bool walk = count >= 4096;
  // The float bound on the slacks, made again only when slackMost changes.
  float slackLimit = 0;
  double slackLimitOf = NAN;
  for (size_t jx = 0; jx < count; ++jx)
  {
    int32_t j = walk ? bands.WalkOrder()[jx] : int32_t(jx);
    if (progress.IsStopRequested()) return -1;
    std::span<const int32_t> cells = bands.TightCellsOf(j);
    // The tight bands hold the corners of triangles leaning off by up to Bands::Tight;
    // those that can still win lean off by at most the lean of the best so far, and only
    // points with a slack within that in a cell can be their corners there: j itself, and
    // the two others.
    double slackMost = bands.Test() + std::min(Bands::Tight, found ? bands.LeanAtMeasure(best) : INFINITY);
    bool slacks = bands.Slacks();
    // Bit b of a point's mask: it is in the band of the b-th cell of j. Each point is
    // written to the end of near and counted only where it passes and is new there,
    // which the branch predictor could not guess: near has room for every point.
    std::span<const uint32_t> places = bands.TightPlacesOf(j);
    const int32_t *items = bands.TightItems();
    const float *slack = bands.TightSlacks();
    // A float is within slackMost exactly where it is within the float nearest below it.
    if (slackMost != slackLimitOf) slackLimit = PackedLists::RoundDown(slackMost), slackLimitOf = slackMost;
    size_t nearCount = 0;
    for (size_t b = 0; b < cells.size(); ++b)
    {
      // Only the points after j: bands list their points in order.
      size_t after = size_t(places[b]) + 1, end = bands.TightEnd(cells[b]);
      uint64_t bit = b < 64 ? uint64_t(1) << b : ~uint64_t(0);
      if (!slacks)
      {
        for (size_t at = after; at < end; ++at)
        {
          int32_t x = items[at];
          uint64_t m = mask[size_t(x)];
          near[nearCount] = x, nearCount += m == 0;
          mask[size_t(x)] = m | bit;
        }
        continue;
      }
      // A cell where j itself is too far out gives nothing.
      end = slack[after - 1] <= slackLimit ? end : after;
      for (size_t at = after; at < end; ++at)
      {
        int32_t x = items[at];
        uint64_t pass = slack[at] <= slackLimit, m = mask[size_t(x)];
        near[nearCount] = x, nearCount += pass & (m == 0);
        mask[size_t(x)] = m | (bit & (0 - pass));
      }
    }
    std::sort(near.begin(), near.begin() + ptrdiff_t(nearCount));
    int32_t pj = points[size_t(j)];
    // Perimeter over area is at least 4 / e + 2 / h for each edge e, h the height of the
    // third corner over it, at most the diameter. Only the points whose floor is within
    // the best so far can be a corner: the best only falls, so the list stays a superset
    // of those worth trying. What the loops read of them lies together.
    worth.clear();
    for (int32_t x : std::span<const int32_t>(near.data(), nearCount))
    {
      if (x <= j) continue; // the set of three is taken at its lowest point
      const auto &p = bands.Position(x);
      double base = Length(bands.Position(j), p);
      double floor = base > 0 ? (4.0 / base + 2.0 / bands.Diameter()) * (1 - 1e-4) : 0;
      if (floor > best) continue;
      worth.push_back({{p[0], p[1], p[2]}, base, floor, mask[size_t(x)], points[size_t(x)], false, false, 0, 0});
    }
    // A point whose line from j the points that rejected the last triangles surround
    // (PairRuledOut) shares no hull face with j below the best, whichever corner the
    // face starts from: the normal of a triangle below the best tilts by at most lean /
    // diameter, lean its LeanAtMeasure, which bounds every corner alike. The reach only
    // shrinks as the best falls, so a point once ruled out stays so. Each is asked once, when the loops below first need
    // it (most pairs fail the bounds for less), and again only where again is set and
    // other points have rejected triangles since.
    auto ruledOut = [&](size_t x, bool again = false) {
      Corner &c = worth[x];
      if (c.ruledOut || !found || (c.asked && !(again && c.askedAt != isHullFace.Generation()))) return c.ruledOut;
      double lean = bands.LeanAtMeasure(best);
      if (!(lean < 1e-3 * bands.Diameter())) return false;
      c.asked = true, c.askedAt = isHullFace.Generation();
      // Read again only once others have joined them: in between they only change order,
      // which the outline does not read.
      if (witnessesAt != isHullFace.Generation()) isHullFace.Witnesses(witnesses), witnessesAt = isHullFace.Generation();
      double reach = (bands.Test() + lean) * (1 + 1e-3);
      c.ruledOut = PairRuledOut(bands.Position(j), {c.at[0], c.at[1], c.at[2]}, witnesses, reach, bands.Diameter());
      if (c.ruledOut && x < cut.size()) cut[x] = INFINITY;
      ++asked, ruled += c.ruledOut;
      return c.ruledOut;
    };
    // Where most corners asked so far were ruled out, as on sets with large flat or
    // ring-shaped bands, all are asked at once and those ruled out leave the list. Once
    // that has been done for a few corners, their share decides alone: the corners asked
    // one at a time are those the loops below meet most, and fewer of those are ruled
    // out, which would otherwise hold the choice back where asking all pays.
    if (eagerAsked < 64 ? 2 * ruled >= asked : 2 * eagerRuled >= eagerAsked)
    {
      int64_t askedBefore = asked, ruledBefore = ruled;
      size_t kept = 0;
      for (size_t x = 0; x < worth.size(); ++x)
        if (!ruledOut(x)) worth[kept++] = worth[x];
      worth.resize(kept);
      eagerAsked += asked - askedBefore, eagerRuled += ruled - ruledBefore;
    }
    // Below this squared length the edge kl alone bounds the measure above the best
    // (with room for the rounding of the test it stands for).
    // (4 / e + 2 / D) (1 - 1e-4) > best, for an edge e, as e room < 4.
    double room = 0;
    auto shortest = [&] {
      room = best / (1 - 1e-4) - 2.0 / bands.Diameter();
      if (!found || !(room > 0)) return 0.0;
      double length = 4.0 / room * (1 - 1e-9);
      return length * length;
    };
    double shortSquare = shortest();
    if (third.size() < worth.size() + 1) third.resize(worth.size() + 1);
    // What the first bounds read of the corners: the cells and the floors (a corner
    // ruled out has no floor within any best), one list each, and the position with the
    // distance from j together, as the bounds on the edge kl read them for the corners
    // that pass the first. One more, ruled out, rounds them up.
    {
      size_t n = worth.size() + 1;
      if (spots.size() < n) spots.resize(n), cut.resize(n), cmask.resize(n);
      for (size_t x = 0; x < worth.size(); ++x)
      {
        const Corner &c = worth[x];
        spots[x] = {c.at[0], c.at[1], c.at[2], c.distance};
        cut[x] = c.ruledOut ? INFINITY : c.floor, cmask[x] = c.mask;
      }
      spots[n - 1] = {0, 0, 0, 0}, cut[n - 1] = INFINITY, cmask[n - 1] = 0;
    }
    // Whether the corners sharing a cell with k whose floor is within the best are listed
    // first, and the bounds on the edge kl read for those alone: where nearly all pairs
    // pass that, all bounds at once take less. The share is seen on the corners of one
    // lowest point j in sixteen at least. Both list the same corners.
    const bool split = !found || jx % 16 == 0 || 4 * sharedSeen < 3 * pairsSeen;
    // The bounds on the edge kl of two third corners at once, against the best as it
    // stands: the edge kl too short, its length against the room, the perimeter against
    // the sides' products.
    auto edgeBounds = [&](const Corner &ck, __m128d top, const Spot &s0, const Spot &s1) __attribute__((always_inline)) {
      const __m128d none = _mm_setzero_pd(), limit = _mm_set1_pd(shortSquare), a = _mm_set1_pd(ck.distance);
      const __m128d roomAt = _mm_set1_pd(room), four = _mm_set1_pd(4.0), two = _mm_set1_pd(2);
      const __m128d shrink = _mm_set1_pd(1 - 1e-4), tiny = _mm_set1_pd(1e-5), diameter = _mm_set1_pd(bands.Diameter());
      __m128d xy0 = _mm_load_pd(&s0.x), zd0 = _mm_load_pd(&s0.z), xy1 = _mm_load_pd(&s1.x), zd1 = _mm_load_pd(&s1.z);
      __m128d x = _mm_sub_pd(_mm_set1_pd(ck.at[0]), _mm_unpacklo_pd(xy0, xy1)),
              y = _mm_sub_pd(_mm_set1_pd(ck.at[1]), _mm_unpackhi_pd(xy0, xy1)),
              z = _mm_sub_pd(_mm_set1_pd(ck.at[2]), _mm_unpacklo_pd(zd0, zd1));
      __m128d square = _mm_add_pd(_mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y)), _mm_mul_pd(z, z));
      __m128d shortEdge = _mm_and_pd(_mm_cmpgt_pd(square, none), _mm_cmplt_pd(square, limit));
      __m128d base = _mm_sqrt_pd(square), b = _mm_unpackhi_pd(zd0, zd1);
      __m128d shortBase = _mm_and_pd(_mm_cmpgt_pd(base, none), _mm_cmplt_pd(_mm_mul_pd(base, roomAt), four));
      __m128d perimeter = _mm_add_pd(_mm_add_pd(a, b), base);
      __m128d product = _mm_min_pd(_mm_min_pd(_mm_mul_pd(a, b), _mm_mul_pd(b, base)), _mm_mul_pd(base, a));
      __m128d wide = _mm_cmpgt_pd(_mm_mul_pd(_mm_mul_pd(two, perimeter), shrink),
                                  _mm_mul_pd(top, _mm_add_pd(product, _mm_mul_pd(_mm_mul_pd(tiny, perimeter), diameter))));
      return _mm_or_pd(shortEdge, _mm_or_pd(shortBase, wide));
    };
    for (size_t kx = 0; kx < worth.size(); ++kx)
    {
      if (worth[kx].floor > best || worth[kx].ruledOut) continue;
      // Where asking pays, the second corner is asked again with the latest points.
      if (2 * ruled >= asked && ruledOut(kx, true)) continue;
      // The third corners that pass the first bounds with the best as it stands, listed
      // without a branch on each: the loop below reads the bounds again, as the best may
      // fall meanwhile, and no corner after the one it is at changes until it gets there.
      // First those sharing a cell with k whose floor is within the best (most corners
      // fail there), then of those the ones that the bounds on the edge kl leave, once a
      // face is found.
      size_t passing = 0;
      if (!split)
      {
        const Corner &ck = worth[kx];
        __m128i kmask = _mm_set1_epi64x(int64_t(ck.mask)), zero = _mm_setzero_si128();
        __m128d top = _mm_set1_pd(best);
        // The same sums as the loop below, lane by lane; the lane past the last corner is
        // the one ruled out.
        for (size_t lx = kx + 1; lx < worth.size(); lx += 2)
        {
          __m128d fail = _mm_or_pd(edgeBounds(ck, top, spots[lx], spots[lx + 1]), _mm_cmpgt_pd(_mm_loadu_pd(&cut[lx]), top));
          // No cell in common: both halves of the masks' common bits zero.
          __m128i common = _mm_cmpeq_epi32(_mm_and_si128(kmask, _mm_loadu_si128(reinterpret_cast<const __m128i *>(&cmask[lx]))), zero);
          common = _mm_and_si128(common, _mm_shuffle_epi32(common, _MM_SHUFFLE(2, 3, 0, 1)));
          int bits = ~_mm_movemask_pd(_mm_or_pd(fail, _mm_castsi128_pd(common)));
          third[passing] = uint32_t(lx), passing += bits & 1;
          third[passing] = uint32_t(lx + 1), passing += (bits >> 1) & 1;
        }
      }
      else
      {
        pairsSeen += int64_t(worth.size() - kx - 1);
        __m128i kmask = _mm_set1_epi64x(int64_t(worth[kx].mask)), zero = _mm_setzero_si128();
        __m128d top = _mm_set1_pd(best);
        // Two at a time; the lane past the last corner is the one ruled out.
        for (size_t lx = kx + 1; lx < worth.size(); lx += 2)
        {
          // No cell in common: both halves of the masks' common bits zero.
          __m128i common = _mm_cmpeq_epi32(_mm_and_si128(kmask, _mm_loadu_si128(reinterpret_cast<const __m128i *>(&cmask[lx]))), zero);
          common = _mm_and_si128(common, _mm_shuffle_epi32(common, _MM_SHUFFLE(2, 3, 0, 1)));
          int bits = ~_mm_movemask_pd(_mm_or_pd(_mm_cmpgt_pd(_mm_loadu_pd(&cut[lx]), top), _mm_castsi128_pd(common)));
          third[passing] = uint32_t(lx), passing += bits & 1;
          third[passing] = uint32_t(lx + 1), passing += (bits >> 1) & 1;
        }
        sharedSeen += int64_t(passing);
      }
      if (split && found && passing > 0)
      {
        const Corner &ck = worth[kx];
        __m128d top = _mm_set1_pd(best);
        // An odd count reads the corner past the last as its second lane, never kept.
        third[passing] = uint32_t(worth.size());
        size_t listed = passing;
        passing = 0;
        // The same sums as the loop below, lane by lane, two corners at a time; each is
        // written back in place once read.
        for (size_t at = 0; at < listed; at += 2)
        {
          uint32_t l0 = third[at], l1 = third[at + 1];
          __m128d fail = edgeBounds(ck, top, spots[l0], spots[l1]);
          int bits = ~_mm_movemask_pd(fail);
          third[passing] = l0, passing += bits & 1;
          third[passing] = l1, passing += (bits >> 1) & 1 & int(at + 1 < listed);
        }
      }
      for (size_t at = 0; at < passing; ++at)
      {
        size_t lx = third[at];
        const Corner &ck = worth[kx], &cl = worth[lx];
        if (!(ck.mask & cl.mask) || cl.floor > best || cl.ruledOut) continue;
        if (found)
        {
          double x = ck.at[0] - cl.at[0], y = ck.at[1] - cl.at[1], z = ck.at[2] - cl.at[2];
          double square = x * x + y * y + z * z;
          if (square > 0 && square < shortSquare) continue;
          // The same bounds multiplied out: the rounding of either form is far within
          // their slack of 1e-4.
          double base = std::sqrt(square);
          if (base > 0 && base * room < 4.0) continue;
          // Twice the area is at most the product of any two sides, and the float area
          // exceeds the true one by a few units of P times the diameter at most.
          double a = ck.distance, b = cl.distance, perimeter = a + b + base;
          double product = std::min({a * b, b * base, base * a});
          if (2 * perimeter * (1 - 1e-4) > best * (product + 1e-5 * perimeter * bands.Diameter())) continue;
          if (MeasureAbove(bands.Position(j), ck.at, cl.at, perimeter, best)) continue;
        }
        // Most triples that get this far are not hull faces; the witnesses say so for
        // less than the measure costs, and for less than asking whether a corner is ruled
        // out, but for a corner met in many pairs: that is asked first.
        if (++worth[kx].met > 3 && ruledOut(kx)) break;
        if (++worth[lx].met > 3 && ruledOut(lx)) continue;
        int32_t pk = ck.point, pl = cl.point;
        const int32_t orders[6][3] = {{pj, pk, pl}, {pk, pl, pj}, {pl, pj, pk},
                                      {pj, pl, pk}, {pl, pk, pj}, {pk, pj, pl}};
        bool shut[2] = {false, false};
        shutTurns(j, ck, cl, shut);
        bool open[6], any = false;
        for (int order = 0; order < 6; ++order)
          any |= open[order] =
              !shut[order / 3] && !isHullFace.WitnessRejects(orders[order][0], orders[order][1], orders[order][2]);
        if (!any) continue;
        if (ruledOut(kx)) break;
        if (ruledOut(lx)) continue;
        for (int order = 0; order < 6; ++order)
        {
          if (!open[order]) continue;
          const int32_t(&t)[3] = orders[order];
          double m = Shape(level, t[0], t[1], t[2]);
          if (!(m < best || (m == best && scannedFirst(t))) || !isHullFace(t[0], t[1], t[2])) continue;
          best = m, found = true;
          face[0] = t[0], face[1] = t[1], face[2] = t[2];
          shortSquare = shortest();
        }
      }
    }
    for (int32_t x : std::span<const int32_t>(near.data(), nearCount)) mask[size_t(x)] = 0;
  }
  if (!found || !(bands.LeanAtMeasure(best) <= Bands::Tight)) return 0;
  return 1;
}

// Whether every plane through a whose float normal falls in the cell leaves the cell's top
// behind beyond the test's reach: the float normal lies within the chord of the centre w,
// so the top t is out along it by at least w . (t - a) - chord |t - a|. No hull triangle
// with a as the plane's corner has its normal in such a cell.
bool TopBeyond(const Bands &bands, int32_t cell, const std::array<double, 3> &a)
{
  const auto &w = bands.Centre(cell), &t = bands.Position(bands.Top(cell));
  double q[3] = {t[0] - a[0], t[1] - a[1], t[2] - a[2]};
  double out = w[0] * q[0] + w[1] * q[1] + w[2] * q[2], length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
  return out - bands.Chord(cell) * length * (1 + 1e-9) > bands.Test() * (1 + 1e-6) + 1e-12 * (bands.Diameter() + 1);
}

// What FrontCandidates keeps from call to call: per point and per cell the call that
// last took it, so that nothing is cleared after a call. A byte each: the marks of a
// band's points and of a point's cells then stay within the nearest caches whatever
// their numbers, and they are cleared once every 255 calls.
struct CandidateMarks
{
  // taken: the cells whose bands the call took.
  std::vector<uint8_t> point, cell, taken;
  uint8_t call = 0;
  // Per cell taken, the way of its step (-1: its whole band) and the list it adds.
  std::vector<int8_t> ways;
  std::vector<std::span<const int32_t>> lists;

  // Room for the marks of the cells up to largest, and for count cells taken (in cells
  // too). Grown only, and seldom: out of the calls' way.
  [[gnu::noinline]] void Reach(int32_t largest, size_t count, std::vector<int32_t> &cells)
  {
    if (largest >= 0 && cell.size() <= size_t(largest))
      cell.resize(size_t(largest) + 1, 0), taken.resize(size_t(largest) + 1, 0);
    if (cells.size() < count) cells.resize(count);
    if (lists.size() < count) lists.resize(count), ways.resize(count);
  }

  void Size(size_t points) { point.assign(points, 0), cell.clear(), taken.clear(), call = 0; }
  // A number no point or cell holds yet.
  uint8_t Next()
  {
    if (++call == 0) [[unlikely]]
      Restart();
    return call;
  }
  [[gnu::cold, gnu::noinline]] void Restart()
  {
    std::fill(point.begin(), point.end(), 0), std::fill(cell.begin(), cell.end(), 0);
    std::fill(taken.begin(), taken.end(), 0);
    call = 1;
  }
};

// Per cell, the points of its band that the band of a neighbour before it on the same
// face lacks (way 0: in its row, 1: in its column, 2 and 3: the two corners of the row
// before), found at their first use. Neighbouring cells' bands share most of their
// points: where a call takes a run of neighbouring cells, each cell after the first adds
// only its step, and the union is the same, since the neighbour's whole band is in.
class BandSteps
{
  const Bands *_bands = nullptr;
  int32_t _side = 0, _cells = 0; // cells along a face's side, and in all
  // Per cell and way, where its step starts among the items (-1 before it is found) and
  // how long it is.
  std::vector<int32_t> _start, _length;
  PlainRoom<int32_t> _items;
  size_t _used = 0;
  std::vector<uint32_t> _stamp;
  uint32_t _round = 0;
  uint32_t _moves = 0; // how many times the items moved to larger room

public:
  void Use(const Bands &bands, size_t points)
  {
    _bands = &bands;
    _side = 0, _cells = 0;
    // On few cells a front has few edges per cell, and finding the steps costs more
    // than they save.
    if (bands.CellsPerSide() < 24) return;
    _side = bands.CellsPerSide();
    _cells = 6 * _side * _side;
    _start.assign(Ways * size_t(_cells), -1), _length.assign(Ways * size_t(_cells), 0);
    _stamp.assign(points, 0), _round = 0, _used = 0;
    // Room for as many items as the faces' bands hold, which the steps seldom reach: grown
    // by doubling instead, the room is copied and its memory met afresh again and again.
    std::span<const int32_t> first = bands.Band(0), last = bands.Band(_cells - 1);
    _items.Grow(size_t(last.data() + last.size() - first.data()));
  }
  static constexpr int Ways = 4;
  int32_t Side() const { return _side; }
  int32_t Cells() const { return _cells; }
  // Changes whenever the items move: the steps given out before then are void.
  uint32_t Moves() const { return _moves; }
  // The neighbours before the cell along each way, -1 past the face's edge.
  void Before(int32_t cell, int32_t (&before)[Ways]) const
  {
    int32_t v = cell % _side, u = cell / _side % _side;
    before[0] = v > 0 ? cell - 1 : -1;
    before[1] = u > 0 ? cell - _side : -1;
    before[2] = u > 0 && v > 0 ? cell - _side - 1 : -1;
    before[3] = u > 0 && v + 1 < _side ? cell - _side + 1 : -1;
  }
  // The first way whose neighbour before the cell the call took (marked call in taken),
  // -1 where there is none.
  int FirstTaken(int32_t cell, const uint8_t *taken, uint8_t call) const
  {
    int32_t before[Ways];
    Before(cell, before);
    for (int way = 0; way < Ways; ++way)
      if (before[way] >= 0 && taken[size_t(before[way])] == call) return way;
    return -1;
  }
  std::span<const int32_t> Step(int32_t cell, int way)
  {
    size_t at = Ways * size_t(cell) + size_t(way);
    if (_start[at] < 0) Build(cell, way);
    return {_items.Data() + _start[at], size_t(_length[at])};
  }
  // The step of the cell along the way, at its first use.
  [[gnu::noinline]] void Build(int32_t cell, int way)
  {
    size_t at = Ways * size_t(cell) + size_t(way);
    if (++_round == 0) std::fill(_stamp.begin(), _stamp.end(), 0), _round = 1;
    int32_t before[Ways];
    Before(cell, before);
    for (int32_t x : _bands->Band(before[way])) _stamp[size_t(x)] = _round;
    // Written in place and kept where new, without a branch on it.
    std::span<const int32_t> band = _bands->Band(cell);
    size_t begin = _used, fill = begin;
    const int32_t *was = _items.Data();
    _items.Grow(begin + band.size());
    int32_t *items = _items.Data();
    _moves += items != was;
    const uint32_t *stamp = _stamp.data();
    const uint32_t round = _round;
    for (int32_t x : band) items[fill] = x, fill += stamp[size_t(x)] != round;
    _used = fill;
    _start[at] = int32_t(begin), _length[at] = int32_t(fill - begin);
  }
};

// The cells whose band holds h and whose top does not rule out every plane through h
// with its normal there (TopBeyond), in cell order.
void UsableCells(const Bands &bands, const std::array<double, 3> &ph, std::span<const int32_t> cells,
                 std::vector<int32_t> &out)
{
  for (int32_t cell : cells)
    if (!TopBeyond(bands, cell, ph)) out.push_back(cell);
}

// The points within nearest of ph that seen does not mark with call, marked and written
// from end on; answers the new end. Rare on the front's edges: out of its loop's way.
[[gnu::noinline]] int32_t *NearPoints(const std::vector<std::array<double, 3>> &pos, const PointTree &tree,
                                      const std::array<double, 3> &ph, double nearest, uint8_t *seen, uint8_t call,
                                      int32_t *end)
{
  tree.Walk(
      [&](const double *lo, const double *hi) {
        double gap = 0;
        for (int a = 0; a < 3; ++a)
        {
          double d = std::max({lo[a] - ph[a], ph[a] - hi[a], 0.0});
          gap += d * d;
        }
        return std::sqrt(gap) > nearest;
      },
      [&](int32_t p) {
        if (Length(ph, pos[size_t(p)]) <= nearest && seen[size_t(p)] != call) seen[size_t(p)] = call, *end++ = p;
      });
  return end;
}

// The points from rFrom on from ph that lie in the cones of the given sine along the
// line, or all of them when the cones are wide (sine at least 0.5), those not marked
// with call in seen: marked and written from end on; answers the new end. D is the
// points' diameter.
[[gnu::noinline]] int32_t *FarPoints(const std::vector<std::array<double, 3>> &pos, const PointTree &tree,
                                     const std::array<double, 3> &ph, const double (&line)[3], double rFrom,
                                     double sine, double D, uint8_t *seen, uint8_t call, int32_t *end)
{
  bool cones = sine < 0.5;
  double cosine = std::sqrt(1 - std::min(sine, 1.0) * std::min(sine, 1.0));
  tree.Walk(
      [&](const double *lo, const double *hi) {
        double reach = 0;
        for (int a = 0; a < 3; ++a)
        {
          double d = std::max(std::fabs(lo[a] - ph[a]), std::fabs(hi[a] - ph[a]));
          reach += d * d;
        }
        if (std::sqrt(reach) < rFrom) return true;
        if (!cones) return false;
        // The box lies within angle t of its centre's direction from h (sin t = radius
        // over distance); it is out of both cones when the line is more than t plus the
        // cones' angle away from that direction.
        double v[3], radius;
        double d = BoxFrom(lo, hi, ph, v, radius);
        radius = radius * (1 + 1e-9) + 1e-12 * D;
        if (!(d > radius)) return false;
        double sinT = radius / d, cosT = std::sqrt(std::max(0.0, 1 - sinT * sinT));
        double towards = std::fabs(line[0] * v[0] + line[1] * v[1] + line[2] * v[2]) / d;
        return towards < (cosT * cosine - sinT * sine) * (1 - 1e-9);
      },
      [&](int32_t p) {
        const auto &pk = pos[size_t(p)];
        double r = Length(ph, pk);
        if (r < rFrom || seen[size_t(p)] == call) return;
        if (cones)
        {
          double v[3] = {pk[0] - ph[0], pk[1] - ph[1], pk[2] - ph[2]};
          double c[3] = {v[1] * line[2] - v[2] * line[1], v[2] * line[0] - v[0] * line[2], v[0] * line[1] - v[1] * line[0]};
          if (std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) > sine * r * (1 + 1e-9) + 1e-12 * D) return;
        }
        seen[size_t(p)] = call, *end++ = p;
      });
  return end;
}

// The third points worth testing on the open edge g -> h (triangle (h, g, k), plane
// through h): those sharing a band with g and h (of the cells whose top does not rule out
// every plane through h with its normal there), and those so close to h that the
// triangle's normal may lean off by more than the allowance. The corner at h is not flat
// when the test passes, so sin >= 0.0446 there and |N| >= 0.1338 s r (s = |hg|,
// r = |hk|); S <= 5 max(s, r)^2. For r >= s the lean at k is at most
// 40u r^2 / (0.1338 s - 40u r), growing with r; for r <= s the lean at g is at
// most 40u s^2 / (0.1338 r - 40u s), within the allowance from r_near on. Points nearer
// than r_near or farther than where the first bound passes the allowance are tried as
// they are. With sin the corner's sine at h, |N| = 3 s r sin and the lean at k is at most
// 40u r^2 / (3 s sin - 40u r): a far point more than a small angle off the line gh
// (sin >= 40u D (D + A) / (3 s A), D the diameter) leans off by at most the allowance,
// so only the far points in the cones along the line are tried as they are. They come
// in no particular order, the first count of out, which has room for every point and
// one more; cells lists the cells whose whole bands are among them. alone is the distance
// from h to the nearest other point, or less; hCells are h's cells as UsableCells gives them.
// False when the bounds do not hold and every point must be tried.
[[gnu::hot]] bool FrontCandidates(const std::vector<std::array<double, 3>> &pos, const PointTree &tree, const Bands &bands,
                     int32_t g, int32_t h, double alone, std::span<const int32_t> hCells, CandidateMarks &marks,
                     BandSteps &steps, std::vector<int32_t> &out, size_t &count, std::vector<int32_t> &cells,
                     size_t &cellCount)
{
  constexpr double U = Bands::U;
  double s = Length(pos[size_t(g)], pos[size_t(h)]), D = bands.Diameter(), A = bands.Allowance();
  if (!(s > 1e-12 * D) || !(s > 1e-15)) return false;
  // Beyond rFar (the root of 40u r^2 + 40u A r = 0.1338 s A) the lean at k may pass the
  // allowance: such points are tried too.
  double c = 40 * U, rFar = (-c * A + std::sqrt(c * A * c * A + 4 * c * 0.1338 * s * A)) / (2 * c) * (1 - 1e-6);
  bool farToo = rFar < D;
  if (!(rFar > s)) return false;
  double rNear = 40 * U * s * (s / A + 1) / 0.1338 * (1 + 1e-6) + 1e-300;
  if (!(rNear < s)) return false;
  int32_t *end = out.data();
  // The exact normal is square to gh, and where the float normal turns off it by at most
  // Turn (r between rTurnNear and rTurnFar, or far but off the line), the cell holding
  // the float normal has its centre within Turn plus its chord of square to gh. Any Turn
  // will do: a narrower one takes fewer cells, but moves rTurnFar in, beyond which the
  // points near the line are tried as they are. So the narrowest (down to 0.002) that
  // keeps rTurnFar beyond the diameter, at most 0.02: T / (1 + T) >= 40u D / (0.1338 s).
  const double Turn = std::clamp(2 * 40 * U * D / (0.1338 * s), 0.002, 0.02);
  double rTurnNear = 40 * U * s * (1 + Turn) / (0.1338 * Turn) * (1 + 1e-6);
  double rTurnFar = 0.1338 * s * Turn / (40 * U * (1 + Turn)) * (1 - 1e-6);
  const auto &pg = pos[size_t(g)];
  double along[3] = {(pg[0] - pos[size_t(h)][0]) / s, (pg[1] - pos[size_t(h)][1]) / s, (pg[2] - pos[size_t(h)][2]) / s};
  // The cells of both g and h: g's are marked, and h's usable ones looked up.
  const uint8_t call = marks.Next();
  std::span<const int32_t> cg = bands.CellsOf(g);
  // The cells come in order: the last is the largest. The marks reach over both lists.
  int32_t largest = std::max(cg.empty() ? -1 : cg.back(), hCells.empty() ? -1 : hCells.back());
  // Grown only: the cells taken are the first cellCount, and at most all of h's.
  if ((largest >= 0 && marks.cell.size() <= size_t(largest)) || cells.size() < hCells.size() ||
      marks.lists.size() < hCells.size())
    marks.Reach(largest, hCells.size(), cells);
  uint8_t *seen = marks.point.data(), *cellSeen = marks.cell.data(), *taken = marks.taken.data();
  for (int32_t cell : cg) cellSeen[size_t(cell)] = call;
  size_t gathered = 0;
  // The cells taken: g's too, with the centre nearly square to gh, told without branches
  // (the outcomes come in no order).
  for (int32_t cell : hCells)
  {
    const auto &w = bands.Centre(cell);
    double off = std::fabs(w[0] * along[0] + w[1] * along[1] + w[2] * along[2]);
    cells[gathered] = cell;
    gathered += (cellSeen[size_t(cell)] == call) & (off <= Turn + bands.Chord(cell) + 1e-9);
  }
  // The cells come in order: a cell's neighbours before it in its row and column come
  // before it, and where the call took one, the cell adds only its step from it.
  const bool stepping = steps.Side() > 0;
  // Each list's first read is mostly a miss: all are asked for before the first is read,
  // so that the misses overlap.
  int8_t *ways = marks.ways.data();
  std::span<const int32_t> *lists = marks.lists.data();
  const uint32_t moves = steps.Moves();
  for (size_t at = 0; at < gathered; ++at)
  {
    int32_t cell = cells[at];
    taken[size_t(cell)] = call;
    int way = stepping && cell < steps.Cells() ? steps.FirstTaken(cell, taken, call) : -1;
    std::span<const int32_t> band = way < 0 ? bands.Band(cell) : steps.Step(cell, way);
    uintptr_t first = reinterpret_cast<uintptr_t>(band.data()), last = first + 4 * band.size() - 1;
    _mm_prefetch(reinterpret_cast<const char *>(first), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char *>(last), _MM_HINT_T0);
    lists[at] = band, ways[at] = int8_t(way);
  }
  // A step built after another was taken may have moved it.
  if (steps.Moves() != moves) [[unlikely]]
    for (size_t at = 0; at < gathered; ++at)
      if (ways[at] >= 0) lists[at] = steps.Step(cells[at], ways[at]);
  for (size_t at = 0; at < gathered; ++at)
  {
    // The bands of neighbouring cells share most of their points: each is written and
    // kept only when new, without a branch on it. The number is copied, so that it stays
    // in a register across the stores.
    int32_t *fill = end;
    const uint8_t tag = call;
    for (int32_t x : lists[at])
    {
      *fill = x;
      fill += seen[size_t(x)] != tag;
      seen[size_t(x)] = tag;
    }
    end = fill;
  }
  const auto &ph = pos[size_t(h)];
  double nearest = std::max(rNear, rTurnNear);
  // No other point lies that near when h's nearest lies farther: h itself is no third point.
  if (!(alone > nearest)) end = NearPoints(pos, tree, ph, nearest, seen, call, end);
  // The far points: those from a reach on that lie in the cones of a sine along the line
  // gh, or all of them when the cones are wide. Their legs bound S more closely than
  // 5 r^2: S <= s r + (s + r)^2, which is at most r^2 (t + (1 + t)^2) from r on with
  // t = s / r <= 1, so the 40u of the bounds above is 8u times that factor there.
  auto legs = [&](double rFrom) {
    if (!(rFrom >= s)) return 40 * U;
    double t = s / rFrom * (1 + 1e-9);
    return 8 * U * (t + (1 + t) * (1 + t)) * (1 + 1e-9);
  };
  double reaches[2], sines[2];
  int walks = 0;
  if (farToo) reaches[walks] = rFar, sines[walks++] = legs(rFar) * D * (D + A) / (3 * s * A) * (1 + 1e-6);
  // Beyond rTurnFar the float normal turns off by more than Turn only for points near
  // the line: 40u r / (3 s sin - 40u r) <= Turn once sin >= 40u D (1 + Turn) / (3 s Turn).
  if (rTurnFar < D)
    reaches[walks] = rTurnFar, sines[walks++] = legs(rTurnFar) * D * (1 + Turn) / (3 * s * Turn) * (1 + 1e-6);
  // Both in turn, through one copy of the look at their cones: mostly the cones hold no
  // point at all.
  for (int walk = 0; walk < walks; ++walk)
    if (!(sines[walk] < 0.5 && bands.ConesEmpty(ph, along, reaches[walk], sines[walk])))
      end = FarPoints(pos, tree, ph, along, reaches[walk], sines[walk], D, seen, call, end);
  cellCount = gathered;
  count = size_t(end - out.data());
  return true;
}

// The third points of one open edge g -> h (triangle (h, g, k), plane through h), most
// of them told at once. Seen along the line from h to g, each candidate lies at (x, y)
// in a frame (u, v) square to it, v pointing into the points (away from the centre of a
// gathered cell); the plane of (h, g, k) leaves a point p in front by
// (x_k y_p - y_k x_p) / r_k, r_k = |(x_k, y_k)|. For a k with x_k > 0 every candidate is
// in front by at least -E x_k exactly when k's slope y_k / x_k is at most (y_p + E) / x_p
// over the p with x_p > 0 and at least that over those with x_p < 0: two bounds over the
// candidates tell every k. E is a share of the test's lower reach T (0.001 less the
// rounding of n . p + d, mirroring Bands::Test); where the float normal's turn (bounded as
// in SurelyBehind) and the frame's rounding fit in the rest of T, the float test passes
// at every candidate. When k's float normal also falls in a cell whose whole band is
// among the candidates, that cell's top and tight band pass, and so does every point
// (see HullTest::BehindInBand). A k is surely rejected where one of three points (the
// two bounds' own and the deepest) is behind its plane by more than SurelyBehind's reach.
// Those near the limits are left to the float test.
class EdgeFan
{
  static constexpr double U = Bands::U;
  // The share of the lower reach the slopes are bounded with; the rest covers the turn of
  // the float normal and the rounding.
  static constexpr double Share = 0.95;
  std::vector<double> _x, _y, _t;
  std::span<const int32_t> _candidates, _cells;
  const std::vector<std::array<double, 3>> *_pos = nullptr;
  std::array<double, 3> _h{};
  double _s = 0, _diameter = 0, _test = 0, _lower = 0, _e = 0;
  // The slope bounds, each widened by its rounding: k passes between them.
  double _most = INFINITY, _least = -INFINITY;
  int32_t _star = -1, _starBelow = -1, _deep = -1;
  bool _blocked = false;
  double _reach = 0, _base = 0, _shortest2 = 0;

  // How far the frame's products may be off the true ones.
  static double Rounding(double D) { return 1e-13 * D * (D + 1); }

public:
  enum Verdict
  {
    Open,
    Passes // at every candidate, when the float normal's cell is gathered
  };

  // False when the frame cannot be set: every candidate is then open.
  [[gnu::hot]] bool Set(const Bands &bands, const std::vector<std::array<double, 3>> &pos, int32_t g, int32_t h,
           std::span<const int32_t> candidates, std::span<const int32_t> cells)
  {
    _candidates = candidates, _cells = cells, _pos = &pos;
    if (cells.empty()) return false;
    _test = bands.Test(), _diameter = bands.Diameter();
    _lower = 0.002 - _test; // 0.001 (1 - 1e-6) less the rounding Test adds
    if (!(_lower > 0)) return false;
    _e = Share * _lower;
    _h = pos[size_t(h)];
    const auto &pg = pos[size_t(g)];
    double e[3] = {pg[0] - _h[0], pg[1] - _h[1], pg[2] - _h[2]};
    _s = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    if (!(_s > 0)) return false;
    for (double &c : e) c /= _s;
    const auto &w = bands.Centre(cells[0]);
    double along = w[0] * e[0] + w[1] * e[1] + w[2] * e[2];
    double v[3] = {along * e[0] - w[0], along * e[1] - w[1], along * e[2] - w[2]};
    double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(length >= 0.5)) return false;
    for (double &c : v) c /= length;
    double u[3] = {v[1] * e[2] - v[2] * e[1], v[2] * e[0] - v[0] * e[2], v[0] * e[1] - v[1] * e[0]};
    if (_x.size() <= candidates.size())
      _x.resize(candidates.size() + 1), _y.resize(candidates.size() + 1), _t.resize(candidates.size() + 1);
    // Two candidates at a time, without branches on the data (the signs and slopes come in
    // no order). The lanes keep the extreme values only, which leaves the registers to
    // the sums; the first candidate holding each is looked up after.
    const std::array<double, 3> *at = pos.data();
    const int32_t *candidate = candidates.data();
    double *xs = _x.data(), *ys = _y.data(), *ts = _t.data();
    const __m128d ux = _mm_set1_pd(u[0]), uy = _mm_set1_pd(u[1]), uz = _mm_set1_pd(u[2]);
    const __m128d vx = _mm_set1_pd(v[0]), vy = _mm_set1_pd(v[1]), vz = _mm_set1_pd(v[2]);
    const __m128d hx = _mm_set1_pd(_h[0]), hy = _mm_set1_pd(_h[1]), hz = _mm_set1_pd(_h[2]);
    const __m128d lift = _mm_set1_pd(_e), sunk = _mm_set1_pd(-_e), zero = _mm_setzero_pd();
    const __m128d up = _mm_set1_pd(INFINITY), down = _mm_set1_pd(-INFINITY);
    __m128d most = up, least = down, deepest = down, farthest = zero, blocked = zero;
    // A value that is not a number leaves the extreme as it is, as the strict compares of
    // a pass in order would.
    auto step = [&](size_t i, const std::array<double, 3> &p, const std::array<double, 3> &r) {
      __m128d q0 = _mm_sub_pd(_mm_set_pd(r[0], p[0]), hx), q1 = _mm_sub_pd(_mm_set_pd(r[1], p[1]), hy),
              q2 = _mm_sub_pd(_mm_set_pd(r[2], p[2]), hz);
      __m128d x = _mm_add_pd(_mm_add_pd(_mm_mul_pd(ux, q0), _mm_mul_pd(uy, q1)), _mm_mul_pd(uz, q2));
      __m128d y = _mm_add_pd(_mm_add_pd(_mm_mul_pd(vx, q0), _mm_mul_pd(vy, q1)), _mm_mul_pd(vz, q2));
      __m128d square = _mm_add_pd(_mm_add_pd(_mm_mul_pd(q0, q0), _mm_mul_pd(q1, q1)), _mm_mul_pd(q2, q2));
      farthest = _mm_max_pd(square, farthest); // a square that is not a number leaves it
      _mm_storeu_pd(xs + i, x), _mm_storeu_pd(ys + i, y);
      __m128d t = _mm_div_pd(_mm_add_pd(y, lift), x);
      _mm_storeu_pd(ts + i, t);
      __m128d above = _mm_cmpgt_pd(x, zero), below = _mm_cmplt_pd(x, zero);
      most = _mm_min_pd(_mm_or_pd(_mm_and_pd(above, t), _mm_andnot_pd(above, up)), most);
      least = _mm_max_pd(_mm_or_pd(_mm_and_pd(below, t), _mm_andnot_pd(below, down)), least);
      deepest = _mm_max_pd(y, deepest);
      blocked = _mm_or_pd(blocked, _mm_andnot_pd(_mm_or_pd(above, below), _mm_cmplt_pd(y, sunk)));
    };
    size_t count = candidates.size(), i = 0;
    for (; i + 1 < count; i += 2) step(i, at[size_t(candidate[i])], at[size_t(candidate[i + 1])]);
    // An odd last candidate goes in both lanes: the room after the coordinates takes the copy.
    if (i < count) step(i, at[size_t(candidate[i])], at[size_t(candidate[i])]);
    double lanes[2], far[2];
    _mm_storeu_pd(lanes, most);
    double mostValue = std::min(lanes[0], lanes[1]);
    _mm_storeu_pd(lanes, least);
    double leastValue = std::max(lanes[0], lanes[1]);
    _mm_storeu_pd(lanes, deepest);
    double deepestValue = std::max(lanes[0], lanes[1]);
    // The first candidate with each extreme; none where only an infinite value was met,
    // which the strict compares with the infinite start would not have taken. Two at a
    // time: an odd count's copy in the room after the last holds the last one's values.
    auto first = [count](const double *values, double value, const double *xs, int sign) {
      const __m128d want = _mm_set1_pd(value), zero = _mm_setzero_pd();
      for (size_t k = 0; k < count; k += 2)
      {
        __m128d x = _mm_loadu_pd(xs + k), equal = _mm_cmpeq_pd(_mm_loadu_pd(values + k), want);
        if (sign > 0) equal = _mm_and_pd(equal, _mm_cmpgt_pd(x, zero));
        else if (sign < 0) equal = _mm_and_pd(equal, _mm_cmplt_pd(x, zero));
        if (int mask = _mm_movemask_pd(equal); mask != 0)
        {
          size_t at = k + ((mask & 1) ? 0 : 1);
          return at < count ? int32_t(at) : -1;
        }
      }
      return -1;
    };
    _star = mostValue < INFINITY ? first(ts, mostValue, xs, 1) : -1;
    _starBelow = leastValue > -INFINITY ? first(ts, leastValue, xs, -1) : -1;
    _deep = deepestValue > -INFINITY ? first(ys, deepestValue, xs, 0) : -1;
    _blocked = _mm_movemask_pd(blocked) != 0;
    _mm_storeu_pd(far, farthest);
    double farthestValue = std::max(far[0], far[1]);
    // The sum and the quotient round by at most 2.3e-16 of the bound each.
    _most = _star >= 0 ? mostValue - std::fabs(mostValue) * 1e-15 : INFINITY;
    _least = _starBelow >= 0 ? leastValue + std::fabs(leastValue) * 1e-15 : -INFINITY;
    // The rejection with the legs of the farthest candidate: a point behind by
    // more than reach r + base, once the tilt bound holds (r at least least).
    double D = _diameter, d = std::sqrt(farthestValue) * (1 + 1e-12), s = _s * (1 + 1e-12);
    double legs = s * d + (s + d) * (s + d);
    double reach = ((1 + 1e-6) * _test + 1e-12 * D) * (1 + 1e-9);
    _reach = reach;
    _base = (reach * 1e-14 * D + (1 + 1e-6) * 16.0 / 3 * U * legs * D / _s + Rounding(D)) * (1 + 1e-9);
    double shortest = 16 * U * legs / (3 * _s) * (1 + 1e-9) + 1e-14 * D;
    _shortest2 = shortest * shortest * (1 + 1e-9);
    return true;
  }

  // Whether the cell's whole band is among the candidates.
  bool Gathered(int32_t cell) const { return std::find(_cells.begin(), _cells.end(), cell) != _cells.end(); }

  // Writes the numbers of the candidates not surely rejected, in their order; answers how
  // many. out has room for every candidate and one more. The edge's own ends are among
  // them (they lie on its line, where nothing is rejected).
  [[gnu::hot]] size_t Survivors(int32_t *out) const
  {
    // A missing point stands at the line itself, where it is behind no plane.
    double x0 = _star >= 0 ? _x[size_t(_star)] : 0, y0 = _star >= 0 ? _y[size_t(_star)] : 0;
    double x1 = _deep >= 0 ? _x[size_t(_deep)] : 0, y1 = _deep >= 0 ? _y[size_t(_deep)] : 0;
    double x2 = _starBelow >= 0 ? _x[size_t(_starBelow)] : 0, y2 = _starBelow >= 0 ? _y[size_t(_starBelow)] : 0;
    const __m128d base = _mm_set1_pd(_base), reach = _mm_set1_pd(_reach), shortest2 = _mm_set1_pd(_shortest2);
    const __m128d ax = _mm_set1_pd(x0), ay = _mm_set1_pd(y0), bx = _mm_set1_pd(x1), by = _mm_set1_pd(y1),
                  cx = _mm_set1_pd(x2), cy = _mm_set1_pd(y2);
    // A point j rejects when behind = y x_j - x y_j - base > reach r: the deepest of the
    // three tells. (The reach's margin is far above the rounding of the root.)
    auto behind = [&](__m128d x, __m128d y, __m128d jx, __m128d jy) {
      return _mm_sub_pd(_mm_sub_pd(_mm_mul_pd(y, jx), _mm_mul_pd(x, jy)), base);
    };
    const double *xs = _x.data(), *ys = _y.data();
    size_t kept = 0, count = _candidates.size();
    // In pairs; the coordinates have room for one more, whose verdict is not kept.
    for (size_t i = 0; i < count; i += 2)
    {
      __m128d x = _mm_loadu_pd(xs + i), y = _mm_loadu_pd(ys + i);
      __m128d r2 = _mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y)), limit = _mm_mul_pd(reach, _mm_sqrt_pd(r2));
      __m128d deepest = _mm_max_pd(_mm_max_pd(behind(x, y, ax, ay), behind(x, y, bx, by)), behind(x, y, cx, cy));
      __m128d fails = _mm_cmpgt_pd(deepest, limit);
      int mask = _mm_movemask_pd(_mm_and_pd(_mm_cmpge_pd(r2, shortest2), fails));
      out[kept] = int32_t(i);
      kept += !(mask & 1);
      out[kept] = int32_t(i + 1);
      kept += !(mask >> 1) & (i + 1 < count);
    }
    return kept;
  }

  // A survivor's verdict: open or passing.
  [[gnu::hot]] Verdict Judge(size_t i) const
  {
    double x = _x[i], y = _y[i], r2 = x * x + y * y;
    if (!(x > 0 && std::fabs(y) <= x && !_blocked)) return Open;
    double slope = y / x, slack = std::fabs(slope) * 1e-15;
    if (!(slope + slack <= _most && slope - slack >= _least)) return Open;
    // The frame's vectors are unit and square to within a few units of rounding, so its
    // products differ from the true ones by far less than Rounding, and r from |e x q| by
    // far less than 1e-14 D.
    double D = _diameter, low = std::sqrt(r2) - 1e-14 * D;
    double d = Length(_h, (*_pos)[size_t(_candidates[i])]) * (1 + 1e-12), s = _s * (1 + 1e-12);
    double legs = s * d + (s + d) * (s + d);
    // Where 3 |n| >= 16u S (|n| = s r), the float normal turns by at most 16u S / (3 |n|),
    // which moves a point at distance at most D by turn / r.
    if (!(3 * _s * low >= 16 * U * legs * (1 + 1e-9))) return Open;
    double turn = (1 + 1e-6) * 16.0 / 3 * U * legs * D / _s * (1 + 1e-9);
    return (_lower - _e) * low >= (turn + Rounding(D)) * (1 + 1e-9) ? Passes : Open;
  }
};

int32_t AddTriangle(ObjectData &level, int32_t a, int32_t b, int32_t c)
{
  int32_t f = level.NewFace();
  FaceRecord &face = level.Face(f);
  face.n = 3;
  face.vs[0].point = a, face.vs[1].point = b, face.vs[2].point = c;
  // Adding the face sized every selection's face flags to the faces already.
  level.GetSelection()->SetFaceFlagRaw(f, 1);
  return f;
}

// The advancing front. Open entries are numbered in list order: an addition takes the
// next number, a removal leaves the others as they are, and a lookup finds the entry of
// a value with the lowest number. The hull triangles on an edge do not change while the
// front moves, so each edge's are found once.
//
// A step takes the best triangle over all entries, as a scan of the entries in list
// order and of each entry's triangles in point order would: the highest count, then the
// smallest measure, then the first met. Each entry keeps its own best, and a heap orders
// the entries by count, measure and number, which gives the scan's choice. A triangle
// changes only the open and closed pairs among its corners, and an entry's choice reads
// only pairs at its own two ends, so after a step only the entries at the new triangle's
// corners choose again. A measure that is not a number breaks that order (the scan keeps
// it only where it comes first in its count), so once one is met every step scans.
class Front
{
  // Within one cache line each: a step reads a few dozen entries, at random.
  struct alignas(32) Entry
  {
    int32_t g, h;
    uint32_t begin = 0, end = 0; // its third points and their measures in _thirds
    int32_t nextSame = -1;       // the next open entry of the same value
    uint32_t version = 0;        // of its choice in the heap
    uint32_t mask = 0;           // the Bit of each of its third points
    bool alive = true;
    bool skipped = false;        // its opposite pair is closed
    bool found = false;          // its third points are
  };
  static_assert(sizeof(Entry) == 32);
  struct Third
  {
    int32_t k;
    double measure;
  };
  struct Choice
  {
    int32_t count;
    double measure;
    int32_t entry, k;
    uint32_t version;
  };
  // Orders the heap so that its top is the choice the scan makes.
  struct Worse
  {
    bool operator()(const Choice &a, const Choice &b) const
    {
      if (a.count != b.count) return a.count < b.count;
      if (a.measure != b.measure) return a.measure > b.measure;
      return a.entry > b.entry;
    }
  };
  ObjectData &_level;
  const std::vector<int32_t> &_points;
  HullTest &_isHullFace;
  std::vector<Entry> _entries;
  // Per entry, whether it is alive and not skipped: the lists at the points drop the
  // others without reading their entries.
  std::vector<uint8_t> _live;
  std::vector<int32_t> _choosing; // the entries of a step that choose again
  // A value (x, to) that some entry ever held: how many open entries hold it now, the
  // one with the lowest number (the others follow by nextSame) and the last, and its list
  // of third points once found (-1 before).
  struct Pair
  {
    int32_t to, count, first, last, third;
  };
  // Per point x: the values (x, to) ever held, the closed pairs leaving it, and the
  // entries that end at it (dead ones dropped as they are met). A point's lists are
  // short, and the lookups of one step read those of its corners.
  std::vector<std::vector<Pair>> _openOut;
  // A set of points of a point's pairs: the first seven in one block that a lookup
  // compares at once, without a loop or a branch on where the value is, and its count,
  // kept negative (~count) where no point's number can match it; the rest, which few
  // points have, in a list.
  struct alignas(32) Block
  {
    int32_t to[7] = {-1, -1, -1, -1, -1, -1, -1};
    int32_t count = ~0;
  };
  static bool Holds(const Block &block, const std::vector<int32_t> &more, int32_t y)
  {
    const __m128i *at = reinterpret_cast<const __m128i *>(&block);
    __m128i value = _mm_set1_epi32(y);
    __m128i equal = _mm_or_si128(_mm_cmpeq_epi32(_mm_load_si128(at), value), _mm_cmpeq_epi32(_mm_load_si128(at + 1), value));
    if (_mm_movemask_epi8(equal) != 0) return true;
    if (~block.count <= 7) return false;
    return std::find(more.begin(), more.end(), y) != more.end();
  }
  static void Add(Block &block, std::vector<int32_t> &more, int32_t y)
  {
    int32_t count = ~block.count;
    if (count < 7) block.to[count] = y;
    else Grown(more).push_back(y);
    block.count = ~(count + 1);
  }
  // Takes y (which the set holds) out: the last value takes its place.
  static void Remove(Block &block, std::vector<int32_t> &more, int32_t y)
  {
    int32_t count = ~block.count, last = count - 1;
    int32_t *at = nullptr;
    for (int32_t i = 0; i < std::min(count, 7); ++i)
      if (block.to[i] == y) at = &block.to[i];
    if (!at) at = &*std::find(more.begin(), more.end(), y);
    int32_t &moved = last < 7 ? block.to[last] : more[size_t(last - 7)];
    *at = moved;
    if (last < 7) block.to[last] = -1;
    else more.pop_back();
    block.count = ~last;
  }
  std::vector<Block> _closedOut, _openTo;
  std::vector<std::vector<int32_t>> _closedMore, _openMore;
  std::vector<std::vector<int32_t>> _atPoint;
  // The lists of third points one after another, and where each starts: the lists are
  // short and never change once made.
  std::vector<Third> _thirds;
  std::vector<uint32_t> _thirdStart{0};
  std::priority_queue<Choice, std::vector<Choice>, Worse> _heap;
  int64_t _skipped = 0;      // living entries whose opposite pair is closed
  int64_t _closedOpened = 0; // those summed over the steps
  bool _scan = false;
  // The bands narrow the points tried on an edge, when there are bands.
  const std::vector<std::array<double, 3>> *_pos = nullptr;
  const PointTree *_tree = nullptr;
  const Bands *_bands = nullptr;
  std::vector<int32_t> _localOf, _candidates, _gathered, _survivors;
  size_t _gatheredCount = 0;
  CandidateMarks _marks;
  BandSteps _steps;
  // Per point (local numbers) where its usable cells start in _usable, -1 before they are
  // found, and where they end.
  std::vector<int32_t> _usableStart, _usableEnd, _usable;
  std::vector<double> _alone;
  EdgeFan _fan;
  std::vector<std::array<double, 3>> _witnesses;

  // A point's list, with room for a hull point's usual neighbours from its first use:
  // the lists of the points the front reaches do not move again and again as they grow.
  template <class T>
  static std::vector<T> &Grown(std::vector<T> &list)
  {
    if (list.capacity() == 0) list.reserve(8);
    return list;
  }

  const Pair *FindPair(int32_t x, int32_t y) const
  {
    for (const Pair &pair : _openOut[size_t(x)])
      if (pair.to == y) return &pair;
    return nullptr;
  }
  Pair *FindPair(int32_t x, int32_t y) { return const_cast<Pair *>(std::as_const(*this).FindPair(x, y)); }
  // Whether an open entry holds the value (x, y): the points of x's values held now.
  bool IsOpen(int32_t x, int32_t y) const { return Holds(_openTo[size_t(x)], _openMore[size_t(x)], y); }
  bool IsClosed(int32_t x, int32_t y) const { return Holds(_closedOut[size_t(x)], _closedMore[size_t(x)], y); }
  void Close(int32_t x, int32_t y) { Add(_closedOut[size_t(x)], _closedMore[size_t(x)], y); }
  // Of the points (local numbers), the one that a plane turning about the line through
  // g and h, from the side of the first, meets last: every other point's plane through g
  // and h leaves it behind, so it is the point most worth trying first against them.
  // Where the points go round the line further than half a turn, just some point.
  int32_t Outermost(int32_t g, int32_t h, std::span<const int32_t> points) const
  {
    const auto &ph = (*_pos)[size_t(h)], &pg = (*_pos)[size_t(g)];
    double axis[3] = {pg[0] - ph[0], pg[1] - ph[1], pg[2] - ph[2]};
    int32_t outer = -1;
    double cross[3] = {0, 0, 0}; // axis x (outer - h)
    for (int32_t p : points)
    {
      const auto &pp = (*_pos)[size_t(p)];
      double v[3] = {pp[0] - ph[0], pp[1] - ph[1], pp[2] - ph[2]};
      // Behind the plane of (h, g, outer): then p is met later.
      if (outer < 0 || cross[0] * v[0] + cross[1] * v[1] + cross[2] * v[2] < 0)
      {
        outer = p;
        cross[0] = axis[1] * v[2] - axis[2] * v[1];
        cross[1] = axis[2] * v[0] - axis[0] * v[2];
        cross[2] = axis[0] * v[1] - axis[1] * v[0];
      }
    }
    return outer;
  }

  // The distance from the point (a local number) to the nearest other point, found once.
  double Alone(int32_t p)
  {
    double alone = _alone[size_t(p)];
    return alone >= 0 ? alone : FindAlone(p);
  }
  [[gnu::noinline]] double FindAlone(int32_t p)
  {
    double &alone = _alone[size_t(p)];
    const auto &pp = (*_pos)[size_t(p)];
    double best = INFINITY;
    _tree->WalkFrom(
        pp,
        [&](const double *lo, const double *hi) {
          double gap = 0;
          for (int a = 0; a < 3; ++a)
          {
            double d = std::max({lo[a] - pp[a], pp[a] - hi[a], 0.0});
            gap += d * d;
          }
          return std::sqrt(gap) >= best;
        },
        [&](int32_t q) {
          if (q != p) best = std::min(best, Length(pp, (*_pos)[size_t(q)]));
        });
    // A little less, for the rounding of the sums that compare with it.
    return alone = best * (1 - 1e-9);
  }

  [[gnu::noinline]] void FindUsable(int32_t p)
  {
    _usableStart[size_t(p)] = int32_t(_usable.size());
    UsableCells(*_bands, (*_pos)[size_t(p)], _bands->CellsOf(p), _usable);
    _usableEnd[size_t(p)] = int32_t(_usable.size());
  }

  // The point's usable cells (a local number), found once.
  std::span<const int32_t> UsableAt(int32_t p)
  {
    if (_usableStart[size_t(p)] < 0) FindUsable(p);
    return {_usable.data() + _usableStart[size_t(p)], size_t(_usableEnd[size_t(p)] - _usableStart[size_t(p)])};
  }

  // Adds k to the edge's third points where (h, g, k) is a hull triangle.
  [[gnu::hot, gnu::noinline]] void TryThird(int32_t h, int32_t g, int32_t k)
  {
    if (!_isHullFace(h, g, k)) return;
    double measure = FrontShape(_level, h, g, k);
    if (std::isnan(measure)) _scan = true;
    _thirds.push_back({k, measure});
  }

  // Every point tried as it is: where the bands' bounds do not hold. Rare.
  [[gnu::cold, gnu::noinline]] void AllThirds(int32_t g, int32_t h)
  {
    for (int32_t k : _points) TryThird(h, g, k);
  }

  // The candidates tried without the fan: the outermost point rejects most of the others
  // surely enough to be told in double. Rare: the fan's frame fails only on odd edges.
  [[gnu::cold, gnu::noinline]] void ThirdsWithoutFan(int32_t g, int32_t h, std::span<const int32_t> candidates)
  {
    int32_t gl = _localOf[size_t(g)], hl = _localOf[size_t(h)];
    int32_t outer = Outermost(gl, hl, candidates);
    if (outer < 0)
    {
      for (int32_t local : candidates) TryThird(h, g, _points[size_t(local)]);
      return;
    }
    const auto &ph = (*_pos)[size_t(hl)], &pg = (*_pos)[size_t(gl)];
    SurelyBehind rejects(*_bands, ph, pg, (*_pos)[size_t(outer)]);
    std::optional<SurelyBehind> rejecter;
    uint32_t read = _isHullFace.Generation() + 1;
    for (int32_t local : candidates)
    {
      const auto &pk = (*_pos)[size_t(local)];
      if (rejects(pk)) continue;
      if (read != _isHullFace.Generation())
      {
        read = _isHullFace.Generation();
        _isHullFace.Witnesses(_witnesses);
        if (_witnesses.empty()) rejecter.reset();
        else rejecter.emplace(*_bands, ph, pg, _witnesses[0]);
      }
      if (rejecter && (*rejecter)(pk)) continue;
      TryThird(h, g, _points[size_t(local)]);
    }
  }

  // The candidates the fan leaves, tried: most are told at once about the line gh.
  [[gnu::hot]] void ThirdsByFan(int32_t g, int32_t h, std::span<const int32_t> candidates)
  {
    int32_t gl = _localOf[size_t(g)], hl = _localOf[size_t(h)];
    const auto &ph = (*_pos)[size_t(hl)], &pg = (*_pos)[size_t(gl)];
    // The point that rejected the last triangles first mostly rejects those left here:
    // told in double, for less than the float test's own look at the points that did.
    std::optional<SurelyBehind> rejecter;
    uint32_t read = _isHullFace.Generation() + 1;
    if (_survivors.size() <= candidates.size()) _survivors.resize(candidates.size() + 1);
    size_t left = _fan.Survivors(_survivors.data());
    for (size_t at = 0; at < left; ++at)
    {
      size_t i = size_t(_survivors[at]);
      int32_t local = candidates[i];
      if (local == gl || local == hl) continue; // no triangle
      if (_fan.Judge(i) == EdgeFan::Passes)
      {
        int32_t k = _points[size_t(local)];
        const Vector3P &vh = _level.Point(h), &vg = _level.Point(g), &vk = _level.Point(k);
        // The test's own flat corner, and the cell its own normal falls in.
        if (TM::IsFlatCorner(vg - vh, vk - vh)) continue;
        Vector3P n = TM::RawNormal(vh, vg, vk);
        double w[3] = {-double(n.x), -double(n.y), -double(n.z)};
        double square = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
        if (square >= 1e-30 && square <= 1e30)
          if (int32_t cell = _bands->CellOf(w); cell >= 0 && _fan.Gathered(cell))
          {
            double measure = FrontShape(_level, h, g, k);
            if (std::isnan(measure)) _scan = true;
            _thirds.push_back({k, measure});
            continue;
          }
      }
      const auto &pk = (*_pos)[size_t(local)];
      if (read != _isHullFace.Generation())
      {
        read = _isHullFace.Generation();
        ReadWitnesses(rejecter, ph, pg);
      }
      if (rejecter && (*rejecter)(pk)) continue;
      TryThird(h, g, _points[size_t(local)]);
    }
  }

  // The rejection by the first of the points that rejected the last triangles, where
  // there are any.
  [[gnu::hot, gnu::noinline]] void ReadWitnesses(std::optional<SurelyBehind> &rejecter, const std::array<double, 3> &ph,
                                                 const std::array<double, 3> &pg)
  {
    _isHullFace.Witnesses(_witnesses);
    if (_witnesses.empty()) rejecter.reset();
    else rejecter.emplace(*_bands, ph, pg, _witnesses[0]);
  }

  [[gnu::hot]] int32_t ThirdPoints(int32_t g, int32_t h)
  {
    // Every entry's value has its pair; the entries of one value share its list.
    Pair *pair = FindPair(g, h);
    if (pair->third >= 0) return pair->third;
    pair->third = int32_t(_thirdStart.size() - 1);
    size_t count = 0;
    if (_bands && FrontCandidates(*_pos, *_tree, *_bands, _localOf[size_t(g)], _localOf[size_t(h)],
                                  Alone(_localOf[size_t(h)]), UsableAt(_localOf[size_t(h)]), _marks, _steps, _candidates, count,
                                  _gathered, _gatheredCount))
    {
      std::span<const int32_t> candidates(_candidates.data(), count);
      // The test's answers do not depend on the order they are asked in; the few that
      // pass are put in point order, which the scan's ties read.
      if (_isHullFace.UsesBands() && _fan.Set(*_bands, *_pos, _localOf[size_t(g)], _localOf[size_t(h)], candidates,
                                              std::span<const int32_t>(_gathered.data(), _gatheredCount)))
        ThirdsByFan(g, h, candidates);
      else
        ThirdsWithoutFan(g, h, candidates);
      // A few, each point once: in place, by insertion.
      Third *first = _thirds.data() + _thirdStart.back(), *last = _thirds.data() + _thirds.size();
      for (Third *at = first + 1; at < last; ++at)
      {
        Third moved = *at, *to = at;
        for (; to != first && to[-1].k > moved.k; --to) *to = to[-1];
        *to = moved;
      }
    }
    else
      AllThirds(g, h);
    _thirdStart.push_back(uint32_t(_thirds.size()));
    return int32_t(_thirdStart.size() - 2);
  }

  // The scan over the entry's triangles, on from the choice so far: a higher count
  // wins, an equal count only with a strictly smaller measure.
  [[gnu::hot]] void Scan(int32_t id, Choice &best) const
  {
    const Entry &entry = _entries[size_t(id)];
    int32_t g = entry.g, h = entry.h;
    for (const Third *third = _thirds.data() + entry.begin, *end = _thirds.data() + entry.end; third != end; ++third)
    {
      int32_t k = third->k;
      // Pairs close both ways at once: both lookups go to the lists of the entry's ends.
      if (IsClosed(g, k) || IsClosed(h, k)) continue;
      int32_t count = 1 + IsOpen(k, g) + IsOpen(h, k);
      if (count < best.count) continue;
      if (count > best.count || third->measure < best.measure)
        best.count = count, best.measure = third->measure, best.entry = id, best.k = k;
    }
  }

  // The entry's best triangle as things are now, into the heap; its earlier ones there
  // are out of date.
  [[gnu::hot]] void Choose(int32_t id)
  {
    Entry &entry = _entries[size_t(id)];
    if (!entry.alive) return;
    ++entry.version;
    bool skipped = IsClosed(entry.h, entry.g);
    if (skipped != entry.skipped) _skipped += skipped ? 1 : -1, entry.skipped = skipped, _live[size_t(id)] = !skipped;
    if (skipped || _scan) return;
    Find(entry);
    if (_scan) return;
    Choice best{-1, NoMeasure, id, -1, entry.version};
    Scan(id, best);
    if (best.count >= 0) _heap.push(best);
  }

  // The entry's third points, found once per value.
  [[gnu::hot]] void Find(Entry &entry)
  {
    if (entry.found) return;
    int32_t third = ThirdPoints(entry.g, entry.h);
    entry.begin = _thirdStart[size_t(third)], entry.end = _thirdStart[size_t(third) + 1], entry.found = true;
    uint32_t mask = 0;
    for (const Third *at = _thirds.data() + entry.begin, *end = _thirds.data() + entry.end; at != end; ++at) mask |= Bit(at->k);
    entry.mask = mask;
  }

  // A point's bit of 32: a list whose mask lacks a point's bit does not hold it.
  static uint32_t Bit(int32_t k) { return 1u << (uint32_t(k) * 0x9E3779B1u >> 27); }

  // Whether the entry's choice may differ from the one it made last: it has made none, or
  // a pair it reads joined or left the open or closed ones. The triangle over the corners
  // changed only pairs of two corners, and the entry reads the pairs of its two ends with
  // each other and with the third points of its list.
  bool MayChange(const Entry &entry, const int32_t (&corners)[3], uint32_t probe) const
  {
    if (!entry.found) return true;
    auto corner = [&](int32_t x) { return x == corners[0] || x == corners[1] || x == corners[2]; };
    if (corner(entry.g) && corner(entry.h)) return true;
    if (!(entry.mask & probe)) return false;
    for (const Third *third = _thirds.data() + entry.begin, *end = _thirds.data() + entry.end; third != end; ++third)
      if (corner(third->k)) return true;
    return false;
  }

  // The entries at the corners choose again, those whose choice may have changed; the
  // others' choices in the heap stand as they are.
  [[gnu::hot]] void ChooseAt(const int32_t (&corners)[3])
  {
    uint32_t probe = Bit(corners[0]) | Bit(corners[1]) | Bit(corners[2]);
    // First the three lists lose their dead and skipped entries, and the entries left are
    // asked for at once, then the lists of third points that the corners may be in: each
    // is a read at random, which overlap when asked for together. Only an entry's own
    // choice makes it skipped, so the lists need not wait for the choices at the corners
    // before them (an entry between two corners is only looked at from the first).
    std::vector<int32_t> *lists[3];
    for (int c = 0; c < 3; ++c)
    {
      std::vector<int32_t> &at = *(lists[c] = &_atPoint[size_t(corners[c])]);
      size_t kept = 0;
      // An entry found skipped stays so (closed pairs stay closed) and chooses nothing
      // again: it leaves the list with the dead ones.
      for (int32_t id : at)
      {
        at[kept] = id;
        kept += _live[size_t(id)];
        _mm_prefetch(reinterpret_cast<const char *>(&_entries[size_t(id)]), _MM_HINT_T0);
      }
      at.resize(kept);
    }
    for (int c = 0; c < 3; ++c)
      for (int32_t id : *lists[c])
        if (const Entry &entry = _entries[size_t(id)]; entry.mask & probe)
          _mm_prefetch(reinterpret_cast<const char *>(_thirds.data() + entry.begin), _MM_HINT_T0);
    // Whether an entry may change reads only its own list and the corners, which no
    // choice changes: the entries that choose are known before any does, and the sets
    // their scans read are asked for meanwhile. An entry between two corners chooses at
    // the first of them only.
    _choosing.clear();
    auto ask = [](const void *at) { _mm_prefetch(static_cast<const char *>(at), _MM_HINT_T0); };
    for (int c = 0; c < 3; ++c)
    {
      int32_t p = corners[c];
      for (int32_t id : *lists[c])
      {
        const Entry &entry = _entries[size_t(id)];
        int32_t other = entry.g ^ entry.h ^ p;
        if ((c > 0 && other == corners[0]) || (c > 1 && other == corners[1])) continue;
        if (!MayChange(entry, corners, probe)) continue;
        _choosing.push_back(id);
        ask(&_closedOut[size_t(other)]), ask(&_openTo[size_t(other)]);
        for (const Third *third = _thirds.data() + entry.begin, *end = _thirds.data() + entry.end; third != end; ++third)
          ask(&_openTo[size_t(third->k)]);
      }
    }
    // Choose may add to the heap but not to the lists.
    for (int32_t id : _choosing) Choose(id);
  }

  [[gnu::hot]] void Append(int32_t g, int32_t h)
  {
    int32_t id = int32_t(_entries.size());
    Entry &entry = _entries.emplace_back();
    _live.push_back(1);
    entry.g = g, entry.h = h;
    Pair *pair = FindPair(g, h);
    if (!pair) pair = &Grown(_openOut[size_t(g)]).emplace_back(Pair{h, 0, -1, -1, -1});
    if (pair->count > 0) _entries[size_t(pair->last)].nextSame = id;
    else pair->first = id, Add(_openTo[size_t(g)], _openMore[size_t(g)], h);
    pair->last = id, ++pair->count;
    Grown(_atPoint[size_t(g)]).push_back(id);
    Grown(_atPoint[size_t(h)]).push_back(id);
  }

  // Removes the first open entry of the value (x, y); false when there is none.
  [[gnu::hot]] bool RemoveFirst(int32_t x, int32_t y)
  {
    // The set of values held answers most at once, without a walk of x's pairs.
    if (!IsOpen(x, y)) return false;
    Pair *pair = FindPair(x, y);
    if (!pair || pair->count == 0) return false;
    Entry &entry = _entries[size_t(pair->first)];
    entry.alive = false, _live[size_t(pair->first)] = 0;
    if (entry.skipped) --_skipped, entry.skipped = false;
    pair->first = entry.nextSame, --pair->count;
    if (pair->count == 0) Remove(_openTo[size_t(x)], _openMore[size_t(x)], y);
    return true;
  }

public:
  Front(ObjectData &level, const std::vector<int32_t> &points, HullTest &isHullFace)
      : _level(level), _points(points), _isHullFace(isHullFace), _openOut(size_t(level.NPoints())),
        _closedOut(size_t(level.NPoints())), _openTo(size_t(level.NPoints())), _closedMore(size_t(level.NPoints())),
        _openMore(size_t(level.NPoints())), _atPoint(size_t(level.NPoints()))
  {
    // Room for what a front over many points nearly on one round surface needs (its
    // entries run to a dozen per point, third points to dozens, its heap to a few): a
    // list that outgrows its room moves whole into fresh memory, which costs more than
    // the copy. Room not reached is not used.
    size_t count = points.size();
    _entries.reserve(count * 14);
    _live.reserve(count * 14);
    _thirdStart.reserve(count * 12);
    _thirds.reserve(count * 64);
    std::vector<Choice> room;
    room.reserve(count * 4);
    _heap = decltype(_heap)(Worse(), std::move(room));
    // And the level's faces, added one at a time: a closed surface of triangles over n
    // points has 2 n - 4 of them.
    int64_t faces = std::min<int64_t>(int64_t(level.NFaces()) + 2 * int64_t(count) + 16, INT32_MAX);
    level.ReserveCapacity(level.NPoints(), int32_t(faces));
  }

  void UseBands(const std::vector<std::array<double, 3>> &pos, const PointTree &tree, const Bands &bands)
  {
    _pos = &pos, _tree = &tree, _bands = &bands;
    _localOf.assign(size_t(_level.NPoints()), -1);
    for (size_t i = 0; i < _points.size(); ++i) _localOf[size_t(_points[i])] = int32_t(i);
    _marks.Size(_points.size());
    _steps.Use(bands, _points.size());
    _usableStart.assign(_points.size(), -1), _usableEnd.assign(_points.size(), -1);
    // A point on a round surface has a few dozen.
    _usable.reserve(_points.size() * 40);
    _alone.assign(_points.size(), -1);
    _candidates.assign(_points.size() + 1, 0);
  }

  // The first face's edges, in its order, open the front.
  void Start(const int32_t (&face)[3])
  {
    for (int32_t k = 0; k < 3; ++k) Append(face[k], face[(k + 1) % 3]);
    ChooseAt(face);
  }

  // How many times a step met an open entry whose opposite pair was already closed.
  int64_t ClosedOpened() const { return _closedOpened; }

  // Every entry's triangles, in list order: once a measure that is not a number is met.
  [[gnu::cold, gnu::noinline]] void ScanAll(Choice &best)
  {
    for (size_t e = 0; e < _entries.size(); ++e)
    {
      Entry &entry = _entries[e];
      if (!entry.alive) continue;
      if (IsClosed(entry.h, entry.g))
      {
        ++_closedOpened;
        continue;
      }
      Find(entry);
      Scan(int32_t(e), best);
    }
  }

  // Adds the best triangle on the front; false when there is none. Out of line: inlined,
  // it crowds out of the hull's body the calls the pass over straight runs inlines.
  [[gnu::hot, gnu::noinline]] bool Advance()
  {
    Choice best{-1, NoMeasure, -1, -1, 0};
    if (_scan) [[unlikely]]
      ScanAll(best);
    else
    {
      _closedOpened += _skipped;
      for (; !_heap.empty(); _heap.pop())
      {
        const Choice &top = _heap.top();
        const Entry &entry = _entries[size_t(top.entry)];
        if (entry.alive && entry.version == top.version)
        {
          best = top;
          break;
        }
      }
    }
    if (best.count < 0) return false;
    const Entry &chosen = _entries[size_t(best.entry)];
    int32_t face[3] = {chosen.h, chosen.g, best.k};
    // What the step reads at its corners, asked for at once: the reads are at random, and
    // overlap with each other and with the new face's record.
    for (int32_t x : face)
    {
      auto ask = [](const void *at) { _mm_prefetch(static_cast<const char *>(at), _MM_HINT_T0); };
      ask(&_openTo[size_t(x)]), ask(&_closedOut[size_t(x)]), ask(&_openOut[size_t(x)]), ask(&_atPoint[size_t(x)]);
    }
    AddTriangle(_level, face[0], face[1], face[2]);
    for (int32_t k = 0; k < 3; ++k)
    {
      int32_t x = face[k], y = face[(k + 1) % 3];
      if (RemoveFirst(y, x))
      {
        Close(x, y);
        Close(y, x);
      }
      else if (!IsClosed(y, x))
        Append(x, y);
    }
    ChooseAt(face);
    return true;
  }
};
} // namespace

void ConvexHull(ObjectData &level)
{
  // One unit per selected point for the pass over straight runs, then one per triangle
  // of the front: a hull of n points has at most 2n - 4 of them.
  std::vector<int32_t> selectedPoints = SelectedPoints(level);
  int32_t selected = int32_t(selectedPoints.size());
  ProgressBar<int> progress(3 * std::max(selected, 1));

  // Points between two others on a line go first.
  {
    std::vector<int32_t> points = std::move(selectedPoints);
    std::vector<uint8_t> gone(size_t(level.NPoints()), 0);
    StraightRuns runs(level);
    FastRuns fast(level, points);
    std::vector<uint8_t> goneLocal(points.size(), 0);
    std::vector<int32_t> kept;
    bool stopped = false;
    for (size_t local = 0; local < points.size(); ++local)
    {
      int32_t i = points[local];
      progress.AdvanceNext(1);
      if (progress.IsStopRequested())
      {
        stopped = true;
        break;
      }
      int32_t between = fast.Enabled() ? fast.IsBetween(int32_t(local), goneLocal, kept) : -1;
      if (between < 0) between = runs.IsBetween(i, points, gone);
      if (between) gone[i] = 1, goneLocal[local] = 1;
      else kept.push_back(int32_t(local));
    }
    DeletePoints(level, gone);
    if (stopped) return;
  }

  std::vector<int32_t> points = SelectedPoints(level);
  HullTest isHullFace(level, points);
  std::vector<std::array<double, 3>> pos;
  pos.reserve(points.size());
  for (int32_t p : points) pos.push_back({level.Point(p).x, level.Point(p).y, level.Point(p).z});
  PointTree tree(pos);
  Bands bands(pos, tree);
  isHullFace.UseBands(bands);
  int32_t first[3] = {-1, -1, -1};
  int32_t inBands = bands.Enabled() ? FirstFaceInBands(level, points, bands, isHullFace, progress, first) : 0;
  if (inBands < 0) return;
  if (inBands == 0 && !FirstFace(level, points, isHullFace, progress, first)) return;
  AddTriangle(level, first[0], first[1], first[2]);
  Front front(level, points, isHullFace);
  if (bands.Enabled()) front.UseBands(pos, tree, bands);
  front.Start(first);
  bool stopped = false;
  while (!stopped && front.Advance())
  {
    progress.AdvanceNext(1);
    stopped = progress.IsStopRequested();
  }
  // Once for the hull, not once for every step that met one.
  if (front.ClosedOpened() > 0)
    DiagLog("Some closed edge is opened. (%lld times)", static_cast<long long>(front.ClosedOpened()));
  if (stopped) return;

  std::vector<uint8_t> used(size_t(level.NPoints()), 0), gone(size_t(level.NPoints()), 0);
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    const FaceRecord &face = level.Face(f);
    for (int32_t k = 0; k < MeshEdges::VertexCount(face); ++k)
      if (uint32_t(face.vs[k].point) < uint32_t(level.NPoints())) used[face.vs[k].point] = 1;
  }
  for (int32_t p : points) gone[p] = !used[p];
  DeletePoints(level, gone);
  level.Squarize();
}

void ComponentConvexHull(ObjectData &level)
{
  CreateComponents(level);
  char name[32];
  int32_t count = 0;
  do
    ComponentName(name, ++count);
  while (level.GetNamedSelByName(name));
  ProgressBar<int> progress(count - 1);
  for (int32_t a = 1; a < count; ++a)
  {
    ComponentName(name, a);
    if (!level.UseNamedSel(name, 0)) break;
    progress.AdvanceNext(1);
    level.SelectionDeleteFaces();
    ConvexHull(level);
    if (progress.IsStopRequested()) return;
  }
  CreateComponents(level);
  level.ClearSelection();
}
