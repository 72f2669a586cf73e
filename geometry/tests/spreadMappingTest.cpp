// The mapping spread over strips of unmapped quads next to mapped ones: continuation of
// the neighbour's affine mapping, order of the faces, results, and the names that pass
// from mapped neighbours.
#include "geometry/mapping/spreadMapping.hpp"
#include "geometry/tests/meshFixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using MeshFixtures::Face;
using MeshFixtures::Point;

namespace
{
// The mapping the tests give their mapped faces: affine, with a scale and an offset.
UVPair Planar(const Vector3P &p) { return UVPair{0.5f * p.x + 0.1f, 0.25f * p.y + 0.3f}; }

// A row of unit quads along x in z = 0, counter-clockwise seen from +z, so that
// neighbours run their shared edge in opposite directions; the listed quads are mapped
// by Planar, the others have all coordinates 0.
void Row(ObjectData &level, int32_t count, std::initializer_list<int32_t> mapped)
{
  for (int32_t i = 0; i <= count; ++i)
  {
    Point(level, float(i), 0, 0);
    Point(level, float(i), 1, 0);
  }
  for (int32_t i = 0; i < count; ++i) Face(level, {2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1});
  for (int32_t f : mapped)
  {
    FaceT face(&level, f);
    for (int32_t k = 0; k < 4; ++k)
    {
      UVPair uv = Planar(face.Position(k));
      face.SetUV(k, uv.u, uv.v);
    }
  }
}

void Select(ObjectData &level, std::initializer_list<int32_t> faces)
{
  for (int32_t f : faces) level.GetSelection()->SetFaceFlag(f, 1);
}

// Every corner of the face carries Planar of its position.
void ExpectPlanar(ObjectData &level, int32_t f)
{
  FaceT face(&level, f);
  for (int32_t k = 0; k < face.N(); ++k)
  {
    UVPair expected = Planar(face.Position(k)), uv = face.GetUV(k);
    EXPECT_NEAR(uv.u, expected.u, 1e-5) << "face " << f << " corner " << k;
    EXPECT_NEAR(uv.v, expected.v, 1e-5) << "face " << f << " corner " << k;
  }
}

bool Unmapped(ObjectData &level, int32_t f) { return !FaceT(&level, f).HasDistinctUVs(); }
} // namespace

TEST(SpreadMapping, WithoutSelectedUnmappedFacesNothingChanges)
{
  ObjectData level;
  Row(level, 2, {0});
  EXPECT_EQ(SpreadMapping(level), SpreadNoCandidate);
  Select(level, {0});
  EXPECT_EQ(SpreadMapping(level), SpreadNoCandidate);
  EXPECT_TRUE(Unmapped(level, 1));
}

TEST(SpreadMapping, AnUnmappedQuadContinuesItsNeighboursMappingExactlyAtTheSharedCorners)
{
  ObjectData level;
  Row(level, 2, {0});
  Select(level, {1});
  EXPECT_EQ(SpreadMapping(level), SpreadDone);
  ExpectPlanar(level, 1);
  // The shared corners take the neighbour's values as they are.
  FaceT mapped(&level, 0), spread(&level, 1);
  EXPECT_EQ(spread.GetUV(0), mapped.GetUV(1));
  EXPECT_EQ(spread.GetUV(3), mapped.GetUV(2));
}

TEST(SpreadMapping, AStripIsMappedOutwardsFromTheMappedQuad)
{
  ObjectData level;
  Row(level, 4, {0});
  Select(level, {3, 2, 1});
  CEdges adjacency, none;
  adjacency.SetVertices(level.NFaces());
  EXPECT_TRUE(level.BuildFaceGraph(adjacency, none, [](const ObjectData &, int32_t) { return true; }));
  AutoArray<int32_t> candidates;
  for (int32_t f : {3, 2, 1}) candidates.Add(f);
  // Only the quad next to the mapped one can start.
  EXPECT_EQ(MappingScore(level, 3, adjacency), 0);
  EXPECT_EQ(MappingScore(level, 2, adjacency), 0);
  EXPECT_GT(MappingScore(level, 1, adjacency), 0);
  EXPECT_EQ(PickNextFace(level, adjacency, candidates), 2);

  EXPECT_EQ(SpreadMapping(level), SpreadDone);
  for (int32_t f = 1; f < 4; ++f) ExpectPlanar(level, f);
}

