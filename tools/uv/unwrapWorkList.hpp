// The work lists of the UV editor's Unwrap: the candidate faces waiting to be unfolded,
// each with the normal of its face, handed out one at a time as the one whose normal is
// nearest the reference (score 1 - reference . normal), the earliest on ties, the scan
// ending at the first score of exactly 0. ScanList is that scan; GroupedList makes the
// same choices faster, and the tests hold the two to the same sequence.
#pragma once

#include "base/Math/math3dP.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <queue>
#include <utility>
#include <unordered_map>
#include <vector>

namespace unwrap
{
struct Candidate
{
  int32_t face, parent;
  Vector3P normal;
};

// The candidates as the literal list: every choice scans it in insertion order.
class ScanList
{
public:
  bool Empty() const { return _work.empty(); }
  void Push(const Candidate &c) { _work.push_back(c); }
  Candidate Take(const Vector3P &reference)
  {
    size_t best = 0;
    float bestScore = 0;
    for (size_t i = 0; i < _work.size(); ++i)
    {
      float score = 1 - reference.Dot(_work[i].normal);
      if (i == 0 || score < bestScore)
      {
        best = i;
        bestScore = score;
      }
      // Rounding can put a score below 0; the scan still ends at the first exact 0.
      if (score == 0) break;
    }
    Candidate entry = _work[best];
    _work.erase(_work.begin() + ptrdiff_t(best));
    return entry;
  }

private:
  std::vector<Candidate> _work;
};

// The same choices from the candidates grouped by the bits of their normal: a group's
// entries share one score, so the scan's choice is always some group's earliest entry.
// The choice is the group of least score among those whose head comes no later than the
// earliest head of exact score 0 (the scan's stop), ties to the earliest head.
//
// Flat regions have few normals, but on a curved surface every face has its own, and the
// groups of faces already placed stay (their entries still count as stoppers): scoring
// every group for every choice would cost the square of the face count. So the groups sit
// in an octree over their normals, and a choice visits its nodes best first by an upper
// bound on reference . normal; it ends when the best unvisited bound lies a margin below
// both the best score found and 1 (beyond every float rounding of the scores), so every
// group that could win or stop the scan has been scored with the scan's own expression.
// Normals that are not finite, or far off the unit sphere, fall back to scoring every group.
class GroupedList
{
public:
  // Up to fewGroups groups, a choice scores them all instead of walking the tree.
  explicit GroupedList(size_t fewGroups = 24) : _fewGroups(fewGroups) {}
  bool Empty() const { return _size == 0; }
  void Push(const Candidate &c)
  {
    Key key{std::bit_cast<uint32_t>(c.normal.x), std::bit_cast<uint32_t>(c.normal.y), std::bit_cast<uint32_t>(c.normal.z)};
    auto [found, fresh] = _index.try_emplace(key, 0);
    if (fresh) found->second = NewGroup(key, c.normal);
    Group &group = _groups[size_t(found->second)];
    int32_t e = NewEntry();
    At(e) = {_next++, c, -1};
    if (fresh && _headsKept) _heads.push({At(e).seq, found->second});
    (group.last >= 0 ? At(group.last).next : group.first) = e;
    group.last = e;
    ++_size;
  }
  Candidate Take(const Vector3P &reference)
  {
    // A few groups are scored faster than the tree is walked.
    bool all = _odd > 0 || !InRange(reference) || _live.size() <= _fewGroups;
    // Against the zero reference every score is exactly 1: the earliest head wins.
    bool zero = reference.x == 0 && reference.y == 0 && reference.z == 0;
    if (!zero && _headsKept)
    {
      _heads = {};
      _headsKept = false;
    }
    int32_t g = _odd == 0 && zero ? EarliestHead() : all ? ChooseByScoringAll(reference) : ChooseInTree(reference);
    Group &group = _groups[size_t(g)];
    int32_t e = group.first;
    Candidate entry = At(e).candidate;
    group.first = At(e).next;
    At(e).next = _freeEntry;
    _freeEntry = e;
    --_size;
    if (group.first < 0)
      FreeGroup(g);
    else if (_headsKept)
      _heads.push({At(group.first).seq, g});
    return entry;
  }

private:
  static constexpr int32_t Depth = 10;
  static constexpr double Half = 2; // the octree spans [-2, 2] on each axis
  // Above the float rounding of a score (a few units in the last place of values below 13).
  static constexpr double Margin = 3e-5;

