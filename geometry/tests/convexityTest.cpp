/*
 * Checks the search for concave edges and the convexity checks built around it. FindConcaveEdges
 * is compared entry by entry with a plain reference kept here, over levels that range from a small
 * notch to poles with thousands of spokes. The other tests run a check on a small solid and read
 * its answer from the current selection, and for CheckConvexity from the sharp edges too. An empty
 * selection means that nothing concave was found, so tests that call several checks clear or
 * replace the selection between them.
 */
#include "geometry/tests/meshFixtures.hpp"
#include "geometry/topology/convexity.hpp"
#include "geometry/topology/meshEdges.hpp"
#include "model/faceT.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace MeshFixtures;

namespace
{
void SelectAll(ObjectData &level) { level.GetSelection()->SelectAll(); }

// The concave edges as they were found before: each added to the table in turn.
void FormerConcaveEdges(const ObjectData &level, const CEdges &faceGraph, CEdges &concave)
{
  int32_t nFaces = level.NFaces();
  for (int32_t f = 0; f < nFaces; ++f)
  {
    FaceT face(const_cast<ObjectData *>(&level), f);
    Vector3P normal;
    face.CalculateNormal(normal);
    int32_t n = MeshEdges::VertexCount(face.Rec());
    // The plane is normal · x + d = 0 through the face's first vertex; a face without vertices has
    // no position to read.
    float d = n > 0 ? -normal.Dot(face.Position(0)) : 0;
    // The neighbour list of f ends at the first negative entry.
    for (int32_t j = 0, g; (g = faceGraph.GetEdge(f, j)) >= 0; ++j)
    {
      if (g == f || g >= nFaces) continue;
      const FaceRecord &other = level.Face(g);
      int32_t m = MeshEdges::VertexCount(other);
      bool behind = false;
      // One vertex behind the plane of f is enough to make the fold concave, so the loop stops
      // there.
      for (int32_t k = 0; k < m && !behind; ++k) behind = !PointInFrontOfPlane(level.Point(other.vs[k].point), normal, d);
      if (!behind) continue;
      int32_t shared[2], count = 0;
      // Collects the first two points of f, in the order f runs, that the other face uses too.
      // Faces sharing three or more points still yield only that one pair.
      for (int32_t k = 0; k < n && count < 2; ++k)
      {
        int32_t p = face.GetPoint(k);
        for (int32_t q = 0; q < m; ++q)
          if (other.vs[q].point == p)
          {
            shared[count++] = p;
            // Leaving at the first match keeps a point that the other face repeats from being
            // counted twice for the same vertex.
            break;
          }
      }
      // Faces that touch in a single point have no common edge to list.
      if (count == 2) concave.SetEdge(shared[0], shared[1]);
    }
  }
}

// A fan of n triangles around a pole at height z over a ring of radius 1 whose points
// go up and down by 0.3 in turn (every spoke a fold), and the same fan turned over beside
// it.
void Fan(ObjectData &level, int32_t n, float z)
{
  for (int turned = 0; turned < 2; ++turned)
  {
    // The ring has radius 1 and the second pole stands at x = 3, so the fans cover x from -1 to 1
    // and from 2 to 4 and never touch.
    int32_t pole = Point(level, 3.0f * float(turned), 0, z);
    for (int32_t k = 0; k < n; ++k)
    {
      float a = 6.2831853f * float(k) / float(n);
      Point(level, 3.0f * float(turned) + std::cos(a), std::sin(a), k % 2 ? 0.3f : -0.3f);
    }
    for (int32_t k = 0; k < n; ++k)
    {
      // The remainder closes the ring: with n = 7 and k = 6, b is pole + 7 and c is pole + 1
      // again.
      int32_t b = pole + 1 + k, c = pole + 1 + (k + 1) % n;
      // Opposite winding turns the normals over, so a spoke that is convex in one fan is concave
      // in the other.
      if (turned)
        Face(level, {pole, c, b});
      else
        Face(level, {pole, b, c});
    }
  }
}
} // namespace

