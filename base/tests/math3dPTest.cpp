/*
 * Checks the vectors, matrices and scalar helpers of a 3D library against values worked out by
 * hand or in double, and against properties such as a rotation times its transpose being the
 * identity. Random inputs come from generators with fixed seeds, so a failure repeats. A tolerance
 * of 0 demands an exact result; larger ones leave room for float rounding. A recorder collects
 * warnings and errors where a test needs to see them, and misuse that stops the program runs as a
 * death test. The last test hashes raw result bits, so it notices changes that the tolerances let
 * through.
 */
#include "base/Math/math3dP.hpp"
#include "base/tests/support/recordingAppFrame.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <numbers>
#include <random>

using Kind = RecordingAppFrame::Kind;
using testing::HasSubstr;

namespace
{
constexpr float Pi = std::numbers::pi_v<float>;

// Divides by exact without taking its absolute value, so exact must be positive, as an inverse
// root is.
double RelativeError(float value, double exact) { return std::fabs(double(value) - exact) / exact; }

// Largest relative error of InvSqrt over the given bit patterns, against a double reference.
struct SweepResult
{
  double maxError = 0;
  uint32_t worstBits = 0;
};
void Sweep(SweepResult &result, uint32_t bits)
{
  float x = std::bit_cast<float>(bits);
  double error = RelativeError(InvSqrt(x), 1.0 / std::sqrt(double(x)));
  // The comma puts both assignments under the one if; as two statements the bits would be
  // overwritten on each call.
  if (error > result.maxError) result.maxError = error, result.worstBits = bits;
}

void ExpectNear(const Vector3P &actual, const Vector3P &expected, float tolerance, const char *what)
{
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << what << ", component " << i;
}

void ExpectNear(const Matrix3P &actual, const Matrix3P &expected, float tolerance, const char *what)
{
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(actual(r, c), expected(r, c), tolerance) << what << ", element " << r << c;
}

Vector3P RandomVector(std::mt19937 &random, float range)
{
  std::uniform_real_distribution<float> d(-range, range);
  return {d(random), d(random), d(random)};
}

Matrix3P RandomMatrix(std::mt19937 &random)
{
  std::uniform_real_distribution<float> d(-1, 1);
  Matrix3P m;
  for (int i = 0; i < 9; ++i) m.Element(i) = d(random);
  return m;
}

Matrix3P Transposed(const Matrix3P &m)
{
  Matrix3P t;
  t.SetTranspose(m);
  return t;
}
} // namespace

TEST(InvSqrt, TableHoldsTheRoundedTopMantissaBitsOfEachBucket)
{
  for (uint32_t i = 0; i < 8192; ++i)
  {
    // Bits 0 to 11 of i are the top mantissa bits and bit 12 is the lowest exponent bit: entries 0
    // to 4095 cover 0.5 up to 1, entries 4096 to 8191 cover 1 up to 2. Those two ranges suffice,
    // because a factor of four in the input merely halves the result.
    if (i == 4096) continue;
    float f = std::bit_cast<float>((i | 0x7E000u) << 11);
    float inverse = 1.0f / std::sqrt(f);
    // Sixteen mantissa bits are kept and the cast cuts off the exponent. For entry 0 the inverse
    // root of 0.5 is 0x3FB504F3; adding 32 and shifting by 7 gives 0x7F6A0A, stored as 0x6A0A.
    EXPECT_EQ(GInvSqrtTable.entries[i], uint16_t((std::bit_cast<uint32_t>(inverse) + 32) >> 7)) << "entry " << i;
  }
  // The formula would give 0 here, the empty mantissa of 1.0, while the entries after it start
  // just below 1 with mantissas close to all ones. 0xFFFF joins that run.
  EXPECT_EQ(GInvSqrtTable.entries[4096], 0xFFFF) << "1.0 lies one exponent step above its bucket";
  EXPECT_EQ(GInvSqrtTable.entries[8192], 0xFFFF) << "sentinel";
}

TEST(InvSqrt, ExactValuesAndPowersOfFourStayWithin1e7)
{
  EXPECT_LT(RelativeError(InvSqrt(1.0f), 1.0), 1e-7);
  EXPECT_LT(RelativeError(InvSqrt(4.0f), 0.5), 1e-7);
  EXPECT_LT(RelativeError(InvSqrt(0.25f), 2.0), 1e-7);
  for (int e = -126; e <= 127; ++e)
  {
    float x = std::ldexp(1.0f, e);
    EXPECT_LT(RelativeError(InvSqrt(x), 1.0 / std::sqrt(double(x))), 1e-7) << "2^" << e;
  }
}