  struct Key
  {
    uint32_t x, y, z;
    bool operator==(const Key &) const = default;
  };
  struct KeyHash
  {
    size_t operator()(const Key &k) const { return size_t(k.x) * 0x9E3779B97F4A7C15ull ^ size_t(k.y) * 0xC2B2AE3D27D4EB4Full ^ k.z; }
  };
  struct Entry
  {
    uint64_t seq;
    Candidate candidate;
    int32_t next; // the group's next entry, or the next free slot
  };
  struct Group
  {
    Key key;
    Vector3P normal;
    int32_t first = -1, last = -1; // its entries, linked in the pool
    size_t live = 0; // its place in _live
    bool inTree = false;
    uint32_t cell[3] = {};
  };
  struct Node
  {
    int32_t child[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t count = 0;
    double maxNorm2 = 0; // of every normal put below since the node was last empty
    std::vector<int32_t> groups; // at the leaves
  };
  struct Visit
  {
    double bound;
    int32_t node, level;
    uint32_t cell[3];
    bool operator<(const Visit &o) const { return bound < o.bound; }
  };
  struct Scored
  {
    uint64_t seq;
    float score;
    int32_t group;
  };

  static bool InRange(const Vector3P &v)
  {
    return v.IsFinite() && std::fabs(v.x) <= 1.5f && std::fabs(v.y) <= 1.5f && std::fabs(v.z) <= 1.5f;
  }

  // The entries live in blocks that never move, their slots reused once taken: a flat
  // region puts every candidate into one group, and an array growing by steps would copy
  // them into fresh memory again and again.
  static constexpr int32_t BlockBits = 10;
  Entry &At(int32_t e) { return _blocks[size_t(e >> BlockBits)][size_t(e & ((1 << BlockBits) - 1))]; }
  const Entry &At(int32_t e) const { return _blocks[size_t(e >> BlockBits)][size_t(e & ((1 << BlockBits) - 1))]; }
  int32_t NewEntry()
  {
    if (_freeEntry >= 0)
    {
      int32_t e = _freeEntry;
      _freeEntry = At(e).next;
      return e;
    }
    if ((_pooled & ((1 << BlockBits) - 1)) == 0) _blocks.emplace_back(new Entry[size_t(1) << BlockBits]);
    return _pooled++;
  }

  int32_t NewGroup(const Key &key, const Vector3P &normal)
  {
    int32_t g;
    if (!_free.empty())
    {
      g = _free.back();
      _free.pop_back();
    }
    else
    {
      g = int32_t(_groups.size());
      _groups.emplace_back();
    }
    Group &group = _groups[size_t(g)];
    group.key = key;
    group.normal = normal;
    group.first = group.last = -1;
    group.live = _live.size();
    _live.push_back(g);
    group.inTree = InRange(normal);
    if (!group.inTree)
    {
      ++_odd;
      return g;
    }
    if (_nodes.empty()) _nodes.emplace_back();
    double norm2 = Norm2(normal);
    const double at[3] = {normal.x, normal.y, normal.z};
    for (int32_t axis = 0; axis < 3; ++axis)
    {
      double cell = std::floor((at[axis] + Half) / (2 * Half) * double(1 << Depth));
      group.cell[axis] = uint32_t(std::clamp(cell, 0.0, double((1 << Depth) - 1)));
    }
    int32_t node = 0;
    for (int32_t level = 0;; ++level)
    {
      Node &here = _nodes[size_t(node)];
      ++here.count;
      here.maxNorm2 = std::max(here.maxNorm2, norm2);
      if (level == Depth)
      {
        here.groups.push_back(g);
        break;
      }
      int32_t c = ChildOf(group.cell, level);
      if (here.child[c] < 0)
      {
        int32_t made = int32_t(_nodes.size());
        _nodes[size_t(node)].child[c] = made;
        _nodes.emplace_back();
      }
      node = _nodes[size_t(node)].child[c];
    }
    return g;
  }

