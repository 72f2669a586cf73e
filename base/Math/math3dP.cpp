/*
 * Builds, inverts and measures 3x3 orientations and the 3x4 transforms made of an orientation and
 * a position, with a few scalar helpers for angles and interpolation. Matrices multiply column
 * vectors, and the columns of an orientation are its aside, up and direction axes. The 4x4 setters
 * hand the orientation to the 3x3 ones and then set the position themselves. The inverses come in
 * three strengths, for rotations, for orthogonal rows and for general matrices, and the caller
 * picks the one its matrix satisfies.
 */
#include "base/Math/math3dP.hpp"

#include <algorithm>

namespace
{
// Cosine and sine of an angle, taken in double and rounded once, so that both builds'
// run-time libraries give the same floats.
struct CosSin
{
  float c, s;
  explicit CosSin(float angle) : c(float(std::cos(double(angle)))), s(float(std::sin(double(angle)))) {}
};

// Reports a failed condition in the assertion format without stopping.
void ReportFailedCondition(const char *file, int line, const char *text)
{
  DiagError("%s(%d) : Assertion failed '%s'", file, line, text);
}
} // namespace

// Gives a - b * floor(a / b) for a positive b, within rounding: a = -1 and b = 4 give c = -0.25, n
// = -1 and the result 3. The result lies between 0 and b, both ends included, because an exact
// multiple is a rounding tie.
float FloatModulo(float a, float b)
{
  float c = (1.0f / b) * a;
  // Rounds c - 0.5 to the nearest integer (ties to even): adding 1.5 * 2^23 leaves the
  // integer in the low mantissa bits.
  float shifted = (c - 0.5f) + 12582912.0f;
  // The mantissa field holds 2^22 + n, so the bias is taken off again. This works while the
  // quotient stays within about 2^22 in magnitude; beyond that the sum leaves the range where one
  // mantissa step is one integer.
  int32_t n = int32_t(std::bit_cast<uint32_t>(shifted) & 0x7FFFFF) - 0x400000;
  return b * (c - float(n));
}

float AngleDifference(float a, float b)
{
  float d = a - b;
  if (std::fabs(d) <= 3.1415927f) return d;
  float r = FloatModulo(d, 6.2831855f);
  // The modulo lies in 0..2 pi, so the upper half is moved down a turn: angles 3 and -3 differ by
  // 6, which becomes about -0.283.
  if (r > 3.1415927f) r -= 6.2831855f;
  if (r < -3.1415927f) r += 6.2831855f;
  return r;
}

float InterpolateClamped(float x, float x0, float x1, float y0, float y1)
{
  // Expects x0 < x1. With equal bounds a finite x returns from one of these two tests, so the
  // division below does not see a zero width.
  if (x <= x0) return y0;
  if (x >= x1) return y1;
  return y0 + (x - x0) / (x1 - x0) * (y1 - y0);
}

bool CheckFinite(float x)
{
  if (std::isfinite(x)) return true;
  DiagWarning("Non-finite number %g", double(x));
  return false;
}

void Matrix3P::SetScale(float x, float y, float z)
{
  *this = M3ZeroP;
  Set(0, 0) = x;
  Set(1, 1) = y;
  Set(2, 2) = z;
}

void Matrix3P::SetRotationX(float angle)
{
  CosSin r(angle);
  *this = Matrix3P(1, 0, 0, 0, r.c, -r.s, 0, r.s, r.c);
}

void Matrix3P::SetRotationY(float angle)
{
  // The sines have the opposite signs to those SetRotationAxis gives for the y axis, so this turns
  // the other way; the rotations about x and z agree with it.
  CosSin r(angle);
  *this = Matrix3P(r.c, 0, -r.s, 0, 1, 0, r.s, 0, r.c);
}

void Matrix3P::SetRotationZ(float angle)
{
  CosSin r(angle);
  *this = Matrix3P(r.c, -r.s, 0, r.s, r.c, 0, 0, 0, 1);
}

