// Plain transcriptions of the topology tools, for the comparisons with the fast forms.
#include "geometry/tests/literalTopology.hpp"

#include "base/Debugging/diag.hpp"
#include "geometry/topology/faceAdjacency.hpp"
#include "model/faceT.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <set>
#include <utility>

namespace Literal
{
namespace
{
// Counts one direction of the edge; callers subtract the count of the other direction to find
// edges without a partner.
int32_t CountEdge(ObjectData &level, int32_t a, int32_t b)
{
  int32_t count = 0;
  for (int32_t g = 0; g < level.NFaces(); ++g) count += FaceT(&level, g).ContainsEdge(a, b);
  return count;
}

// The absolute value makes both a fold back and a straight line flat, within about 2.6 degrees. A
// zero-length side gives 0 / 0, whose comparison is false, so it does not count as flat.
bool FlatCorner(const Vector3P &u, const Vector3P &w)
{
  float lu = u.Size(), lw = w.Size();
  return std::fabs(u.Dot(w)) / (lu * lw) >= 0.999f;
}

// Works on a detached face, so trying out a triangle does not add it to the level.
Vector3P TriangleNormal(ObjectData &level, int32_t a, int32_t b, int32_t c)
{
  FaceT face;
  face.InitDetached(&level);
  face.SetN(3);
  face.SetPoint(0, a), face.SetPoint(1, b), face.SetPoint(2, c);
  Vector3P n;
  face.CalculateRawNormal(n);
  return n;
}

void TriangleMeasures(ObjectData &level, int32_t a, int32_t b, int32_t c, float &area, float &perimeter)
{
  FaceT face;
  face.InitDetached(&level);
  face.SetN(3);
  face.SetPoint(0, a), face.SetPoint(1, b), face.SetPoint(2, c);
  area = face.CalculateArea();
  perimeter = face.Perimeter();
}

// Adds the triangle for good and flags it in the current selection. Normal index 0 is a
// placeholder, which CloseTopology replaces when it recalculates normals.
int32_t NewTriangle(ObjectData &level, int32_t a, int32_t b, int32_t c)
{
  FaceT face;
  face.AttachNew(&level);
  face.SetN(3);
  face.SetPoint(0, a), face.SetPoint(1, b), face.SetPoint(2, c);
  for (int32_t k = 0; k < 3; ++k) face.SetNormal(k, 0);
  level.GetSelection()->SetFaceFlag(face.GetIndex(), 1);
  return face.GetIndex();
}

// Pairs are directed, so {x, y} does not match {y, x}. Returns the first match, or -1.
int32_t FindPair(const AutoArray<std::pair<int32_t, int32_t>> &list, int32_t x, int32_t y)
{
  for (int32_t i = 0; i < list.Size(); ++i)
    if (list[i].first == x && list[i].second == y) return i;
  return -1;
}
} // namespace

// Selects both ends of each edge that faces use more often in one direction than in the other. A
// lone triangle has counts of 1 and 0 on its three edges, so all three of its points are selected.
void CheckClosed(ObjectData &level)
{
  level.ClearSelection();
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    FaceT face(&level, f);
    int32_t n = face.N();
    for (int32_t k = 0; k < n; ++k)
    {
      int32_t a = face.GetPoint((k + n - 1) % n), b = face.GetPoint(k);
      int32_t d = CountEdge(level, b, a) - CountEdge(level, a, b);
      if (d != 0)
      {
        level.GetSelection()->SetPointWeight(a, 255);
        level.GetSelection()->SetPointWeight(b, 255);
      }
    }
  }
}

