// Cutting faces at their edges.
#include "document/handlers/edgeCommands.hpp"

#include "model/faceT.hpp"
#include "model/lodObject.hpp"

#include <vector>

namespace
{
// One vertex of a face being made: everything a vertex carries.
using Corner = VertexData;

Corner CornerOf(const FaceT &face, int32_t i)
{
  Corner c;
  face.GetVertexData(i, c);
  return c;
}

// The vertex on the edge from a to b at the point, its coordinates in every set
// interpolated by the distance from a.
Corner CornerOnEdge(const ObjectData &level, const Corner &a, const Corner &b, int32_t point)
{
  // A reused point may lie off the straight edge, so the ratio comes from plain distance, not from
  // a projection. With a at 0, b at 4 and the point at 1, t is 0.25, and u values 0 and 1 mix to
  // 0.25. An edge of no length gives 0, which keeps a's coordinates and avoids a division by zero.
  Vector3P pa = level.Point(a.point).Position(), pb = level.Point(b.point).Position();
  float length = (pa - pb).Size();
  float t = length > 0 ? (pa - level.Point(point).Position()).Size() / length : 0;
  // Starting from a's corner means that whatever is not overwritten below stays as a has it. Sets
  // are matched by id because the two corners may list them in different orders; a set that b
  // lacks keeps a's values.
  Corner c = a;
  c.point = point;
  for (int32_t k = 0; k < c.uvs.Size(); ++k)
    for (int32_t j = 0; j < b.uvs.Size(); ++j)
      if (b.uvs[j].id == c.uvs[k].id)
      {
        c.uvs[k].u = a.uvs[k].u * (1 - t) + b.uvs[j].u * t;
        c.uvs[k].v = a.uvs[k].v * (1 - t) + b.uvs[j].v * t;
      }
  return c;
}

// Appends a copy of the face with the corners, consecutive repeated points (cyclically)
// dropped; nothing when fewer than 3 remain.
void AppendFace(ObjectData &level, int32_t source, const std::vector<Corner> &corners)
{
  // The pointers refer to the caller's corners, which must stay unchanged until the vertices are
  // written. Points 5, 7, 7, 5 first become 5, 7, 5, then the closing 5 goes too, and the two left
  // make no face.
  std::vector<const Corner *> kept;
  for (const Corner &c : corners)
    if (kept.empty() || kept.back()->point != c.point) kept.push_back(&c);
  while (kept.size() > 1 && kept.back()->point == kept.front()->point) kept.pop_back();
  // Returning before NewFace keeps a degenerate outline from leaving an unfilled face in the
  // level.
  if (kept.size() < 3) return;
  int32_t index = level.NewFace();
  // The copy has to come first: it brings the source's face data, and the vertex count and corners
  // are then overwritten with those of the new outline.
  FaceT(&level, source).CopyFaceToIndex(index);
  FaceT face(&level, index);
  face.SetN(int32_t(kept.size()));
  for (size_t i = 0; i < kept.size(); ++i) face.SetVertexData(*kept[i], int32_t(i));
  Selection &sel = *level.GetSelection();
  sel.Validate();
  sel.SetFaceFlag(index, sel.FaceFlag(source));
}

// The nearest point that is not hidden within the tolerance, else a new point there.
int32_t PointNear(ObjectData &level, const Vector3P &at, float tolerance)
{
  const Selection &hidden = *level.GetHidden();
  int32_t best = -1;
  // The comparison is strict, so a point exactly at the tolerance is not reused, and a tolerance
  // of 0 always makes a new point. Of equally near points the lowest index wins.
  float bestDistance = tolerance;
  for (int32_t i = 0; i < level.NPoints(); ++i)
  {
    if (hidden.PointSelected(i)) continue;
    float d = (level.Point(i).Position() - at).Size();
    if (d < bestDistance)
    {
      bestDistance = d;
      best = i;
    }
  }
  if (best >= 0) return best;
  best = level.ReservePoints(1);
  level.Point(best).SetPosition(at);
  return best;
}

bool FaceHasEdge(const ObjectData &level, int32_t face, int32_t edge)
{
  // The closing edge counts as an edge: a triangle has edges 0 to 2, edge 2 running from vertex 2
  // back to 0, and edge 3 is refused.
  if (face < 0 || face >= level.NFaces()) return false;
  int32_t n = level.Face(face).n;
  return n >= 3 && n <= 4 && edge >= 0 && edge < n;
}
} // namespace

