// Double polygons: polygons grown from a selection's faces, pairs found through their
// sorted corner sets, faces flagged.
#include "geometry/polygon/doublePolygons.hpp"

#include "model/edges.hpp"
#include "model/objectData.hpp"
#include "model/planarRegion.hpp"

#include <algorithm>
#include <cstring>
#include <map>

namespace
{
// Normal tolerance 0.01, same texture, material, flags and mapping.
constexpr uint32_t DoubleFlags = 242;
constexpr int32_t OutlineCapacity = 1024;

bool CornersWithin(const MeshPolygon &a, const MeshPolygon &b)
{
  for (int32_t p : a.points)
    if (std::find(b.points.begin(), b.points.end(), p) == b.points.end()) return false;
  return true;
}

bool HasRepeatedCorner(const std::vector<int32_t> &sorted)
{
  return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
}

// Flags the polygons that take part in a pair: polygons i < j of as many corners where
// every corner of i is one of j. Polygons with distinct corners pair exactly when their
// sorted corners are equal, so they are found through those; a polygon that repeats a
// corner is compared with every other of its size.
std::vector<uint8_t> PairedPolygons(const std::vector<MeshPolygon> &polygons)
{
  std::vector<uint8_t> paired(polygons.size());
  std::map<std::vector<int32_t>, std::vector<size_t>> bySet;
  std::vector<size_t> repeating;
  for (size_t i = 0; i < polygons.size(); ++i)
  {
    std::vector<int32_t> sorted(polygons[i].points.begin(), polygons[i].points.end());
    std::sort(sorted.begin(), sorted.end());
    if (HasRepeatedCorner(sorted))
      repeating.push_back(i);
    else
      bySet[std::move(sorted)].push_back(i);
  }
  for (const auto &[set, members] : bySet)
    if (members.size() > 1)
      for (size_t i : members) paired[i] = 1;
  for (size_t r : repeating)
    for (size_t other = 0; other < polygons.size(); ++other)
    {
      if (other == r || polygons[other].points.Size() != polygons[r].points.Size()) continue;
      size_t i = std::min(r, other), j = std::max(r, other);
      if (CornersWithin(polygons[i], polygons[j])) paired[i] = paired[j] = 1;
    }
  return paired;
}

bool Contains(const char *text, const char *pattern)
{
  return !pattern || std::strstr(text ? text : "", pattern) != nullptr;
}
} // namespace

bool GrowDoublePolygonCandidates(ObjectData &level, const Selection &starts, std::vector<MeshPolygon> &polygons)
{
  polygons.clear();
  CEdges graph, none;
  if (!level.BuildFaceGraph(graph, none, [](const ObjectData &, int32_t) { return true; })) return false;
  std::vector<uint8_t> covered(static_cast<size_t>(level.NFaces()));
  std::vector<int32_t> outline(OutlineCapacity), faces;
  for (int32_t i = 0; i < level.NFaces(); ++i)
  {
    if (!starts.FaceSelected(i) || covered[size_t(i)]) continue;
    faces.clear();
    int32_t length = CollectPlanarRegion(i, level, graph, outline.data(), OutlineCapacity, DoubleFlags, nullptr, faces, nullptr);
    // The search gives the faces in the order it reached them; the polygon lists them in
    // index order.
    std::sort(faces.begin(), faces.end());
    for (int32_t f : faces) covered[size_t(f)] = 1;
    polygons.emplace_back();
    PolygonFromOutlineCorners(polygons.back(), outline.data(), length, faces, level);
    // The names of the polygon's first face: the face it was grown from.
    polygons.back().texture = level.Face(i).texture;
    polygons.back().material = level.Face(i).material;
  }
  return true;
}

bool FindDoublePolygons(Selection &target, const Selection *startFaces, ObjectData &level, const char *pattern)
{
  if (pattern && !*pattern) pattern = nullptr;
  std::vector<MeshPolygon> polygons;
  if (!GrowDoublePolygonCandidates(level, startFaces ? *startFaces : *level.GetSelection(), polygons)) return false;
  // A pair counts when both textures hold the pattern: only such polygons can take part.
  std::vector<MeshPolygon> candidates;
  for (MeshPolygon &polygon : polygons)
    if (Contains(polygon.texture, pattern)) candidates.push_back(std::move(polygon));
  std::vector<uint8_t> paired = PairedPolygons(candidates);
  target.Clear();
  target.Validate();
  for (size_t i = 0; i < candidates.size(); ++i)
    if (paired[i])
      for (int32_t f : candidates[i].faces) target.SetFaceFlag(f, 1);
  return true;
}
