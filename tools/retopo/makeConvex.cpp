/*
 * Removes concave edges from the selected faces by flipping the edge between neighbouring
 * triangles, pass after pass, until a pass flips nothing or the run is stopped. Each pass lists
 * the neighbour pairs afresh, because flips and deletions make the old list stale. Flipping needs
 * triangles, so the selection is triangulated first and squarized only after the last pass. A
 * second command just runs the convexity check within a memory budget.
 */
#include "tools/retopo/makeConvex.hpp"

#include "base/Common/progressBar.hpp"
#include "base/Debugging/diag.hpp"
#include "document/commands/comIntPorts.hpp"
#include "geometry/topology/convexity.hpp"
#include "model/faceT.hpp"
#include "model/objectData.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <utility>
#include <vector>

namespace
{
// The two shared points come out near zero, so this slack keeps their rounding from reading as
// concave.
constexpr float Behind = -0.00001f;

bool IsSelectedTriangle(const ObjectData &level, int32_t f)
{
  return level.GetSelection()->FaceSelected(f) && level.Face(f).n == 3;
}

// The neighbour pairs (f, g), f < g, of the selected faces, in the order f finds them.
std::vector<std::pair<int32_t, int32_t>> NeighbourPairs(const ObjectData &level)
{
  std::vector<std::vector<int32_t>> facesOfPoint(level.NPoints());
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (!level.GetSelection()->FaceSelected(f)) continue;
    const FaceRecord &face = level.Face(f);
    for (int32_t k = 0; k < face.n; ++k)
      if (uint32_t(face.vs[k].point) < uint32_t(level.NPoints())) facesOfPoint[face.vs[k].point].push_back(f);
  }
  std::vector<std::pair<int32_t, int32_t>> pairs;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (!level.GetSelection()->FaceSelected(f)) continue;
    const FaceRecord &face = level.Face(f);
    size_t firstOfFace = pairs.size();
    for (int32_t m = 0; m < face.n; ++m)
    {
      int32_t a = face.vs[(m + face.n - 1) % face.n].point, b = face.vs[m].point;
      if (uint32_t(a) >= uint32_t(level.NPoints()) || uint32_t(b) >= uint32_t(level.NPoints())) continue;
      for (int32_t g : facesOfPoint[a])
      {
        if (g <= f || !FaceT(const_cast<ObjectData *>(&level), g).ContainsPoint(b)) continue;
        // f leads its pairs, so a repeat can only lie from firstOfFace on; it arises when g shares
        // two edges with f.
        if (std::find(pairs.begin() + firstOfFace, pairs.end(), std::make_pair(f, g)) == pairs.end())
          pairs.emplace_back(f, g);
      }
    }
  }
  return pairs;
}

// True when a point of g lies on the side f's normal points away from. Dividing by size gives a
// distance: with normal (0, 0, 2) through the origin, a point at z = -0.5 gives -1 / 2 = -0.5. An
// f without area has no plane and gives false.
bool IsConcave(ObjectData &level, int32_t f, int32_t g)
{
  FaceT face(&level, f);
  Vector3P n;
  face.CalculateNormal(n);
  float size = n.Size();
  if (!(size > 0)) return false;
  float d = -n.Dot(face.Position(0));
  FaceT other(&level, g);
  for (int32_t k = 0; k < other.N(); ++k)
    if ((n.Dot(other.Position(k)) + d) / size < Behind) return true;
  return false;
}