// Poles with thousands of concave spokes, boxes and notches, the table lists the edges
// the former one-by-one table listed, in the same order.
TEST(FindConcaveEdges, ListsWhatAddingThemOneByOneListed)
{
  std::vector<std::function<void(ObjectData &)>> levels = {
      [](ObjectData &l) { Fan(l, 3000, -0.5f); }, [](ObjectData &l) { Fan(l, 7, 0.5f); },
      [](ObjectData &l) { LSolid(l); },           [](ObjectData &l) { Box(l), Box(l, {0.5f, 0.5f, 0.5f}); },
  };
  for (size_t i = 0; i < levels.size(); ++i)
  {
    ObjectData level;
    levels[i](level);
    CEdges graph, none, ours(level.NPoints()), former(level.NPoints());
    // Both searches read the same graph, so a difference between the tables can only come from the
    // searches themselves.
    ASSERT_TRUE(level.BuildFaceGraph(graph, none, [](const ObjectData &, int32_t) { return true; }));
    FindConcaveEdges(level, graph, ours);
    FormerConcaveEdges(level, graph, former);
    int32_t entries = 0;
    for (int32_t p = 0; p < level.NPoints(); ++p)
      for (int32_t j = 0;; ++j, ++entries)
      {
        // Comparing before the break also compares the end marks: a list that is longer in either
        // table fails here.
        ASSERT_EQ(ours.GetEdge(p, j), former.GetEdge(p, j)) << "level " << i << " point " << p << " entry " << j;
        if (ours.GetEdge(p, j) < 0) break;
      }
    // The two large fans have 6000 spokes, about 3000 of them concave, so this bound makes sure
    // that the comparison did not run over nearly empty tables.
    if (i == 0) { EXPECT_GE(entries, 2000) << "half the spokes of each fan are concave"; }
  }
}

TEST(CheckSelectionConvex, AClosedBoxIsConvex)
{
  ObjectData level;
  Box(level);
  SelectAll(level);
  CheckSelectionConvex(level);
  EXPECT_TRUE(level.GetSelection()->IsEmpty());
}

TEST(CheckSelectionConvex, TheInnerCornerOfAnLShapeIsBehindTheFacesAcrossTheNotch)
{
  ObjectData level;
  LSolid(level);
  SelectAll(level);
  CheckSelectionConvex(level);
  // Beyond the notch's side y = 1 lie (1, 2) and (0, 2); beyond its side x = 1, (2, 0)
  // and (2, 1): outline points 5, 6, 2, 3, at the bottom and at the top.
  EXPECT_EQ(SelectedPointList(level), (std::vector<int32_t>{2, 3, 5, 6, 10, 11, 13, 14}));
  EXPECT_EQ(level.CountSelectedFaces(), 0);
}

struct BehindCase
{
  // Distance below the plane z = 0; a negative depth puts the point above it, so -5 means z = 5.
  float depth;
  bool behind;
};

class PlaneTolerance : public ::testing::TestWithParam<BehindCase>
{
};

TEST_P(PlaneTolerance, WithinAThousandthOfThePlaneCountsAsInFront)
{
  ObjectData level;
  Point(level, 0, 0, 0);
  Point(level, 1, 0, 0);
  Point(level, 0, 1, 0);
  // The point lies under the inside of the triangle but belongs to no face, so only its depth
  // decides the result.
  Point(level, 0.3f, 0.3f, -GetParam().depth);
  Face(level, {0, 1, 2}); // facing +z
  SelectAll(level);
  CheckSelectionConvex(level);
  EXPECT_EQ(level.GetSelection()->PointSelected(3), GetParam().behind);
}

INSTANTIATE_TEST_SUITE_P(Depths, PlaneTolerance,
                         ::testing::Values(BehindCase{0.0005f, false}, BehindCase{0.002f, true}, BehindCase{0, false},
                                           BehindCase{-5, false}));

