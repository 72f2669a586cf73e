/*
 * Checks how outlines are cut into triangles and how loose selected points are first ordered into
 * an outline. The BuildPolygon tests put corners into a fresh level, hand their indices over and
 * read the faces back, comparing exact index lists or properties such as winding and mapping. One
 * test runs a second implementation on an identical copy and expects the same faces in the same
 * order. The outline tests count on a fresh level numbering its points from 0, so a point's index
 * doubles as its place in the outline.
 */
#include "geometry/polygon/polygonBuild.hpp"
#include "geometry/tests/literalPolygon.hpp"
#include "geometry/tests/facePoints.hpp"
#include "geometry/tests/meshFixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace MeshFixtures;

namespace
{
int32_t Outline(ObjectData &level, const std::vector<std::pair<float, float>> &xy, std::vector<int32_t> &points)
{
  points.clear();
  for (auto [x, y] : xy) points.push_back(Point(level, x, y, 0));
  return int32_t(points.size());
}

// The z of the raw normal of face f: its winding seen from +z.
float WindingZ(ObjectData &level, int32_t f)
{
  Vector3P n;
  FaceT(&level, f).CalculateRawNormal(n);
  return n.z;
}

// Runs counter-clockwise seen from +z; the one reflex corner is (1, 1) at index 3.
const std::vector<std::pair<float, float>> LShape = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
} // namespace

TEST(BuildPolygon, ASquareCutsItsFirstEarThenTheRest)
{
  ObjectData level;
  std::vector<int32_t> points;
  Outline(level, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, points);
  EXPECT_TRUE(BuildPolygon(level, 4, points.data(), nullptr, nullptr, nullptr));
  EXPECT_EQ(FacePoints(level), (std::vector<std::vector<int32_t>>{{0, 1, 2}, {0, 2, 3}}))
      << "all four ears are worth 3 pi / 4, so the first in the walk goes first";
  EXPECT_EQ(level.GetSelection()->NFaces(), 2);
}

TEST(BuildPolygon, AnLShapeNeverCutsAtItsReflexCornerNorOverAnotherPoint)
{
  for (bool clockwise : {false, true})
  {
    ObjectData level;
    std::vector<std::pair<float, float>> xy = LShape;
    if (clockwise) std::reverse(xy.begin(), xy.end());
    std::vector<int32_t> points;
    int32_t n = Outline(level, xy, points);
    // Reversing six corners moves index k to 5 - k, so the reflex corner goes from 3 to 2.
    int32_t reflex = clockwise ? 2 : 3;
    BuildPolygon(level, n, points.data(), nullptr, nullptr, nullptr);
    ASSERT_EQ(level.NFaces(), 4);
    std::vector<Vector3P> positions;
    for (int32_t p : points) positions.push_back(level.Point(p).Position());
    for (int32_t f = 0; f < level.NFaces(); ++f)
    {
      const FaceRecord &face = level.Face(f);
      // The last triangle is what is left; the corner is no longer reflex there.
      if (f < level.NFaces() - 1)
      {
        // An ear is stored as previous corner, tip, next corner, so vs[1] is the tip that was cut
        // off.
        EXPECT_NE(face.vs[1].point, reflex) << "face " << f << " has its tip at the reflex corner";
      }
      // positions holds the whole outline, the triangle's own corners included, so the expectation
      // also needs those corners not to count as inside.
      EXPECT_FALSE(PolygonMath::IsPointInTriangle(level.Point(face.vs[0].point), level.Point(face.vs[1].point),
                                                  level.Point(face.vs[2].point), positions.data(), n))
          << "face " << f;
      EXPECT_EQ(WindingZ(level, f) > 0, !clockwise) << "face " << f << " keeps the outline's direction";
    }
  }
}