// The whole positive range is swept in the release benchmark (InvSqrtSweep); here every
// bucket edge of every exponent and a dense stride through all positive floats, the
// subnormals included.
TEST(InvSqrt, RelativeErrorStaysBelow1e7OverThePositiveFloats)
{
  SweepResult result;
  for (uint32_t exponent = 1; exponent < 255; ++exponent)
    for (uint32_t bucket = 0; bucket < 4096; ++bucket)
    {
      // A bucket holds 2048 floats with the same top twelve mantissa bits. Its first and last are
      // both tried, the last being the farthest from the value its table entry was made for.
      uint32_t bits = (exponent << 23) | (bucket << 11);
      Sweep(result, bits);
      Sweep(result, bits | 0x7FF);
    }
  for (uint32_t bits = 1; bits < 0x7F800000u; bits += 101) Sweep(result, bits);
  for (uint32_t bits = 1; bits < 0x00800000u; bits += 4093) Sweep(result, bits);
  EXPECT_LT(result.maxError, 1e-7) << "worst input bits 0x" << std::hex << result.worstBits;
  RecordProperty("MaxRelativeError", std::to_string(result.maxError));
}

TEST(InvSqrt, SubnormalInputsAreScaledIntoTheTableRange)
{
  for (uint32_t bits : {1u, 2u, 3u, 0x1234u, 0x400000u, 0x7FFFFFu})
  {
    // Subnormals lack the leading one bit that normal floats imply, so without scaling their
    // mantissa bits would pick a wrong table entry. 1 is the smallest positive float and 0x7FFFFF
    // the largest subnormal.
    float x = std::bit_cast<float>(bits);
    EXPECT_LT(RelativeError(InvSqrt(x), 1.0 / std::sqrt(double(x))), 1e-7) << "bits " << bits;
  }
}

TEST(Vector3P, TinyVectorsAreNeitherNormalisedNorMeasured)
{
  // 1e-20 squared is 1e-40, a subnormal and not 0, so a guard that compares with 0 would let it
  // through. Below the limit a vector stays as it is and its size counts as 0.
  for (Vector3P v : {Vector3P(0, 0, 0), Vector3P(1e-20f, 0, 0), Vector3P(0, -1e-20f, 1e-21f)})
  {
    Vector3P copy = v;
    copy.Normalize();
    EXPECT_EQ(copy, v);
    EXPECT_EQ(v.Normalized(), v);
    EXPECT_EQ(v.Size(), 0.0f);
    EXPECT_EQ(copy.NormalizeSize(), 0.0f);
    EXPECT_EQ(copy, v);
  }
}

TEST(Vector3P, SizesAndNormalisation)
{
  Vector3P v(3, 4, 12);
  EXPECT_FLOAT_EQ(v.SquareSize(), 169);
  EXPECT_NEAR(v.Size(), 13, 13 * 1e-7);
  EXPECT_FLOAT_EQ(v.InvSquareSize(), 1.0f / 169);
  EXPECT_FLOAT_EQ(Vector3P::InvSquareSize(3, 4, 12), 1.0f / 169);
  ExpectNear(v.Normalized(), Vector3P(3.0f / 13, 4.0f / 13, 12.0f / 13), 1e-7f, "normalized");
  Vector3P w = v;
  EXPECT_FLOAT_EQ(w.NormalizeSize(), 13);
  ExpectNear(w, Vector3P(3.0f / 13, 4.0f / 13, 12.0f / 13), 1e-7f, "normalize size");
  EXPECT_NEAR(Vector3P(1, 2, 3).Distance(Vector3P(4, 6, 3)), 5, 5e-7);
  EXPECT_EQ(v.Negate(), Vector3P(-3, -4, -12));
  EXPECT_TRUE(Vector3P(1, 0.999995f, 1.000005f).IsNearOne());
  EXPECT_FALSE(Vector3P(1, 1, 1.00001f).IsNearOne());
}

TEST(Vector3P, CrossProductIsRightHandedAndAnglesCarryTheirSign)
{
  Vector3P z;
  z.SetCrossProduct(Vector3P(1, 0, 0), Vector3P(0, 1, 0));
  EXPECT_EQ(z, Vector3P(0, 0, 1));
  Vector3P a(1, 0, 0), b(1, 1, 0);
  EXPECT_NEAR(a.CosAngle(b), std::sqrt(0.5f), 1e-7);
  // The cross product of a and b is (0, 0, 1) and the lengths are 1 and the root of 2, which gives
  // 0.7071. The third argument sets the side from which the angle is seen and thus the sign.
  EXPECT_NEAR(Vector3P::SignedSinAngle(a, b, Vector3P(0, 0, 1)), std::sqrt(0.5f), 1e-7);
  EXPECT_NEAR(Vector3P::SignedSinAngle(a, b, Vector3P(0, 0, -1)), -std::sqrt(0.5f), 1e-7);
  EXPECT_EQ(a.CosAngle(VZeroP), 0);
  EXPECT_EQ(Vector3P::SignedSinAngle(VZeroP, b, a), 0);
  ExpectNear(Vector3P::Project(Vector3P(2, 3, 4), Vector3P(0, 0, 2)), Vector3P(0, 0, 4), 0, "project");
}

