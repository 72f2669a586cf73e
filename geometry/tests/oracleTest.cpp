// The fast forms of the topology tools against the plain transcriptions, on random
// levels: points on a coarse grid (coincident, collinear and coplanar points are
// common), faces of two to four points, random selections, and closed solids with holes.
#include "base/Common/progressBar.hpp"
#include "base/tests/support/recordingAppFrame.hpp"
#include "geometry/tests/hullShapes.hpp"
#include "geometry/tests/literalTopology.hpp"
#include "geometry/tests/meshFixtures.hpp"
#include "geometry/topology/closeTopology.hpp"
#include "geometry/topology/convexHull.hpp"
#include "geometry/topology/convexity.hpp"
#include "geometry/topology/faceAdjacency.hpp"
#include "geometry/topology/sharpEdges.hpp"
#include "geometry/topology/triangleMeasures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <utility>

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

namespace
{
// Point sets where the hull's tolerances decide: points on one sphere, points in one
// plane or within the 0.001 band around it, and sets with exact and near duplicates.
// All selected, no faces; the order of the points is shuffled so that duplicates and
// extremes fall anywhere in the index order the choices depend on.
using PointSet = std::vector<Vector3P>;

Vector3P RandomDirection(std::mt19937 &random)
{
  std::normal_distribution<float> normal;
  for (;;)
  {
    Vector3P v(normal(random), normal(random), normal(random));
    if (v.SquareSize() > 1e-6f) return v.Normalized();
  }
}

PointSet Cospherical(std::mt19937 &random, int32_t count)
{
  const float radius[] = {0.5f, 1, 3, 40};
  float r = radius[random() % 4];
  PointSet points;
  for (int32_t i = 0; i < count; ++i) points.push_back(RandomDirection(random) * r);
  return points;
}

// Points in a tilted plane, some of them lifted off it by less than the band, and one in
// three sets with a point or two off the plane.
PointSet Coplanar(std::mt19937 &random, int32_t count)
{
  std::uniform_real_distribution<float> coordinate(-1, 1), lift(-0.0009f, 0.0009f);
  Vector3P normal = RandomDirection(random);
  Vector3P u = normal.CrossProduct(std::fabs(normal.x) < 0.6f ? Vector3P(1, 0, 0) : Vector3P(0, 1, 0)).Normalized();
  Vector3P w = normal.CrossProduct(u);
  PointSet points;
  for (int32_t i = 0; i < count; ++i)
  {
    Vector3P p = u * coordinate(random) + w * coordinate(random);
    if (random() % 3 == 0) p += normal * lift(random);
    points.push_back(p);
  }
  if (random() % 3 == 0) points.push_back(normal * (0.5f + coordinate(random) * 0.25f));
  if (random() % 6 == 0) points.push_back(normal * -0.7f);
  return points;
}

// Points in a cube or on a sphere, then exact copies of some of them and copies moved by
// far less than the band.
PointSet Duplicated(std::mt19937 &random, int32_t count)
{
  std::uniform_real_distribution<float> coordinate(-1, 1), nudge(-2e-5f, 2e-5f);
  int32_t distinct = std::max(4, count * 2 / 3);
  PointSet points = random() % 2 ? Cospherical(random, distinct) : PointSet{};
  while (int32_t(points.size()) < distinct) points.emplace_back(coordinate(random), coordinate(random), coordinate(random));
  while (int32_t(points.size()) < count)
  {
    Vector3P p = points[random() % points.size()];
    if (random() % 2) p += Vector3P(nudge(random), nudge(random), nudge(random));
    points.push_back(p);
  }
  return points;
}

// A sphere's points with a few inside it, some of them duplicated.
PointSet SphereWithInside(std::mt19937 &random, int32_t count)
{
  std::uniform_real_distribution<float> coordinate(-0.6f, 0.6f);
  PointSet points = Cospherical(random, count - count / 4);
  while (int32_t(points.size()) < count)
    points.push_back(random() % 3 ? Vector3P(coordinate(random), coordinate(random), coordinate(random)) : points[0]);
  return points;
}

// Some of the points of an integer lattice on the sides of a small box, scaled by a power
// of two: congruent triangles there have equal measures to the last bit, and so do
// often the three turns of one triangle, so the ties between them decide the faces.
PointSet Lattice(std::mt19937 &random, int32_t count)
{
  const int32_t size[3] = {2 + int32_t(random() % 3), 2 + int32_t(random() % 2), 1 + int32_t(random() % 3)};
  const float scale[] = {0.25f, 1, 8};
  float unit = scale[random() % 3];
  PointSet points;
  for (int32_t x = 0; x <= size[0]; ++x)
    for (int32_t y = 0; y <= size[1]; ++y)
      for (int32_t z = 0; z <= size[2]; ++z)
        if (x == 0 || y == 0 || z == 0 || x == size[0] || y == size[1] || z == size[2])
          points.emplace_back(float(x) * unit, float(y) * unit, float(z) * unit);
  std::shuffle(points.begin(), points.end(), random);
  points.resize(std::min(points.size(), size_t(count)));
  return points;
}

// Points on a sphere, some moved out along their direction by about the hull test's
// tolerance: planes through the others leave those just behind or just within it, where
// the searches' surely-behind bounds (and the points that rejected the last triangles)
// must not decide what only the float test can.
PointSet SphereWithPointsAtTheTolerance(std::mt19937 &random, int32_t count)
{
  std::uniform_real_distribution<float> lift(0.0007f, 0.0013f);
  const float radius[] = {1, 3};
  float r = radius[random() % 2];
  PointSet points;
  for (int32_t i = 0; i < count; ++i)
  {
    Vector3P d = RandomDirection(random);
    points.push_back(d * (r + (random() % 3 == 0 ? lift(random) : 0.0f)));
  }
  return points;
}

// A tilted slab: its top a jittered grid, some of whose points are lifted off it by
// within a few hundredths of the tolerance either way, and a few points below. The planes
// of the top's triangles leave a lifted point just behind or just within the tolerance,
// closer than the double bounds that tell most third points of an edge at once can say:
// those must leave them to the float test, both ways.
PointSet SlabLiftedAtTheTolerance(std::mt19937 &random, int32_t count)
{
  const float lifts[] = {0.00094f, 0.00097f, 0.00099f, 0.000998f, 0.001f, 0.001002f, 0.00101f, 0.00103f, 0.00106f};
  std::uniform_real_distribution<float> jitter(-0.02f, 0.02f);
  Vector3P normal = RandomDirection(random);
  Vector3P u = normal.CrossProduct(std::fabs(normal.x) < 0.6f ? Vector3P(1, 0, 0) : Vector3P(0, 1, 0)).Normalized();
  Vector3P w = normal.CrossProduct(u);
  int32_t side = std::max(3, int32_t(std::sqrt(float(count - 3))));
  PointSet points;
  for (int32_t i = 0; i < side; ++i)
    for (int32_t j = 0; j < side; ++j)
    {
      Vector3P p = u * (float(i) * 0.1f + jitter(random)) + w * (float(j) * 0.1f + jitter(random));
      if (random() % 3 == 0) p += normal * lifts[random() % 9];
      points.push_back(p);
    }
  for (int32_t i = 0; i < 3; ++i)
    points.push_back(u * (0.1f * float(random() % side)) + w * (0.1f * float(random() % side)) - normal * 0.3f);
  return points;
}

void HullOracle(PointSet (*make)(std::mt19937 &, int32_t), uint32_t seeds, int32_t smallest, int32_t largest)
{
  for (uint32_t seed = 0; seed < seeds; ++seed)
  {
    std::mt19937 random(seed);
    PointSet points = make(random, smallest + int32_t(seed % uint32_t(largest - smallest + 1)));
    std::shuffle(points.begin(), points.end(), random);
    ObjectData level;
    for (const Vector3P &p : points) Point(level, p.x, p.y, p.z);
    level.GetSelection()->SelectAll();
    Compare(level, ConvexHull, Literal::ConvexHull, seed);
  }
}
} // namespace

