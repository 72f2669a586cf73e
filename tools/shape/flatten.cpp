// The planes of the flatten dialog and the projection of the selected points.
#include "tools/shape/flatten.hpp"

#include "model/binaryStream.hpp"
#include "model/lodObject.hpp"
#include "tools/shape/primitive.hpp"

#include <array>
#include <cmath>
#include <istream>
#include <ostream>

// Turns a normal and a point into a plane and projects the selected points onto it. The normal can
// come from the view, through three transformed screen points, or from a fit to the selection
// about a given centre; PlaneThrough joins it with the centre into the four numbers the command
// keeps. Executing the command hands them to FlattenLevel, which changes positions alone. Saving
// and loading must keep the same order of values.
Vector3P ViewPlaneNormal(const G3dMatrix &inverseCamera)
{
  Vector3P p0 = TransformPrimitivePoint(inverseCamera, Vector3P(0, 0, 0));
  Vector3P p1 = TransformPrimitivePoint(inverseCamera, Vector3P(300, 0, 0));
  Vector3P p2 = TransformPrimitivePoint(inverseCamera, Vector3P(300, 300, 0));
  Vector3P n = (p1 - p0).CrossProduct(p2 - p0);
  n.Normalize();
  return n;
}

Vector3P SelectedPointsCentre(const ObjectData &level)
{
  const Selection &sel = *level.GetSelection();
  Vector3P sum(0, 0, 0);
  int32_t count = 0;
  for (int32_t i = 0; i < level.NPoints(); ++i)
    if (sel.PointSelected(i)) sum += level.Point(i).Position(), ++count;
  return count ? sum * (1.0f / float(count)) : Vector3P(0, 0, 0);
}

bool FitPlaneNormal(const ObjectData &level, const Vector3P &centre, Vector3P &normal)
{
  const Selection &sel = *level.GetSelection();
  using Matrix = std::array<std::array<double, 3>, 3>;
  // The products are summed without dividing by the count: that scales the eigenvalues alike and
  // leaves the eigenvectors, and so the normal, as they are.
  Matrix a{};
  int32_t count = 0;
  for (int32_t i = 0; i < level.NPoints(); ++i)
  {
    if (!sel.PointSelected(i)) continue;
    Vector3P d = level.Point(i).Position() - centre;
    double v[3] = {d.x, d.y, d.z};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) a[size_t(r)][size_t(c)] += v[r] * v[c];
    ++count;
  }
  if (count == 0) return false;
  // Cyclic Jacobi rotations: the covariance is symmetric, so a few sweeps make it
  // diagonal, and the rotations' product holds the eigenvectors in its columns.
  Matrix e{};
  for (int i = 0; i < 3; ++i) e[size_t(i)][size_t(i)] = 1;
  for (int sweep = 0; sweep < 50; ++sweep)
  {
    double off = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
    if (off <= 1e-30 * (a[0][0] * a[0][0] + a[1][1] * a[1][1] + a[2][2] * a[2][2]) || off == 0) break;
    for (int p = 0; p < 2; ++p)
      for (int q = p + 1; q < 3; ++q)
      {
        size_t up = size_t(p), uq = size_t(q);
        if (a[up][uq] == 0) continue;
        // t is the tangent of the rotation that clears a[up][uq], the smaller root, so the angle
        // stays within 45 degrees. With both diagonals 2 and the off-diagonal 1, theta is 0, t is
        // 1, and the diagonals become 1 and 3.
        double theta = (a[uq][uq] - a[up][up]) / (2 * a[up][uq]);
        double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        double c = 1 / std::sqrt(t * t + 1), s = t * c;
        for (size_t k = 0; k < 3; ++k)
        {
          double akp = a[k][up], akq = a[k][uq];
          a[k][up] = c * akp - s * akq, a[k][uq] = s * akp + c * akq;
        }
        // The rows are turned after the columns and read their results, which keeps a symmetric; e
        // below takes the column turn alone.
        for (size_t k = 0; k < 3; ++k)
        {
          double apk = a[up][k], aqk = a[uq][k];
          a[up][k] = c * apk - s * aqk, a[uq][k] = s * apk + c * aqk;
        }
        for (size_t k = 0; k < 3; ++k)
        {
          double ekp = e[k][up], ekq = e[k][uq];
          e[k][up] = c * ekp - s * ekq, e[k][uq] = s * ekp + c * ekq;
        }
      }
  }
  // With one selected point as its own centre, a stays zero and e the identity, so the normal is
  // (1, 0, 0).
  size_t smallest = 0;
  for (size_t i = 1; i < 3; ++i)
    if (a[i][i] < a[smallest][smallest]) smallest = i;
  normal = Vector3P(float(e[0][smallest]), float(e[1][smallest]), float(e[2][smallest]));
  normal.Normalize();
  return true;
}

FlattenPlane PlaneThrough(Vector3P normal, const Vector3P &centre)
{
  normal.Normalize();
  return FlattenPlane{normal.x, normal.y, normal.z, -normal.Dot(centre)};
}

void FlattenLevel(ObjectData &level, const FlattenPlane &plane)
{
  Vector3P n(plane.a, plane.b, plane.c);
  float nn = n.Dot(n);
  // Written as a negation so that a NaN also returns; an infinite nn can come from finite
  // components whose squares overflow a float.
  if (!(nn > 0) || !std::isfinite(nn)) return;
  const Selection &sel = *level.GetSelection();
  for (int32_t i = 0; i < level.NPoints(); ++i)
  {
    if (!sel.PointSelected(i)) continue;
    Vector3P p = level.Point(i).Position();
    // For the plane (0, 0, 2, -6) and p = (1, 1, 5), nn is 4 and the factor (10 - 6) / 4 = 1, so p
    // lands on (1, 1, 3).
    level.Point(i).SetPosition(p - n * ((n.Dot(p) + plane.d) / nn));
  }
}

int32_t CIFlattenPoints::Execute(LODObject *model)
{
  if (ObjectData *level = model->Active()) FlattenLevel(*level, _plane);
  return 0;
}

void CIFlattenPoints::Save(std::ostream &out) const
{
  for (float v : {_plane.a, _plane.b, _plane.c, _plane.d}) ModelIo::PutF32(out, v);
}

CICommand *CIFlattenPoints::CreateFromStream(std::istream &in)
{
  FlattenPlane plane;
  // A zero normal passes here; FlattenLevel then returns early.
  for (float *v : {&plane.a, &plane.b, &plane.c, &plane.d})
    if (!ModelIo::GetF32(in, *v) || !std::isfinite(*v)) return nullptr;
  return new CIFlattenPoints(plane);
}
