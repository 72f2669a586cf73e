/*
 * Pins down the conventions of the matrix, quaternion, key and matrix stack functions, so that a
 * change of sign, order or layout shows up. Row vectors multiply from the left, which puts
 * translations in row 3 and makes the left factor of a product act first. Many tests compute a
 * result in two ways, such as a helper against the explicit product, and compare exactly where
 * both must do the same arithmetic. Others use seeded random input with a small tolerance. The
 * stack tests share a process-wide list of free nodes and a replaceable memory service, so they
 * take care to free stacks and restore that service.
 */
#include "base/Math/g3dMatrix.hpp"
#include "base/Math/math3dP.hpp"
#include "base/Memory/memFunctions.hpp"

#include "base/tests/support/g3dMatrixChecks.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include <cmath>
#include <numbers>
#include <random>

namespace
{
// Holds pi itself, so QuarterTurnsPi / 2 is the angle of a quarter turn.
constexpr float QuarterTurnsPi = std::numbers::pi_v<float>;

G3dMatrix Translation(float x, float y, float z)
{
  G3dMatrix m;
  g3dMatrixTranslation(m, x, y, z);
  return m;
}

// Successive small values make every element different, and their products and sums are exact in a
// float. Results can therefore be compared without a tolerance.
G3dMatrix Filled(float start)
{
  G3dMatrix m;
  for (int i = 0; i < 16; ++i) m.m[i] = start + float(i);
  return m;
}

// Off-diagonal elements stay within 1 of zero, and adding 2 puts the diagonal between 1 and 3.
// That keeps the matrices away from singular ones, which would break the 1e-5 tolerance of the
// inverse test.
G3dMatrix RandomG3dMatrix(std::mt19937 &random)
{
  std::uniform_real_distribution<float> d(-1, 1);
  G3dMatrix m;
  for (float &e : m.m) e = d(random);
  for (int i = 0; i < 4; ++i) m(i, i) += 2; // well conditioned
  return m;
}

void ExpectEqual(const G3dMatrix &actual, const G3dMatrix &expected, const char *what)
{
  ExpectNear(actual, expected, 0, what);
}

void ExpectNear(const G3dQuaternion &actual, const G3dQuaternion &expected, float tolerance, const char *what)
{
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << what << ", component " << i;
}

// The parameter is a copy, so it can serve as source and destination in one call without touching
// the caller's vector. This relies on g3dTransformVector4 allowing both to be the same.
G3dVector Transform(const G3dMatrix &m, G3dVector v)
{
  g3dTransformVector4(m, v, v);
  return v;
}

G3dQuaternion RandomUnitQuaternion(std::mt19937 &random)
{
  // Four independent normal values have no preferred direction, so scaling them to length 1
  // spreads the rotations evenly.
  std::normal_distribution<float> d;
  G3dQuaternion q = {d(random), d(random), d(random), d(random)};
  float k = 1 / std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  return {q.x * k, q.y * k, q.z * k, q.w * k};
}
} // namespace

TEST(G3dMatrix, RowsAreStoredRowByRowAndRowVectorsMultiplyFromTheLeft)
{
  G3dMatrix t = Translation(1, 2, 3);
  EXPECT_EQ(t.m[12], 1);
  EXPECT_EQ(t.m[13], 2);
  EXPECT_EQ(t.m[14], 3);
  G3dVector p = Transform(t, {10, 20, 30, 1});
  EXPECT_EQ(p.x, 11);
  EXPECT_EQ(p.y, 22);
  EXPECT_EQ(p.z, 33);
  EXPECT_EQ(p.w, 1);
  G3dVector direction;
  // The input's w is 2: x becomes 1 * 2 = 2, and the translation of 1 is not added.
  g3dTransformDirection(t, {1, 2, 3, 2}, direction);
  EXPECT_EQ(direction.x, 2) << "directions ignore the translation and are scaled by w";
  EXPECT_EQ(direction.w, 2);
}

TEST(G3dMatrix, ProductIntoEitherOperandEqualsTheSeparateOne)
{
  G3dMatrix a = Filled(1), b = Filled(-7);
  G3dMatrix expected = G3dProduct(a, b);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
    {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a(r, k) * b(k, c);
      EXPECT_EQ(expected(r, c), sum);
    }
  // Each call writes over one of its own operands. A product that stored elements before it had
  // read the whole operand would go wrong here.
  G3dMatrix intoA = a, intoB = b;
  g3dMatrixMultiply(intoA, b, intoA);
  g3dMatrixMultiply(a, intoB, intoB);
  ExpectEqual(intoA, expected, "out = a");
  ExpectEqual(intoB, expected, "out = b");
}