TEST(Oracle, ConvexHullOfCosphericalPoints) { HullOracle(Cospherical, 60, 4, 16); }
TEST(Oracle, ConvexHullOfCoplanarPointsAndPointsInTheBand) { HullOracle(Coplanar, 60, 3, 14); }
TEST(Oracle, ConvexHullOfExactAndNearDuplicates) { HullOracle(Duplicated, 60, 4, 14); }
TEST(Oracle, ConvexHullOfASphereWithPointsInside) { HullOracle(SphereWithInside, 40, 6, 16); }
TEST(Oracle, ConvexHullOfLatticePointsWhoseFacesTie) { HullOracle(Lattice, 60, 6, 22); }
TEST(Oracle, ConvexHullOfASphereWithPointsLiftedByAboutTheTolerance)
{
  HullOracle(SphereWithPointsAtTheTolerance, 60, 8, 28);
}
TEST(Oracle, ConvexHullOfASlabWithPointsLiftedWithinAHairOfTheTolerance)
{
  HullOracle(SlabLiftedAtTheTolerance, 40, 12, 40);
}

namespace
{
// Larger sets, points inside with and without duplicates.
PointSet Ball(std::mt19937 &random, int32_t count)
{
  std::uniform_real_distribution<float> coordinate(-1, 1);
  PointSet points;
  while (int32_t(points.size()) < count)
    if (Vector3P p(coordinate(random), coordinate(random), coordinate(random)); p.SquareSize() <= 1) points.push_back(p);
  return points;
}
PointSet BallWithDuplicates(std::mt19937 &random, int32_t count)
{
  PointSet points = Ball(random, count - count / 5);
  while (int32_t(points.size()) < count) points.push_back(points[random() % points.size()]);
  return points;
}

// Points on a sphere and just inside it, some within the 0.001 band, some just beyond.
PointSet Shell(std::mt19937 &random, int32_t count)
{
  const float inset[] = {0, 0, 0.0003f, 0.0008f, 0.0011f, 0.0016f, 0.003f, 0.2f};
  PointSet points;
  while (int32_t(points.size()) < count) points.push_back(RandomDirection(random) * (1 - inset[random() % 8]));
  return points;
}
} // namespace

namespace
{
// A shell like the one above, moved far from the origin, where the float test rounds
// by more: the shorter answers of the fast form hold only close enough to it.
PointSet FarShell(std::mt19937 &random, int32_t count)
{
  const float offset[] = {0, 120, 260, 400, 700, 3000};
  Vector3P by = RandomDirection(random) * offset[random() % 6];
  PointSet points = Shell(random, count);
  for (Vector3P &p : points) p += by;
  return points;
}

// A needle: a few points close together along a line, so that open edges are short
// beside the set's size, and points far off along the same line, a few degrees off it:
// a corner that far along a short edge is where the float normal leans off the most.
PointSet Needle(std::mt19937 &random, int32_t count)
{
  std::uniform_real_distribution<float> noise(-0.002f, 0.002f), reach(1.4f, 1.9f), angle(-0.15f, 0.15f);
  Vector3P axis = RandomDirection(random);
  PointSet points;
  for (int32_t i = 0; i < 4; ++i) points.push_back(axis * (0.012f * float(i)) + Vector3P(noise(random), noise(random), noise(random)));
  while (int32_t(points.size()) < count)
  {
    float r = reach(random);
    points.push_back(axis * r + RandomDirection(random) * (r * angle(random)));
  }
  return points;
}
} // namespace

