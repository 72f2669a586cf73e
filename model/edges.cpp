/*
 * Keeps a list of numbers for each vertex, spread over layers: entry j of vertex i sits in
 * _layers[j][i], and -1 ends a list. Lists longer than DenseLayers continue in separate vectors
 * found through _longOf. SetEdge searches before it adds, while AppendEdge relies on the caller's
 * count. Both return false when the memory limit or an allocation stops them, and ignore a vertex
 * out of range with true. PairSet is a sorted list of pairs, which must be sealed after filling
 * before Has can search it.
 */
#include "model/edges.hpp"

#include <algorithm>
#include <cstddef>
#include <new>

namespace
{
// What a long list costs beside its entries.
constexpr uint64_t LongListBytes = sizeof(std::vector<int32_t>) + 8;
} // namespace

CEdges::CEdges(int32_t n)
{
  if (n != 0) SetVertices(n);
}

CEdges::~CEdges() { SetVertices(0); }

void CEdges::FreeLayers()
{
  for (int32_t i = 0; i < _layerCount; ++i) delete[] _layers[i];
  _layers.Clear();
  _layerCount = 0;
  DropLongLists();
}

void CEdges::DropLongLists()
{
  std::vector<int32_t>().swap(_longOf);
  std::vector<std::vector<int32_t>>().swap(_long);
  _longBytes = 0;
}

// An unchanged size keeps the layers and just empties the lists; a new size frees them, and layers
// come back as edges are added.
void CEdges::SetVertices(int32_t n)
{
  if (n == _size)
  {
    Clear();
    return;
  }
  FreeLayers();
  _size = n;
}

void CEdges::Clear()
{
  DropLongLists();
  if (_layerCount == 0) return;
  // Resetting the first layer is enough, since readers stop at the first -1. Deeper layers keep
  // old values, which is why every write into a layer must also end the list in the next one.
  int32_t *layer = _layers[0];
  for (int32_t i = 0; i < _size; ++i) layer[i] = -1;
}

// Counts the layers and the long lists' bookkeeping against the limit; a limit of 0 means none.
bool CEdges::Fits(uint64_t more) const
{
  if (_memoryLimit == 0) return true;
  uint64_t used = uint64_t(_layerCount) * uint64_t(_size > 0 ? _size : 0) * sizeof(int32_t) + _longBytes;
  return used + more <= _memoryLimit;
}

// Foretells the cost in the same terms as Fits. For 1000 vertices whose longest list has 3
// entries, all within the dense layers, that is 3 * 1000 * 4 = 12000 bytes.
uint64_t CEdges::BytesFor(int32_t n, const std::vector<int64_t> &lengths)
{
  uint64_t items = uint64_t(n > 0 ? n : 0), longBytes = 0;
  int64_t longest = 0;
  for (int64_t length : lengths)
  {
    longest = std::max(longest, length);
    if (length > DenseLayers) longBytes += uint64_t(length - DenseLayers) * sizeof(int32_t) + LongListBytes;
  }
  uint64_t layers = uint64_t(std::min<int64_t>(longest, DenseLayers));
  return layers * items * sizeof(int32_t) + (longBytes ? longBytes + items * sizeof(int32_t) : 0);
}

bool CEdges::AddLayer()
{
  if (_layerCount >= DenseLayers) return false;
  size_t count = size_t(_size > 0 ? _size : 1);
  if (!Fits(count * sizeof(int32_t))) return false;
  int32_t *layer = new (std::nothrow) int32_t[count];
  if (!layer) return false;
  // Starting at -1 lets a list that filled the earlier layers end here without a write for each
  // vertex.
  for (int32_t i = 0; i < _size; ++i) layer[i] = -1;
  _layers.Add(layer);
  ++_layerCount;
  return true;
}

int32_t CEdges::LongEdge(int32_t i, int32_t j) const
{
  // A long list continues a list that fills every layer, and only such a list.
  if (j < DenseLayers || _layerCount < DenseLayers || _longOf.empty() || _layers[DenseLayers - 1][i] < 0) return -1;
  int32_t list = _longOf[size_t(i)];
  if (list < 0) return -1;
  const std::vector<int32_t> &entries = _long[size_t(list)];
  size_t at = size_t(j - DenseLayers);
  return at < entries.size() ? entries[at] : -1;
}

