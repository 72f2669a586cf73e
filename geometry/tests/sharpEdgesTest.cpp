#include "geometry/tests/meshFixtures.hpp"
#include "geometry/topology/sharpEdges.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace MeshFixtures;

namespace
{
std::set<std::pair<int32_t, int32_t>> SharpSet(const ObjectData &level)
{
  std::set<std::pair<int32_t, int32_t>> edges;
  for (int32_t i = 0; i < level.NSharpEdges(); ++i) edges.insert({level.GetSharpEdge(i).a, level.GetSharpEdge(i).b});
  return edges;
}

} // namespace

TEST(AutoSharpEdges, EveryEdgeOfACubeIsSharperThanAQuarterTurn)
{
  ObjectData level;
  Box(level);
  AutoSharpEdges(level, 3.14159265f / 4);
  EXPECT_EQ(level.NSharpEdges(), 0) << "no face is selected";
  level.GetSelection()->SelectAll();
  AutoSharpEdges(level, 3.14159265f / 4);
  EXPECT_EQ(level.NSharpEdges(), 12);
  EXPECT_EQ(level.NNormals(), 0) << "normals are not recomputed";
}

TEST(AutoSharpEdges, AFinelyDividedCurveStaysSmoothAndOldSharpEdgesStay)
{
  ObjectData level;
  Sheet(level, 40);
  level.AddSharpEdge(0, 1);
  level.GetSelection()->SelectAll();
  AutoSharpEdges(level, 3.14159265f / 4);
  EXPECT_EQ(SharpSet(level), (std::set<std::pair<int32_t, int32_t>>{{0, 1}}));
}

TEST(MakeSharpEdges, EdgesBetweenSelectedPointsBecomeSharpAndSplitTheNormals)
{
  ObjectData level;
  Box(level);
  for (int32_t i : {0, 1, 2}) level.GetSelection()->SetPointWeight(i, 255);
  MakeSharpEdges(level);
  EXPECT_EQ(SharpSet(level), (std::set<std::pair<int32_t, int32_t>>{{0, 1}, {0, 2}}));
  EXPECT_GT(level.NNormals(), 0);
}

TEST(GetSmoothGroups, ACylinderWithSharpRimsHasItsMantleInBitZeroAndEachCapInBitOne)
{
  // An odd number of mantle faces: the two fronts around the mantle meet at an edge.
  ObjectData level;
  Cylinder(level, 11);
  AutoArray<uint32_t> groups;
  EXPECT_TRUE(GetSmoothGroups(level, groups));
  ASSERT_EQ(groups.Size(), 33);
  for (int32_t f = 0; f < 11; ++f) EXPECT_EQ(groups[f], 1u) << "mantle face " << f;
  for (int32_t f = 11; f < 33; ++f) EXPECT_EQ(groups[f], 2u) << "cap face " << f;
}

TEST(GetSmoothGroups, WhereTheFrontsMeetOnAFaceBothRimPointsAreReachedAndTheFaceStartsAGroup)
{
  // With an even count the last mantle face has both ends of its sharp rim edge at the
  // newest ring, so it stays out; the group it starts spreads over the mantle again.
  // Neighbouring mantle faces still share a bit, so the mantle shades smoothly.
  ObjectData level;
  Cylinder(level, 12);
  AutoArray<uint32_t> groups;
  GetSmoothGroups(level, groups);
  EXPECT_EQ(groups[0], 1u);
  EXPECT_EQ(groups[6], 2u);
  for (int32_t f = 0; f < 12; ++f) EXPECT_NE(groups[f] & groups[(f + 1) % 12], 0u) << "mantle faces " << f;
  for (int32_t f = 12; f < 36; ++f) EXPECT_EQ(groups[f], 4u) << "cap face " << f;
}

TEST(GetSmoothGroups, ABoxWithEverySharpEdgeGivesTouchingFacesDifferentBits)
{
  ObjectData level;
  Box(level);
  for (int32_t f = 0; f < 6; ++f)
    for (int32_t k = 0; k < 4; ++k) level.AddSharpEdge(level.Face(f).vs[k].point, level.Face(f).vs[(k + 1) % 4].point);
  AutoArray<uint32_t> groups;
  GetSmoothGroups(level, groups);
  for (int32_t f = 0; f < 6; ++f)
  {
    EXPECT_EQ(std::popcount(groups[f]), 1);
    for (int32_t g = 0; g < 6; ++g)
    {
      bool touch = false;
      for (int32_t k = 0; k < 4; ++k) touch |= FaceT(&level, g).ContainsPoint(level.Face(f).vs[k].point);
      if (f != g && touch)
      {
        EXPECT_NE(groups[f], groups[g]) << f << " and " << g;
      }
    }
  }
  EXPECT_EQ(groups[0], groups[1]) << "opposite faces share no point and may share a bit";
}

