// Retessellation of flat polygons and mapping into the unit square.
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
// SimplifyPolygons keeps what is to be removed in two named selections of the level, and fetches
// them again by name after a deletion.
const char *const RemovedFacesName = "temp_RetesellatePolygons_faces";
const char *const RemovedPointsName = "temp_RetesellatePolygons_points";

bool AnyFace(const ObjectData &, int32_t) { return true; }

bool BuildGraph(const ObjectData &level, CEdges &graph)
{
  CEdges noBlocking;
  return level.BuildFaceGraph(graph, noBlocking, AnyFace);
}

// One face around the point being removed.
struct FanRecord
{
  // after and before are the neighbours of the removed point in the face. link is the record whose
  // after is this one's before, meaning the next face around the point, or -1 at an open end.
  int32_t face, after, before, link;
};

// Removes every point that equals the point two places before it, cyclically, while
// more than two points remain.
void RemoveSpikes(std::vector<int32_t> &outline)
{
  // The index stays put after an erase because the next point has moved into its place. The
  // outline 5, 8, 5, 9 loses its first 5, which equals the point two places back around the ring,
  // and 8, 5, 9 remains.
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

namespace
{
// The retessellation of one polygon after another over one level. Every face of the
// level is indexed by its points once (new faces as they come), so that each polygon
// costs what its own faces and points cost.
class Retessellation
{
  ObjectData &_level;
  Selection &_current;
  Selection &_removedFaces;
  Selection &_removedPoints;
  // Faces by point, in rising index order. Replaced faces stay listed, since no face is deleted
  // while polygons are worked on; RemovePoint passes over them by their cleared flag.
  std::vector<std::vector<int32_t>> _facesOf;
  int32_t _indexed = 0;
  // The faces this run flagged in the current selection, some of them cleared since.
  std::vector<int32_t> _flagged;
  // All zero between two runs. Run clears only the entries it has set, which keeps its cost
  // independent of the size of the level.
  std::vector<uint8_t> _keep;
  std::vector<FanRecord> _fan;
  std::vector<uint8_t> _walked;
  std::vector<int32_t> _outline;

  void IndexNewFaces()
  {
    int32_t nPoints = int32_t(_facesOf.size());
    for (int32_t f = _indexed; f < _level.NFaces(); ++f)
    {
      const FaceRecord &face = _level.Face(f);
      for (int32_t k = 0; k < VertexCount(face); ++k)
      {
        int32_t p = face.vs[k].point;
        // Faces are indexed in rising order, so a look at the last entry is enough to list a face
        // once when it repeats a point.
        if (uint32_t(p) < uint32_t(nPoints) && (_facesOf[p].empty() || _facesOf[p].back() != f)) _facesOf[p].push_back(f);
      }
    }
    _indexed = _level.NFaces();
  }

  void RemovePoint(int32_t j);

public:
  // The level must keep its point count and its current selection while this object is in use: the
  // tables are sized here and the selection is held by reference.
  Retessellation(ObjectData &level, Selection &removedFaces, Selection &removedPoints)
      : _level(level), _current(*level.GetSelection()), _removedFaces(removedFaces), _removedPoints(removedPoints),
        _facesOf(static_cast<size_t>(level.NPoints())), _keep(static_cast<size_t>(level.NPoints()), 0)
  {
    _current.Validate();
    for (int32_t f = 0; f < level.NFaces(); ++f)
      if (_current.FaceSelected(f)) _flagged.push_back(f);
    IndexNewFaces();
  }

  // faces in index order, keep one flag per point of the level.
  void Run(const std::vector<int32_t> &faces, const std::vector<int32_t> &keep)
  {
    // The current selection marks the faces of the polygon being worked on. Flags left by the
    // polygon before must go first, or RemovePoint would take its faces into the fan.
    for (int32_t f : _flagged) _current.SetFaceFlag(f, 0);
    _flagged = faces;
    for (int32_t f : faces) _current.SetFaceFlag(f, 1);
    for (int32_t p : keep) _keep[p] = 1;
    // The points are listed before the first removal, because each removal replaces faces. Sorting
    // and dropping repeats then handles each point once, in index order.
    std::vector<int32_t> remove;
    for (int32_t f : faces)
    {
      const FaceRecord &face = _level.Face(f);
      for (int32_t k = 0; k < VertexCount(face); ++k)
      {
        int32_t p = face.vs[k].point;
        if (uint32_t(p) < uint32_t(_keep.size()) && !_keep[p]) remove.push_back(p);
      }
    }
    std::sort(remove.begin(), remove.end());
    remove.erase(std::unique(remove.begin(), remove.end()), remove.end());
    for (int32_t j : remove) RemovePoint(j);
    for (int32_t p : keep) _keep[p] = 0;
  }
};

// Takes the polygon's faces around point j, joins their far sides into one outline and fills that
// with new triangles. Old faces and the point are only marked; deleting them is left to the
// caller, so indices stay valid throughout.
void Retessellation::RemovePoint(int32_t j)
{
  _removedPoints.SetPointWeight(j, 255);
  _fan.clear();
  for (int32_t f : _facesOf[j])
  {
    if (!_current.FaceSelected(f)) continue;
    FaceT face(&_level, f);
    int32_t n = face.N(), at = face.FindPoint(j);
    // In a face 4, 7, 9 with j = 7 the place is 1, after is 9 and before is 4.
    _fan.push_back(FanRecord{f, face.GetPoint((at + 1) % n), face.GetPoint((at + n - 1) % n), -1});
  }
  if (_fan.empty()) return;
  int32_t records = int32_t(_fan.size()), start = 0;
  for (int32_t k = 0; k < records; ++k)
    for (int32_t l = 0; l < records; ++l)
      if (_fan[l].before == _fan[k].after)
      {
        _fan[l].link = k;
        break;
      }
  // An open fan, as at the polygon's rim, must be walked from the record that no other leads to,
  // or part of it would be missed. In a closed fan each record has one leading to it, and the walk
  // starts at record 0.
  for (int32_t k = 0; k < records; ++k)
  {
    bool linked = false;
    for (int32_t l = 0; l < records && !linked; ++l) linked = _fan[l].before == _fan[k].after;
    if (!linked) start = k;
  }

  // Around a non-manifold point the links can close a cycle that misses the start; a
  // record is walked once at most.
  _walked.assign(static_cast<size_t>(records), 0);
  MeshPolygon polygon;
  _outline.clear();
  for (int32_t r = start;;)
  {
    _walked[r] = 1;
    const FanRecord &record = _fan[r];
    polygon.faces.Add(record.face);
    _current.SetFaceFlag(record.face, 0);
    _removedFaces.SetFaceFlag(record.face, 1);
    FaceT face(&_level, record.face);
    int32_t n = face.N(), at = face.FindPoint(j);
    // Adds the points from after up to, but not including, before, because the next face begins
    // with that one. A quad j, a, b, c adds a and b; c comes from the next face or, at an open
    // end, from the branch below.
    for (int32_t k = 1; k < n - 1; ++k) _outline.push_back(face.GetPoint((at + k) % n));
    if (record.link < 0)
    {
      _outline.push_back(record.before);
      break;
    }
    r = record.link;
    if (r == start || _walked[r]) break;
  }
  RemoveSpikes(_outline);
  for (int32_t p : _outline) polygon.points.Add(p);
  // The names and coordinates come from the faces just replaced, which are still in the level. The
  // points must be in place first, as the coordinates are laid out by them.
  polygon.GatherFaceData(_level);
  // An outline of two points or fewer encloses nothing, so its faces go without a replacement.
  if (_outline.size() > 2)
  {
    int32_t first = _level.NFaces();
    // BuildPolygon flags the new faces in the current selection, which makes them part of this
    // polygon. Listing and indexing them afterwards lets the next removed point find them and the
    // next run clear them.
    BuildPolygon(_level, int32_t(_outline.size()), _outline.data(), polygon.uv.Data(), polygon.texture.Data(),
                 polygon.material.Data());
    for (int32_t f = first; f < _level.NFaces(); ++f) _flagged.push_back(f);
    IndexNewFaces();
  }
}

// Flat polygons grown from the faces flagged in starts, each face in one polygon;
// allowed (when given) limits the growth and loses the faces taken.
// False, with nothing filled, when the face graph could not be had.
template <class Fill>
bool ForEachPolygon(ObjectData &level, const std::vector<uint8_t> &starts, std::vector<uint8_t> *allowed, Fill &&fill)
{
  CEdges graph;
  if (!BuildGraph(level, graph)) return false;
  // Sized for the faces present now, so fill may record polygons but must not add faces to the
  // level.
  std::vector<uint8_t> done(static_cast<size_t>(level.NFaces()), 0);
  std::vector<int32_t> outline(OutlineCapacity), faces;
  for (int32_t i = 0; i < level.NFaces(); ++i)
  {
    if (!starts[i] || done[i]) continue;
    int32_t length =
        CollectPlanarRegion(i, level, graph, outline.data(), OutlineCapacity, PolygonToolFlags, nullptr, faces, allowed);
    for (int32_t f : faces)
    {
      done[f] = 1;
      if (allowed) (*allowed)[f] = 0;
    }
    // The region comes in the order the search reached it, while the polygon functions take their
    // faces in index order.
    std::sort(faces.begin(), faces.end());
    fill(outline.data(), length, faces);
  }
  return true;
}

std::vector<uint8_t> FaceFlags(const Selection &sel, const ObjectData &level)
{
  std::vector<uint8_t> flags(static_cast<size_t>(level.NFaces()));
  for (int32_t f = 0; f < level.NFaces(); ++f) flags[f] = sel.FaceSelected(f) ? 1 : 0;
  return flags;
}
} // namespace

void RetessellateAroundPoints(ObjectData &level, const Selection &keep, const Selection &polygonFaces,
                              Selection &removedFaces, Selection &removedPoints)
{
  // Both lists are made before the current selection is cleared, so polygonFaces may be that
  // selection itself.
  std::vector<int32_t> faces, kept;
  for (int32_t f = 0; f < level.NFaces(); ++f)
    if (polygonFaces.FaceSelected(f)) faces.push_back(f);
  for (int32_t p = 0; p < level.NPoints(); ++p)
    if (keep.PointSelected(p)) kept.push_back(p);
  Selection &current = *level.GetSelection();
  current.Validate();
  for (int32_t f = 0; f < level.NFaces(); ++f) current.SetFaceFlagRaw(f, 0);
  Retessellation(level, removedFaces, removedPoints).Run(faces, kept);
}

bool SimplifyPolygons(ObjectData &level)
{
  // Starts with the corners of the whole level on each point. A point with three corners in each
  // of two polygons ends at 6 - 3 - 3 = 0 when it lies on a straight run of both; if one of them
  // has a corner there, 3 remain and it is kept.
  std::vector<int32_t> useCount(static_cast<size_t>(level.NPoints()), 0);
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    const FaceRecord &face = level.Face(f);
    for (int32_t k = 0; k < VertexCount(face); ++k)
      if (uint32_t(face.vs[k].point) < uint32_t(level.NPoints())) ++useCount[face.vs[k].point];
  }
  std::vector<uint8_t> allowed = FaceFlags(*level.GetSelection(), level), starts = allowed;
  std::vector<MeshPolygon> polygons;
  // All polygons are grown before any is changed, because a count is final only when each polygon
  // has given up its uses.
  bool grown = ForEachPolygon(level, starts, &allowed, [&](const int32_t *outline, int32_t length, const std::vector<int32_t> &faces) {
    polygons.emplace_back();
    PolygonFromOutlineCounting(polygons.back(), outline, length, faces, level, useCount.data());
  });
  if (!grown) return false;

  // The current selection is emptied first so that both named selections start out empty.
  level.ClearSelection();
  level.SaveNamedSel(RemovedFacesName);
  level.SaveNamedSel(RemovedPointsName);
  Retessellation work(level, *level.GetNamedSelByName(RemovedFacesName), *level.GetNamedSelByName(RemovedPointsName));
  std::vector<int32_t> faces, keep;
  for (MeshPolygon &polygon : polygons)
  {
    keep.clear();
    // A point inside the polygon is not on its outline and so never gets into keep; it is removed
    // along with the outline points whose count is zero.
    for (int32_t p : polygon.points)
      if (useCount[p] != 0) keep.push_back(p);
    faces.assign(polygon.faces.begin(), polygon.faces.end());
    work.Run(faces, keep);
  }

  // The faces can go only now: the runs above refer to faces by index, and a deletion would shift
  // them.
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
  // Selects each point that no remaining face uses, including any that had no face before the
  // call.
  for (int32_t p = 0; p < level.NPoints(); ++p)
    if (!used[p]) current.SetWeightRaw(p, 255);
  level.SelectionDelete(&current);
  Selection left(*level.GetNamedSelByName(RemovedPointsName));
  left &= *level.GetSelection();
  if (left.NPoints() > 0) level.SelectionDelete(&left);
  return true;
}

// Moves the mapping of each selected face by whole units, so that its smallest u and v fall within
// 0 to 1. The size is kept: u from -0.25 to 0.5 becomes 0.75 to 1.5.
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
    // A face with a value that is not finite has no usable minimum and stays as it is, as does one
    // whose minima are already in range.
    if (!finite || (umin >= 0 && umin < 1 && vmin >= 0 && vmin < 1)) continue;
    // floor also rounds negative values down: a minimum of 2.25 gives 2 and moves to 0.25, one of
    // -0.5 gives -1 and moves to 0.5.
    float du = std::floor(umin), dv = std::floor(vmin);
    for (int32_t k = 0; k < n; ++k) face.SetUV(k, face.GetU(k) - du, face.GetV(k) - dv);
  }
}

void UVFromPolygons(ObjectData &) {}
