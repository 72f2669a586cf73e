#include "base/Common/progressBar.hpp"
#include "geometry/tests/literalTopology.hpp"
#include "geometry/tests/meshFixtures.hpp"
#include "geometry/topology/convexHull.hpp"
#include "geometry/topology/faceAdjacency.hpp"
#include "geometry/topology/triangleMeasures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

using namespace MeshFixtures;

namespace
{
void Corners(ObjectData &level)
{
  for (int32_t i = 0; i < 8; ++i) Point(level, float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1));
}

// Runs both forms on copies and checks they agree; returns the fast one's level.
ObjectData Hull(const ObjectData &level)
{
  ObjectData fast(level), literal(level);
  ConvexHull(fast);
  Literal::ConvexHull(literal);
  ExpectSameLevel(fast, literal);
  return fast;
}
} // namespace

TEST(ConvexHull, TheCornersOfABoxGetFacesInTheBoxPlanesAndAllStay)
{
  ObjectData level;
  Corners(level);
  level.GetSelection()->SelectAll();
  ObjectData hull = Hull(level);
  EXPECT_EQ(hull.NPoints(), 8);
  ASSERT_GE(hull.NFaces(), 6);
  for (int32_t f = 0; f < hull.NFaces(); ++f)
  {
    FaceT face(&hull, f);
    bool inPlane = false;
    for (int32_t axis = 0; axis < 3 && !inPlane; ++axis)
      for (float side : {0.0f, 1.0f})
      {
        bool all = true;
        for (int32_t k = 0; k < face.N(); ++k) all &= face.Position(k)[axis] == side;
        inPlane |= all;
      }
    EXPECT_TRUE(inPlane) << "face " << f;
  }
  CheckClosed(hull);
  EXPECT_TRUE(hull.GetSelection()->IsEmpty()) << "the hull is closed";
}

TEST(ConvexHull, APointOnADiagonalGoesFirstAndAnInnerPointGoesLast)
{
  ObjectData centre;
  Corners(centre);
  Point(centre, 0.5f, 0.5f, 0.5f);
  centre.GetSelection()->SelectAll();
  EXPECT_EQ(Hull(centre).NPoints(), 8);

  ObjectData inner;
  Corners(inner);
  Point(inner, 0.31f, 0.47f, 0.22f);
  inner.GetSelection()->SelectAll();
  ObjectData hull = Hull(inner);
  EXPECT_EQ(hull.NPoints(), 8);
}

TEST(ConvexHull, ThreePointsOnALineLoseTheMiddleOneAndMakeNoFace)
{
  ObjectData level;
  Point(level, 0, 0, 0);
  Point(level, 1, 1, 1);
  Point(level, 2, 2, 2);
  level.GetSelection()->SelectAll();
  ObjectData hull = Hull(level);
  EXPECT_EQ(hull.NPoints(), 2);
  EXPECT_EQ(hull.NFaces(), 0);
}

TEST(ConvexHull, FourPointsInAPlaneAreHullFacesBothWays)
{
  ObjectData level;
  Point(level, 0, 0, 0);
  Point(level, 1, 0, 0);
  Point(level, 1, 1, 0.0005f);
  Point(level, 0, 1, 0);
  level.GetSelection()->SelectAll();
  EXPECT_TRUE(IsHullFace(level, 0, 1, 2));
  EXPECT_TRUE(IsHullFace(level, 0, 2, 1));
  EXPECT_FALSE(IsHullFace(level, 0, 0, 1));
  EXPECT_FALSE(IsHullFace(level, 0, 1, 99));
  Hull(level);
}

TEST(ConvexHull, PointsOutsideTheSelectionAndExistingFacesStay)
{
  ObjectData level;
  Box(level);
  Corners(level); // points 8 .. 15, selected
  Point(level, 5, 5, 5);
  for (int32_t i = 8; i < 16; ++i) level.GetSelection()->SetPointWeight(i, 255);
  ObjectData hull = Hull(level);
  EXPECT_EQ(hull.NPoints(), 17);
  for (int32_t f = 0; f < 6; ++f) EXPECT_EQ(hull.Face(f).vs[0].point, level.Face(f).vs[0].point);
}

TEST(ConvexHull, DegenerateSelectionsMakeNoFace)
{
  for (int32_t count : {0, 1, 2, 5})
  {
    ObjectData level;
    for (int32_t i = 0; i < count; ++i) Point(level, 1, 2, 3); // all in one place
    level.GetSelection()->SelectAll();
    ObjectData hull = Hull(level);
    EXPECT_EQ(hull.NFaces(), 0) << count;
  }
}