TEST(CheckConvexComponents, TwoBoxesAreEachConvexThoughNotTogether)
{
  ObjectData level;
  Box(level);
  Box(level, {3, 0.5f, 0});
  SelectAll(level);
  CheckSelectionConvex(level);
  // Taken together the boxes fail, because each has corners beyond a face of the other; the
  // per-component check below judges each box by its own points alone.
  EXPECT_GT(level.CountSelectedPoints(), 0);
  std::vector<int32_t> points = SelectedPointList(level);
  EXPECT_TRUE(points.front() < 8 && points.back() >= 8) << "each box has points behind faces of the other";
  CheckConvexComponents(level);
  EXPECT_TRUE(level.GetSelection()->IsEmpty());
  EXPECT_NE(level.GetNamedSelByName("Component02"), nullptr) << "the component selections stay";
}

TEST(CheckConvexComponents, ARepeatedFaceSpoilsAConvexBox)
{
  ObjectData level;
  Box(level);
  level.NewFace();
  // The copy has the same points in the same order, so its four corners 0, 2, 4 and 6 are what
  // both checks report, without any sharp edge.
  level.Face(6) = level.Face(4); // the face x = 0 once more
  CheckConvexComponents(level);
  EXPECT_EQ(SelectedPointList(level), (std::vector<int32_t>{0, 2, 4, 6}));
  // Without this the points found by the first check could pass for the result of the second.
  level.ClearSelection();
  CheckConvexity(level, false);
  EXPECT_EQ(SelectedPointList(level), (std::vector<int32_t>{0, 2, 4, 6}));
  EXPECT_EQ(level.NSharpEdges(), 0);
}

TEST(CheckConvexity, TheNotchEdgeOfAnLShapeIsTheOnlySharpEdge)
{
  ObjectData level;
  LSolid(level);
  // An edge planted beforehand that is not concave; the count of one below shows that the check
  // drops the sharp edges it finds in the level.
  level.AddSharpEdge(0, 1);
  CheckConvexity(level, false);
  // The notch runs up from the inner corner, outline point 4: bottom 4, top 12.
  ASSERT_EQ(level.NSharpEdges(), 1);
  EXPECT_TRUE(level.GetSharpEdge(0) == (SharpEdge{4, 12}));
  EXPECT_EQ(SelectedPointList(level), (std::vector<int32_t>{4, 12}));
}

TEST(CheckConvexity, TheSelectedFacesModeEndsEmptyEvenWithRepeatedFaces)
{
  ObjectData level;
  Box(level);
  level.NewFace();
  level.Face(6) = level.Face(4);
  SelectAll(level);
  CheckConvexity(level, true);
  // The same repeated face leaves 0, 2, 4 and 6 selected when the mode is false; here nothing may
  // remain.
  EXPECT_TRUE(level.GetSelection()->IsEmpty());
}

TEST(CheckConvexity, EveryFaceTakesPartWhenThereAreMoreFacesThanPoints)
{
  // Four points, five faces: the fold along 0 - 1 is concave, seen from the last face.
  ObjectData level;
  Point(level, 0, 0, 0);
  Point(level, 1, 0, 0);
  Point(level, 0, 1, 0);
  Point(level, 1, 1, -1);
  // Four coincident faces take records 0 to 3, so the folded face becomes record 4, an index that
  // no point has.
  for (int32_t f = 0; f < 4; ++f) Face(level, {0, 1, 2});
  Face(level, {1, 0, 3});
  CheckConvexity(level, false);
  ASSERT_EQ(level.NSharpEdges(), 1);
  // The edge is expected with its lower point first, although the last face runs it from 1 to 0.
  EXPECT_TRUE(level.GetSharpEdge(0) == (SharpEdge{0, 1}));
}

TEST(CheckConvexity, DegenerateFacesAndLinesDoNotStopTheCheck)
{
  ObjectData level;
  // All points lie on the x axis, so no face here has a usable normal. Only reaching the end
  // counts; no result is compared.
  for (int32_t i = 0; i < 4; ++i) Point(level, float(i), 0, 0);
  Face(level, {0, 1});
  Face(level, {1, 0});
  Face(level, {0, 1, 2});
  Face(level, {2, 1, 0});
  Face(level, {3});
  CheckConvexity(level, false);
  SelectAll(level);
  CheckSelectionConvex(level);
  CheckConvexComponents(level);
  SUCCEED();
}
