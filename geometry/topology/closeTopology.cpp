// Closing open topology: the needed-edge list and the smallest-triangle search over it.
#include "geometry/topology/closeTopology.hpp"

#include "geometry/topology/meshEdges.hpp"
#include "geometry/topology/triangleMeasures.hpp"

#include <cmath>
#include <deque>
#include <queue>
#include <unordered_map>
#include <vector>

using MeshEdges::PairKey;

namespace
{
// The needed edges: (from, to) says that a new face must still run from -> to. Entries
// are numbered in the order they join the list; since removal keeps the order of the
// rest and additions go to the end, list order is number order, and an entry, once
// gone, never returns. Each step looks for the pair of entries k < c that gives the
// smallest non-flat triangle. A pair's triangle never changes, so the candidates of
// every live pair wait in queues; those of pairs that lost an entry are dropped when
// they come to the top.
class TriangleSearch
{
  struct Entry
  {
    int32_t from, to;
  };
  struct Candidate
  {
    float area;
    int32_t k, c;
    int32_t a, b, t;
  };
  struct ByAreaThenOrder
  {
    bool operator()(const Candidate &x, const Candidate &y) const
    {
      if (x.area != y.area) return x.area > y.area;
      return x.k != y.k ? x.k > y.k : x.c > y.c;
    }
  };
  struct ByOrder
  {
    bool operator()(const Candidate &x, const Candidate &y) const { return x.k != y.k ? x.k > y.k : x.c > y.c; }
  };
  template <class Order>
  using Queue = std::priority_queue<Candidate, std::vector<Candidate>, Order>;

  const ObjectData &_level;
  std::vector<Entry> _entries;
  std::vector<uint8_t> _alive;
  // The live entries of each value, oldest first: a lookup finds the first in list order.
  std::unordered_map<uint64_t, std::deque<int32_t>> _byValue;
  // Entries by their start and end point; dead entries stay until a walk meets them.
  std::vector<std::vector<int32_t>> _byFrom, _byTo;
  // A running minimum keeps its first value when that is NaN, and never takes a NaN
  // later: so the first candidate in list order wins when its area is NaN, else the
  // smallest area that is a number. Both need the candidates in list order too.
  Queue<ByAreaThenOrder> _byArea;
  Queue<ByOrder> _numbersInOrder, _nanInOrder;

  bool Live(const Candidate &c) const { return _alive[c.k] && _alive[c.c]; }

  template <class Order>
  const Candidate *Top(Queue<Order> &queue)
  {
    while (!queue.empty() && !Live(queue.top())) queue.pop();
    return queue.empty() ? nullptr : &queue.top();
  }

  void Consider(int32_t k, int32_t c)
  {
    const Entry &ek = _entries[k], &ec = _entries[c];
    int32_t t;
    if (ek.to == ec.from && ek.from != ec.to)
      t = ec.to;
    else if (ek.from == ec.to && ek.to != ec.from)
      t = ec.from;
    else
      return;
    int32_t nPoints = _level.NPoints();
    if (uint32_t(ek.from) >= uint32_t(nPoints) || uint32_t(ek.to) >= uint32_t(nPoints) ||
        uint32_t(t) >= uint32_t(nPoints))
      return;
    const Vector3P &pa = _level.Point(ek.from), &pb = _level.Point(ek.to), &pt = _level.Point(t);
    if (TriangleMeasures::IsFlatCorner(pa - pt, pb - pt)) return;
    Candidate candidate{TriangleMeasures::Area(pa, pb, pt), k, c, ek.from, ek.to, t};
    if (std::isnan(candidate.area))
    {
      _nanInOrder.push(candidate);
      return;
    }
    _byArea.push(candidate);
    _numbersInOrder.push(candidate);
  }

public:
  explicit TriangleSearch(const ObjectData &level) : _level(level)
  {
    _byFrom.resize(size_t(level.NPoints()));
    _byTo.resize(size_t(level.NPoints()));
  }

  void Append(int32_t from, int32_t to)
  {
    int32_t c = int32_t(_entries.size());
    _entries.push_back(Entry{from, to});
    _alive.push_back(1);
    // The new entry is the later one of every pair it makes: with an entry that ends
    // where it starts, or one that starts where it ends.
    auto walk = [&](std::vector<std::vector<int32_t>> &index, int32_t point, bool skipReverse) {
      if (uint32_t(point) >= uint32_t(index.size())) return;
      std::vector<int32_t> &ids = index[point];
      size_t kept = 0;
      for (int32_t k : ids)
      {
        if (!_alive[k]) continue;
        ids[kept++] = k;
        // An entry that also ends where this one starts was met in the first walk.
        if (skipReverse && _entries[k].to == from) continue;
        Consider(k, c);
      }
      ids.resize(kept);
    };
    walk(_byTo, from, false);
    walk(_byFrom, to, true);
    if (uint32_t(from) < uint32_t(_byFrom.size())) _byFrom[from].push_back(c);
    if (uint32_t(to) < uint32_t(_byTo.size())) _byTo[to].push_back(c);
    _byValue[PairKey(from, to)].push_back(c);
  }

  // The face provides x -> y: the first entry (x, y) is satisfied, or else the opposite
  // direction is needed from now on.
  void Provide(int32_t x, int32_t y)
  {
    auto found = _byValue.find(PairKey(x, y));
    if (found != _byValue.end() && !found->second.empty())
    {
      _alive[found->second.front()] = 0;
      found->second.pop_front();
      return;
    }
    Append(y, x);
  }

  // The triangle of the best pair, false when no pair gives one.
  bool Best(int32_t &a, int32_t &b, int32_t &t)
  {
    const Candidate *best = Top(_byArea);
    if (const Candidate *nan = Top(_nanInOrder))
    {
      const Candidate *first = Top(_numbersInOrder);
      if (!first || ByOrder()(*first, *nan)) best = nan;
    }
    if (!best) return false;
    a = best->a, b = best->b, t = best->t;
    return true;
  }
};
} // namespace

void CloseTopology(ObjectData &level)
{
  level.ClearSelection();
  Selection &sel = *level.GetSelection();
  int32_t nPoints = level.NPoints();

  MeshEdges::EdgeBalance balance(level);
  TriangleSearch search(level);
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    const FaceRecord &face = level.Face(f);
    int32_t n = MeshEdges::VertexCount(face);
    for (int32_t i = 0; i < n; ++i)
    {
      int32_t a = face.vs[i].point, b = face.vs[(i + n - 1) % n].point;
      int32_t d = balance.Difference(a, b);
      if (d == 0) continue;
      if (uint32_t(a) < uint32_t(nPoints)) sel.SetWeightRaw(a, 255);
      if (uint32_t(b) < uint32_t(nPoints)) sel.SetWeightRaw(b, 255);
      for (int32_t m = 0; m < d; ++m) search.Append(b, a);
      for (int32_t m = 0; m < -d; ++m) search.Append(a, b);
    }
  }

  int32_t a, b, t;
  while (search.Best(a, b, t))
  {
    int32_t f = level.NewFace();
    FaceRecord &face = level.Face(f);
    face.n = 3;
    face.vs[0].point = a, face.vs[1].point = b, face.vs[2].point = t;
    sel.SetFaceFlag(f, 1);
    search.Provide(a, b);
    search.Provide(b, t);
    search.Provide(t, a);
  }
  level.Squarize();
  level.RecalcNormals();
}