TEST(Vector3P, AnglesOfTinyVectorsWhoseSizeProductIsSubnormal)
{
  // 1e-30 * 1e-10 is below the smallest normal float but above 0, so it passes the guard.
  Vector3P a(1e-15f, 0, 0), b(1e-5f, 1e-5f, 0);
  // A subnormal product keeps fewer significant bits, hence 1e-6 in place of the 1e-7 used for
  // ordinary vectors.
  EXPECT_NEAR(a.CosAngle(b), std::sqrt(0.5f), 1e-6);
  EXPECT_NEAR(b.CosAngle(a), std::sqrt(0.5f), 1e-6);
}

TEST(Vector3P, BoxesAndComponentwiseExtremes)
{
  Vector3P min(1, 1, 1), max(1, 1, 1);
  Vector3P(0, 2, 1).CheckMinMax(min, max);
  Vector3P(3, -1, 1).CheckMinMax(min, max);
  EXPECT_EQ(min, Vector3P(0, -1, 1));
  EXPECT_EQ(max, Vector3P(3, 2, 1));
  EXPECT_EQ(VectorMin(Vector3P(1, 5, -2), Vector3P(2, 4, -3)), Vector3P(1, 4, -3));
  EXPECT_EQ(VectorMax(Vector3P(1, 5, -2), Vector3P(2, 4, -3)), Vector3P(2, 5, -2));
}

TEST(Vector3P, FinitenessReportsTheFirstNonFiniteComponent)
{
  RecordingAppFrame recorder;
  EXPECT_TRUE(Vector3P(1, 2, 3).IsFinite());
  EXPECT_FALSE(Vector3P(1, INFINITY, NAN).IsFinite());
  // The check ends at the first bad component, so the NaN behind the infinity adds no second
  // warning.
  EXPECT_THAT(recorder.Texts(Kind::Warning), testing::ElementsAre("Non-finite number inf"));
  EXPECT_TRUE(CheckFinite(1e-40f)) << "a subnormal is finite";
}

TEST(Matrix3P, ValuesAreGivenRowByRowAndStoredColumnByColumn)
{
  Matrix3P m(1, 2, 3, 4, 5, 6, 7, 8, 9);
  const float storage[9] = {1, 4, 7, 2, 5, 8, 3, 6, 9};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(m.Element(i), storage[i]) << "element " << i;
  // An element's index is column * 3 + row: (1, 2) is index 7, which holds 6. So the columns,
  // Aside, Up and Direction, lie in memory as whole vectors.
  EXPECT_EQ(m(1, 2), 6);
  EXPECT_EQ(m.Aside(), Vector3P(1, 4, 7));
  EXPECT_EQ(m.Direction(), Vector3P(3, 6, 9));
  float raw[9];
  std::memcpy(raw, &m, sizeof(raw));
  EXPECT_EQ(std::memcmp(raw, storage, sizeof(raw)), 0) << "the nine floats are the storage";
}

TEST(Matrix3P, NewMatricesHoldTheInvalidFillUntilAssigned)
{
  Matrix3P m3;
  Matrix4P m4;
  // The fill is a NaN, which spreads through later arithmetic instead of passing for a number. The
  // bits are compared because a NaN is not equal to itself.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(std::bit_cast<uint32_t>(m3.Element(i)), 0x7FC87F88u);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(std::bit_cast<uint32_t>(m4.Element(i)), 0x7FC87F88u);
  Matrix4P fromPosition(MTranslation, Vector3P(1, 2, 3));
  ExpectNear(fromPosition.Orientation(), M3IdentityP, 0, "orientation of a translation");
  EXPECT_EQ(fromPosition.Position(), Vector3P(1, 2, 3));
}