TEST(G3dMatrix, InverseOfATranslationIsTheOppositeTranslation)
{
  G3dMatrix inverse;
  g3dMatrixInvert(Translation(1, 2, 3), inverse);
  ExpectEqual(inverse, Translation(-1, -2, -3), "inverse translation");
}

TEST(G3dMatrix, InverseTimesTheMatrixIsTheIdentity)
{
  std::mt19937 random(7);
  for (int n = 0; n < 1000; ++n)
  {
    G3dMatrix m = RandomG3dMatrix(random), inverse;
    g3dMatrixInvert(m, inverse);
    ExpectNear(G3dProduct(m, inverse), G3dIdentity(), 1e-5f, "M * inverse(M)");
    ExpectNear(G3dProduct(inverse, m), G3dIdentity(), 1e-5f, "inverse(M) * M");
    G3dMatrix inPlace = m;
    // Compared exactly with the separate result, so the in-place form has to perform the same
    // arithmetic.
    Matrix44Invert(inPlace);
    ExpectEqual(inPlace, inverse, "in place");
    G3dMatrix quotient;
    Matrix44MultiplyByInverse(m, m, quotient);
    ExpectNear(quotient, G3dIdentity(), 1e-5f, "M * inverse(M) in one call");
  }
  G3dMatrix singular = G3dIdentity(), inverse;
  // Row 2 is now all zeros and the determinant is 0. The inversion does not refuse such a matrix,
  // so a caller has to look for non-finite elements.
  singular(2, 2) = 0;
  g3dMatrixInvert(singular, inverse);
  EXPECT_FALSE(std::isfinite(inverse(0, 0))) << "a singular matrix gives non-finite elements";
}

TEST(G3dMatrix, RotationsTurnAsTheAxisRotationExceptAboutY)
{
  const G3dVector axes[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  // The index is the axis number, matching axes above; entry 1 is the rotation about y, which
  // turns the other way.
  void (*rotations[3])(G3dMatrix &, float) = {g3dMatrixRotationX, g3dMatrixRotationY, g3dMatrixRotationZ};
  for (int i = 0; i < 3; ++i)
  {
    G3dMatrix fixed, axis, opposite;
    rotations[i](fixed, 0.6f);
    g3dMatrixRotationAxis(axes[i], 0.6f, axis);
    g3dMatrixRotationAxis(axes[i], -0.6f, opposite);
    ExpectNear(fixed, i == 1 ? opposite : axis, 1e-7f, i == 1 ? "about y: the other way" : "same way");
  }
  // The y rotation follows Matrix3P::SetRotationY: both turn x into z.
  G3dMatrix y;
  // A positive quarter turn takes x to +z here, while the general axis rotation with the same
  // angle takes it to -z.
  g3dMatrixRotationY(y, QuarterTurnsPi / 2);
  G3dVector turned = Transform(y, {1, 0, 0, 1});
  Matrix3P y3;
  y3.SetRotationY(QuarterTurnsPi / 2);
  Vector3P turned3 = y3 * Vector3P(1, 0, 0);
  EXPECT_NEAR(turned.z, 1, 1e-7);
  EXPECT_NEAR(turned3.z, 1, 1e-7);
}

TEST(G3dMatrix, RotationsAreOrthonormal)
{
  std::mt19937 random(13);
  std::uniform_real_distribution<float> angle(-7, 7);
  for (int n = 0; n < 500; ++n)
  {
    G3dVector axis = {angle(random), angle(random), angle(random), 1};
    // The axis needs unit length before it goes to g3dMatrixRotationAxis, or the result would not
    // be a pure rotation.
    g3dVectorNormalize(axis);
    G3dMatrix r, transpose;
    g3dMatrixRotationAxis(axis, angle(random), r);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) transpose(i, j) = r(j, i);
    // A matrix times its transpose is the identity just when its rows have unit length and are
    // perpendicular, so this catches scaling as well as skew.
    ExpectNear(G3dProduct(r, transpose), G3dIdentity(), 1e-6f, "R * transpose(R)");
  }
}

TEST(G3dMatrix, PerspectiveMapsTheNearAndFarPlanesToDepth0And1)
{
  G3dMatrix m;
  // The angle is the full field of view: a quarter turn gives the scale 1 / tan(45 degrees) = 1.
  g3dMatrixPerspective(m, 1, 100, QuarterTurnsPi / 2);
  EXPECT_NEAR(m(0, 0), 1, 1e-7);
  EXPECT_EQ(m(0, 0), m(1, 1));
  EXPECT_EQ(m(2, 3), 1);
  EXPECT_EQ(m(3, 3), 0);
  // Element (2, 3) copies z into w. For z = 100 the depth is (100 - 1) * 100 / 99 = 100 and w is
  // 100, so the division gives 1; for z = 1 the depth is already 0.
  G3dVector nearPoint = Transform(m, {0, 0, 1, 1}), farPoint = Transform(m, {0, 0, 100, 1});
  g3dVectorHomogenize(nearPoint);
  g3dVectorHomogenize(farPoint);
  EXPECT_NEAR(nearPoint.z, 0, 1e-6);
  EXPECT_NEAR(farPoint.z, 1, 1e-6);
  EXPECT_EQ(farPoint.w, 1);
}

