// The shared geometry: face frames, vector length, the closest points of two lines.
#include "tools/toolGeometry.hpp"

#include "document/tests/levelFixtures.hpp"
#include "model/faceT.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
void ExpectNear(const Vector3P &got, const Vector3P &want)
{
  EXPECT_NEAR(got.x, want.x, 1e-5f);
  EXPECT_NEAR(got.y, want.y, 1e-5f);
  EXPECT_NEAR(got.z, want.z, 1e-5f);
}
} // namespace

TEST(FaceFrame, RowsAreTheEdgeTheInPlaneAxisTheNormalAndTheFirstPoint)
{
  struct Case
  {
    Vector3P p0, p1, p2;
    Vector3P a, c, n;
  };
  const Case cases[] = {
      {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
      {{1, 1, 1}, {1, 1, 5}, {1, 4, 1}, {0, 0, 1}, {0, -1, 0}, {-1, 0, 0}},
      {{0, 0, 0}, {1, 1, 0}, {-1, 1, 0}, {0.70710678f, 0.70710678f, 0}, {0.70710678f, -0.70710678f, 0}, {0, 0, 1}},
  };
  for (const Case &c : cases)
  {
    ObjectData level;
    BuildLevel(level, {c.p0, c.p1, c.p2}, {{0, 1, 2}});
    G3dMatrix m{};
    ASSERT_TRUE(FaceFrame(FaceT(&level, 0), m));
    ExpectNear(Vector3P(m(0, 0), m(0, 1), m(0, 2)), c.a);
    ExpectNear(Vector3P(m(1, 0), m(1, 1), m(1, 2)), c.c);
    ExpectNear(Vector3P(m(2, 0), m(2, 1), m(2, 2)), c.n);
    ExpectNear(Vector3P(m(3, 0), m(3, 1), m(3, 2)), c.p0);
    EXPECT_EQ(m(0, 3), 0);
    EXPECT_EQ(m(2, 3), 0);
    EXPECT_EQ(m(3, 3), 1);
  }
}

TEST(FaceFrame, CollinearOrCoincidentPointsHaveNoFrameAndNoNaN)
{
  for (auto points : {std::initializer_list<Vector3P>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
                      std::initializer_list<Vector3P>{{1, 1, 1}, {1, 1, 1}, {0, 5, 0}},
                      std::initializer_list<Vector3P>{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}})
  {
    ObjectData level;
    BuildLevel(level, points, {{0, 1, 2}});
    G3dMatrix m{};
    m(0, 0) = 7;
    EXPECT_FALSE(FaceFrame(FaceT(&level, 0), m));
    EXPECT_EQ(m(0, 0), 7) << "left as it was";
  }
}

TEST(ToolGeometry, VectorLength)
{
  const float v[3] = {3, 4, 12};
  EXPECT_EQ(VectorLength(v), 13);
}

TEST(ClosestPointsOfLines, CrossingParallelAndSkew)
{
  Vector3P onB, onA;
  // Crossing at (1, 1, 0).
  EXPECT_NEAR(ClosestPointsOfLines({{0, 1, 0}, {2, 0, 0}}, {{1, 5, 0}, {0, -1, 0}}, &onB, &onA), 0, 1e-6f);
  ExpectNear(onB, {1, 1, 0});
  ExpectNear(onA, {1, 1, 0});
  // Parallel: B keeps its own point, A gives its foot.
  EXPECT_NEAR(ClosestPointsOfLines({{0, 0, 0}, {1, 0, 0}}, {{3, 2, 0}, {-2, 0, 0}}, &onB, &onA), 2, 1e-6f);
  ExpectNear(onB, {3, 2, 0});
  ExpectNear(onA, {3, 0, 0});
  // Skew: the x axis and a line along z through (5, 4, 3).
  EXPECT_NEAR(ClosestPointsOfLines({{0, 0, 0}, {1, 0, 0}}, {{5, 4, 3}, {0, 0, 2}}, &onB, &onA), 4, 1e-6f);
  ExpectNear(onB, {5, 4, 0});
  ExpectNear(onA, {5, 0, 0});
  EXPECT_NEAR(ClosestPointsOfLines({{0, 0, 0}, {1, 0, 0}}, {{5, 4, 3}, {0, 0, 2}}), 4, 1e-6f) << "no out points";
  // Nearly parallel (a c - b^2 below 1e-6) with B's direction the longer: A's parameter is
  // (DB . d) / (DA . DB), here 0.0004 / 2, not (DA . d) / (DA . DA), which is 0.
  ClosestPointsOfLines({{0, 0, 0}, {1, 0, 0}}, {{0, 1, 0}, {2, 0.0004f, 0}}, &onB, &onA);
  ExpectNear(onB, {0, 1, 0});
  EXPECT_FLOAT_EQ(onA.x, 0.0002f) << "the parameter taken along B's direction";
}
