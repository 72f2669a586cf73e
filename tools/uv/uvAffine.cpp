// Composition of the editor's affine maps and the three-point solve.
#include "tools/uv/uvAffine.hpp"

#include "base/Math/determinant.hpp"

#include <cmath>

UVAffine UVAffine::Rotate(double t)
{
  float cs = float(std::cos(t)), sn = float(std::sin(t));
  return {cs, sn, -sn, cs, 0, 0};
}

UVAffine operator*(const UVAffine &x, const UVAffine &y)
{
  // Row vectors: p x X x Y, the linear parts multiplied as 2 x 2 matrices.
  UVAffine r;
  r.a = x.a * y.a + x.b * y.c;
  r.b = x.a * y.b + x.b * y.d;
  r.c = x.c * y.a + x.d * y.c;
  r.d = x.c * y.b + x.d * y.d;
  r.e = x.e * y.a + x.f * y.c + y.e;
  r.f = x.e * y.b + x.f * y.d + y.f;
  return r;
}

UVAffine AboutCentreInPixels(const UVAffine &m, UVPoint c, int32_t texW, int32_t texH)
{
  float w = float(texW), h = float(texH);
  return UVAffine::Translate(-c.u, -c.v) * UVAffine::Scale(w, h) * m * UVAffine::Scale(1 / w, 1 / h) *
         UVAffine::Translate(c.u, c.v);
}

bool SolveAffine(const UVPoint p[3], const UVPoint q[3], UVAffine &out)
{
  // Unknowns in the order (a, c, e, b, d, f): rows 0-2 give q.x = a p.x + c p.y + e, rows
  // 3-5 give q.y = b p.x + d p.y + f.
  float m[36] = {};
  float rhs[6];
  for (int32_t k = 0; k < 3; ++k)
  {
    float *x = m + k * 6;
    x[0] = p[k].u, x[1] = p[k].v, x[2] = 1;
    float *y = m + (k + 3) * 6;
    y[3] = p[k].u, y[4] = p[k].v, y[5] = 1;
    rhs[k] = q[k].u;
    rhs[k + 3] = q[k].v;
  }
  out = UVAffine::Identity();
  double det = Determinant6x6(m);
  if (det == 0) return false;
  float unknown[6];
  for (int32_t col = 0; col < 6; ++col)
  {
    float replaced[36];
    for (int32_t i = 0; i < 36; ++i) replaced[i] = m[i];
    for (int32_t row = 0; row < 6; ++row) replaced[row * 6 + col] = rhs[row];
    double value = Determinant6x6(replaced) / det;
    if (!std::isfinite(float(value))) return false;
    unknown[col] = float(value);
  }
  out = {unknown[0], unknown[3], unknown[1], unknown[4], unknown[2], unknown[5]};
  return true;
}
