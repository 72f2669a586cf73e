/*
 * Builds, combines and applies 4x4 matrices, quaternions and animation keys for row vectors:
 * translation sits in row 3, and the left factor of a matrix product acts first. Key conversion
 * and the Matrix44 functions rest on the g3d primitives, and those that rotate, invert or add a
 * perspective update the matrix they are given. The matrix stack hands out a pending matrix for
 * the caller to fill and folds it into the top at the next push or request. Its nodes come from a
 * free list shared by all stacks, which can be released separately.
 */
#include "base/Math/g3dMatrix.hpp"

#include "base/Debugging/diag.hpp"
#include "base/Memory/memFunctions.hpp"

#include <cmath>
#include <cstring>

namespace
{
// The angle is in radians; both values are computed in double and then rounded to float.
struct CosSin
{
  float c, s;
  explicit CosSin(float angle) : c(float(std::cos(double(angle)))), s(float(std::sin(double(angle)))) {}
};

float Dot3(const G3dVector &a, const G3dVector &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The w of 1 lets the result go through g3dTransformDirection unscaled, since that function
// multiplies x, y and z by w.
G3dVector Cross3(const G3dVector &a, const G3dVector &b)
{
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 1};
}
} // namespace

void g3dMatrixIdentity(G3dMatrix &m)
{
  g3dMatrixZero(m);
  m(0, 0) = m(1, 1) = m(2, 2) = m(3, 3) = 1;
}

void g3dMatrixZero(G3dMatrix &m)
{
  for (float &e : m.m) e = 0;
}

void g3dMatrixMultiply(const G3dMatrix &a, const G3dMatrix &b, G3dMatrix &out)
{
  // Built in a temporary, so out may be either operand.
  G3dMatrix product;
  // The order matters: a translation by 1 times a scale by 2 takes x = 0 to 2, while the scale
  // times the translation takes it to 1.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) product(r, c) = a(r, 0) * b(0, c) + a(r, 1) * b(1, c) + a(r, 2) * b(2, c) + a(r, 3) * b(3, c);
  out = product;
}

void g3dMatrixTranslation(G3dMatrix &m, float x, float y, float z)
{
  g3dMatrixIdentity(m);
  m(3, 0) = x;
  m(3, 1) = y;
  m(3, 2) = z;
}

void g3dMatrixScale(G3dMatrix &m, float x, float y, float z)
{
  g3dMatrixIdentity(m);
  m(0, 0) = x;
  m(1, 1) = y;
  m(2, 2) = z;
}

namespace
{
// The identity turned in the plane of axes i and j: (i, j) = s and (j, i) = -s.
void SetPlaneRotation(G3dMatrix &m, float angle, int i, int j)
{
  // A positive angle turns axis i towards axis j: the row vector along i becomes c along i plus s
  // along j.
  CosSin r(angle);
  g3dMatrixIdentity(m);
  m(i, i) = r.c;
  m(i, j) = r.s;
  m(j, i) = -r.s;
  m(j, j) = r.c;
}
} // namespace

void g3dMatrixRotationX(G3dMatrix &m, float angle) { SetPlaneRotation(m, angle, 1, 2); }
// A positive angle turns x towards z, which is the opposite sense to g3dMatrixRotationAxis with
// the axis (0, 1, 0).
void g3dMatrixRotationY(G3dMatrix &m, float angle) { SetPlaneRotation(m, angle, 0, 2); }
void g3dMatrixRotationZ(G3dMatrix &m, float angle) { SetPlaneRotation(m, angle, 0, 1); }

// The axis must have length 1, as it is not normalised here. With the axis (0, 0, 1) and a quarter
// turn, m(0, 1) is 1, so x turns to y as in g3dMatrixRotationZ.
void g3dMatrixRotationAxis(const G3dVector &axis, float angle, G3dMatrix &m)
{
  CosSin r(angle);
  float c = r.c, s = r.s, k = 1 - c;
  float x = axis.x, y = axis.y, z = axis.z;
  g3dMatrixIdentity(m);
  m(0, 0) = x * x + (1 - x * x) * c;
  m(0, 1) = k * x * y + z * s;
  m(0, 2) = k * x * z - y * s;
  m(1, 0) = k * x * y - z * s;
  m(1, 1) = y * y + (1 - y * y) * c;
  m(1, 2) = k * y * z + x * s;
  m(2, 0) = k * x * z + y * s;
  m(2, 1) = k * y * z - x * s;
  m(2, 2) = z * z + (1 - z * z) * c;
}

