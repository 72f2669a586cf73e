/*
 * Turns each selected triangle or quad into two halves or into a ring of faces around a hole. The
 * command checks its parameters, weighs the growth with SplitHoleFits and then runs SplitHole,
 * which builds the replacements face by face through Split or Hole. The old faces stay in place
 * meanwhile as the source of corners, flags and coordinates, and one deletion at the end takes
 * them out. The weighing and the work must pick the same faces, so both go through UsableFace.
 */
#include "tools/retopo/splitHole.hpp"

#include "document/commands/comIntPorts.hpp"
#include "model/binaryStream.hpp"
#include "model/faceT.hpp"
#include "model/objectData.hpp"

#include <cmath>
#include <istream>
#include <ostream>
#include <string>

namespace
{
bool UsableFace(const ObjectData &level, const FaceRecord &face)
{
  if (face.n != 3 && face.n != 4) return false;
  // The casts turn a negative index into a large number, so one comparison refuses both ends of
  // the range: -1 becomes 4294967295.
  for (int32_t k = 0; k < face.n; ++k)
    if (uint32_t(face.vs[k].point) >= uint32_t(level.NPoints())) return false;
  return true;
}

int32_t AddPoint(ObjectData &level, const Vector3P &position)
{
  // The count before the append is the index of the new point.
  int32_t p = level.NPoints();
  level.NewPoint()->SetPosition(position);
  return p;
}

// In face g (a copy of f), vertex k becomes the point at the middle of f's edge from
// vertex a to vertex b, with the mean of their coordinates in every set.
void SetMidpointVertex(ObjectData &level, int32_t f, int32_t g, int32_t k, int32_t a, int32_t b, int32_t mid)
{
  level.Face(g).vs[k].point = mid;
  for (int32_t s = 0; s < level.NUVSets(); ++s)
  {
    UVSet &set = *level.GetUVSetAt(s);
    UVPair ua = set.GetUV(a, f), ub = set.GetUV(b, f);
    set.SetUV(k, g, UVPair{(ua.u + ub.u) * 0.5f, (ua.v + ub.v) * 0.5f});
  }
}

// Both halves start as full copies of the face, and only the vertices beyond the cut are replaced.
// For a quad 0 1 2 3 with direction 0, a = 0, c = 1, q = 2 and s = 3, which gives 0 m1 m2 3 and m1
// 1 2 m2. A triangle 0 1 2 is cut from m1 to its third corner, into 0 m1 2 and m1 1 2. The winding
// is kept.
void Split(ObjectData &level, int32_t f, int32_t direction)
{
  const FaceRecord face = level.Face(f);
  int32_t n = face.n;
  int32_t a = direction % n;
  int32_t c = (a + 1) % n;
  auto position = [&](int32_t k) { return level.Point(face.vs[k].point).Position(); };
  int32_t m1 = AddPoint(level, (position(a) + position(c)) * 0.5f);
  int32_t first = level.ReserveFaces(2);
  FaceT source(&level, f);
  source.CopyFaceToIndex(first);
  source.CopyFaceToIndex(first + 1);
  SetMidpointVertex(level, f, first, c, a, c, m1);
  SetMidpointVertex(level, f, first + 1, a, a, c, m1);
  if (n == 4)
  {
    int32_t q = (a + 2) % 4, s = (a + 3) % 4;
    int32_t m2 = AddPoint(level, (position(q) + position(s)) * 0.5f);
    SetMidpointVertex(level, f, first, q, q, s, m2);
    SetMidpointVertex(level, f, first + 1, s, q, s, m2);
  }
}

// The basis of the face's plane: u and v with u x v = normal, so that a ring walked from
// u towards v winds as the face does (the ring is turned from z to the normal about x by
// the normal's elevation, then about y by its heading).
void PlaneBasis(const Vector3P &normal, Vector3P &u, Vector3P &v)
{
  // For a normal of (0, 1, 0) the heading is atan2(0, 0) = 0 and the elevation a quarter turn, so
  // u = (1, 0, 0) and v = (0, 0, -1), whose cross product is the normal again.
  float heading = std::atan2(normal.x, normal.z);
  float elevation = std::atan2(normal.y, std::sqrt(normal.x * normal.x + normal.z * normal.z));
  float sa = std::sin(heading), ca = std::cos(heading);
  float sb = std::sin(elevation), cb = std::cos(elevation);
  u = Vector3P(ca, 0, -sa);
  v = Vector3P(-sb * sa, cb, -sb * ca);
}

void AddHoleFace(ObjectData &level, uint32_t flags, std::initializer_list<int32_t> points)
{
  int32_t g = level.NewFace();
  FaceRecord &rec = level.Face(g);
  rec.n = int32_t(points.size());
  int32_t k = 0;
  for (int32_t p : points) rec.vs[k++].point = p;
  rec.flags = flags;
}

// The ring lies in the face's plane around the mean of its corners, and each new face joins one
// ring edge to the outline. n must not exceed SplitHoleParams::MaxPoints, the fixed size of the
// direction array.
void Hole(ObjectData &level, int32_t f, int32_t n)
{
  const FaceRecord face = level.Face(f);
  int32_t m = face.n;
  Vector3P corner[4];
  Vector3P centre(0, 0, 0);
  for (int32_t k = 0; k < m; ++k)
  {
    corner[k] = level.Point(face.vs[k].point).Position();
    centre += corner[k];
  }
  centre *= 1.0f / float(m);
  float nearest = corner[0].Distance(centre);
  for (int32_t k = 1; k < m; ++k) nearest = std::fmin(nearest, corner[k].Distance(centre));
  // A square of side 2 has its corners 1.414 from the centre, so its ring gets a radius of 0.283.
  float radius = 0.2f * nearest;
  Vector3P normal;
  FaceT(&level, f).CalculateNormal(normal);
  Vector3P u, v;
  PlaneBasis(normal, u, v);

  int32_t ring = level.ReservePoints(n);
  Vector3P direction[SplitHoleParams::MaxPoints];
  for (int32_t i = 0; i < n; ++i)
  {
    double angle = 2 * 3.14159265358979323846 * i / n;
    direction[i] = u * float(std::cos(angle)) + v * float(std::sin(angle));
    level.Point(ring + i).SetPosition(centre + direction[i] * radius);
  }
  // The faces wind as the face they replace: each walks its outer edge the way the face
  // did.
  if (m < n)
  {
    auto best = [&](int32_t i) {
      int32_t found = 0;
      // -2 lies below any cosine, so corner 0 is taken first; a later corner replaces it only when
      // strictly nearer in direction.
      float bestCos = -2;
      for (int32_t k = 0; k < m; ++k)
      {
        float cosine = (corner[k] - centre).CosAngle(direction[i]);
        if (cosine > bestCos) bestCos = cosine, found = k;
      }
      return face.vs[found].point;
    };
    for (int32_t i = 0; i < n; ++i)
    {
      int32_t next = (i + 1) % n;
      int32_t from = best(i), to = best(next);
      // Ring neighbours nearest the same corner need just a triangle; otherwise a quad spans the
      // ring edge and the two corners. Both walk the ring backwards, from next to i, because the
      // outer side runs forwards.
      if (from == to)
        AddHoleFace(level, face.flags, {from, ring + next, ring + i});
      else
        AddHoleFace(level, face.flags, {to, ring + next, ring + i, from});
    }
    return;
  }
  int32_t start = 0;
  float bestCos = -2;
  for (int32_t k = 0; k < m; ++k)
  {
    float cosine = (corner[k] - centre).CosAngle(direction[0]);
    if (cosine > bestCos) bestCos = cosine, start = k;
  }
  // The corners step along with the ring, from the one nearest the first ring direction. With a
  // triangle, three ring points and start = 1, the outer edges are 1 to 2, 2 to 0 and 0 to 1.
  for (int32_t k = 0; k < n; ++k)
    AddHoleFace(level, face.flags,
                {face.vs[(start + k + 1) % m].point, ring + (k + 1) % n, ring + k, face.vs[(start + k) % m].point});
}
} // namespace