TEST(ConvexHull, AStopRequestEndsTheCallLeavingThePoints)
{
  struct Stopping : ProgressBarFunctions
  {
    ProgressBarFunctions *previous = SetProgressFunctions(this);
    ~Stopping() override { SetProgressFunctions(previous); }
  } progress;
  ProgressBar<int> outer(1);
  progress.RequestStop();
  ObjectData level;
  Corners(level);
  Point(level, 0.5f, 0.5f, 0.5f);
  level.GetSelection()->SelectAll();
  ConvexHull(level);
  EXPECT_EQ(level.NPoints(), 9);
  EXPECT_EQ(level.NFaces(), 0);
}

TEST(ComponentConvexHull, EachComponentIsReplacedByItsOwnHull)
{
  ObjectData level;
  LSolid(level);                 // points 0 .. 15
  Box(level, {5, 0, 0});         // points 16 .. 23
  ObjectData literal(level);
  ComponentConvexHull(level);
  // The same steps with the plain hull.
  CreateComponents(literal);
  char name[32];
  for (int32_t a = 1;; ++a)
  {
    ComponentName(name, a);
    if (!literal.UseNamedSel(name, 0)) break;
    literal.SelectionDeleteFaces();
    Literal::ConvexHull(literal);
  }
  CreateComponents(literal);
  literal.ClearSelection();
  ExpectSameLevel(level, literal);
  EXPECT_LT(level.NPoints(), 24) << "points on straight runs and inside the L are gone";
  EXPECT_NE(level.GetNamedSelByName("Component02"), nullptr);
  EXPECT_TRUE(level.GetSelection()->IsEmpty());
}

// The bound holds for points nearer the middle than the point too, where the elevation
// is largest away from the nearest distance.
TEST(ConvexHull, TheElevationBoundHoldsOverEveryDistanceAndReach)
{
  std::mt19937 random(5);
  std::uniform_real_distribution<double> unit(-1, 1), share(0, 1);
  int32_t inside = 0;
  for (int32_t trial = 0; trial < 2000; ++trial)
  {
    double size = 0.5 + 2 * share(random), reach = size * (0.3 + 1.2 * share(random));
    double nearest = std::max(1e-3, (size + reach) * share(random) * 0.5);
    inside += reach < size;
    // The point at (size, 0, 0), the middle at the origin: points within reach of the
    // middle and at least nearest from the point.
    double bound = ElevationWithinReach(size, reach, nearest);
    for (int32_t sample = 0; sample < 200; ++sample)
    {
      double q[3] = {unit(random), unit(random), unit(random)};
      double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
      if (!(length > 0)) continue;
      double radius = reach * std::cbrt(share(random));
      if (sample % 2) radius = reach; // on the sphere of reach, where the largest lie
      for (double &c : q) c *= radius / length;
      double v[3] = {q[0] - size, q[1], q[2]};
      double d = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
      if (d < nearest) continue;
      EXPECT_LE(v[0] / d, bound) << "size " << size << " reach " << reach << " nearest " << nearest;
    }
  }
  EXPECT_GT(inside, 100);
}

// The measure worked out lanes at a time is the plain one bit for bit: over scales from
// the tiny to the huge, flat and repeated corners, and sides whose squares leave the
// float range either way.
TEST(ConvexHull, TheShapeOfTrianglesLaneByLaneIsThePlainOneBitForBit)
{
  std::mt19937 random(17);
  std::uniform_real_distribution<float> unit(-1, 1);
  std::uniform_int_distribution<int> power(-25, 25), kind(0, 7);
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  auto same = [](double x, double y) {
    return std::bit_cast<uint64_t>(x) == std::bit_cast<uint64_t>(y) || (std::isnan(x) && std::isnan(y));
  };
  int32_t finite = 0;
  for (int32_t trial = 0; trial < 200000; ++trial)
  {
    float scale = std::ldexp(1.0f, power(random) * 5);
    Vector3P p[3];
    for (Vector3P &v : p) v = Vector3P(unit(random) * scale, unit(random) * scale, unit(random) * scale);
    switch (kind(random))
    {
    case 0: p[2] = p[1]; break;                                   // a repeated corner
    case 1: p[2] = p[0] + (p[1] - p[0]) * 2.0f; break;            // on one line
    case 2: p[1] = p[0] + Vector3P(unit(random), 0, 0) * 1e-20f; break; // a short side
    case 3: p[1].x = trial % 2 ? inf : nan; break;
    default: break;
    }
    double plain = TriangleMeasures::Shape(p[0], p[1], p[2]), lanes = TriangleMeasures::ShapeFast(p[0], p[1], p[2]);
    finite += std::isfinite(plain);
    ASSERT_TRUE(same(plain, lanes)) << trial << ": " << plain << " " << lanes;
  }
  EXPECT_GT(finite, 20000); // the others overflow or vanish, as the plain one does
}