namespace
{
// The perspective matrices differ only in the scale of x and y.
void SetPerspective(G3dMatrix &m, float nearPlane, float farPlane, float scaleX, float scaleY)
{
  g3dMatrixZero(m);
  m(0, 0) = scaleX;
  m(1, 1) = scaleY;
  // After the division by w, depth runs from 0 at the near plane to 1 at the far plane. With near
  // 1 and far 5 this element is 1.25: z = 1 gives 1.25 - 1.25 = 0, and z = 5 gives 6.25 - 1.25 =
  // 5, divided by w = 5. The two planes must differ.
  m(2, 2) = farPlane / (farPlane - nearPlane);
  // Copies the incoming z into w, so that the later division by w shrinks distant points.
  m(2, 3) = 1;
  m(3, 2) = -nearPlane * m(2, 2);
}

// Takes the full opening angle in radians; a right angle gives 1, and 0 has no finite result.
float HalfAngleCotangent(float fov)
{
  double half = double(fov) / 2;
  return float(std::cos(half) / std::sin(half));
}
} // namespace

void g3dMatrixPerspective(G3dMatrix &m, float nearPlane, float farPlane, float fov)
{
  float cotangent = HalfAngleCotangent(fov);
  SetPerspective(m, nearPlane, farPlane, cotangent, cotangent);
}

void g3dMatrixPerspectiveFactor(G3dMatrix &m, float nearPlane, float farPlane, float k)
{
  // At the near plane an x or y of farPlane * k lands on 1 after the division by w: near 1, far
  // 100 and k 0.5 give a scale of 0.02, and 50 * 0.02 = 1.
  float scale = nearPlane / (farPlane * k);
  SetPerspective(m, nearPlane, farPlane, scale, scale);
}

void g3dBezierPoint(const G3dVector p[4], float t, float out[3])
{
  float s = 1 - t;
  float s2 = s * s, t2 = t * t;
  // The four weights sum to 1, so the point is a weighted mean of the control points; t = 0.5
  // gives 1/8, 3/8, 3/8, 1/8. The w of the control points is not used.
  float w0 = s2 * s, w1 = 3 * t * s2, w2 = 3 * t2 * s, w3 = t2 * t;
  out[0] = w0 * p[0].x + w1 * p[1].x + w2 * p[2].x + w3 * p[3].x;
  out[1] = w0 * p[0].y + w1 * p[1].y + w2 * p[2].y + w3 * p[3].y;
  out[2] = w0 * p[0].z + w1 * p[1].z + w2 * p[2].z + w3 * p[3].z;
}

