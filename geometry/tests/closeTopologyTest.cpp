/*
 * Checks that holes in a surface are filled with faces that fit the surrounding ones, and that the
 * filling ends on flat or collapsed input. Where the exact faces are hard to state by hand, the
 * level is copied first, CloseTopology runs on one copy and Literal::CloseTopology on the other,
 * and the two levels must agree.
 */
#include "geometry/tests/literalTopology.hpp"
#include "geometry/tests/meshFixtures.hpp"
#include "geometry/topology/closeTopology.hpp"
#include "geometry/topology/faceAdjacency.hpp"

#include <gtest/gtest.h>

using namespace MeshFixtures;

TEST(CloseTopology, AClosedSurfaceGetsNoFaceButItsNormalsAreRecomputed)
{
  ObjectData level;
  Box(level);
  CloseTopology(level);
  EXPECT_EQ(level.NFaces(), 6);
  EXPECT_TRUE(level.GetSelection()->IsEmpty());
  EXPECT_GT(level.NNormals(), 0);
}

TEST(CloseTopology, ACubeWithoutItsTopIsClosedFacingLikeItsSides)
{
  ObjectData level;
  Box(level);
  // Face 1 is the top, so five faces remain and each new one gets an index from 5 on. The rim left
  // open is points 4 to 7.
  level.DeleteFace(1);
  CloseTopology(level);
  EXPECT_EQ(SelectedPointList(level), (std::vector<int32_t>{4, 5, 6, 7}));
  ASSERT_GT(level.NFaces(), 5);
  for (int32_t f = 5; f < level.NFaces(); ++f)
  {
    EXPECT_TRUE(level.GetSelection()->FaceSelected(f)) << "new faces stay selected";
    Vector3P normal;
    FaceT(&level, f).CalculateNormal(normal);
    EXPECT_LT(normal.z, -0.99f) << "the new faces run against the sides, so they face into the box";
  }
  // CheckClosed replaces the selection with the points of open edges, so the new faces' flags have
  // to be checked before it runs.
  CheckClosed(level);
  EXPECT_TRUE(level.GetSelection()->IsEmpty());
}

TEST(CloseTopology, ARimEdgeOfAFlippedFaceNeedsTwoFacesFromEachSide)
{
  ObjectData level;
  for (int32_t i = 0; i < 4; ++i) Point(level, float(i & 1), float(i >> 1), float(i == 3));
  Face(level, {0, 1, 2});
  Face(level, {0, 1, 3}); // runs 0 -> 1 the same way: d = -2 at both faces
  // The copy must be taken before the call, so that both forms start from the same open level.
  ObjectData literal(level);
  CloseTopology(level);
  Literal::CloseTopology(literal);
  ExpectSameLevel(level, literal);
  EXPECT_GT(level.NFaces(), 2);
}

TEST(CloseTopology, CornersThatAreFlatLeaveTheRestOfTheHoleOpen)
{
  // A strip of two quads with its back open: the rim's middle points sit on straight
  // runs, so triangles with their third corner there are skipped.
  ObjectData level;
  // Points 0 to 2 lie on y = 0 and 3 to 5 on y = 1, which makes 1 and 4 the middle points.
  for (int32_t i = 0; i < 6; ++i) Point(level, float(i % 3), float(i / 3), 0);
  Face(level, {0, 3, 4, 1});
  Face(level, {1, 4, 5, 2});
  ObjectData literal(level);
  CloseTopology(level);
  Literal::CloseTopology(literal);
  ExpectSameLevel(level, literal);
  for (int32_t f = 2; f < level.NFaces(); ++f)
  {
    FaceT face(&level, f);
    // Both vectors start at the third corner. A triangle 0, 2, 1 would give (-1, 0, 0) and (1, 0,
    // 0), a cosine of -1, and fail the bound.
    Vector3P u = face.Position(0) - face.Position(2), w = face.Position(1) - face.Position(2);
    EXPECT_LT(std::fabs(u.CosAngle(w)), 0.999f);
  }
}

TEST(CloseTopology, DegenerateFacesEndTheSearch)
{
  ObjectData level;
  // With every point in one place no edge has a direction and no face a normal, so no angle can
  // steer the search; it must still end, and as the literal form does.
  for (int32_t i = 0; i < 4; ++i) Point(level, 0, 0, 0); // all in one place
  Face(level, {0, 1, 2});
  Face(level, {2, 3});
  Face(level, {1});
  ObjectData literal(level);
  CloseTopology(level);
  Literal::CloseTopology(literal);
  ExpectSameLevel(level, literal);
}
