// The UV editor's operations on a level: unwrap, undeform, merge, align, snap, delete and
// the selection exchanged with the level.
#include "tools/uv/uvOperations.hpp"

#include "document/tests/levelFixtures.hpp"
#include "model/objectData.hpp"
#include "model/selection.hpp"
#include "base/Math/g3dMatrix.hpp"

#include "tools/uv/tests/uvFixtures.hpp"
#include "base/tests/support/stoppingProgress.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace
{
UVFaceRecord Record(int32_t face, std::initializer_list<UVPoint> uvs, uint32_t mask)
{
  return UVRecordOf(face, uvs, mask);
}

// A strip of n unit quads along x in the plane z = 0: points 2i (i, 0, 0) and 2i + 1 (i, 1, 0),
// face i (2i, 2i + 2, 2i + 3, 2i + 1).
void LongStrip(ObjectData &level, int32_t n)
{
  int32_t p = level.ReservePoints(2 * (n + 1));
  for (int32_t i = 0; i <= n; ++i)
  {
    level.Point(p + 2 * i).SetPosition(Vector3P(float(i), 0, 0));
    level.Point(p + 2 * i + 1).SetPosition(Vector3P(float(i), 1, 0));
  }
  for (int32_t i = 0; i < n; ++i)
  {
    FaceRecord &rec = level.Face(level.NewFace());
    rec.n = 4;
    int32_t pts[4] = {2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1};
    for (int32_t k = 0; k < 4; ++k) rec.vs[k].point = pts[k];
  }
  level.GetSelection()->Validate();
}

// The seed of the strip: face 0 with its UVs mirrored against its 3D corners (u along y).
UVFaceRecord Seed() { return Record(0, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 15); }
} // namespace

TEST(UVUnwrap, AStripUnfoldsIntoUnitSquaresSharingTheirEdges)
{
  ObjectData level;
  LongStrip(level, 5);
  UVViewState view;
  view.SetRecords({Seed()}, false);
  UVRecords out = UnwrapRecords(view, level);
  ASSERT_EQ(out.size(), 5u);
  for (int32_t i = 0; i < 5; ++i)
  {
    const UVFaceRecord &r = out[size_t(i)];
    EXPECT_EQ(r.face, i);
    EXPECT_EQ(r.selMask, 15u);
    // Face i covers u 0..1, v i..i+1: vertex 0 (point 2i) at (0, i), vertex 2 at (1, i + 1).
    EXPECT_NEAR(r.uv[0][0], 0, 1e-5) << i;
    EXPECT_NEAR(r.uv[0][1], float(i), 1e-5) << i;
    EXPECT_NEAR(r.uv[2][0], 1, 1e-5) << i;
    EXPECT_NEAR(r.uv[2][1], float(i + 1), 1e-5) << i;
  }
  // Shared edges carry the same UVs: face i's vertices 1 and 2 are face i + 1's 0 and 3.
  for (int32_t i = 0; i + 1 < 5; ++i)
  {
    EXPECT_NEAR(out[size_t(i)].uv[1][0], out[size_t(i + 1)].uv[0][0], 1e-5);
    EXPECT_NEAR(out[size_t(i)].uv[1][1], out[size_t(i + 1)].uv[0][1], 1e-5);
    EXPECT_NEAR(out[size_t(i)].uv[2][1], out[size_t(i + 1)].uv[3][1], 1e-5);
  }
}

TEST(UVUnwrap, AShownMappedFaceStopsTheSpread)
{
  ObjectData level;
  LongStrip(level, 5);
  UVViewState view;
  view.SetRecords({Seed(), Record(2, {{5, 5}, {6, 5}, {6, 6}, {5, 6}}, 0)}, false);
  UVRecords out = UnwrapRecords(view, level);
  ASSERT_EQ(out.size(), 2u) << "faces 3 and 4 are reached only through the shown face 2";
  EXPECT_EQ(out[1].face, 1);
}