// The matrix must be invertible: a determinant of 0 is not tested for and yields infinities or
// NaN. Since the adjugate is complete before the first write to out, both arguments may be the
// same matrix.
void g3dMatrixInvert(const G3dMatrix &m, G3dMatrix &out)
{
  // The 2x2 minors of rows 0-1 (s) and rows 2-3 (c) give all sixteen cofactors.
  const G3dMatrix &a = m;
  // The digits 0 to 5 stand for the column pairs 01, 02, 03, 12, 13 and 23, in both the s and the
  // c group.
  float s0 = a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0);
  float s1 = a(0, 0) * a(1, 2) - a(0, 2) * a(1, 0);
  float s2 = a(0, 0) * a(1, 3) - a(0, 3) * a(1, 0);
  float s3 = a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1);
  float s4 = a(0, 1) * a(1, 3) - a(0, 3) * a(1, 1);
  float s5 = a(0, 2) * a(1, 3) - a(0, 3) * a(1, 2);
  float c0 = a(2, 0) * a(3, 1) - a(2, 1) * a(3, 0);
  float c1 = a(2, 0) * a(3, 2) - a(2, 2) * a(3, 0);
  float c2 = a(2, 0) * a(3, 3) - a(2, 3) * a(3, 0);
  float c3 = a(2, 1) * a(3, 2) - a(2, 2) * a(3, 1);
  float c4 = a(2, 1) * a(3, 3) - a(2, 3) * a(3, 1);
  float c5 = a(2, 2) * a(3, 3) - a(2, 3) * a(3, 2);

  // Element (i, j) of the adjugate is the cofactor of element (j, i).
  G3dMatrix b;
  b(0, 0) = a(1, 1) * c5 - a(1, 2) * c4 + a(1, 3) * c3;
  b(0, 1) = -a(0, 1) * c5 + a(0, 2) * c4 - a(0, 3) * c3;
  b(0, 2) = a(3, 1) * s5 - a(3, 2) * s4 + a(3, 3) * s3;
  b(0, 3) = -a(2, 1) * s5 + a(2, 2) * s4 - a(2, 3) * s3;
  b(1, 0) = -a(1, 0) * c5 + a(1, 2) * c2 - a(1, 3) * c1;
  b(1, 1) = a(0, 0) * c5 - a(0, 2) * c2 + a(0, 3) * c1;
  b(1, 2) = -a(3, 0) * s5 + a(3, 2) * s2 - a(3, 3) * s1;
  b(1, 3) = a(2, 0) * s5 - a(2, 2) * s2 + a(2, 3) * s1;
  b(2, 0) = a(1, 0) * c4 - a(1, 1) * c2 + a(1, 3) * c0;
  b(2, 1) = -a(0, 0) * c4 + a(0, 1) * c2 - a(0, 3) * c0;
  b(2, 2) = a(3, 0) * s4 - a(3, 1) * s2 + a(3, 3) * s0;
  b(2, 3) = -a(2, 0) * s4 + a(2, 1) * s2 - a(2, 3) * s0;
  b(3, 0) = -a(1, 0) * c3 + a(1, 1) * c1 - a(1, 2) * c0;
  b(3, 1) = a(0, 0) * c3 - a(0, 1) * c1 + a(0, 2) * c0;
  b(3, 2) = -a(3, 0) * s3 + a(3, 1) * s1 - a(3, 2) * s0;
  b(3, 3) = a(2, 0) * s3 - a(2, 1) * s1 + a(2, 2) * s0;

  // Column 0 of m times its cofactors (row 0 of the adjugate).
  float determinant = a(0, 0) * b(0, 0) + a(1, 0) * b(0, 1) + a(2, 0) * b(0, 2) + a(3, 0) * b(0, 3);
  float inverse = 1.0f / determinant;
  for (int i = 0; i < 16; ++i) out.m[i] = b.m[i] * inverse;
}

void g3dTransformVector4(const G3dMatrix &m, const G3dVector &v, G3dVector &out)
{
  // A local result lets out be the same vector as v, whose components are needed for every column.
  G3dVector r;
  r.x = v.x * m(0, 0) + v.y * m(1, 0) + v.z * m(2, 0) + v.w * m(3, 0);
  r.y = v.x * m(0, 1) + v.y * m(1, 1) + v.z * m(2, 1) + v.w * m(3, 1);
  r.z = v.x * m(0, 2) + v.y * m(1, 2) + v.z * m(2, 2) + v.w * m(3, 2);
  r.w = v.x * m(0, 3) + v.y * m(1, 3) + v.z * m(2, 3) + v.w * m(3, 3);
  out = r;
}

G3dVector g3dTransformVector4(const G3dMatrix &m, const G3dVector &v)
{
  G3dVector out;
  g3dTransformVector4(m, v, out);
  return out;
}

// Row 3 is left out, so translation has no effect. The components are multiplied by w first, and w
// itself passes through unchanged.
void g3dTransformDirection(const G3dMatrix &m, const G3dVector &v, G3dVector &out)
{
  float x = v.x * v.w, y = v.y * v.w, z = v.z * v.w;
  G3dVector r;
  r.x = x * m(0, 0) + y * m(1, 0) + z * m(2, 0);
  r.y = x * m(0, 1) + y * m(1, 1) + z * m(2, 1);
  r.z = x * m(0, 2) + y * m(1, 2) + z * m(2, 2);
  r.w = v.w;
  out = r;
}