// at is the place in the whole list, dense part included. Entries from there on are dropped: with
// at two past DenseLayers and five long entries, two stay and k becomes the third. A place beyond
// the end is refused.
bool CEdges::AppendLong(int32_t i, int32_t k, int32_t at)
{
  try
  {
    if (_longOf.empty())
    {
      if (!Fits(uint64_t(_size) * sizeof(int32_t))) return false;
      _longOf.assign(size_t(_size), -1);
      _longBytes += uint64_t(_size) * sizeof(int32_t);
    }
    // This reference is into _longOf, so it stays valid when _long grows below.
    int32_t &list = _longOf[size_t(i)];
    if (list < 0)
    {
      if (!Fits(LongListBytes)) return false;
      _long.emplace_back();
      list = int32_t(_long.size() - 1);
      _longBytes += LongListBytes;
    }
    std::vector<int32_t> &entries = _long[size_t(list)];
    size_t keep = size_t(at - DenseLayers);
    if (entries.size() > keep)
    {
      _longBytes -= (entries.size() - keep) * sizeof(int32_t);
      entries.resize(keep);
    }
    if (entries.size() != keep || !Fits(sizeof(int32_t))) return false;
    entries.push_back(k);
    _longBytes += sizeof(int32_t);
    return true;
  }
  catch (const std::bad_alloc &)
  {
    return false;
  }
}

bool CEdges::SetEdge(int32_t i, int32_t k)
{
  if (uint32_t(i) >= uint32_t(_size)) return true;
  for (int32_t j = 0; j < _layerCount; ++j)
  {
    int32_t &entry = _layers[j][i];
    if (entry == k) return true;
    if (entry < 0)
    {
      entry = k;
      // The next layer may hold a leftover value, which would otherwise be read as part of this
      // list.
      if (j + 1 < _layerCount) _layers[j + 1][i] = -1;
      return true;
    }
  }
  if (_layerCount < DenseLayers)
  {
    if (!AddLayer()) return false;
    _layers[_layerCount - 1][i] = k;
    return true;
  }
  int32_t count = DenseLayers;
  if (!_longOf.empty() && _longOf[size_t(i)] >= 0)
  {
    for (int32_t entry : _long[size_t(_longOf[size_t(i)])])
    {
      if (entry == k) return true;
      ++count;
    }
  }
  return AppendLong(i, k, count);
}

// count is the number of entries the list already has. Nothing is searched, so the caller must
// keep duplicates out; a smaller count cuts the list there.
bool CEdges::AppendEdge(int32_t i, int32_t k, int32_t count)
{
  if (uint32_t(i) >= uint32_t(_size) || count < 0) return true;
  if (count < DenseLayers)
  {
    while (count >= _layerCount)
      if (!AddLayer()) return false;
    _layers[count][i] = k;
    if (count + 1 < _layerCount) _layers[count + 1][i] = -1;
    return true;
  }
  return AppendLong(i, k, count);
}

bool CEdges::IsEdge(int32_t k, int32_t i) const
{
  if (uint32_t(i) >= uint32_t(_size)) return false;
  for (int32_t j = 0; j < _layerCount; ++j)
  {
    int32_t entry = _layers[j][i];
    if (entry < 0) return false;
    if (entry == k) return true;
  }
  // Reached only when the list fills every layer present, so it may go on in a long list.
  for (int32_t j = DenseLayers, entry; (entry = LongEdge(i, j)) >= 0; ++j)
    if (entry == k) return true;
  return false;
}

void CEdges::RemoveEdge(int32_t a, int32_t b)
{
  int32_t x, y;
  // The edge may be stored under either end. If both lists hold it, only the entry under b goes.
  if (IsEdge(a, b))
    x = b, y = a;
  else if (IsEdge(b, a))
    x = a, y = b;
  else
    return;
  // The remaining entries are gathered before anything is overwritten, then written back closed
  // up: 4, 7, 9 without 7 becomes 4, 9, -1.
  std::vector<int32_t> kept;
  for (int32_t j = 0, entry; (entry = GetEdge(x, j)) >= 0; ++j)
    if (entry != y) kept.push_back(entry);
  int32_t write = int32_t(kept.size());
  for (int32_t j = 0; j < write && j < _layerCount; ++j) _layers[j][x] = kept[size_t(j)];
  if (write < _layerCount) _layers[write][x] = -1;
  if (!_longOf.empty() && _longOf[size_t(x)] >= 0)
  {
    std::vector<int32_t> &entries = _long[size_t(_longOf[size_t(x)])];
    size_t keep = write > DenseLayers ? size_t(write - DenseLayers) : 0;
    _longBytes -= (entries.size() - keep) * sizeof(int32_t);
    // With the dense part full, entries from the long list move up into it, so the long list is
    // rebuilt from what is left over.
    entries.assign(kept.begin() + std::min<ptrdiff_t>(write, DenseLayers), kept.end());
  }
}

void PairSet::Seal()
{
  std::sort(_pairs.begin(), _pairs.end());
  _pairs.erase(std::unique(_pairs.begin(), _pairs.end()), _pairs.end());
}

bool PairSet::Has(int32_t a, int32_t b) const
{
  // The smaller number goes first, so the order of a and b in the question does not matter. The
  // search needs the sorting done by Seal.
  return !_pairs.empty() && std::binary_search(_pairs.begin(), _pairs.end(), std::make_pair(std::min(a, b), std::max(a, b)));
}