  void FreeGroup(int32_t g)
  {
    Group &group = _groups[size_t(g)];
    _index.erase(group.key);
    _groups[size_t(_live.back())].live = group.live;
    _live[group.live] = _live.back();
    _live.pop_back();
    _free.push_back(g);
    if (!group.inTree)
    {
      --_odd;
      return;
    }
    int32_t node = 0;
    for (int32_t level = 0;; ++level)
    {
      Node &here = _nodes[size_t(node)];
      if (--here.count == 0) here.maxNorm2 = 0;
      if (level == Depth)
      {
        auto at = std::find(here.groups.begin(), here.groups.end(), g);
        *at = here.groups.back();
        here.groups.pop_back();
        break;
      }
      node = here.child[ChildOf(group.cell, level)];
    }
  }

  static int32_t ChildOf(const uint32_t cell[3], int32_t level)
  {
    int32_t bit = Depth - 1 - level;
    return int32_t(((cell[0] >> bit) & 1) | (((cell[1] >> bit) & 1) << 1) | (((cell[2] >> bit) & 1) << 2));
  }

  static double Norm2(const Vector3P &v) { return double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z; }

  // An upper bound on reference . n for the normals n below the node: the least of the
  // box's linear bound and (|n|^2 + |r|^2 - |n - r|^2) / 2 with the box's least distance.
  double Bound(const Vector3P &reference, double reference2, int32_t node, int32_t level, const uint32_t cell[3]) const
  {
    double size = 2 * Half / double(1 << level);
    const double r[3] = {reference.x, reference.y, reference.z};
    double linear = 0, distance2 = 0;
    for (int32_t axis = 0; axis < 3; ++axis)
    {
      double lo = -Half + double(cell[axis]) * size, hi = lo + size;
      linear += std::max(r[axis] * lo, r[axis] * hi);
      double gap = std::max({lo - r[axis], r[axis] - hi, 0.0});
      distance2 += gap * gap;
    }
    return std::min(linear, (_nodes[size_t(node)].maxNorm2 + reference2 - distance2) / 2);
  }

  int32_t ChooseInTree(const Vector3P &reference)
  {
    double reference2 = Norm2(reference);
    _scored.clear();
    _heap.clear();
    _heap.push_back({std::numeric_limits<double>::infinity(), 0, 0, {0, 0, 0}});
    uint64_t stop = UINT64_MAX;
    size_t best = SIZE_MAX; // in _scored
    double threshold = -std::numeric_limits<double>::infinity();
    while (!_heap.empty())
    {
      std::pop_heap(_heap.begin(), _heap.end());
      Visit visit = _heap.back();
      _heap.pop_back();
      if (visit.bound < threshold) break;
      const Node &node = _nodes[size_t(visit.node)];
      if (visit.level == Depth)
      {
        size_t first = _scored.size();
        uint64_t before = stop;
        for (int32_t g : node.groups)
        {
          const Group &group = _groups[size_t(g)];
          float score = 1 - reference.Dot(group.normal);
          uint64_t seq = At(group.first).seq;
          _scored.push_back({seq, score, g});
          if (score == 0 && seq < stop) stop = seq;
        }
        // A stop found now can rule out the best so far: then choose again among all scored.
        if (stop != before) first = 0, best = SIZE_MAX;
        for (size_t i = first; i < _scored.size(); ++i)
          if (IsBetter(_scored[i], best, stop)) best = i;
        threshold = std::min(1 - Margin, (1 - double(_scored[best].score)) - Margin);
        continue;
      }
      for (int32_t c = 0; c < 8; ++c)
      {
        int32_t child = node.child[c];
        if (child < 0 || _nodes[size_t(child)].count == 0) continue;
        Visit next{0, child, visit.level + 1,
                   {visit.cell[0] * 2 + uint32_t(c & 1), visit.cell[1] * 2 + uint32_t((c >> 1) & 1),
                    visit.cell[2] * 2 + uint32_t((c >> 2) & 1)}};
        next.bound = Bound(reference, reference2, child, next.level, next.cell);
        _heap.push_back(next);
        std::push_heap(_heap.begin(), _heap.end());
      }
    }
    return _scored[best].group;
  }

