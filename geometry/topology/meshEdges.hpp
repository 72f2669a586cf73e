// Directed-edge bookkeeping shared by the topology tools: how many faces run each point
// pair in each direction.
#pragma once

#include "model/objectData.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace MeshEdges
{
// A face record has four vertex slots; a count outside 0..4 (a damaged level) is read
// as the slots it can have.
inline int32_t VertexCount(const FaceRecord &face) { return std::clamp(face.n, int32_t(0), int32_t(4)); }

inline uint64_t PairKey(int32_t a, int32_t b) { return (uint64_t(uint32_t(a)) << 32) | uint32_t(b); }

// For every unordered point pair that some face edge runs: f(lo -> hi) - f(hi -> lo),
// over all faces of the level. Sorted by pair, so a lookup is a binary search.
class EdgeBalance
{
  struct Entry
  {
    uint64_t pair;
    int32_t balance;
  };
  std::vector<Entry> _entries;

public:
  explicit EdgeBalance(const ObjectData &level)
  {
    std::vector<std::pair<uint64_t, int32_t>> edges;
    for (int32_t f = 0; f < level.NFaces(); ++f)
    {
      const FaceRecord &face = level.Face(f);
      int32_t n = VertexCount(face);
      for (int32_t k = 0; k < n; ++k)
      {
        int32_t a = face.vs[(k + n - 1) % n].point, b = face.vs[k].point;
        if (a == b) continue;
        edges.emplace_back(PairKey(std::min(a, b), std::max(a, b)), a < b ? 1 : -1);
      }
    }
    std::sort(edges.begin(), edges.end(), [](const auto &x, const auto &y) { return x.first < y.first; });
    for (size_t i = 0; i < edges.size();)
    {
      Entry entry{edges[i].first, 0};
      for (; i < edges.size() && edges[i].first == entry.pair; ++i) entry.balance += edges[i].second;
      _entries.push_back(entry);
    }
  }

  // f(a -> b) - f(b -> a).
  int32_t Difference(int32_t a, int32_t b) const
  {
    if (a == b) return 0;
    uint64_t key = PairKey(std::min(a, b), std::max(a, b));
    auto at = std::lower_bound(_entries.begin(), _entries.end(), key,
                               [](const Entry &e, uint64_t k) { return e.pair < k; });
    if (at == _entries.end() || at->pair != key) return 0;
    return a < b ? at->balance : -at->balance;
  }

  template <class Visit>
  void ForEachUnbalanced(Visit &&visit) const
  {
    for (const Entry &e : _entries)
      if (e.balance != 0) visit(int32_t(uint32_t(e.pair >> 32)), int32_t(uint32_t(e.pair)));
  }
};
} // namespace MeshEdges