TEST(G3dMatrix, ViewMatrixPutsTheEyeAtTheOriginLookingAlongZ)
{
  // The target lies 10 units from the eye along z, and side is the x axis. The view thus amounts
  // to a plain shift, and the target lands at (0, 0, 10).
  G3dVector eye = {1, 2, 3, 1}, target = {1, 2, 13, 1}, side = {1, 0, 0, 1};
  G3dMatrix view;
  g3dMatrixView(eye, target, side, view);
  G3dVector e = Transform(view, eye), t = Transform(view, target);
  EXPECT_NEAR(e.x, 0, 1e-6);
  EXPECT_NEAR(e.y, 0, 1e-6);
  EXPECT_NEAR(e.z, 0, 1e-6);
  EXPECT_NEAR(t.z, 10, 1e-5);
  EXPECT_NEAR(t.x, 0, 1e-6);
}

TEST(G3dMatrix, MatrixFromRowsTakesTheRowsInTheOrderCDAB)
{
  // Each vector repeats one number, so a single diagonal element tells which vector became that
  // row: 3, 4, 1, 2 stands for c, d, a, b.
  G3dVector a = {1, 1, 1, 1}, b = {2, 2, 2, 2}, c = {3, 3, 3, 3}, d = {4, 4, 4, 4};
  G3dMatrix m;
  g3dMatrixFromRows(a, b, c, d, m);
  EXPECT_EQ(m(0, 0), 3);
  EXPECT_EQ(m(1, 1), 4);
  EXPECT_EQ(m(2, 2), 1);
  EXPECT_EQ(m(3, 3), 2);
}

TEST(G3dMatrix, PointAndDirectionHelpers)
{
  G3dMatrix m = G3dProduct(Translation(1, 2, 3), G3dIdentity());
  // Gives w a part of x, so the returned value is 2 * 0.5 + 1 = 2. The point itself is not divided
  // by it: x is 2 + 1 = 3.
  m(0, 3) = 0.5f;
  const float in[3] = {2, 0, 0};
  float out[3];
  EXPECT_EQ(Matrix44TransformPoint(m, in, out), 2.0f) << "w of (2, 0, 0, 1) * M";
  EXPECT_EQ(out[0], 3);
  Matrix44TransformPoint3(m, in, out);
  EXPECT_EQ(out[1], 2);
  // The output still holds the translated point, so 2 and 0 show that both were written anew
  // without the translation.
  Matrix44TransformDirection(m, in, out);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[1], 0);
  G3dVector v;
  Matrix44TransformVector4(m, {2, 0, 0, 1}, v);
  EXPECT_EQ(v.w, 2);
}

TEST(G3dMatrix, PerspectiveFromAFactorScalesByNearOverFarTimesK)
{
  G3dMatrix byFactor, byAngle;
  g3dMatrixPerspectiveFactor(byFactor, 2, 50, 0.25f);
  g3dMatrixPerspective(byAngle, 2, 50, QuarterTurnsPi / 2);
  // The scale is near / (far * k), here 2 / 12.5 = 0.16. The expected value is written in the same
  // order of operations because the comparison is exact.
  EXPECT_EQ(byFactor(0, 0), 2.0f / (50.0f * 0.25f));
  EXPECT_EQ(byFactor(1, 1), byFactor(0, 0));
  // Everything but the x and y scale is the perspective of the field of view.
  byFactor(0, 0) = byFactor(1, 1) = byAngle(0, 0) = byAngle(1, 1) = 0;
  ExpectEqual(byFactor, byAngle, "depth terms");
  // Row 3 holds -near * far / (far - near), computed with the quotient 50 / 48 first.
  EXPECT_EQ(byFactor(3, 2), -2 * (50.0f / 48.0f));
}

