// The bevel of the selected points: offset planes of the selected faces around each point,
// solved three at a time, with the edge line and the averaged normal as fallbacks.
#include "tools/shape/bevel.hpp"

#include "base/Common/progressBar.hpp"
#include "model/binaryStream.hpp"
#include "model/lodObject.hpp"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <istream>
#include <ostream>
#include <vector>

// Writes 11 bytes: the 32-bit flag, one byte for each axis and the 32-bit float. LoadParams must
// read them in the same order.
void BevelParams::SaveParams(std::ostream &out) const
{
  ModelIo::PutU32(out, uint32_t(selectedAxisOnly));
  out.put(char(axisX));
  out.put(char(axisY));
  out.put(char(axisZ));
  ModelIo::PutF32(out, strength);
}

// On false the members may be partly overwritten, so the caller has to drop the object. A strength
// that is infinite or not a number is refused although it was read in full, since it would spoil
// the positions computed from it.
bool BevelParams::LoadParams(std::istream &in)
{
  uint32_t only;
  char x, y, z;
  if (!ModelIo::GetU32(in, only) || !in.get(x) || !in.get(y) || !in.get(z) || !ModelIo::GetF32(in, strength))
    return false;
  selectedAxisOnly = int32_t(only);
  axisX = uint8_t(x), axisY = uint8_t(y), axisZ = uint8_t(z);
  return std::isfinite(strength);
}

