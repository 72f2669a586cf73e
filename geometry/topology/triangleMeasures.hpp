// The measures of a triangle the topology tools compare, computed exactly as the face
// accessor computes them, so that a tool's tie-breaks do not depend on whether it built
// a face record to ask.
#pragma once

#include "base/Math/math3dP.hpp"

#include <cmath>

namespace TriangleMeasures
{
// The area of the triangle (a, b, c): the lengths of the three corner cross products,
// summed, divided by 6.
inline float Area(const Vector3P &a, const Vector3P &b, const Vector3P &c)
{
  const Vector3P *p[3] = {&a, &b, &c};
  float sum = 0;
  for (int j = 0; j < 3; ++j)
  {
    const Vector3P &prev = *p[(j + 2) % 3], &at = *p[j], &next = *p[(j + 1) % 3];
    sum += (at - prev).CrossProduct(next - prev).Size();
  }
  return sum * (1.0f / 6.0f);
}

inline float Perimeter(const Vector3P &a, const Vector3P &b, const Vector3P &c)
{
  const Vector3P *p[3] = {&a, &b, &c};
  float sum = 0;
  for (int j = 0; j < 3; ++j) sum += (*p[(j + 1) % 3] - *p[j]).Size();
  return sum;
}

// Perimeter over area in double precision: smaller is more compact (and larger).
inline double Shape(const Vector3P &a, const Vector3P &b, const Vector3P &c)
{
  return double(Perimeter(a, b, c)) / double(Area(a, b, c));
}

// The raw normal of the triangle (a, b, c): the sum of its three corner cross products.
inline Vector3P RawNormal(const Vector3P &a, const Vector3P &b, const Vector3P &c)
{
  const Vector3P *p[3] = {&a, &b, &c};
  Vector3P sum(0, 0, 0);
  for (int j = 0; j < 3; ++j)
  {
    const Vector3P &prev = *p[(j + 2) % 3], &at = *p[j], &next = *p[(j + 1) % 3];
    sum += (at - prev).CrossProduct(next - prev);
  }
  return sum;
}

// True when the corner between the legs u and w is flat: |cos| >= 0.999, the lengths
// of tiny legs taken as 0.
inline bool IsFlatCorner(const Vector3P &u, const Vector3P &w)
{
  return std::fabs(u.Dot(w)) / (u.Size() * w.Size()) >= 0.999f;
}
} // namespace TriangleMeasures