TEST(UVUnwrap, PartlySelectedRecordsAreBrokenAndNothingSelectedUnwrapsNothing)
{
  ObjectData level;
  LongStrip(level, 3);
  UVViewState view;
  UVFaceRecord partial = Seed();
  partial.selMask = 3;
  view.SetRecords({partial}, false);
  EXPECT_TRUE(UnwrapRecords(view, level).empty());
  EXPECT_EQ(view.records[0].selMask, 0u);
}

TEST(UVUnwrap, AQuadThatIsNoParallelogramUnfoldsInItsOwnShape)
{
  ObjectData level;
  LongStrip(level, 2);
  // Face 1 (points 2, 4, 5, 3) becomes a trapezoid: its far corner moves up to (2, 2, 0).
  level.Point(5).SetPosition(Vector3P(2, 2, 0));
  UVViewState view;
  view.SetRecords({Seed()}, false);
  UVRecords out = UnwrapRecords(view, level);
  ASSERT_EQ(out.size(), 2u);
  const UVFaceRecord &r = out[1];
  auto length = [&](int32_t a, int32_t b) { return std::hypot(r.uv[a][0] - r.uv[b][0], r.uv[a][1] - r.uv[b][1]); };
  // The UV edges keep the 3D edges' proportions: the moved corner lies sqrt(2) from point 3
  // and 2 from point 4, where the shared edge is 1 long.
  EXPECT_NEAR(length(2, 3) / length(3, 0), std::sqrt(2.0f), 1e-4);
  EXPECT_NEAR(length(1, 2) / length(3, 0), 2.0f, 1e-4);
}

TEST(UVUnwrap, AnEdgeWithoutLengthIsNotCrossed)
{
  ObjectData level;
  LongStrip(level, 3);
  // Face 1's edge shared with face 0 (points 2 and 3) collapses.
  level.Point(3).SetPosition(level.Point(2).Position());
  UVViewState view;
  view.SetRecords({Seed()}, false);
  UVRecords out = UnwrapRecords(view, level);
  ASSERT_EQ(out.size(), 1u);
  for (const UVFaceRecord &r : out)
    for (int32_t k = 0; k < 4; ++k) EXPECT_TRUE(std::isfinite(r.uv[k][0]) && std::isfinite(r.uv[k][1]));
}

TEST(UVUndeform, ARightIsoscelesTriangleGetsARightAngleAtVertexOne)
{
  ObjectData level;
  BuildLevel(level, {{0, 1, 0}, {0, 0, 0}, {1, 0, 0}}, {{0, 1, 2}});
  UVViewState view;
  view.SetRecords({Record(0, {{0.5f, 0.2f}, {0.5f, 0.5f}, {0.9f, 0.9f}}, 7)}, false);
  UVRecords out = UndeformRecords(view, level);
  ASSERT_EQ(out.size(), 1u);
  float bu = out[0].uv[1][0], bv = out[0].uv[1][1];
  float au = out[0].uv[0][0] - bu, av = out[0].uv[0][1] - bv;
  float cu = out[0].uv[2][0] - bu, cv = out[0].uv[2][1] - bv;
  EXPECT_NEAR(au * cu + av * cv, 0, 1e-6) << "a right angle at vertex 1";
  EXPECT_NEAR(cu * cu + cv * cv, au * au + av * av, 1e-6) << "at vertex 0's distance";
  EXPECT_EQ(out[0].uv[0][1], 0.2f) << "vertices 0 and 1 keep their UVs";
}

TEST(UVUndeform, AQuadBecomesAParallelogramAndAZeroEdgeIsLeftAlone)
{
  ObjectData level;
  BuildLevel(level, {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {5, 5, 5}}, {{0, 1, 2, 3}, {4, 4, 2}});
  UVViewState view;
  view.SetRecords({Record(0, {{0, 0}, {1, 0}, {0.7f, 0.9f}, {0.1f, 0.3f}}, 15), Record(1, {{0, 0}, {1, 1}, {0, 1}}, 7)},
                  false);
  UVRecords out = UndeformRecords(view, level);
  ASSERT_EQ(out.size(), 1u) << "face 1's vertices 0 and 1 coincide";
  EXPECT_NEAR(out[0].uv[3][0] - out[0].uv[0][0], out[0].uv[2][0] - out[0].uv[1][0], 1e-6);
  EXPECT_NEAR(out[0].uv[3][1] - out[0].uv[0][1], out[0].uv[2][1] - out[0].uv[1][1], 1e-6);
  float side = std::hypot(out[0].uv[2][0] - out[0].uv[1][0], out[0].uv[2][1] - out[0].uv[1][1]);
  EXPECT_NEAR(side, 0.5f, 1e-6) << "the UV shape is similar to the 2 x 1 rectangle";
}

