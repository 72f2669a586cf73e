// Point order, face start, duplicate faces and the repair of sharp edges, normals and
// texture coordinates, each over compact records sorted once.
#include "geometry/order/optimize.hpp"

#include "geometry/topology/meshEdges.hpp"
#include "model/uvSet.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using MeshEdges::VertexCount;

namespace
{
// A coordinate as the point order reads it: a value that is not a number sorts last,
// so that the order stays a strict one.
float SortKey(float v) { return std::isnan(v) ? -std::numeric_limits<float>::infinity() : v; }

// Goes from the last entry to the first, because a removal shifts only the entries behind it, and
// those have been checked already.
void DropBrokenSharpEdges(ObjectData &level)
{
  int32_t nPoints = level.NPoints();
  for (int32_t i = level.NSharpEdges() - 1; i >= 0; --i)
  {
    const SharpEdge &e = level.GetSharpEdge(i);
    if (e.a == e.b || e.a < 0 || e.b < 0 || e.a >= nPoints || e.b >= nPoints) level.RemoveSharpEdge(i);
  }
}

void OrderPoints(ObjectData &level)
{
  struct PointKey
  {
    float x, y, z;
    int32_t index;
  };
  // A key carries the coordinates and the old index together, so that sorting compares the keys
  // alone and never reads the level's points.
  static_assert(sizeof(PointKey) == 16);
  int32_t n = level.NPoints();
  std::vector<PointKey> keys(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i)
  {
    const PointRecord &p = level.Point(i);
    keys[i] = PointKey{SortKey(p.x), SortKey(p.y), SortKey(p.z), i};
  }
  // The old index decides between equal coordinates, which keeps coincident points in their old
  // order. The points (0,1,0), (0,2,0), (5,1,0) come out in the order 1, 2, 0.
  std::sort(keys.begin(), keys.end(), [](const PointKey &a, const PointKey &b) {
    if (a.y != b.y) return a.y > b.y;
    if (a.x != b.x) return a.x > b.x;
    if (a.z != b.z) return a.z > b.z;
    return a.index < b.index;
  });
  // The sorted keys give the old index for each new one; the table needs the inverse. The order 1,
  // 2, 0 gives newIndex = {2, 0, 1}.
  std::vector<int32_t> newIndex(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) newIndex[keys[i].index] = i;
  level.PermutePoints(newIndex.data());
}

// Needs the final point numbers, so it runs after OrderPoints. Afterwards two faces that run
// through the same cycle hold the same sequence, which is what DeleteRepeatedFaces compares.
void StartFacesAtLowestPoint(ObjectData &level)
{
  std::vector<UVSet *> sets;
  for (int32_t s = 0; s < level.NUVSets(); ++s)
  {
    sets.push_back(level.GetUVSetAt(s));
    sets.back()->Validate();
  }
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    FaceRecord &face = level.Face(f);
    int32_t n = VertexCount(face), m = 0;
    for (int32_t k = 1; k < n; ++k)
      if (face.vs[k].point < face.vs[m].point) m = k;
    if (m == 0) continue;
    FaceVertex vs[4];
    // Rotates through a copy, as writing in place would overwrite corners still to be read. Points
    // 7, 3, 5 have m = 1 and become 3, 5, 7.
    for (int32_t i = 0; i < n; ++i) vs[i] = face.vs[(m + i) % n];
    for (int32_t i = 0; i < n; ++i) face.vs[i] = vs[i];
    for (UVSet *set : sets)
    {
      UVPair uv[4];
      // Each face owns four coordinate slots, whatever its vertex count. They turn by the same m
      // as the vertices, so that each corner keeps its own mapping; a triangle's fourth slot is
      // not touched.
      UVPair *at = &set->Coords()[4 * f];
      for (int32_t i = 0; i < n; ++i) uv[i] = at[(m + i) % n];
      for (int32_t i = 0; i < n; ++i) at[i] = uv[i];
    }
  }
}

void DeleteRepeatedFaces(ObjectData &level)
{
  struct FaceKey
  {
    const FaceRecord *face;
    int32_t index;
    int32_t gone;
  };
  int32_t n = level.NFaces();
  std::vector<FaceKey> keys(static_cast<size_t>(n));
  for (int32_t f = 0; f < n; ++f) keys[f] = FaceKey{&level.Face(f), f, 0};
  // Compares the vertex count first, then the points in sequence. Faces of opposite winding, such
  // as 1, 2, 3 and 1, 3, 2, differ and both stay.
  auto compare = [](const FaceRecord &a, const FaceRecord &b) {
    int32_t na = VertexCount(a), nb = VertexCount(b);
    if (na != nb) return na < nb ? -1 : 1;
    for (int32_t k = 0; k < na; ++k)
      if (a.vs[k].point != b.vs[k].point) return a.vs[k].point < b.vs[k].point ? -1 : 1;
    return 0;
  };
  // Of equal faces the one with the lowest index stays.
  std::sort(keys.begin(), keys.end(), [&](const FaceKey &a, const FaceKey &b) {
    int32_t c = compare(*a.face, *b.face);
    return c != 0 ? c < 0 : a.index < b.index;
  });
  Selection gone(&level);
  gone.Validate();
  bool any = false;
  for (int32_t k = 0; k < n; ++k)
  {
    // Equal faces are neighbours after the sort, so a look at the predecessor finds all but the
    // first: of equal faces 4, 9 and 12, the last two go.
    bool drop = VertexCount(*keys[k].face) < 3 || (k > 0 && compare(*keys[k].face, *keys[k - 1].face) == 0);
    if (drop) gone.SetFaceFlagRaw(keys[k].index, 1), any = true;
  }
  if (any) level.SelectionDeleteFaces(&gone);
}

void RepairNormalsAndMapping(ObjectData &level)
{
  for (int32_t k = 0; k < level.NNormals(); ++k)
  {
    Vector3P &normal = level.Normal(k);
    if (!std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z)) normal = Vector3P(0, 0, 0);
  }
  UVSet *set = level.GetActiveUVSet();
  if (!set) return;
  auto bad = [](float x) { return !std::isfinite(x) || std::fabs(x) >= 100000.0f; };
  int32_t slots = set->Size();
  // The slot bound holds for a set with fewer than four slots per face.
  for (int32_t f = 0; f < level.NFaces(); ++f)
    for (int32_t k = 0; k < VertexCount(level.Face(f)) && 4 * f + k < slots; ++k)
    {
      UVPair &uv = set->Coords()[4 * f + k];
      if (bad(uv.u) || bad(uv.v)) uv = UVPair{0, 0};
    }
}
} // namespace

void Optimize(ObjectData &level)
{
  level.RecalcNormals();
  // The renumbering maps every sharp edge through the point table, so entries that name
  // no point go before it rather than after.
  DropBrokenSharpEdges(level);
  OrderPoints(level);
  StartFacesAtLowestPoint(level);
  DeleteRepeatedFaces(level);
  DropBrokenSharpEdges(level);
  // Going downwards leaves the lowest entry of a run of equal neighbours: with equal entries at 2,
  // 3 and 4, first 4 and then 3 is removed.
  for (int32_t k = level.NSharpEdges() - 1; k >= 1; --k)
    if (level.GetSharpEdge(k) == level.GetSharpEdge(k - 1)) level.RemoveSharpEdge(k);
  RepairNormalsAndMapping(level);
}