TEST(Matrix3P, RotationsTurnAsTheirConventionSays)
{
  Matrix3P y, axis, x, z;
  y.SetRotationY(Pi / 2);
  axis.SetRotationAxis(Vector3P(0, 1, 0), Pi / 2);
  x.SetRotationX(Pi / 2);
  z.SetRotationZ(Pi / 2);
  // SetRotationY turns the other way from SetRotationAxis about y: x goes to z here and to -z
  // there. For the x and z axes the two conventions agree, as the comparison further down shows.
  ExpectNear(y * Vector3P(1, 0, 0), Vector3P(0, 0, 1), 1e-7f, "rotation y");
  EXPECT_EQ(y(2, 0), 1.0f);
  ExpectNear(axis * Vector3P(1, 0, 0), Vector3P(0, 0, -1), 1e-7f, "rotation about the y axis");
  ExpectNear(x * Vector3P(0, 1, 0), Vector3P(0, 0, 1), 1e-7f, "rotation x");
  ExpectNear(z * Vector3P(1, 0, 0), Vector3P(0, 1, 0), 1e-7f, "rotation z");
  Matrix3P axisX, axisZ;
  axisX.SetRotationAxis(Vector3P(2, 0, 0), 0.7f);
  axisZ.SetRotationAxis(Vector3P(0, 0, 0.5f), 0.7f);
  x.SetRotationX(0.7f);
  z.SetRotationZ(0.7f);
  ExpectNear(axisX, x, 1e-6f, "axis rotation about x");
  ExpectNear(axisZ, z, 1e-6f, "axis rotation about z");
}

TEST(Matrix3P, RotationsAreOrthonormal)
{
  std::mt19937 random(11);
  std::uniform_real_distribution<float> angle(-10, 10);
  for (int n = 0; n < 1000; ++n)
  {
    Matrix3P r;
    switch (n % 4)
    {
    case 0: r.SetRotationX(angle(random)); break;
    case 1: r.SetRotationY(angle(random)); break;
    case 2: r.SetRotationZ(angle(random)); break;
    default: r.SetRotationAxis(RandomVector(random, 5), angle(random)); break;
    }
    // This product is the identity for mirrored frames too; the determinant of 1 rules those out.
    ExpectNear(r * Transposed(r), M3IdentityP, 1e-6f, "R * transpose(R)");
    EXPECT_NEAR(r.Determinant(), 1, 1e-6);
    EXPECT_TRUE(r.IsOrthogonal());
  }
}

TEST(Matrix3P, FrameBuilders)
{
  Matrix3P m;
  m.SetDirectionAndUp(Vector3P(0, 0, 1), Vector3P(0, 1, 0));
  ExpectNear(m, M3IdentityP, 0, "frame of z and y");
  // The part of (0, 2, 1) along the direction is removed, which leaves (0, 2, 0) and, after
  // normalising, (0, 1, 0).
  m.SetDirectionAndUp(Vector3P(0, 0, 1), Vector3P(0, 2, 1));
  ExpectNear(m.Up(), Vector3P(0, 1, 0), 1e-7f, "up column");

  std::mt19937 random(5);
  for (int n = 0; n < 200; ++n)
  {
    Vector3P p = RandomVector(random, 10), q = RandomVector(random, 10);
    Matrix3P frames[4];
    frames[0].SetDirectionAndUp(p, q);
    frames[1].SetDirectionAndAside(p, q);
    frames[2].SetUpAndDirection(p, q);
    frames[3].SetUpAndAside(p, q);
    for (const Matrix3P &f : frames)
    {
      ExpectNear(f * Transposed(f), M3IdentityP, 2e-6f, "frame * transpose(frame)");
      EXPECT_NEAR(f.Determinant(), 1, 2e-6) << "right-handed";
    }
    // The first vector named by the method keeps its direction, while the second one merely fixes
    // the plane and is turned until it is at right angles.
    ExpectNear(frames[0].Direction(), p.Normalized(), 1e-7f, "direction of SetDirectionAndUp");
    ExpectNear(frames[1].Direction(), p.Normalized(), 1e-7f, "direction of SetDirectionAndAside");
    ExpectNear(frames[2].Up(), p.Normalized(), 1e-7f, "up of SetUpAndDirection");
    ExpectNear(frames[3].Up(), p.Normalized(), 1e-7f, "up of SetUpAndAside");
  }
  // A secondary vector parallel to the primary one leaves a zero column, unreported.
  RecordingAppFrame recorder;
  m.SetDirectionAndUp(Vector3P(0, 0, 2), Vector3P(0, 0, 5));
  EXPECT_EQ(m.Up(), VZeroP);
  EXPECT_EQ(m.Aside(), VZeroP);
  EXPECT_TRUE(recorder.Reports().empty());
}

