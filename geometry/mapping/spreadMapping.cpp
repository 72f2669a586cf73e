// Texture coordinates spread from mapped faces to their unmapped selected neighbours.
#include "geometry/mapping/spreadMapping.hpp"

#include "base/Common/progressBar.hpp"

#include <cfloat>
#include <cmath>

namespace
{
// Carries texture coordinates from mapped faces onto selected unmapped ones across shared edges,
// as if the faces were unfolded flat. A mapping is a matrix from a plane frame laid along an edge
// to UV. SpreadMapping builds the face graph and gathers the candidates; each pass then scores
// them all, maps the best one from its neighbours and drops it from the list. A face mapped in one
// pass can serve as a source in the next, so the coordinates grow outwards and the order of
// picking affects the result.
bool AnyFace(const ObjectData &, int32_t) { return true; }

// |cos| of the angle between the u and v axes of a mapping: 0 for perpendicular axes.
float Skew(const Matrix3P &mapping) { return std::fabs(mapping.Column(0).CosAngle(mapping.Column(1))); }

// Treats (x, y) as (x, y, 1); the third column is the UV offset and the bottom row is not used.
UVPair Apply(const Matrix3P &m, float x, float y)
{
  return UVPair{m(0, 0) * x + m(0, 1) * y + m(0, 2), m(1, 0) * x + m(1, 1) * y + m(1, 2)};
}

// The shared edge as vertex slots: a and b of the face, the same points' slots sa and sb
// of the neighbour.
struct SharedEdge
{
  int32_t a, b, sa, sb;
};

bool FindShared(const FaceT &face, const FaceT &neighbour, SharedEdge &edge)
{
  return face.FindSharedEdgeVertices(neighbour, edge.a, edge.b, edge.sa, edge.sb);
}

// Lines and single points, which files also carry, span no mapping to give or take.
bool IsSurface(const FaceT &face) { return face.N() == 3 || face.N() == 4; }

// Calls visit(neighbour, edge) for each mapped surface face among the face's neighbours,
// in the adjacency's order, with the edge they share.
template <class Visit>
void ForEachMappedNeighbour(ObjectData &level, const CEdges &adjacency, const FaceT &target, Visit &&visit)
{
  // A negative edge ends the list. HasDistinctUVs is tested afresh on every call, which is how
  // faces mapped in earlier passes become sources.
  for (int32_t k = 0, s; (s = adjacency.GetEdge(target.GetIndex(), k)) >= 0; ++k)
  {
    FaceT neighbour(&level, s);
    SharedEdge edge;
    if (IsSurface(neighbour) && neighbour.HasDistinctUVs() && FindShared(target, neighbour, edge))
      visit(neighbour, edge);
  }
}

// Sums a fan of triangles from corner 0, passing each signed area through the functor. A bow-tie
// with UVs (0,0), (1,1), (1,0), (0,1) has parts -0.5 and 0.5: signed 0, absolute 1. Fewer than
// three corners give 0.
template <class Area>
float FanArea(const FaceT &face, Area &&area)
{
  float sum = 0;
  UVPair o = face.GetUV(0);
  for (int32_t i = 2; i < face.N(); ++i)
  {
    UVPair p = face.GetUV(i - 1), q = face.GetUV(i);
    sum += area(0.5f * ((p.u - o.u) * (q.v - o.v) - (p.v - o.v) * (q.u - o.u)));
  }
  return sum;
}
} // namespace

Matrix3P MappingOfTriangle(const Vector3P &a, const Vector3P &b, const Vector3P &c, UVPair ta, UVPair tb, UVPair tc,
                           const Vector3P &normal)
{
  Vector3P e1 = b - a, e2 = c - a;
  float l1 = e1.Size(), l2 = e2.Size();
  float cosine = e1.CosAngle(e2), sine = Vector3P::SignedSinAngle(e1, e2, normal);
  // g holds the triangle in its own plane, with a at the origin and b on the x axis; h holds the
  // same corners in UV. So h times the inverse of g takes plane positions to UV: edges of length 2
  // along x and y with UVs (0,0), (1,0), (0,1) send (1, 1) to (0.5, 0.5).
  Matrix3P g(l1, l2 * cosine, 0, 0, l2 * sine, 0, 0, 0, 1);
  Matrix3P h(tb.u - ta.u, tc.u - ta.u, ta.u, tb.v - ta.v, tc.v - ta.v, ta.v, 0, 0, 1);
  Matrix3P inverse;
  inverse.SetInvertGeneral(g);
  return h * inverse;
}

