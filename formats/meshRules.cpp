// Sharp edges, smoothing groups and the texture order of faces for the model formats.
#include "formats/meshRules.hpp"

#include "base/Strings/asciiCase.hpp"
#include "model/faceT.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace FormatsMesh
{
namespace
{
struct EdgeUse
{
  int32_t a, b, face;
  bool operator<(const EdgeUse &o) const
  {
    if (a != o.a) return a < o.a;
    if (b != o.b) return b < o.b;
    return face < o.face;
  }
};

bool FaceUsable(const ObjectData &level, int32_t f)
{
  const FaceRecord &face = level.Face(f);
  if (face.n < 3 || face.n > 4) return false;
  for (int32_t k = 0; k < face.n; ++k)
    if (uint32_t(face.vs[k].point) >= uint32_t(level.NPoints())) return false;
  return true;
}

// Every edge of every usable face, sorted so that the faces sharing an edge lie together.
std::vector<EdgeUse> CollectEdges(const ObjectData &level)
{
  std::vector<EdgeUse> edges;
  edges.reserve(size_t(level.NFaces()) * 4);
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (!FaceUsable(level, f)) continue;
    const FaceRecord &face = level.Face(f);
    for (int32_t k = 0; k < face.n; ++k)
    {
      int32_t p = face.vs[k].point, q = face.vs[(k + 1) % face.n].point;
      if (p != q) edges.push_back(EdgeUse{std::min(p, q), std::max(p, q), f});
    }
  }
  std::sort(edges.begin(), edges.end());
  return edges;
}

// Calls visit (a, b, f, g) for the pairs of faces sharing an edge. A non-manifold edge
// with many faces pairs only neighbours in face order past the first few, so that a
// hostile file cannot make this quadratic.
template <class Visit>
void ForEachSharedEdge(const std::vector<EdgeUse> &edges, Visit &&visit)
{
  constexpr size_t AllPairsUpTo = 8;
  for (size_t i = 0; i < edges.size();)
  {
    size_t j = i + 1;
    while (j < edges.size() && edges[j].a == edges[i].a && edges[j].b == edges[i].b) ++j;
    size_t count = j - i;
    for (size_t x = i; x < j; ++x)
      for (size_t y = x + 1; y < j && (count <= AllPairsUpTo || y == x + 1); ++y)
        if (edges[x].face != edges[y].face) visit(edges[i].a, edges[i].b, edges[x].face, edges[y].face);
    i = j;
  }
}

// Adds the pairs with as few moves of the level's sorted list as it allows: largest first,
// so that each lands at the front.
void AddSharpEdges(ObjectData &level, std::vector<SharpEdge> &add)
{
  std::sort(add.begin(), add.end());
  add.erase(std::unique(add.begin(), add.end()), add.end());
  for (auto it = add.rbegin(); it != add.rend(); ++it) level.AddSharpEdge(it->a, it->b);
}

Vector3P UnitNormal(const ObjectData &level, const FaceRecord &face)
{
  // Newell's sum: sound for quads that are not planar.
  double x = 0, y = 0, z = 0;
  for (int32_t k = 0; k < face.n; ++k)
  {
    const PointRecord &p = level.Point(face.vs[k].point);
    const PointRecord &q = level.Point(face.vs[(k + 1) % face.n].point);
    x += (double(p.y) - q.y) * (double(p.z) + q.z);
    y += (double(p.z) - q.z) * (double(p.x) + q.x);
    z += (double(p.x) - q.x) * (double(p.y) + q.y);
  }
  double length = std::sqrt(x * x + y * y + z * z);
  if (!(length > 0) || !std::isfinite(length)) return Vector3P(0, 0, 0);
  return Vector3P(float(x / length), float(y / length), float(z / length));
}
} // namespace

void AutoSharpEdges(ObjectData &level, float angle)
{
  std::vector<EdgeUse> edges = CollectEdges(level);
  std::vector<Vector3P> normals(size_t(level.NFaces()), Vector3P(0, 0, 0));
  for (int32_t f = 0; f < level.NFaces(); ++f)
    if (FaceUsable(level, f)) normals[size_t(f)] = UnitNormal(level, level.Face(f));
  const Selection &sel = *level.GetSelection();
  std::vector<SharpEdge> add;
  ForEachSharedEdge(edges, [&](int32_t a, int32_t b, int32_t f, int32_t g) {
    if (!sel.FaceSelected(f) && !sel.FaceSelected(g)) return;
    const Vector3P &n = normals[size_t(f)], &m = normals[size_t(g)];
    double cosine = std::clamp(double(n.x) * m.x + double(n.y) * m.y + double(n.z) * m.z, -1.0, 1.0);
    if (std::acos(cosine) > angle) add.push_back(SharpEdge{a, b});
  });
  AddSharpEdges(level, add);
}

void SmoothGroupsToSharpEdges(ObjectData &level, const AutoArray<uint32_t> &masks)
{
  auto mask = [&](int32_t f) { return f < masks.Size() ? masks[f] : 0u; };
  std::vector<SharpEdge> add;
  ForEachSharedEdge(CollectEdges(level), [&](int32_t a, int32_t b, int32_t f, int32_t g) {
    if ((mask(f) & mask(g)) == 0) add.push_back(SharpEdge{a, b});
  });
  AddSharpEdges(level, add);
}