TEST(Matrix3P, OrthogonalizeRebuildsTheFrameFromDirectionAndUp)
{
  Matrix3P m(1, 0.1f, 0, 0.2f, 1, 0.05f, 0, 0.3f, 2);
  Matrix3P expected;
  // Has to be taken before Orthogonalize overwrites the columns it is built from.
  expected.SetDirectionAndUp(m.Direction(), m.Up());
  m.Orthogonalize();
  ExpectNear(m, expected, 0, "orthogonalized");
}

TEST(Matrix3P, CrossProductMatrixAndTransposeProduct)
{
  Vector3P v(1, -2, 3), w(4, 5, -6);
  Matrix3P c;
  c.SetCrossProduct(v);
  EXPECT_EQ(c * w, v.CrossProduct(w));
  Matrix3P m(1, 2, 3, 4, 5, 6, 7, 8, 10);
  EXPECT_EQ(m.TransposeMultiply(w), Transposed(m) * w);
  EXPECT_FLOAT_EQ(m.Determinant(), -3);
}

TEST(Matrix3P, InverseOfOrthogonalRowsTakesTheScaledPath)
{
  Matrix3P d(2, 0, 0, 0, 4, 0, 0, 0, 8), inverse;
  inverse.SetInvertGeneral(d);
  ExpectNear(inverse, Matrix3P(0.5f, 0, 0, 0, 0.25f, 0, 0, 0, 0.125f), 0, "inverse of diag(2, 4, 8)");

  Matrix3P scaledRotation;
  scaledRotation.SetRotationAxis(Vector3P(1, 2, 3), 0.8f);
  Matrix3P scale;
  scale.SetScale(2, 3, 0.5f);
  // Scaling from the left multiplies the rows by 2, 3 and 0.5, so they stay at right angles while
  // the columns do not. For such a matrix the inverse is the transpose with its columns divided by
  // the squared row lengths 4, 9 and 0.25.
  Matrix3P rows(MMultiply, scale, scaledRotation);
  Matrix3P viaScaled, viaTransposeScaled;
  viaScaled.SetInvertScaled(rows);
  ExpectNear(rows * viaScaled, M3IdentityP, 1e-6f, "rows * scaled inverse");
  viaTransposeScaled.SetInvertTransposeScaled(rows);
  ExpectNear(viaTransposeScaled, Transposed(viaScaled), 1e-7f, "transposed scaled inverse");
}

TEST(Matrix3P, SingularMatricesInvertAsFarAsTheEliminationReaches)
{
  RecordingAppFrame recorder;
  Matrix3P inverse;
  // There is no inverse, yet a finite matrix comes back without a report. Callers who need a true
  // inverse have to check the determinant themselves.
  inverse.SetInvertGeneral(Matrix3P(1, 0, 0, 0, 1, 0, 0, 0, 0));
  ExpectNear(inverse, M3IdentityP, 0, "the third pivot is skipped");
  EXPECT_TRUE(recorder.Reports().empty());
}

TEST(Matrix3P, AZeroOperandIsReportedAndGivesTheZeroMatrix)
{
  RecordingAppFrame recorder;
  Matrix3P inverse;
  inverse.SetInvertGeneral(M3ZeroP);
  ExpectNear(inverse, M3ZeroP, 0, "inverse of zero");
  std::vector<std::string> errors = recorder.Texts(Kind::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], HasSubstr("math3dP.cpp("));
  EXPECT_THAT(errors[0], HasSubstr(") : Assertion failed 'op != M3ZeroP'"));

  Matrix4P inverse4;
  // The position is not zero, so the second report shows that the check looks at the 3x3 part
  // alone.
  inverse4.SetInvertGeneral(Matrix4P(M3ZeroP, Vector3P(1, 2, 3)));
  EXPECT_EQ(recorder.Texts(Kind::Error).size(), 2u) << "a script's zero matrix is reported, not fatal";
}

TEST(Matrix3P, GeneralInverseTimesTheMatrixIsTheIdentity)
{
  std::mt19937 random(3);
  int tested = 0;
  while (tested < 1000)
  {
    Matrix3P m = RandomMatrix(random);
    if (std::fabs(m.Determinant()) < 0.1f) continue; // keeps the tolerance meaningful
    ++tested;
    Matrix3P inverse;
    inverse.SetInvertGeneral(m);
    ExpectNear(m * inverse, M3IdentityP, 2e-5f, "M * inverse(M)");
    ExpectNear(inverse * m, M3IdentityP, 2e-5f, "inverse(M) * M");
  }
}

