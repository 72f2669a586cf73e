// Retessellation of flat polygons, double polygons and mapping into the unit square.
#include "geometry/polygon/retessellate.hpp"

#include "geometry/polygon/planarPolygon.hpp"
#include "geometry/polygon/polygonBuild.hpp"
#include "geometry/topology/meshEdges.hpp"
#include "model/faceT.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

using MeshEdges::VertexCount;

namespace
{
constexpr int32_t OutlineCapacity = 1024;
const char *const RemovedFacesName = "temp_RetesellatePolygons_faces";
const char *const RemovedPointsName = "temp_RetesellatePolygons_points";

bool AnyFace(const ObjectData &, int32_t) { return true; }

void BuildGraph(const ObjectData &level, CEdges &graph)
{
  CEdges noBlocking;
  level.BuildFaceGraph(graph, noBlocking, AnyFace);
}

// One face around the point being removed.
struct FanRecord
{
  int32_t face, after, before, link;
};

// Removes every point that equals the point two places before it, cyclically, while
// more than two points remain.
void RemoveSpikes(std::vector<int32_t> &outline)
{
  for (size_t i = 0; i < outline.size() && outline.size() > 2;)
  {
    size_t m = outline.size();
    if (outline[i] == outline[(i + m - 2) % m])
      outline.erase(outline.begin() + std::ptrdiff_t(i));
    else
      ++i;
  }
}
} // namespace

void RetessellateAroundPoints(ObjectData &level, const Selection &keep, const Selection &polygonFaces,
                              Selection &removedFaces, Selection &removedPoints)
{
  int32_t nPoints = level.NPoints();
  Selection remove(&level);
  remove.Validate();
  for (int32_t f = 0; f < level.NFaces(); ++f) remove.SetFaceFlagRaw(f, polygonFaces.FaceFlag(f));
  remove.SelectPointsFromFaces();
  Selection &current = *level.GetSelection();
  current.Validate();
  for (int32_t f = 0; f < level.NFaces(); ++f) current.SetFaceFlagRaw(f, polygonFaces.FaceFlag(f));

  // The flagged faces of each point, in face order; new faces are appended as they come.
  std::vector<std::vector<int32_t>> facesOf(static_cast<size_t>(nPoints));
  auto index = [&](int32_t from) {
    for (int32_t f = from; f < level.NFaces(); ++f)
    {
      if (!current.FaceSelected(f)) continue;
      const FaceRecord &face = level.Face(f);
      for (int32_t k = 0; k < VertexCount(face); ++k)
      {
        int32_t p = face.vs[k].point;
        if (uint32_t(p) < uint32_t(nPoints) && (facesOf[p].empty() || facesOf[p].back() != f)) facesOf[p].push_back(f);
      }
    }
  };
  index(0);

  std::vector<FanRecord> fan;
  std::vector<uint8_t> walked;
  std::vector<int32_t> outline;
  for (int32_t j = 0; j < nPoints; ++j)
  {
    if (!remove.PointSelected(j) || keep.PointSelected(j)) continue;
    removedPoints.SetPointWeight(j, 255);
    fan.clear();
    for (int32_t f : facesOf[j])
    {
      if (!current.FaceSelected(f)) continue;
      FaceT face(&level, f);
      int32_t n = face.N(), at = face.FindPoint(j);
      fan.push_back(FanRecord{f, face.GetPoint((at + 1) % n), face.GetPoint((at + n - 1) % n), -1});
    }
    if (fan.empty()) continue;
    int32_t records = int32_t(fan.size()), start = 0;
    for (int32_t k = 0; k < records; ++k)
      for (int32_t l = 0; l < records; ++l)
        if (fan[l].before == fan[k].after)
        {
          fan[l].link = k;
          break;
        }
    for (int32_t k = 0; k < records; ++k)
    {
      bool linked = false;
      for (int32_t l = 0; l < records && !linked; ++l) linked = fan[l].before == fan[k].after;
      if (!linked) start = k;
    }

    // Around a non-manifold point the links can close a cycle that misses the start;
    // a record is walked once at most.
    walked.assign(static_cast<size_t>(records), 0);
    MeshPolygon polygon;
    outline.clear();
    for (int32_t r = start;;)
    {
      walked[r] = 1;
      const FanRecord &record = fan[r];
      polygon.faces.Add(record.face);
      current.SetFaceFlag(record.face, 0);
      removedFaces.SetFaceFlag(record.face, 1);
      FaceT face(&level, record.face);
      int32_t n = face.N(), at = face.FindPoint(j);
      for (int32_t k = 1; k < n - 1; ++k) outline.push_back(face.GetPoint((at + k) % n));
      if (record.link < 0)
      {
        outline.push_back(record.before);
        break;
      }
      r = record.link;
      if (r == start || walked[r]) break;
    }
    RemoveSpikes(outline);
    for (int32_t p : outline) polygon.points.Add(p);
    polygon.GatherFaceData(level);
    if (outline.size() > 2)
    {
      int32_t first = level.NFaces();
      BuildPolygon(level, int32_t(outline.size()), outline.data(), polygon.uv.Data(), polygon.texture.Data(),
                   polygon.material.Data());
      index(first);
    }
  }
}

