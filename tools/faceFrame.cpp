// The frame of a face.
#include "tools/faceFrame.hpp"

#include "model/faceT.hpp"
#include "model/objectData.hpp"

#include <cmath>

namespace
{
Vector3P Cross(const Vector3P &a, const Vector3P &b)
{
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Unit length, or false for a vector too short to give a direction.
bool Unit(Vector3P &v)
{
  float size = v.SquareSize();
  // Written as a negated comparison so that NaN fails too. The bound is on the squared length, so
  // it stands for a length of 1e-10.
  if (!(size > 1e-20f) || !std::isfinite(size)) return false;
  v = v * (1.0f / std::sqrt(size));
  return true;
}
} // namespace

bool FaceFrame(const ObjectData &level, const FaceT &face, G3dMatrix &out)
{
  if (face.N() < 3) return false;
  const Vector3P &p0 = level.Point(face.GetPoint(0)).Position();
  Vector3P a = level.Point(face.GetPoint(1)).Position() - p0;
  Vector3P b = level.Point(face.GetPoint(2)).Position() - p0;
  Vector3P n = Cross(a, b);
  if (!Unit(n)) return false;
  // For a = (1, 0, 0) and b = (0, 1, 0), n is (0, 0, 1) and c is (0, -1, 0): c lies in the face's
  // plane and points away from vertex 2.
  Vector3P c = Cross(a, n);
  if (!Unit(c) || !Unit(a)) return false;
  // Nothing is written before this point, which keeps out unchanged on every failure above.
  g3dMatrixZero(out);
  const Vector3P *rows[3] = {&a, &c, &n};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) out(r, k) = (*rows[r])[k];
  for (int k = 0; k < 3; ++k) out(3, k) = p0[k];
  out(3, 3) = 1;
  return true;
}