TEST(Matrix3P, ScaleMeasures)
{
  Matrix3P m;
  m.SetScale(1, 2, 3);
  EXPECT_FLOAT_EQ(m.SquareScale(), 14.0f / 3);
  EXPECT_NEAR(m.InvScale(), 1 / std::sqrt(14.0 / 3), 1e-7);
  EXPECT_EQ(M3ZeroP.InvScale(), 1);
  float max, mean;
  Matrix3P skew(1, 1, 0, 0, 1, 0, 0, 0, 2);
  skew.ScaleBounds(max, mean);
  // The squared column lengths are 1, 2 and 4, and the one non-zero product between columns is 1.
  // Twice that product is added to the largest square, since skewed columns together can stretch a
  // vector more than one of them alone.
  EXPECT_FLOAT_EQ(max, 4 + 2 * 1);
  EXPECT_FLOAT_EQ(mean, (1 + 2 + 4) / 3.0f);
  EXPECT_FLOAT_EQ(skew.MaxScaleBound(), 6);

  Vector3P lengths;
  EXPECT_TRUE(m.IsOrthogonal(&lengths));
  EXPECT_EQ(lengths, Vector3P(1, 4, 9));
  EXPECT_FALSE(skew.IsOrthogonal(&lengths));
  EXPECT_FALSE(M3ZeroP.IsOrthogonal());
  EXPECT_FALSE(M3ZeroP.DiffersFromZero());
  EXPECT_TRUE(m.DiffersFromZero());
  EXPECT_TRUE(m.IsFinite());
  EXPECT_FALSE(Matrix3P().IsFinite());
}

TEST(Matrix3P, UniformScaleMakesTheMeanScaleTheGivenOne)
{
  Matrix3P m;
  m.SetScale(2, 2, 2);
  m.SetUniformScale(3);
  ExpectNear(m, Matrix3P(3, 0, 0, 0, 3, 0, 0, 0, 3), 1e-6f, "uniform scale");
  Matrix3P zero = M3ZeroP;
  zero.SetUniformScale(5);
  ExpectNear(zero, M3ZeroP, 0, "zero stays zero");
  EXPECT_DEATH(
      {
        RecordingAppFrame recorder(true);
        Matrix3P n = M3IdentityP;
        n.SetUniformScale(INFINITY);
      },
      HasSubstr("Assertion failed '_finite(scale)'"));
}

TEST(Matrix3P, CovarianceOfPoints)
{
  Matrix3P c;
  Vector3P two[2] = {{1, 2, 3}, {4, 5, 6}};
  c.SetCovariance(two, 2);
  // The true covariance of these two would be 2.25 in every element, a matrix that cannot be
  // inverted; the identity is given instead.
  ExpectNear(c, M3IdentityP, 0, "two points give the identity");

  std::mt19937 random(9);
  std::vector<Vector3P> points;
  for (int i = 0; i < 50; ++i) points.push_back(RandomVector(random, 3));
  Matrix4P shift(MTranslation, Vector3P(10, -5, 2));
  // Deviations from the mean cancel a translation, so the expected values are computed from the
  // unshifted points. The sums are divided by the count, 50, not by 49.
  c.SetCovariance(points.data(), int(points.size()), &shift);
  double mean[3] = {0, 0, 0};
  for (const Vector3P &p : points)
    for (int i = 0; i < 3; ++i) mean[i] += p[i] / 50.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
    {
      double expected = 0;
      for (const Vector3P &p : points) expected += (p[i] - mean[i]) * (p[j] - mean[j]) / 50.0;
      EXPECT_NEAR(c(i, j), expected, 1e-4) << "element " << i << j << " (the shift does not matter)";
    }
}

