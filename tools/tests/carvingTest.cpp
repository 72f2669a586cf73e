// Carving on small levels: a tool quad across a target quad, a corner touch, hidden and
// selected faces, a parallel tool, faces that cannot take part, the command's record, and
// the box test against the plain scan on random levels.
#include "tools/retopo/carving.hpp"
#include "tools/tests/retopoFixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>

namespace
{
// A 2 x 2 target quad in z = 0 (face 0, points 0-3) and a tool quad (face 1, selected).
void TargetAndTool(ObjectData &level, std::initializer_list<Vector3P> tool)
{
  BuildLevel(level, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {{0, 1, 2, 3}});
  int32_t base = level.NPoints();
  int32_t p = level.ReservePoints(4);
  for (const Vector3P &v : tool) level.Point(p++).SetPosition(v);
  BuildLevel(level, {}, {{base, base + 1, base + 2, base + 3}});
  level.GetSelection()->SetFaceFlagRaw(1, 1);
}

bool HasPoint(const ObjectData &level, const Vector3P &v)
{
  for (int32_t i = 0; i < level.NPoints(); ++i)
    if (level.Point(i).Distance(v) < 1e-5f) return true;
  return false;
}

TEST(Carving, ToolAcrossTheMiddleFansTheStartThenCutsTheSlotAndTheAppendedTriangles)
{
  LODObject model;
  ObjectData &level = *model.Active();
  // A vertical tool in x = 1 reaching from y = 0.5 to y = 1.5: the common segment lies
  // inside the target.
  TargetAndTool(level, {{1, 0.5f, -1}, {1, 1.5f, -1}, {1, 1.5f, 1}, {1, 0.5f, 1}});
  level.Face(0).texture.SetBanked(RString("wall.paa"));
  Carve(level);
  // The start point (one end of the segment) makes 4 triangles; the end cut then splits
  // the one of them that holds the other end.
  ASSERT_TRUE(HasPoint(level, {1, 0.5f, 0}));
  ASSERT_TRUE(HasPoint(level, {1, 1.5f, 0}));
  EXPECT_EQ(level.Face(0).n, 3);
  EXPECT_STREQ(level.Face(0).texture.GetRString().Data(), "wall.paa") << "the slot keeps its texture";
  int32_t triangles = 0;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (f == 1) continue;
    EXPECT_EQ(level.Face(f).n, 3);
    if (f > 1) { EXPECT_TRUE(level.Face(f).texture.GetRString().IsEmpty()) << "appended faces are untextured"; }
    EXPECT_FALSE(level.GetSelection()->FaceSelected(f));
    Vector3P n;
    FaceT(&level, f).CalculateRawNormal(n);
    EXPECT_GE(n.z, 0) << "face " << f << " keeps the target's side";
    ++triangles;
  }
  EXPECT_GE(triangles, 6);
  Selection tool(&level);
  tool.Validate();
  tool.SetFaceFlagRaw(1, 1);
  EXPECT_NEAR(AreaOfFaces(level, &tool), 4.0, 1e-4) << "the fan covers the target";
  EXPECT_EQ(level.Face(1).n, 4) << "the tool stays as it was";
}

struct NoCutCase
{
  const char *name;
  Vector3P tool[4];
};

class CarvingNoCut : public testing::TestWithParam<NoCutCase>
{
};

TEST_P(CarvingNoCut, InsertsNothing)
{
  LODObject model;
  ObjectData &level = *model.Active();
  const NoCutCase &c = GetParam();
  TargetAndTool(level, {c.tool[0], c.tool[1], c.tool[2], c.tool[3]});
  std::string before = LevelText(level);
  Carve(level);
  EXPECT_EQ(LevelText(level), before);
}

const float Nan = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Cases, CarvingNoCut,
    testing::Values(
        // Through the corner (0, 0) only, along the line x + y = 0.
        NoCutCase{"CornerTouch", {{-1, 1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, 1, 1}}},
        NoCutCase{"Parallel", {{0, 0, 0.5f}, {2, 0, 0.5f}, {2, 2, 0.5f}, {0, 2, 0.5f}}},
        NoCutCase{"Coplanar", {{0.5f, 0.5f, 0}, {1.5f, 0.5f, 0}, {1.5f, 1.5f, 0}, {0.5f, 1.5f, 0}}},
        NoCutCase{"Beside", {{3, 0.5f, -1}, {3, 1.5f, -1}, {3, 1.5f, 1}, {3, 0.5f, 1}}},
        NoCutCase{"NotFinite", {{1, 0.5f, -1}, {1, 1.5f, -1}, {1, 1.5f, Nan}, {1, 0.5f, 1}}}),
    [](const testing::TestParamInfo<NoCutCase> &info) { return std::string(info.param.name); });

