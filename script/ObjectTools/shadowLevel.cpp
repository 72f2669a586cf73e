// Shadow level welding: the two welding passes (faces bucketed by facing, and the
// pairwise form they must agree with), flat-polygon detaching and the fold-edge test.
#include "script/ObjectTools/shadowLevel.hpp"

#include "geometry/topology/faceAdjacency.hpp"
#include "geometry/topology/sharpEdges.hpp"
#include "model/edges.hpp"
#include "model/faceT.hpp"
#include "model/objectData.hpp"
#include "model/planarRegion.hpp"
#include "model/pointMergeBatch.hpp"
#include "script/ObjectTools/gridCells.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
// Facings closer than this match; points closer than this are joined.
constexpr float FacingTolerance = 0.01f;
constexpr double JoinDistance = 0.01;
constexpr int32_t OutlineCapacity = 1024;

Vector3P Facing(const ObjectData &level, int32_t f)
{
  const FaceRecord &face = level.Face(f);
  int32_t k = face.n > 0 ? face.vs[0].normal : -1;
  return uint32_t(k) < uint32_t(level.NNormals()) ? level.Normal(k) : Vector3P(0, 0, 0);
}

bool FacingsMatch(const Vector3P &a, const Vector3P &b) { return (a - b).Size() < FacingTolerance; }

// Adds the points of face f that the open-edge selection holds; true when it added one.
bool AddOpenPoints(const ObjectData &level, int32_t f, const Selection &open, Selection &weld)
{
  bool added = false;
  const FaceRecord &face = level.Face(f);
  for (int32_t k = 0; k < face.n; ++k)
    if (open.PointSelected(face.vs[k].point))
    {
      weld.SetPointSelected(face.vs[k].point, true);
      added = true;
    }
  return added;
}

// The open-edge points stored under the welding name.
NamedSelection &StoreOpenPoints(ObjectData &level)
{
  level.DeleteNamedSel(ShadowWeldSelection);
  CheckClosed(level);
  level.SaveNamedSel(ShadowWeldSelection, level.GetSelection());
  return *level.GetNamedSelByName(ShadowWeldSelection);
}

// One welding pass over the faces in order, as the tool always did it.
void PairwisePass(ObjectData &level, bool opposite)
{
  NamedSelection &open = StoreOpenPoints(level);
  std::vector<uint8_t> processed(size_t(level.NFaces()));
  for (int32_t i = 0; i < level.NFaces(); ++i)
  {
    if (i < int32_t(processed.size()) && processed[size_t(i)]) continue;
    Selection weld(&level);
    if (!AddOpenPoints(level, i, open, weld)) continue;
    Vector3P facing = Facing(level, i);
    for (int32_t k = i + 1; k < level.NFaces(); ++k)
    {
      if (k < int32_t(processed.size()) && processed[size_t(k)]) continue;
      Vector3P other = Facing(level, k);
      if (!FacingsMatch(facing, other) && !(opposite && FacingsMatch(-facing, other))) continue;
      if (k < int32_t(processed.size())) processed[size_t(k)] = 1;
      AddOpenPoints(level, k, open, weld);
    }
    level.MergePoints(true, &weld, JoinDistance);
  }
}

// Faces bucketed by their facing in cells of the facing tolerance: a face's matches lie
// in the 27 cells around its facing (and, in the second pass, around its negation).
class FacingBuckets
{
public:
  explicit FacingBuckets(const ObjectData &level) : _level(level) { Rebuild(); }

  void Rebuild()
  {
    _cells.clear();
    _facings.resize(size_t(_level.NFaces()));
    for (int32_t f = 0; f < _level.NFaces(); ++f)
    {
      _facings[size_t(f)] = Facing(_level, f);
      GridCell cell;
      if (GridCellOf(_facings[size_t(f)], GridCellFor(FacingTolerance), cell)) _cells[cell].push_back(f);
    }
  }

  const Vector3P &FacingOf(int32_t f) const { return _facings[size_t(f)]; }