TEST(Matrix3P, EigenFrameOfASymmetricMatrix)
{
  std::mt19937 random(21);
  for (int n = 0; n < 200; ++n)
  {
    Matrix3P rotation;
    rotation.SetRotationAxis(RandomVector(random, 1), float(n) * 0.37f + 0.1f);
    // The three values stay at least 3 apart (5 to 7, 2, -1 to -5), so each eigenvector's line is
    // well defined.
    float expected[3] = {5.0f + float(n % 3), 2.0f, -1.0f - float(n % 5)};
    Matrix3P diagonal;
    diagonal.SetScale(expected[0], expected[1], expected[2]);
    Matrix3P m = rotation * diagonal * Transposed(rotation);

    Matrix3P frame;
    float values[3];
    frame.SetEigenFrame(m, values);
    // The test relies on no order of the eigenvalues, so both sides are sorted. The values then no
    // longer match the columns of frame, and the column test below works without them.
    std::sort(values, values + 3);
    std::sort(expected, expected + 3);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(values[i], expected[i], 1e-4) << "eigenvalue " << i;
    ExpectNear(frame * Transposed(frame), M3IdentityP, 1e-5f, "orthonormal eigenframe");
    for (int c = 0; c < 3; ++c)
    {
      Vector3P v = frame.Column(c);
      Vector3P mv = m * v;
      // An eigenvector is mapped onto its own line.
      EXPECT_LT((mv - v * v.Dot(mv)).Size(), 5e-4f) << "column " << c << " of case " << n;
    }
  }
  Matrix3P frame;
  frame.SetEigenFrame(M3IdentityP);
  ExpectNear(frame, Matrix3P(1, 0, 0, 0, -1, 0, 0, 0, -1), 0, "no eigenvector found: the fallback axes");

  // Three equal eigenvalues whose cubic's p rounds below 0.
  float values[3];
  frame.SetEigenFrame(Matrix3P(0.37f, 0, 0, 0, 0.37f, 0, 0, 0, 0.37f), values);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(values[i], 0.37f, 1e-6f) << "eigenvalue " << i << " of 0.37 times identity";
  EXPECT_TRUE(frame.IsFinite());
}

TEST(Matrix4P, ProductsTransformInOrder)
{
  Matrix4P rotate, translate, product;
  rotate.SetRotationZ(Pi / 2);
  translate.SetTranslation(Vector3P(1, 2, 3));
  product.SetMultiply(translate, rotate);
  // The right factor acts first: (1, 0, 0) turns to (0, 1, 0) and then moves to (1, 3, 3). The
  // other order would give (-2, 2, 3).
  ExpectNear(product.TransformPoint(Vector3P(1, 0, 0)), Vector3P(1, 3, 3), 1e-6f, "rotate, then translate");
  ExpectNear(product * Vector3P(1, 0, 0), product.TransformPoint(Vector3P(1, 0, 0)), 0, "both forms");
  Matrix4P unchecked;
  unchecked.MultiplyUnchecked(translate, rotate);
  ExpectNear(unchecked.Orientation(), product.Orientation(), 0, "unchecked product");
}

TEST(Matrix4P, AProductIntoAnOperandStops)
{
  // A product written over one of its operands would read elements it had already replaced. A
  // death test runs its statement in a child process, so a and b are unchanged for the second
  // case.
  Matrix4P a = M4IdentityP, b = M4IdentityP;
  EXPECT_DEATH(
      {
        RecordingAppFrame recorder(true);
        a.SetMultiply(a, b);
      },
      HasSubstr("Assertion failed '&a!=this'"));
  EXPECT_DEATH(
      {
        RecordingAppFrame recorder(true);
        b.SetMultiply(a, b);
      },
      HasSubstr("Assertion failed '&b!=this'"));
}

TEST(Matrix4P, InversesUndoTheTransform)
{
  std::mt19937 random(17);
  for (int n = 0; n < 500; ++n)
  {
    Vector3P p = RandomVector(random, 10), position = RandomVector(random, 100);
    Matrix4P rigid;
    rigid.SetDirectionAndUp(RandomVector(random, 1), RandomVector(random, 1));
    rigid.SetPosition(position);
    Matrix4P inverse;
    inverse.SetInvertRotation(rigid);
    ExpectNear(inverse.TransformPoint(rigid.TransformPoint(p)), p, 1e-4f, "rigid inverse");

    Matrix4P scale, scaled;
    scale.SetScale(2, 0.5f, 3);
    // Scaling after the rigid transform stretches rows and position alike, which keeps the rows at
    // right angles as SetInvertScaled needs.
    scaled.SetMultiply(scale, rigid);
    inverse.SetInvertScaled(scaled);
    ExpectNear(inverse.TransformPoint(scaled.TransformPoint(p)), p, 1e-4f, "scaled inverse");

    Matrix4P general(RandomMatrix(random), position);
    if (std::fabs(general.Orientation().Determinant()) < 0.1f) continue;
    inverse.SetInvertGeneral(general);
    Matrix4P identity;
    identity.SetMultiply(general, inverse);
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(identity.Element(i), M4IdentityP.Element(i), 1e-4) << "element " << i;
  }
}

