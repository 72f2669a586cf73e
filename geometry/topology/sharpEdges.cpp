// Sharp edges from angles, selections, smoothing groups and vertex normals.
#include "geometry/topology/sharpEdges.hpp"

#include "base/Common/progressBar.hpp"
#include "base/Containers/groupedLists.hpp"
#include "geometry/topology/meshEdges.hpp"
#include "model/faceT.hpp"

#include <cmath>
#include <unordered_map>
#include <vector>

using MeshEdges::VertexCount;

namespace
{
bool AnyFace(const ObjectData &, int32_t) { return true; }

void BuildGraph(const ObjectData &level, CEdges &graph)
{
  CEdges noBlocking;
  graph.SetVertices(level.NFaces());
  level.BuildFaceGraph(graph, noBlocking, AnyFace);
}

// Face f's vertex indices as a compact table: offsets into one array, by point or by
// normal, for the walks that start at a point or a normal.
GroupedLists Incidence(const ObjectData &level, int32_t size, int32_t FaceVertex::*field)
{
  GroupedLists faces;
  faces.Build(size, [&](auto &&visit) {
    for (int32_t f = 0; f < level.NFaces(); ++f)
    {
      const FaceRecord &face = level.Face(f);
      for (int32_t k = 0; k < VertexCount(face); ++k)
      {
        int32_t i = face.vs[k].*field;
        if (uint32_t(i) < uint32_t(size)) visit(i, f);
      }
    }
  });
  return faces;
}
} // namespace

void AutoSharpEdges(ObjectData &level, float angle)
{
  float threshold = Vector3P(1 + std::cos(angle), std::sin(angle), 0).Size();
  CEdges graph;
  BuildGraph(level, graph);
  int32_t nFaces = level.NFaces();
  std::vector<Vector3P> normals(static_cast<size_t>(nFaces));
  for (int32_t f = 0; f < nFaces; ++f) FaceT(&level, f).CalculateNormal(normals[f]);
  const Selection &sel = *level.GetSelection();
  std::vector<SharpEdge> edges;
  for (int32_t f = 0; f < nFaces; ++f)
  {
    if (!sel.FaceSelected(f)) continue;
    FaceT face(&level, f);
    int32_t n = VertexCount(face.Rec());
    // Each edge of the face is given once, however many neighbours meet it at an angle:
    // faces stacked on the same points neighbour thousands of others over every edge,
    // and listing the edge once per neighbour would make a list of the square of the
    // faces' number to be sorted. Once every edge is given, the rest cannot add one.
    uint32_t given = 0, all = (1u << n) - 1;
    for (int32_t j = 0, g; given != all && (g = graph.GetEdge(f, j)) >= 0; ++j)
    {
      if ((normals[f] + normals[g]).Size() >= threshold) continue;
      FaceT other(&level, g);
      for (int32_t k = 0; k < n; ++k)
      {
        if (given & (1u << k)) continue;
        int32_t u = face.GetPoint((k + n - 1) % n), w = face.GetPoint(k);
        if (other.ContainsEdge(w, u)) edges.push_back(SharpEdge{u, w}), given |= 1u << k;
      }
    }
  }
  level.AddSharpEdges(edges.data(), int32_t(edges.size()));
}

void MakeSharpEdges(ObjectData &level)
{
  const Selection &sel = *level.GetSelection();
  std::vector<SharpEdge> edges;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    const FaceRecord &face = level.Face(f);
    int32_t n = VertexCount(face);
    for (int32_t k = 0; k < n; ++k)
    {
      int32_t a = face.vs[(k + n - 1) % n].point, b = face.vs[k].point;
      if (sel.PointSelected(a) && sel.PointSelected(b)) edges.push_back(SharpEdge{a, b});
    }
  }
  level.AddSharpEdges(edges.data(), int32_t(edges.size()));
  level.RecalcNormals();
}

