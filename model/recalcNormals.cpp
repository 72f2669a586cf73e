#include "base/Common/progressBar.hpp"
#include "model/faceT.hpp"

#include <algorithm>
#include <cfloat>

namespace
{
bool IsSmoothMode(uint32_t flags)
{
  uint32_t mode = flags & FaceNormalModeMask;
  return mode != FaceNormalToMidpoint && mode != FaceNormalFromOrigin && mode != FaceNormalFlat;
}

// Lines and points join no smoothing group: they have no normal to share, and a line
// running both ways would join faces that meet the wrong way round.
bool IsSmoothFace(const ObjectData &level, int32_t face)
{
  const FaceRecord &record = level.Face(face);
  return record.n >= 3 && IsSmoothMode(record.flags);
}
} // namespace

void ObjectData::BuildFaceGraph(CEdges &graph, const CEdges &sharp, FaceFilter filter) const
{
  int32_t nFaces = NFaces();
  CEdges facesOfPoint(NPoints());
  for (int32_t f = 0; f < nFaces; ++f)
  {
    if (!filter(*this, f)) continue;
    const FaceRecord &face = _faces[f];
    for (int32_t k = 0; k < face.n; ++k) facesOfPoint.SetEdge(face.vs[k].point, f);
  }
  graph.SetVertices(nFaces);
  for (int32_t j = 0; j < nFaces; ++j)
  {
    const FaceRecord &face = _faces[j];
    for (int32_t k = 0; k < face.n; ++k)
    {
      int32_t c = face.vs[k].point, d = face.vs[(k + 1) % face.n].point;
      for (int32_t layer = 0;; ++layer)
      {
        int32_t a = facesOfPoint.GetEdge(c, layer);
        if (a < 0) break;
        if (a == j) continue;
        const FaceRecord &other = _faces[a];
        int32_t at = 0;
        while (at < other.n && other.vs[at].point != c) ++at;
        int32_t b = other.vs[(at + other.n - 1) % other.n].point;
        // The other face runs the edge from d to c, against this one, and it is smooth.
        if (b == d && !sharp.IsEdge(b, c) && !sharp.IsEdge(c, b)) graph.SetEdge(j, a);
      }
    }
  }
}