TEST(Matrix4P, SettersAndElementwiseOperations)
{
  Matrix4P m;
  m.SetPerspective(2, 4);
  ExpectNear(m.Orientation(), Matrix3P(0.5f, 0, 0, 0, 0.25f, 0, 0, 0, 1), 0, "perspective");
  EXPECT_EQ(m.Position(), Vector3P(0, 0, -1));

  Matrix4P y, ySinCos;
  y.SetRotationY(0.3f);
  ySinCos.SetRotationYSinCos(std::sin(0.3f), std::cos(0.3f));
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(y.Element(i), ySinCos.Element(i), 1e-7) << "element " << i;

  Matrix4P view;
  Vector3P eye(1, 2, 3);
  // The eye goes in as it is; the method has to rotate and negate it.
  view.SetDirectionUpAndNegPosition(eye, Vector3P(0, 0, -1), Vector3P(0, 1, 0));
  ExpectNear(view.TransformPoint(eye), VZeroP, 0, "the eye goes to the origin");

  Matrix4P a(Matrix3P(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3P(10, 11, 12));
  EXPECT_EQ(a.SumOfElements(), 78);
  Matrix4P sum = a + a, scaled;
  a.Scaled(2, scaled);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(sum.Element(i), scaled.Element(i));
  Matrix4P difference(MSubtract, a, M4IdentityP);
  EXPECT_EQ(difference.Get(0, 0), 0);
  EXPECT_EQ(difference.Position(), a.Position());
  sum.AddScaled(a, -2);
  EXPECT_EQ(sum.SumOfElements(), 0);
  EXPECT_TRUE(a.IsFinite());
}

TEST(ScalarHelpers, AnglesModuloAndInterpolation)
{
  // 3 - (-3) = 6 lies beyond Pi, so a full turn is taken off: 6 - 6.2832 = -0.2832.
  EXPECT_NEAR(AngleDifference(3.0f, -3.0f), -0.2832f, 1e-4);
  EXPECT_EQ(AngleDifference(0.5f, 0.25f), 0.25f);
  EXPECT_NEAR(AngleDifference(-3.0f, 3.0f), 0.2832f, 1e-4);
  EXPECT_NEAR(FloatModulo(7.5f, 2.0f), 1.5f, 1e-6);
  // A negative value is brought up into the range 0 to 2, where fmod would return -0.5.
  EXPECT_NEAR(FloatModulo(-0.5f, 2.0f), 1.5f, 1e-6);
  EXPECT_EQ(InterpolateClamped(1, 1, 3, 10, 20), 10);
  EXPECT_EQ(InterpolateClamped(3, 1, 3, 10, 20), 20);
  EXPECT_EQ(InterpolateClamped(2, 1, 3, 10, 20), 15);
  EXPECT_EQ(InterpolateClamped(-5, 1, 3, 10, 20), 10);
  float v = 5;
  MinInPlace(v, 3.0f);
  EXPECT_EQ(v, 3);
  MaxInPlace(v, 4.0f);
  EXPECT_EQ(v, 4);
  ClampInPlace(v, 0.0f, 1.0f);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(Reciprocal(4), 0.25f);
  EXPECT_EQ(Square(3), 9);
}

namespace
{
// FNV-1a over the bit patterns of the floats, to compare results between builds.
struct BitHash
{
  uint64_t value = 14695981039346656037ull;
  void Add(float x)
  {
    uint32_t bits = std::bit_cast<uint32_t>(x);
    // The bytes are taken by shifting, low one first, so the hash does not depend on the machine's
    // byte order. The product wraps modulo 2 to the 64th, as the hash needs.
    for (int i = 0; i < 4; ++i) value = (value ^ ((bits >> (8 * i)) & 0xFF)) * 1099511628211ull;
  }
};
} // namespace

// Both builds must give the same bits: the same hash holds natively and under Windows.
TEST(Math3dP, ResultsAreBitIdenticalBetweenTheBuilds)
{
  BitHash invSqrt;
  for (uint32_t bits = 1; bits < 0x7F800000u; bits += 65521) invSqrt.Add(InvSqrt(std::bit_cast<float>(bits)));
  // One changed bit in one of about 32600 results is enough to change the hash. After a deliberate
  // change of the formula the constant has to be taken anew, and again be the same in both builds.
  EXPECT_EQ(invSqrt.value, 2298037750951769663ull);

  BitHash rotations;
  for (int i = -200; i <= 200; ++i)
  {
    float angle = float(i) * 0.0371f;
    Matrix3P m;
    m.SetRotationAxis(Vector3P(1, 2, 3), angle);
    for (int e = 0; e < 9; ++e) rotations.Add(m.Element(e));
    m.SetRotationY(angle);
    for (int e = 0; e < 9; ++e) rotations.Add(m.Element(e));
    Vector3P v(float(i), 1, 0.5f);
    rotations.Add(v.Normalized().x);
    rotations.Add(AngleDifference(angle * 3, -angle));
  }
  EXPECT_EQ(rotations.value, 1905579224040781115ull);
}