CISplitFaceEx::CISplitFaceEx(const Vector3P &first, const Vector3P &second, int32_t face, int32_t firstEdge,
                             int32_t secondEdge, float tolerance)
    : _face(face), _firstEdge(firstEdge), _secondEdge(secondEdge), _first(first), _second(second), _tolerance(tolerance)
{
  _recordable = false;
}

int32_t CISplitFaceEx::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  if (!level || !FaceHasEdge(*level, _face, _firstEdge) || !FaceHasEdge(*level, _face, _secondEdge)) return 1;
  // The order matters: the second search already sees a point the first one added. Two places
  // closer together than the tolerance can therefore end as one point, which AppendFace then drops
  // as a repeat.
  int32_t a = PointNear(*level, _first, _tolerance);
  int32_t b = PointNear(*level, _second, _tolerance);
  Selection &sel = *level->GetSelection();
  sel.Validate();
  // The weight is also written to reused points, so splitting an unselected face deselects an
  // existing point it picks up.
  uint8_t weight = sel.FaceSelected(_face) ? 255 : 0;
  sel.SetPointWeight(a, weight);
  sel.SetPointWeight(b, weight);

  FaceT face(level, _face);
  int32_t n = face.N();
  // For a quad cut on edges 0 and 2, with new points P and Q, the halves are (0, P, Q, 3) and (2,
  // Q, P, 1). On edges 0 and 1 they are (0, P, Q, 2) and (1, Q, P), since g1 equals l, and the
  // untouched corner 3 gives the triangle (3, 0, 2).
  int32_t g = _firstEdge, l = _secondEdge, g1 = (g + 1) % n, l1 = (l + 1) % n;
  std::vector<Corner> v;
  for (int32_t i = 0; i < n; ++i) v.push_back(CornerOf(face, i));
  Corner onFirst = CornerOnEdge(*level, v[size_t(g)], v[size_t(g1)], a);
  Corner onSecond = CornerOnEdge(*level, v[size_t(l)], v[size_t(l1)], b);

  std::vector<Corner> half{v[size_t(g)], onFirst, onSecond};
  if (l1 != g) half.push_back(v[size_t(l1)]);
  AppendFace(*level, _face, half);
  half = {v[size_t(l)], onSecond, onFirst};
  if (g1 != l) half.push_back(v[size_t(g1)]);
  AppendFace(*level, _face, half);
  for (int32_t m = 0; m < n; ++m)
    if (m != g && m != g1 && m != l && m != l1)
      AppendFace(*level, _face, {v[size_t(m)], v[size_t((m + 1) % n)], v[size_t((m + n - 1) % n)]});
  // The split face goes last because each AppendFace call reads its data and selection flag
  // through this index.
  level->DeleteFace(_face);
  return 0;
}

CIPointAtEdge::CIPointAtEdge(const Vector3P &point, int32_t face, int32_t edge, int32_t pointIndex)
    : _face(face), _edge(edge), _point(point), _pointIndex(pointIndex)
{
  _recordable = false;
}

int32_t CIPointAtEdge::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  if (!level || !FaceHasEdge(*level, _face, _edge)) return 1;
  if (_pointIndex < 0 || _pointIndex >= level->NPoints()) _pointIndex = level->ReservePoints(1);
  // An existing point passed by index is moved as well, so commands that share a point across
  // neighbouring faces must be given the same position.
  level->Point(_pointIndex).SetPosition(_point);

  FaceT face(level, _face);
  int32_t n = face.N();
  int32_t b = _edge;
  // Corners are counted from the start of the cut edge: for edge 2 of a quad, at(0) to at(3) are
  // vertices 2, 3, 0 and 1. They are read from the source face on each call, so it has to exist
  // until the last AppendFace.
  auto at = [&](int32_t k) { return CornerOf(face, (b + k) % n); };
  Corner p = CornerOnEdge(*level, at(0), at(1), _pointIndex);
  if (n == 3)
    AppendFace(*level, _face, {at(0), p, at(1), at(2)});
  else
  {
    AppendFace(*level, _face, {at(0), p, at(2), at(3)});
    AppendFace(*level, _face, {at(2), p, at(1)});
  }
  level->DeleteFace(_face);
  return 0;
}