TEST(Carving, HiddenAndSelectedFacesAreNeverCut)
{
  LODObject model;
  ObjectData &level = *model.Active();
  TargetAndTool(level, {{1, 0.5f, -1}, {1, 1.5f, -1}, {1, 1.5f, 1}, {1, 0.5f, 1}});
  // A second selected face across the first tool, and the target hidden.
  BuildLevel(level, {{0, 1, -1}, {2, 1, -1}, {2, 1, 1}, {0, 1, 1}}, {{8, 9, 10, 11}});
  level.GetSelection()->SetFaceFlagRaw(2, 1);
  level.GetHidden()->SetFaceFlagRaw(0, 1);
  std::string before = LevelText(level);
  Carve(level);
  EXPECT_EQ(LevelText(level), before);
}

TEST(Carving, AFaceOfFivePointsOrABrokenIndexTakesNoPart)
{
  LODObject model;
  ObjectData &level = *model.Active();
  TargetAndTool(level, {{1, 0.5f, -1}, {1, 1.5f, -1}, {1, 1.5f, 1}, {1, 0.5f, 1}});
  level.Face(0).vs[2].point = 99;
  std::string before = LevelText(level);
  Carve(level);
  EXPECT_EQ(LevelText(level), before);
  level.Face(0).vs[2].point = 2;
  level.Face(0).n = 2;
  before = LevelText(level);
  Carve(level);
  EXPECT_EQ(LevelText(level), before);
}

TEST(Carving, CommandRecordIsEmptyAndReadsBack)
{
  CICarving command;
  EXPECT_EQ(command.GetMacroTypeId(), 40);
  EXPECT_TRUE(command.IsRecordable());
  EXPECT_TRUE(command.MarksModelChanged());
  std::ostringstream out;
  command.Save(out);
  EXPECT_TRUE(out.str().empty());
  std::istringstream in("");
  std::unique_ptr<CICommand> back(CICarving::CreateFromStream(in));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetMacroTypeId(), 40);

  LODObject model;
  TargetAndTool(*model.Active(), {{1, 0.5f, -1}, {1, 1.5f, -1}, {1, 1.5f, 1}, {1, 0.5f, 1}});
  EXPECT_EQ(back->Execute(&model), 0);
  EXPECT_GT(model.Active()->NFaces(), 2);
}

// Random triangles and flat convex quads in a box, a few of them tools: the box test must
// not change what the plain scan makes.
TEST(Carving, BoxTestGivesThePlainScansLevel)
{
  std::mt19937 random(48);
  std::uniform_real_distribution<float> coord(0, 10);
  std::uniform_real_distribution<float> offset(-1.5f, 1.5f);
  for (int32_t round = 0; round < 20; ++round)
  {
    LODObject model;
    ObjectData &level = *model.Active();
    for (int32_t f = 0; f < 60; ++f)
    {
      Vector3P c(coord(random), coord(random), coord(random));
      // Quads are parallelograms: a twisted quad's edge planes do not bound it, and
      // the plain scan can then cut outside the tool, which the box test prevents.
      int32_t n = f % 3 == 0 ? 4 : 3;
      int32_t p = level.ReservePoints(n);
      Vector3P u(offset(random), offset(random), offset(random));
      Vector3P v(offset(random), offset(random), offset(random));
      level.Point(p).SetPosition(c);
      level.Point(p + 1).SetPosition(c + u);
      level.Point(p + 2).SetPosition(n == 4 ? c + u + v : c + v);
      if (n == 4) level.Point(p + 3).SetPosition(c + v);
      int32_t g = level.NewFace();
      level.Face(g).n = n;
      for (int32_t k = 0; k < n; ++k) level.Face(g).vs[k].point = p + k;
      if (f % 7 == 0) level.GetSelection()->SetFaceFlagRaw(g, 1);
      if (f % 11 == 5) level.GetHidden()->SetFaceFlagRaw(g, 1);
    }
    ObjectData plain(level);
    Carve(level, true);
    Carve(plain, false);
    ASSERT_EQ(LevelText(level), LevelText(plain)) << "round " << round;
    if (round == 0) { EXPECT_GT(level.NFaces(), 60) << "the random level has cuts"; }
  }
}
} // namespace
