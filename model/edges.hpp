#pragma once

#include "base/Containers/autoArray.hpp"

#include <cstdint>
#include <utility>
#include <vector>

// Adjacency table over N items: for each item a short list of neighbour indices. The
// table is a stack of layers of N ints; the list of item i is entry i of layer 0, 1, ...
// up to the first -1. Most items have few neighbours, so a layer is added only when one
// item needs one more entry. The table is directed: SetEdge (i, k) lists k under i only.
//
// At most DenseLayers layers are kept; a list that fills all of them goes on in a list of
// that item's own. A pole with thousands of neighbours would otherwise cost a layer of N
// ints per neighbour, which is memory and time quadratic in the size of the mesh.
class CEdges
{
public:
  static constexpr int32_t DenseLayers = 8;

private:
  AutoArray<int32_t *> _layers;
  int32_t _size = 0;
  int32_t _layerCount = 0;
  // Per item the index of its long list in _long, -1 for none; empty while no list is long.
  std::vector<int32_t> _longOf;
  std::vector<std::vector<int32_t>> _long;
  uint64_t _longBytes = 0;
  uint64_t _memoryLimit = 0;

public:
  explicit CEdges(int32_t n = 0);
  virtual ~CEdges();
  CEdges(const CEdges &) = delete;
  CEdges &operator=(const CEdges &) = delete;

  // A different n frees every layer; the same n only clears the lists.
  void SetVertices(int32_t n);
  // Empties every list; the deeper layers keep stale entries the lists never reach.
  void Clear();
  // False only when the memory for one more entry could not be had (the entry is then
  // not listed and the table is otherwise unchanged).
  bool SetEdge(int32_t i, int32_t k);
  // SetEdge for a k known not to be in the list of i, which holds count entries: no
  // search of the list.
  bool AppendEdge(int32_t i, int32_t k, int32_t count);
  // True when k is in the list of i.
  bool IsEdge(int32_t k, int32_t i) const;
  // Entry j of the list of i, -1 past its end.
  int32_t GetEdge(int32_t i, int32_t j) const
  {
    if (uint32_t(i) >= uint32_t(_size)) return -1;
    if (uint32_t(j) < uint32_t(_layerCount)) return _layers[j][i];
    return LongEdge(i, j);
  }
  // Removes a from the list of b, or else b from the list of a.
  void RemoveEdge(int32_t a, int32_t b);
  bool AddLayer();

  int32_t Size() const { return _size; }
  int32_t LayerCount() const { return _layerCount; }

  // The most memory the table may hold (0: no limit beyond the system's): a layer or an
  // entry past it is refused as if the system had no memory for it.
  void LimitMemory(uint64_t bytes) { _memoryLimit = bytes; }
  uint64_t MemoryLimit() const { return _memoryLimit; }
  // The memory a table of n items holds when its lists are that long.
  static uint64_t BytesFor(int32_t n, const std::vector<int64_t> &lengths);

private:
  void FreeLayers();
  void DropLongLists();
  int32_t LongEdge(int32_t i, int32_t j) const;
  bool Fits(uint64_t more) const;
  // Stores entry `at` (DenseLayers or more) of the list of i, which holds `at` entries.
  bool AppendLong(int32_t i, int32_t k, int32_t at);
};

// A set of unordered pairs of items, for "is {a, b} one of them" where many pairs share an
// item: a row of the table above is searched end to end, and a pole with thousands of
// sharp spokes makes every test that long. Add the pairs, then Seal once before Has.
class PairSet
{
  std::vector<std::pair<int32_t, int32_t>> _pairs;

public:
  void Add(int32_t a, int32_t b) { _pairs.emplace_back(a < b ? a : b, a < b ? b : a); }
  void Seal();
  bool Has(int32_t a, int32_t b) const;
  bool Empty() const { return _pairs.empty(); }
};