// Grows a selection from each unvisited point along face edges and saves it as a named component.
// The current selection is the workspace, so it is copied first and put back at the end.
void CreateComponents(ObjectData &level, const Selection *exclude)
{
  Selection saved(*level.GetSelection());
  AutoArray<uint8_t> visited;
  visited.Resize(level.NPoints());
  for (auto &v : visited) v = 0;
  CEdges table(level.NPoints());
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    FaceT face(&level, f);
    for (int32_t i = 0; i < face.N(); ++i) table.SetEdge(face.GetPoint(i), face.GetPoint((i + 1) % face.N()));
  }
  // Old components go before numbering restarts at 1, so none of them outlives a run that finds
  // fewer.
  RemoveComponents(level);
  int32_t c = 0;
  for (int32_t i = 0; i < level.NPoints(); ++i)
  {
    if (visited[i]) continue;
    level.ClearSelection();
    level.GetSelection()->SetPointWeight(i, 255);
    visited[i] = 1;
    // The visited marks are shared with the outer loop, which skips points already reached and so
    // does not start the same component twice.
    level.SelectConnected(visited.Data(), table, i, true);
    level.SelectFacesFromPoints();
    if (exclude) level.UseSelection(2, *exclude);
    // An empty result is dropped before the counter moves, so component numbers have no gaps.
    if (level.GetSelection()->IsEmpty()) continue;
    char name[32];
    std::snprintf(name, sizeof name, "Component%02d", ++c);
    level.SaveNamedSel(name);
  }
  *level.GetSelection() = saved;
}

// Selects the points of faces that repeat an earlier face's point set, whatever the order or
// winding. A given selection is both the filter for faces and the place of the result; null means
// all faces and the level's own selection.
void SelectDoubleFaces(ObjectData &level, Selection *faces)
{
  std::set<std::array<int32_t, 5>> keys;
  // Collected apart because faces is still being read as the filter during the loop.
  Selection result(&level);
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (faces && !faces->FaceSelected(f)) continue;
    FaceT face(&level, f);
    // The key has room for four points, so the count is held within 0 to 4 before it is used as an
    // index.
    int32_t n = std::clamp(face.N(), 0, 4);
    std::array<int32_t, 5> key{0, 0, 0, 0, n};
    for (int32_t k = 0; k < n; ++k) key[k] = face.GetPoint(k);
    for (int32_t i = 1; i < n; ++i)
      for (int32_t j = i; j > 0 && key[j] < key[j - 1]; --j) std::swap(key[j], key[j - 1]);
    // The count leads the key so that unused slots never decide.
    std::rotate(key.begin(), key.begin() + 4, key.end());
    // Corners 7, 3, 5 and 5, 7, 3 both give the key {3, 3, 5, 7, 0}, so the second insertion
    // fails. The points start at slot 1, behind the count.
    if (!keys.insert(key).second)
      for (int32_t k = 0; k < n; ++k) result.SetPointWeight(key[k + 1], 255);
  }
  if (faces)
    *faces = result;
  else
    *level.GetSelection() = result;
}

// Fills holes greedily: it lists the directed edges that lack a face, then keeps adding the
// smallest triangle that joins two of them until none can be formed.
void CloseTopology(ObjectData &level)
{
  level.ClearSelection();
  AutoArray<std::pair<int32_t, int32_t>> list;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    FaceT face(&level, f);
    int32_t n = face.N();
    for (int32_t i = 0; i < n; ++i)
    {
      int32_t a = face.GetPoint(i), b = face.GetPoint((i + n - 1) % n);
      int32_t d = CountEdge(level, a, b) - CountEdge(level, b, a);
      if (d == 0) continue;
      level.GetSelection()->SetPointWeight(a, 255);
      level.GetSelection()->SetPointWeight(b, 255);
      // A pair is stored in the direction a new face must run. The triangle 0, 1, 2 uses 0 to 1
      // without a return, so d is -1 and {1, 0} is listed.
      for (int32_t m = 0; m < d; ++m) list.Add({b, a});
      for (int32_t m = 0; m < -d; ++m) list.Add({a, b});
    }
  }
  for (;;)
  {
    bool found = false;
    float bestArea = 0;
    int32_t best[3] = {0, 0, 0};
    for (int32_t k = 0; k < list.Size(); ++k)
      for (int32_t c = k + 1; c < list.Size(); ++c)
      {
        auto [ka, kb] = list[k];
        auto [ca, cb] = list[c];
        int32_t t;
        // Two listed edges join when one ends where the other starts, and t is the outer end of
        // the second. An edge and its own reverse are passed over, since they span only two
        // points.
        if (kb == ca && ka != cb)
          t = cb;
        else if (ka == cb && kb != ca)
          t = ca;
        else
          continue;
        const Vector3P &pt = level.Point(t);
        if (FlatCorner(level.Point(ka) - pt, level.Point(kb) - pt)) continue;
        float area, perimeter;
        TriangleMeasures(level, ka, kb, t, area, perimeter);
        // The found flag admits the first candidate, as bestArea starts at 0; after that only a
        // strictly smaller area replaces it.
        if (!found || area < bestArea)
        {
          found = true, bestArea = area;
          best[0] = ka, best[1] = kb, best[2] = t;
        }
      }
    if (!found) break;
    NewTriangle(level, best[0], best[1], best[2]);
    for (int32_t e = 0; e < 3; ++e)
    {
      // A side that was wanted is struck off; any other side is new and asks for its reverse. For
      // a lone triangle 0, 1, 2 the face 0, 2, 1 strikes off {0, 2}, {2, 1} and {1, 0}, and the
      // list is empty.
      int32_t x = best[e], y = best[(e + 1) % 3];
      int32_t at = FindPair(list, x, y);
      if (at >= 0)
        list.Delete(at);
      else
        list.Add({y, x});
    }
  }
  level.Squarize();
  level.RecalcNormals();
}