bool SplitHoleFits(const ObjectData &level, const SplitHoleParams &params, std::string &why, uint64_t availableBytes)
{
  // The old faces are not subtracted, as they go only once the new ones exist. A quad and a
  // triangle together count 3 points and 4 faces when split, or 16 of each with holes of 8 points.
  int64_t points = 0, faces = 0;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    const FaceRecord &face = level.Face(f);
    if (!level.GetSelection()->FaceSelected(f) || !UsableFace(level, face)) continue;
    if (params.mode == SplitHoleMode::Split)
      points += face.n == 4 ? 2 : 1, faces += 2;
    else
      points += params.points, faces += params.points;
  }
  return level.GrowthFits(points, faces, params.mode == SplitHoleMode::Split ? "The split's" : "The holes'", why,
                          availableBytes);
}

void SplitHole(ObjectData &level, const SplitHoleParams &params)
{
  // Taken before the loop, so that the faces added by Split and Hole are not visited in turn.
  int32_t count = level.NFaces();
  for (int32_t f = 0; f < count; ++f)
  {
    if (!level.GetSelection()->FaceSelected(f) || !UsableFace(level, level.Face(f))) continue;
    if (params.mode == SplitHoleMode::Split)
      Split(level, f, params.direction);
    else
      Hole(level, f, params.points);
  }
  // Deletion waits until here because it would shift the face indices the loop walks.
  level.SelectionDeleteFaces();
}

int32_t CISplitHole::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  if (!level || !_params.IsValid()) return 0;
  // A result too large for the memory at hand is refused before it allocates, when the
  // user makes it; its replays are not weighed again.
  std::string why;
  if (!SplitHoleFits(*level, _params, why, _budget.AvailableBytes()))
  {
    GetMessageBox()->ShowMessage(why.c_str(), IMessageBox::Plain);
    return -1;
  }
  SplitHole(*level, _params);
  // Reached only after the split has run, so a refused attempt does not count as the first run.
  _budget.RanOnce();
  return 0;
}

void CISplitHole::Save(std::ostream &out) const
{
  ModelIo::PutU32(out, uint32_t(_params.points));
  ModelIo::PutU32(out, uint32_t(_params.direction));
  ModelIo::PutU32(out, uint32_t(_params.mode));
}

CICommand *CISplitHole::CreateFromStream(std::istream &in)
{
  uint32_t points, direction, mode;
  if (!ModelIo::GetU32(in, points) || !ModelIo::GetU32(in, direction) || !ModelIo::GetU32(in, mode)) return nullptr;
  SplitHoleParams params;
  // The casts bring back the sign, so a stored 0xFFFFFFFF becomes -1 and fails IsValid.
  params.points = int32_t(points);
  params.direction = int32_t(direction);
  params.mode = SplitHoleMode(int32_t(mode));
  if (!params.IsValid()) return nullptr;
  return new CISplitHole(params);
}
