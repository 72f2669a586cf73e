// Every retopology tool on random small levels with shared, repeated and degenerate faces
// and random selections: each leaves faces of 3 or 4 points that name points of the level
// (the sanitizers watch the memory on the way).
#include "tools/retopo/retopoCommands.hpp"
#include "tools/tests/retopoFixtures.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace
{
// Fills an empty level with 12 points, 16 faces and a selection. Faces and selection use indices 0
// to 11 without adding the first reserved index, so a level that already held points would get
// faces on the wrong ones.
void RandomLevel(ObjectData &level, std::mt19937 &random)
{
  // Only 4 x 4 x 4 = 64 positions exist, x and y from 0 to 3 and z from 0 to 1.5, so points can
  // coincide or line up and leave faces without area.
  std::uniform_int_distribution<int32_t> coordinate(0, 3);
  int32_t points = 12;
  int32_t first = level.ReservePoints(points);
  for (int32_t i = 0; i < points; ++i)
    level.Point(first + i).SetPosition(
        Vector3P(float(coordinate(random)), float(coordinate(random)), float(coordinate(random)) * 0.5f));
  std::uniform_int_distribution<int32_t> point(0, points - 1);
  for (int32_t f = 0; f < 16; ++f)
  {
    int32_t g = level.NewFace();
    FaceRecord &face = level.Face(g);
    face.n = random() % 2 ? 3 : 4;
    // Corners are drawn independently, so one face may name a point twice, as in 3, 7, 3.
    for (int32_t k = 0; k < face.n; ++k) face.vs[k].point = point(random);
  }
  Selection &selection = *level.GetSelection();
  selection.Validate();
  for (int32_t i = 0; i < points; ++i)
    if (random() % 3 == 0) selection.SetPointWeight(i, 255);
  for (int32_t f = 0; f < level.NFaces(); ++f)
    if (random() % 2 == 0) selection.SetFaceFlagRaw(f, 1);
}

void ExpectSound(const ObjectData &level, const char *tool, int32_t round)
{
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    const FaceRecord &face = level.Face(f);
    ASSERT_TRUE(face.n == 3 || face.n == 4) << tool << " round " << round << " face " << f;
    // The cast folds both bounds into one test: an index of -1 becomes 4294967295 and fails like
    // one past the end.
    for (int32_t k = 0; k < face.n; ++k)
      ASSERT_LT(uint32_t(face.vs[k].point), uint32_t(level.NPoints())) << tool << " round " << round;
  }
}

TEST(RetopoRandom, EveryToolLeavesSoundFaces)
{
  SplitHoleParams hole;
  hole.mode = SplitHoleMode::Hole;
  hole.points = 7;
  SplitHoleParams split;
  split.direction = 2;
  const std::pair<const char *, std::function<void(ObjectData &)>> tools[] = {
      {"carve", [](ObjectData &level) { Carve(level); }},
      {"convex volume", [](ObjectData &level) { CreateConvexVolume(level); }},
      {"make convex", [](ObjectData &level) { MakeConvex(level); }},
      {"split", [&](ObjectData &level) { SplitHole(level, split); }},
      {"hole", [&](ObjectData &level) { SplitHole(level, hole); }},
      {"remove", [](ObjectData &level) { RemovePointsTriangulate(level); }},
      {"turn", [](ObjectData &level) { TurnEdge(level, Vector3P(1, 1, 5), Vector3P(0.1f, 0.2f, -1)); }},
  };
  for (const auto &[name, run] : tools)
    for (int32_t round = 0; round < 40; ++round)
    {
      // The seed depends on the round alone, so each tool meets the same 40 levels and the round
      // in a failure message is enough to build its level again.
      std::mt19937 random(uint32_t(round * 7 + 1));
      LODObject model;
      ObjectData &level = *model.Active();
      RandomLevel(level, random);
      run(level);
      ExpectSound(level, name, round);
    }
}
} // namespace
