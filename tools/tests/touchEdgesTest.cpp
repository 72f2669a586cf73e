// The lines of the tools and the Touch Edges tool: closest points, the searches under the
// mouse with their near ties and hidden faces, the two clicks that split a face, and the
// point put on an edge that two quads share.
#include "tools/touchEdges.hpp"

#include "document/commands/comInt.hpp"
#include "document/tests/levelFixtures.hpp"
#include "model/lodObject.hpp"

#include <gtest/gtest.h>

namespace
{
// A ray straight down onto the plane z = 0 at (x, y).
ToolLine Down(float x, float y) { return ToolLine{Vector3P(x, y, 10), Vector3P(0, 0, -1)}; }

// Clicks reach the interpreter through the global GComInt, so the fixture puts its own there and
// hands the previous one back afterwards. Each test starts on a fresh strip level with no first
// point chosen.
class TouchEdgesTool : public testing::Test
{
protected:
  void SetUp() override
  {
    StripLevel(*model.Active());
    // Comes after the level is built, so that the strip is the interpreter's starting state and
    // the step count begins at 0.
    interp.Reset(&model);
    previous = GComInt;
    GComInt = &interp;
    // The state outlives a test. A first point left in it would turn the next test's first click
    // into a second one.
    GetTouchEdgesState().Clear();
  }
  void TearDown() override
  {
    GComInt = previous;
    GetTouchEdgesState().Clear();
  }
  ObjectData &Level() { return *model.Active(); }

  LODObject model{0};
  CComInt interp;
  CComInt *previous = nullptr;
};
} // namespace

TEST(ToolGeometry, ClosestPointsOfLinesAndOfAPoint)
{
  ToolLine a{Vector3P(0, 0, 0), Vector3P(2, 0, 0)}, b{Vector3P(1, 5, 3), Vector3P(0, 0, -4)};
  Vector3P onA, onB;
  // The out points come in the opposite order to the lines: the second line's point first. Line b
  // runs along z at x = 1, y = 5, so it passes the x axis at a distance of 5.
  EXPECT_FLOAT_EQ(ClosestPointsOfLines(a, b, &onB, &onA), 5);
  EXPECT_EQ(onA, Vector3P(1, 0, 0));
  EXPECT_EQ(onB, Vector3P(1, 5, 0));
  ToolLine parallel{Vector3P(7, 3, 0), Vector3P(1, 0, 0)};
  // Parallel lines have no single closest pair, so line b keeps its own origin and line a gives
  // the foot below it.
  EXPECT_FLOAT_EQ(ClosestPointsOfLines(a, parallel, &onB, &onA), 3);
  EXPECT_EQ(onB, Vector3P(7, 3, 0)) << "parameter 0 on line b";
  EXPECT_EQ(onA, Vector3P(7, 0, 0));
  EXPECT_FLOAT_EQ(ClosestPointOnLine(a, Vector3P(5, 0, 4)), 4);
  // A line with a zero direction counts as its origin, and the distance is that between two
  // points.
  EXPECT_FLOAT_EQ(ClosestPointOnLine(ToolLine{Vector3P(1, 1, 1), Vector3P()}, Vector3P(1, 1, 3)), 2);
}

TEST_F(TouchEdgesTool, AnEdgeSharedByTwoQuadsIsListedForBoth)
{
  Vector3P point;
  TouchList list;
  // The ray passes 0.05 beside the shared edge x = 1, and the point found lies on the edge, not
  // under the ray. Each face lists the edge under its own vertex number: 1 in face 0, 3 in face 1.
  ASSERT_TRUE(FindTouchedEdges(Down(1.05f, 0.5f), Level(), point, &list));
  EXPECT_EQ(point, Vector3P(1, 0.5f, 0));
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(list.pairs[0].face, 0);
  EXPECT_EQ(list.pairs[0].vertex, 1);
  EXPECT_EQ(list.pairs[1].face, 1);
  EXPECT_EQ(list.pairs[1].vertex, 3);
  EXPECT_FALSE(FindTouchedEdges(Down(1.5f, 3), Level(), point, &list)) << "farther than 1";
  // Hiding face 0 removes only its entry; the edge is still found through face 1.
  Level().GetHidden()->SetFaceFlag(0, 1);
  ASSERT_TRUE(FindTouchedEdges(Down(1.05f, 0.5f), Level(), point, &list));
  EXPECT_EQ(list.count, 1) << "a hidden face is never touched";
  EXPECT_EQ(list.pairs[0].face, 1);
}

