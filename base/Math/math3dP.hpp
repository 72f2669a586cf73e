#pragma once

#include "base/Debugging/diag.hpp"

#include <bit>
#include <cmath>
#include <cstdint>

// Single-precision vectors and transforms of the model data and the tools. Matrices are
// stored column by column and multiply column vectors: p' = orientation * p + position.
// Every operation is small, allocates nothing and is free of global state apart from the
// constant objects and the inverse square root table below.

// The inverse square root starts from a table of the top 16 mantissa bits of 1/sqrt(f)
// for 8192 buckets of f in [0.5, 2), plus a sentinel entry.
struct InvSqrtTable
{
  static constexpr int Size = 8192;
  uint16_t entries[Size + 1];
};

// The correctly rounded single-precision square root of a positive normal float, as a
// constant expression (the compilers differ in which library calls they fold). Newton's
// iteration in double comes within a few units of the root; the result is then moved
// to the float whose rounding interval holds the root, decided exactly in double: the
// square of a midpoint between two floats has at most 50 significant bits, and no such
// square equals a float, so there are no ties.
constexpr float ConstexprSqrtf(float f)
{
  double x = f;
  double r = x < 1 ? 1.0 : x;
  for (int i = 0; i < 100; ++i)
  {
    double next = 0.5 * (r + x / r);
    if (next == r) break;
    r = next;
  }
  float root = float(r);
  auto step = [](float v, int32_t by) { return std::bit_cast<float>(uint32_t(int32_t(std::bit_cast<uint32_t>(v)) + by)); };
  for (;;)
  {
    double mid = (double(root) + double(step(root, 1))) / 2;
    if (mid * mid >= x) break;
    root = step(root, 1);
  }
  for (;;)
  {
    double mid = (double(root) + double(step(root, -1))) / 2;
    if (mid * mid <= x) break;
    root = step(root, -1);
  }
  return root;
}

constexpr InvSqrtTable InvSqrtTableInit()
{
  InvSqrtTable table{};
  for (uint32_t i = 0; i < InvSqrtTable::Size; ++i)
  {
    // Bit 12 of i becomes the lowest exponent bit: [0.5, 1) below 4096, [1, 2) above.
    float f = std::bit_cast<float>((i | 0x7E000u) << 11);
    float inverse = 1.0f / ConstexprSqrtf(f);
    table.entries[i] = uint16_t((std::bit_cast<uint32_t>(inverse) + 32) >> 7);
  }
  // 1/sqrt(1) is 1.0, one exponent step above what the bucket assumes; the largest
  // mantissa puts its first guess just below 1.0 like those of its neighbours.
  table.entries[4096] = 0xFFFF;
  table.entries[InvSqrtTable::Size] = 0xFFFF;
  return table;
}

// Built by the compiler, so it is in place before any code runs.
inline constexpr InvSqrtTable GInvSqrtTable = InvSqrtTableInit();

// First guess from the table and one Newton step, evaluated in double and rounded once:
// within 1e-7 relative of 1/sqrt(x) for every positive normal x. The sign is not looked
// at; x must be a positive normal float.
inline float InvSqrtNormal(float x)
{
  uint32_t bits = std::bit_cast<uint32_t>(x);
  uint32_t exponent = (bits >> 23) & 0xFF;
  uint32_t bucket = (bits >> 11) & 0x1FFF;
  uint32_t guessBits = (((380 - exponent) << 22) & 0xFF800000u) | (uint32_t(GInvSqrtTable.entries[bucket]) << 7);
  double y = std::bit_cast<float>(guessBits);
  return float(y * (3.0 - double(x) * y * y) * 0.5);
}

// Approximate 1/sqrt(x) for x > 0. A subnormal x (a product of two tiny squared sizes
// passes the callers' guards against 0) is scaled into the normal range first, where the
// table lookup is valid.
inline float InvSqrt(float x)
{
  if ((std::bit_cast<uint32_t>(x) & 0x7F800000u) == 0) [[unlikely]]
    return InvSqrtNormal(x * 16777216.0f) * 4096.0f;
  return InvSqrtNormal(x);
}

// Squared sizes at or below the smallest normal float are treated as zero.
inline constexpr float MinSquareSizeP = 1.1754944e-38f;

