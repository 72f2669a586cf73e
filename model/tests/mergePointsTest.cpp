#include "levelBuilder.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <limits>
#include <random>
#include <vector>

TEST(MergePoints, JoinsTwoNearPointsAtTheirMassCentre)
{
  ObjectData level;
  AddPoint(level, 0, 0, 0);
  AddPoint(level, 0.005f, 0, 0);
  AddPoint(level, 5, 0, 0);
  level.Mass()[0] = 1;
  level.Mass()[1] = 3;
  ObjectData massless(level);
  massless.Mass()[0] = massless.Mass()[1] = 0;

  level.MergePoints(false, nullptr, 0.01);
  ASSERT_EQ(level.NPoints(), 2);
  EXPECT_FLOAT_EQ(level.Point(0).x, 0.00375f);
  EXPECT_EQ(level.Mass()[0], 4);
  EXPECT_EQ(level.Point(1).x, 5);

  massless.MergePoints(false, nullptr, 0.01);
  ASSERT_EQ(massless.NPoints(), 2);
  EXPECT_FLOAT_EQ(massless.Point(0).x, 0.0025f) << "without mass they meet halfway";
  EXPECT_EQ(massless.Mass()[0], 0);
}

TEST(MergePoints, PointsWithDifferentFlagsNeverJoin)
{
  ObjectData level;
  AddPoint(level, 0, 0, 0, 1);
  AddPoint(level, 0.005f, 0, 0, 2);
  level.MergePoints(false, nullptr, 0.01);
  EXPECT_EQ(level.NPoints(), 2);
}

TEST(MergePoints, OnlySelectedPointsTakePart)
{
  ObjectData level;
  for (int i = 0; i < 4; ++i) AddPoint(level, float(i / 2) * 10, 0, 0.001f * float(i));
  level.GetSelection()->SetPointSelected(0, true);
  level.GetSelection()->SetPointSelected(1, true);
  level.MergePoints(true, nullptr, 0.01);
  EXPECT_EQ(level.NPoints(), 3);
}

TEST(MergePoints, FacesLoseJoinedVerticesOrGo)
{
  ObjectData level;
  AddPoint(level, 0, 0, 0);
  AddPoint(level, 1, 0, 0);
  AddPoint(level, 1, 1, 0);
  AddPoint(level, 1.001f, 1, 0);
  AddPoint(level, 5, 5, 5);
  AddFace(level, {0, 1, 2, 3});
  AddFace(level, {2, 3, 4});
  AddFace(level, {0, 1, 4});
  level.AddSharpEdge(3, 4);
  level.MergePoints(false, nullptr, 0.01);
  ASSERT_EQ(level.NPoints(), 4);
  ASSERT_EQ(level.NFaces(), 2) << "the triangle that lost a vertex is gone";
  EXPECT_EQ(level.Face(0).n, 3) << "the quad became a triangle";
  EXPECT_EQ(level.Face(0).vs[2].point, 2);
  ASSERT_EQ(level.NSharpEdges(), 1);
  EXPECT_EQ(level.GetSharpEdge(0).a, 2);
  EXPECT_EQ(level.GetSharpEdge(0).b, 3);
}

TEST(MergePoints, NamedWeightsAverageAndLocksSpread)
{
  ObjectData level;
  AddPoint(level, 0, 0, 0);
  AddPoint(level, 0.001f, 0, 0);
  Selection sel(&level);
  sel.SetPointWeight(0, 255);
  sel.SetPointWeight(1, 100);
  level.SaveNamedSel("w", &sel);
  level.GetLocked()->SetPointSelected(1, true);
  level.GetHidden()->SetPointSelected(0, true);
  level.MergePoints(false, nullptr, 0.01);
  ASSERT_EQ(level.NPoints(), 1);
  EXPECT_EQ(level.GetNamedSelByName("w")->PointWeight(0), 178) << "177.5 rounds to 178";
  EXPECT_TRUE(level.GetLocked()->PointSelected(0));
  EXPECT_FALSE(level.GetHidden()->PointSelected(0));
}