TEST(UVOperations, MergePutsSelectedVerticesAtTheirMean)
{
  UVViewState view;
  view.SetRecords({Record(0, {{0, 0}, {1, 0}, {1, 1}}, 1), Record(1, {{2, 2}, {3, 0}, {1, 1}}, 2), Record(2, {{0, 0}, {0, 0}, {0, 0}}, 0)},
                  false);
  UVRecords out = MergeRecords(view);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].uv[0][0], 1.5f);
  EXPECT_EQ(out[1].uv[1][1], 0.0f);
  EXPECT_EQ(out[0].uv[1][0], 1.0f) << "unselected vertices stay";
  view.records[0].selMask = view.records[1].selMask = 0;
  EXPECT_TRUE(MergeRecords(view).empty());
}

TEST(UVOperations, AlignPointsAndObjects)
{
  UVViewState view;
  view.SetRecords({Record(0, {{0.5f, 0}, {0.6f, 0}, {0.6f, 1}}, 1), Record(1, {{0.2f, 0}, {0.4f, 0}, {0.4f, 1}}, 2)},
                  false);
  UVRecords left = AlignRecords(view, 0);
  EXPECT_EQ(left[0].uv[0][0], 0.4f);
  EXPECT_EQ(left[1].uv[1][0], 0.4f);
  // Objects Left: each face moves whole until its leftmost selected vertex reaches 0.4.
  UVRecords objects = AlignRecords(view, 4);
  EXPECT_NEAR(objects[0].uv[0][0], 0.4f, 1e-6);
  EXPECT_NEAR(objects[0].uv[1][0], 0.5f, 1e-6);
  EXPECT_NEAR(objects[1].uv[0][0], 0.4f, 1e-6) << "the extreme starts from vertex 0's u, selected or not";
  EXPECT_NEAR(objects[1].uv[1][0], 0.6f, 1e-6);
  UVRecords bottom = AlignRecords(view, 7);
  EXPECT_NEAR(bottom[0].uv[2][1], 1.0f, 1e-6);
}

TEST(UVOperations, SnapTakesTheStrictlySmallerPair)
{
  UVViewState view;
  view.SetRecords({Record(0, {{0, 0}, {0.5f, 0}, {0, 0.5f}}, 7), Record(1, {{0.6f, 0}, {0.2f, 0.6f}, {0.7f, 0.7f}}, 0)},
                  false);
  // Vertex 1 of face 0 and vertex 0 of face 1 are 0.1 apart; vertex 2 and vertex 1 too
  // (0.2, 0.1 away, larger): the first pair wins.
  UVPoint s, t, s2, t2;
  ASSERT_TRUE(FindNearestSnapPair(view, s, t));
  ASSERT_TRUE(FindNearestSnapPairByScan(view, s2, t2));
  EXPECT_EQ(s.u, 0.5f);
  EXPECT_EQ(t.u, 0.6f);
  EXPECT_EQ(s2.u, s.u);
  EXPECT_EQ(t2.v, t.v);
  ASSERT_TRUE(SnapToNearPoint(view));
  EXPECT_NEAR(view.records[0].uv[1][0], 0.6f, 1e-6);
  EXPECT_NEAR(view.records[0].uv[0][0], 0.1f, 1e-6) << "the whole selection moves";
  view.records[1].selMask = 1;
  EXPECT_FALSE(SnapToNearPoint(view)) << "no unselected record";
}

