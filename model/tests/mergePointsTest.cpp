#include "levelBuilder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

TEST(MergePoints, JoinsTwoNearPointsAtTheirMassCentre)
{
  ObjectData level;
  AddPoint(level, 0, 0, 0);
  AddPoint(level, 0.005f, 0, 0);
  AddPoint(level, 5, 0, 0);
  level.Mass()[0] = 1;
  level.Mass()[1] = 3;
  ObjectData massless(level);
  massless.Mass()[0] = massless.Mass()[1] = 0;

  level.MergePoints(false, nullptr, 0.01);
  ASSERT_EQ(level.NPoints(), 2);
  EXPECT_FLOAT_EQ(level.Point(0).x, 0.00375f);
  EXPECT_EQ(level.Mass()[0], 4);
  EXPECT_EQ(level.Point(1).x, 5);

  massless.MergePoints(false, nullptr, 0.01);
  ASSERT_EQ(massless.NPoints(), 2);
  EXPECT_FLOAT_EQ(massless.Point(0).x, 0.0025f) << "without mass they meet halfway";
  EXPECT_EQ(massless.Mass()[0], 0);
}

TEST(MergePoints, PointsWithDifferentFlagsNeverJoin)
{
  ObjectData level;
  AddPoint(level, 0, 0, 0, 1);
  AddPoint(level, 0.005f, 0, 0, 2);
  level.MergePoints(false, nullptr, 0.01);
  EXPECT_EQ(level.NPoints(), 2);
}

TEST(MergePoints, OnlySelectedPointsTakePart)
{
  ObjectData level;
  for (int i = 0; i < 4; ++i) AddPoint(level, float(i / 2) * 10, 0, 0.001f * float(i));
  level.GetSelection()->SetPointSelected(0, true);
  level.GetSelection()->SetPointSelected(1, true);
  level.MergePoints(true, nullptr, 0.01);
  EXPECT_EQ(level.NPoints(), 3);
}

TEST(MergePoints, FacesLoseJoinedVerticesOrGo)
{
  ObjectData level;
  AddPoint(level, 0, 0, 0);
  AddPoint(level, 1, 0, 0);
  AddPoint(level, 1, 1, 0);
  AddPoint(level, 1.001f, 1, 0);
  AddPoint(level, 5, 5, 5);
  AddFace(level, {0, 1, 2, 3});
  AddFace(level, {2, 3, 4});
  AddFace(level, {0, 1, 4});
  level.AddSharpEdge(3, 4);
  level.MergePoints(false, nullptr, 0.01);
  ASSERT_EQ(level.NPoints(), 4);
  ASSERT_EQ(level.NFaces(), 2) << "the triangle that lost a vertex is gone";
  EXPECT_EQ(level.Face(0).n, 3) << "the quad became a triangle";
  EXPECT_EQ(level.Face(0).vs[2].point, 2);
  ASSERT_EQ(level.NSharpEdges(), 1);
  EXPECT_EQ(level.GetSharpEdge(0).a, 2);
  EXPECT_EQ(level.GetSharpEdge(0).b, 3);
}

TEST(MergePoints, NamedWeightsAverageAndLocksSpread)
{
  ObjectData level;
  AddPoint(level, 0, 0, 0);
  AddPoint(level, 0.001f, 0, 0);
  Selection sel(&level);
  sel.SetPointWeight(0, 255);
  sel.SetPointWeight(1, 100);
  level.SaveNamedSel("w", &sel);
  level.GetLocked()->SetPointSelected(1, true);
  level.GetHidden()->SetPointSelected(0, true);
  level.MergePoints(false, nullptr, 0.01);
  ASSERT_EQ(level.NPoints(), 1);
  EXPECT_EQ(level.GetNamedSelByName("w")->PointWeight(0), 178) << "177.5 rounds to 178";
  EXPECT_TRUE(level.GetLocked()->PointSelected(0));
  EXPECT_FALSE(level.GetHidden()->PointSelected(0));
}

TEST(MergePoints, CoincidentPointsAreJoinedWithoutDividingByZero)
{
  ObjectData level;
  for (int i = 0; i < 5; ++i) AddPoint(level, 1e30f, -2, 3);
  level.MergePoints(false, nullptr, 0.01);
  ASSERT_EQ(level.NPoints(), 1);
  EXPECT_EQ(level.Point(0).Position(), Vector3P(1e30f, -2, 3));
}

TEST(MergePoints, PointsThatAreNotNumbersEndThePasses)
{
  ObjectData level;
  float nan = std::numeric_limits<float>::quiet_NaN();
  for (int i = 0; i < 40; ++i) AddPoint(level, nan, 0, 0);
  AddPoint(level, 0, 0, 0);
  AddPoint(level, 0, 0, 0.001f);
  level.MergePoints(false, nullptr, 0.01);
  EXPECT_EQ(level.NPoints(), 41);
}

TEST(MergePoints, ClustersFarApartBecomeOnePointEach)
{
  // Clusters of radius 0.001 on a grid of spacing 1, joined at distance 0.1: the grid's
  // cells and the adaptive subdivision must find every pair, as an all-pairs search does.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> jitter(-0.001f, 0.001f);
  std::uniform_int_distribution<int> size(1, 12);
  ObjectData level;
  int clusters = 0;
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 10; ++y)
    {
      ++clusters;
      int n = size(random);
      for (int i = 0; i < n; ++i) AddPoint(level, float(x) + jitter(random), float(y) + jitter(random), jitter(random));
    }
  double total = level.NPoints();
  for (int i = 0; i < level.NPoints(); ++i) level.Mass()[i] = 1;
  level.MergePoints(false, nullptr, 0.1);
  EXPECT_EQ(level.NPoints(), clusters);
  EXPECT_DOUBLE_EQ(level.GetTotalMass(), total) << "the mass is kept";
  for (int i = 0; i < level.NPoints(); ++i)
    for (int j = i + 1; j < level.NPoints(); ++j)
      ASSERT_GT((level.Point(i) - level.Point(j)).SquareSize(), 0.01f);
}
