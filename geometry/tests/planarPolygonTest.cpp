/*
 * Checks the planar-region and polygon tools on small meshes built in code, where the expected
 * points, faces and mappings can be worked out by hand. Grid lays out numbered quads, and Search
 * builds an edge graph over a mesh and collects the outline around one start face. The outline
 * tests read that result directly, and the MeshPolygon test passes it on to the corner and
 * counting builders. The remaining tests run whole operations on a selected mesh, then inspect the
 * faces, points, UVs or selections left behind.
 */
#include "geometry/polygon/doublePolygons.hpp"
#include "geometry/polygon/planarPolygon.hpp"
#include "geometry/polygon/retessellate.hpp"
#include "geometry/tests/meshFixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

using namespace MeshFixtures;

namespace
{
// Accepts whatever face it is given, so the graph in Search is built without filtering.
bool AnyFace(const ObjectData &, int32_t) { return true; }

// A flat grid of w x h quads in z = 0 facing +z, point (x, y) at index y (w + 1) + x,
// one texture, mapping u = x / w, v = y / h; holes lists quads (x, y) left out.
void Grid(ObjectData &level, int32_t w, int32_t h, std::set<std::pair<int32_t, int32_t>> holes = {})
{
  for (int32_t y = 0; y <= h; ++y)
    for (int32_t x = 0; x <= w; ++x) Point(level, float(x), float(y), 0);
  // With w = 4 a row holds 5 points, so p(1, 1) is 6.
  auto p = [&](int32_t x, int32_t y) { return y * (w + 1) + x; };
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
    {
      // A skipped quad still leaves its points in the mesh, so point numbers don't shift; the
      // numbers of later faces do.
      if (holes.count({x, y})) continue;
      // The corners run counter-clockwise seen from +z, which is what gives the face its +z side.
      int32_t f = Face(level, {p(x, y), p(x + 1, y), p(x + 1, y + 1), p(x, y + 1)});
      FaceT face(&level, f);
      face.SetTexture(RString("wall_co.paa"));
      for (int32_t k = 0; k < 4; ++k)
        face.SetUV(k, level.Point(face.GetPoint(k)).x / float(w), level.Point(face.GetPoint(k)).y / float(h));
    }
}

struct Search
{
  // Stays empty until the constructor body fills it; the collecting call needs it built first.
  CEdges graph;
  std::vector<int32_t> outline = std::vector<int32_t>(1024);
  int32_t length = 0;

  // capacity must not exceed the 1024 entries that outline starts with, since the collector writes
  // straight into that buffer.
  Search(ObjectData &level, int32_t start, uint32_t flags, Selection *region, int32_t capacity = 1024)
  {
    CEdges none;
    // EXPECT is used because ASSERT macros return from the function, which a constructor does not
    // allow.
    EXPECT_TRUE(level.BuildFaceGraph(graph, none, AnyFace));
    length = CollectPlanarPolygon(start, level, graph, outline.data(), capacity, flags, nullptr, region, nullptr);
    // Drops the unwritten tail, so tests that walk from begin() to end() see only collected
    // entries.
    outline.resize(size_t(length));
  }
};
} // namespace

TEST(PowInt, SquaresAndInverts)
{
  // 0.1 has no exact binary form, so this needs a tolerance; the results below are exact in float
  // and can be compared directly.
  EXPECT_NEAR(PowInt(0.1f, 2), 0.01f, 1e-9f);
  EXPECT_EQ(PowInt(2, -2), 0.25f);
  EXPECT_EQ(PowInt(3, 0), 1.0f);
  EXPECT_EQ(PowInt(2, 10), 1024.0f);
}

TEST(CollectPlanarPolygon, AGridIsOneRegionWithOneLoopInTheFacesWinding)
{
  ObjectData level;
  Grid(level, 4, 4);
  Selection region(&level);
  // Face 5 is quad (1, 1), which touches no border, yet the outline is still expected to begin at
  // point 0.
  Search s(level, 5, PolygonToolFlags, &region);
  EXPECT_EQ(region.NFaces(), 16);
  ASSERT_EQ(s.length, 16);
  EXPECT_EQ(s.outline[0], 0);
  EXPECT_EQ(s.outline[1], 1) << "counter-clockwise, as the faces run";
  EXPECT_EQ(std::count(s.outline.begin(), s.outline.end(), -1), 0);
}

TEST(CollectPlanarPolygon, ARegionWithAHoleHasTwoLoops)
{
  ObjectData level;
  Grid(level, 3, 3, {{1, 1}});
  Search s(level, 0, PolygonToolFlags, nullptr);
  // The outer border has 12 points, -1 separates the loops, and the missing middle quad adds 4.
  ASSERT_EQ(s.length, 12 + 1 + 4);
  EXPECT_EQ(s.outline[12], -1);
  // Rows hold 4 points, so the hole's corners are 5, 6, 9 and 10. Comparing sets leaves the loop's
  // start and direction open.
  EXPECT_EQ(std::set<int32_t>(s.outline.begin() + 13, s.outline.end()), (std::set<int32_t>{5, 6, 9, 10}));
}

