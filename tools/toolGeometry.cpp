// The frame of a face.
#include "tools/toolGeometry.hpp"

#include "model/faceT.hpp"

bool FaceFrame(const FaceT &face, G3dMatrix &out)
{
  if (face.N() < 3) return false;
  const Vector3P &p0 = face.Position(0);
  Vector3P a = face.Position(1) - p0, b = face.Position(2) - p0;
  Vector3P n, c;
  n.SetCrossProduct(a, b);
  float aSize = a.Size(), nSize = n.Size();
  // The cross product of nearly parallel edges loses every digit: a frame from it would
  // point anywhere.
  if (!(aSize > 0) || !(nSize > 1e-12f * aSize * b.Size()) || !std::isfinite(nSize)) return false;
  n = n * (1 / nSize);
  c.SetCrossProduct(a, n);
  c = c * (1 / c.Size());
  a = a * (1 / aSize);
  const Vector3P rows[3] = {a, c, n};
  for (int r = 0; r < 3; ++r)
  {
    out(r, 0) = rows[r].x, out(r, 1) = rows[r].y, out(r, 2) = rows[r].z, out(r, 3) = 0;
  }
  out(3, 0) = p0.x, out(3, 1) = p0.y, out(3, 2) = p0.z, out(3, 3) = 1;
  return true;
}