Matrix3P EdgeMapping(const FaceT &face, int32_t origin, int32_t axis)
{
  int32_t n = face.N();
  // Steps once more in the direction from origin to axis, wrapping both ways: in a quad, 0 to 1
  // gives 2, and 1 to 0 gives -1, which becomes 3. The added n is needed because % keeps the
  // negative sign.
  int32_t third = ((2 * axis - origin) % n + n) % n;
  Vector3P normal;
  face.CalculateRawNormal(normal);
  return MappingOfTriangle(face.Position(origin), face.Position(axis), face.Position(third), face.GetUV(origin),
                           face.GetUV(axis), face.GetUV(third), normal);
}

UVPair MapPointByMapping(const Matrix3P &mapping, const Vector3P &origin, const Vector3P &axis, const Vector3P &normal,
                         const Vector3P &point)
{
  // Rebuilds the plane coordinates from distance and signed angle to the edge. Two consistently
  // wound faces run along a shared edge in opposite directions, so the face beyond it gets the
  // opposite sign of y and continues the mapping outwards.
  Vector3P d = point - origin, x = axis - origin;
  float length = d.Size();
  return Apply(mapping, length * x.CosAngle(d), length * Vector3P::SignedSinAngle(x, d, normal));
}

float UVAreaAbs(const FaceT &face)
{
  return FanArea(face, [](float a) { return std::fabs(a); });
}

float UVAreaSigned(const FaceT &face)
{
  return FanArea(face, [](float a) { return a; });
}

float MappingScore(ObjectData &level, int32_t face, const CEdges &adjacency)
{
  FaceT target(&level, face);
  Vector3P raw;
  target.CalculateRawNormal(raw);
  float l = raw.Size(), r = target.Perimeter();
  float deviation = 0, quality = 0;
  ForEachMappedNeighbour(level, adjacency, target, [&](const FaceT &neighbour, const SharedEdge &edge) {
    Vector3P normal;
    neighbour.CalculateNormal(normal);
    deviation += 1 - normal.CosAngle(raw);
    // Each mapped neighbour adds between 1 (parallel axes) and 2 (perpendicular axes), so a sum of
    // 0 means there is none.
    quality += 2 - Skew(EdgeMapping(neighbour, edge.sa, edge.sb));
  });
  if (quality <= 0) return 0;
  // A face whose corners all coincide has no shape to prefer.
  float compactness = r > 0 ? l / r : 0;
  // The number and squareness of neighbours dominate: a triangle with one perpendicular neighbour
  // starts at (2 + 1) * 20000 = 60000, a quad with two at 80000. Deviation costs at most 200 per
  // neighbour, and compactness mostly settles near ties.
  return (quality + float(4 - target.N())) * 20000 - deviation * 100 + compactness * 10;
}

int32_t PickNextFace(ObjectData &level, const CEdges &adjacency, const AutoArray<int32_t> &candidates)
{
  int32_t best = -1;
  float bestScore = 0;
  for (int32_t i = 0; i < candidates.Size(); ++i)
  {
    float score = MappingScore(level, candidates[i], adjacency);
    // The result is a position in candidates, not a face number. A score of 0 is never picked, and
    // on a tie the earlier candidate stays.
    if (score > bestScore)
    {
      bestScore = score;
      best = i;
    }
  }
  return best;
}