TEST(SpreadMapping, ARegionNoMappedFaceTouchesIsLeftUnmapped)
{
  ObjectData level;
  Row(level, 4, {0});
  Select(level, {2, 3});
  EXPECT_EQ(SpreadMapping(level), SpreadUnreached);
  EXPECT_TRUE(Unmapped(level, 2));
  EXPECT_TRUE(Unmapped(level, 3));

  // A reachable part is mapped before the run stops.
  ObjectData split;
  Row(split, 5, {0});
  Select(split, {1, 3, 4});
  EXPECT_EQ(SpreadMapping(split), SpreadUnreached);
  ExpectPlanar(split, 1);
  EXPECT_TRUE(Unmapped(split, 3));
}

TEST(SpreadMapping, ATriangleGoesBeforeAQuadWithAsManyMappedNeighbours)
{
  ObjectData level;
  // The mapped quad 0..1 x 0..1, a quad to its left and a triangle to its right.
  Row(level, 1, {0});
  int32_t l0 = Point(level, -1, 0, 0), l1 = Point(level, -1, 1, 0), r = Point(level, 2, 0.5f, 0);
  int32_t quad = Face(level, {l0, 0, 1, l1});
  int32_t triangle = Face(level, {2, r, 3});
  Select(level, {quad, triangle});
  CEdges adjacency, none;
  adjacency.SetVertices(level.NFaces());
  EXPECT_TRUE(level.BuildFaceGraph(adjacency, none, [](const ObjectData &, int32_t) { return true; }));
  AutoArray<int32_t> candidates;
  candidates.Add(quad);
  candidates.Add(triangle);
  EXPECT_GT(MappingScore(level, triangle, adjacency), MappingScore(level, quad, adjacency));
  EXPECT_EQ(PickNextFace(level, adjacency, candidates), 1);
  EXPECT_EQ(SpreadMapping(level), SpreadDone);
  ExpectPlanar(level, quad);
  ExpectPlanar(level, triangle);
}

TEST(SpreadMapping, NamedFacesTakeTheNamesOfNamedNeighbours)
{
  ObjectData level;
  Row(level, 3, {1});
  FaceT(&level, 1).SetTexture("b.paa");
  FaceT(&level, 1).SetMaterial("b.qvmat");
  FaceT(&level, 0).SetTexture("a.paa");
  Select(level, {0, 2});
  EXPECT_EQ(SpreadMapping(level), SpreadDone);
  EXPECT_STREQ(FaceT(&level, 0).GetTexture(), "b.paa");
  EXPECT_STREQ(FaceT(&level, 0).GetMaterial(), "");
  EXPECT_STREQ(FaceT(&level, 2).GetTexture(), "");
  ExpectPlanar(level, 0);
  ExpectPlanar(level, 2);
}

TEST(SpreadMapping, UVAreasAndTriangleMappings)
{
  ObjectData level;
  Row(level, 1, {});
  FaceT face(&level, 0);
  const float uv[4][2] = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
  for (int32_t k = 0; k < 4; ++k) face.SetUV(k, uv[k][0], uv[k][1]);
  EXPECT_FLOAT_EQ(UVAreaSigned(face), 2);
  EXPECT_FLOAT_EQ(UVAreaAbs(face), 2);
  for (int32_t k = 0; k < 4; ++k) face.SetUV(k, -uv[k][0], uv[k][1]);
  EXPECT_FLOAT_EQ(UVAreaSigned(face), -2);
  EXPECT_FLOAT_EQ(UVAreaAbs(face), 2);

  // A triangle's mapping sends its corners to their coordinates, whatever its place.
  Vector3P a(1, 2, 3), b(2, 2.5f, 3.5f), c(0.5f, 3, 4);
  UVPair ta{0.1f, 0.2f}, tb{0.9f, 0.3f}, tc{0.4f, 0.8f};
  Vector3P normal = (b - a).CrossProduct(c - a);
  Matrix3P m = MappingOfTriangle(a, b, c, ta, tb, tc, normal);
  for (auto [point, expected] : {std::pair{a, ta}, std::pair{b, tb}, std::pair{c, tc}})
  {
    UVPair got = MapPointByMapping(m, a, b, normal, point);
    EXPECT_NEAR(got.u, expected.u, 1e-5);
    EXPECT_NEAR(got.v, expected.v, 1e-5);
  }
}
