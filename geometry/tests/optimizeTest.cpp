/*
 * Runs Optimize on small hand-built levels and compares what it leaves with results worked out by
 * hand. Optimize changes the level in place, renumbering points and faces, so every expectation is
 * written in the new indices. Tests about faces, mapping or sharp edges take their points from
 * FallingPoints, which the point sort leaves where they are, so input indices stay valid
 * afterwards. The test of the point order builds unsorted points instead and follows a weight and
 * a face through the move.
 */
#include "geometry/order/optimize.hpp"
#include "geometry/tests/facePoints.hpp"
#include "geometry/tests/meshFixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

using namespace MeshFixtures;

namespace
{
// Points 0..n-1 on a line of falling y, so the point order keeps their indices.
void FallingPoints(ObjectData &level, int32_t n)
{
  // For n = 3 the heights are 3, 2, 1. Higher y sorts first, so nothing moves.
  for (int32_t i = 0; i < n; ++i) Point(level, 0, float(n - i), 0);
}
} // namespace

TEST(Optimize, FacesStartAtTheirLowestPointAndRotatedCopiesGo)
{
  ObjectData level;
  FallingPoints(level, 10);
  Face(level, {7, 9, 4});
  // Turned to start at 4, this face and the one above both read 4, 7, 9, so one of them goes.
  // Turning keeps the winding, which is why 4, 9, 7 stays apart.
  Face(level, {9, 4, 7});
  Face(level, {4, 9, 7});
  Face(level, {1, 2});
  Face(level, {5, 6, 7, 8});
  Face(level, {5, 6, 7});
  Optimize(level);
  EXPECT_EQ(FacePoints(level), (std::vector<std::vector<int32_t>>{{4, 7, 9}, {4, 9, 7}, {5, 6, 7, 8}, {5, 6, 7}}))
      << "one of two equal faces stays; opposite windings, a quad and a triangle are not equal; two vertices go";
}

TEST(Optimize, RotatingAFaceCarriesItsNormalsAndMappingInEverySet)
{
  ObjectData level;
  FallingPoints(level, 3);
  // The lowest point sits at corner 1, so the face has to turn by one corner to 0, 1, 2.
  int32_t f = Face(level, {2, 0, 1});
  level.AddUVSet(0);
  level.AddUVSet(5);
  for (int32_t s = 0; s < 2; ++s)
  {
    level.SetActiveUVSet(s == 0 ? 0 : 5);
    // U records the corner's point plus ten for the second set: 2, 0, 1 and then 12, 10, 11. After
    // the turn corner k must read k or k + 10; a set left unturned would still start with 2 or 12.
    for (int32_t k = 0; k < 3; ++k) FaceT(&level, f).SetUV(k, float(level.Face(f).vs[k].point + 10 * s), 0.5f);
  }
  Optimize(level);
  for (int32_t s = 0; s < 2; ++s)
  {
    level.SetActiveUVSet(s == 0 ? 0 : 5);
    for (int32_t k = 0; k < 3; ++k)
    {
      EXPECT_EQ(level.Face(0).vs[k].point, k);
      EXPECT_EQ(FaceT(&level, 0).GetU(k), float(k + 10 * s)) << "set " << s << " vertex " << k;
    }
  }
}

TEST(Optimize, PointsOrderByYThenXThenZDescendingAndCoincidentOnesStay)
{
  ObjectData level;
  Point(level, 0, 0, 0);
  Point(level, 1, 5, 0);
  Point(level, 2, 5, 0);
  Point(level, 2, 5, 1);
  // Ties with point 0 on all three keys. The two end at 3 and 4, and the face expected below names
  // 3, so equal points must keep their input order.
  Point(level, 0, 0, 0);
  Face(level, {0, 1, 2});
  level.GetSelection()->SetPointWeight(1, 200);
  Optimize(level);
  ASSERT_EQ(level.NPoints(), 5);
  EXPECT_EQ(level.Point(0).Position(), Vector3P(2, 5, 1));
  EXPECT_EQ(level.Point(1).Position(), Vector3P(2, 5, 0));
  EXPECT_EQ(level.Point(2).Position(), Vector3P(1, 5, 0));
  EXPECT_EQ(level.GetSelection()->PointWeight(2), 200) << "the weight moved with its point";
  EXPECT_EQ(FacePoints(level), (std::vector<std::vector<int32_t>>{{1, 3, 2}})) << "old 2, 0, 1 -> 1, 3, 2";
}

TEST(Optimize, BrokenAndRepeatedSharpEdgesGo)
{
  ObjectData level;
  FallingPoints(level, 50);
  // The first edge joins a point to itself; 99 and -1 lie outside the 50 points.
  const SharpEdge edges[] = {{5, 5}, {3, 99}, {2, 8}, {-1, 4}, {10, 11}};
  for (const SharpEdge &e : edges) level.AddSharpEdge(e.a, e.b);
  // Enters 2, 8 a second time.
  level.AddSharpEdges(&edges[2], 1);
  Optimize(level);
  std::vector<std::pair<int32_t, int32_t>> left;
  for (int32_t i = 0; i < level.NSharpEdges(); ++i) left.emplace_back(level.GetSharpEdge(i).a, level.GetSharpEdge(i).b);
  EXPECT_EQ(left, (std::vector<std::pair<int32_t, int32_t>>{{2, 8}, {10, 11}}));
}

TEST(Optimize, UnusableNormalsAndMappingAreReset)
{
  ObjectData level;
  FallingPoints(level, 3);
  int32_t f = Face(level, {0, 1, 2});
  FaceT face(&level, f);
  // Only U is out of range, yet the whole pair is expected to become zero; corner 2 checks the
  // same for a bad V.
  face.SetUV(0, 100001.0f, 0.25f);
  face.SetUV(1, 99999.99f, -99999.99f);
  face.SetUV(2, 0.5f, std::numeric_limits<float>::quiet_NaN());
  Optimize(level);
  FaceT after(&level, 0);
  EXPECT_EQ(after.GetUV(0), (UVPair{0, 0}));
  EXPECT_EQ(after.GetUV(1), (UVPair{99999.99f, -99999.99f})) << "just below the limit stays";
  EXPECT_EQ(after.GetUV(2), (UVPair{0, 0}));
  for (int32_t k = 0; k < level.NNormals(); ++k) EXPECT_TRUE(std::isfinite(level.Normal(k).x));
}

TEST(Optimize, AnEmptyLevelStaysEmpty)
{
  ObjectData level;
  Optimize(level);
  EXPECT_EQ(level.NPoints(), 0);
  EXPECT_EQ(level.NFaces(), 0);
}

TEST(Optimize, DeletedFacesTakeTheirSelectionFlagsAlong)
{
  ObjectData level;
  FallingPoints(level, 4);
  Face(level, {0, 1, 2});
  // Turns into 0, 1, 2, a copy of face 0, so it goes and face 2 becomes face 1.
  Face(level, {1, 2, 0});
  Face(level, {0, 2, 3});
  // The hidden set is separate from the selection, and its flag must move from 2 to 1 with the
  // face.
  level.GetHidden()->SetFaceFlag(2, 1);
  level.GetSelection()->SetFaceFlag(1, 1);
  Optimize(level);
  ASSERT_EQ(level.NFaces(), 2);
  EXPECT_TRUE(level.GetHidden()->FaceSelected(1));
  EXPECT_FALSE(level.GetSelection()->FaceSelected(0)) << "the later copy went, and its flag with it";
}
