// Convexity repair: a convex closed mesh flips nothing, a concave pair is flipped once,
// a lowered bound stops the run with valid faces, and the non-convex points are found.
#include "tools/retopo/convexVolume.hpp"
#include "tools/retopo/makeConvex.hpp"
#include "tools/tests/retopoFixtures.hpp"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Two selected triangles over a square whose corner 2 is bent down behind the first:
// f (0, 1, 3) faces +z, g (1, 2, 3) shares its edge 1-3.
void ConcavePair(ObjectData &level)
{
  BuildLevel(level, {{0, 0, 0}, {1, 0, 0}, {1, 1, -0.5f}, {0, 1, 0}}, {{0, 1, 3}, {1, 2, 3}});
  SetSel(*level.GetSelection(), "", "##");
}

bool FacesValid(const ObjectData &level)
{
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    const FaceRecord &face = level.Face(f);
    if (face.n != 3 && face.n != 4) return false;
    std::set<int32_t> points;
    for (int32_t k = 0; k < face.n; ++k)
    {
      if (face.vs[k].point < 0 || face.vs[k].point >= level.NPoints()) return false;
      points.insert(face.vs[k].point);
    }
    if (int32_t(points.size()) != face.n) return false;
  }
  return true;
}

TEST(MakeConvex, AConvexClosedMeshFlipsNothing)
{
  LODObject model;
  ObjectData &level = *model.Active();
  for (int32_t i = 0; i < 8; ++i) BuildLevel(level, {{float(i & 1), float(i >> 1 & 1), float(i >> 2 & 1)}}, {});
  for (int32_t p = 0; p < 8; ++p) level.GetSelection()->SetPointWeight(p, 255);
  CreateConvexVolume(level);
  ASSERT_EQ(level.NFaces(), 6);
  // An isolated point goes too.
  BuildLevel(level, {{7, 7, 7}}, {});
  EXPECT_EQ(MakeConvex(level), 1);
  EXPECT_EQ(level.NPoints(), 8);
  EXPECT_EQ(level.NFaces(), 6);
  for (int32_t f = 0; f < 6; ++f) EXPECT_EQ(level.Face(f).n, 4);
}

TEST(MakeConvex, AConcavePairIsFlippedOntoTheOtherDiagonal)
{
  LODObject model;
  ObjectData &level = *model.Active();
  ConcavePair(level);
  EXPECT_EQ(MakeConvex(level), 2) << "one pass flips, the next finds nothing";
  ASSERT_TRUE(FacesValid(level));
  if (level.NFaces() == 2)
  {
    // Both triangles now hold the diagonal 0-2.
    for (int32_t f = 0; f < 2; ++f)
    {
      FaceT face(&level, f);
      EXPECT_TRUE(face.ContainsPoint(0) && face.ContainsPoint(2)) << "face " << f;
    }
  }
  else
  {
    ASSERT_EQ(level.NFaces(), 1) << "or joined into one quad";
    EXPECT_EQ(level.Face(0).n, 4);
  }
}

TEST(MakeConvex, TheLoweredBoundStopsARunWithValidFaces)
{
  LODObject model;
  ObjectData &level = *model.Active();
  ConcavePair(level);
  EXPECT_EQ(MakeConvex(level, 1), 1);
  EXPECT_TRUE(FacesValid(level));
  EXPECT_EQ(level.NPoints(), 4);
}

TEST(MakeConvex, FindNonConvexPointsSelectsThePointsOfTheConcaveEdge)
{
  LODObject model;
  ObjectData &level = *model.Active();
  ConcavePair(level);
  CIFindNonConvexPoints find;
  EXPECT_FALSE(find.IsRecordable());
  EXPECT_EQ(find.Execute(&model), 0);
  EXPECT_GT(level.GetSelection()->NPoints(), 0);
  EXPECT_FALSE(CIMakeConvex().IsRecordable());
}
} // namespace