TEST(BuildPolygon, ShortOutlinesMakeOneFaceInTheirOrderWithNamesAndMapping)
{
  ObjectData level;
  std::vector<int32_t> points;
  // This triangle runs clockwise, so the expected order 0, 1, 2 shows that a short outline is not
  // turned around.
  Outline(level, {{0, 0}, {0, 1}, {1, 0}}, points);
  const float uv[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
  BuildPolygon(level, 3, points.data(), uv, "a\\t.paa", "m.rvmat");
  BuildPolygon(level, 2, points.data(), nullptr, nullptr, nullptr);
  ASSERT_EQ(FacePoints(level), (std::vector<std::vector<int32_t>>{{0, 1, 2}, {0, 1}}));
  FaceT face(&level, 0);
  EXPECT_STREQ(face.GetTexture().Data(), "a\\t.paa");
  EXPECT_STREQ(face.GetMaterial().Data(), "m.rvmat");
  for (int32_t k = 0; k < 3; ++k)
  {
    EXPECT_FLOAT_EQ(face.GetU(k), uv[2 * k]);
    EXPECT_FLOAT_EQ(face.GetV(k), uv[2 * k + 1]);
  }
  EXPECT_TRUE(level.GetSelection()->FaceSelected(1));
}

TEST(BuildPolygon, TrianglesCarryTheMappingOfTheirOutlinePoints)
{
  ObjectData level;
  std::vector<int32_t> points;
  int32_t n = Outline(level, LShape, points);
  std::vector<float> uv;
  // Outline point k gets (k, 10k), for example (3, 30) for point 3, so a triangle corner's
  // expected values follow from its point index alone.
  for (int32_t k = 0; k < n; ++k) uv.push_back(float(k)), uv.push_back(float(10 * k));
  BuildPolygon(level, n, points.data(), uv.data(), nullptr, nullptr);
  for (int32_t f = 0; f < level.NFaces(); ++f)
    for (int32_t k = 0; k < 3; ++k)
    {
      FaceT face(&level, f);
      EXPECT_EQ(face.GetU(k), float(face.GetPoint(k)));
      EXPECT_EQ(face.GetV(k), float(10 * face.GetPoint(k)));
    }
}

TEST(BuildPolygon, MatchesTheStepByStepWalkOnRandomOutlines)
{
  std::mt19937 random(28);
  std::uniform_real_distribution<float> radius(0.3f, 1.0f), noise(-0.05f, 0.05f);
  for (int32_t round = 0; round < 60; ++round)
  {
    int32_t n = 4 + round % 37;
    ObjectData a, b;
    std::vector<int32_t> points;
    for (int32_t k = 0; k < n; ++k)
    {
      // Every third round puts the corners on the unit circle, which makes the ears nearly equal,
      // so the choice between them hangs on ties and rounding; both versions must decide alike.
      float angle = 6.2831853f * float(k) / float(n), r = round % 3 == 0 ? 1.0f : radius(random);
      // Some outlines run clockwise, some leave the plane a little, some repeat a point.
      if (round % 2) angle = -angle;
      float z = round % 5 == 0 ? noise(random) : 0;
      Point(a, r * std::cos(angle), r * std::sin(angle), z);
      points.push_back(k);
    }
    // The list keeps its n entries but names one point twice: round 0 has n = 4 and passes 0, 1,
    // 0, 3. The face count must be n - 2 even then.
    if (round % 7 == 0) points[n / 2] = points[0];
    // The copy has to be taken before either build, since BuildPolygon adds faces to the level it
    // gets.
    b = a;
    BuildPolygon(a, n, points.data(), nullptr, nullptr, nullptr);
    Literal::BuildPolygon(b, n, points.data(), nullptr, nullptr, nullptr);
    ASSERT_EQ(FacePoints(a), FacePoints(b)) << "round " << round;
    ASSERT_EQ(a.NFaces(), n - 2);
  }
}

TEST(CreatePolygonFromPoints, APentagonIsOrderedAroundItsCentreFromTheLowestSelectedPoint)
{
  ObjectData level;
  Point(level, 9, 9, 9); // not selected
  // The pentagon's corners, stored in a scrambled order: corner c at index slot[c].
  const int32_t slot[5] = {3, 1, 5, 2, 4};
  // Takes up indices 1 to 5, as index 0 is in use, so the next loop can fill the slots in any
  // order.
  for (int32_t i = 0; i < 5; ++i) Point(level, 0, 0, 0);
  for (int32_t c = 0; c < 5; ++c)
    level.Point(slot[c]) = PointRecord(Vector3P(std::cos(1.2566371f * float(c)), std::sin(1.2566371f * float(c)), 0));
  Selection points(&level);
  for (int32_t c = 0; c < 5; ++c) points.SetPointWeight(slot[c], 255);
  ASSERT_TRUE(CreatePolygonFromPoints(level, points, nullptr));
  ASSERT_EQ(level.NFaces(), 3);
  // Point 1 is corner 1; going around from it in either direction visits every corner.
  std::vector<int32_t> used;
  for (auto &face : FacePoints(level))
  {
    EXPECT_EQ(face.size(), 3u);
    used.insert(used.end(), face.begin(), face.end());
  }
  EXPECT_EQ(level.Face(0).vs[0].point, 1) << "the outline starts at the lowest selected index";
  for (int32_t c = 0; c < 5; ++c) EXPECT_NE(std::find(used.begin(), used.end(), slot[c]), used.end());
  // Only agreement with face 0 is required, because the ordering may go round the pentagon either
  // way.
  for (int32_t f = 1; f < 3; ++f) EXPECT_EQ(WindingZ(level, f) > 0, WindingZ(level, 0) > 0);
}

TEST(CreatePolygonFromPoints, TakesUFromUAndVFromVOfTheMappingFaces)
{
  ObjectData level;
  Point(level, 0, 0, 0), Point(level, 1, 0, 0), Point(level, 1, 1, 0), Point(level, 0, 1, 0);
  int32_t f = Face(level, {0, 1, 2, 3});
  // u and v get different fractions, so swapped channels would show: point 2 must come back as
  // (2.25, 2.5).
  for (int32_t k = 0; k < 4; ++k) FaceT(&level, f).SetUV(k, float(k) + 0.25f, float(k) + 0.5f);
  Selection points(&level), mapping(&level);
  points.SelectAll();
  mapping.SetFaceFlag(f, 1);
  CreatePolygonFromPoints(level, points, &mapping);
  // The mapped quad stays as face 0 and the two new triangles follow it, which is why the loop
  // starts at 1.
  ASSERT_EQ(level.NFaces(), 3);
  for (int32_t g = 1; g < 3; ++g)
    for (int32_t k = 0; k < 3; ++k)
    {
      FaceT face(&level, g);
      EXPECT_FLOAT_EQ(face.GetU(k), float(face.GetPoint(k)) + 0.25f);
      EXPECT_FLOAT_EQ(face.GetV(k), float(face.GetPoint(k)) + 0.5f);
    }
}
