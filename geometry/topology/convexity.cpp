// Convexity checks of selections, components and whole levels.
#include "geometry/topology/convexity.hpp"

#include "geometry/topology/faceAdjacency.hpp"
#include "geometry/topology/meshEdges.hpp"
#include "geometry/topology/planeQuery.hpp"
#include "model/faceT.hpp"

#include <unordered_set>
#include <vector>

namespace
{
// Tests faces of a mesh level against the points around them and reports through the level's
// current selection, which is input as well as result. CheckSelectionConvex compares every
// selected point with the plane of each selected face, and CheckConvexComponents repeats that for
// one component after another. CheckConvexity looks only at neighbouring faces: a face graph feeds
// FindConcaveEdges, whose table ConcaveEdgesToSharp writes into the level.
bool AnyFace(const ObjectData &, int32_t) { return true; }
bool SelectedFace(const ObjectData &level, int32_t face) { return level.GetSelection()->FaceSelected(face); }
} // namespace

void CheckSelectionConvex(ObjectData &level)
{
  Selection &current = *level.GetSelection();
  std::vector<int32_t> points;
  for (int32_t i = 0; i < level.NPoints(); ++i)
    if (current.PointSelected(i)) points.push_back(i);
  PointPlaneIndex index(level, points);

  Selection found(&level);
  bool marked = false;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (!current.FaceSelected(f)) continue;
    FaceT face(&level, f);
    Vector3P normal;
    face.CalculateRawNormal(normal);
    // The plane is normal . x + d = 0 through the first corner: a normal (0, 0, 2) and a corner at
    // z = 3 give d = -6. A face without corners has no position to read.
    float d = face.N() > 0 ? -normal.Dot(face.Position(0)) : 0;
    index.ForEachBehind(normal, d, [&](int32_t point) {
      found.SetWeightRaw(point, 255);
      marked = true;
    });
  }
  if (!marked)
  {
    // SelectDoubleFaces reads the flagged faces from its argument before overwriting it, so found
    // must first take over the input's flags.
    found = current;
    SelectDoubleFaces(level, &found);
  }
  current = found;
}

void CheckConvexComponents(ObjectData &level)
{
  // Each check overwrites the current selection, so the findings gather here.
  Selection result(&level);
  CreateComponents(level);
  char name[32];
  for (int32_t a = 1;; ++a)
  {
    ComponentName(name, a);
    // CreateComponents numbers without gaps, so the first name that cannot be used ends the walk.
    if (!level.UseNamedSel(name, 0)) break;
    CheckSelectionConvex(level);
    result += *level.GetSelection();
  }
  Selection &current = *level.GetSelection();
  current.Weights() = result.Weights();
  current.FaceFlags() = result.FaceFlags();
}

void FindConcaveEdges(const ObjectData &level, const CEdges &faceGraph, CEdges &concave)
{
  // Each edge is listed once, where it was first found, as adding it to the table does;
  // but the table searches the whole list for it, and around a pole with thousands of
  // concave spokes every search is that long. A set of the listed pairs answers instead.
  std::unordered_set<uint64_t> listed;
  // -1 marks a row not read yet. The first add to a row loads the entries it already holds into
  // the set; from then on the count is the row's next free slot.
  std::vector<int32_t> counts(size_t(concave.Size()), -1);
  auto add = [&](int32_t a, int32_t b) {
    if (uint32_t(a) >= uint32_t(concave.Size()) || b < 0) return;
    int32_t &count = counts[size_t(a)];
    // The direction is part of the key: 0 -> 1 and 1 -> 0 are listed separately.
    auto key = [a](int32_t k) { return uint64_t(uint32_t(a)) << 32 | uint32_t(k); };
    if (count < 0)
      for (count = 0; concave.GetEdge(a, count) >= 0; ++count) listed.insert(key(concave.GetEdge(a, count)));
    if (listed.insert(key(b)).second) concave.AppendEdge(a, b, count++);
  };
  int32_t nFaces = level.NFaces();
  for (int32_t f = 0; f < nFaces; ++f)
  {
    FaceT face(const_cast<ObjectData *>(&level), f);
    Vector3P normal;
    face.CalculateNormal(normal);
    int32_t n = MeshEdges::VertexCount(face.Rec());
    float d = n > 0 ? -normal.Dot(face.Position(0)) : 0;
    for (int32_t j = 0, g; (g = faceGraph.GetEdge(f, j)) >= 0; ++j)
    {
      if (g == f || g >= nFaces) continue;
      const FaceRecord &other = level.Face(g);
      int32_t m = MeshEdges::VertexCount(other);
      bool behind = false;
      for (int32_t k = 0; k < m && !behind; ++k)
        behind = !PointInFrontOfPlane(level.Point(other.vs[k].point), normal, d);
      if (!behind) continue;
      // The shared edge: the first two points of this face that the other face has too.
      int32_t shared[2], count = 0;
      // Corners are taken in this face's order: points 7, 4, 9 against a neighbour 9, 7, 2 give
      // the edge 7 -> 9.
      for (int32_t k = 0; k < n && count < 2; ++k)
      {
        int32_t p = face.GetPoint(k);
        for (int32_t q = 0; q < m; ++q)
          if (other.vs[q].point == p)
          {
            shared[count++] = p;
            break;
          }
      }
      if (count == 2) add(shared[0], shared[1]);
    }
  }
}

void ConcaveEdgesToSharp(ObjectData &level, const CEdges &concave)
{
  level.RemoveAllSharpEdges();
  level.ClearSelection();
  Selection &sel = *level.GetSelection();
  int32_t nPoints = sel.PointCount();
  std::vector<SharpEdge> edges;
  for (int32_t a = 0; a < concave.Size(); ++a)
    for (int32_t j = 0, b; (b = concave.GetEdge(a, j)) >= 0; ++j)
    {
      edges.push_back(SharpEdge{a, b});
      if (a < nPoints) sel.SetWeightRaw(a, 255);
      if (b < nPoints) sel.SetWeightRaw(b, 255);
    }
  level.AddSharpEdges(edges.data(), int32_t(edges.size()));
}

bool CheckConvexity(ObjectData &level, bool selectedOnly, uint64_t memoryLimit)
{
  CEdges graph(level.NFaces()), noBlocking;
  // The graph must be built before ConcaveEdgesToSharp clears the selection, because SelectedFace
  // reads the face flags from it.
  if (!level.BuildFaceGraph(graph, noBlocking, selectedOnly ? SelectedFace : AnyFace, memoryLimit)) return false;
  CEdges concave(level.NPoints());
  FindConcaveEdges(level, graph, concave);
  ConcaveEdgesToSharp(level, concave);
  // The selection was cleared and refilled from the concave edges alone, so a count other than
  // zero means some were found.
  if (level.CountSelectedPoints() != 0 || selectedOnly) return true;
  Selection all(&level);
  all.SelectAll();
  SelectDoubleFaces(level, &all);
  *level.GetSelection() = all;
  return true;
}
