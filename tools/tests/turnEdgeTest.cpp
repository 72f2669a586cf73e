// Edge turning: a square's diagonal turns and turns back, and the failures (no shared
// edge near the ray, a turn that would repeat a point) leave the level with a beep.
#include "tools/retopo/turnEdge.hpp"
#include "tools/tests/retopoFixtures.hpp"

#include "platform/beep.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace
{
// Two selected triangles over the unit square, sharing the diagonal 0-2.
void Square(ObjectData &level)
{
  BuildLevel(level, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
  SetSel(*level.GetSelection(), "", "##");
}

// The faces as sets of points, in face order.
std::vector<std::set<int32_t>> Triangles(const ObjectData &level)
{
  std::vector<std::set<int32_t>> out;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    std::set<int32_t> points;
    for (int32_t k = 0; k < level.Face(f).n; ++k) points.insert(level.Face(f).vs[k].point);
    out.push_back(points);
  }
  return out;
}

const Vector3P Down(0, 0, -1);

TEST(TurnEdge, TheSquaresDiagonalTurnsAndTurnsBack)
{
  LODObject model;
  ObjectData &level = *model.Active();
  Square(level);
  FaceT(&level, 1).SetUV(2, 0.25f, 0.75f);
  ASSERT_EQ(TurnEdge(level, {0.5f, 0.5f, 5}, Down), 0);
  EXPECT_EQ(Triangles(level), (std::vector<std::set<int32_t>>{{1, 2, 3}, {0, 1, 3}}));
  EXPECT_EQ(level.Face(0).vs[0].point, 3);
  FaceT moved(&level, 0);
  EXPECT_FLOAT_EQ(moved.GetU(0), 0.25f) << "the vertex brings its coordinates";
  EXPECT_FLOAT_EQ(moved.GetV(0), 0.75f);
  for (int32_t f = 0; f < 2; ++f)
  {
    Vector3P n;
    FaceT(&level, f).CalculateRawNormal(n);
    EXPECT_GT(n.z, 0) << "face " << f << " keeps its side";
  }
  ASSERT_EQ(TurnEdge(level, {0.5f, 0.5f, 5}, Down), 0);
  std::vector<std::set<int32_t>> back = Triangles(level);
  std::sort(back.begin(), back.end());
  EXPECT_EQ(back, (std::vector<std::set<int32_t>>{{0, 1, 2}, {0, 2, 3}}));
}

TEST(TurnEdge, ARayNearestAnOpenEdgeOrMissingEveryEdgeGivesMinusOne)
{
  LODObject model;
  ObjectData &level = *model.Active();
  Square(level);
  std::string before = LevelText(level);
  EXPECT_EQ(TurnEdge(level, {0.5f, -0.1f, 5}, Down), -1) << "the open edge 0-1 is nearest";
  EXPECT_EQ(TurnEdge(level, {5, 5, 5}, Down), -1) << "no edge's closest point lies on the edge";
  SetSel(*level.GetSelection(), "", "#.");
  EXPECT_EQ(TurnEdge(level, {0.5f, 0.5f, 5}, Down), -1) << "the other face is not selected";
  EXPECT_EQ(LevelText(level), before);
}

TEST(TurnEdge, ATurnThatWouldRepeatAPointBeepsAndChangesNothing)
{
  LODObject model;
  ObjectData &level = *model.Active();
  // Two triangles back to back over the same three points.
  BuildLevel(level, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {1, 0, 2}});
  SetSel(*level.GetSelection(), "", "##");
  std::string before = LevelText(level);
  const float origin[4] = {0.5f, -0.01f, 5, 1}, direction[4] = {0, 0, -1, 0};
  CITurnEdge command(origin, direction);
  EXPECT_FALSE(command.IsRecordable());
  EXPECT_EQ(command.GetMacroTypeId(), -1);
  int32_t beeps = Platform::WarningBeepCount();
  EXPECT_EQ(command.Execute(&model), -1);
  EXPECT_EQ(Platform::WarningBeepCount(), beeps + 1);
  EXPECT_EQ(LevelText(level), before);
}
} // namespace