TEST(CollectPlanarPolygon, NormalsAreComparedWithTheStartFaceNotTheNeighbour)
{
  // A strip of quads, each turned 2 degrees further about the x axis.
  ObjectData level;
  float y = 0, z = 0;
  Point(level, 0, 0, 0), Point(level, 1, 0, 0);
  for (int32_t i = 0; i < 6; ++i)
  {
    // Quad i is tilted by 2i degrees, so neighbours differ by about 0.035 while quad 3 differs
    // from the start by about 0.105. Comparing with the neighbour would let all six through.
    float angle = float(i) * 2 * 3.14159265f / 180;
    y += std::cos(angle), z += std::sin(angle);
    Point(level, 0, y, z), Point(level, 1, y, z);
    Face(level, {2 * i, 2 * i + 1, 2 * i + 3, 2 * i + 2});
  }
  Selection region(&level);
  Search s(level, 0, 1, &region);
  EXPECT_EQ(region.NFaces(), 3) << "0, 2 and 4 degrees lie within 0.1 of the start; 6 does not";
}

TEST(CollectPlanarPolygon, FlagsChooseTheTests)
{
  ObjectData level;
  Grid(level, 2, 1);
  // The quads stay coplanar, so only the texture can tell them apart.
  FaceT(&level, 1).SetTexture(RString("other.paa"));
  Selection all(&level), one(&level);
  Search loose(level, 0, 1, &all);
  EXPECT_EQ(all.NFaces(), 2) << "flags 1 test normals only";
  Search strict(level, 0, PolygonToolFlags, &one);
  EXPECT_EQ(one.NFaces(), 1);
}

TEST(CollectPlanarPolygon, TheOutlineIsCutAtTheBuffer)
{
  ObjectData level;
  Grid(level, 4, 4);
  // The full outline would have 16 points, as in the 4 x 4 test above, so a limit of 10 must cut
  // it.
  Search s(level, 0, PolygonToolFlags, nullptr, 10);
  EXPECT_EQ(s.length, 10);
}

TEST(MeshPolygon, AStraightRunKeepsItsEndsAsCornersAndLowersTheMiddleCounts)
{
  ObjectData level;
  Grid(level, 4, 1);
  Selection region(&level);
  Search s(level, 0, PolygonToolFlags, &region);
  ASSERT_EQ(s.length, 10);
  MeshPolygon corners;
  PolygonFromOutlineCorners(corners, s.outline.data(), s.length, region, level);
  EXPECT_EQ(std::set<int32_t>(corners.points.begin(), corners.points.end()), (std::set<int32_t>{0, 4, 5, 9}));
  EXPECT_EQ(corners.faces.Size(), 4);

  // Each entry is the number of strip quads meeting at that point: 1 at the four corners, 2 along
  // the runs. The call edits the array in place, taking the run points to 0 and leaving the
  // corners at 1.
  std::vector<int32_t> use = {1, 2, 2, 2, 1, 1, 2, 2, 2, 1};
  MeshPolygon counting;
  PolygonFromOutlineCounting(counting, s.outline.data(), s.length, region, level, use.data());
  EXPECT_EQ(counting.points.Size(), 10);
  EXPECT_EQ(use, (std::vector<int32_t>{1, 0, 0, 0, 1, 1, 0, 0, 0, 1}));

  corners.GatherFaceData(level);
  EXPECT_STREQ(corners.texture.Data(), "wall_co.paa");
  for (int32_t k = 0; k < corners.points.Size(); ++k)
    EXPECT_FLOAT_EQ(corners.uv[2 * k], level.Point(corners.points[k]).x / 4) << k;
}

TEST(SimplifyPolygons, AGridBecomesTrianglesOverItsCorners)
{
  ObjectData level;
  Grid(level, 4, 4);
  level.GetSelection()->SelectAll();
  SimplifyPolygons(level);
  // The grid starts with 25 points; checking the count first also keeps the loop below within
  // range.
  ASSERT_EQ(level.NPoints(), 4) << "21 points went";
  std::set<std::pair<float, float>> corners;
  for (int32_t i = 0; i < 4; ++i) corners.insert({level.Point(i).x, level.Point(i).y});
  EXPECT_EQ(corners, (std::set<std::pair<float, float>>{{0, 0}, {4, 0}, {4, 4}, {0, 4}}));
  // A square needs at least two triangles, and the exact split is left open.
  ASSERT_GE(level.NFaces(), 2);
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    EXPECT_EQ(level.Face(f).n, 3);
    Vector3P n;
    FaceT(&level, f).CalculateRawNormal(n);
    EXPECT_GT(n.z, 0) << "face " << f << " keeps the grid's side";
    FaceT face(&level, f);
    // Grid mapped u = x / 4, so surviving corners must still follow that formula on the new
    // triangles.
    for (int32_t k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(face.GetU(k), level.Point(face.GetPoint(k)).x / 4);
  }
  EXPECT_GE(level.FindNamedSel("temp_RetesellatePolygons_faces"), 0);
  EXPECT_GE(level.FindNamedSel("temp_RetesellatePolygons_points"), 0);
}