// Replaces the selection with the selected points that fail the front test of some selected face's
// plane. If there are none, it looks for doubled faces among the selected ones instead.
void CheckSelectionConvex(ObjectData &level)
{
  AutoArray<uint8_t> marks;
  marks.Resize(level.NPoints());
  for (auto &m : marks) m = 0;
  Selection &current = *level.GetSelection();
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (!current.FaceSelected(f)) continue;
    FaceT face(&level, f);
    Vector3P n;
    face.CalculateRawNormal(n);
    // With the first corner on the plane, n.Dot(p) + d is zero there. A face without corners has
    // no position to read, so d stays 0.
    float d = face.N() > 0 ? -n.Dot(face.Position(0)) : 0;
    for (int32_t i = 0; i < level.NPoints(); ++i)
      if (current.PointSelected(i) && !PointInFrontOfPlane(level.Point(i), n, d)) marks[i] = 1;
  }
  Selection found(&level);
  bool any = false;
  for (int32_t i = 0; i < level.NPoints(); ++i)
    if (marks[i]) found.SetPointWeight(i, 255), any = true;
  if (!any)
  {
    // The copy serves as the face filter and is then overwritten by the result, while the level's
    // selection stays intact until the last line.
    found = current;
    Literal::SelectDoubleFaces(level, &found);
  }
  current = found;
}

namespace
{
// Accepts a triangle as a side of the hull if its corners differ and all selected points pass the
// front test of its plane. Flatness is measured at corner a alone, so the order of the arguments
// matters.
bool HullFace(ObjectData &level, int32_t a, int32_t b, int32_t c)
{
  if (a == b || b == c || a == c) return false;
  Vector3P n = TriangleNormal(level, a, b, c);
  float d = -n.Dot(level.Point(a));
  for (int32_t i = 0; i < level.NPoints(); ++i)
    if (level.GetSelection()->PointSelected(i) && !PointInFrontOfPlane(level.Point(i), n, d)) return false;
  return !FlatCorner(level.Point(b) - level.Point(a), level.Point(c) - level.Point(a));
}

// Perimeter over area, where lower is better: long slivers score badly, and size counts too, as a
// 3-4-5 triangle gives 12 / 6 = 2 and a 6-8-10 one 24 / 24 = 1.
double Shape(ObjectData &level, int32_t a, int32_t b, int32_t c)
{
  float area, perimeter;
  TriangleMeasures(level, a, b, c, area, perimeter);
  return double(perimeter) / double(area);
}
} // namespace