TEST(Oracle, ConvexHullOfShellsFarFromTheOriginAndOfShortEdgesWithFarPointsAlongThem)
{
  HullOracle(FarShell, 24, 12, 32);
  HullOracle(Needle, 24, 8, 24);
}

TEST(Oracle, ConvexHullOfLargerSetsAndOfPointsJustInsideASphere)
{
  HullOracle(Shell, 16, 24, 40);
  HullOracle(Ball, 12, 24, 48);
  HullOracle(BallWithDuplicates, 12, 24, 48);
  HullOracle(SphereWithInside, 12, 24, 40);
  HullOracle(Duplicated, 8, 24, 36);
}

// A slab 2 x 2 x 0.2 and one point just under its top, near the middle of the far top
// edge: inside the solid by less than the band, so the triangle from the near top edge to
// it passes the hull test, and it is more compact than either half of the top square.
// The most compact face, where both forms start, has that band point as a corner; the
// slab comes turned and its points shuffled, so the corner falls anywhere in their order.
TEST(Oracle, ConvexHullWhoseMostCompactFaceHasACornerInsideTheBand)
{
  const float depths[] = {0.0002f, 0.0005f, 0.0008f};
  for (uint32_t seed = 0; seed < 24; ++seed)
  {
    std::mt19937 random(seed);
    float depth = depths[seed % 3];
    PointSet points;
    for (float z : {0.0f, -0.2f})
      for (auto [x, y] : {std::pair{0.0f, 0.0f}, {2.0f, 0.0f}, {2.0f, 2.0f}, {0.0f, 2.0f}}) points.emplace_back(x, y, z);
    Vector3P band(1, 1.9f, -depth);
    points.push_back(band);
    // Turned about a random axis through the slab's middle, half of the time.
    Vector3P axis = RandomDirection(random), centre(1, 1, -0.1f);
    float angle = seed % 2 ? float(random() % 628) * 0.01f : 0.0f;
    for (Vector3P &p : points)
    {
      Vector3P v = p - centre;
      p = centre + v * std::cos(angle) + axis.CrossProduct(v) * std::sin(angle) + axis * (axis.Dot(v) * (1 - std::cos(angle)));
    }
    Vector3P bandTurned = points.back();
    std::shuffle(points.begin(), points.end(), random);
    ObjectData level;
    for (const Vector3P &p : points) Point(level, p.x, p.y, p.z);
    level.GetSelection()->SelectAll();
    Compare(level, ConvexHull, Literal::ConvexHull, seed);

    // The most compact hull triangle, by a scan of every ordered triple, has the band
    // point as a corner, and so has the hull the literal form makes.
    double best = 1e50;
    int32_t corners[3] = {-1, -1, -1};
    for (int32_t j = 0; j < level.NPoints(); ++j)
      for (int32_t k = 0; k < level.NPoints(); ++k)
        for (int32_t l = 0; l < level.NPoints(); ++l)
          if (IsHullFace(level, j, k, l))
            if (double m = TriangleMeasures::Shape(level.Point(j), level.Point(k), level.Point(l)); m < best)
              best = m, corners[0] = j, corners[1] = k, corners[2] = l;
    int32_t bandIndex = int32_t(std::find(points.begin(), points.end(), bandTurned) - points.begin());
    EXPECT_TRUE(std::count(corners, corners + 3, bandIndex) == 1) << "seed " << seed;
    ObjectData hull(level);
    Literal::ConvexHull(hull);
    bool used = false;
    for (int32_t f = 0; f < hull.NFaces(); ++f)
      for (int32_t k = 0; k < hull.Face(f).n; ++k)
        used = used || (hull.Point(hull.Face(f).vs[k].point) - bandTurned).SquareSize() == 0;
    EXPECT_TRUE(used) << "seed " << seed;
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

// Quads stacked on the same four points, some turned over and some bent out of the plane,
// part of them selected: each quad meets dozens of others over every edge, at a right
// angle or turned fully over.
TEST(Oracle, SharpEdgesOfQuadsStackedOnFourPoints)
{
  int32_t withEdges = 0;
  for (uint32_t seed = 0; seed < 60; ++seed)
  {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int32_t> coin(0, 3);
    ObjectData level;
    for (int32_t k = 0; k < 4; ++k) Point(level, float(k % 2), float(k / 2), 0);
    Point(level, 0, 0, 1);
    for (int32_t f = 0, n = 10 + int32_t(seed % 50); f < n; ++f)
    {
      int32_t c = coin(random);
      if (c == 0) Face(level, {3, 2, 1, 0});
      else if (c == 1) Face(level, {0, 1, 3, 2});
      else if (c == 2) Face(level, {0, 2, 4});
      else Face(level, {0, 1, 2, 3});
    }
    Selection &sel = *level.GetSelection();
    for (int32_t f = 0; f < level.NFaces(); ++f)
      if (seed % 3 == 0 || coin(random) != 0) sel.SetFaceFlag(f, 1);
    float angle = float(seed % 7) * 0.3f;
    Compare(level, [&](ObjectData &l) { AutoSharpEdges(l, angle); }, [&](ObjectData &l) { Literal::AutoSharpEdges(l, angle); },
            seed);
    ObjectData marked(level);
    AutoSharpEdges(marked, angle);
    withEdges += marked.NSharpEdges() > 0;
  }
  // Most levels get sharp edges: the comparison is not one of empty lists.
  EXPECT_GT(withEdges, 30);
}

namespace
{
// Copies of the same faces (a strip of quads bent at a random angle, copied many times),
// pages of triangles on one edge, a fan around one pole with a point twice in some of its
// faces, lines: many faces are the same but for their index, and many meet at an edge.
void CopiedAndCrowdedLevel(ObjectData &level, std::mt19937 &random)
{
  std::uniform_int_distribution<int32_t> pick(0, 99);
  float bend = float(pick(random) % 7) * 0.4f;
  for (int32_t k = 0; k < 3; ++k) Point(level, float(k), 0, 0), Point(level, float(k), 1, 0);
  Point(level, 3, 0, std::sin(bend)), Point(level, 3, 1, std::sin(bend));
  int32_t pole = Point(level, 1, 0.5f, 2), rim = 6;
  for (int32_t k = 0; k < rim; ++k)
  {
    float a = 6.2831853f * float(k) / float(rim);
    Point(level, 1 + std::cos(a), 0.5f + std::sin(a), float(pick(random) % 3) * 0.5f);
  }
  int32_t firstRim = pole + 1;
  for (int32_t f = 0, n = 20 + pick(random) % 60; f < n; ++f)
  {
    int32_t k = pick(random) % rim, next = firstRim + (k + 1) % rim;
    switch (pick(random) % 10)
    {
    case 0: Face(level, {0, 2, 3, 1}); break;
    case 1: Face(level, {2, 4, 5, 3}); break;
    case 2: Face(level, {4, 6, 7, 5}); break;
    case 3: Face(level, {1, 3, 2, 0}); break;                          // turned over
    case 4: Face(level, {2, 3, firstRim + k}); break;                  // a page on 2 - 3
    case 5: Face(level, {3, 2, firstRim + k}); break;                  // a page the other way
    case 6: Face(level, {pole, firstRim + k, next}); break;            // the fan
    case 7: Face(level, {pole, firstRim + k, next, firstRim + k}); break; // a point twice
    case 8: Face(level, {firstRim + k, pole}); break;                  // a line
    default: Face(level, {next, firstRim + k, pole}); break;           // the fan turned over
    }
  }
  Selection &sel = *level.GetSelection();
  for (int32_t f = 0; f < level.NFaces(); ++f)
    if (pick(random) % 4 != 0) sel.SetFaceFlag(f, 1);
  for (int32_t i = pick(random) % 4; i > 0; --i) level.AddSharpEdge(pick(random) % level.NPoints(), pick(random) % level.NPoints());
}
} // namespace

TEST(Oracle, SharpEdgesAndSmoothGroupsOfCopiedAndCrowdedFaces)
{
  int32_t withEdges = 0;
  for (uint32_t seed = 0; seed < 120; ++seed)
  {
    std::mt19937 random(seed);
    ObjectData level;
    CopiedAndCrowdedLevel(level, random);
    float angle = float(seed % 9) * 0.35f;
    Compare(level, [&](ObjectData &l) { AutoSharpEdges(l, angle); }, [&](ObjectData &l) { Literal::AutoSharpEdges(l, angle); },
            seed);
    ObjectData marked(level);
    int32_t before = marked.NSharpEdges();
    AutoSharpEdges(marked, angle);
    withEdges += marked.NSharpEdges() > before;
    AutoArray<uint32_t> fast, literal;
    Compare(level, [&](ObjectData &l) { GetSmoothGroups(l, fast); }, [&](ObjectData &l) { Literal::GetSmoothGroups(l, literal); },
            seed);
    ASSERT_EQ(fast.Size(), literal.Size());
    for (int32_t f = 0; f < fast.Size(); ++f) ASSERT_EQ(fast[f], literal[f]) << "seed " << seed << " face " << f;
  }
  EXPECT_GT(withEdges, 40);
}

// The importers' conversions: masks of a few bits (many faces share one, some have none)
// and normals of which many are equal, some differ a little and some a lot, on random
// soups and on copied and crowded faces.
TEST(Oracle, SharpEdgesFromSmoothingGroupsAndFromNormals)
{
  for (uint32_t seed = 0; seed < 200; ++seed)
  {
    std::mt19937 random(seed);
    ObjectData level;
    if (seed % 2)
      RandomLevel(level, random, 4 + int32_t(seed % 12), 10 + int32_t(seed % 40), 4);
    else
      CopiedAndCrowdedLevel(level, random);
    std::uniform_int_distribution<int32_t> pick(0, 99);
    AutoArray<uint32_t> masks;
    // Sometimes fewer masks than faces: the faces past them count as having none.
    int32_t given = pick(random) % 5 == 0 ? level.NFaces() / 2 : level.NFaces();
    for (int32_t f = 0; f < given; ++f) masks.Add(pick(random) % 3 == 0 ? 0u : 1u << (pick(random) % 3));
    Compare(level, [&](ObjectData &l) { SmoothGroupsToSharpEdges(l, masks); },
            [&](ObjectData &l) { Literal::SmoothGroupsToSharpEdges(l, masks); }, seed);

    const Vector3P choices[] = {{0, 0, 1}, {0, 0, 1}, {0, 0.05f, 1}, {0, 1, 0}, {1, 0, 0}};
    for (int32_t i = 0; i < 6; ++i) level.AddNormal(choices[pick(random) % 5]);
    for (int32_t f = 0; f < level.NFaces(); ++f)
      for (int32_t k = 0; k < 4; ++k)
        level.Face(f).vs[k].normal = pick(random) % 20 == 0 ? 6 + pick(random) % 2 : pick(random) % 2 ? 0 : pick(random) % 6;
    Compare(level, SharpEdgesFromNormals, Literal::SharpEdgesFromNormals, seed);
  }
}

// Many faces on few points: stacked, turned over, with sharp edges between some of the
// points and some faces flat, so that groups are small and every point is shared by
// dozens of faces. The groups are those of the plain transcription.
TEST(Oracle, SmoothGroupsOfManyFacesOnFewPoints)
{
  for (uint32_t seed = 0; seed < 150; ++seed)
  {
    std::mt19937 random(seed);
    ObjectData level;
    int32_t points = 4 + int32_t(seed % 5);
    RandomLevel(level, random, points, 20 + int32_t(seed % 70), 3);
    std::uniform_int_distribution<int32_t> point(0, points - 1), count(0, 9);
    for (int32_t k = count(random) % 4; k > 0; --k) level.AddSharpEdge(point(random), point(random));
    for (int32_t f = 0; f < level.NFaces(); ++f)
      if (count(random) == 0) level.Face(f).flags |= FaceNormalFlat;
    AutoArray<uint32_t> fast, literal;
    Compare(level, [&](ObjectData &l) { GetSmoothGroups(l, fast); }, [&](ObjectData &l) { Literal::GetSmoothGroups(l, literal); },
            seed);
    ASSERT_EQ(fast.Size(), literal.Size());
    for (int32_t f = 0; f < fast.Size(); ++f) ASSERT_EQ(fast[f], literal[f]) << "seed " << seed << " face " << f;
  }
}

// Points on a sphere (each with its antipode, so their middle is the centre) and, for one
// of them, two far points almost opposite each other as seen from it: the angle there is
// 180 degrees less twice a lean just inside or just outside the 0.999 rule. Both far
// points sit the lean below the plane across the centre's direction, so a search that
// pairs up only the points high enough above that plane must reach down to exactly
// that lean (with the mirror pair at the antipode, the middle stays put).
// With a point far out (beyond where the searches by the points' positions give up),
// the search over the directions from each point decides them all.
TEST(Oracle, ConvexHullWhereAPointIsBetweenTwoFarPointsAtTheLimitAngle)
{
  const float leans[] = {1.25f, 1.27f, 1.275f, 1.28f, 1.285f, 1.29f, 1.31f};
  int32_t between = 0, kept = 0;
  for (uint32_t seed = 0; seed < 56; ++seed)
  {
    std::mt19937 random(seed);
    PointSet points;
    for (int32_t i = 0; i < 12; ++i)
    {
      Vector3P d = RandomDirection(random);
      points.push_back(d), points.push_back(-d);
    }
    Vector3P up = points[0];
    Vector3P side = up.CrossProduct(std::fabs(up.x) < 0.6f ? Vector3P(1, 0, 0) : Vector3P(0, 1, 0)).Normalized();
    float lean = leans[seed % 7] * 3.14159265f / 180, reach = 1.5f;
    Vector3P p = up + (side * std::cos(lean) - up * std::sin(lean)) * reach;
    Vector3P k = up + (side * -std::cos(lean) - up * std::sin(lean)) * reach;
    points.insert(points.end(), {p, k, -p, -k});
    if (seed >= 28) points.push_back(Vector3P(3e8f, 1, 2));
    bool straight = (p - up).CosAngle(k - up) <= -0.999f;
    (straight ? between : kept) += 1;
    std::shuffle(points.begin(), points.end(), random);
    ObjectData level;
    for (const Vector3P &v : points) Point(level, v.x, v.y, v.z);
    level.GetSelection()->SelectAll();
    Compare(level, ConvexHull, Literal::ConvexHull, seed);
  }
  // Both sides of the limit are met.
  EXPECT_GT(between, 0);
  EXPECT_GT(kept, 0);
}

// Hulls of point sets shaped like models (the benchmark's sets) at about a thousand
// points, too many for the plain transcription: each must keep exactly the faces and
// points it had when the fast forms were last checked against it at the larger sizes.
TEST(Oracle, ConvexHullOfModelShapedSetsKeepsItsResult)
{
  // Per set: the digest of the points made and of the level the hull leaves. Ten times
  // the points where the hull takes a few hundred milliseconds here: the sides in the
  // order of a grid, where the points before a point are mostly gone.
  struct Case
  {
    const char *shape;
    int32_t count;
    uint64_t points, hull;
  };
  const Case cases[] = {{"sphere", 1000, 279340498873904ull, 257661163426796ull},
                        {"cylinder", 1000, 249330842504390ull, 27477846835168ull},
                        {"box", 1000, 15313611063524ull, 108961997792155ull},
                        {"torus", 1000, 260153790868318ull, 203443466196117ull},
                        {"heightField", 1000, 37691541589547ull, 90481754534698ull},
                        {"cylinder", 10000, 13890517852985ull, 275671059927296ull},
                        {"box", 10000, 84981337493488ull, 263186440134937ull},
                        {"heightField", 10000, 71986573371262ull, 131004804621616ull}};
  int32_t compared = 0;
  for (const Case &c : cases)
  {
    const auto &shapes = HullShapes::Shapes();
    auto shape = std::find_if(shapes.begin(), shapes.end(),
                              [&](const HullShapes::Shape &s) { return c.shape == std::string(s.name); });
    ASSERT_NE(shape, shapes.end());
    ObjectData level;
    HullShapes::Fill(level, shape->make(c.count));
    // The sets are made with the platform's sines, cosines and logarithms; where their
    // last bits differ the points differ, and their hull is not the one recorded.
    if (HullShapes::Digest(level) != c.points)
    {
      std::printf("%s of %d: the points differ from those recorded here; not compared\n", c.shape, c.count);
      continue;
    }
    ++compared;
    ConvexHull(level);
    EXPECT_EQ(HullShapes::Digest(level), c.hull) << c.shape << " " << c.count;
  }
  if (compared == 0) GTEST_SKIP() << "no set is made here with the points recorded";
}

// A step that meets an open edge whose opposite is already closed is written to the log
// once for the whole hull, with how many times it was met: the count the plain
// transcription's lines, one per meeting, add up to.
TEST(Oracle, ConvexHullLogsClosedEdgesOpenedOnceWithTheirCount)
{
  const std::string text = "Some closed edge is opened.";
  auto meetings = [&](const std::vector<std::string> &lines, bool counted) {
    int64_t total = 0;
    for (const std::string &line : lines)
    {
      if (line.compare(0, text.size(), text) != 0) continue;
      if (!counted) ++total;
      else
      {
        long long count = 0;
        EXPECT_EQ(std::sscanf(line.c_str() + text.size(), " (%lld times)", &count), 1) << line;
        total += count;
      }
    }
    return total;
  };
  int32_t setsMeeting = 0;
  for (uint32_t seed = 0; seed < 120; ++seed)
  {
    std::mt19937 random(seed);
    PointSet points = seed % 2 ? Duplicated(random, 6 + int32_t(seed % 10)) : Coplanar(random, 5 + int32_t(seed % 10));
    std::shuffle(points.begin(), points.end(), random);
    ObjectData level;
    for (const Vector3P &p : points) Point(level, p.x, p.y, p.z);
    level.GetSelection()->SelectAll();
    ObjectData fast(level), literal(level);
    std::vector<std::string> fastLines, literalLines;
    {
      RecordingAppFrame frame;
      ConvexHull(fast);
      fastLines = frame.Texts(RecordingAppFrame::Kind::Log);
    }
    {
      RecordingAppFrame frame;
      Literal::ConvexHull(literal);
      literalLines = frame.Texts(RecordingAppFrame::Kind::Log);
    }
    int64_t expected = meetings(literalLines, false);
    EXPECT_EQ(meetings(fastLines, true), expected) << "seed " << seed;
    auto isMeeting = [&](const std::string &line) { return line.compare(0, text.size(), text) == 0; };
    EXPECT_LE(std::count_if(fastLines.begin(), fastLines.end(), isMeeting), 1) << "seed " << seed;
    setsMeeting += expected > 0;
  }
  EXPECT_GT(setsMeeting, 0);
}

// The model-shaped sets at the sizes the plain transcription can take, in their own
// order and shuffled.
TEST(Oracle, ConvexHullOfModelShapedSets)
{
  for (const HullShapes::Shape &shape : HullShapes::Shapes())
    for (int32_t count : {30, 60})
      for (uint32_t seed = 0; seed < 3; ++seed)
      {
        PointSet points = shape.make(count);
        std::mt19937 random(seed);
        if (seed) std::shuffle(points.begin(), points.end(), random);
        ObjectData level;
        HullShapes::Fill(level, points);
        SCOPED_TRACE(::testing::Message() << shape.name << " " << points.size());
        Compare(level, ConvexHull, Literal::ConvexHull, seed);
      }
}

namespace
{
// A progress object stops the hull as the pass over points between two others reaches
// its last point; the points left must be those that a scan of every pair for every point
// in index order leaves, the last point untested. Counts the points that went and stayed.
void ExpectThePassLeavesWhatTheScanLeaves(const PointSet &points, int32_t &removed, int32_t &left)
{
  int32_t n = int32_t(points.size());
  std::vector<uint8_t> gone(size_t(n), 0);
  for (int32_t i = 0; i + 1 < n; ++i)
    for (int32_t p = 0; p < n && !gone[size_t(i)]; ++p)
      for (int32_t k = p + 1; k < n; ++k)
      {
        if (p == i || k == i || gone[size_t(p)] || gone[size_t(k)]) continue;
        if ((points[size_t(p)] - points[size_t(i)]).CosAngle(points[size_t(k)] - points[size_t(i)]) <= -0.999f)
        {
          gone[size_t(i)] = 1;
          break;
        }
      }
  ObjectData level;
  HullShapes::Fill(level, points);
  {
    HullShapes::StopAtLastRun stop(n);
    ConvexHull(level);
  }
  std::vector<Vector3P> expected;
  for (int32_t i = 0; i < n; ++i)
    if (!gone[size_t(i)]) expected.push_back(points[size_t(i)]);
  ASSERT_EQ(level.NPoints(), int32_t(expected.size()));
  for (int32_t i = 0; i < level.NPoints(); ++i) ASSERT_TRUE(level.Point(i) == expected[size_t(i)]) << "point " << i;
  EXPECT_EQ(level.NFaces(), 0);
  removed += n - int32_t(expected.size()), left += int32_t(expected.size());
}
} // namespace

// The pass over points between two others alone, on model-shaped sets too large for
// the plain hull, in their own order (rings and rows, where the pairs that served one
// point are tried for the next), reversed and shuffled, and with their points moved by
// a little noise so that many corners lie near the limit angle.
TEST(Oracle, ConvexHullRemovesThePointsBetweenTwoOthersOfModelShapedSets)
{
  int32_t removed = 0, left = 0;
  // Larger where few points are left, so that the scan stays quick: there the searches
  // meet more points than their first tries take.
  std::vector<std::pair<const HullShapes::Shape *, int32_t>> sets;
  for (const HullShapes::Shape &shape : HullShapes::Shapes())
  {
    for (int32_t count : {150, 260}) sets.push_back({&shape, count});
    std::string name = shape.name;
    if (name == "cylinder" || name == "heightField") sets.push_back({&shape, 1100});
  }
  for (const auto &[shapeOf, count] : sets)
    for (uint32_t variant = 0; variant < 4; ++variant)
      {
        const HullShapes::Shape &shape = *shapeOf;
        // The cylinder shuffled, the terrain in its rows.
        if (count > 1000 && variant != (std::string(shape.name) == "cylinder" ? 2u : 0u)) continue;
        PointSet points = shape.make(count);
        std::mt19937 random(variant + uint32_t(count));
        if (variant == 1) std::reverse(points.begin(), points.end());
        if (variant == 2) std::shuffle(points.begin(), points.end(), random);
        if (variant == 3)
        {
          std::uniform_real_distribution<float> noise(-0.004f, 0.004f);
          for (Vector3P &v : points) v += Vector3P(noise(random), noise(random), noise(random));
        }
        SCOPED_TRACE(::testing::Message() << shape.name << " " << points.size() << " variant " << variant);
        ExpectThePassLeavesWhatTheScanLeaves(points, removed, left);
      }
  // Both answers are met often.
  EXPECT_GT(removed, 1000);
  EXPECT_GT(left, 1000);
}

// Small clouds in a ball, sorted along an axis or by the distance from the middle, so
// that the points after a point lie on one side of it while the points kept before it
// lie on the other: many points are kept, and the searches must tell the pairs with a
// kept point from the pairs among the points after it.
TEST(Oracle, ConvexHullRemovesThePointsBetweenTwoOthersOfCloudsSortedAlongAnAxis)
{
  struct Case
  {
    int32_t count;
    int sortBy; // 0 to 2: an axis, 3: the distance from the middle, 4: an axis, the points near a plane
  };
  const Case cases[] = {{24, 2}, {40, 2}, {40, 0}, {60, 1}, {60, 3}, {90, 2}, {90, 3}, {120, 4}, {200, 4}};
  int32_t removed = 0, left = 0;
  for (const Case &c : cases)
    for (uint32_t seed = 0; seed < 6; ++seed)
    {
      std::mt19937 random(seed * 131 + uint32_t(c.count) + uint32_t(c.sortBy));
      std::uniform_real_distribution<float> unit(-1, 1), thin(-0.05f, 0.05f);
      PointSet points;
      while (int32_t(points.size()) < c.count)
      {
        Vector3P v(unit(random), unit(random), c.sortBy == 4 ? thin(random) : unit(random));
        if (v.SquareSize() <= 1) points.push_back(v);
      }
      std::sort(points.begin(), points.end(), [&](const Vector3P &a, const Vector3P &b) {
        if (c.sortBy == 3) return a.SquareSize() < b.SquareSize();
        return a[c.sortBy % 3] < b[c.sortBy % 3];
      });
      SCOPED_TRACE(::testing::Message() << c.count << " points sorted by " << c.sortBy << " seed " << seed);
      ExpectThePassLeavesWhatTheScanLeaves(points, removed, left);
    }
  // Both answers are met often.
  EXPECT_GT(removed, 100);
  EXPECT_GT(left, 100);
}

// Runs of points along lines, each in order along its line, so that all but its two
// ends go; then points halfway between the ends of two different runs, and a few
// points after those. The partners of a halfway point are two kept ends among many
// points gone before them: the searches must still find them where nearly every point
// around them is gone, with the lines in several places and of several lengths.
TEST(Oracle, ConvexHullRemovesThePointsBetweenTheKeptEndsOfRunsWhoseOtherPointsWent)
{
  struct Case
  {
    int32_t runs, perRun, halfway;
  };
  const Case cases[] = {{4, 20, 6}, {6, 40, 12}, {9, 30, 30}, {12, 64, 40}};
  int32_t removed = 0, left = 0;
  for (const Case &c : cases)
    for (uint32_t seed = 0; seed < 3; ++seed)
    {
      std::mt19937 random(seed * 71 + uint32_t(c.runs * c.perRun));
      std::uniform_real_distribution<float> unit(-1, 1);
      PointSet points, ends;
      for (int32_t r = 0; r < c.runs; ++r)
      {
        Vector3P from(unit(random) * 4, unit(random) * 4, unit(random) * 4), step(unit(random), unit(random), unit(random));
        step = step * (0.05f + 0.02f * float(r % 3));
        for (int32_t k = 0; k < c.perRun; ++k) points.push_back(from + step * float(k));
        ends.push_back(points[points.size() - size_t(c.perRun)]), ends.push_back(points.back());
      }
      std::uniform_int_distribution<size_t> end(0, ends.size() - 1);
      for (int32_t h = 0; h < c.halfway; ++h)
      {
        size_t a = end(random), b = end(random);
        if (a / 2 == b / 2) continue; // the ends of one run: the middle lies on it
        points.push_back((ends[a] + ends[b]) * 0.5f);
      }
      for (int32_t k = 0; k < 12; ++k) points.push_back(Vector3P(unit(random), unit(random), unit(random)) * 5);
      SCOPED_TRACE(::testing::Message() << c.runs << " runs of " << c.perRun << " seed " << seed);
      ExpectThePassLeavesWhatTheScanLeaves(points, removed, left);
    }
  // Both answers are met often.
  EXPECT_GT(removed, 1000);
  EXPECT_GT(left, 100);
}

// A point at the bottom of a shallow bowl of points, first in order, and one pair of
// points far off on either side of it (their directions 11 to 26 degrees off the
// horizontal), turned off straight by about the most the test allows: around the axis
// through the point (the turn that takes the directions out of opposite) or in
// elevation. The bowl's points rise on every side, so that none of them pairs with
// another: whether the point goes is up to the pair alone, near the limit either way,
// at several angles around the axis.
TEST(Oracle, ConvexHullRemovesThePointInABowlBetweenAPairTurnedNearTheLimit)
{
  int32_t removed = 0, left = 0;
  for (double around : {0.0, 0.7853981, 1.5697, 2.9, 4.3})
    for (double tilt : {0.2, 0.33, 0.45})
      for (int kind = 0; kind < 2; ++kind)
        for (double share : {0.97, 1.0, 1.03})
        {
          // The largest turn the test passes: cos^2 tilt (1 - cos turn) <= 0.001 around
          // the axis; 1 - cos turn <= 0.001 in elevation.
          double c = std::cos(tilt);
          double most = kind == 0 ? std::acos(1 - 0.001 / (c * c)) : std::acos(1 - 0.001);
          double turn = most * share;
          double a2 = around + std::numbers::pi + (kind == 0 ? turn : 0), t2 = -tilt + (kind == 1 ? turn : 0);
          PointSet points{Vector3P(0, 0, 0)};
          for (int32_t y = -5; y <= 5; ++y)
            for (int32_t x = -5; x <= 5; ++x)
              if (x || y)
              {
                float fx = 0.3f * float(x), fy = 0.3f * float(y);
                points.push_back(Vector3P(fx, fy, 0.02f + 0.1f * (fx * fx + fy * fy)));
              }
          points.push_back(Vector3P(float(3 * std::cos(tilt) * std::cos(around)), float(3 * std::cos(tilt) * std::sin(around)),
                                    float(3 * std::sin(tilt))));
          points.push_back(Vector3P(float(2.5 * std::cos(t2) * std::cos(a2)), float(2.5 * std::cos(t2) * std::sin(a2)),
                                    float(2.5 * std::sin(t2))));
          SCOPED_TRACE(::testing::Message() << "around " << around << " tilt " << tilt << " kind " << kind << " share "
                                            << share);
          ExpectThePassLeavesWhatTheScanLeaves(points, removed, left);
        }
  // Both answers are met often.
  EXPECT_GT(removed, 20);
  EXPECT_GT(left, 1000);
}

// A terrain's grid with noise, with copies of some of its points (the same position
// twice) and a few points above and below it, in its rows, its rows backwards, or
// shuffled: the cells of the searches hold points gone, points kept and points still to
// come side by side, and the points gone leave them one by one as the pass goes on, in
// every order, from the cells and from the leaves of the point tree alike; a copy lies
// on no ray of its twin.
TEST(Oracle, ConvexHullRemovesThePointsBetweenTwoOthersWhereTheCellsMixPointsGoneAndKept)
{
  struct Case
  {
    int32_t side, copyEvery, order; // order: 0 rows, 1 rows backwards, 2 shuffled
    float noise;
  };
  const Case cases[] = {{12, 3, 0, 0.03f}, {12, 3, 1, 0.03f}, {14, 5, 2, 0.03f}, {16, 7, 0, 0.01f},
                        {16, 4, 2, 0.0f},  {18, 9, 1, 0.05f}, {20, 6, 0, 0.02f}, {24, 8, 2, 0.03f}};
  int32_t removed = 0, left = 0;
  for (const Case &c : cases)
  {
    std::mt19937 random(uint32_t(c.side * 7 + c.copyEvery + c.order));
    std::uniform_real_distribution<float> noise(-1, 1);
    PointSet points;
    for (int32_t y = 0; y < c.side; ++y)
      for (int32_t x = 0; x < c.side; ++x)
      {
        float fx = 4 * float(x) / float(c.side - 1), fy = 4 * float(y) / float(c.side - 1);
        float h = 0.5f * std::sin(fx * 1.3f) * std::cos(fy * 0.9f) + c.noise * noise(random);
        points.push_back(Vector3P(fx, fy, h));
        if ((x + y * c.side) % c.copyEvery == 0) points.push_back(points.back());
      }
    for (int32_t k = 0; k < 6; ++k) points.push_back(Vector3P(2 + noise(random), 2 + noise(random), 3 * noise(random)));
    if (c.order == 1) std::reverse(points.begin(), points.end());
    if (c.order == 2) std::shuffle(points.begin(), points.end(), random);
    SCOPED_TRACE(::testing::Message() << "side " << c.side << " copies every " << c.copyEvery << " order " << c.order);
    ExpectThePassLeavesWhatTheScanLeaves(points, removed, left);
  }
  // Both answers are met often.
  EXPECT_GT(removed, 1000);
  EXPECT_GT(left, 100);
}

// The eight corners of a box and one point in the plane of a side, off the side's
// diagonals: no two of the others have it between them, and every triangle of it with
// two corners of that side lies in the side's plane, so it passes the hull test; the
// hull keeps it wherever such a triangle is the most compact choice. A subdivided box
// keeps a few points of its sides for the same reason: a side point whose partners on
// one side went before it is left off every line through two remaining points.
TEST(Oracle, APointInTheSidePlaneOfABoxIsAHullCornerWhereItIsTheCompactChoice)
{
  // Near an edge of the side its triangles with that edge's corners are more compact
  // than half the side, near the middle they are not.
  const std::pair<Vector3P, int32_t> inSide[] = {
      {{0, 1, -0.8f}, 9}, {{0.3f, 1, 0.1f}, 8}, {{0.9f, 1, -0.2f}, 9}, {{-0.5f, 1, 0.05f}, 8}};
  for (const auto &[extra, kept] : inSide)
    for (bool first : {false, true})
    {
      PointSet points;
      if (first) points.push_back(extra);
      for (int32_t c = 0; c < 8; ++c) points.emplace_back(c & 1 ? 1 : -1, c & 2 ? 1 : -1, c & 4 ? 1 : -1);
      if (!first) points.push_back(extra);
      ObjectData level;
      HullShapes::Fill(level, points);
      ObjectData literal(level);
      Literal::ConvexHull(literal);
      ConvexHull(level);
      SCOPED_TRACE(::testing::Message() << extra.x << " " << extra.y << " " << extra.z << (first ? " first" : " last"));
      ExpectSameLevel(level, literal);
      EXPECT_EQ(level.NPoints(), kept);
    }
}

// A cluster of points so close together that the squares of the legs between them fall
// below the smallest float, at a corner of a tetrahedron: the float tests read their
// angles as 0, their triangles' normals as zero and their measures as no number.
TEST(Oracle, ConvexHullWithAClusterBelowTheFloatsPrecision)
{
  for (uint32_t seed = 0; seed < 24; ++seed)
  {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> tiny(0, 4e-24f), coordinate(-1, 1);
    PointSet points{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (uint32_t k = 0; k < 3 + seed % 4; ++k) points.emplace_back(tiny(random), tiny(random), tiny(random));
    if (seed % 2) points.emplace_back(coordinate(random), coordinate(random), coordinate(random));
    std::shuffle(points.begin(), points.end(), random);
    ObjectData level;
    HullShapes::Fill(level, points);
    Compare(level, ConvexHull, Literal::ConvexHull, seed);
  }
}
