// The fast forms of the topology tools against the plain transcriptions, on random
// levels: points on a coarse grid (coincident, collinear and coplanar points are
// common), faces of two to four points, random selections, and closed solids with holes.
#include "geometry/tests/literalTopology.hpp"
#include "geometry/tests/meshFixtures.hpp"
#include "geometry/topology/closeTopology.hpp"
#include "geometry/topology/convexHull.hpp"
#include "geometry/topology/convexity.hpp"
#include "geometry/topology/faceAdjacency.hpp"
#include "geometry/topology/sharpEdges.hpp"

#include <gtest/gtest.h>

#include <functional>

using namespace MeshFixtures;

namespace
{
using Tool = std::function<void(ObjectData &)>;

void Compare(const ObjectData &level, const Tool &fast, const Tool &literal, uint32_t seed)
{
  ObjectData a(level), b(level);
  fast(a);
  literal(b);
  SCOPED_TRACE(::testing::Message() << "seed " << seed);
  ExpectSameLevel(a, b);
}

// A closed solid or two, some faces dropped or flipped, the points jittered.
void HoledLevel(ObjectData &level, std::mt19937 &random)
{
  std::uniform_int_distribution<int32_t> kind(0, 2), coin(0, 5);
  std::uniform_real_distribution<float> jitter(-0.2f, 0.2f);
  switch (kind(random))
  {
  case 0: Box(level); Box(level, {2, 0, 0}, {1, 2, 1}); break;
  case 1: LSolid(level); break;
  default: Cylinder(level, 5 + coin(random)); break;
  }
  for (int32_t f = level.NFaces() - 1; f >= 0; --f)
  {
    int32_t c = coin(random);
    if (c == 0) level.DeleteFace(f);
    else if (c == 1) std::reverse(level.Face(f).vs, level.Face(f).vs + level.Face(f).n);
  }
  if (coin(random) < 3)
    for (int32_t i = 0; i < level.NPoints(); ++i) level.Point(i).SetPosition(level.Point(i) + Vector3P(jitter(random), jitter(random), jitter(random)));
}
// Odd seeds a random soup, even ones a holed solid with everything selected.
void MixedLevel(ObjectData &level, std::mt19937 &random, uint32_t seed, int32_t points, int32_t faces)
{
  if (seed % 2)
    RandomLevel(level, random, points, faces, 4);
  else
  {
    HoledLevel(level, random);
    level.GetSelection()->SelectAll();
  }
}
} // namespace

TEST(Oracle, CheckClosedAndRepeatingFaces)
{
  for (uint32_t seed = 0; seed < 300; ++seed)
  {
    std::mt19937 random(seed);
    ObjectData level;
    RandomLevel(level, random, 4 + seed % 12, 1 + seed % 25, 3);
    Compare(level, CheckClosed, Literal::CheckClosed, seed);
    Compare(level, [](ObjectData &l) { SelectDoubleFaces(l); }, [](ObjectData &l) { Literal::SelectDoubleFaces(l); }, seed);
    Compare(level, [](ObjectData &l) { SelectDoubleFaces(l, l.GetSelection()); },
            [](ObjectData &l) { Literal::SelectDoubleFaces(l, l.GetSelection()); }, seed);
  }
}

TEST(Oracle, Components)
{
  for (uint32_t seed = 0; seed < 200; ++seed)
  {
    std::mt19937 random(seed);
    ObjectData level;
    RandomLevel(level, random, 6 + seed % 30, seed % 12, 5);
    level.SaveNamedSel("cc_old");
    level.SaveNamedSel("Component03");
    level.SaveNamedSel("kept");
    Compare(level, [](ObjectData &l) { CreateComponents(l); }, [](ObjectData &l) { Literal::CreateComponents(l); }, seed);
    Selection exclude(*level.GetSelection());
    Compare(level, [&](ObjectData &l) { CreateComponents(l, &exclude); },
            [&](ObjectData &l) { Literal::CreateComponents(l, &exclude); }, seed);
  }
}

TEST(Oracle, CloseTopologyOnRandomSoups)
{
  for (uint32_t seed = 0; seed < 300; ++seed)
  {
    std::mt19937 random(seed);
    ObjectData level;
    RandomLevel(level, random, 4 + seed % 10, 1 + seed % 12, 3 + seed % 3);
    Compare(level, CloseTopology, Literal::CloseTopology, seed);
  }
}

TEST(Oracle, CloseTopologyOnSolidsWithHoles)
{
  for (uint32_t seed = 0; seed < 150; ++seed)
  {
    std::mt19937 random(seed);
    ObjectData level;
    HoledLevel(level, random);
    Compare(level, CloseTopology, Literal::CloseTopology, seed);
  }
}

TEST(Oracle, ConvexityOfSelections)
{
  for (uint32_t seed = 0; seed < 300; ++seed)
  {
    std::mt19937 random(seed);
    ObjectData level;
    MixedLevel(level, random, seed, 4 + seed % 20, 1 + seed % 20);
    Compare(level, CheckSelectionConvex, Literal::CheckSelectionConvex, seed);
  }
}

TEST(Oracle, ConvexHullOfRandomPoints)
{
  for (uint32_t seed = 0; seed < 200; ++seed)
  {
    std::mt19937 random(seed);
    ObjectData level;
    // Coarse grids give coplanar and collinear points; fine random ones general position.
    int32_t points = 4 + seed % 11;
    if (seed % 3 == 0)
    {
      std::uniform_real_distribution<float> coordinate(-1, 1);
      for (int32_t i = 0; i < points; ++i) Point(level, coordinate(random), coordinate(random), coordinate(random));
      level.GetSelection()->SelectAll();
    }
    else
      RandomLevel(level, random, points, seed % 4, 3 + seed % 2);
    Compare(level, ConvexHull, Literal::ConvexHull, seed);
  }
}

TEST(Oracle, ConvexHullOfPointsInABallWhereWholePairsAreRuledOut)
{
  for (uint32_t seed = 0; seed < 12; ++seed)
  {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> coordinate(-1, 1);
    ObjectData level;
    while (level.NPoints() < 24 + int32_t(seed) * 2)
    {
      Vector3P p(coordinate(random), coordinate(random), coordinate(random));
      if (p.SquareSize() <= 1) Point(level, p.x, p.y, p.z);
    }
    level.GetSelection()->SelectAll();
    Compare(level, ConvexHull, Literal::ConvexHull, seed);
  }
}

TEST(Oracle, SharpEdgesFromAnglesAndSmoothingGroups)
{
  for (uint32_t seed = 0; seed < 200; ++seed)
  {
    std::mt19937 random(seed);
    ObjectData level;
    MixedLevel(level, random, seed, 4 + seed % 16, 1 + seed % 30);
    float angle = float(seed % 7) * 0.3f;
    Compare(level, [&](ObjectData &l) { AutoSharpEdges(l, angle); }, [&](ObjectData &l) { Literal::AutoSharpEdges(l, angle); },
            seed);
    AutoArray<uint32_t> fast, literal;
    Compare(level, [&](ObjectData &l) { GetSmoothGroups(l, fast); }, [&](ObjectData &l) { Literal::GetSmoothGroups(l, literal); },
            seed);
    ASSERT_EQ(fast.Size(), literal.Size());
    for (int32_t f = 0; f < fast.Size(); ++f) ASSERT_EQ(fast[f], literal[f]) << "seed " << seed << " face " << f;
  }
}