namespace
{
struct Plane
{
  Vector3P n;
  float d;
};

bool IsFinite(const Vector3P &v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The point on three planes (n . X + d = 0), by Cramer's rule in double; a singular
// system gives a non-finite point.
Vector3P Meet(const Plane &a, const Plane &b, const Plane &c)
{
  auto v = [](const Vector3P &p) { return std::array<double, 3>{p.x, p.y, p.z}; };
  auto cross = [](const std::array<double, 3> &p, const std::array<double, 3> &q) {
    return std::array<double, 3>{p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
  };
  auto dot = [](const std::array<double, 3> &p, const std::array<double, 3> &q) {
    return p[0] * q[0] + p[1] * q[1] + p[2] * q[2];
  };
  std::array<double, 3> na = v(a.n), nb = v(b.n), nc = v(c.n);
  std::array<double, 3> bc = cross(nb, nc), ca = cross(nc, na), ab = cross(na, nb);
  // For the planes x = 1, y = 2 and z = 3, with d = -1, -2 and -3, det is 1 and the result is (1,
  // 2, 3). A det of 0 is not tested here; the callers check the result with IsFinite.
  double det = dot(na, bc);
  double x[3];
  for (int i = 0; i < 3; ++i) x[i] = -(a.d * bc[size_t(i)] + b.d * ca[size_t(i)] + c.d * ab[size_t(i)]) / det;
  return Vector3P(float(x[0]), float(x[1]), float(x[2]));
}

// The first vertex of the face that uses the point, -1 when none does.
int32_t VertexOf(const FaceRecord &face, int32_t point)
{
  for (int32_t j = 0; j < face.n && j < 4; ++j)
    if (face.vs[j].point == point) return j;
  return -1;
}
} // namespace

// Keeps the latest three distinct planes in slot, with k the next slot to overwrite and c the
// number filled. From the third plane on, each new one triggers a solve, and the accepted points
// are averaged. m stays 0 until the first solve and is then one more than the number of accepted
// points. Four distinct planes give two solves, the second with the fourth plane in place of the
// first; if both are accepted, m = 3 and the sum is divided by 2.
Vector3P BevelPointPosition(const ObjectData &level, int32_t point, const int32_t *faces, int32_t nFaces, float s)
{
  const Selection &sel = *level.GetSelection();
  const Vector3P p = level.Point(point).Position();
  Plane slot[3];
  int32_t c = 0, k = 0, m = 0;
  Vector3P a(0, 0, 0), normalSum(0, 0, 0);
  auto solve = [&] {
    Vector3P x = Meet(slot[0], slot[1], slot[2]);
    // Nearly parallel planes can meet very far away, so a point too distant from p is dropped.
    // With s = 1 the limit is 110.
    if (IsFinite(x) && (x - p).Size() < 10 * (s + 10)) a += x, ++m;
  };
  for (int32_t i = 0; i < nFaces; ++i)
  {
    int32_t f = faces[i];
    if (!sel.FaceSelected(f)) continue;
    const FaceRecord &face = level.Face(f);
    int32_t j = VertexOf(face, point);
    if (j < 0) continue;
    int32_t normal = face.vs[j].normal;
    // Summed before the plane is examined, so that faces skipped below still count in the normal
    // fallback.
    if (uint32_t(normal) < uint32_t(level.NNormals())) normalSum += level.Normal(normal);
    if (face.n < 3) continue;
    const Vector3P &p0 = level.Point(face.vs[0].point), &p1 = level.Point(face.vs[1].point),
                   &p2 = level.Point(face.vs[2].point);
    Vector3P n = (p0 - p1).CrossProduct(p2 - p1);
    float d = -n.Dot(p1);
    bool known = false;
    for (int32_t q = 0; q < c && !known; ++q)
    {
      // Faces in one plane or in parallel planes would make the system singular, so a direction
      // already held is skipped. The normals are not of unit length, so the cross product also
      // grows with the size of the faces.
      float cross = n.CrossProduct(slot[q].n).SquareSize();
      known = cross < 0.001f || cross > 1e10f;
    }
    if (known) continue;
    // n is not of unit length, so s is scaled by its size to move the plane by s units, against n.
    // With n = (0, 0, -2), d = 0 and s = 0.5 the equation is -2z + 1 = 0, which puts the plane at
    // z = 0.5.
    slot[k] = Plane{n, d + n.Size() * s};
    c = std::min(c + 1, 3);
    if (++k == 3)
    {
      k = 0;
      if (m == 0) m = 1;
      solve();
    }
    else if (m != 0)
      solve();
  }
  if (m >= 2) return a * (1.0f / float(m - 1));
  if (m == 0 && k == 2)
  {
    // Two planes meet in a line, so a third one through p and square to that line fixes the point:
    // p moves across the edge but not along it.
    Vector3P n = slot[0].n.CrossProduct(slot[1].n);
    slot[2] = Plane{n, -n.Dot(p)};
    Vector3P x = Meet(slot[0], slot[1], slot[2]);
    if (IsFinite(x) && (x - p).Size() < 10 * s) return x;
  }
  // Reached with fewer than two plane directions or when no meeting point was accepted. Without a
  // usable normal the point stays where it is, which also avoids a division by zero.
  if (normalSum.SquareSize() <= FLT_MIN) return p;
  return p + normalSum * (s / normalSum.Size());
}

void BevelLevel(ObjectData &level, float strength)
{
  // BevelPointPosition reads the vertex normals for its fallback, so they have to match the
  // current shape.
  level.RecalcNormals();
  const Selection &sel = *level.GetSelection();
  const int32_t nPoints = level.NPoints();
  // The selected faces of each selected point, in ascending face order (compressed rows).
  std::vector<int32_t> start(size_t(nPoints) + 1, 0), faces;
  // Runs twice, first to count and then to fill, so both passes must see the same uses. The
  // VertexOf test passes a point once per face even if the face repeats it.
  auto eachUse = [&](auto &&use) {
    for (int32_t f = 0; f < level.NFaces(); ++f)
    {
      if (!sel.FaceSelected(f)) continue;
      const FaceRecord &face = level.Face(f);
      for (int32_t j = 0; j < face.n && j < 4; ++j)
      {
        int32_t p = face.vs[j].point;
        if (uint32_t(p) < uint32_t(nPoints) && sel.PointSelected(p) && VertexOf(face, p) == j) use(p, f);
      }
    }
  };
  eachUse([&](int32_t p, int32_t) { ++start[size_t(p) + 1]; });
  // Counts of 2, 0 and 3 turn start into 0, 2, 2, 5, so the faces of point 2 lie at 2 to 4 and
  // point 1 has none.
  for (int32_t i = 0; i < nPoints; ++i) start[size_t(i) + 1] += start[size_t(i)];
  faces.resize(size_t(start[size_t(nPoints)]));
  std::vector<int32_t> fill(start.begin(), start.end() - 1);
  eachUse([&](int32_t p, int32_t f) { faces[size_t(fill[size_t(p)]++)] = f; });

  // The new positions are collected first and written after the loop, because each point's planes
  // are built from the old positions of its neighbours.
  std::vector<Vector3P> moved(static_cast<size_t>(nPoints));
  ProgressBar<int> progress(nPoints);
  for (int32_t i = 0; i < nPoints; ++i)
  {
    progress.AdvanceNext(1);
    if (sel.PointSelected(i))
      moved[size_t(i)] = BevelPointPosition(level, i, faces.data() + start[size_t(i)], start[size_t(i) + 1] - start[size_t(i)],
                                            strength);
  }
  for (int32_t i = 0; i < nPoints; ++i)
    if (sel.PointSelected(i)) level.Point(i).SetPosition(moved[size_t(i)]);
}

int32_t CIBevel::Execute(LODObject *model)
{
  if (ObjectData *level = model->Active()) BevelLevel(*level, _params.strength);
  return 0;
}

CICommand *CIBevel::CreateFromStream(std::istream &in)
{
  BevelParams params;
  return params.LoadParams(in) ? new CIBevel(params) : nullptr;
}