// Like g3dTransformDirection, but the incoming w is ignored and the result has w = 1.
void g3dTransformDirectionW1(const G3dMatrix &m, const G3dVector &v, G3dVector &out)
{
  G3dVector r;
  r.x = v.x * m(0, 0) + v.y * m(1, 0) + v.z * m(2, 0);
  r.y = v.x * m(0, 1) + v.y * m(1, 1) + v.z * m(2, 1);
  r.z = v.x * m(0, 2) + v.y * m(1, 2) + v.z * m(2, 2);
  r.w = 1;
  out = r;
}

void g3dVectorHomogenize(G3dVector &v)
{
  // Needs a w other than 0.
  float k = 1.0f / v.w;
  v.x *= k;
  v.y *= k;
  v.z *= k;
  v.w = 1;
}

// The length is taken over x, y and z alone, and w becomes 1 whatever it was. A zero vector has no
// direction and ends up as NaN.
void g3dVectorNormalize(G3dVector &v)
{
  float k = 1.0f / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  v.x *= k;
  v.y *= k;
  v.z *= k;
  v.w = 1;
}

// The side vector is used as given, so it must have length 1 and be perpendicular to the line of
// sight for the result to be a pure rotation and shift. With the sight along z and side along x,
// up comes out along y.
void g3dMatrixView(const G3dVector &eye, const G3dVector &target, const G3dVector &side, G3dMatrix &m)
{
  G3dVector d = {target.x - eye.x, target.y - eye.y, target.z - eye.z, 1};
  g3dVectorNormalize(d);
  G3dVector up = Cross3(d, side);
  const G3dVector *columns[3] = {&side, &up, &d};
  for (int c = 0; c < 3; ++c)
  {
    m(0, c) = columns[c]->x;
    m(1, c) = columns[c]->y;
    m(2, c) = columns[c]->z;
    // Subtracting the eye's coordinate along each axis sends the eye itself to the origin.
    m(3, c) = -Dot3(*columns[c], eye);
  }
  m(0, 3) = m(1, 3) = m(2, 3) = 0;
  m(3, 3) = 1;
}

void g3dMatrixFromRows(const G3dVector &a, const G3dVector &b, const G3dVector &c, const G3dVector &d, G3dMatrix &m)
{
  // The first two arguments fill rows 2 and 3, and the last two fill rows 0 and 1.
  const G3dVector *rows[4] = {&c, &d, &a, &b};
  for (int r = 0; r < 4; ++r)
  {
    m(r, 0) = rows[r]->x;
    m(r, 1) = rows[r]->y;
    m(r, 2) = rows[r]->z;
    m(r, 3) = rows[r]->w;
  }
}