  // The scan's order among scores that are numbers: the lower score, then the earlier head.
  bool IsBetter(const Scored &s, size_t best, uint64_t stop) const
  {
    if (s.seq > stop) return false;
    if (best == SIZE_MAX) return true;
    const Scored &b = _scored[best];
    return s.score < b.score || (s.score == b.score && s.seq < b.seq);
  }

  // The group whose head is the earliest. The queue of heads is made when a run of zero
  // references starts (Unwrap's seeds come first) and kept only through it; it keeps heads
  // that have since been taken, which are recognised by their sequence numbers and dropped.
  int32_t EarliestHead()
  {
    if (!_headsKept)
    {
      for (int32_t g : _live) _heads.push({At(_groups[size_t(g)].first).seq, g});
      _headsKept = true;
    }
    for (;;)
    {
      auto [seq, g] = _heads.top();
      const Group &group = _groups[size_t(g)];
      if (group.first >= 0 && At(group.first).seq == seq) return g;
      _heads.pop();
    }
  }

  int32_t ChooseByScoringAll(const Vector3P &reference)
  {
    _scored.clear();
    uint64_t stop = UINT64_MAX;
    bool unordered = false;
    for (int32_t g : _live)
    {
      const Group &group = _groups[size_t(g)];
      float score = 1 - reference.Dot(group.normal);
      uint64_t seq = At(group.first).seq;
      _scored.push_back({seq, score, g});
      if (score == 0 && seq < stop) stop = seq;
      unordered = unordered || score != score;
    }
    if (!unordered)
    {
      size_t best = SIZE_MAX;
      for (size_t i = 0; i < _scored.size(); ++i)
        if (IsBetter(_scored[i], best, stop)) best = i;
      return _scored[best].group;
    }
    // A score that is not a number makes the scan's result depend on the order it meets
    // the entries in: walk the heads in that order.
    std::sort(_scored.begin(), _scored.end(), [](const Scored &a, const Scored &b) { return a.seq < b.seq; });
    const Scored *best = nullptr;
    for (const Scored &h : _scored)
      if (h.seq <= stop && (!best || h.score < best->score)) best = &h;
    return best->group;
  }

  std::vector<std::unique_ptr<Entry[]>> _blocks;
  int32_t _pooled = 0, _freeEntry = -1;
  std::vector<Group> _groups;
  std::vector<int32_t> _free;
  std::vector<int32_t> _live; // the groups that hold entries, in no order
  std::priority_queue<std::pair<uint64_t, int32_t>, std::vector<std::pair<uint64_t, int32_t>>, std::greater<>> _heads;
  bool _headsKept = false;
  size_t _fewGroups;
  std::unordered_map<Key, int32_t, KeyHash> _index;
  std::vector<Node> _nodes;
  std::vector<Visit> _heap;
  std::vector<Scored> _scored;
  uint64_t _next = 0;
  size_t _size = 0;
  int32_t _odd = 0;
};
} // namespace unwrap
