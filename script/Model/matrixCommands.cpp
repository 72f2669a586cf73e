// The commands of the Matrix table: building, composing, inverting and interpolating
// matrices, the matrix stack, point transformation, vector arithmetic on arrays,
// determinants and linear equations. Vector arithmetic is single precision.
#include "script/Model/linearSolve.hpp"
#include "script/Model/matrixValue.hpp"
#include "script/Model/modelHandlers.hpp"
#include "script/Model/scriptArgs.hpp"

#include <cmath>
#include <vector>

using namespace ModelScript;

namespace
{
// The single-precision pi of the degree conversions.
constexpr float Pi = 3.1415927f;

int32_t MaxCount(const GameArrayType &a, const GameArrayType &b) { return a.Size() > b.Size() ? a.Size() : b.Size(); }

// op(a[i], b[i]) where both arrays have element i; past the shorter one, a's element as it
// is, or rightOnly(b[i]).
template <class Op, class RightOnly>
GameValue Elementwise(GameState *state, const GameValue &left, const GameValue &right, Op op, RightOnly rightOnly)
{
  const GameArrayType &a = left.GetArray(), &b = right.GetArray();
  GameValue result = NewArray(state);
  GameArrayType &out = result.GetArray();
  int32_t n = MaxCount(a, b);
  out.Realloc(n);
  for (int32_t i = 0; i < n; ++i)
  {
    if (i < a.Size() && i < b.Size())
      out.Add(GameValue(op(a[i].GetScalar(), b[i].GetScalar())));
    else
      out.Add(i < a.Size() ? a[i] : rightOnly(b[i]));
  }
  return result;
}
int32_t MinCount(const GameArrayType &a, const GameArrayType &b) { return a.Size() < b.Size() ? a.Size() : b.Size(); }
// Element i as a number; 0 past the end and for an element that holds no value.
float NumberAt(const GameArrayType &array, int32_t i) { return ElementOf(array, i).GetScalar(); }

GameValue NumbersValue(GameState *state, const float *values, int32_t n)
{
  GameValue result = NewArray(state);
  GameArrayType &array = result.GetArray();
  array.Realloc(n);
  for (int32_t i = 0; i < n; ++i) array.Add(GameValue(values[i]));
  return result;
}

// Error TYPE for an argument of the right type but the wrong shape.
GameValue ShapeError(GameState *state, const GameValue &argument, const char *command)
{
  state->TypeError(GameArray, argument.GetType(), command);
  return GameValue();
}

Matrix4P Translation(const Vector3P &v) { return Matrix4P(MTranslation, v); }

// The orientation of a scale: a number s scales every axis by s, an array of at least
// three numbers each axis by its own. False for a shorter array.
bool ReadScale(const GameValue &value, Matrix3P &out)
{
  Vector3P scale;
  if (IsScalar(value))
  {
    float s = value.GetScalar();
    scale = Vector3P(s, s, s);
  }
  else if (!ReadVector(value, scale))
    return false;
  out.SetScale(scale.x, scale.y, scale.z);
  return true;
}

// The rotation [axis, angle] or [ax, ay, az, angle], the angle in degrees, as the
// rotation matrix of its unit quaternion. False for any other shape.
bool ReadRotation(const GameValue &value, Matrix3P &out)
{
  const GameArrayType &array = value.GetArray();
  Vector3P axis;
  float degrees;
  if (array.Size() == 2 && IsArray(array[0]) && IsScalar(array[1]))
  {
    if (!ReadVector(array[0], axis)) return false;
    degrees = array[1].GetScalar();
  }
  else if (array.Size() == 4)
  {
    axis = Vector3P(array[0].GetScalar(), array[1].GetScalar(), array[2].GetScalar());
    degrees = array[3].GetScalar();
  }
  else
    return false;
  axis.Normalize();
  float half = degrees * Pi / 180 * 0.5f;
  float w = std::cos(half), s = std::sin(half);
  float x = s * axis.x, y = s * axis.y, z = s * axis.z;
  out.SetAside(Vector3P(1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * w * z, 2 * x * z - 2 * w * y));
  out.SetUp(Vector3P(2 * x * y - 2 * w * z, 1 - 2 * x * x - 2 * z * z, 2 * y * z + 2 * w * x));
  out.SetDirection(Vector3P(2 * x * z + 2 * w * y, 2 * y * z - 2 * w * x, 1 - 2 * x * x - 2 * y * y));
  return true;
}

// T(-pivot) x orientation x T(pivot): the point -pivot stays where it is.
GameValue AboutPivot(const Vector3P &pivot, const Matrix3P &orientation)
{
  Matrix4P inner(MMultiply, Matrix4P(orientation, VZeroP), Translation(pivot));
  return NewMatrixValue(Matrix4P(MMultiply, Translation(-pivot), inner));
}

// Which axis a vector pair of the mxLoad... commands fills.
enum Axis
{
  AsideAxis,
  UpAxis,
  DirAxis
};

// The orthonormal orientation from [first, second]: first normalised along its axis,
// second made perpendicular to it along its axis, the third axis completing a
// right-handed frame.
GameValue LoadTwoAxes(GameState *state, const GameValue &argument, Axis firstAxis, Axis secondAxis)
{
  const GameArrayType &pair = argument.GetArray();
  if (pair.Size() != 2)
  {
    state->SetError(EvalForeign, "Excepted 2 parameters (vectors)");
    return GameValue();
  }
  static const char *const names[] = {"Parameter 1", "Parameter 2"};
  static const char *const shapes[] = {"Excepted 3-dim vector as parameter 1", "Excepted 3-dim vector as parameter 2"};
  Vector3P v[2];
  for (int32_t k = 0; k < 2; ++k)
  {
    if (!IsArray(pair[k]))
    {
      state->TypeError(GameArray, pair[k].GetType(), names[k]);
      return GameValue();
    }
    if (pair[k].GetArray().Size() != 3)
    {
      state->SetError(EvalForeign, shapes[k]);
      return GameValue();
    }
    ReadVector(pair[k], v[k]);
  }
  Vector3P first = v[0].Normalized();
  Vector3P second = (v[1] - first * first.Dot(v[1])).Normalized();
  Matrix3P orientation;
  orientation.Column(firstAxis) = first;
  orientation.Column(secondAxis) = second;
  Vector3P &aside = orientation.Aside(), &up = orientation.Up(), &dir = orientation.Direction();
  if (firstAxis != AsideAxis && secondAxis != AsideAxis) aside = up.CrossProduct(dir);
  if (firstAxis != UpAxis && secondAxis != UpAxis) up = dir.CrossProduct(aside);
  if (firstAxis != DirAxis && secondAxis != DirAxis) dir = aside.CrossProduct(up);
  return NewMatrixValue(Matrix4P(orientation, VZeroP));
}

// The identity: what the stack gives when its top is no matrix.
GameValue IdentityValue() { return NewMatrixValue(M4IdentityP); }

// A transformed copy of a point array (three elements read as numbers).
GameValue TransformedPoint(GameState *state, const Matrix4P &m, const GameArrayType &point)
{
  return VectorValue(state, m.TransformPoint(Vector3P(NumberAt(point, 0), NumberAt(point, 1), NumberAt(point, 2))));
}

// Replaces the three elements of a point array by their transform.
void TransformInPlace(const Matrix4P &m, GameArrayType &point)
{
  Vector3P p = m.TransformPoint(Vector3P(point[0].GetScalar(), point[1].GetScalar(), point[2].GetScalar()));
  point[0] = GameValue(p.x);
  point[1] = GameValue(p.y);
  point[2] = GameValue(p.z);
}

bool IsSinglePoint(const GameArrayType &array) { return array.Size() == 3 && IsScalar(array[0]); }

// The n x n matrix of an array of rows, row by row: a missing row or element, or one
// that holds no value, is 0.
std::vector<float> SquareOf(const GameArrayType &rows, int32_t n)
{
  std::vector<float> a(size_t(n) * size_t(n), 0.0f);
  for (int32_t r = 0; r < n; ++r)
  {
    const GameArrayType &row = rows[r].GetArray();
    for (int32_t c = 0; c < n && c < row.Size(); ++c) a[size_t(r) * n + c] = row[c].GetScalar();
  }
  return a;
}

float Dot(const GameArrayType &a, const GameArrayType &b)
{
  float sum = 0;
  for (int32_t i = 0, n = MinCount(a, b); i < n; ++i) sum += a[i].GetScalar() * b[i].GetScalar();
  return sum;
}

float SquareSize(const GameArrayType &a)
{
  float sum = 0;
  for (const GameValue &element : a) sum += element.GetScalar() * element.GetScalar();
  return sum;
}

float CosAngle(const GameArrayType &a, const GameArrayType &b)
{
  return Dot(a, b) / std::sqrt(SquareSize(a) * SquareSize(b));
}
} // namespace

