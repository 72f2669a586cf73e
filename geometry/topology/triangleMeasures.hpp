// The measures of a triangle the topology tools compare, computed exactly as the face
// accessor computes them, so that a tool's tie-breaks do not depend on whether it built
// a face record to ask.
#pragma once

#include "base/Math/math3dP.hpp"

#include <cmath>
#include <cstdint>
#include <emmintrin.h>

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

// Shape, the same value bit for bit, with the three corner cross products and the three
// sides' lengths worked out three lanes at a time: each lane takes the float operations of
// Vector3P::CrossProduct, SquareSize, Size and InvSqrt in their order, and the sums go in
// Area's and Perimeter's order. For the loops that measure many triangles.
inline double ShapeFast(const Vector3P &a, const Vector3P &b, const Vector3P &c)
{
  // Lane j holds corner j's legs: at - prev and next - prev, (a, b, c) at j = 0, 1, 2;
  // the first legs are the sides b - a, c - b, a - c of Perimeter in lanes 1, 2, 0.
  const __m128 ax = _mm_set_ps(0, c.x, b.x, a.x), ay = _mm_set_ps(0, c.y, b.y, a.y), az = _mm_set_ps(0, c.z, b.z, a.z);
  const __m128 px = _mm_set_ps(0, b.x, a.x, c.x), py = _mm_set_ps(0, b.y, a.y, c.y), pz = _mm_set_ps(0, b.z, a.z, c.z);
  const __m128 nx = _mm_set_ps(0, a.x, c.x, b.x), ny = _mm_set_ps(0, a.y, c.y, b.y), nz = _mm_set_ps(0, a.z, c.z, b.z);
  const __m128 ux = _mm_sub_ps(ax, px), uy = _mm_sub_ps(ay, py), uz = _mm_sub_ps(az, pz);
  const __m128 wx = _mm_sub_ps(nx, px), wy = _mm_sub_ps(ny, py), wz = _mm_sub_ps(nz, pz);
  // SetCrossProduct(u, w).
  const __m128 cx = _mm_sub_ps(_mm_mul_ps(uy, wz), _mm_mul_ps(wy, uz));
  const __m128 cy = _mm_sub_ps(_mm_mul_ps(wx, uz), _mm_mul_ps(ux, wz));
  const __m128 cz = _mm_sub_ps(_mm_mul_ps(wy, ux), _mm_mul_ps(uy, wx));
  auto square = [](__m128 x, __m128 y, __m128 z) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z));
  };
  // Size of four squares: 0 at or below the smallest normal float, else square times
  // InvSqrtNormal (a square there is normal, so InvSqrt takes no other way).
  auto size = [](__m128 sq) {
    __m128i bits = _mm_castps_si128(sq);
    __m128i exponent = _mm_and_si128(_mm_srli_epi32(bits, 23), _mm_set1_epi32(0xFF));
    __m128i bucket = _mm_and_si128(_mm_srli_epi32(bits, 11), _mm_set1_epi32(0x1FFF));
    alignas(16) uint32_t at[4];
    _mm_store_si128(reinterpret_cast<__m128i *>(at), bucket);
    const uint16_t *table = GInvSqrtTable.entries;
    __m128i entries =
        _mm_set_epi32(int32_t(table[at[3]]), int32_t(table[at[2]]), int32_t(table[at[1]]), int32_t(table[at[0]]));
    __m128i high = _mm_and_si128(_mm_slli_epi32(_mm_sub_epi32(_mm_set1_epi32(380), exponent), 22),
                                 _mm_set1_epi32(int32_t(0xFF800000u)));
    __m128 guess = _mm_castsi128_ps(_mm_or_si128(high, _mm_slli_epi32(entries, 7)));
    auto newton = [](__m128d x, __m128d y) {
      __m128d t = _mm_sub_pd(_mm_set1_pd(3.0), _mm_mul_pd(_mm_mul_pd(x, y), y));
      return _mm_cvtpd_ps(_mm_mul_pd(_mm_mul_pd(y, t), _mm_set1_pd(0.5)));
    };
    __m128 low = newton(_mm_cvtps_pd(sq), _mm_cvtps_pd(guess));
    __m128 top = newton(_mm_cvtps_pd(_mm_movehl_ps(sq, sq)), _mm_cvtps_pd(_mm_movehl_ps(guess, guess)));
    __m128 inverse = _mm_movelh_ps(low, top);
    __m128 tiny = _mm_cmple_ps(sq, _mm_set1_ps(MinSquareSizeP));
    return _mm_andnot_ps(tiny, _mm_mul_ps(sq, inverse));
  };
  alignas(16) float corners[4], sides[4];
  _mm_store_ps(corners, size(square(cx, cy, cz)));
  _mm_store_ps(sides, size(square(ux, uy, uz)));
  float area = 0, perimeter = 0;
  area += corners[0], area += corners[1], area += corners[2];
  perimeter += sides[1], perimeter += sides[2], perimeter += sides[0];
  return double(perimeter) / double(area * (1.0f / 6.0f));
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