// Wraps the selected points in triangles: it drops points lying between two others, finds the best
// first face, then grows the surface over its open edges and deletes selected points left unused.
void ConvexHull(ObjectData &level)
{
  auto selected = [&](int32_t i) { return level.GetSelection()->PointSelected(i); };
  for (bool again = true; again;)
  {
    again = false;
    int32_t n = level.NPoints();
    for (int32_t i = 0; i < n && !again; ++i)
      for (int32_t p = 0; p < n && !again && selected(i); ++p)
        for (int32_t k = 0; k < n && !again; ++k)
        {
          if (!selected(p) || !selected(k) || p == i || k == i || p == k) continue;
          Vector3P u = level.Point(p) - level.Point(i), w = level.Point(k) - level.Point(i);
          if (u.CosAngle(w) <= -0.999f)
          {
            // Deleting shifts the later indices and makes n stale, so the whole search restarts
            // after each deletion.
            level.DeletePoint(i);
            again = true;
          }
        }
  }
  int32_t n = level.NPoints();
  double best = 1e50;
  int32_t first[3] = {-1, -1, -1};
  // All ordered triples are tried, so both windings of a triangle are seen and the front test
  // picks the one facing the right way.
  for (int32_t j = 0; j < n; ++j)
    for (int32_t k = 0; k < n; ++k)
      for (int32_t l = 0; l < n; ++l)
      {
        if (!selected(j) || !selected(k) || !selected(l) || !HullFace(level, j, k, l)) continue;
        double m = Shape(level, j, k, l);
        if (m < best) best = m, first[0] = j, first[1] = k, first[2] = l;
      }
  // Without a first face the level is left faceless by this call, but points removed above stay
  // removed.
  if (first[0] < 0) return;
  NewTriangle(level, first[0], first[1], first[2]);
  AutoArray<std::pair<int32_t, int32_t>> open, closed;
  open.Add({first[0], first[1]});
  open.Add({first[1], first[2]});
  open.Add({first[2], first[0]});
  while (!open.IsEmpty())
  {
    int32_t bestCount = -1;
    double bestMeasure = 1e50;
    int32_t face[3] = {-1, -1, -1};
    for (int32_t e = 0; e < open.Size(); ++e)
    {
      // A neighbour must run the shared edge the other way, so the open edge g to h is offered to
      // candidates as h, g, k.
      auto [g, h] = open[e];
      if (FindPair(closed, h, g) >= 0)
      {
        DiagLog("Some closed edge is opened.");
        continue;
      }
      for (int32_t k = 0; k < n; ++k)
      {
        if (!selected(k) || !HullFace(level, h, g, k)) continue;
        // The candidate's other two edges must not be closed already, or a third face would hang
        // on them.
        if (FindPair(closed, g, k) >= 0 || FindPair(closed, k, h) >= 0) continue;
        int32_t count = (FindPair(open, g, h) >= 0) + (FindPair(open, k, g) >= 0) + (FindPair(open, h, k) >= 0);
        double m = Shape(level, h, g, k);
        // Closing more open edges counts first, and the shape measure only breaks ties, so gaps
        // are closed before new edges are opened.
        if (count > bestCount || (count == bestCount && m < bestMeasure))
        {
          bestCount = count, bestMeasure = m;
          face[0] = h, face[1] = g, face[2] = k;
        }
      }
    }
    if (bestCount < 0) break;
    NewTriangle(level, face[0], face[1], face[2]);
    for (int32_t e = 0; e < 3; ++e)
    {
      int32_t x = face[e], y = face[(e + 1) % 3];
      // If the reverse is open, both directions become closed and the edge leaves the list;
      // otherwise the side is opened for a later neighbour, unless it is closed already.
      int32_t at = FindPair(open, y, x);
      if (at >= 0)
      {
        closed.Add({x, y});
        closed.Add({y, x});
        open.Delete(at);
      }
      else if (FindPair(closed, y, x) < 0)
        open.Add({x, y});
    }
  }
  AutoArray<uint8_t> used;
  used.Resize(n);
  for (auto &u : used) u = 0;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    FaceT face(&level, f);
    for (int32_t k = 0; k < face.N(); ++k) used[face.GetPoint(k)] = 1;
  }
  // Going down from the highest index keeps the lower indices, and so the used marks, valid while
  // points are deleted.
  for (int32_t i = n - 1; i >= 0; --i)
    if (selected(i) && !used[i]) level.DeletePoint(i);
  level.Squarize();
}

