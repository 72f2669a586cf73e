#include "tools/retopo/carving.hpp"

#include "base/Common/progressBar.hpp"
#include "model/faceT.hpp"
#include "model/objectData.hpp"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace
{
struct Polygon
{
  Vector3P p[4];
  int32_t n = 0;
  Vector3P normal;
};

struct Box
{
  Vector3P min, max;
  static Box Empty()
  {
    constexpr float inf = std::numeric_limits<float>::infinity();
    return {Vector3P(inf, inf, inf), Vector3P(-inf, -inf, -inf)};
  }
  bool Meets(const Box &o) const
  {
    return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y && min.z <= o.max.z &&
           o.min.z <= max.z;
  }
};

constexpr float BoxMargin = 0.001f;
constexpr float EdgeDistance = 0.001f;
constexpr float CornerGuard = 0.005f;

// A face that can take part: 3 or 4 vertices, every point finite.
bool LoadPolygon(const ObjectData &level, int32_t f, Polygon &out)
{
  const FaceRecord &face = level.Face(f);
  if (face.n != 3 && face.n != 4) return false;
  out.n = face.n;
  for (int32_t k = 0; k < face.n; ++k)
  {
    int32_t point = face.vs[k].point;
    if (uint32_t(point) >= uint32_t(level.NPoints())) return false;
    out.p[k] = level.Point(point).Position();
    if (!out.p[k].IsFinite()) return false;
  }
  // The plane through points 0, 2 and 1.
  out.normal = (out.p[0] - out.p[1]).CrossProduct(out.p[2] - out.p[1]);
  out.normal.Normalize();
  return true;
}

bool FaceBox(const ObjectData &level, int32_t f, Box &out)
{
  const FaceRecord &face = level.Face(f);
  if (face.n != 3 && face.n != 4) return false;
  for (int32_t k = 0; k < face.n; ++k)
  {
    int32_t point = face.vs[k].point;
    if (uint32_t(point) >= uint32_t(level.NPoints())) return false;
    const Vector3P &v = level.Point(point).Position();
    if (!v.IsFinite()) return false;
    if (k == 0)
      out.min = out.max = v;
    else
      v.CheckMinMax(out.min, out.max);
  }
  Vector3P margin(BoxMargin, BoxMargin, BoxMargin);
  out.min -= margin;
  out.max += margin;
  return true;
}

// Clips the line p0 + t d by the polygon without clamping: the first two edge hits, a
// later hit replacing the second when it lies farther from the first. False with fewer
// than two hits.
bool ClipByPolygon(const Polygon &poly, const Vector3P &p0, const Vector3P &d, float &t0, float &t1)
{
  int32_t hits = 0;
  for (int32_t k = 0; k < poly.n; ++k)
  {
    const Vector3P &a = poly.p[k];
    Vector3P edge = poly.p[k + 1 < poly.n ? k + 1 : 0] - a;
    Vector3P e = poly.normal.CrossProduct(edge);
    float num = e.Dot(p0) - e.Dot(a);
    float den = e.Dot(d);
    if (num + den == num) continue;
    float t = -num / den;
    Vector3P x = p0 + d * t;
    float along = (x - a).Dot(edge) / edge.SquareSize();
    if (!(along >= 0 && along <= 1)) continue;
    if (hits == 0)
      t0 = t;
    else if (hits == 1 || std::fabs(t - t0) >= std::fabs(t0 - t1))
      t1 = t;
    ++hits;
  }
  if (hits < 2) return false;
  if (t0 > t1) std::swap(t0, t1);
  return true;
}

// The segment inside both faces, from s0 to s1; false when there is none.
bool CommonSegment(const Polygon &target, const Polygon &tool, Vector3P &s0, Vector3P &s1)
{
  Vector3P d = target.normal.CrossProduct(tool.normal);
  // The point on both planes and on the plane through the origin across the line.
  float det = target.normal.Dot(tool.normal.CrossProduct(d));
  if (det == 0) return false;
  float cT = target.normal.Dot(target.p[1]);
  float cS = tool.normal.Dot(tool.p[1]);
  Vector3P p0 = (tool.normal.CrossProduct(d) * cT + d.CrossProduct(target.normal) * cS) * (1.0f / det);
  if (!p0.IsFinite() || !d.IsFinite()) return false;
  float t0, t1;
  if (!ClipByPolygon(target, p0, d, t0, t1)) return false;
  Vector3P q0 = p0 + d * t0;
  Vector3P dq = d * (t1 - t0);
  if (!ClipByPolygon(tool, q0, dq, t0, t1)) return false;
  if (t1 > 1) t1 = 1;
  if (t0 < 0) t0 = 0;
  if (t1 < t0) return false;
  s0 = q0 + dq * t0;
  s1 = q0 + dq * t1;
  return true;
}

// Inserts the point into face f as a fan of triangles: the first in f's slot, the rest
// appended. Nothing when the point sits at a corner of f.
void InsertPoint(ObjectData &level, int32_t f, const Polygon &poly, const Vector3P &x)
{
  int32_t onEdge = -1;
  for (int32_t k = 0; k < poly.n; ++k)
  {
    const Vector3P &a = poly.p[k];
    Vector3P edge = poly.p[k + 1 < poly.n ? k + 1 : 0] - a;
    float size2 = edge.SquareSize();
    if (size2 <= 0) continue;
    Vector3P rel = x - a;
    if (rel.CrossProduct(edge).SquareSize() > EdgeDistance * EdgeDistance * size2) continue;
    float along = rel.Dot(edge) / size2;
    if (along < CornerGuard || along > 1 - CornerGuard) return;
    onEdge = k;
    break;
  }
  FaceRecord original = level.Face(f);
  uint8_t selected = level.GetSelection()->FaceFlag(f);
  int32_t added = level.NPoints();
  PointRecord *point = level.NewPoint();
  point->SetPosition(x);
  point->flags = level.Point(original.vs[0].point).flags;
  bool first = true;
  for (int32_t m = 0; m < original.n; ++m)
  {
    if (m == onEdge) continue;
    int32_t a = original.vs[m].point;
    int32_t b = original.vs[m + 1 < original.n ? m + 1 : 0].point;
    if (first)
    {
      // The slot keeps its names, flags and per-vertex normals and coordinates.
      FaceRecord &face = level.Face(f);
      face.n = 3;
      face.vs[0].point = added;
      face.vs[1].point = a;
      face.vs[2].point = b;
      first = false;
      continue;
    }
    int32_t g = level.NewFace();
    FaceRecord &face = level.Face(g);
    face.n = 3;
    face.vs[0].point = added;
    face.vs[1].point = a;
    face.vs[2].point = b;
    level.GetSelection()->SetFaceFlagRaw(g, selected);
  }
}

// One cut of the target by the tool at the start or the end of their common segment.
void Cut(ObjectData &level, int32_t target, int32_t tool, bool atEnd)
{
  Polygon t, s;
  if (!LoadPolygon(level, target, t) || !LoadPolygon(level, tool, s)) return;
  Vector3P s0, s1;
  if (!CommonSegment(t, s, s0, s1)) return;
  InsertPoint(level, target, t, atEnd ? s1 : s0);
}
} // namespace

