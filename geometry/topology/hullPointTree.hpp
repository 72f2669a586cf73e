// A box tree over the points of the convex hull's search, in double precision.
#pragma once

#include "geometry/topology/hullShared.hpp"

namespace HullParts
{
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
} // namespace HullParts