void Matrix3P::SetRotationAxis(const Vector3P &axis, float angle)
{
  Vector3P unit = axis;
  unit.Normalize();
  // The half angle and the unit axis form a unit quaternion (w, qx, qy, qz), which is then
  // expanded into a matrix. Without the normalisation above, the axis length would distort the
  // result.
  CosSin half(angle * 0.5f);
  float w = half.c;
  float qx = half.s * unit.x, qy = half.s * unit.y, qz = half.s * unit.z;
  *this = Matrix3P(1 - 2 * qy * qy - 2 * qz * qz, 2 * (qx * qy - w * qz), 2 * (qx * qz + w * qy),
                   2 * (qx * qy + w * qz), 1 - 2 * qx * qx - 2 * qz * qz, 2 * (qy * qz - w * qx),
                   2 * (qx * qz - w * qy), 2 * (qy * qz + w * qx), 1 - 2 * qx * qx - 2 * qy * qy);
}

namespace
{
// The primary axis and the part of the secondary vector orthogonal to it, both normalised.
void FramePair(const Vector3P &p, const Vector3P &q, Vector3P &primary, Vector3P &secondary)
{
  // primary is written before q is read, so q must not refer to the same vector as primary. The
  // two inputs must not be parallel, or nothing usable is left for the secondary axis.
  primary = p.Normalized();
  secondary = (q - primary * primary.Dot(q)).Normalized();
}
} // namespace

void Matrix3P::SetDirectionAndUp(const Vector3P &direction, const Vector3P &up)
{
  FramePair(direction, up, Direction(), Up());
  // The third axis follows the cyclic order aside = up x direction, up = direction x aside,
  // direction = aside x up in all four setters. This keeps the determinant at +1; swapping the
  // operands would mirror the frame.
  Aside().SetCrossProduct(Up(), Direction());
}

void Matrix3P::SetDirectionAndAside(const Vector3P &direction, const Vector3P &aside)
{
  FramePair(direction, aside, Direction(), Aside());
  Up().SetCrossProduct(Direction(), Aside());
}

void Matrix3P::SetUpAndDirection(const Vector3P &up, const Vector3P &direction)
{
  FramePair(up, direction, Up(), Direction());
  Aside().SetCrossProduct(Up(), Direction());
}

void Matrix3P::SetUpAndAside(const Vector3P &up, const Vector3P &aside)
{
  FramePair(up, aside, Up(), Aside());
  Direction().SetCrossProduct(Aside(), Up());
}

// Direction keeps its heading, up loses its part along direction, and aside is rebuilt from both.
// Scale is lost, and a mirrored matrix comes out unmirrored.
void Matrix3P::Orthogonalize()
{
  Vector3P direction = Direction(), up = Up();
  SetDirectionAndUp(direction, up);
}

// Multiplying this matrix by a vector x gives the cross product v x x.
void Matrix3P::SetCrossProduct(const Vector3P &v)
{
  *this = Matrix3P(0, -v.z, v.y, v.z, 0, -v.x, -v.y, v.x, 0);
}

// m may be this matrix, since the result is complete before it is assigned.
void Matrix3P::SetTranspose(const Matrix3P &m)
{
  // The columns of m become the rows.
  const Vector3P &a = m.Aside(), &u = m.Up(), &d = m.Direction();
  *this = Matrix3P(a.x, a.y, a.z, u.x, u.y, u.z, d.x, d.y, d.z);
}

namespace
{
float RowSquareSize(const Matrix3P &m, int row)
{
  return m.Get(row, 0) * m.Get(row, 0) + m.Get(row, 1) * m.Get(row, 1) + m.Get(row, 2) * m.Get(row, 2);
}
} // namespace

// For orthogonal rows m * transpose(m) is diagonal and holds the squared row lengths, so the
// inverse is the transpose with column j divided by the squared length of row j. A diagonal
// element 2 gives 2 / 4 = 0.5. Rows must be orthogonal and nonzero.
void Matrix3P::SetInvertScaled(const Matrix3P &m)
{
  float rows[3] = {RowSquareSize(m, 0), RowSquareSize(m, 1), RowSquareSize(m, 2)};
  Matrix3P result;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) result.Set(i, j) = m.Get(j, i) / rows[j];
  *this = result;
}