// Marks edges between a selected face and any neighbour whose normals differ by more than the
// angle, in radians. The limit t is the length of the sum of two unit normals that far apart: 90
// degrees gives about 1.41, and a shorter sum means a sharper bend.
void AutoSharpEdges(ObjectData &level, float angle)
{
  float t = Vector3P(1 + std::cos(angle), std::sin(angle), 0).Size();
  CEdges graph(level.NFaces()), none;
  if (!level.BuildFaceGraph(graph, none, [](const ObjectData &, int32_t) { return true; })) return;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (!level.GetSelection()->FaceSelected(f)) continue;
    FaceT face(&level, f);
    Vector3P nf;
    face.CalculateNormal(nf);
    for (int32_t j = 0, g; (g = graph.GetEdge(f, j)) >= 0; ++j)
    {
      FaceT other(&level, g);
      Vector3P ng;
      other.CalculateNormal(ng);
      if ((nf + ng).Size() >= t) continue;
      for (int32_t k = 0; k < face.N(); ++k)
      {
        int32_t u = face.GetPoint((k + face.N() - 1) % face.N()), w = face.GetPoint(k);
        // The neighbour is asked for the reversed edge, as two consistently wound faces run their
        // common edge in opposite directions.
        if (other.ContainsEdge(w, u)) level.AddSharpEdge(u, w);
      }
    }
  }
}

// Takes the first face without a group, spreads from it in waves over shared normals, and gives
// all faces reached one free bit. It repeats until no face is left at 0, so it always returns
// true.
bool GetSmoothGroups(ObjectData &level, AutoArray<uint32_t> &groups)
{
  level.RecalcNormals();
  CEdges sharp;
  level.GetSharpEdges(sharp);
  int32_t nFaces = level.NFaces();
  groups.Resize(nFaces);
  for (auto &g : groups) g = 0;
  AutoArray<uint8_t> pointLevel, mark, state;
  for (;;)
  {
    int32_t i = 0;
    while (i < nFaces && groups[i] != 0) ++i;
    if (i == nFaces) return true;
    pointLevel.Resize(level.NPoints()), mark.Resize(level.NNormals()), state.Resize(nFaces);
    for (auto &v : pointLevel) v = 0;
    for (auto &v : mark) v = 0;
    for (auto &v : state) v = 0;
    // The states are 0 for outside, 1 for just admitted, 2 for one wave old and 3 for older. A
    // point's level is the highest state spread to it, so 1 means that only the newest wave
    // touches it.
    state[i] = 1;
    for (bool admitted = true; admitted;)
    {
      for (int32_t j = 0; j < nFaces; ++j)
      {
        if (state[j] != 1 && state[j] != 2) continue;
        FaceT face(&level, j);
        for (int32_t k = 0; k < face.N(); ++k)
        {
          uint8_t &l = pointLevel[face.GetPoint(k)];
          if (l < state[j]) l = state[j];
          if (face.GetNormal(k) < mark.Size()) mark[face.GetNormal(k)] = 1;
        }
        ++state[j];
      }
      admitted = false;
      AutoArray<int32_t> joining;
      for (int32_t j = 0; j < nFaces; ++j)
      {
        if (state[j] != 0) continue;
        FaceT face(&level, j);
        int32_t first = -1;
        for (int32_t k = 0; k < face.N() && first < 0; ++k)
          if (face.GetNormal(k) < mark.Size() && mark[face.GetNormal(k)]) first = k;
        if (first < 0) continue;
        int32_t highest = 0;
        for (int32_t k = 0; k < face.N(); ++k) highest = std::max<int32_t>(highest, pointLevel[face.GetPoint(k)]);
        // A candidate must touch the newest wave and no older one. Levels do not fall within a
        // group, so a face with a point at level 2 stays out until the next group starts.
        if (highest != 1) continue;
        bool blocked = false;
        for (int32_t k = 0; k < face.N() && !blocked; ++k)
        {
          int32_t a = face.GetPoint((k + face.N() - 1) % face.N()), b = face.GetPoint(k);
          // A sharp edge in either direction stops the spread, but only when both its ends lie on
          // the newest wave.
          blocked = (sharp.IsEdge(a, b) || sharp.IsEdge(b, a)) && pointLevel[a] == 1 && pointLevel[b] == 1;
        }
        if (!blocked) joining.Add(j);
      }
      for (int32_t j : joining) state[j] = 1, admitted = true;
    }
    // Gathers the groups of outside faces touching this group's points, as sharing a bit would
    // smooth across the border. Neighbours holding bits 0 and 1 give taken = 3, so bit 2, value 4,
    // is chosen.
    uint32_t taken = 0;
    for (int32_t j = 0; j < nFaces; ++j)
    {
      if (state[j] != 0 || groups[j] == 0) continue;
      FaceT face(&level, j);
      for (int32_t k = 0; k < face.N(); ++k)
        if (pointLevel[face.GetPoint(k)] != 0) taken |= groups[j];
    }
    // Bit 31 is also the answer when all 32 are taken, and is then shared with a neighbour.
    uint32_t bit = 31;
    for (uint32_t b = 0; b < 32; ++b)
      if (!(taken & (1u << b)))
      {
        bit = b;
        break;
      }
    for (int32_t j = 0; j < nFaces; ++j)
      if (state[j] != 0) groups[j] |= 1u << bit;
  }
}

