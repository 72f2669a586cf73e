// Lighting, back-to-front ordering and gradient filling of shaded faces.
#include "document/drawing/faceSort.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

static_assert(sizeof(CFaceSortList::SortFace) == 56, "the ordering pass reads 56 bytes a face");

uint32_t ShadeVertexColour(uint32_t colour, const Vector3P &n, const Vector3P &light, const Vector3P &view)
{
  float nl = std::max(0.0f, n.Dot(light)), nv = std::max(0.0f, n.Dot(view));
  // Both values are non-negative, so adding a half and truncating rounds them.
  uint32_t m = uint32_t(255.0f * (0.5f * nl + 0.5f) + 0.5f);
  float p = nv * nv; // nv^16 by squaring
  p *= p, p *= p, p *= p;
  uint32_t t = uint32_t(255.0f * 0.8f * std::min(p, 1.0f) + 0.5f);
  if (m > 255) m = 255;
  uint32_t out = 0;
  for (int32_t shift = 0; shift < 24; shift += 8)
  {
    uint32_t c = (colour >> shift) & 0xFF;
    uint32_t c1 = (c * m) >> 8;
    uint32_t c2 = c1 + (((255 - c1) * t) >> 8);
    out |= (c2 & 0xFF) << shift;
  }
  return out;
}

namespace
{
// Sorts (key << 32 | index) records by their upper 32 bits, stably, in three passes of 11,
// 11 and 10 bits.
void RadixSort(std::vector<uint64_t> &keys, std::vector<uint64_t> &swap)
{
  swap.resize(keys.size());
  for (int32_t shift = 32; shift < 64; shift += 11)
  {
    uint32_t count[2048] = {};
    for (uint64_t k : keys) ++count[(k >> shift) & 2047];
    uint32_t sum = 0;
    for (uint32_t &c : count)
    {
      uint32_t here = c;
      c = sum, sum += here;
    }
    for (uint64_t k : keys) swap[count[(k >> shift) & 2047]++] = k;
    keys.swap(swap);
  }
}

// A depth key whose unsigned order is the floats' decreasing order.
uint32_t DescendingKey(float f)
{
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  uint32_t ascending = bits & 0x80000000u ? ~bits : bits | 0x80000000u;
  return ~ascending;
}
} // namespace

bool CFaceSortList::Add(const C3DC &dc, const Vector3P *points, const Vector3P *normals, int32_t n, uint32_t colour,
                        const Vector3P &light, const Vector3P &view)
{
  if (n < 3 || n > 4) return false;
  ProjPoint projected[4];
  for (int32_t i = 0; i < n; ++i) dc.Project(points[i], projected[i]);
  return Add(projected, normals, n, colour, light, view);
}

bool CFaceSortList::Add(const ProjPoint *projected, const Vector3P *normals, int32_t n, uint32_t colour,
                        const Vector3P &light, const Vector3P &view)
{
  if (n < 3 || n > 4) return false;
  const ProjPoint *v = projected;
  SortFace s;
  s.plane = CalcPlane(Vector3P(v[0].x, v[0].y, v[0].z), Vector3P(v[1].x, v[1].y, v[1].z), Vector3P(v[2].x, v[2].y, v[2].z));
  // Turned away: nothing of it is drawn, so it is neither lit nor kept.
  if (s.plane.c < 0) return false;
  SFaceSortInfo &f = _faces.emplace_back();
  f.n = n;
  float nearZ = 0, farZ = 0;
  for (int32_t i = 0; i < n; ++i)
  {
    f.v[i] = v[i];
    float z = v[i].InFront() ? v[i].z : 0;
    if (i == 0 || z < nearZ) nearZ = z;
    if (i == 0 || z > farZ) farZ = z;
    f.colours[i] = ShadeVertexColour(colour, normals[i], light, view);
  }
  f.depthKey = (nearZ + farZ) * 0.5f;
  for (int32_t i = 0; i < 3; ++i) s.x[i] = v[i].x, s.y[i] = v[i].y, s.z[i] = v[i].z;
  s.face = uint32_t(_faces.size() - 1);
  _keys.push_back(uint64_t(DescendingKey(f.depthKey)) << 32 | s.face);
  _added.push_back(s);
  return true;
}

namespace
{
// The common side of the first three vertices of f against plane p: +1, -1, 0 when all
// lie on it, 2 when they lie on both sides. A vertex on the plane counts only before the
// first vertex off it.
int32_t Side(const DrawPlane &p, const CFaceSortList::SortFace &f)
{
  int32_t side = 0;
  for (int32_t i = 0; i < 3; ++i)
  {
    float s = p.a * f.x[i] + p.b * f.y[i] + p.c * f.z[i] + p.d;
    int32_t sign = s > 0 ? 1 : s < 0 ? -1 : 0;
    if (sign == 0)
    {
      if (side != 0) return 2;
    }
    else if (side == 0) side = sign;
    else if (sign != side) return 2;
  }
  return side;
}
} // namespace

int32_t CFaceSortList::PlaneTest(const SortFace &e, const SortFace &f)
{
  int32_t s = Side(e.plane, f);
  if (s != 2) return s;
  s = Side(f.plane, e);
  if (s != 2) return -s;
  return -1;
}

bool CFaceSortList::Sort()
{
  size_t n = _faces.size();
  RadixSort(_keys, _keysSwap);
  _sorted.resize(n);
  for (size_t i = 0; i < n; ++i) _sorted[i] = _added[size_t(_keys[i] & 0xFFFFFFFFu)];
  for (size_t i = 0; i + 1 < n; ++i)
  {
    for (size_t k = i + 1; k > 0; --k)
    {
      const SortFace &e = _sorted[k - 1], &f = _sorted[k];
      if (PlaneTest(e, f) <= 0) break;
      std::swap(_sorted[k - 1], _sorted[k]);
    }
  }
  return n != 0;
}

void CFaceSortList::Draw(C3DC &dc, bool outline) const
{
  for (const SortFace &s : _sorted)
  {
    const SFaceSortInfo &f = _faces[s.face];
    dc.GradientPolygon(f.v, f.colours, f.n, outline);
  }
}