  // Calls visit(k) for each face k > i not yet processed whose facing lies in the cells
  // around the facing; entries that can no longer match (at or before i, processed) are
  // dropped from their cells for good.
  template <class Visit>
  void ForEachAround(const Vector3P &facing, int32_t i, const std::vector<uint8_t> &processed, Visit &&visit)
  {
    GridCell centre;
    if (!GridCellOf(facing, GridCellFor(FacingTolerance), centre)) return;
    ForEachNeighbourCell(centre, [&](const GridCell &cell) {
      auto found = _cells.find(cell);
      if (found == _cells.end()) return;
      std::vector<int32_t> &faces = found->second;
      size_t kept = 0;
      for (int32_t k : faces)
      {
        if (k <= i || processed[size_t(k)]) continue;
        faces[kept++] = k;
        visit(k);
      }
      // visit marks faces processed; they leave the cell at its next visit.
      faces.resize(kept);
    });
  }

private:
  const ObjectData &_level;
  std::unordered_map<GridCell, std::vector<int32_t>, GridCellHash> _cells;
  std::vector<Vector3P> _facings;
};

// One welding pass with the faces bucketed by facing; the same joins in the same order
// as the pairwise pass. The joins of the pass are made in one batch: the level is
// renumbered at the pass's end (or where a face collapses), not after every group.
void BucketedPass(ObjectData &level, bool opposite)
{
  NamedSelection &open = StoreOpenPoints(level);
  std::vector<uint8_t> processed(size_t(level.NFaces()));
  FacingBuckets buckets(level);
  PointMergeBatch batch(level, JoinDistance);
  std::vector<int32_t> weld;
  std::vector<int32_t> stamp;
  int32_t round = 0;
  auto add = [&](int32_t f) {
    const FaceRecord &face = level.Face(f);
    bool added = false;
    for (int32_t k = 0; k < face.n; ++k)
    {
      int32_t p = batch.Live(face.vs[k].point);
      if (!open.PointSelected(p)) continue;
      added = true;
      if (stamp[size_t(p)] == round) continue;
      stamp[size_t(p)] = round;
      weld.push_back(p);
    }
    return added;
  };
  for (int32_t i = 0; i < level.NFaces(); ++i)
  {
    if (i < int32_t(processed.size()) && processed[size_t(i)]) continue;
    stamp.resize(size_t(level.NPoints()), -1);
    weld.clear();
    ++round;
    if (!add(i)) continue;
    Vector3P facing = buckets.FacingOf(i);
    auto take = [&](int32_t k) {
      if (processed[size_t(k)]) return;
      const Vector3P &other = buckets.FacingOf(k);
      if (!FacingsMatch(facing, other) && !(opposite && FacingsMatch(-facing, other))) return;
      processed[size_t(k)] = 1;
      add(k);
    };
    buckets.ForEachAround(facing, i, processed, take);
    if (opposite) buckets.ForEachAround(-facing, i, processed, take);
    int32_t faces = level.NFaces(), points = level.NPoints();
    batch.Merge(weld);
    // Faces that collapsed were deleted and the later ones moved down: facings are read
    // again at their new places, the processed marks stay by number as the pairwise pass
    // keeps them. A renumbering moves the points: the stamps start again.
    if (level.NFaces() != faces) buckets.Rebuild();
    if (level.NPoints() != points) stamp.assign(size_t(level.NPoints()), -1);
  }
  batch.Finish();
}

// Keeps a selection the level had under the welding name while the passes use the name.
class KeptWeldSelection
{
public:
  explicit KeptWeldSelection(ObjectData &level) : _level(level)
  {
    if (level.FindNamedSel(ShadowWeldSelection) < 0) return;
    for (int n = 0;; ++n)
    {
      _aside = std::string(ShadowWeldSelection) + ".kept" + std::to_string(n);
      if (level.FindNamedSel(_aside.c_str()) < 0) break;
    }
    level.RenameNamedSel(ShadowWeldSelection, _aside.c_str());
  }
  ~KeptWeldSelection()
  {
    _level.DeleteNamedSel(ShadowWeldSelection);
    if (!_aside.empty()) _level.RenameNamedSel(_aside.c_str(), ShadowWeldSelection);
  }

private:
  ObjectData &_level;
  std::string _aside;
};