void ObjectData::RecalcNormals()
{
  int32_t nPoints = NPoints(), nFaces = NFaces();

  // Points that keep their normal remember it; the last vertex in face order wins.
  AutoArray<Vector3P> saved;
  saved.Resize(nPoints);
  for (const FaceRecord &face : _faces)
    for (int32_t k = 0; k < face.n; ++k)
    {
      const FaceVertex &v = face.vs[k];
      if (uint32_t(v.point) < uint32_t(nPoints) && (_points[v.point].flags & PointKeepNormal) &&
          uint32_t(v.normal) < uint32_t(_normals.Size()))
        saved[v.point] = _normals[v.normal];
    }

  CEdges sharp;
  GetSharpEdges(sharp);
  _normals.Resize(0);
  for (FaceRecord &face : _faces)
    for (auto &v : face.vs) v.normal = 0;

  CEdges graph;
  BuildFaceGraph(graph, sharp, IsSmoothFace);

  // Which points already got a normal in which face: the list of a face holds them.
  CEdges recorded(std::max(nPoints, nFaces));
  AutoArray<int32_t> keptIndex;
  keptIndex.Resize(nPoints);
  std::fill(keptIndex.begin(), keptIndex.end(), -1);
  AutoArray<int32_t> pending;

  {
    ProgressBar<int> progress(nFaces);
    for (int32_t f = 0; f < nFaces; ++f)
    {
      progress.AdvanceNext(1);
      FaceT face(this, f);
      FaceRecord &rec = _faces[f];
      if (!IsFaceUsableForNormals(face))
      {
        // A neighbour's fill may have reached it; it takes no part all the same.
        for (auto &v : rec.vs) v.normal = 0;
        continue;
      }
      uint32_t mode = rec.flags & FaceNormalModeMask;
      if (mode == FaceNormalToMidpoint)
      {
        for (int32_t k = 0; k < rec.n; ++k)
        {
          const Vector3P &prev = face.Position((k + rec.n - 1) % rec.n), &next = face.Position((k + 1) % rec.n);
          rec.vs[k].normal = AddNormal((prev + next) * 0.5f - face.Position(k));
        }
        continue;
      }
      if (mode == FaceNormalFromOrigin)
      {
        for (int32_t k = 0; k < rec.n; ++k) rec.vs[k].normal = AddNormal(face.Position(k).Normalized());
        continue;
      }
      if (mode == FaceNormalFlat)
      {
        Vector3P normal;
        face.CalculateNormal(normal);
        int32_t index = AddNormal(normal);
        for (int32_t k = 0; k < rec.n; ++k) rec.vs[k].normal = index;
        continue;
      }
      for (int32_t k = 0; k < rec.n; ++k)
      {
        int32_t p = rec.vs[k].point;
        if (_points[p].flags & PointKeepNormal)
        {
          if (keptIndex[p] < 0) keptIndex[p] = AddNormal(Vector3P(0, 0, 0));
          rec.vs[k].normal = keptIndex[p];
          continue;
        }
        // Reached from a neighbour: the vertex has its index already.
        if (recorded.IsEdge(p, f)) continue;
        int32_t g = AddNormal(Vector3P(0, 0, 0));
        recorded.SetEdge(f, p);
        rec.vs[k].normal = g;
        // Every smooth face reachable through neighbours that all hold p shares g.
        pending.Resize(0);
        pending.Add(f);
        while (!pending.IsEmpty())
        {
          int32_t from = pending[pending.Size() - 1];
          pending.Resize(pending.Size() - 1);
          for (int32_t layer = 0;; ++layer)
          {
            int32_t n = graph.GetEdge(from, layer);
            if (n < 0) break;
            FaceRecord &next = _faces[n];
            int32_t at = 0;
            while (at < next.n && next.vs[at].point != p) ++at;
            if (at == next.n || recorded.IsEdge(p, n)) continue;
            recorded.SetEdge(n, p);
            next.vs[at].normal = g;
            pending.Add(n);
          }
        }
      }
    }
  }

  // Accumulate the corner contributions of the smooth faces.
  for (int32_t f = 0; f < nFaces; ++f)
  {
    FaceT face(this, f);
    FaceRecord &rec = _faces[f];
    if (!IsFaceUsableForNormals(face) || !IsSmoothMode(rec.flags)) continue;
    bool negate = (rec.flags & FaceNormalModeMask) == FaceNormalReversed;
    int32_t own = -1;
    for (int32_t j = 0; j < rec.n; ++j)
    {
      int32_t k = rec.vs[j].normal, p = rec.vs[j].point;
      if (_points[p].flags & PointKeepNormal)
      {
        _normals[k] = saved[p];
        continue;
      }
      Vector3P c;
      face.CalculateNormalAtVertex(c, j);
      for (int32_t axis = 0; axis < 3; ++axis)
        if (c[axis] == FLT_MAX) c[axis] = 0;
      if (negate) c = -c;
      Vector3P &normal = _normals[k];
      if (!(normal == Vector3P(0, 0, 0)) && (normal + c).SquareSize() < 1e-12f)
      {
        // The contribution would cancel the normal: the vertex gets one of its own.
        if (own < 0) own = AddNormal(c);
        rec.vs[j].normal = own;
        continue;
      }
      normal += c;
    }
  }

  for (Vector3P &normal : _normals) normal.Normalize();

  // Vertices of unusable faces name normal 0: it must exist.
  if (_normals.IsEmpty() && nFaces > 0) AddNormal(Vector3P(0, 1, 0));
}