// Flips the edge two triangles share: f (a, b, c) and g (b, a, h) become (a, h, c) and
// (b, c, h), each vertex with its own data. False when they no longer share an edge or
// the flip would repeat a point.
bool Flip(ObjectData &level, int32_t f, int32_t g)
{
  if (level.Face(f).n != 3 || level.Face(g).n != 3) return false;
  FaceT ff(&level, f), gg(&level, g);
  for (int32_t i = 0; i < 3; ++i)
  {
    int32_t a = ff.GetPoint(i), b = ff.GetPoint((i + 1) % 3);
    for (int32_t k = 0; k < 3; ++k)
    {
      // The shared edge must run opposite ways in the two faces: f (1, 2, 3) and g (2, 1, 4)
      // become (1, 4, 3) and (2, 3, 4), whose new edge again runs opposite ways.
      if (gg.GetPoint(k) != b || gg.GetPoint((k + 1) % 3) != a) continue;
      int32_t c = ff.GetPoint((i + 2) % 3), h = gg.GetPoint((k + 2) % 3);
      if (h == a || h == b || c == h) return false;
      // All four vertices are read first, since the writes reuse their slots.
      VertexData va, vb, vc, vh;
      ff.GetVertexData(i, va);
      ff.GetVertexData((i + 2) % 3, vc);
      gg.GetVertexData(k, vb);
      gg.GetVertexData((k + 2) % 3, vh);
      ff.SetVertexData(va, 0);
      ff.SetVertexData(vh, 1);
      ff.SetVertexData(vc, 2);
      gg.SetVertexData(vb, 0);
      gg.SetVertexData(vc, 1);
      gg.SetVertexData(vh, 2);
      return true;
    }
  }
  return false;
}

// Deletes both of every two selected triangles over the same three points.
void DeleteRepeatedTriangles(ObjectData &level)
{
  std::map<std::array<int32_t, 3>, int32_t> seen;
  std::vector<bool> marked(level.NFaces(), false);
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (!IsSelectedTriangle(level, f)) continue;
    const FaceRecord &face = level.Face(f);
    std::array<int32_t, 3> key{face.vs[0].point, face.vs[1].point, face.vs[2].point};
    // Sorting makes winding irrelevant; a third triangle on the same points also matches the
    // first, and all three go.
    std::sort(key.begin(), key.end());
    auto [it, added] = seen.emplace(key, f);
    if (!added) marked[f] = marked[it->second] = true;
  }
  for (int32_t f = level.NFaces(); f-- > 0;)
    if (marked[f]) level.DeleteFace(f);
}

// Counts the use by unselected faces too, and also drops points that were loose before the flips.
void DeleteUnusedPoints(ObjectData &level)
{
  std::vector<bool> used(level.NPoints(), false);
  for (int32_t f = 0; f < level.NFaces(); ++f)
    for (int32_t k = 0; k < level.Face(f).n; ++k)
      if (uint32_t(level.Face(f).vs[k].point) < used.size()) used[level.Face(f).vs[k].point] = true;
  for (int32_t p = level.NPoints(); p-- > 0;)
    if (!used[p]) level.DeletePoint(p);
}
} // namespace

int32_t MakeConvex(ObjectData &level, int32_t maxPasses)
{
  level.Triangulate(false);
  // Counted after the triangulation: 12 selected triangles allow 4 * (12 + 1) = 52 passes.
  if (maxPasses < 0) maxPasses = 4 * (level.CountSelectedFaces() + 1);
  ProgressBar<int> progress(maxPasses);
  int32_t passes = 0;
  while (true)
  {
    if (passes == maxPasses || progress.IsStopRequested())
    {
      DiagLog("Make convex stopped after %d passes with concave edges left", passes);
      break;
    }
    progress.AdvanceNext(1);
    ++passes;
    std::vector<std::pair<int32_t, int32_t>> concave;
    for (const auto &[f, g] : NeighbourPairs(level))
      if (IsConcave(level, f, g)) concave.emplace_back(f, g);
    bool flipped = false;
    // An earlier flip may have changed f or g, so Flip looks for the shared edge again; |= still
    // calls it after one has succeeded.
    for (const auto &[f, g] : concave) flipped |= Flip(level, f, g);
    // The pass that flips nothing is counted too, so a selection already convex returns 1.
    if (!flipped) break;
    DeleteRepeatedTriangles(level);
  }
  level.Squarize();
  DeleteUnusedPoints(level);
  level.RecalcNormals();
  return passes;
}

int32_t CIMakeConvex::Execute(LODObject *model)
{
  if (ObjectData *level = model->Active()) MakeConvex(*level);
  return 0;
}

int32_t CIFindNonConvexPoints::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  // Without an active level the check is skipped and the run still counts; a refusal returns
  // before RanOnce.
  if (level && !CheckConvexity(*level, true, _budget.AvailableBytes()))
  {
    GetMessageBox()->ShowMessage(ObjectData::FaceGraphRefused, IMessageBox::Plain);
    return -1;
  }
  _budget.RanOnce();
  return 0;
}