void Carve(ObjectData &level, bool boxTest)
{
  const Selection &selection = *level.GetSelection();
  const Selection &hidden = *level.GetHidden();
  auto boxOf = [&level](int32_t f) {
    Box box;
    if (!FaceBox(level, f, box)) box = Box::Empty();
    return box;
  };
  // The tools are the selected faces; a cut only changes and appends unselected faces, so
  // the tools and their boxes stay as they are. A face can only be cut while its box meets
  // a tool's, and its box changes only by a cut: the faces that can ever be cut are those
  // meeting some tool's box now, and the faces the cuts append. Those are the candidates,
  // in face order with their boxes, kept as the cuts change a slot and append faces; the
  // rest of the level is read once and never held, so carving a small region of a large
  // level touches no memory in proportion to the level.
  struct Candidate
  {
    int32_t face;
    Box box;
  };
  std::vector<Candidate> candidates;
  if (boxTest)
  {
    std::vector<Box> tools;
    for (int32_t i = 0; i < level.NFaces(); ++i)
    {
      Box box;
      if (selection.FaceSelected(i) && FaceBox(level, i, box)) tools.push_back(box);
    }
    for (int32_t f = 0; f < level.NFaces() && !tools.empty(); ++f)
    {
      if (selection.FaceSelected(f) || hidden.FaceFlag(f) != 0) continue;
      Box box;
      if (!FaceBox(level, f, box)) continue;
      for (const Box &tool : tools)
        if (box.Meets(tool))
        {
          candidates.push_back({f, box});
          break;
        }
    }
  }
  ProgressBar<int> progress(level.NFaces());
  for (int32_t i = 0; i < level.NFaces(); ++i)
  {
    if (!selection.FaceSelected(i)) continue;
    progress.AdvanceNext(1);
    Box toolBox;
    if (!FaceBox(level, i, toolBox)) continue;
    if (!boxTest)
    {
      for (int32_t j = 0; j < level.NFaces(); ++j)
      {
        if (selection.FaceSelected(j) || hidden.FaceFlag(j) != 0) continue;
        Cut(level, j, i, false);
        Cut(level, j, i, true);
      }
      continue;
    }
    for (size_t c = 0; c < candidates.size(); ++c)
    {
      int32_t j = candidates[c].face;
      if (selection.FaceSelected(j) || hidden.FaceFlag(j) != 0) continue;
      // The end cut works inside the start cut's slot triangle, which stays within the
      // target's box.
      if (!candidates[c].box.Meets(toolBox)) continue;
      int32_t faces = level.NFaces();
      Cut(level, j, i, false);
      Cut(level, j, i, true);
      if (faces != level.NFaces())
      {
        candidates[c].box = boxOf(j);
        for (int32_t g = faces; g < level.NFaces(); ++g) candidates.push_back({g, boxOf(g)});
      }
    }
  }
}

int32_t CICarving::Execute(LODObject *model)
{
  if (ObjectData *level = model->Active()) Carve(*level);
  return 0;
}

void CICarving::Save(std::ostream &) const {}

CICommand *CICarving::CreateFromStream(std::istream &) { return new CICarving; }