namespace ModelCommands
{
// Construction.

GameValue MatrixProduct(GameState *, const GameValue &left, const GameValue &right)
{
  // The left factor acts first.
  return NewMatrixValue(Matrix4P(MMultiply, MatrixOf(right), MatrixOf(left)));
}

GameValue MxMove(GameState *state, const GameValue &argument)
{
  Vector3P position;
  if (!ReadVector(argument, position)) return ShapeError(state, argument, "mxMove");
  return NewMatrixValue(Translation(position));
}

GameValue MxPivot(GameState *state, const GameValue &argument)
{
  Vector3P position;
  if (!ReadVector(argument, position)) return ShapeError(state, argument, "mxPivot");
  return NewMatrixValue(Translation(-position));
}

GameValue MxScale(GameState *state, const GameValue &argument)
{
  Matrix3P orientation;
  if (!ReadScale(argument, orientation)) return ShapeError(state, argument, "mxScale");
  return NewMatrixValue(Matrix4P(orientation, VZeroP));
}

GameValue MxRotate(GameState *state, const GameValue &argument)
{
  Matrix3P orientation;
  if (!ReadRotation(argument, orientation)) return ShapeError(state, argument, "mxRotate");
  return NewMatrixValue(Matrix4P(orientation, VZeroP));
}

GameValue MxPivotScale(GameState *state, const GameValue &left, const GameValue &right)
{
  Vector3P pivot;
  Matrix3P orientation;
  if (!ReadVector(left, pivot)) return ShapeError(state, left, "mxPivotScale");
  if (!ReadScale(right, orientation)) return ShapeError(state, right, "mxPivotScale");
  return AboutPivot(pivot, orientation);
}

GameValue MxPivotRotate(GameState *state, const GameValue &left, const GameValue &right)
{
  Vector3P pivot;
  Matrix3P orientation;
  if (!ReadVector(left, pivot)) return ShapeError(state, left, "mxPivotRotate");
  if (!ReadRotation(right, orientation)) return ShapeError(state, right, "mxPivotRotate");
  return AboutPivot(pivot, orientation);
}

GameValue MxLoad(GameState *state, const GameValue &argument)
{
  GdMatrix *result = new GdMatrix;
  GameValue value(result);
  const GameArrayType &columns = argument.GetArray();
  if (columns.Size() <= 3)
  {
    state->TypeError(GameArray, argument.GetType(), "mxLoad");
    return value;
  }
  // Filled column by column; the first column that is no vector stops the filling, and
  // what was filled stays.
  for (int32_t c = 0; c < 4; ++c)
  {
    Vector3P column;
    if (!ReadVector(columns[c], column))
    {
      state->TypeError(GameArray, columns[c].GetType(), "mxLoad");
      return value;
    }
    if (c < 3)
      result->Orientation().Column(c) = column;
    else
      result->SetPosition(column);
  }
  return value;
}

GameValue MxLoadDirAside(GameState *state, const GameValue &argument)
{
  return LoadTwoAxes(state, argument, DirAxis, AsideAxis);
}

GameValue MxLoadDirUp(GameState *state, const GameValue &argument)
{
  return LoadTwoAxes(state, argument, DirAxis, UpAxis);
}

GameValue MxLoadUpDir(GameState *state, const GameValue &argument)
{
  return LoadTwoAxes(state, argument, UpAxis, DirAxis);
}

GameValue MxGet(GameState *state, const GameValue &argument)
{
  const Matrix4P &m = MatrixOf(argument);
  GameValue result = NewArray(state);
  GameArrayType &array = result.GetArray();
  array.Realloc(4);
  for (int32_t c = 0; c < 3; ++c) array.Add(VectorValue(state, m.Orientation().Column(c)));
  array.Add(VectorValue(state, m.Position()));
  return result;
}

GameValue MxInverse(GameState *state, const GameValue &argument)
{
  const Matrix4P &m = MatrixOf(argument);
  // A singular orientation has no inverse: a script cannot stop the program with one.
  const Matrix3P &o = m.Orientation();
  double det = double(o(0, 0)) * (double(o(1, 1)) * o(2, 2) - double(o(1, 2)) * o(2, 1)) -
               double(o(0, 1)) * (double(o(1, 0)) * o(2, 2) - double(o(1, 2)) * o(2, 0)) +
               double(o(0, 2)) * (double(o(1, 0)) * o(2, 1) - double(o(1, 1)) * o(2, 0));
  if (det == 0)
  {
    state->SetError(EvalForeign, "singular matrix");
    return GameValue();
  }
  Matrix4P inverse;
  inverse.SetInvertGeneral(m);
  return NewMatrixValue(inverse);
}

// The matrix stack.

GameValue MxPush(GameState *state, const GameValue &left, const GameValue &right)
{
  if (left.IsReadOnly())
  {
    state->SetError(EvalForeign, "Readonly stack");
    return GameValue();
  }
  GameValue stack = left;
  stack.GetArray().Add(right);
  return left;
}

GameValue MxTop(GameState *, const GameValue &argument)
{
  const GameArrayType &stack = argument.GetArray();
  if (stack.Size() > 0 && IsMatrix(stack[stack.Size() - 1])) return stack[stack.Size() - 1];
  return IdentityValue();
}

GameValue MxPop(GameState *state, const GameValue &argument)
{
  if (argument.IsReadOnly())
  {
    state->SetError(EvalForeign, "Readonly stack");
    return GameValue();
  }
  GameValue top = MxTop(state, argument);
  GameValue stack = argument;
  GameArrayType &array = stack.GetArray();
  if (array.Size() > 0) array.Resize(array.Size() - 1);
  return top;
}

GameValue MxInterpolate(GameState *state, const GameValue &left, const GameValue &right)
{
  const GameArrayType &stack = left.GetArray();
  int32_t n = stack.Size();
  if (n < 2)
  {
    state->SetError(EvalForeign, "stack is too small");
    return GameValue();
  }
  for (int32_t i = n - 2; i < n; ++i)
    if (!IsMatrix(stack[i]))
    {
      state->TypeError(GameMatrix, stack[i].GetType(), "mxInterpolate");
      return GameValue();
    }
  const Matrix4P &top = MatrixOf(stack[n - 1]), &below = MatrixOf(stack[n - 2]);
  float t = right.GetScalar();
  float factor = std::fabs(t);
  Matrix4P result;
  for (int i = 0; i < 12; ++i) result.Element(i) = top.Element(i) + factor * (below.Element(i) - top.Element(i));
  if (t < 0)
    for (int c = 0; c < 3; ++c) result.Orientation().Column(c).Normalize();
  return NewMatrixValue(result);
}

// Hierarchy and points.

GameValue MxCalculateHierarchy(GameState *state, const GameValue &left, const GameValue &right)
{
  const GameArrayType &parents = left.GetArray();
  const GameArrayType &matrices = right.GetArray();
  int32_t n = matrices.Size();
  GameValue result = NewArray(state);
  GameArrayType &out = result.GetArray();
  out.Realloc(n);
  for (int32_t i = 0; i < n; ++i)
  {
    if (!IsMatrix(matrices[i]))
    {
      out.Add(GameValue(new GdMatrix));
      continue;
    }
    int32_t parent = i < parents.Size() && IsScalar(parents[i]) ? IndexOf(parents[i]) : -1;
    // A parent that is no matrix is no parent: the element stands alone.
    if (parent < 0 || parent >= n || !IsMatrix(matrices[parent]))
      out.Add(NewMatrixValue(MatrixOf(matrices[i])));
    else
      out.Add(NewMatrixValue(Matrix4P(MMultiply, MatrixOf(matrices[i]), MatrixOf(matrices[parent]))));
  }
  return result;
}

GameValue Transform(GameState *state, const GameValue &left, const GameValue &right)
{
  const Matrix4P &m = MatrixOf(left);
  const GameArrayType &points = right.GetArray();
  if (IsSinglePoint(points)) return TransformedPoint(state, m, points);
  GameValue result = NewArray(state);
  GameArrayType &out = result.GetArray();
  for (const GameValue &point : points)
    if (IsArray(point) && point.GetArray().Size() == 3) out.Add(TransformedPoint(state, m, point.GetArray()));
  return result;
}

GameValue TransformFast(GameState *state, const GameValue &left, const GameValue &right)
{
  if (right.IsReadOnly())
  {
    state->SetError(EvalBadVar);
    return GameValue();
  }
  const Matrix4P &m = MatrixOf(left);
  GameValue target = right;
  GameArrayType &points = target.GetArray();
  if (IsSinglePoint(points))
  {
    TransformInPlace(m, points);
    return right;
  }
  for (GameValue &point : points)
    if (IsArray(point) && point.GetArray().Size() == 3 && !point.IsReadOnly()) TransformInPlace(m, point.GetArray());
  return right;
}

// Vector arithmetic.

GameValue VectorAdd(GameState *state, const GameValue &left, const GameValue &right)
{
  // An element only one side has is kept as it is, numbers or not.
  return Elementwise(state, left, right, [](float a, float b) { return a + b; },
                     [](const GameValue &b) { return b; });
}

GameValue VectorSubtract(GameState *state, const GameValue &left, const GameValue &right)
{
  // An element only the right side has is negated.
  return Elementwise(state, left, right, [](float a, float b) { return a - b; },
                     [](const GameValue &b) { return GameValue(-b.GetScalar()); });
}

namespace
{
GameValue Scaled(GameState *state, const GameArrayType &a, float s)
{
  std::vector<float> values(static_cast<size_t>(a.Size()));
  for (int32_t i = 0; i < a.Size(); ++i) values[size_t(i)] = a[i].GetScalar() * s;
  return NumbersValue(state, values.data(), a.Size());
}
} // namespace

GameValue VectorTimesNumber(GameState *state, const GameValue &left, const GameValue &right)
{
  return Scaled(state, left.GetArray(), right.GetScalar());
}

GameValue NumberTimesVector(GameState *state, const GameValue &left, const GameValue &right)
{
  return Scaled(state, right.GetArray(), left.GetScalar());
}

GameValue CrossProduct(GameState *state, const GameValue &left, const GameValue &right)
{
  Vector3P a, b;
  if (!ReadVector(left, a)) return ShapeError(state, left, "**");
  if (!ReadVector(right, b)) return ShapeError(state, right, "**");
  return VectorValue(state, a.CrossProduct(b));
}

GameValue DotProduct(GameState *, const GameValue &left, const GameValue &right)
{
  return GameValue(Dot(left.GetArray(), right.GetArray()));
}

GameValue CosAngleOf(GameState *, const GameValue &left, const GameValue &right)
{
  return GameValue(CosAngle(left.GetArray(), right.GetArray()));
}

GameValue AngleOf(GameState *, const GameValue &left, const GameValue &right)
{
  return GameValue(std::acos(CosAngle(left.GetArray(), right.GetArray())) * (180 / Pi));
}

GameValue DistanceFrom(GameState *, const GameValue &left, const GameValue &right)
{
  const GameArrayType &a = left.GetArray(), &b = right.GetArray();
  float sum = 0;
  for (int32_t i = 0, n = MaxCount(a, b); i < n; ++i)
  {
    float d = NumberAt(a, i) - NumberAt(b, i);
    sum += d * d;
  }
  return GameValue(std::sqrt(sum));
}

GameValue VectorSize(GameState *, const GameValue &argument)
{
  return GameValue(std::sqrt(SquareSize(argument.GetArray())));
}

// Determinants and equations.

GameValue Determinant(GameState *state, const GameValue &argument)
{
  const GameArrayType &rows = argument.GetArray();
  int32_t n = rows.Size();
  if (n > LinearSolve::MaxSize)
  {
    state->SetError(EvalDim);
    return GameValue();
  }
  std::vector<float> a = SquareOf(rows, n);
  return GameValue(float(LinearSolve::Determinant(a.data(), n)));
}

GameValue SolveEquation(GameState *state, const GameValue &left, const GameValue &right)
{
  const GameArrayType &rows = left.GetArray(), &rhs = right.GetArray();
  int32_t n = rows.Size();
  if (n > LinearSolve::MaxSize || rhs.Size() < n)
  {
    state->SetError(EvalDim);
    return GameValue();
  }
  std::vector<float> a = SquareOf(rows, n);
  std::vector<float> b(static_cast<size_t>(n)), x(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) b[size_t(i)] = rhs[i].GetScalar();
  if (!LinearSolve::Solve(a.data(), n, b.data(), x.data())) return NewArray(state);
  return NumbersValue(state, x.data(), n);
}
} // namespace ModelCommands