TEST(G3dMatrix, PostMultiplyingHelpersEqualTheProducts)
{
  std::mt19937 random(17);
  G3dMatrix m = RandomG3dMatrix(random), rotation;
  for (int32_t axis = 0; axis < 3; ++axis)
  {
    G3dMatrix turned = m;
    // The axis number selects x, y or z, and the rotation is multiplied on the right. With row
    // vectors it therefore acts after what m already does.
    Matrix44RotateAbout(turned, axis, 0.7f);
    if (axis == 0) g3dMatrixRotationX(rotation, 0.7f);
    if (axis == 1) g3dMatrixRotationY(rotation, 0.7f);
    if (axis == 2) g3dMatrixRotationZ(rotation, 0.7f);
    ExpectEqual(turned, G3dProduct(m, rotation), "rotation about a chosen axis");
  }
  G3dVector axis = {0, 0.6f, 0.8f, 1};
  G3dMatrix turned = m;
  Matrix44RotateAxisAngle(turned, axis, -1.1f);
  g3dMatrixRotationAxis(axis, -1.1f, rotation);
  ExpectEqual(turned, G3dProduct(m, rotation), "axis-angle rotation");

  G3dMatrix projected = m, perspective;
  Matrix44Perspective(projected, 1, 100, QuarterTurnsPi / 3, 1.5f);
  g3dMatrixPerspective(perspective, 1, 100, QuarterTurnsPi / 3);
  // The aspect ratio changes the y scale alone; x and the depth terms remain those of the plain
  // perspective.
  perspective(1, 1) *= 1.5f;
  ExpectEqual(projected, G3dProduct(m, perspective), "perspective with an aspect ratio");
}

TEST(G3dMatrix, BezierPointWeighsTheControlPointsInSinglePrecision)
{
  const G3dVector p[4] = {{0, 0, 0, 9}, {1, 2, 0, 9}, {3, 2, -1, 9}, {4, 0, 5, 9}};
  float out[3];
  g3dBezierPoint(p, 0, out);
  EXPECT_EQ(out[0], 0);
  g3dBezierPoint(p, 1, out);
  EXPECT_EQ(out[0], 4);
  EXPECT_EQ(out[2], 5);
  // For x the sum is 0.375 * 1 + 0.375 * 3 + 0.125 * 4 = 2.
  g3dBezierPoint(p, 0.5f, out);
  // Weights 1/8, 3/8, 3/8, 1/8: exact in binary.
  EXPECT_EQ(out[0], 0.375f + 1.125f + 0.5f);
  EXPECT_EQ(out[1], 0.75f + 0.75f);
  EXPECT_EQ(out[2], -0.375f + 0.625f);
  // Any t: the sums rounded after every step, as float arithmetic gives them.
  std::mt19937 random(4);
  std::uniform_real_distribution<float> d(0, 1);
  for (int i = 0; i < 1000; ++i)
  {
    float t = d(random), s = 1 - t, s2 = s * s, t2 = t * t;
    // The grouping of these products matters: (s * s) * s and s * (s * s) round alike, but other
    // regroupings such as 3 * (t * s2) may differ in the last bit, and the results are compared
    // exactly.
    float w[4] = {s2 * s, 3 * t * s2, 3 * t2 * s, t2 * t};
    g3dBezierPoint(p, t, out);
    // Being volatile, x is stored as a float after each step, so no partial sum is carried on with
    // extra precision.
    volatile float x = w[0] * p[0].x;
    x = x + w[1] * p[1].x;
    x = x + w[2] * p[2].x;
    x = x + w[3] * p[3].x;
    ASSERT_EQ(out[0], x) << t;
  }
}

TEST(G3dMatrix, SmallVectorHelpersAndTheDirectionWithW1)
{
  G3dMatrix m;
  g3dMatrixScale(m, 2, 3, 4);
  // A translation of 7 in x: the result 2 shows that it was not added, and that the input's w of 5
  // did not multiply anything.
  m(3, 0) = 7;
  G3dVector out;
  g3dTransformDirectionW1(m, {1, 1, 1, 5}, out);
  EXPECT_EQ(out.x, 2) << "w neither scales the direction nor takes the translation";
  EXPECT_EQ(out.z, 4);
  EXPECT_EQ(out.w, 1);

  G3dVector v = {3, 4, 0, 7};
  G3dVector n = Matrix44VectorNegate(v);
  EXPECT_EQ(n.x, -3);
  EXPECT_EQ(n.w, 1);
  // 9 + 16 = 25; the w of 7 does not take part.
  EXPECT_EQ(Matrix44VectorSquareSize(v), 25);
  // The length is 5, so reaching 10 doubles each component: (6, 8, 0). The helpers here set w to 1
  // whatever came in.
  G3dVector scaled = Matrix44VectorScaleToSize(v, 10);
  EXPECT_EQ(scaled.x, 6);
  EXPECT_EQ(scaled.y, 8);
  EXPECT_EQ(scaled.w, 1);
  G3dVector mid = Matrix44VectorLerp({0, 0, 0, 3}, v, 0.5f);
  EXPECT_EQ(mid.x, 1.5f);
  EXPECT_EQ(mid.y, 2);
  EXPECT_EQ(mid.w, 1);
}

