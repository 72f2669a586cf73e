// The polygon records made from a planar region's outline.
#include "geometry/polygon/planarPolygon.hpp"

#include "geometry/topology/meshEdges.hpp"
#include "model/faceT.hpp"

#include <algorithm>
#include <unordered_map>
#include <vector>

using MeshEdges::VertexCount;

// Expects points and faces to be filled already; names and coordinates from an earlier call are
// replaced.
void MeshPolygon::GatherFaceData(const ObjectData &level)
{
  texture = LockedRString();
  material = LockedRString();
  if (faces.Size() > 0)
  {
    texture = level.Face(faces[0]).texture;
    material = level.Face(faces[0]).material;
  }
  std::unordered_map<int32_t, int32_t> slot;
  // Runs backwards so that the first position of a repeated point wins. With points 4, 7, 4 the
  // slot of 4 is 0, and position 2 keeps (0, 0).
  for (int32_t k = points.Size() - 1; k >= 0; --k) slot[points[k]] = k;
  uv.Resize(2 * points.Size());
  for (int32_t k = 0; k < uv.Size(); ++k) uv[k] = 0;
  const UVSet *set = level.GetActiveUVSet();
  for (int32_t f : faces)
  {
    const FaceRecord &face = level.Face(f);
    for (int32_t k = 0; k < VertexCount(face); ++k)
    {
      auto at = slot.find(face.vs[k].point);
      if (at == slot.end()) continue;
      UVPair pair = set ? set->GetUV(k, f) : UVPair{0, 0};
      uv[2 * at->second] = pair.u, uv[2 * at->second + 1] = pair.v;
    }
  }
}

namespace
{
// Calls visit (loop, length) for each loop of an outline.
template <class Visit>
void ForEachLoop(const int32_t *outline, int32_t length, Visit &&visit)
{
  // A negative entry ends a loop, and so does the end of the outline. The outline 3, 8, 5, -1, 2,
  // 9, 6 gives two visits of three points; a loop without points is passed over.
  for (int32_t begin = 0; begin < length;)
  {
    int32_t end = begin;
    while (end < length && outline[end] >= 0) ++end;
    if (end > begin) visit(outline + begin, end - begin);
    begin = end + 1;
  }
}

// The cosine of the turn at point k of a loop.
float TurnCosine(const ObjectData &level, const int32_t *loop, int32_t m, int32_t k)
{
  // Neighbours wrap around the loop. The result is 1 where the path runs straight on, 0 at a right
  // angle and -1 where it turns back.
  const Vector3P &prev = level.Point(loop[(k + m - 1) % m]), &at = level.Point(loop[k]),
                 &next = level.Point(loop[(k + 1) % m]);
  return (at - prev).Normalized().Dot((next - at).Normalized());
}

std::vector<int32_t> FlaggedFaces(const Selection &region, const ObjectData &level)
{
  std::vector<int32_t> faces;
  for (int32_t f = 0; f < level.NFaces(); ++f)
    if (region.FaceSelected(f)) faces.push_back(f);
  return faces;
}
} // namespace

void PolygonFromOutlineCorners(MeshPolygon &polygon, const int32_t *outline, int32_t length,
                               const std::vector<int32_t> &faces, const ObjectData &level)
{
  ForEachLoop(outline, length, [&](const int32_t *loop, int32_t m) {
    int32_t kept = 0;
    // The second test holds once the points kept and those still to come, this one included, make
    // exactly three; from then on each is kept. A ring of 20 points turning 18 degrees each
    // (cosine 0.951) has no corner, so its points 17, 18 and 19 stay.
    for (int32_t k = 0; k < m; ++k)
      if (TurnCosine(level, loop, m, k) < 0.95f || kept + (m - k) == 3)
      {
        polygon.points.Add(loop[k]);
        ++kept;
      }
  });
  for (int32_t f : faces) polygon.faces.Add(f);
}

void PolygonFromOutlineCounting(MeshPolygon &polygon, const int32_t *outline, int32_t length,
                                const std::vector<int32_t> &faces, const ObjectData &level, int32_t *useCounts)
{
  for (int32_t f : faces) polygon.faces.Add(f);
  // Counts how many corners of the polygon's own faces lie on each point, which is the share of
  // useCounts this polygon can take back.
  std::unordered_map<int32_t, int32_t> count;
  for (int32_t f : polygon.faces)
  {
    const FaceRecord &face = level.Face(f);
    for (int32_t k = 0; k < VertexCount(face); ++k) ++count[face.vs[k].point];
  }
  ForEachLoop(outline, length, [&](const int32_t *loop, int32_t m) {
    int32_t left = m;
    for (int32_t k = 0; k < m; ++k)
    {
      polygon.points.Add(loop[k]);
      // A cosine above 0.9999 means a turn below about 0.8 degrees. A square with one extra point
      // in a side starts with left = 5; the extra point gives up its uses and left becomes 4. A
      // point shared with another polygon reaches zero only when the uses there are given up too.
      if (TurnCosine(level, loop, m, k) > 0.9999f && left > 3)
      {
        useCounts[loop[k]] -= count[loop[k]];
        --left;
      }
    }
  });
}

void PolygonFromOutlineCorners(MeshPolygon &polygon, const int32_t *outline, int32_t length, const Selection &region,
                               const ObjectData &level)
{
  PolygonFromOutlineCorners(polygon, outline, length, FlaggedFaces(region, level), level);
}

void PolygonFromOutlineCounting(MeshPolygon &polygon, const int32_t *outline, int32_t length, const Selection &region,
                                const ObjectData &level, int32_t *useCounts)
{
  PolygonFromOutlineCounting(polygon, outline, length, FlaggedFaces(region, level), level, useCounts);
}
