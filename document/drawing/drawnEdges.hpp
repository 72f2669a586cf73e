// The edges a wireframe drawing has drawn so far, so that each is drawn once. Each point
// lists the larger points it has been joined to: three in place beside it, which holds
// every edge of an ordinary mesh in the cache line the point's faces already use, and
// further ones in a pool. Both are reused from one drawing to the next.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

class DrawnEdges
{
  struct Slots
  {
    int32_t other[3];
    int32_t overflow; // first pool node, -1 for none
  };
  struct Node
  {
    int32_t other, next;
  };
  std::vector<Slots> _slots;
  std::vector<Node> _pool;

public:
  // Empties the table for points 0 to n - 1.
  void Reset(int32_t n)
  {
    _slots.resize(size_t(n < 0 ? 0 : n));
    // Every field -1: all bytes 0xFF.
    if (!_slots.empty()) std::memset(static_cast<void *>(_slots.data()), 0xFF, _slots.size() * sizeof(Slots));
    _pool.clear();
  }
  // Enters the edge a - b (either direction, both valid points); false when it was there.
  bool Take(int32_t a, int32_t b)
  {
    int32_t lo = a < b ? a : b;
    b = a < b ? b : a;
    Slots &s = _slots[size_t(lo)];
    for (int32_t &o : s.other)
    {
      if (o == b) return false;
      if (o < 0)
      {
        o = b;
        return true;
      }
    }
    for (int32_t n = s.overflow; n >= 0; n = _pool[size_t(n)].next)
      if (_pool[size_t(n)].other == b) return false;
    _pool.push_back({b, s.overflow});
    s.overflow = int32_t(_pool.size() - 1);
    return true;
  }
};