void SimplifyPolygons(ObjectData &level)
{
  std::vector<int32_t> useCount(static_cast<size_t>(level.NPoints()), 0);
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    const FaceRecord &face = level.Face(f);
    for (int32_t k = 0; k < VertexCount(face); ++k)
      if (uint32_t(face.vs[k].point) < uint32_t(level.NPoints())) ++useCount[face.vs[k].point];
  }
  CEdges graph;
  BuildGraph(level, graph);
  Selection allowed(*level.GetSelection()), done(&level);
  std::vector<MeshPolygon> polygons;
  std::vector<int32_t> outline(OutlineCapacity);
  for (int32_t i = 0; i < level.NFaces(); ++i)
  {
    if (!allowed.FaceSelected(i) || done.FaceSelected(i)) continue;
    Selection region(&level);
    int32_t length = CollectPlanarPolygon(i, level, graph, outline.data(), OutlineCapacity, PolygonToolFlags, nullptr,
                                          &region, &allowed);
    done += region;
    allowed -= region;
    polygons.emplace_back();
    PolygonFromOutlineCounting(polygons.back(), outline.data(), length, region, level, useCount.data());
  }

  level.ClearSelection();
  level.SaveNamedSel(RemovedFacesName);
  level.SaveNamedSel(RemovedPointsName);
  Selection &removedFaces = *level.GetNamedSelByName(RemovedFacesName);
  Selection &removedPoints = *level.GetNamedSelByName(RemovedPointsName);
  for (MeshPolygon &polygon : polygons)
  {
    Selection keep(&level), faces(&level);
    for (int32_t p : polygon.points)
      if (useCount[p] != 0) keep.SetPointWeight(p, 255);
    for (int32_t f : polygon.faces) faces.SetFaceFlag(f, 1);
    RetessellateAroundPoints(level, keep, faces, removedFaces, removedPoints);
  }

  level.SelectionDeleteFaces(level.GetNamedSelByName(RemovedFacesName));
  std::vector<uint8_t> used(static_cast<size_t>(level.NPoints()), 0);
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    const FaceRecord &face = level.Face(f);
    for (int32_t k = 0; k < VertexCount(face); ++k)
      if (uint32_t(face.vs[k].point) < uint32_t(level.NPoints())) used[face.vs[k].point] = 1;
  }
  Selection &current = *level.GetSelection();
  current.Clear();
  current.Validate();
  for (int32_t p = 0; p < level.NPoints(); ++p)
    if (!used[p]) current.SetWeightRaw(p, 255);
  level.SelectionDelete(&current);
  Selection left(*level.GetNamedSelByName(RemovedPointsName));
  left &= *level.GetSelection();
  if (left.NPoints() > 0) level.SelectionDelete(&left);
}

void FindDoublePolygons(Selection &target, const Selection *startFaces, ObjectData &level)
{
  if (!startFaces) startFaces = level.GetSelection();
  CEdges graph;
  BuildGraph(level, graph);
  Selection done(&level);
  std::vector<MeshPolygon> polygons;
  std::vector<int32_t> outline(OutlineCapacity);
  for (int32_t i = 0; i < level.NFaces(); ++i)
  {
    if (!startFaces->FaceSelected(i) || done.FaceSelected(i)) continue;
    Selection region(&level);
    int32_t length = CollectPlanarPolygon(i, level, graph, outline.data(), OutlineCapacity, PolygonToolFlags, nullptr,
                                          &region, nullptr);
    done += region;
    polygons.emplace_back();
    PolygonFromOutlineCorners(polygons.back(), outline.data(), length, region, level);
  }

  // Each polygon's points sorted once, so that "every point of a is in b" is a search.
  std::vector<std::vector<int32_t>> sorted(polygons.size());
  for (size_t a = 0; a < polygons.size(); ++a)
  {
    sorted[a].assign(polygons[a].points.begin(), polygons[a].points.end());
    std::sort(sorted[a].begin(), sorted[a].end());
  }
  std::vector<uint8_t> doubled(polygons.size(), 0);
  for (size_t a = 0; a < polygons.size(); ++a)
    for (size_t b = a + 1; b < polygons.size(); ++b)
    {
      if (sorted[a].size() != sorted[b].size()) continue;
      bool all = true;
      for (int32_t p : sorted[a])
        if (!std::binary_search(sorted[b].begin(), sorted[b].end(), p))
        {
          all = false;
          break;
        }
      if (all) doubled[a] = doubled[b] = 1;
    }
  target.Clear();
  for (size_t a = 0; a < polygons.size(); ++a)
    if (doubled[a])
      for (int32_t f : polygons[a].faces) target.SetFaceFlag(f, 1);
}

void UVInto01(ObjectData &level)
{
  const Selection &sel = *level.GetSelection();
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (!sel.FaceSelected(f)) continue;
    FaceT face(&level, f);
    int32_t n = VertexCount(face.Rec());
    if (n == 0) continue;
    float umin = face.GetU(0), vmin = face.GetV(0);
    bool finite = true;
    for (int32_t k = 0; k < n; ++k)
    {
      UVPair uv = face.GetUV(k);
      finite &= std::isfinite(uv.u) && std::isfinite(uv.v);
      umin = std::min(umin, uv.u), vmin = std::min(vmin, uv.v);
    }
    if (!finite || (umin >= 0 && umin < 1 && vmin >= 0 && vmin < 1)) continue;
    float du = std::floor(umin), dv = std::floor(vmin);
    for (int32_t k = 0; k < n; ++k) face.SetUV(k, face.GetU(k) - du, face.GetV(k) - dv);
  }
}

void UVFromPolygons(ObjectData &) {}