// Makes an edge sharp where the two faces have no group bit in common. A face beyond the end of
// the list counts as group 0, so its edges to neighbours become sharp.
void SmoothGroupsToSharpEdges(ObjectData &level, const AutoArray<uint32_t> &groups)
{
  CEdges graph(level.NFaces()), none;
  if (!level.BuildFaceGraph(graph, none, [](const ObjectData &, int32_t) { return true; })) return;
  for (int32_t i = 0; i < level.NFaces(); ++i)
    for (int32_t k = 0, j; (j = graph.GetEdge(i, k)) >= 0; ++k)
    {
      uint32_t a = i < groups.Size() ? groups[i] : 0u, b = j < groups.Size() ? groups[j] : 0u;
      // Skipping j <= i handles each pair of faces from its lower index only.
      if (j <= i || (a & b) != 0) continue;
      int32_t p, q;
      if (FaceT(&level, i).FindSharedEdge(FaceT(&level, j), p, q)) level.AddSharpEdge(p, q);
    }
  level.SortSharpEdges();
}

// Rebuilds the sharp edges from the stored normals: an edge is sharp if the two faces' normals
// differ at either of its ends.
void SharpEdgesFromNormals(ObjectData &level)
{
  level.RemoveAllSharpEdges();
  CEdges graph(level.NFaces()), none;
  if (!level.BuildFaceGraph(graph, none, [](const ObjectData &, int32_t) { return true; })) return;
  // Values are compared, not indices, so equal normals stored twice still count as smooth. An
  // index out of range counts as different. For unit normals the limit of 0.01 squared is about
  // 5.7 degrees.
  auto differ = [&](int32_t m, int32_t n) {
    if (m < 0 || n < 0 || m >= level.NNormals() || n >= level.NNormals()) return true;
    return (level.Normal(m) - level.Normal(n)).SquareSize() > 0.01f;
  };
  for (int32_t f = 0; f < level.NFaces(); ++f)
    for (int32_t k = 0, g; (g = graph.GetEdge(f, k)) >= 0; ++k)
    {
      FaceT face(&level, f), other(&level, g);
      int32_t iF, jF, iG, jG;
      if (!face.FindSharedEdgeVertices(other, iF, jF, iG, jG)) continue;
      // Each end is compared at its own corner in both faces, iF with iG and jF with jG, because a
      // shared point has a different corner number in each.
      if (differ(face.GetNormal(iF), other.GetNormal(iG)) || differ(face.GetNormal(jF), other.GetNormal(jG)))
        level.AddSharpEdge(face.GetPoint(iF), face.GetPoint(jF));
    }
}
} // namespace Literal