TEST_F(TouchEdgesTool, WithCtrlTheTouchedPositionIsAVertex)
{
  Vector3P point;
  TouchList list;
  ASSERT_TRUE(FindTouchedVertices(Down(1.1f, 0.2f), Level(), point, &list));
  // The ray is about 0.22 from this corner, yet the result is the corner's exact position.
  EXPECT_EQ(point, Vector3P(1, 0, 0));
  EXPECT_EQ(list.count, 2) << "point 2 is a corner of two quads";
}

TEST_F(TouchEdgesTool, TwoClicksOnEdgesOfOneFaceSplitItTheSameEdgeTwiceMovesTheFirstPoint)
{
  EXPECT_FALSE(TouchEdgesClick(Down(1.5f, 3), Level(), 0.01f, false)) << "nothing touched";
  EXPECT_FALSE(GetTouchEdgesState().HasFirst());
  ASSERT_TRUE(TouchEdgesClick(Down(0.3f, 0), Level(), 0.01f, false));
  // Two points on one edge cannot cut the face, so the second click replaces the first point and
  // no step is recorded.
  ASSERT_TRUE(TouchEdgesClick(Down(0.6f, 0), Level(), 0.01f, false)) << "the same edge again";
  EXPECT_EQ(GetTouchEdgesState().first, Vector3P(0.6f, 0, 0)) << "the first point moved";
  EXPECT_EQ(interp.GetStepCount(), 0);
  // The opposite edge of the same face completes the cut. It adds one face to the strip's four and
  // two end points to its eleven, and the first point is forgotten.
  ASSERT_TRUE(TouchEdgesClick(Down(0.5f, 1), Level(), 0.01f, false));
  EXPECT_EQ(interp.GetStepCount(), 1);
  EXPECT_EQ(interp.GetLastActionName(), "SplitFaces");
  EXPECT_FALSE(GetTouchEdgesState().HasFirst());
  EXPECT_EQ(Level().NFaces(), 5);
  EXPECT_EQ(Level().NPoints(), 13);
  // A click within the tolerance of a point reuses it; with Ctrl the vertex itself.
  ASSERT_TRUE(TouchEdgesClick(Down(2.9f, 0.1f), Level(), 0.01f, true));
  EXPECT_EQ(GetTouchEdgesState().first, Vector3P(3, 0, 0));
  // This end lies inside an edge and needs a new point, which takes the count from 13 to 14.
  ASSERT_TRUE(TouchEdgesClick(Down(2.5f, 1), Level(), 0.01f, false));
  EXPECT_EQ(Level().NPoints(), 14) << "one new point: the corner was reused";
}

TEST_F(TouchEdgesTool, InsertPutsOneSharedPointOnTheEdgeOfTwoQuads)
{
  ASSERT_TRUE(InsertEdgePoints(Down(1, 0.5f), Level()));
  EXPECT_EQ(interp.GetLastActionName(), "Insert Edge Point");
  EXPECT_EQ(Level().NPoints(), 12) << "one new point";
  // The new point is 11. With it on an edge, each of the two quads becomes a quad and a triangle,
  // listed after the untouched faces; both pairs use the same point 11.
  EXPECT_EQ(Faces(Level()), "4 6 7 5|8 9 10|2 11 1 0|1 11 3|3 11 4 5|4 11 2");
  EXPECT_FALSE(InsertEdgePoints(Down(9, 9), Level()));
  // The miss before this recorded no step; the one counted is the insertion.
  EXPECT_EQ(interp.GetStepCount(), 1);
}