// The transpose of what SetInvertScaled gives, under the same conditions: each row is divided by
// its own squared length and stays in place.
void Matrix3P::SetInvertTransposeScaled(const Matrix3P &m)
{
  float rows[3] = {RowSquareSize(m, 0), RowSquareSize(m, 1), RowSquareSize(m, 2)};
  Matrix3P result;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) result.Set(i, j) = m.Get(i, j) / rows[i];
  *this = result;
}

void Matrix3P::SetInvertGeneral(const Matrix3P &m)
{
  if (!m.DiffersFromZero())
  {
    // A script can hand in a zero matrix: report it and give the zero matrix, the
    // pseudo-inverse of zero, rather than stopping.
    ReportFailedCondition(__FILE__, __LINE__, "op != M3ZeroP");
    *this = M3ZeroP;
    return;
  }
  Matrix3P transpose;
  transpose.SetTranspose(m);
  // Element (i, j) is the dot product of rows i and j, so orthogonal rows leave just the diagonal.
  Matrix3P p(MMultiply, m, transpose);
  bool orthogonalRows = true;
  for (int i = 0; i < 3 && orthogonalRows; ++i)
  {
    // The limit is relative to the squared row length. A zero row has the limit 0, which the
    // strict comparison fails, so it goes to the elimination instead of being divided by its zero
    // length; NaN fails as well.
    float limit = 1e-6f * std::fabs(p.Get(i, i));
    for (int j = 0; j < 3; ++j)
      if (j != i && !(std::fabs(p.Get(i, j)) < limit)) orthogonalRows = false;
  }
  if (orthogonalRows)
  {
    SetInvertScaled(m);
    return;
  }

  // Gauss-Jordan elimination with partial pivoting, on rows; a column without a pivot is
  // skipped, so a singular matrix inverts as far as the elimination reaches.
  float a[3][3], r[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
    {
      a[i][j] = m.Get(i, j);
      r[i][j] = i == j ? 1.0f : 0.0f;
    }
  for (int k = 0; k < 3; ++k)
  {
    int pivot = k;
    for (int row = k + 1; row < 3; ++row)
      if (std::fabs(a[row][k]) > std::fabs(a[pivot][k])) pivot = row;
    if (!(std::fabs(a[pivot][k]) > 0)) continue;
    if (pivot != k)
    {
      std::swap(a[k], a[pivot]);
      std::swap(r[k], r[pivot]);
    }
    // Copied first, because the loop turns a[k][k] itself into 1 while later columns still need
    // the old value. The same holds for factor below.
    float divisor = a[k][k];
    for (int c = 0; c < 3; ++c)
    {
      a[k][c] /= divisor;
      r[k][c] /= divisor;
    }
    // Rows above the pivot are cleared as well as those below, so no back substitution is needed
    // and r ends as the inverse.
    for (int row = 0; row < 3; ++row)
    {
      if (row == k) continue;
      float factor = a[row][k];
      for (int c = 0; c < 3; ++c)
      {
        a[row][c] -= factor * a[k][c];
        r[row][c] -= factor * r[k][c];
      }
    }
  }
  *this = Matrix3P(r[0][0], r[0][1], r[0][2], r[1][0], r[1][1], r[1][2], r[2][0], r[2][1], r[2][2]);
}

float Matrix3P::Determinant() const
{
  return Get(0, 0) * (Get(1, 1) * Get(2, 2) - Get(1, 2) * Get(2, 1)) -
         Get(0, 1) * (Get(1, 0) * Get(2, 2) - Get(1, 2) * Get(2, 0)) +
         Get(0, 2) * (Get(1, 0) * Get(2, 1) - Get(1, 1) * Get(2, 0));
}

// The comparison is exact: a tiny element or a NaN counts as different, a negative zero does not.
bool Matrix3P::DiffersFromZero() const
{
  for (int i = 0; i < 9; ++i)
    if (Element(i) != M3ZeroP.Element(i)) return true;
  return false;
}

bool Matrix3P::IsFinite() const
{
  for (int i = 0; i < 9; ++i)
    if (!std::isfinite(Element(i))) return false;
  return true;
}

// The mean squared column length. A rotation scaled uniformly by s gives s * s, while the diagonal
// 1, 2, 2 gives 9 / 3 = 3.
float Matrix3P::SquareScale() const
{
  float sum = 0;
  for (int i = 0; i < 9; ++i) sum += Element(i) * Element(i);
  return sum / 3;
}

float Matrix3P::InvScale() const
{
  float squareScale = SquareScale();
  // A zero matrix has no scale to invert and gets the neutral factor 1.
  if (squareScale <= 0) return 1;
  return InvSqrt(squareScale);
}

void Matrix3P::SetUniformScale(float scale)
{
  if (!std::isfinite(scale))
  {
    ReportFailedCondition(__FILE__, __LINE__, "_finite(scale)");
    PLATFORM_BREAKPOINT();
  }
  float squareScale = SquareScale();
  if (squareScale <= 0)
  {
    ScaleInPlace(scale);
    return;
  }
  // k cancels the present mean scale, so k * scale replaces it and keeps the proportions between
  // the axes. If k comes out as zero or NaN, the orientation is given up for a plain scaling.
  float k = InvSqrt(squareScale);
  if (k > 0)
    ScaleInPlace(k * scale);
  else
    SetScale(scale, scale, scale);
}

// Like ScaleBounds, this gives a squared scale; take the root before using it as a length factor.
float Matrix3P::MaxScaleBound() const
{
  float max, mean;
  ScaleBounds(max, mean);
  return max;
}

void Matrix3P::ScaleBounds(float &max, float &mean) const
{
  float l0 = Aside().SquareSize(), l1 = Up().SquareSize(), l2 = Direction().SquareSize();
  float d01 = std::fabs(Aside().Dot(Up())), d02 = std::fabs(Aside().Dot(Direction()));
  float d12 = std::fabs(Up().Dot(Direction()));
  // An upper bound for the largest eigenvalue of transpose(m) * m, whose diagonal holds the
  // squared column lengths and whose other elements are the dot products. Columns (1,0,0), (1,1,0)
  // and (0,0,1) give 2 + 2 * 1 = 4, where the exact value is about 2.618.
  max = std::max(std::max(l0, l1), l2) + 2 * std::max(std::max(d01, d02), d12);
  mean = (l0 + l1 + l2) / 3;
}

bool Matrix3P::IsOrthogonal(Vector3P *out) const
{
  float l0 = Aside().SquareSize(), l1 = Up().SquareSize();
  if (l0 == 0 || l1 == 0) return false;
  // Each dot product is divided by one column's length, leaving the other column's component along
  // it. The tolerance 0.001 is therefore a length, not an angle.
  float inv0 = InvSqrt(l0), inv1 = InvSqrt(l1);
  if (!(std::fabs(Aside().Dot(Up())) * inv0 < 0.001f)) return false;
  if (!(std::fabs(Aside().Dot(Direction())) * inv0 < 0.001f)) return false;
  if (!(std::fabs(Up().Dot(Direction())) * inv1 < 0.001f)) return false;
  // out receives squared lengths and stays untouched when the test fails. The length of direction
  // is not checked, so its entry can be 0.
  if (out) *out = Vector3P(l0, l1, Direction().SquareSize());
  return true;
}

void Matrix3P::SetCovariance(const Vector3P *points, int count, const Matrix4P *transform)
{
  // Two points or fewer span no volume, so the identity stands in for their covariance.
  if (count <= 2)
  {
    *this = M3IdentityP;
    return;
  }
  float s[3] = {0, 0, 0};
  float ss[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  for (int n = 0; n < count; ++n)
  {
    Vector3P p = transform ? transform->TransformPoint(points[n]) : points[n];
    for (int i = 0; i < 3; ++i)
    {
      s[i] += p[i];
      for (int j = i; j < 3; ++j) ss[i][j] += p[i] * p[j];
    }
  }
  float invN = 1.0f / float(count);
  for (int i = 0; i < 3; ++i)
    for (int j = i; j < 3; ++j)
    {
      // The mean of the products less the product of the means, from sums over the upper triangle,
      // mirrored below. The x values 0, 2, 4 have the sums 6 and 20, giving (20 - 36 / 3) / 3 =
      // 2.667.
      float value = invN * (ss[i][j] - invN * s[i] * s[j]);
      Set(i, j) = value;
      Set(j, i) = value;
    }
}

namespace
{
// The normal of the plane of two rows, scaled so that its largest component (ties: z
// before y before x) is -1; returns that component's magnitude, or -1 when the rows are
// (nearly) parallel.
float PlaneNormalFromRows(const Vector3P &a, const Vector3P &b, Vector3P &normal)
{
  Vector3P cross = a.CrossProduct(b);
  int pick = 2;
  if (std::fabs(cross.y) > std::fabs(cross[pick])) pick = 1;
  if (std::fabs(cross.x) > std::fabs(cross[pick])) pick = 0;
  float magnitude = std::fabs(cross[pick]);
  if (magnitude < 0.001f) return -1;
  // A cross product (2, -4, 1) picks y, is multiplied by 0.25 and gives (0.5, -1, 0.25), with 4
  // returned.
  normal = cross * (-1.0f / cross[pick]);
  return magnitude;
}

// An eigenvector is orthogonal to all rows of m - l * I, so the cross product of two independent
// rows points along it. The second pair is tried when the first is nearly parallel; -1 means that
// both failed.
float EigenVectorFromRows(const Vector3P rows[3], Vector3P &vector)
{
  float magnitude = PlaneNormalFromRows(rows[0], rows[1], vector);
  if (magnitude > 0) return magnitude;
  return PlaneNormalFromRows(rows[1], rows[2], vector);
}
} // namespace

// m must be symmetric, as just its upper triangle is read. The columns become orthonormal
// eigenvectors, but in the order of how reliably they were found, so values[i] need not belong to
// column i.
void Matrix3P::SetEigenFrame(const Matrix3P &m, float *values)
{
  float m00 = m.Get(0, 0), m01 = m.Get(0, 1), m02 = m.Get(0, 2);
  float m11 = m.Get(1, 1), m12 = m.Get(1, 2), m22 = m.Get(2, 2);
  // Eigenvalues of the symmetric matrix by the trigonometric solution of its cubic.
  float t = m00 + m11 + m22;
  float c1 = m00 * m11 + m11 * m22 + m00 * m22 - m01 * m01 - m02 * m02 - m12 * m12;
  float d = m00 * (m11 * m22 - m12 * m12) - m01 * (m01 * m22 - m12 * m02) + m02 * (m01 * m12 - m11 * m02);
  // With l = t / 3 + u the cubic becomes u^3 - 3pu - 2q = 0, solved by u = 2 sqrt(p) cos(phi) with
  // cos(3 phi) = q / p^1.5. The diagonal 3, 2, 1 gives p = 1/3, q = 0 and phi = pi / 6.
  float p = (t * t / 3 - c1) / 3;
  float q = t * t * t / 27 - t * c1 / 6 + d / 2;
  float phi;
  // A symmetric matrix has p^3 >= q^2 in exact arithmetic, so the last case catches rounding near
  // a double eigenvalue and uses the end values of the arc cosine, pi / 3 or 0.
  if (p <= 0)
    phi = 0; // three equal eigenvalues: t / 3 each, where the ratio below would be 0 / 0
  else if (p * p * p >= q * q)
    phi = std::acos(std::clamp(q / (p * std::sqrt(p)), -1.0f, 1.0f)) / 3;
  else
    phi = q <= 0 ? 1.0471976f : 0.0f;
  // p of a matrix with three equal eigenvalues can come out a rounding step below 0
  // (0.37 on the diagonal gives -1e-8), where the square root would make every
  // eigenvalue NaN.
  float root = p > 0 ? 2 * std::sqrt(p) : 0.0f;
  float l[3];
  // phi lies in 0..pi / 3, so l[0] is the largest and l[1] the smallest value. The middle one
  // follows from the trace: the diagonal 3, 2, 1 yields 3, 1 and 6 - 3 - 1 = 2.
  l[0] = root * std::cos(phi) + t / 3;
  l[1] = root * std::cos(phi + 2.0943952f) + t / 3;
  l[2] = t - l[0] - l[1];
  if (values)
    for (int i = 0; i < 3; ++i) values[i] = l[i];

  Vector3P vectors[3];
  float magnitudes[3];
  for (int i = 0; i < 3; ++i)
  {
    Vector3P rows[3] = {{m00 - l[i], m01, m02}, {m01, m11 - l[i], m12}, {m02, m12, m22 - l[i]}};
    magnitudes[i] = EigenVectorFromRows(rows, vectors[i]);
  }
  int order[3] = {0, 1, 2};
  // The largest cross products give the most accurate vectors, so two of those are used and the
  // weakest is left out. For the diagonal 3, 2, 1 both row pairs fail for the value 2, and its
  // axis comes from the other two.
  std::stable_sort(order, order + 3, [&](int a, int b) { return magnitudes[a] > magnitudes[b]; });
  int first = order[0], second = order[1];

  Vector3P column0 = magnitudes[first] < 0 ? Vector3P(1, 0, 0) : vectors[first].Normalized();
  Vector3P column1 = magnitudes[second] < 0 ? Vector3P(column0.y, column0.z, column0.x) : vectors[second];
  // The cross product of two eigenvectors lies along the third, so column1 becomes the axis of the
  // remaining value. The last column is then orthogonal to both even if the second vector was
  // inexact.
  column1 = column0.CrossProduct(column1).Normalized();
  SetAside(column0);
  SetUp(column1);
  SetDirection(column0.CrossProduct(column1));
}

void Matrix4P::SetScale(float x, float y, float z)
{
  _orientation.SetScale(x, y, z);
  _position = VZeroP;
}

void Matrix4P::SetRotationX(float angle)
{
  _orientation.SetRotationX(angle);
  _position = VZeroP;
}

void Matrix4P::SetRotationY(float angle)
{
  _orientation.SetRotationY(angle);
  _position = VZeroP;
}

void Matrix4P::SetRotationZ(float angle)
{
  _orientation.SetRotationZ(angle);
  _position = VZeroP;
}

// For callers that already have the sine and cosine; both must belong to one angle, or the result
// is no rotation.
void Matrix4P::SetRotationYSinCos(float sin, float cos)
{
  _orientation = Matrix3P(cos, 0, -sin, 0, 1, 0, sin, 0, cos);
  _position = VZeroP;
}

void Matrix4P::SetPerspective(float a, float b)
{
  *this = M4ZeroP;
  Set(0, 0) = 1.0f / a;
  Set(1, 1) = 1.0f / b;
  Set(2, 2) = 1;
  // A point maps to (x / a, y / b, z - 1); the matrix itself divides nothing by z. a and b must be
  // nonzero.
  _position.z = -1;
}

void Matrix4P::SetDirectionAndUp(const Vector3P &direction, const Vector3P &up)
{
  _orientation.SetDirectionAndUp(direction, up);
  _position = VZeroP;
}

void Matrix4P::SetDirectionUpAndNegPosition(const Vector3P &position, const Vector3P &direction, const Vector3P &up)
{
  Matrix4P frame(MDirection, direction, up);
  Matrix4P translation(MTranslation, -position);
  // The translation acts first, so position itself lands on the origin and other points are turned
  // relative to it.
  SetMultiply(frame, translation);
}

void Matrix4P::SetInvertRotation(const Matrix4P &m)
{
  Matrix3P transpose;
  transpose.SetTranspose(m._orientation);
  // From x' = R x + p follows x = R^-1 x' - R^-1 p, and for a pure rotation the inverse is the
  // transpose. A scaled matrix needs one of the next two methods.
  _position = -(transpose * m._position);
  _orientation = transpose;
}

void Matrix4P::SetInvertScaled(const Matrix4P &m)
{
  Matrix3P inverse;
  inverse.SetInvertScaled(m._orientation);
  _position = -(inverse * m._position);
  _orientation = inverse;
}

void Matrix4P::SetInvertGeneral(const Matrix4P &m)
{
  Matrix3P inverse;
  // A zero orientation is reported there and yields a zero inverse.
  inverse.SetInvertGeneral(m._orientation);
  _position = -(inverse * m._position);
  _orientation = inverse;
}

bool Matrix4P::IsFinite() const
{
  // Twelve elements: nine of the orientation and three of the position.
  for (int i = 0; i < 12; ++i)
    if (!std::isfinite(Element(i))) return false;
  return true;
}

float Matrix4P::SumOfElements() const
{
  float sum = 0;
  // A NaN in one element carries through to the sum.
  for (int i = 0; i < 12; ++i) sum += Element(i);
  return sum;
}