template <class Type>
inline void MinInPlace(Type &p, Type x)
{
  if (x < p) p = x;
}
template <class Type>
inline void MaxInPlace(Type &p, Type x)
{
  if (x > p) p = x;
}
template <class Type>
inline void ClampInPlace(Type &p, Type lo, Type hi)
{
  MaxInPlace(p, lo);
  MinInPlace(p, hi);
}
inline float Reciprocal(float x) { return 1.0f / x; }
inline float Square(float x) { return x * x; }
float FloatModulo(float a, float b);
float AngleDifference(float a, float b);
float InterpolateClamped(float x, float x0, float x1, float y0, float y1);
// False, with a warning, for NaN and the infinities.
bool CheckFinite(float x);

class Vector3P
{
public:
  float x, y, z;

  constexpr Vector3P() : x(0), y(0), z(0) {}
  constexpr Vector3P(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}

  float operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
  float &operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }

  Vector3P operator+(const Vector3P &b) const { return {x + b.x, y + b.y, z + b.z}; }
  Vector3P operator-(const Vector3P &b) const { return {x - b.x, y - b.y, z - b.z}; }
  Vector3P operator*(float s) const { return {x * s, y * s, z * s}; }
  Vector3P operator-() const { return {-x, -y, -z}; }
  Vector3P &operator+=(const Vector3P &b)
  {
    x += b.x, y += b.y, z += b.z;
    return *this;
  }
  Vector3P &operator-=(const Vector3P &b)
  {
    x -= b.x, y -= b.y, z -= b.z;
    return *this;
  }
  Vector3P &operator*=(float s)
  {
    x *= s, y *= s, z *= s;
    return *this;
  }
  bool operator==(const Vector3P &b) const { return x == b.x && y == b.y && z == b.z; }

  float Dot(const Vector3P &b) const { return x * b.x + y * b.y + z * b.z; }
  float SquareSize() const { return x * x + y * y + z * z; }
  float Size() const
  {
    float squareSize = SquareSize();
    if (squareSize <= MinSquareSizeP) return 0;
    return squareSize * InvSqrt(squareSize);
  }
  float InvSquareSize() const { return 1.0f / SquareSize(); }
  static float InvSquareSize(float xx, float yy, float zz) { return 1.0f / (xx * xx + yy * yy + zz * zz); }
  Vector3P Negate() const { return {-x, -y, -z}; }

  Vector3P Normalized() const
  {
    float squareSize = SquareSize();
    if (squareSize <= MinSquareSizeP) return *this;
    return *this * InvSqrt(squareSize);
  }
  void Normalize()
  {
    float squareSize = SquareSize();
    if (squareSize <= MinSquareSizeP) return;
    *this *= InvSqrt(squareSize);
  }
  // Normalises with a true square root; returns the former length, or 0 for a tiny
  // vector, which stays as it is.
  float NormalizeSize()
  {
    float squareSize = SquareSize();
    if (squareSize <= MinSquareSizeP) return 0;
    float size = std::sqrt(squareSize);
    *this *= 1.0f / size;
    return size;
  }

  // this = a x b.
  void SetCrossProduct(const Vector3P &a, const Vector3P &b)
  {
    float cx = a.y * b.z - b.y * a.z;
    float cy = b.x * a.z - a.x * b.z;
    float cz = b.y * a.x - a.y * b.x;
    x = cx, y = cy, z = cz;
  }
  Vector3P CrossProduct(const Vector3P &b) const
  {
    Vector3P result;
    result.SetCrossProduct(*this, b);
    return result;
  }

  float CosAngle(const Vector3P &b) const
  {
    float product = SquareSize() * b.SquareSize();
    if (product <= 0) return 0;
    return Dot(b) * InvSqrt(product);
  }
  static float SignedSinAngle(const Vector3P &a, const Vector3P &b, const Vector3P &reference)
  {
    float product = a.SquareSize() * b.SquareSize();
    if (product <= 0) return 0;
    Vector3P cross = a.CrossProduct(b);
    float sine = cross.Size() * InvSqrt(product);
    return reference.Dot(cross) < 0 ? -sine : sine;
  }
  float Distance(const Vector3P &b) const { return (b - *this).Size(); }
  // The projection of a onto the line of b.
  static Vector3P Project(const Vector3P &a, const Vector3P &b) { return b * (a.Dot(b) * (1.0f / b.SquareSize())); }

  // Widens the box min..max so that it holds this point.
  void CheckMinMax(Vector3P &min, Vector3P &max) const
  {
    min.SetMin(*this);
    max.SetMax(*this);
  }
  void SetMin(const Vector3P &b)
  {
    MinInPlace(x, b.x), MinInPlace(y, b.y), MinInPlace(z, b.z);
  }
  void SetMax(const Vector3P &b)
  {
    MaxInPlace(x, b.x), MaxInPlace(y, b.y), MaxInPlace(z, b.z);
  }
  // The plain test first: geometry loops ask it of every point, and only a point that fails
  // it goes through the checked one, which reports the number.
  bool IsFinite() const
  {
    if (std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) [[likely]]
      return true;
    return CheckFinite(x) && CheckFinite(y) && CheckFinite(z);
  }
  bool IsNearOne() const
  {
    auto nearOne = [](float v) { return v > 0.99999f && v < 1.00001f; };
    return nearOne(x) && nearOne(y) && nearOne(z);
  }
};