void SharpEdgesFromNormals(ObjectData &level)
{
  level.RemoveAllSharpEdges();
  auto normalAt = [&](int32_t f, int32_t point, Vector3P &out) {
    const FaceRecord &face = level.Face(f);
    for (int32_t k = 0; k < face.n; ++k)
    {
      if (face.vs[k].point != point) continue;
      if (uint32_t(face.vs[k].normal) >= uint32_t(level.NNormals())) return false;
      out = level.Normal(face.vs[k].normal);
      return true;
    }
    return false;
  };
  auto differ = [&](int32_t f, int32_t g, int32_t point) {
    Vector3P n, m;
    if (!normalAt(f, point, n) || !normalAt(g, point, m)) return true;
    double dx = double(n.x) - m.x, dy = double(n.y) - m.y, dz = double(n.z) - m.z;
    return !(dx * dx + dy * dy + dz * dz <= 0.01);
  };
  std::vector<SharpEdge> add;
  ForEachSharedEdge(CollectEdges(level), [&](int32_t a, int32_t b, int32_t f, int32_t g) {
    if (differ(f, g, a) || differ(f, g, b)) add.push_back(SharpEdge{a, b});
  });
  AddSharpEdges(level, add);
}

void GetSmoothGroups(const ObjectData &level, AutoArray<uint32_t> &masks)
{
  int32_t n = level.NFaces();
  masks.Resize(n);
  for (int32_t f = 0; f < n; ++f) masks[f] = 0;
  std::vector<EdgeUse> edges = CollectEdges(level);

  // Groups: faces joined across edges that are not sharp (union-find).
  std::vector<int32_t> parent(static_cast<size_t>(n));
  std::iota(parent.begin(), parent.end(), 0);
  auto find = [&](int32_t f) {
    while (parent[size_t(f)] != f) f = parent[size_t(f)] = parent[size_t(parent[size_t(f)])];
    return f;
  };
  std::vector<std::pair<int32_t, int32_t>> across;
  ForEachSharedEdge(edges, [&](int32_t a, int32_t b, int32_t f, int32_t g) {
    if (level.FindSharpEdge(a, b) >= 0)
      across.emplace_back(f, g);
    else
      parent[size_t(find(f))] = find(g);
  });

  // Neighbouring groups across sharp edges, then the lowest free bit group by group in
  // the order of their first face.
  std::vector<std::vector<int32_t>> neighbours(static_cast<size_t>(n));
  for (auto [f, g] : across)
  {
    int32_t x = find(f), y = find(g);
    if (x == y) continue;
    neighbours[size_t(x)].push_back(y);
    neighbours[size_t(y)].push_back(x);
  }
  std::vector<uint32_t> groupMask(size_t(n), 0);
  for (int32_t f = 0; f < n; ++f)
  {
    int32_t group = find(f);
    if (groupMask[size_t(group)] == 0)
    {
      uint32_t taken = 0;
      for (int32_t other : neighbours[size_t(group)]) taken |= groupMask[size_t(other)];
      uint32_t bit = 1u << 31;
      for (int32_t b = 0; b < 32; ++b)
        if (!(taken & (1u << b)))
        {
          bit = 1u << b;
          break;
        }
      groupMask[size_t(group)] = bit;
    }
    masks[f] = groupMask[size_t(group)];
  }
}

void SortFacesByTexture(ObjectData &level)
{
  int32_t n = level.NFaces();
  std::vector<int32_t> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::vector<RString> textures(static_cast<size_t>(n)), materials(static_cast<size_t>(n));
  for (int32_t f = 0; f < n; ++f)
  {
    textures[size_t(f)] = level.Face(f).texture.GetRString();
    materials[size_t(f)] = level.Face(f).material.GetRString();
  }
  std::stable_sort(order.begin(), order.end(), [&](int32_t x, int32_t y) {
    int32_t c = CompareNoCaseAscii(textures[size_t(x)].Data(), textures[size_t(y)].Data());
    if (c != 0) return c < 0;
    return CompareNoCaseAscii(materials[size_t(x)].Data(), materials[size_t(y)].Data()) < 0;
  });
  bool moved = false;
  for (int32_t i = 0; i < n && !moved; ++i) moved = order[size_t(i)] != i;
  if (!moved) return;

  ObjectData source(level);
  AutoArray<int32_t> newIndex;
  newIndex.Resize(n);
  for (int32_t i = 0; i < n; ++i)
  {
    CopyFaceBetweenLevels(source, order[size_t(i)], level, i);
    newIndex[order[size_t(i)]] = i;
  }
  level.GetSelection()->PermuteFaces(newIndex.Data());
  level.GetHidden()->PermuteFaces(newIndex.Data());
  level.GetLocked()->PermuteFaces(newIndex.Data());
  for (int32_t s = 0; s < ObjectData::MaxNamedSel; ++s)
    if (NamedSelection *named = level.GetNamedSel(s)) named->PermuteFaces(newIndex.Data());
}
} // namespace FormatsMesh
