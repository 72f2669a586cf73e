#include "model/edges.hpp"

#include <algorithm>
#include <new>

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
}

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
  if (_layerCount == 0) return;
  int32_t *layer = _layers[0];
  for (int32_t i = 0; i < _size; ++i) layer[i] = -1;
}

bool CEdges::AddLayer()
{
  int32_t *layer = new (std::nothrow) int32_t[size_t(_size > 0 ? _size : 1)];
  if (!layer) return false;
  for (int32_t i = 0; i < _size; ++i) layer[i] = -1;
  _layers.Add(layer);
  ++_layerCount;
  return true;
}

void CEdges::SetEdge(int32_t i, int32_t k)
{
  if (uint32_t(i) >= uint32_t(_size)) return;
  for (int32_t j = 0; j < _layerCount; ++j)
  {
    int32_t &entry = _layers[j][i];
    if (entry == k) return;
    if (entry < 0)
    {
      entry = k;
      if (j + 1 < _layerCount) _layers[j + 1][i] = -1;
      return;
    }
  }
  if (!AddLayer()) return;
  _layers[_layerCount - 1][i] = k;
}

void CEdges::AppendEdge(int32_t i, int32_t k, int32_t count)
{
  if (uint32_t(i) >= uint32_t(_size)) return;
  if (count >= _layerCount && !AddLayer()) return;
  _layers[count][i] = k;
  if (count + 1 < _layerCount) _layers[count + 1][i] = -1;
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
  return false;
}

void CEdges::RemoveEdge(int32_t a, int32_t b)
{
  int32_t x, y;
  if (IsEdge(a, b))
    x = b, y = a;
  else if (IsEdge(b, a))
    x = a, y = b;
  else
    return;
  int32_t write = 0;
  bool removed = false;
  for (int32_t j = 0; j < _layerCount; ++j)
  {
    int32_t entry = _layers[j][x];
    if (entry < 0) break;
    if (entry == y)
    {
      removed = true;
      continue;
    }
    _layers[write++][x] = entry;
  }
  if (removed && write < _layerCount) _layers[write][x] = -1;
}

void PairSet::Seal()
{
  std::sort(_pairs.begin(), _pairs.end());
  _pairs.erase(std::unique(_pairs.begin(), _pairs.end()), _pairs.end());
}

bool PairSet::Has(int32_t a, int32_t b) const
{
  return !_pairs.empty() && std::binary_search(_pairs.begin(), _pairs.end(), std::make_pair(std::min(a, b), std::max(a, b)));
}