TEST(SimplifyPolygons, NonManifoldSoupEndsWithoutHarm)
{
  // The fixed seed makes a failing round repeatable with the same standard library.
  std::mt19937 random(110);
  for (int32_t round = 0; round < 30; ++round)
  {
    ObjectData level;
    std::uniform_int_distribution<int32_t> coordinate(0, 3);
    for (int32_t i = 0; i < 9; ++i) Point(level, float(i % 3), float(i / 3), 0);
    std::uniform_int_distribution<int32_t> point(0, 8);
    for (int32_t f = 0; f < 12; ++f)
    {
      int32_t a = point(random), b = point(random), c = point(random);
      // Triangles with a repeated point are dropped, so a round may have fewer than 12 faces.
      // Duplicate and opposite triangles remain possible, as do edges shared by more than two
      // faces.
      if (a == b || b == c || a == c) continue;
      Face(level, {a, b, c});
    }
    level.GetSelection()->SelectAll();
    SimplifyPolygons(level);
    // Simplifying can remove points, so a face left with an old index would show up here as one
    // past the end.
    for (int32_t f = 0; f < level.NFaces(); ++f)
      for (int32_t k = 0; k < level.Face(f).n; ++k) ASSERT_LT(level.Face(f).vs[k].point, level.NPoints());
  }
}

TEST(FindDoublePolygons, TwoQuadsOverTheSamePointsFacingOppositeWaysAreBothFlagged)
{
  ObjectData level;
  Point(level, 0, 0, 0), Point(level, 1, 0, 0), Point(level, 1, 1, 0), Point(level, 0, 1, 0);
  Point(level, 5, 5, 5), Point(level, 6, 5, 5), Point(level, 6, 6, 5);
  Face(level, {0, 1, 2, 3});
  // The same four points in reverse order turn this quad towards -z.
  Face(level, {3, 2, 1, 0});
  Face(level, {4, 5, 6});
  level.GetSelection()->SelectAll();
  Selection target(&level);
  // Marks the unrelated triangle beforehand, so the last check fails if old contents survive.
  target.SetFaceFlag(2, 1);
  FindDoublePolygons(target, nullptr, level);
  EXPECT_TRUE(target.FaceSelected(0));
  EXPECT_TRUE(target.FaceSelected(1));
  EXPECT_FALSE(target.FaceSelected(2)) << "the target was cleared first";
  level.SelectionDeleteFaces(&target);
  EXPECT_EQ(level.NFaces(), 1) << "cleaning deletes both";
}

TEST(FindDoublePolygons, APolygonListsItsFacesInIndexOrder)
{
  // The search reaches the second row's first quad (3) before the first row's last (2).
  ObjectData level;
  Grid(level, 3, 2);
  level.GetSelection()->SelectAll();
  std::vector<MeshPolygon> polygons;
  ASSERT_TRUE(GrowDoublePolygonCandidates(level, *level.GetSelection(), polygons));
  // Must stop the test on failure, because polygons[0] is read next.
  ASSERT_EQ(polygons.size(), 1u);
  std::vector<int32_t> faces(polygons[0].faces.begin(), polygons[0].faces.end());
  EXPECT_EQ(faces, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
}

TEST(UVInto01, MovesByWholeUnitsOnlyFacesOutsideTheSquare)
{
  ObjectData level;
  Point(level, 0, 0, 0), Point(level, 1, 0, 0), Point(level, 1, 1, 0);
  Face(level, {0, 1, 2});
  Face(level, {0, 1, 2});
  // These handles refer to the live mesh, so reading them after UVInto01 gives the moved values.
  FaceT a(&level, 0), b(&level, 1);
  a.SetUV(0, 2.3f, -0.5f), a.SetUV(1, 3.1f, 0.2f), a.SetUV(2, 2.5f, 0.0f);
  b.SetUV(0, 0.0f, 0.99f), b.SetUV(1, 1.5f, 1.5f), b.SetUV(2, 0.5f, 3.0f);
  level.GetSelection()->SelectAll();
  // The copy must be taken before UVFromPolygons runs, as it holds the values that face 0 is
  // expected to keep.
  ObjectData before(level);
  UVFromPolygons(level);
  for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(FaceT(&level, 0).GetUV(k), FaceT(&before, 0).GetUV(k));
  UVInto01(level);
  // The smallest u is 2.3, so u moves by -2 and 3.1 becomes 1.1; the smallest v is -0.5, so v
  // moves by +1 and 0.2 becomes 1.2. One shift per axis keeps the face's shape, even where a
  // corner ends above 1.
  EXPECT_NEAR(a.GetU(0), 0.3f, 1e-5f);
  EXPECT_NEAR(a.GetU(1), 1.1f, 1e-5f);
  EXPECT_NEAR(a.GetV(0), 0.5f, 1e-5f);
  EXPECT_NEAR(a.GetV(1), 1.2f, 1e-5f);
  EXPECT_EQ(b.GetUV(1), (UVPair{1.5f, 1.5f})) << "umin 0 and vmin 0.99 lie in the square";
}