bool GetSmoothGroups(ObjectData &level, AutoArray<uint32_t> &groups)
{
  // A group grows in passes: the faces admitted last spread level 1 to their points and
  // mark their normals, the faces admitted the pass before raise their points to level
  // 2; a face joins when it shares a marked normal, touches no point of level 2 and
  // crosses no sharp edge between two points of level 1. A pass can change only the
  // faces around the points and normals that the spread just changed, so each pass
  // looks at those alone, and each group clears only what it touched.
  //
  // Many faces may share a point (a fan around a pole, faces stacked on the same
  // points): a group must not look at every face around each of its points, or a level
  // of many small groups on few points costs the square of its faces. Only a face with a
  // marked normal can join, so a changed point is answered by the faces listed under it
  // when one of their normals was marked; and the groups already given around a point
  // are kept as one mask per point.
  int32_t nFaces = level.NFaces();
  ProgressBar<int> progress(nFaces);
  level.RecalcNormals();
  CEdges sharp;
  level.GetSharpEdges(sharp);
  int32_t nPoints = level.NPoints(), nNormals = level.NNormals();
  GroupedLists byPoint = Incidence(level, nPoints, &FaceVertex::point),
               byNormal = Incidence(level, nNormals, &FaceVertex::normal);

  groups.Resize(nFaces);
  for (int32_t f = 0; f < nFaces; ++f) groups[f] = 0;
  std::vector<uint8_t> pointLevel(size_t(nPoints), 0), normalMark(size_t(nNormals), 0), state(size_t(nFaces), 0);
  std::vector<int32_t> seen(size_t(nFaces), -1);
  std::vector<int32_t> touchedPoints, touchedNormals, members, newest, older, changedPoints, changedNormals, admitted;
  // The bits of the faces around each point; the faces with a marked normal around each
  // point (for this group), and the points that have such a list.
  std::vector<uint32_t> bitsAround(size_t(nPoints), 0);
  std::vector<std::vector<int32_t>> markedAround(static_cast<size_t>(nPoints));
  std::vector<int32_t> listedPoints;
  // Points where a member already had bits of an earlier group: there the mask would
  // count the member's own bits, so the faces are looked at one by one.
  std::vector<uint8_t> scanPoint(size_t(nPoints), 0);
  std::vector<int32_t> scanPoints;
  int32_t pass = 0, shown = 0;
  auto levelOf = [&](int32_t p) { return uint32_t(p) < uint32_t(nPoints) ? pointLevel[p] : 0; };

  for (int32_t first = 0;; ++first)
  {
    while (first < nFaces && groups[first] != 0) ++first;
    if (first >= nFaces) return true;
    progress.AdvanceNext(first - shown);
    shown = first;
    state[first] = 1;
    members.assign(1, first);
    newest.assign(1, first);
    older.clear();
    for (;;)
    {
      changedPoints.clear(), changedNormals.clear();
      auto spread = [&](int32_t j) {
        const FaceRecord &face = level.Face(j);
        for (int32_t k = 0; k < VertexCount(face); ++k)
        {
          int32_t p = face.vs[k].point, m = face.vs[k].normal;
          if (uint32_t(p) < uint32_t(nPoints) && pointLevel[p] < state[j])
          {
            if (pointLevel[p] == 0) touchedPoints.push_back(p);
            pointLevel[p] = state[j];
            changedPoints.push_back(p);
          }
          if (uint32_t(m) < uint32_t(nNormals) && !normalMark[m])
          {
            normalMark[m] = 1;
            touchedNormals.push_back(m);
            changedNormals.push_back(m);
          }
        }
        ++state[j];
      };
      for (int32_t j : newest) spread(j);
      for (int32_t j : older) spread(j);
      older.swap(newest);

      ++pass;
      admitted.clear();
      auto consider = [&](int32_t j) {
        if (state[j] != 0 || seen[j] == pass) return;
        seen[j] = pass;
        const FaceRecord &face = level.Face(j);
        int32_t n = VertexCount(face);
        bool marked = false;
        int32_t highest = 0;
        for (int32_t k = 0; k < n; ++k)
        {
          int32_t m = face.vs[k].normal;
          marked |= uint32_t(m) < uint32_t(nNormals) && normalMark[m];
          highest = std::max<int32_t>(highest, levelOf(face.vs[k].point));
        }
        if (!marked || highest != 1) return;
        for (int32_t k = 0; k < n; ++k)
        {
          int32_t a = face.vs[(k + n - 1) % n].point, b = face.vs[k].point;
          if ((sharp.IsEdge(b, a) || sharp.IsEdge(a, b)) && levelOf(a) == 1 && levelOf(b) == 1) return;
        }
        admitted.push_back(j);
      };
      for (int32_t m : changedNormals)
        for (int32_t k = byNormal.start[m]; k < byNormal.start[m + 1]; ++k)
        {
          int32_t j = byNormal.items[k];
          if (state[j] != 0) continue;
          const FaceRecord &face = level.Face(j);
          for (int32_t c = 0; c < VertexCount(face); ++c)
          {
            int32_t p = face.vs[c].point;
            if (uint32_t(p) >= uint32_t(nPoints)) continue;
            if (markedAround[p].empty()) listedPoints.push_back(p);
            markedAround[p].push_back(j);
          }
        }
      for (int32_t p : changedPoints)
        for (int32_t j : markedAround[p]) consider(j);
      for (int32_t m : changedNormals)
        for (int32_t k = byNormal.start[m]; k < byNormal.start[m + 1]; ++k) consider(byNormal.items[k]);
      if (admitted.empty()) break;
      for (int32_t j : admitted) state[j] = 1;
      members.insert(members.end(), admitted.begin(), admitted.end());
      newest = admitted;
    }

    for (int32_t f : members)
    {
      if (groups[f] == 0) continue;
      const FaceRecord &face = level.Face(f);
      for (int32_t k = 0; k < VertexCount(face); ++k)
      {
        int32_t p = face.vs[k].point;
        if (uint32_t(p) < uint32_t(nPoints) && !scanPoint[p]) scanPoint[p] = 1, scanPoints.push_back(p);
      }
    }
    uint32_t taken = 0;
    for (int32_t p : touchedPoints)
    {
      if (!scanPoint[p])
      {
        taken |= bitsAround[p];
        continue;
      }
      for (int32_t k = byPoint.start[p]; k < byPoint.start[p + 1]; ++k)
      {
        int32_t f = byPoint.items[k];
        if (state[f] == 0) taken |= groups[f];
      }
    }
    uint32_t bit = 31;
    for (uint32_t b = 0; b < 32; ++b)
      if (!(taken & (1u << b)))
      {
        bit = b;
        break;
      }
    for (int32_t f : members)
    {
      groups[f] |= 1u << bit;
      const FaceRecord &face = level.Face(f);
      for (int32_t k = 0; k < VertexCount(face); ++k)
      {
        int32_t p = face.vs[k].point;
        if (uint32_t(p) < uint32_t(nPoints)) bitsAround[p] |= 1u << bit;
      }
    }

    for (int32_t p : touchedPoints) pointLevel[p] = 0;
    for (int32_t m : touchedNormals) normalMark[m] = 0;
    for (int32_t f : members) state[f] = 0;
    for (int32_t p : listedPoints) markedAround[p].clear();
    for (int32_t p : scanPoints) scanPoint[p] = 0;
    touchedPoints.clear(), touchedNormals.clear(), listedPoints.clear(), scanPoints.clear();
  }
}