void g3dQuaternionToMatrix(const G3dQuaternion &q, G3dMatrix &m)
{
  // Dividing by the squared length makes the scale of q irrelevant, but q must not be zero. For
  // (0, 0, 1, 1) s is 1, so m(0, 0) is 0 and m(0, 1) is 1: a quarter turn about z.
  float s = 2.0f / (q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  g3dMatrixIdentity(m);
  m(0, 0) = 1 - s * (q.y * q.y + q.z * q.z);
  m(0, 1) = s * (q.x * q.y + q.w * q.z);
  m(0, 2) = s * (q.x * q.z - q.w * q.y);
  m(1, 0) = s * (q.x * q.y - q.w * q.z);
  m(1, 1) = 1 - s * (q.x * q.x + q.z * q.z);
  m(1, 2) = s * (q.y * q.z + q.w * q.x);
  m(2, 0) = s * (q.x * q.z + q.w * q.y);
  m(2, 1) = s * (q.y * q.z - q.w * q.x);
  m(2, 2) = 1 - s * (q.x * q.x + q.y * q.y);
}

// Expects a pure rotation in the upper 3x3 part; scale in it would distort the result. This undoes
// g3dQuaternionToMatrix up to the sign of the whole quaternion.
void g3dMatrixToQuaternion(const G3dMatrix &m, G3dQuaternion &q)
{
  float trace = m(0, 0) + m(1, 1) + m(2, 2);
  if (trace > 0)
  {
    // For a rotation, trace + 1 equals 4 * w * w, so s is twice w. The identity has trace 3,
    // giving s = 2 and w = 1.
    float s = std::sqrt(trace + 1);
    q.w = s / 2;
    s = 0.5f / s;
    q.x = (m(1, 2) - m(2, 1)) * s;
    q.y = (m(2, 0) - m(0, 2)) * s;
    q.z = (m(0, 1) - m(1, 0)) * s;
    return;
  }
  // Start from the largest diagonal element, where the square root is best conditioned.
  static constexpr int Next[3] = {1, 2, 0};
  int i = 0;
  if (m(0, 0) < m(1, 1)) i = 1;
  if (m(2, 2) > m(i, i)) i = 2;
  // Taking j and k in cyclic order after i keeps the signs of the differences below right for each
  // choice of i.
  int j = Next[i], k = Next[j];
  // This root is twice q[i]. A half turn about z has the diagonal (-1, -1, 1), so i is 2, s is
  // sqrt(1 + 2 + 1) = 2 and q.z becomes 1.
  float s = std::sqrt(m(i, i) - (m(j, j) + m(k, k)) + 1);
  q[i] = s / 2;
  s = 0.5f / s;
  q.w = (m(j, k) - m(k, j)) * s;
  q[j] = (m(i, j) + m(j, i)) * s;
  q[k] = (m(i, k) + m(k, i)) * s;
}

namespace
{
G3dQuaternion Blend(const G3dQuaternion &a, float k0, const G3dQuaternion &b, float k1)
{
  return {a.x * k0 + b.x * k1, a.y * k0 + b.y * k1, a.z * k0 + b.z * k1, a.w * k0 + b.w * k1};
}
} // namespace

// Both inputs must have length 1. A negative cosine does not negate b, so the path runs between
// the two quaternions as given, even where -b would be nearer.
void g3dQuaternionSlerp(const G3dQuaternion &a, const G3dQuaternion &b, float t, G3dQuaternion &out)
{
  float cosine = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  if (1 + cosine > 0.00001f)
  {
    float k0, k1;
    // Nearly equal inputs make the sine approach 0, so plain linear weights replace the division
    // by it. Otherwise, at 60 degrees and t = 0.5, both weights are sin 30 / sin 60, about 0.577.
    if (1 - cosine > 0.00001f)
    {
      double angle = std::acos(double(cosine));
      double sine = std::sin(angle);
      k0 = float(std::sin((1 - double(t)) * angle) / sine);
      k1 = float(std::sin(double(t) * angle) / sine);
    }
    else
    {
      k0 = 1 - t;
      k1 = t;
    }
    out = Blend(a, k0, b, k1);
    return;
  }
  // Opposite quaternions: turn through a quaternion perpendicular to a instead.
  G3dQuaternion perpendicular = {-a.y, a.x, -a.w, a.z};
  // The two quaternions have a dot product of 0 and the squares of the weights sum to 1, so the
  // blend keeps the length of a.
  float k0 = float(std::sin(double((1 - t) * 1.5707964f)));
  float k1 = float(std::sin(double(t * 1.5707964f)));
  out = Blend(a, k0, perpendicular, k1);
}

void g3dQuaternionSquad(const G3dQuaternion &q1, const G3dQuaternion &a, const G3dQuaternion &b, const G3dQuaternion &q2,
                        float t, G3dQuaternion &out)
{
  G3dQuaternion outer, inner;
  g3dQuaternionSlerp(q1, q2, t, outer);
  g3dQuaternionSlerp(a, b, t, inner);
  // The last weight is 0 at both ends, so the curve starts at q1 and ends at q2; it peaks at 0.5
  // for t = 0.5, where the inner pair pulls hardest.
  g3dQuaternionSlerp(outer, inner, 2 * t * (1 - t), out);
}

// The result turns by p first and then by q, matching the operand order of g3dMatrixMultiply. It
// is built in a local because out may be p or q.
void g3dQuaternionMultiply(const G3dQuaternion &p, const G3dQuaternion &q, G3dQuaternion &out)
{
  G3dQuaternion r;
  r.w = q.w * p.w - (q.x * p.x + q.y * p.y + q.z * p.z);
  r.x = q.w * p.x + p.w * q.x + (q.y * p.z - q.z * p.y);
  r.y = q.w * p.y + p.w * q.y + (q.z * p.x - q.x * p.z);
  r.z = q.w * p.z + p.w * q.z + (q.x * p.y - q.y * p.x);
  out = r;
}

void g3dQuaternionFromAxisAngle(const G3dVector &axis, float angle, G3dQuaternion &out)
{
  // Normalising a copy lets callers pass an axis of any length except 0.
  G3dVector unit = axis;
  g3dVectorNormalize(unit);
  CosSin half(angle / 2);
  out = {unit.x * half.s, unit.y * half.s, unit.z * half.s, half.c};
}

void g3dQuaternionRotate(G3dQuaternion &q, const G3dVector &axis, float angle)
{
  G3dQuaternion r;
  g3dQuaternionFromAxisAngle(axis, angle, r);
  // With r as the first operand, the new turn acts before the rotation q already holds.
  g3dQuaternionMultiply(r, q, q);
}

void g3dKeyInterpolate(const G3dKey &k1, const G3dKey &k2, float t, G3dKey &out)
{
  auto lerp = [t](const G3dVector &a, const G3dVector &b) {
    float s = 1 - t;
    return G3dVector{s * a.x + t * b.x, s * a.y + t * b.y, s * a.z + t * b.z, s * a.w + t * b.w};
  };
  // Collected in a local, so out may be either key.
  G3dKey result;
  result.scale = lerp(k1.scale, k2.scale);
  result.pivot = lerp(k1.pivot, k2.pivot);
  result.translation = lerp(k1.translation, k2.translation);
  g3dQuaternionSlerp(k1.rotation, k2.rotation, t, result.rotation);
  out = result;
}

// The steps run in the order pivot to origin, scale, rotate, translate. The pivot is not added
// back, so the pivot point lands on the translation. With pivot 1, scale 2, no rotation and
// translation 5 along x, the point 2 goes to 1, then 2, then 7.
void g3dKeyToMatrix(const G3dKey &key, G3dMatrix &m)
{
  G3dMatrix step;
  g3dMatrixTranslation(m, -key.pivot.x, -key.pivot.y, -key.pivot.z);
  g3dMatrixScale(step, key.scale.x, key.scale.y, key.scale.z);
  g3dMatrixMultiply(m, step, m);
  g3dQuaternionToMatrix(key.rotation, step);
  g3dMatrixMultiply(m, step, m);
  g3dMatrixTranslation(step, key.translation.x, key.translation.y, key.translation.z);
  g3dMatrixMultiply(m, step, m);
}

void Matrix44TransformVector4(const G3dMatrix &m, const G3dVector &v, G3dVector &out)
{
  g3dTransformVector4(m, v, out);
}

// The output is not divided by w; the returned w lets the caller do that after a perspective
// matrix.
float Matrix44TransformPoint(const G3dMatrix &m, const float in[3], float out[3])
{
  G3dVector r;
  g3dTransformVector4(m, {in[0], in[1], in[2], 1}, r);
  out[0] = r.x;
  out[1] = r.y;
  out[2] = r.z;
  return r.w;
}

// Drops w without dividing, so a projecting matrix does not give projected coordinates here.
void Matrix44TransformPoint3(const G3dMatrix &m, const float in[3], float out[3])
{
  Matrix44TransformPoint(m, in, out);
}

void Matrix44TransformDirection(const G3dMatrix &m, const float in[3], float out[3])
{
  G3dVector r;
  // Passing w = 1 keeps the direction's length from being scaled before the matrix acts.
  g3dTransformDirection(m, {in[0], in[1], in[2], 1}, r);
  out[0] = r.x;
  out[1] = r.y;
  out[2] = r.z;
}

// In two dimensions the translation is read from row 2, not row 3. Both inputs are copied first,
// so out may be the same array as in.
void Matrix44TransformPoint2(const G3dMatrix &m, const float in[2], float out[2])
{
  float x = in[0], y = in[1];
  out[0] = x * m(0, 0) + y * m(1, 0) + m(2, 0);
  out[1] = x * m(0, 1) + y * m(1, 1) + m(2, 1);
}

void Matrix44TransformDirection2(const G3dMatrix &m, const float in[2], float out[2])
{
  float x = in[0], y = in[1];
  out[0] = x * m(0, 0) + y * m(1, 0);
  out[1] = x * m(0, 1) + y * m(1, 1);
}

float Matrix44TransformPoint1(const G3dMatrix &m, float x)
{
  // In one dimension the translation is in row 1.
  return x * m(0, 0) + m(1, 0);
}

float Matrix44TransformDirection1(const G3dMatrix &m, float x)
{
  return x * m(0, 0);
}

G3dVector Matrix44VectorNegate(const G3dVector &v)
{
  return {-v.x, -v.y, -v.z, 1};
}

float Matrix44VectorSquareSize(const G3dVector &v)
{
  return Dot3(v, v);
}

G3dVector Matrix44VectorScaleToSize(const G3dVector &v, float size)
{
  // The vector must not be zero, since its length is the divisor.
  float k = size / std::sqrt(Dot3(v, v));
  return {v.x * k, v.y * k, v.z * k, 1};
}

G3dVector Matrix44VectorLerp(const G3dVector &a, const G3dVector &b, float t)
{
  float s = 1 - t;
  // The result has w = 1 whatever the inputs hold, unlike the blend in g3dKeyInterpolate, which
  // interpolates w too.
  return {s * a.x + t * b.x, s * a.y + t * b.y, s * a.z + t * b.z, 1};
}

void Matrix44InterpolatePoints(const G3dVector a[4], const G3dVector b[4], float t, G3dVector out[4])
{
  for (int i = 0; i < 4; ++i) out[i] = Matrix44VectorLerp(a[i], b[i], t);
}

// Replaces the whole matrix, discarding any rotation or scale it held.
void Matrix44SetTranslation(G3dMatrix &m, float x, float y, float z)
{
  g3dMatrixTranslation(m, x, y, z);
}

void Matrix44SetScale(G3dMatrix &m, float x, float y, float z)
{
  g3dMatrixScale(m, x, y, z);
}

void Matrix44SetView(G3dMatrix &m, const G3dVector &eye, const G3dVector &target, const G3dVector &side)
{
  g3dMatrixView(eye, target, side, m);
}

void Matrix44RotateAbout(G3dMatrix &m, int32_t axis, float angle)
{
  DiagAssert(axis>=0 && axis<=2);
  G3dMatrix rotation;
  if (axis == 0)
    g3dMatrixRotationX(rotation, angle);
  else if (axis == 1)
    g3dMatrixRotationY(rotation, angle);
  else
    g3dMatrixRotationZ(rotation, angle);
  // The rotation is the right factor, so it acts after everything m already does.
  g3dMatrixMultiply(m, rotation, m);
}

void Matrix44RotateAxisAngle(G3dMatrix &m, const G3dVector &axis, float angle)
{
  G3dMatrix rotation;
  g3dMatrixRotationAxis(axis, angle, rotation);
  g3dMatrixMultiply(m, rotation, m);
}

void Matrix44Perspective(G3dMatrix &m, float nearPlane, float farPlane, float fov, float aspect)
{
  float cotangent = HalfAngleCotangent(fov);
  G3dMatrix perspective;
  // The opening angle applies to x, and the aspect stretches y: a right angle with aspect 2 gives
  // scales of 1 and 2.
  SetPerspective(perspective, nearPlane, farPlane, cotangent, cotangent * aspect);
  g3dMatrixMultiply(m, perspective, m);
}

void Matrix44Invert(G3dMatrix &m)
{
  g3dMatrixInvert(m, m);
}

// Applies a and then undoes m. The inverse is kept apart until the final product, so out may be a
// or m.
void Matrix44MultiplyByInverse(const G3dMatrix &a, const G3dMatrix &m, G3dMatrix &out)
{
  G3dMatrix inverse;
  g3dMatrixInvert(m, inverse);
  g3dMatrixMultiply(a, inverse, out);
}

// Nodes given back by any stack, reused before new memory is taken. Stacks are used from
// one thread at a time, like the views that own them.
namespace
{
constinit G3dStackNode *GStackFreeList = nullptr;

G3dStackNode *TakeNode()
{
  if (G3dStackNode *node = GStackFreeList)
  {
    GStackFreeList = node->next;
    return node;
  }
  // The memory comes uninitialised, as does a reused node's content in effect, so the caller must
  // set both the matrix and the link.
  return static_cast<G3dStackNode *>(GMemFunctions->New(sizeof(G3dStackNode)));
}

void GiveNode(G3dStackNode *node)
{
  node->next = GStackFreeList;
  GStackFreeList = node;
}
} // namespace

// Meant for a stack that holds no nodes: zeroing the top of a filled one would lose its nodes
// without returning them to the free list.
void g3dMatrixStackClear(G3dMatrixStack &stack)
{
  std::memset(&stack, 0, sizeof(stack));
}

// Turns the pending matrix into a new top that already includes everything below it, so reading
// the top needs no walk down the stack. The callers here use it only while a matrix is pending.
void g3dMatrixStackPush(G3dMatrixStack &stack)
{
  G3dStackNode *node = TakeNode();
  if (node)
  {
    if (!stack.top)
      node->matrix = stack.pending;
    else if (stack.mode == G3dStackPendingBefore)
      g3dMatrixMultiply(stack.pending, stack.top->matrix, node->matrix);
    else
      g3dMatrixMultiply(stack.top->matrix, stack.pending, node->matrix);
    node->next = stack.top;
    stack.top = node;
  }
  else
  {
    // Without memory the matrix is dropped, but the push is counted so that a later pop can be
    // matched to it.
    ++stack.overflow;
  }
  stack.mode = G3dStackNothingPending;
}

namespace
{
// Commits an earlier pending matrix before reusing its storage. The returned pointer refers to
// that one buffer, which still has its old content, so the caller must fill it before the next
// stack call that commits it.
G3dMatrix *GetPending(G3dMatrixStack &stack, uint8_t mode)
{
  if (stack.mode != G3dStackNothingPending) g3dMatrixStackPush(stack);
  stack.mode = mode;
  return &stack.pending;
}
} // namespace

G3dMatrix *g3dMatrixStackGetTopPre(G3dMatrixStack &stack)
{
  return GetPending(stack, G3dStackPendingBefore);
}

G3dMatrix *g3dMatrixStackGetTop(G3dMatrixStack &stack)
{
  return GetPending(stack, G3dStackPendingAfter);
}

const G3dMatrix *g3dMatrixStackGetCombined(G3dMatrixStack &stack)
{
  if (stack.mode != G3dStackNothingPending) g3dMatrixStackPush(stack);
  if (stack.top) return &stack.top->matrix;
  // With nothing stacked the pending buffer serves as scratch space for an identity; the mode
  // stays unset, so it is not pushed later.
  g3dMatrixIdentity(stack.pending);
  return &stack.pending;
}

G3dMatrix *g3dMatrixStackPop(G3dMatrixStack &stack, G3dMatrix *out)
{
  if (stack.mode != G3dStackNothingPending)
  {
    if (!out)
    {
      // Without a destination there is no need to combine the matrix: dropping it is the whole
      // pop.
      stack.mode = G3dStackNothingPending;
      return nullptr;
    }
    if (!stack.top)
    {
      *out = stack.pending;
      return out;
    }
    // Combines the pending matrix with the top, so that the code below can copy out the product
    // and remove it again.
    g3dMatrixStackPush(stack);
  }
  if (!stack.top)
  {
    if (out) g3dMatrixIdentity(*out);
    // A push that failed on an empty stack is balanced here too, so that the next node
    // pushed is not kept by its pop.
    if (stack.overflow > 0) --stack.overflow;
    return out;
  }
  if (out) *out = stack.top->matrix;
  if (stack.overflow > 0)
  {
    // The pop belongs to a push that got no node, so the top stays. If two pushes succeed and a
    // third fails, the first pop copies the second matrix and keeps it, and the next pop removes
    // it.
    --stack.overflow;
    return out;
  }
  G3dStackNode *node = stack.top;
  stack.top = node->next;
  GiveNode(node);
  return out;
}

void g3dMatrixStackFree(G3dMatrixStack &stack)
{
  stack.mode = G3dStackNothingPending;
  while (stack.top)
  {
    if (stack.overflow > 0)
    {
      // Failed pushes are counted off first, without touching a node; after that each pass returns
      // one node.
      --stack.overflow;
      continue;
    }
    G3dStackNode *node = stack.top;
    stack.top = node->next;
    GiveNode(node);
  }
}

// Frees only nodes lying in the free list; those still held by a stack stay valid and may be given
// back later.
void g3dMatrixStackReleasePool()
{
  while (G3dStackNode *node = GStackFreeList)
  {
    // The link must be read before the node's memory is released.
    GStackFreeList = node->next;
    GMemFunctions->Delete(node);
  }
}