bool BuildGraph(const ObjectData &level, CEdges &graph)
{
  CEdges none;
  return level.BuildFaceGraph(graph, none, [](const ObjectData &, int32_t) { return true; });
}

void DetachFlatPolygons(ObjectData &level, const CEdges &graph);

template <class Pass>
bool Weld(ObjectData &level, bool detach, Pass &&pass)
{
  // The face graph first: when it cannot be had, nothing of the level has changed yet.
  CEdges graph;
  if (detach && !BuildGraph(level, graph)) return false;
  KeptWeldSelection kept(level);
  Selection all(&level);
  all.SelectAll();
  level.UseSelection(0, all);
  if (detach) DetachFlatPolygons(level, graph);
  all = Selection(&level);
  all.SelectAll();
  level.UseSelection(0, all);
  MakeSharpEdges(level);
  pass(level, false);
  pass(level, true);
  return true;
}
} // namespace

bool WeldShadowLevel(ObjectData &level, bool detach) { return Weld(level, detach, BucketedPass); }

bool WeldShadowLevelPairwise(ObjectData &level, bool detach) { return Weld(level, detach, PairwisePass); }

bool IsFoldEdge(const ObjectData &level, int32_t a, int32_t b)
{
  int32_t first = -1, uses = 0;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    const FaceRecord &face = level.Face(f);
    bool used = false;
    for (int32_t k = 0; k < face.n && !used; ++k)
    {
      int32_t p = face.vs[k].point, q = face.vs[(k + 1) % face.n].point;
      used = (p == a && q == b) || (p == b && q == a);
    }
    if (!used) continue;
    if (++uses == 1)
    {
      first = f;
      continue;
    }
    if (uses > 2) return false;
    Vector3P n1, n2;
    FaceT(const_cast<ObjectData *>(&level), first).CalculateNormal(n1);
    FaceT(const_cast<ObjectData *>(&level), f).CalculateNormal(n2);
    if (n1.Dot(n2) > -0.999f) return false;
  }
  return true;
}

bool DetachFlatPolygons(ObjectData &level)
{
  CEdges graph;
  if (!BuildGraph(level, graph)) return false;
  DetachFlatPolygons(level, graph);
  return true;
}

namespace
{
void DetachFlatPolygons(ObjectData &level, const CEdges &graph)
{
  int32_t nFaces = level.NFaces();
  std::vector<uint8_t> candidate(static_cast<size_t>(nFaces));
  for (int32_t f = 0; f < nFaces; ++f) candidate[size_t(f)] = level.GetSelection()->FaceSelected(f);
  std::vector<int32_t> outline(OutlineCapacity), faces;
  for (int32_t i = 0; i < nFaces; ++i)
  {
    if (!candidate[size_t(i)]) continue;
    faces.clear();
    int32_t length = CollectPlanarRegion(i, level, graph, outline.data(), OutlineCapacity, 1, nullptr, faces, nullptr);
    if (length <= 0) return;
    Selection polygon(&level);
    for (int32_t f : faces) polygon.SetFaceFlag(f, 1);
    bool folds = true;
    int32_t before = -1;
    for (int32_t k = 0; k < length && folds; ++k)
    {
      int32_t p = outline[size_t(k)];
      if (p < 0) continue;
      polygon.SetPointSelected(p, true);
      if (before >= 0) folds = IsFoldEdge(level, before, p);
      before = p;
    }
    if (!folds) continue;
    level.UseSelection(0, polygon);
    level.DetachSelectedFaces();
    for (int32_t f : faces) candidate[size_t(f)] = 0;
  }
}
} // namespace