inline Vector3P VectorMin(const Vector3P &a, const Vector3P &b)
{
  Vector3P result = a;
  result.SetMin(b);
  return result;
}
inline Vector3P VectorMax(const Vector3P &a, const Vector3P &b)
{
  Vector3P result = a;
  result.SetMax(b);
  return result;
}

inline constexpr Vector3P VZeroP(0, 0, 0);

// The quiet NaN every new matrix holds until it is assigned, so a use of an unset matrix
// shows.
inline constexpr float InvalidFillP = std::bit_cast<float>(uint32_t(0x7FC87F88));

enum MMultiplyTag { MMultiply };
enum MAddTag { MAdd };
enum MSubtractTag { MSubtract };

class Matrix3P
{
  // Columns: aside (x), up (y) and direction (z) of the frame; element (r, c) is element
  // 3c + r of the nine floats.
  Vector3P _columns[3];

public:
  constexpr Matrix3P()
      : _columns{{InvalidFillP, InvalidFillP, InvalidFillP},
                 {InvalidFillP, InvalidFillP, InvalidFillP},
                 {InvalidFillP, InvalidFillP, InvalidFillP}}
  {
  }
  // Values row by row.
  constexpr Matrix3P(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22)
      : _columns{{m00, m10, m20}, {m01, m11, m21}, {m02, m12, m22}}
  {
  }
  Matrix3P(MMultiplyTag, const Matrix3P &a, const Matrix3P &b) { SetMultiply(a, b); }
  Matrix3P(MAddTag, const Matrix3P &a, const Matrix3P &b) { a.Add(b, *this); }
  Matrix3P(MSubtractTag, const Matrix3P &a, const Matrix3P &b)
  {
    for (int i = 0; i < 9; ++i) Element(i) = a.Element(i) - b.Element(i);
  }

  Matrix3P operator*(const Matrix3P &b) const { return Matrix3P(MMultiply, *this, b); }
  Matrix3P operator+(const Matrix3P &b) const { return Matrix3P(MAdd, *this, b); }
  Matrix3P operator-(const Matrix3P &b) const { return Matrix3P(MSubtract, *this, b); }
  // Component i is m(i, 0) * v.x + m(i, 1) * v.y + m(i, 2) * v.z.
  Vector3P operator*(const Vector3P &v) const { return _columns[0] * v.x + _columns[1] * v.y + _columns[2] * v.z; }

  // Storage order access: element i is row i % 3 of column i / 3.
  float Element(int i) const { return _columns[i / 3][i % 3]; }
  float &Element(int i) { return _columns[i / 3][i % 3]; }
  float Get(int row, int column) const { return Element(3 * column + row); }
  float &Set(int row, int column) { return Element(3 * column + row); }
  float operator()(int row, int column) const { return Get(row, column); }
  float &operator()(int row, int column) { return Set(row, column); }

  const Vector3P &Aside() const { return _columns[0]; }
  const Vector3P &Up() const { return _columns[1]; }
  const Vector3P &Direction() const { return _columns[2]; }
  Vector3P &Aside() { return _columns[0]; }
  Vector3P &Up() { return _columns[1]; }
  Vector3P &Direction() { return _columns[2]; }
  const Vector3P &Column(int c) const { return _columns[c]; }
  Vector3P &Column(int c) { return _columns[c]; }
  void SetAside(const Vector3P &v) { _columns[0] = v; }
  void SetUp(const Vector3P &v) { _columns[1] = v; }
  void SetDirection(const Vector3P &v) { _columns[2] = v; }

  void SetIdentity();
  void SetZero();

