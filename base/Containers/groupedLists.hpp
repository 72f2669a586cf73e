#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Items grouped by a key from 0 to keys - 1, the groups laid end to end in one array: the
// items of key k are items[start[k]] up to items[start[k + 1]], in the order visited.
// Built in two visits of the same pairs, a count and a fill: each(visit) must call
// visit(key, item) for the same pairs in the same order both times, keys in range.
struct GroupedLists
{
  std::vector<int32_t> start, items;

  template <class Each>
  void Build(int32_t keys, Each &&each)
  {
    start.assign(size_t(keys) + 1, 0);
    each([&](int32_t key, int32_t) { ++start[size_t(key) + 1]; });
    for (size_t k = 0; k < size_t(keys); ++k) start[k + 1] += start[k];
    items.resize(size_t(start[size_t(keys)]));
    std::vector<int32_t> fill(start.begin(), start.end() - 1);
    each([&](int32_t key, int32_t item) { items[size_t(fill[size_t(key)]++)] = item; });
  }
};