void MapFaceFromNeighbours(const CEdges &adjacency, ObjectData &level, int32_t face)
{
  FaceT target(&level, face);
  if (!IsSurface(target)) return;
  int32_t n = target.N();
  bool known[4] = {};
  float best = FLT_MAX;
  Matrix3P chosen;
  int32_t origin = -1, axis = -1;
  int32_t vote = 0;
  ForEachMappedNeighbour(level, adjacency, target, [&](const FaceT &neighbour, const SharedEdge &edge) {
    UVPair ua = neighbour.GetUV(edge.sa), ub = neighbour.GetUV(edge.sb);
    // The edge's coordinates are copied exactly; where two neighbours share a corner, the later
    // one overwrites the earlier.
    target.SetUV(edge.a, ua.u, ua.v);
    target.SetUV(edge.b, ub.u, ub.v);
    known[edge.a] = known[edge.b] = true;
    if (!target.GetTexture().IsEmpty() && !neighbour.GetTexture().IsEmpty()) target.SetTexture(neighbour.GetTexture());
    if (!target.GetMaterial().IsEmpty() && !neighbour.GetMaterial().IsEmpty())
      target.SetMaterial(neighbour.GetMaterial());
    Matrix3P mapping = EdgeMapping(neighbour, edge.sa, edge.sb);
    float skew = Skew(mapping);
    // The least skewed neighbour supplies the mapping, together with the edge its frame is laid
    // on; origin and axis have to change with it.
    if (skew < best)
    {
      best = skew;
      chosen = mapping;
      origin = edge.a;
      axis = edge.b;
    }
    // The vote counts neighbours by the orientation of their UVs, positive against negative.
    float area = UVAreaSigned(neighbour);
    if (area < 0) --vote;
    else if (area > 0) ++vote;
  });
  // No neighbour gave a usable mapping: the corners keep what the neighbours gave them.
  if (origin < 0) return;

  Vector3P normal;
  target.CalculateRawNormal(normal);
  // Captures by reference, so it uses whatever chosen, origin and axis hold at the time of the
  // call.
  auto follow = [&](int32_t k) {
    UVPair uv = MapPointByMapping(chosen, target.Position(origin), target.Position(axis), normal, target.Position(k));
    target.SetUV(k, uv.u, uv.v);
  };
  int32_t knownCount = 0, missing = -1;
  for (int32_t k = 0; k < n; ++k)
    if (known[k]) ++knownCount;
    else missing = k;
  if (knownCount < n)
  {
    // A quad missing one corner continues its own mapping over the three it has.
    if (n == 4 && knownCount == 3)
    {
      // These slots make EdgeMapping read only known corners: with corner 3 missing, origin is 0,
      // axis is 1 and the third is 2.
      origin = (missing + 1) % 4;
      axis = (missing + 2) % 4;
      chosen = EdgeMapping(target, origin, axis);
    }
    for (int32_t k = 0; k < n; ++k)
      if (!known[k]) follow(k);
  }
  // Here the copied corners are recomputed too, so that the whole face follows one mapping. They
  // are kept only when the orientations balance and the UV area has not collapsed.
  if (vote != 0 || UVAreaAbs(target) < 0.00001f)
    for (int32_t k = 0; k < n; ++k) follow(k);
}

SpreadMappingResult SpreadMapping(ObjectData &level, uint64_t memoryLimit)
{
  CEdges adjacency, noBlocking;
  adjacency.SetVertices(level.NFaces());
  if (!level.BuildFaceGraph(adjacency, noBlocking, AnyFace, memoryLimit)) return SpreadNoFaceGraph;
  AutoArray<int32_t> candidates;
  const Selection &sel = *level.GetSelection();
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    FaceT face(&level, f);
    if (sel.FaceSelected(f) && IsSurface(face) && !face.HasDistinctUVs()) candidates.Add(f);
  }
  if (candidates.Size() == 0) return SpreadNoCandidate;

  // The count is taken beforehand because the list shrinks by one in each pass.
  int32_t passes = candidates.Size();
  ProgressBar<int> progress(passes);
  for (int32_t pass = 0; pass < passes; ++pass)
  {
    progress.AdvanceNext(1);
    int32_t k = PickNextFace(level, adjacency, candidates);
    // The faces still listed touch no mapped face; those mapped in earlier passes keep their
    // coordinates.
    if (k < 0) return SpreadUnreached;
    MapFaceFromNeighbours(adjacency, level, candidates[k]);
    candidates.Delete(k);
  }
  return SpreadDone;
}