TEST(MergePoints, CoincidentPointsAreJoinedWithoutDividingByZero)
{
  ObjectData level;
  for (int i = 0; i < 5; ++i) AddPoint(level, 1e30f, -2, 3);
  level.MergePoints(false, nullptr, 0.01);
  ASSERT_EQ(level.NPoints(), 1);
  EXPECT_EQ(level.Point(0).Position(), Vector3P(1e30f, -2, 3));
}

TEST(MergePoints, PointsThatAreNotNumbersEndThePasses)
{
  ObjectData level;
  float nan = std::numeric_limits<float>::quiet_NaN();
  for (int i = 0; i < 40; ++i) AddPoint(level, nan, 0, 0);
  AddPoint(level, 0, 0, 0);
  AddPoint(level, 0, 0, 0.001f);
  level.MergePoints(false, nullptr, 0.01);
  EXPECT_EQ(level.NPoints(), 41);
}

TEST(MergePoints, ClustersFarApartBecomeOnePointEach)
{
  // Clusters of radius 0.001 on a grid of spacing 1, joined at distance 0.1: the grid's
  // cells and the adaptive subdivision must find every pair, as an all-pairs search does.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> jitter(-0.001f, 0.001f);
  std::uniform_int_distribution<int> size(1, 12);
  ObjectData level;
  int clusters = 0;
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 10; ++y)
    {
      ++clusters;
      int n = size(random);
      for (int i = 0; i < n; ++i) AddPoint(level, float(x) + jitter(random), float(y) + jitter(random), jitter(random));
    }
  double total = level.NPoints();
  for (int i = 0; i < level.NPoints(); ++i) level.Mass()[i] = 1;
  level.MergePoints(false, nullptr, 0.1);
  EXPECT_EQ(level.NPoints(), clusters);
  EXPECT_DOUBLE_EQ(level.GetTotalMass(), total) << "the mass is kept";
  for (int i = 0; i < level.NPoints(); ++i)
    for (int j = i + 1; j < level.NPoints(); ++j)
      ASSERT_GT((level.Point(i) - level.Point(j)).SquareSize(), 0.01f);
}