TEST(GetSmoothGroups, LinesAndPointFacesGetGroupsWithoutReadingPastTheNormals)
{
  ObjectData level;
  for (int32_t i = 0; i < 3; ++i) Point(level, float(i), 0, 0);
  Face(level, {0, 1});
  Face(level, {2});
  Face(level, {});
  AutoArray<uint32_t> groups;
  GetSmoothGroups(level, groups);
  for (int32_t f = 0; f < 3; ++f) EXPECT_NE(groups[f], 0u);
}

TEST(SmoothGroupsToSharpEdges, MasksWithoutACommonBitMakeTheSharedEdgeSharp)
{
  ObjectData level;
  Box(level);
  AutoArray<uint32_t> groups;
  SmoothGroupsToSharpEdges(level, groups); // no masks: all 0
  EXPECT_EQ(level.NSharpEdges(), 12);
  level.RemoveAllSharpEdges();
  for (uint32_t m : {1u, 1u, 3u, 2u, 4u, 4u}) groups.Add(m);
  SmoothGroupsToSharpEdges(level, groups);
  // Only face 2 (bits 0 and 1) shares a bit with its neighbours 0 and 1 (bit 0).
  EXPECT_EQ(level.NSharpEdges(), 10);
}

TEST(SharpEdgesFromNormals, OnlyEdgesWhoseNormalsDifferBecomeSharp)
{
  ObjectData level;
  Sheet(level, 2, 0.1f);
  level.AddSharpEdge(0, 4);
  for (int32_t i = 0; i < level.NFaces(); ++i)
    for (int32_t k = 0; k < 4; ++k) level.Face(i).vs[k].normal = level.Face(i).vs[k].point;
  for (int32_t i = 0; i < level.NPoints(); ++i) level.AddNormal(Vector3P(0, 0, 1));
  SharpEdgesFromNormals(level);
  EXPECT_EQ(level.NSharpEdges(), 0);

  // Face 0 gets a normal of its own at point 4 (the centre's neighbour on its edge with
  // face 1), 0.11 off in one component.
  int32_t own = level.AddNormal(Vector3P(0.11f, 0, 1));
  for (int32_t k = 0; k < 4; ++k)
    if (level.Face(0).vs[k].point == 4) level.Face(0).vs[k].normal = own;
  SharpEdgesFromNormals(level);
  EXPECT_EQ(SharpSet(level), (std::set<std::pair<int32_t, int32_t>>{{1, 4}, {3, 4}}));

  level.Face(3).vs[0].normal = 999; // not a normal of the level
  SharpEdgesFromNormals(level);
  EXPECT_EQ(level.NSharpEdges(), 4);
}

struct MaskCase
{
  const char *name;
  std::vector<uint32_t> masks;
  std::vector<uint8_t> selected;
  int32_t sharp;
};

class SelectedFacesMasks : public ::testing::TestWithParam<MaskCase>
{
};

// Two triangles sharing the edge 1 - 2, and a third beside the second one.
TEST_P(SelectedFacesMasks, EdgesOfSelectedFacesWithoutACommonBitBecomeSharp)
{
  ObjectData level;
  for (int32_t i = 0; i < 5; ++i) Point(level, float(i % 2), float(i / 2), 0);
  Face(level, {0, 1, 2});
  Face(level, {2, 1, 3});
  Face(level, {2, 3, 4});
  for (int32_t f = 0; f < 3; ++f) level.GetSelection()->SetFaceFlag(f, GetParam().selected[f]);
  SelectedFacesSmoothingToSharpEdges(GetParam().masks, level);
  EXPECT_EQ(level.NSharpEdges(), GetParam().sharp);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SelectedFacesMasks,
    ::testing::Values(MaskCase{"differentBits", {1, 2}, {1, 1, 0}, 1}, MaskCase{"commonBit", {3, 2}, {1, 1, 0}, 0},
                      MaskCase{"zeroMask", {0, 2}, {1, 1, 0}, 3}, MaskCase{"unselectedMiddle", {1, 1}, {1, 0, 1}, 0},
                      MaskCase{"tooFewMasks", {0}, {1, 1, 1}, 3}, MaskCase{"noMasks", {}, {1, 1, 1}, 0}),
    [](const auto &info) { return std::string(info.param.name); });