  // this = a * b; this must be neither operand, since elements are written as they are
  // computed.
  void SetMultiply(const Matrix3P &a, const Matrix3P &b)
  {
    // Column j of the product is a times column j of b: element (i, j) sums
    // a(i, k) * b(k, j) over k = 0, 1, 2 in that order.
    for (int j = 0; j < 3; ++j)
    {
      Vector3P column = b._columns[j];
      _columns[j] = a._columns[0] * column.x + a._columns[1] * column.y + a._columns[2] * column.z;
    }
  }
  void Add(const Matrix3P &b, Matrix3P &out) const
  {
    for (int i = 0; i < 9; ++i) out.Element(i) = Element(i) + b.Element(i);
  }
  Matrix3P &operator+=(const Matrix3P &b)
  {
    for (int i = 0; i < 9; ++i) Element(i) += b.Element(i);
    return *this;
  }
  Matrix3P &operator-=(const Matrix3P &b)
  {
    for (int i = 0; i < 9; ++i) Element(i) -= b.Element(i);
    return *this;
  }
  void ScaleInPlace(float s)
  {
    for (int i = 0; i < 9; ++i) Element(i) *= s;
  }
  void Scaled(float s, Matrix3P &out) const
  {
    for (int i = 0; i < 9; ++i) out.Element(i) = Element(i) * s;
  }
  void AddScaled(const Matrix3P &b, float s)
  {
    for (int i = 0; i < 9; ++i) Element(i) += b.Element(i) * s;
  }

  void SetScale(float x, float y, float z);
  // Rotations of column vectors; the one about y turns the other way than SetRotationAxis
  // about (0, 1, 0).
  void SetRotationX(float angle);
  void SetRotationY(float angle);
  void SetRotationZ(float angle);
  void SetRotationAxis(const Vector3P &axis, float angle);

  // Orthonormal frames from a primary and a secondary vector. A secondary vector parallel
  // to the primary one leaves a zero or tiny column; nothing is reported.
  void SetDirectionAndUp(const Vector3P &direction, const Vector3P &up);
  void SetDirectionAndAside(const Vector3P &direction, const Vector3P &aside);
  void SetUpAndDirection(const Vector3P &up, const Vector3P &direction);
  void SetUpAndAside(const Vector3P &up, const Vector3P &aside);
  void Orthogonalize();

  // The matrix that multiplies w into v x w.
  void SetCrossProduct(const Vector3P &v);
  void SetTranspose(const Matrix3P &m);
  // Inverse of a matrix with mutually orthogonal rows.
  void SetInvertScaled(const Matrix3P &m);
  void SetInvertTransposeScaled(const Matrix3P &m);
  // General inverse; a singular matrix inverts as far as the elimination reaches, and a
  // zero matrix is reported and gives the zero matrix.
  void SetInvertGeneral(const Matrix3P &m);
  float Determinant() const;
  Vector3P TransposeMultiply(const Vector3P &v) const { return {_columns[0].Dot(v), _columns[1].Dot(v), _columns[2].Dot(v)}; }

  bool DiffersFromZero() const;
  bool IsFinite() const;
  float SquareScale() const;
  float InvScale() const;
  void SetUniformScale(float scale);
  float MaxScaleBound() const;
  void ScaleBounds(float &max, float &mean) const;
  // True when the columns are mutually orthogonal; out (when given) receives the squared
  // column lengths.
  bool IsOrthogonal(Vector3P *out = nullptr) const;
  void SetCovariance(const Vector3P *points, int count, const class Matrix4P *transform = nullptr);
  // Eigenvectors of a symmetric matrix as orthonormal columns; values (three floats,
  // when given) receives the eigenvalues.
  void SetEigenFrame(const Matrix3P &m, float *values = nullptr);
};

inline constexpr Matrix3P M3ZeroP(0, 0, 0, 0, 0, 0, 0, 0, 0);
inline constexpr Matrix3P M3IdentityP(1, 0, 0, 0, 1, 0, 0, 0, 1);

inline void Matrix3P::SetIdentity() { *this = M3IdentityP; }
inline void Matrix3P::SetZero() { *this = M3ZeroP; }

enum MTranslationTag { MTranslation };
enum MDirectionTag { MDirection };

// Affine transform: orientation followed by position, p' = orientation * p + position.
// The fourth row (0, 0, 0, 1) is implicit.
class Matrix4P
{
  Matrix3P _orientation;
  Vector3P _position;

public:
  constexpr Matrix4P() : _position(InvalidFillP, InvalidFillP, InvalidFillP) {}
  constexpr Matrix4P(const Matrix3P &orientation, const Vector3P &position)
      : _orientation(orientation), _position(position)
  {
  }
  Matrix4P(MTranslationTag, const Vector3P &position) { SetTranslation(position); }
  Matrix4P(MDirectionTag, const Vector3P &direction, const Vector3P &up) { SetDirectionAndUp(direction, up); }
  Matrix4P(MMultiplyTag, const Matrix4P &a, const Matrix4P &b) { SetMultiply(a, b); }
  Matrix4P(MAddTag, const Matrix4P &a, const Matrix4P &b) { a.Add(b, *this); }
  Matrix4P(MSubtractTag, const Matrix4P &a, const Matrix4P &b)
  {
    for (int i = 0; i < 12; ++i) Element(i) = a.Element(i) - b.Element(i);
  }
  Matrix4P operator*(const Matrix4P &b) const { return Matrix4P(MMultiply, *this, b); }
  Matrix4P operator+(const Matrix4P &b) const { return Matrix4P(MAdd, *this, b); }
  Matrix4P operator-(const Matrix4P &b) const { return Matrix4P(MSubtract, *this, b); }
  Vector3P operator*(const Vector3P &p) const { return TransformPoint(p); }