TEST(UVOperations, DeleteZeroesFullySelectedFaces)
{
  UVViewState view;
  view.SetRecords({Record(0, {{1, 1}, {2, 1}, {2, 2}}, 7), Record(1, {{1, 1}, {2, 1}, {2, 2}, {1, 2}}, 3)}, false);
  UVRecords out = DeleteRecords(view);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].face, 0);
  EXPECT_EQ(out[0].selMask, 7u);
  EXPECT_EQ(out[0].uv[1][0], 0.0f);
}

TEST(UVOperations, SelectionTravelsBetweenViewAndLevel)
{
  ObjectData level;
  StripLevel(level);
  SetSel(*level.GetSelection(), "..#........", ".#..");
  UVViewState view;
  view.SetRecords({Record(0, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0), Record(1, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0),
                   Record(3, {{0, 0}, {1, 0}, {1, 1}}, 7)},
                  false);
  SelectionFromLevel(view, level);
  EXPECT_EQ(view.records[0].selMask, 2u) << "point 2 is face 0's vertex 1";
  EXPECT_EQ(view.records[1].selMask, 15u);
  EXPECT_EQ(view.records[2].selMask, 0u);

  Selection out(&level);
  SelectionToLevel(view, level, out);
  EXPECT_EQ(SelText(out, level), "..####.....|.#..");
}

TEST(UVOperations, SnapIndexChoosesTheScansPair)
{
  // Coordinates on a coarse grid give many equal distances; a few targets are not finite.
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int32_t round = 0; round < 200; ++round)
  {
    UVViewState view;
    UVRecords records;
    int32_t count = 1 + int32_t(next() % 60);
    for (int32_t f = 0; f < count; ++f)
    {
      UVFaceRecord r;
      r.face = f;
      r.n = 3 + int32_t(next() % 2);
      for (int32_t k = 0; k < r.n; ++k)
      {
        r.uv[k][0] = float(next() % 16) / 8;
        r.uv[k][1] = float(next() % 16) / 8;
      }
      if (next() % 40 == 0) r.uv[0][0] = std::numeric_limits<float>::quiet_NaN();
      if (next() % 40 == 0) r.uv[1][1] = std::numeric_limits<float>::infinity();
      r.selMask = next() % 3 == 0 ? next() % (1u << r.n) : 0;
      records.push_back(r);
    }
    view.SetRecords(records, false);
    UVPoint s1{-9, -9}, t1{-9, -9}, s2{-9, -9}, t2{-9, -9};
    bool byIndex = FindNearestSnapPair(view, s1, t1);
    bool byScan = FindNearestSnapPairByScan(view, s2, t2);
    ASSERT_EQ(byIndex, byScan) << round;
    if (!byScan) continue;
    ASSERT_EQ(std::memcmp(&s1, &s2, sizeof s1), 0) << round;
    ASSERT_EQ(std::memcmp(&t1, &t2, sizeof t1), 0) << round;
  }
}

namespace
{
// Unwrap from the shown records gives the literal scan's records, byte for byte.
void ExpectUnwrapLikeTheScan(const ObjectData &level, const UVRecords &shown, int32_t round)
{
  UVViewState a, b;
  a.SetRecords(shown, false);
  b.SetRecords(shown, false);
  UVRecords ours = UnwrapRecords(a, level), scanned = UnwrapRecordsByScan(b, level);
  ASSERT_EQ(ours.size(), scanned.size()) << round;
  for (size_t i = 0; i < ours.size(); ++i)
    ASSERT_EQ(std::memcmp(&ours[i], &scanned[i], sizeof ours[i]), 0) << round << " record " << i;
}
} // namespace

