// 2 x 3 affine maps of the UV editor in the row-vector convention:
// (x', y') = (x, y) x [[a, b], [c, d]] + (e, f), so A x B applies A first.
#pragma once

#include <cstdint>

struct UVPoint
{
  float u = 0, v = 0;
};

struct UVAffine
{
  float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  UVPoint Apply(UVPoint p) const { return {a * p.u + c * p.v + e, b * p.u + d * p.v + f}; }
  bool IsIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }

  static UVAffine Identity() { return {}; }
  static UVAffine Translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
  static UVAffine Scale(float x, float y) { return {x, 0, 0, y, 0, 0}; }
  // [[cos t, sin t], [-sin t, cos t]]: clockwise on a screen whose v grows downward.
  static UVAffine Rotate(double t);
};

// first, then second.
UVAffine operator*(const UVAffine &first, const UVAffine &second);

// translate(-c) x scale(W, H) x m x scale(1 / W, 1 / H) x translate(c): m acting in texture
// pixels about the UV point c.
UVAffine AboutCentreInPixels(const UVAffine &m, UVPoint c, int32_t texW, int32_t texH);

// The map taking p[k] to q[k] (k = 0..2): the 6 x 6 system solved by Cramer's rule with the
// memoised determinant. False, with the identity, when the points are collinear (det 0)
// or a coefficient comes out non-finite.
bool SolveAffine(const UVPoint p[3], const UVPoint q[3], UVAffine &out);