  // Storage order access: nine orientation elements, then the position.
  float Element(int i) const { return i < 9 ? _orientation.Element(i) : _position[i - 9]; }
  float &Element(int i) { return i < 9 ? _orientation.Element(i) : _position[i - 9]; }
  float Get(int row, int column) const { return _orientation.Get(row, column); }
  float &Set(int row, int column) { return _orientation.Set(row, column); }
  const Matrix3P &Orientation() const { return _orientation; }
  Matrix3P &Orientation() { return _orientation; }
  const Vector3P &Position() const { return _position; }
  Vector3P &Position() { return _position; }
  void SetOrientation(const Matrix3P &m) { _orientation = m; }
  void SetPosition(const Vector3P &p) { _position = p; }

  void SetIdentity();
  void SetZero();
  void SetTranslation(const Vector3P &position);
  void SetScale(float x, float y, float z);
  void SetRotationX(float angle);
  void SetRotationY(float angle);
  void SetRotationZ(float angle);
  void SetRotationYSinCos(float sin, float cos);
  void SetPerspective(float a, float b);
  void SetDirectionAndUp(const Vector3P &direction, const Vector3P &up);
  // The view transform of an eye at position looking along direction.
  void SetDirectionUpAndNegPosition(const Vector3P &position, const Vector3P &direction, const Vector3P &up);
  void Orthogonalize() { _orientation.Orthogonalize(); }

  // this = a * b; elements are written as they are computed, so this must be neither
  // operand.
  void SetMultiply(const Matrix4P &a, const Matrix4P &b)
  {
    DiagAssert(&a!=this);
    DiagAssert(&b!=this);
    MultiplyUnchecked(a, b);
  }
  void MultiplyUnchecked(const Matrix4P &a, const Matrix4P &b)
  {
    _orientation.SetMultiply(a._orientation, b._orientation);
    _position = a.TransformPoint(b._position);
  }
  // Inverse of a rigid transform.
  void SetInvertRotation(const Matrix4P &m);
  // Inverse of a transform whose orientation has mutually orthogonal rows.
  void SetInvertScaled(const Matrix4P &m);
  void SetInvertGeneral(const Matrix4P &m);

  // Component x is m00 p.x + m01 p.y + m02 p.z + position.x, and so on.
  Vector3P TransformPoint(const Vector3P &p) const { return _orientation * p + _position; }

  void Add(const Matrix4P &b, Matrix4P &out) const
  {
    for (int i = 0; i < 12; ++i) out.Element(i) = Element(i) + b.Element(i);
  }
  Matrix4P &operator+=(const Matrix4P &b)
  {
    for (int i = 0; i < 12; ++i) Element(i) += b.Element(i);
    return *this;
  }
  Matrix4P &operator-=(const Matrix4P &b)
  {
    for (int i = 0; i < 12; ++i) Element(i) -= b.Element(i);
    return *this;
  }
  void Scaled(float s, Matrix4P &out) const
  {
    for (int i = 0; i < 12; ++i) out.Element(i) = Element(i) * s;
  }
  void AddScaled(const Matrix4P &b, float s)
  {
    for (int i = 0; i < 12; ++i) Element(i) += b.Element(i) * s;
  }
  bool IsFinite() const;
  float SumOfElements() const;
};

inline constexpr Matrix4P M4IdentityP(M3IdentityP, VZeroP);
inline constexpr Matrix4P M4ZeroP(M3ZeroP, VZeroP);

inline void Matrix4P::SetIdentity() { *this = M4IdentityP; }
inline void Matrix4P::SetZero() { *this = M4ZeroP; }
inline void Matrix4P::SetTranslation(const Vector3P &position)
{
  _orientation = M3IdentityP;
  _position = position;
}

static_assert(sizeof(Vector3P) == 12 && sizeof(Matrix3P) == 36 && sizeof(Matrix4P) == 48,
              "the vectors and matrices are plain arrays of floats");