void SmoothGroupsToSharpEdges(ObjectData &level, const AutoArray<uint32_t> &groups)
{
  CEdges graph;
  BuildGraph(level, graph);
  auto mask = [&](int32_t f) { return f < groups.Size() ? groups[f] : 0u; };
  std::vector<SharpEdge> edges;
  for (int32_t i = 0; i < level.NFaces(); ++i)
    for (int32_t k = 0, j; (j = graph.GetEdge(i, k)) >= 0; ++k)
    {
      if (j <= i || (mask(i) & mask(j)) != 0) continue;
      int32_t p, q;
      if (FaceT(&level, i).FindSharedEdge(FaceT(&level, j), p, q)) edges.push_back(SharpEdge{p, q});
    }
  level.AddSharpEdges(edges.data(), int32_t(edges.size()));
}

void SharpEdgesFromNormals(ObjectData &level)
{
  level.RemoveAllSharpEdges();
  CEdges graph;
  BuildGraph(level, graph);
  int32_t nNormals = level.NNormals();
  // Normals that cannot be read differ from everything.
  auto differ = [&](int32_t m, int32_t n) {
    if (uint32_t(m) >= uint32_t(nNormals) || uint32_t(n) >= uint32_t(nNormals)) return true;
    return (level.Normal(m) - level.Normal(n)).SquareSize() > 0.01f;
  };
  std::vector<SharpEdge> edges;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    FaceT face(&level, f);
    for (int32_t k = 0, g; (g = graph.GetEdge(f, k)) >= 0; ++k)
    {
      FaceT other(&level, g);
      int32_t iF, jF, iG, jG;
      if (!face.FindSharedEdgeVertices(other, iF, jF, iG, jG)) continue;
      if (differ(face.GetNormal(iF), other.GetNormal(iG)) || differ(face.GetNormal(jF), other.GetNormal(jG)))
        edges.push_back(SharpEdge{face.GetPoint(iF), face.GetPoint(jF)});
    }
  }
  level.AddSharpEdges(edges.data(), int32_t(edges.size()));
}

void SelectedFacesSmoothingToSharpEdges(std::span<const uint32_t> masks, ObjectData &level)
{
  std::unordered_map<uint64_t, uint32_t> table;
  const Selection &sel = *level.GetSelection();
  size_t next = 0;
  for (int32_t f = 0; f < level.NFaces() && next < masks.size(); ++f)
  {
    if (!sel.FaceSelected(f)) continue;
    uint32_t m = masks[next++];
    const FaceRecord &face = level.Face(f);
    int32_t n = VertexCount(face);
    for (int32_t j = 1; j <= n; ++j)
    {
      int32_t a = face.vs[j - 1].point, b = face.vs[j % n].point;
      auto [at, inserted] = table.try_emplace(MeshEdges::PairKey(std::min(a, b), std::max(a, b)), m);
      if (!inserted) at->second &= m;
    }
  }
  std::vector<SharpEdge> edges;
  for (const auto &[key, m] : table)
    if (m == 0) edges.push_back(SharpEdge{int32_t(uint32_t(key >> 32)), int32_t(uint32_t(key))});
  level.AddSharpEdges(edges.data(), int32_t(edges.size()));
}
