// Point removal with refilling: a flat fan's centre gives way to triangles over the same
// hexagon, and the command's record carries nothing.
#include "tools/retopo/removePoints.hpp"
#include "tools/tests/retopoFixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace
{
// The centre (point 0) of six triangles over a regular hexagon (points 1 to 6) in z = 0,
// each (centre, i, i + 1) counter-clockwise.
void Fan(ObjectData &level)
{
  BuildLevel(level, {{0, 0, 0}}, {});
  for (int32_t i = 0; i < 6; ++i)
  {
    double angle = 3.14159265358979 / 3 * i;
    BuildLevel(level, {{float(std::cos(angle)), float(std::sin(angle)), 0}}, {});
  }
  for (int32_t i = 0; i < 6; ++i) BuildLevel(level, {}, {{0, 1 + i, 1 + (i + 1) % 6}});
  for (int32_t f = 0; f < 6; ++f)
  {
    FaceT face(&level, f);
    for (int32_t k = 0; k < 3; ++k) face.SetUV(k, float(level.Face(f).vs[k].point), 0.5f);
    level.Face(f).texture.SetBanked(RString("fan.paa"));
  }
}

TEST(RemovePoints, TheCentreOfAFlatFanLeavesFourTrianglesOverTheSameHexagon)
{
  LODObject model;
  ObjectData &level = *model.Active();
  Fan(level);
  double area = AreaOfFaces(level);
  SetSel(*level.GetSelection(), "#", "");
  RemovePointsTriangulate(level);
  ASSERT_EQ(level.NPoints(), 6);
  ASSERT_EQ(level.NFaces(), 4);
  EXPECT_NEAR(AreaOfFaces(level), area, 1e-5);
  for (int32_t f = 0; f < 4; ++f)
  {
    ASSERT_EQ(level.Face(f).n, 3);
    Vector3P n;
    FaceT face(&level, f);
    face.CalculateRawNormal(n);
    EXPECT_GT(n.z, 0) << "face " << f << " keeps the fan's side";
    EXPECT_STREQ(level.Face(f).texture.GetRString().Data(), "fan.paa");
    // Each vertex brings its coordinates from its own old face: u was the old index.
    for (int32_t k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(face.GetU(k), float(level.Face(f).vs[k].point + 1));
  }
}

TEST(RemovePoints, UnselectedPointsStayAndEveryLaterSelectedPointGoesToo)
{
  LODObject model;
  ObjectData &level = *model.Active();
  Fan(level);
  // The centre and one corner: the corner's ring is then open.
  SetSel(*level.GetSelection(), "#......", "");
  level.GetSelection()->SetPointWeight(4, 255);
  RemovePointsTriangulate(level);
  EXPECT_EQ(level.NPoints(), 5);
  EXPECT_EQ(level.GetSelection()->NPoints(), 0);
  for (int32_t f = 0; f < level.NFaces(); ++f)
    for (int32_t k = 0; k < level.Face(f).n; ++k) EXPECT_LT(level.Face(f).vs[k].point, 5);
}

TEST(RemovePoints, APointWhoseRingCannotBeOrderedGoesWithItsFacesAndLeavesTheGap)
{
  LODObject model;
  ObjectData &level = *model.Active();
  // Point 6 with five faces whose other points chain 2-3, 5-3, 1-2, 3-0 and 2-0: points 2
  // and 3 each begin two of them.
  BuildLevel(level, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 2, 0}, {-1, 2, 0}, {0.5f, 0.5f, 1}},
             {{6, 2, 3}, {6, 5, 3}, {6, 1, 2}, {6, 3, 0}, {6, 2, 0}});
  level.GetSelection()->SetPointWeight(6, 255);
  RemovePointsTriangulate(level);
  EXPECT_EQ(level.NPoints(), 6);
  EXPECT_EQ(level.NFaces(), 0);
}

TEST(RemovePoints, RecordedUnderMinusOneWithNothingAfterIt)
{
  CIDeletePointsTriangulate command;
  EXPECT_TRUE(command.IsRecordable());
  EXPECT_EQ(command.GetMacroTypeId(), -1);
  std::ostringstream out;
  command.Save(out);
  EXPECT_TRUE(out.str().empty());
}
} // namespace