namespace
{
// The joining of near points as the passes are described, step by step, over positions
// alone (masses 0, so each join meets halfway): every pass builds an ordered map of cells,
// looks at the 27 cells around each point, joins every cell's partner into it in key
// order, and picks the next subdivision; the passes go on while one joins something or
// the subdivision is above 1. Returns false when the passes did not end.
bool LiteralJoin(std::vector<Vector3P> &positions, double distance, std::vector<int> &map)
{
  const int n = int(positions.size());
  map.resize(size_t(n));
  for (int i = 0; i < n; ++i) map[size_t(i)] = i;
  Vector3P min(1e30f, 1e30f, 1e30f), max(-1e30f, -1e30f, -1e30f);
  for (const Vector3P &p : positions) p.CheckMinMax(min, max);
  double dx = double(max.x) - min.x, dy = double(max.y) - min.y, dz = double(max.z) - min.z;
  double d = std::min(distance, 1.5 * std::sqrt(dx * dx + dy * dy + dz * dz)), d2 = d * d;
  static const int offsets[27][3] = {
      {0, 0, 0},   {0, 1, 0},   {0, -1, 0},  {1, 0, 0},   {-1, 0, 0},  {0, 0, 1},   {0, 0, -1},
      {0, 1, 1},   {0, -1, 1},  {1, 0, 1},   {-1, 0, 1},  {0, 1, -1},  {0, -1, -1}, {1, 0, -1},
      {-1, 0, -1}, {-1, 1, 0},  {1, 1, 0},   {-1, -1, 0}, {1, -1, 0},  {-1, 1, 1},  {1, 1, 1},
      {-1, -1, 1}, {1, -1, 1},  {1, -1, -1}, {-1, 1, -1}, {1, 1, -1},  {-1, -1, -1}};
  struct Cell
  {
    int point, partner = -1;
    float partnerDistance = 3.4028235e38f;
  };
  int s = 1;
  for (int pass = 0; pass < 10000; ++pass)
  {
    double c = d / s;
    std::map<std::array<int64_t, 3>, Cell> tree;
    int inPass = 0, joined = 0;
    for (int i = 0; i < n; ++i)
    {
      if (map[size_t(i)] != i) continue;
      ++inPass;
      const Vector3P &p = positions[size_t(i)];
      std::array<int64_t, 3> key = {int64_t(std::floor(p.x / c)), int64_t(std::floor(p.y / c)), int64_t(std::floor(p.z / c))};
      Cell *best = nullptr;
      float bestDistance = 3.4028235e38f;
      for (const auto &o : offsets)
      {
        auto found = tree.find({key[0] + o[0], key[1] + o[1], key[2] + o[2]});
        if (found == tree.end()) continue;
        float e = (positions[size_t(found->second.point)] - p).SquareSize();
        if (e < d2 && e < found->second.partnerDistance && e < bestDistance) best = &found->second, bestDistance = e;
      }
      if (best)
        best->partner = i, best->partnerDistance = bestDistance;
      else if (!tree.count(key))
        tree.emplace(key, Cell{i});
    }
    for (auto &entry : tree)
    {
      Cell &cell = entry.second;
      if (cell.partner < 0) continue;
      const Vector3P &q = positions[size_t(cell.partner)], &r = positions[size_t(cell.point)];
      positions[size_t(cell.point)] =
          Vector3P((1 * q.x + 1 * r.x) / 2.0f, (1 * q.y + 1 * r.y) / 2.0f, (1 * q.z + 1 * r.z) / 2.0f);
      map[size_t(cell.partner)] = cell.point;
      ++joined;
    }
    if (int64_t(tree.size()) * 8 < inPass)
      ++s;
    else if (s > 1)
      --s;
    if (joined == 0 && s <= 1) return true;
  }
  return false;
}
} // namespace

// Points hidden behind a far point of their cell are joined in finer cells, also when the
// pass that hid them joined nothing: on dense clusters and on scattered points the passes
// join what the passes as described join, point for point.
TEST(MergePoints, JoinsWhatThePassesAsDescribedJoin)
{
  std::mt19937 random(11);
  std::uniform_real_distribution<float> unit(0, 1), tight(-0.01f, 0.01f);
  for (int round = 0; round < 60; ++round)
  {
    ObjectData level;
    const int groups = 1 + round % 5;
    for (int g = 0; g < groups; ++g)
    {
      // A point in one corner of a unit cell, and a tight cluster in the far corner of
      // the same cell, more than the distance 1 from it.
      float bx = float(3 * g), by = float(round % 3), bz = 0;
      AddPoint(level, bx + 0.02f, by + 0.02f, bz + 0.02f);
      int cluster = 2 + int(unit(random) * 12);
      for (int k = 0; k < cluster; ++k)
        AddPoint(level, bx + 0.95f + tight(random), by + 0.95f + tight(random), bz + 0.95f + tight(random));
    }
    int scattered = round % 4 == 0 ? 0 : int(unit(random) * 30);
    for (int k = 0; k < scattered; ++k) AddPoint(level, unit(random) * 16, unit(random) * 4, unit(random) * 2);

    std::vector<Vector3P> positions;
    for (int i = 0; i < level.NPoints(); ++i) positions.push_back(level.Point(i).Position());
    std::vector<int> map;
    ASSERT_TRUE(LiteralJoin(positions, 1.0, map)) << "round " << round;
    std::vector<Vector3P> expected;
    for (int i = 0; i < int(positions.size()); ++i)
      if (map[size_t(i)] == i) expected.push_back(positions[size_t(i)]);

    level.MergePoints(false, nullptr, 1.0);
    ASSERT_EQ(level.NPoints(), int(expected.size())) << "round " << round;
    for (int i = 0; i < level.NPoints(); ++i)
      ASSERT_EQ(level.Point(i).Position(), expected[size_t(i)]) << "round " << round << " point " << i;
  }
}