TEST(G3dMatrix, HelperSettersInterpolationAndTheAnsweringTransform)
{
  G3dMatrix m = Filled(1), expected;
  G3dVector v = {1, 2, 3, 4}, viaOut;
  g3dTransformVector4(m, v, viaOut);
  G3dVector answered = g3dTransformVector4(m, v);
  // Compares the bytes, which is stricter than == on the elements: 0 and -0 would count as
  // different.
  EXPECT_EQ(std::memcmp(&answered, &viaOut, sizeof(G3dVector)), 0);
  // The matrix still holds the values from Filled, so the setter has to write all 16 elements and
  // not just the translation.
  Matrix44SetTranslation(m, 1, 2, 3);
  g3dMatrixTranslation(expected, 1, 2, 3);
  EXPECT_EQ(std::memcmp(&m, &expected, sizeof(G3dMatrix)), 0) << "identity with (1, 2, 3) in row 3";
  Matrix44SetScale(m, 4, 5, 6);
  g3dMatrixScale(expected, 4, 5, 6);
  EXPECT_EQ(std::memcmp(&m, &expected, sizeof(G3dMatrix)), 0) << "identity with (4, 5, 6) on the diagonal";
  Matrix44SetView(m, {0, 0, -5, 1}, {0, 0, 0, 1}, {1, 0, 0, 0});
  g3dMatrixView({0, 0, -5, 1}, {0, 0, 0, 1}, {1, 0, 0, 0}, expected);
  EXPECT_EQ(std::memcmp(&m, &expected, sizeof(G3dMatrix)), 0);
  G3dVector a[4] = {{0, 0, 0, 9}, {2, 0, 0, 9}, {0, 4, 0, 9}, {0, 0, 8, 9}};
  G3dVector b[4] = {{2, 2, 2, 0}, {4, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
  G3dVector out[4];
  // Each coordinate is a + (b - a) * 0.25: 0 to 2 gives 0.5, 2 to 4 gives 2.5, 4 to 0 gives 3 and
  // 8 to 0 gives 6. The input w values 9 and 0 are not blended.
  Matrix44InterpolatePoints(a, b, 0.25f, out);
  const float expectedPoints[4][4] = {{0.5f, 0.5f, 0.5f, 1}, {2.5f, 0, 0, 1}, {0, 3, 0, 1}, {0, 0, 6, 1}};
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(out[i].x, expectedPoints[i][0]) << i;
    EXPECT_EQ(out[i].y, expectedPoints[i][1]) << i;
    EXPECT_EQ(out[i].z, expectedPoints[i][2]) << i;
    EXPECT_EQ(out[i].w, 1) << i << ": every interpolated point has w = 1";
  }
}

TEST(G3dMatrix, PlaneAndLineTransformsUseTheUpperLeftCorner)
{
  G3dMatrix m = Filled(1); // row r, column c holds 1 + 4r + c
  const float p[2] = {2, 3};
  float out[2];
  // In the plane, row 2 acts as the translation: x is 2 + 15 + 9 = 26 and y is 4 + 18 + 10 = 32.
  // The translation in row 3 is not used.
  Matrix44TransformPoint2(m, p, out);
  EXPECT_EQ(out[0], 2 * 1 + 3 * 5 + 9) << "x m00 + y m10 + m20";
  EXPECT_EQ(out[1], 2 * 2 + 3 * 6 + 10);
  Matrix44TransformDirection2(m, p, out);
  EXPECT_EQ(out[0], 2 * 1 + 3 * 5);
  EXPECT_EQ(out[1], 2 * 2 + 3 * 6);
  // On a line, row 1 takes the role of the translation, so the result is 2 + 5 = 7.
  EXPECT_EQ(Matrix44TransformPoint1(m, 2), 2 * 1 + 5) << "x m00 + m10";
  EXPECT_EQ(Matrix44TransformDirection1(m, 2), 2);
}

TEST(G3dQuaternion, MatrixAgreesWithTheAxisRotation)
{
  std::mt19937 random(23);
  std::uniform_real_distribution<float> d(-3, 3);
  for (int n = 0; n < 300; ++n)
  {
    G3dVector axis = {d(random), d(random), d(random), 1};
    float angle = d(random);
    G3dQuaternion q;
    // Takes the axis at whatever length it was drawn, so the function has to normalise it. The
    // matrix version below gets it after g3dVectorNormalize.
    g3dQuaternionFromAxisAngle(axis, angle, q);
    G3dMatrix fromQuaternion, fromAxis;
    g3dQuaternionToMatrix(q, fromQuaternion);
    g3dVectorNormalize(axis);
    g3dMatrixRotationAxis(axis, angle, fromAxis);
    ExpectNear(fromQuaternion, fromAxis, 2e-6f, "quaternion and axis rotation");
  }
}

TEST(G3dQuaternion, RoundTripThroughTheMatrix)
{
  std::mt19937 random(29);
  for (int n = 0; n < 1000; ++n)
  {
    G3dQuaternion q = RandomUnitQuaternion(random), back;
    G3dMatrix m;
    g3dQuaternionToMatrix(q, m);
    g3dMatrixToQuaternion(m, back);
    // q and -q are the same rotation.
    float sign = (back.x * q.x + back.y * q.y + back.z * q.z + back.w * q.w) < 0 ? -1.0f : 1.0f;
    ExpectNear({back.x * sign, back.y * sign, back.z * sign, back.w * sign}, q, 5e-6f, "round trip");
  }
  // The negative-trace branch: half turns about each axis.
  const G3dQuaternion halfTurns[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  // A half turn about x has the diagonal 1, -1, -1, and the other two move the 1 along. Each case
  // thus makes another diagonal element the largest, which decides the component that is computed
  // first.
  for (const G3dQuaternion &q : halfTurns)
  {
    G3dMatrix m;
    G3dQuaternion back;
    g3dQuaternionToMatrix(q, m);
    g3dMatrixToQuaternion(m, back);
    ExpectNear(back, q, 0, "half turn");
  }
}

TEST(G3dQuaternion, ProductComposesTheRotations)
{
  std::mt19937 random(31);
  for (int n = 0; n < 300; ++n)
  {
    G3dQuaternion p = RandomUnitQuaternion(random), q = RandomUnitQuaternion(random), pq;
    g3dQuaternionMultiply(p, q, pq);
    G3dMatrix mp, mq, mpq;
    g3dQuaternionToMatrix(p, mp);
    g3dQuaternionToMatrix(q, mq);
    g3dQuaternionToMatrix(pq, mpq);
    // With row vectors the rotation by p comes first.
    ExpectNear(mpq, G3dProduct(mp, mq), 2e-6f, "matrix of q * p");
  }
  G3dQuaternion q = {0, 0, 0, 1};
  // The axis has length 2 but still gives a quarter turn, so its length must not affect the angle.
  // Together with the second turn this makes a half turn about z, which is (0, 0, 1, 0).
  g3dQuaternionRotate(q, {0, 0, 2, 1}, QuarterTurnsPi / 2);
  g3dQuaternionRotate(q, {0, 0, 1, 1}, QuarterTurnsPi / 2);
  ExpectNear(q, {0, 0, 1, 0}, 1e-6f, "two quarter turns about z");
}

TEST(G3dQuaternion, SlerpEndsAndSpecialCases)
{
  // Half angles of 0.3 about z and 0.4 about x: both have unit length and lie well apart, so the
  // usual slerp formula applies.
  G3dQuaternion a = {0, 0, std::sin(0.3f), std::cos(0.3f)}, b = {std::sin(0.4f), 0, 0, std::cos(0.4f)}, out;
  for (float t : {0.0f, 0.25f, 0.7f, 1.0f})
  {
    // The angle between equal quaternions is 0. Dividing by its sine would give non-finite values,
    // so this case needs a path of its own.
    g3dQuaternionSlerp(a, a, t, out);
    ExpectNear(out, a, 1e-7f, "equal quaternions");
  }
  g3dQuaternionSlerp(a, b, 0, out);
  ExpectNear(out, a, 0, "t = 0");
  g3dQuaternionSlerp(a, b, 1, out);
  ExpectNear(out, b, 0, "t = 1");
  g3dQuaternionSlerp(a, b, 0.5f, out);
  float length = std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z + out.w * out.w);
  EXPECT_NEAR(length, 1, 1e-6) << "slerp keeps unit length";

  G3dQuaternion opposite = {-a.x, -a.y, -a.z, -a.w};
  g3dQuaternionSlerp(a, opposite, 0, out);
  ExpectNear(out, a, 0, "opposite, t = 0");
  g3dQuaternionSlerp(a, opposite, 1, out);
  // Between opposite quaternions the arc is undefined, as the sine is 0 again. The replacement
  // (-y, x, -w, z) is perpendicular to a, since its dot product with a is -xy + xy - zw + zw = 0.
  ExpectNear(out, {-a.y, a.x, -a.w, a.z}, 1e-7f, "opposite, t = 1: the substituted quaternion");

  g3dQuaternionSquad(a, a, b, b, 0, out);
  ExpectNear(out, a, 0, "squad at t = 0");
  g3dQuaternionSquad(a, a, b, b, 1, out);
  ExpectNear(out, b, 0, "squad at t = 1");
}

TEST(G3dKey, InterpolationAndMatrix)
{
  // The fields are rotation, scale, pivot and translation in that order. k1 has no rotation and k2
  // a half turn about z.
  G3dKey k1 = {{0, 0, 0, 1}, {1, 1, 1, 1}, {1, 0, 0, 1}, {0, 0, 0, 1}};
  G3dKey k2 = {{0, 0, 1, 0}, {3, 3, 3, 3}, {1, 0, 0, 1}, {0, 10, 0, 1}};
  G3dKey middle;
  g3dKeyInterpolate(k1, k2, 0.5f, middle);
  EXPECT_EQ(middle.scale.x, 2);
  EXPECT_EQ(middle.scale.w, 2);
  EXPECT_EQ(middle.translation.y, 5);
  // Halfway between no turn and a half turn is a quarter turn, whose z component is sin(45
  // degrees) = sqrt(0.5).
  EXPECT_NEAR(middle.rotation.z, std::sqrt(0.5f), 1e-7);

  // (2, 0, 0) moves by -pivot to (1, 0, 0), scales to (3, 0, 0), turns half round z to
  // (-3, 0, 0) and moves up by 10.
  G3dMatrix m;
  g3dKeyToMatrix(k2, m);
  G3dVector p = Transform(m, {2, 0, 0, 1});
  EXPECT_NEAR(p.x, -3, 1e-6);
  EXPECT_NEAR(p.y, 10, 1e-6);
  EXPECT_NEAR(p.z, 0, 1e-6);
}

class G3dMatrixStackTest : public testing::Test
{
protected:
  G3dMatrixStack stack;
  // The stack must be cleared before its first use; the matching free in TearDown gives its nodes
  // back to the list shared by all stacks.
  void SetUp() override { g3dMatrixStackClear(stack); }
  void TearDown() override { g3dMatrixStackFree(stack); }
};

TEST_F(G3dMatrixStackTest, CombinedEntriesGoBeforeOrAfterTheTop)
{
  ExpectEqual(*g3dMatrixStackGetCombined(stack), G3dIdentity(), "empty stack");
  // Below, GetTopPre and GetTop return a slot to write the next matrix into. The entry stays
  // pending until it is combined with the top, so the slot has to be filled before the next call
  // on the stack.
  const G3dMatrix m = Filled(1), n = Filled(-3), o = Filled(0.5f);
  *g3dMatrixStackGetTopPre(stack) = m;
  ExpectEqual(*g3dMatrixStackGetCombined(stack), m, "one entry");
  *g3dMatrixStackGetTopPre(stack) = n;
  ExpectEqual(*g3dMatrixStackGetCombined(stack), G3dProduct(n, m), "before the top");
  *g3dMatrixStackGetTop(stack) = o;
  ExpectEqual(*g3dMatrixStackGetCombined(stack), G3dProduct(G3dProduct(n, m), o), "after the top");

  G3dMatrix popped;
  EXPECT_EQ(g3dMatrixStackPop(stack, &popped), &popped);
  ExpectEqual(popped, G3dProduct(G3dProduct(n, m), o), "popped top");
  // A node holds the whole product up to that point, so popping uncovers the earlier product
  // without any inverse.
  ExpectEqual(*g3dMatrixStackGetCombined(stack), G3dProduct(n, m), "after the pop");
}

TEST_F(G3dMatrixStackTest, AnEntryAfterTheTopOnAStackOfOne)
{
  const G3dMatrix m = Filled(1), n = Filled(-3);
  *g3dMatrixStackGetTopPre(stack) = m;
  *g3dMatrixStackGetTop(stack) = n;
  // GetTop found m still pending. It has to be put on the stack first, or writing n into the slot
  // would overwrite it.
  ExpectEqual(*g3dMatrixStackGetCombined(stack), G3dProduct(m, n), "M * N");
}

TEST_F(G3dMatrixStackTest, PopOfAnEmptyStackAndOfAPendingEntry)
{
  // Filled with other values first, so that a pop which left the output untouched would be
  // noticed.
  G3dMatrix out = Filled(9);
  EXPECT_EQ(g3dMatrixStackPop(stack, &out), &out);
  ExpectEqual(out, G3dIdentity(), "empty stack pops the identity");
  EXPECT_EQ(g3dMatrixStackPop(stack, nullptr), nullptr);

  *g3dMatrixStackGetTopPre(stack) = Filled(2);
  out = Filled(9);
  EXPECT_EQ(g3dMatrixStackPop(stack, &out), &out);
  ExpectEqual(out, Filled(2), "pending entry of an empty stack");
  EXPECT_EQ(stack.mode, G3dStackPendingBefore) << "it stays pending";
  // With a null output the same call does take the pending entry away, unlike the pop into a
  // matrix above.
  EXPECT_EQ(g3dMatrixStackPop(stack, nullptr), nullptr);
  EXPECT_EQ(stack.mode, G3dStackNothingPending) << "popping into nothing drops the entry";
  EXPECT_EQ(stack.top, nullptr);
  ExpectEqual(*g3dMatrixStackGetCombined(stack), G3dIdentity(), "still empty");
}

TEST_F(G3dMatrixStackTest, NodesGoBackToTheSharedFreeListAndAreReused)
{
  *g3dMatrixStackGetTopPre(stack) = Filled(1);
  // Combining turns the pending entry into a node; before that, the stack has no top to remember.
  g3dMatrixStackGetCombined(stack);
  G3dStackNode *node = stack.top;
  ASSERT_NE(node, nullptr);
  g3dMatrixStackPop(stack, nullptr);
  EXPECT_EQ(stack.top, nullptr);

  G3dMatrixStack other;
  g3dMatrixStackClear(other);
  *g3dMatrixStackGetTop(other) = Filled(4);
  g3dMatrixStackGetCombined(other);
  // The free list belongs to all stacks, and the node returned last is the first to be reused. A
  // node pointer must therefore not be kept after its pop.
  EXPECT_EQ(other.top, node) << "the node given back is taken first";
  g3dMatrixStackFree(other);
  EXPECT_EQ(other.top, nullptr);
  g3dMatrixStackReleasePool();
}

namespace
{
// A memory service that has no memory left.
class ExhaustedMemory : public MemFunctions
{
public:
  // Kept so that the destructor can put the earlier memory service back. The object has to go out
  // of scope before anything else needs memory.
  MemFunctions *previous = GMemFunctions;
  ExhaustedMemory() { GMemFunctions = this; }
  ~ExhaustedMemory() { GMemFunctions = previous; }
  void *New(size_t) override { return nullptr; }
};
} // namespace

TEST_F(G3dMatrixStackTest, PushesWithoutMemoryAreCountedAndBalancedByThePops)
{
  *g3dMatrixStackGetTopPre(stack) = Filled(1);
  g3dMatrixStackGetCombined(stack);
  // Empties the shared free list; otherwise the next push could take a node from there and would
  // not ask the exhausted service at all.
  g3dMatrixStackReleasePool();
  {
    ExhaustedMemory exhausted;
    *g3dMatrixStackGetTopPre(stack) = Filled(2);
    ExpectEqual(*g3dMatrixStackGetCombined(stack), Filled(1), "the failed entry is dropped");
    EXPECT_EQ(stack.overflow, 1);
  }
  G3dMatrix out;
  // One push failed, so this pop takes the count from 1 to 0 and leaves the node alone. Callers
  // can thus pair pushes and pops without knowing that memory ran out.
  g3dMatrixStackPop(stack, &out);
  EXPECT_EQ(stack.overflow, 0);
  EXPECT_NE(stack.top, nullptr) << "the pop of the failed push keeps the node";
  ExpectEqual(out, Filled(1), "top");
  // With nothing left to balance, this pop removes the node of the first entry.
  g3dMatrixStackPop(stack, &out);
  EXPECT_EQ(stack.top, nullptr);
}

TEST_F(G3dMatrixStackTest, AFailedPushOnAnEmptyStackIsBalancedByItsPop)
{
  g3dMatrixStackReleasePool();
  {
    ExhaustedMemory exhausted;
    *g3dMatrixStackGetTopPre(stack) = Filled(2);
    g3dMatrixStackGetCombined(stack);
    EXPECT_EQ(stack.overflow, 1);
  }
  g3dMatrixStackPop(stack, nullptr);
  // The count must be back at 0 here. If it were left at 1, the pop of the next successful push
  // would just lower it and leave that node behind.
  EXPECT_EQ(stack.overflow, 0);
  // The next push and its pop leave the stack empty again.
  *g3dMatrixStackGetTopPre(stack) = Filled(3);
  g3dMatrixStackGetCombined(stack);
  g3dMatrixStackPop(stack, nullptr);
  EXPECT_EQ(stack.top, nullptr);
}

TEST_F(G3dMatrixStackTest, FreeDropsThePendingEntryAndEmptiesTheStack)
{
  // Each call puts the pending entry of the call before on the stack, so the loop ends with four
  // nodes and a fifth entry still pending. The free has to deal with both.
  for (int i = 0; i < 5; ++i) *g3dMatrixStackGetTopPre(stack) = Filled(float(i));
  g3dMatrixStackFree(stack);
  EXPECT_EQ(stack.top, nullptr);
  EXPECT_EQ(stack.mode, G3dStackNothingPending);
  ExpectEqual(*g3dMatrixStackGetCombined(stack), G3dIdentity(), "empty after free");
}