TEST(UVUnwrap, GroupedChoiceMatchesTheLiteralScan)
{
  // Grids of quads whose heights come from a small set, so that some normals repeat and some
  // do not; seeds and shown faces at random.
  uint32_t seed = 777;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int32_t round = 0; round < 30; ++round)
  {
    int32_t side = 3 + int32_t(next() % 8);
    ObjectData level;
    UVQuadGridLevel(level, side, [&](int32_t, int32_t) { return float(next() % 3) * 0.25f * float(round % 3); });
    UVRecords shown;
    for (int32_t f = 0; f < side * side; ++f)
    {
      uint32_t pick = next() % 10;
      if (pick > 1) continue;
      UVFaceRecord r = Record(f, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, pick == 0 ? 15 : 0);
      shown.push_back(r);
    }
    ExpectUnwrapLikeTheScan(level, shown, round);
  }
}

TEST(UVUnwrap, IndexedChoiceOnCurvedMeshesMatchesTheLiteralScan)
{
  // Curved grids, where every face has a normal of its own, some with flat terraces (exact
  // repeats, exact scores of 0 and rounding below 0), some with a point that is not a
  // number (faces whose normals cannot be indexed); seeds and shown faces at random.
  std::mt19937 random(5555);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
  for (int32_t round = 0; round < 60; ++round)
  {
    int32_t side = 3 + int32_t(random() % 22);
    float amplitude = uniform(0.2f, 6), fx = uniform(0.05f, 1.2f), fy = uniform(0.05f, 1.2f), phase = uniform(0, 6);
    bool terraces = round % 3 == 1;
    int32_t broken = round % 5 == 4 ? int32_t(random() % uint32_t((side + 1) * (side + 1))) : -1;
    ObjectData level;
    UVQuadGridLevel(level, side, [&](int32_t x, int32_t y) {
      if (y * (side + 1) + x == broken) return std::numeric_limits<float>::quiet_NaN();
      float z = amplitude * std::sin(fx * float(x) + phase) * std::cos(fy * float(y));
      return terraces && z > 0 ? std::round(z) : z;
    });
    UVRecords shown;
    for (int32_t f = 0; f < side * side; ++f)
    {
      uint32_t pick = random() % 12;
      if (pick > 1) continue;
      shown.push_back(Record(f, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, pick == 0 ? 15 : 0));
    }
    if (shown.empty()) shown.push_back(Record(int32_t(random() % uint32_t(side * side)), {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 15));
    ExpectUnwrapLikeTheScan(level, shown, round);
  }
}

TEST(UVOperations, SelectionToUVProjectsThroughTheViewTransform)
{
  ObjectData level;
  StripLevel(level);
  SetSel(*level.GetSelection(), "", ".#.#");
  // A view that scales by 100 and moves by (10, 20) pixels, with w = 2 for the perspective
  // division.
  G3dMatrix m;
  g3dMatrixIdentity(m);
  m(0, 0) = m(1, 1) = 200;
  m(3, 0) = 20;
  m(3, 1) = 40;
  m(3, 3) = 2;
  UVViewState view;
  view.offU = 0.5f;
  UVRecords out = SelectionToUVRecords(view, level, m);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].face, 1);
  EXPECT_EQ(out[0].selMask, 15u);
  // Face 1's vertex 0 is point 2 at (1, 0, 0): window (110, 20), UV (110 / 512 - 0.5, 20 / 512).
  EXPECT_FLOAT_EQ(out[0].uv[0][0], 110.0f / 512 - 0.5f);
  EXPECT_FLOAT_EQ(out[0].uv[0][1], 20.0f / 512);
  EXPECT_EQ(out[1].n, 3);
}

TEST(UVOperations, SnapCountsTheSelectedRecordsOnItsProgress)
{
  UVViewState view;
  view.SetRecords({Record(0, {{0, 0}, {0.5f, 0}, {0, 0.5f}}, 7), Record(1, {{0.6f, 0}, {0.2f, 0.6f}, {0.7f, 0.7f}}, 0),
                   Record(2, {{2, 2}, {2.5f, 2}, {2, 2.5f}}, 1), Record(3, {{3, 3}, {3.5f, 3}, {3, 3.5f}}, 0)},
                  false);
  StoppingProgress progress;
  ASSERT_TRUE(SnapToNearPoint(view));
  EXPECT_EQ(progress.refreshes, 1 + 2) << "the bar's start, then a step per selected record";
}
