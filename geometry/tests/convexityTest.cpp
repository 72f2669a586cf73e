#include "geometry/tests/meshFixtures.hpp"
#include "geometry/topology/convexity.hpp"

#include <gtest/gtest.h>

using namespace MeshFixtures;

namespace
{
void SelectAll(ObjectData &level) { level.GetSelection()->SelectAll(); }
} // namespace

TEST(CheckSelectionConvex, AClosedBoxIsConvex)
{
  ObjectData level;
  Box(level);
  SelectAll(level);
  CheckSelectionConvex(level);
  EXPECT_TRUE(level.GetSelection()->IsEmpty());
}

TEST(CheckSelectionConvex, TheInnerCornerOfAnLShapeIsBehindTheFacesAcrossTheNotch)
{
  ObjectData level;
  LSolid(level);
  SelectAll(level);
  CheckSelectionConvex(level);
  // Beyond the notch's side y = 1 lie (1, 2) and (0, 2); beyond its side x = 1, (2, 0)
  // and (2, 1): outline points 5, 6, 2, 3, at the bottom and at the top.
  EXPECT_EQ(SelectedPointList(level), (std::vector<int32_t>{2, 3, 5, 6, 10, 11, 13, 14}));
  EXPECT_EQ(level.CountSelectedFaces(), 0);
}

struct BehindCase
{
  float depth;
  bool behind;
};

class PlaneTolerance : public ::testing::TestWithParam<BehindCase>
{
};

TEST_P(PlaneTolerance, WithinAThousandthOfThePlaneCountsAsInFront)
{
  ObjectData level;
  Point(level, 0, 0, 0);
  Point(level, 1, 0, 0);
  Point(level, 0, 1, 0);
  Point(level, 0.3f, 0.3f, -GetParam().depth);
  Face(level, {0, 1, 2}); // facing +z
  SelectAll(level);
  CheckSelectionConvex(level);
  EXPECT_EQ(level.GetSelection()->PointSelected(3), GetParam().behind);
}

INSTANTIATE_TEST_SUITE_P(Depths, PlaneTolerance,
                         ::testing::Values(BehindCase{0.0005f, false}, BehindCase{0.002f, true}, BehindCase{0, false},
                                           BehindCase{-5, false}));

TEST(CheckConvexComponents, TwoBoxesAreEachConvexThoughNotTogether)
{
  ObjectData level;
  Box(level);
  Box(level, {3, 0.5f, 0});
  SelectAll(level);
  CheckSelectionConvex(level);
  EXPECT_GT(level.CountSelectedPoints(), 0);
  std::vector<int32_t> points = SelectedPointList(level);
  EXPECT_TRUE(points.front() < 8 && points.back() >= 8) << "each box has points behind faces of the other";
  CheckConvexComponents(level);
  EXPECT_TRUE(level.GetSelection()->IsEmpty());
  EXPECT_NE(level.GetNamedSelByName("Component02"), nullptr) << "the component selections stay";
}

TEST(CheckConvexComponents, ARepeatedFaceSpoilsAConvexBox)
{
  ObjectData level;
  Box(level);
  level.NewFace();
  level.Face(6) = level.Face(4); // the face x = 0 once more
  CheckConvexComponents(level);
  EXPECT_EQ(SelectedPointList(level), (std::vector<int32_t>{0, 2, 4, 6}));
  level.ClearSelection();
  CheckConvexity(level, false);
  EXPECT_EQ(SelectedPointList(level), (std::vector<int32_t>{0, 2, 4, 6}));
  EXPECT_EQ(level.NSharpEdges(), 0);
}

TEST(CheckConvexity, TheNotchEdgeOfAnLShapeIsTheOnlySharpEdge)
{
  ObjectData level;
  LSolid(level);
  level.AddSharpEdge(0, 1);
  CheckConvexity(level, false);
  // The notch runs up from the inner corner, outline point 4: bottom 4, top 12.
  ASSERT_EQ(level.NSharpEdges(), 1);
  EXPECT_TRUE(level.GetSharpEdge(0) == (SharpEdge{4, 12}));
  EXPECT_EQ(SelectedPointList(level), (std::vector<int32_t>{4, 12}));
}

TEST(CheckConvexity, TheSelectedFacesModeEndsEmptyEvenWithRepeatedFaces)
{
  ObjectData level;
  Box(level);
  level.NewFace();
  level.Face(6) = level.Face(4);
  SelectAll(level);
  CheckConvexity(level, true);
  EXPECT_TRUE(level.GetSelection()->IsEmpty());
}

TEST(CheckConvexity, EveryFaceTakesPartWhenThereAreMoreFacesThanPoints)
{
  // Four points, five faces: the fold along 0 - 1 is concave, seen from the last face.
  ObjectData level;
  Point(level, 0, 0, 0);
  Point(level, 1, 0, 0);
  Point(level, 0, 1, 0);
  Point(level, 1, 1, -1);
  for (int32_t f = 0; f < 4; ++f) Face(level, {0, 1, 2});
  Face(level, {1, 0, 3});
  CheckConvexity(level, false);
  ASSERT_EQ(level.NSharpEdges(), 1);
  EXPECT_TRUE(level.GetSharpEdge(0) == (SharpEdge{0, 1}));
}

TEST(CheckConvexity, DegenerateFacesAndLinesDoNotStopTheCheck)
{
  ObjectData level;
  for (int32_t i = 0; i < 4; ++i) Point(level, float(i), 0, 0);
  Face(level, {0, 1});
  Face(level, {1, 0});
  Face(level, {0, 1, 2});
  Face(level, {2, 1, 0});
  Face(level, {3});
  CheckConvexity(level, false);
  SelectAll(level);
  CheckSelectionConvex(level);
  CheckConvexComponents(level);
  SUCCEED();
}
