// Lighting and back-to-front order of shaded faces.
#include "document/drawing/faceSort.hpp"
#include "document/drawing/tests/recordingCanvas.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
TEST(ShadeVertexColourTest, LightsEachChannelInIntegers)
{
  const Vector3P z{0, 0, 1}, x{1, 0, 0};
  // Facing the light: m = 255, t = 204; 200 -> 199 -> 199 + (56 * 204 >> 8) = 243; 0 -> 203;
  // 255 -> 254 -> 254.
  EXPECT_EQ(ShadeVertexColour(CanvasRgb(200, 0, 255), z, z, z), CanvasRgb(243, 203, 254));
  // Side-on: m = 128, t = 0.
  EXPECT_EQ(ShadeVertexColour(CanvasRgb(200, 0, 255), x, z, z), CanvasRgb(100, 0, 127));
  // Facing away counts as side-on.
  EXPECT_EQ(ShadeVertexColour(CanvasRgb(200, 0, 255), Vector3P(0, 0, -1), z, z), CanvasRgb(100, 0, 127));
}

struct Quad
{
  Vector3P p[4];
};

Quad Square(float x, float y, float size, float z)
{
  // Clockwise on a y-down screen, so its screen plane faces the viewer.
  return {{{x, y, z}, {x + size, y, z}, {x + size, y + size, z}, {x, y + size, z}}};
}

TEST(CFaceSortListTest, DrawsFarthestFirstWithShadedColoursAndDropsFacesTurnedAway)
{
  RecordingCanvas canvas;
  C3DC dc(&canvas);
  dc.SetClipRect({0, 0, 99, 99});
  const Vector3P n[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
  const Vector3P light{0, 0, -1};
  CFaceSortList list;
  Quad nearQ = Square(10, 10, 40, 1), farQ = Square(20, 20, 40, 5), midQ = Square(30, 30, 40, 3);
  ASSERT_TRUE(list.Add(dc, nearQ.p, n, 4, CanvasRgb(255, 0, 0), light, light));
  ASSERT_TRUE(list.Add(dc, farQ.p, n, 4, CanvasRgb(0, 255, 0), light, light));
  ASSERT_TRUE(list.Add(dc, midQ.p, n, 3, CanvasRgb(0, 0, 255), light, light));
  Quad away = Square(10, 10, 40, 2);
  std::swap(away.p[1], away.p[3]);
  EXPECT_FALSE(list.Add(dc, away.p, n, 4, 0, light, light)) << "a face turned away is not kept";
  const Vector3P two[2] = {{0, 0, 1}, {1, 1, 1}};
  EXPECT_FALSE(list.Add(dc, two, n, 2, 0, light, light)) << "two vertices have no area";
  ASSERT_TRUE(list.Sort());
  canvas.ops.clear();
  list.Draw(dc, false);
  auto fills = canvas.Of(CanvasOp::Gradient);
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_EQ(fills[0].vertices[0].green, 0xFE00) << "the farthest face first";
  EXPECT_EQ(fills[1].vertices[0].blue, 0xFE00);
  EXPECT_EQ(fills[1].indices.size(), 3u) << "a triangle";
  EXPECT_EQ(fills[2].vertices[0].red, 0xFE00) << "the nearest face last";
}

TEST(CFaceSortListTest, FacesAddedProjectedOrInModelSpaceAreAlike)
{
  RecordingCanvas canvas;
  C3DC dc(&canvas);
  G3dMatrix m;
  g3dMatrixZero(m);
  m(0, 0) = 100, m(2, 0) = 50, m(1, 1) = -100, m(2, 1) = 50, m(2, 2) = 1, m(3, 2) = -1, m(2, 3) = 1;
  dc.SetProjection(m);
  const Vector3P n[4] = {{0, 0, -1}, {0.6f, 0, -0.8f}, {0, 0.6f, -0.8f}, {0, 0, -1}};
  const Vector3P light{0, 0, -1};
  const Vector3P quad[4] = {{-1, 1, 3}, {1, 1, 4}, {1, -1, 5}, {-1, -1, 3}};
  const Vector3P away[3] = {quad[0], quad[2], quad[1]};
  ProjPoint projected[4], turned[3];
  for (int32_t i = 0; i < 4; ++i) dc.Project(quad[i], projected[i]);
  for (int32_t i = 0; i < 3; ++i) dc.Project(away[i], turned[i]);
  CFaceSortList byPoints, byProjection;
  ASSERT_TRUE(byPoints.Add(dc, quad, n, 4, CanvasRgb(200, 100, 50), light, light));
  ASSERT_TRUE(byProjection.Add(projected, n, 4, CanvasRgb(200, 100, 50), light, light));
  EXPECT_FALSE(byPoints.Add(dc, away, n, 3, 0, light, light));
  EXPECT_FALSE(byProjection.Add(turned, n, 3, 0, light, light)) << "turned away either way";
  EXPECT_FALSE(byProjection.Add(projected, n, 2, 0, light, light));
  ASSERT_TRUE(byPoints.Sort() && byProjection.Sort());
  ASSERT_EQ(byProjection.Size(), 1);
  const SFaceSortInfo &a = byPoints.Ordered(0), &b = byProjection.Ordered(0);
  EXPECT_EQ(a.depthKey, b.depthKey);
  EXPECT_EQ(a.n, b.n);
  for (int32_t i = 0; i < 4; ++i)
  {
    EXPECT_EQ(a.v[i].x, b.v[i].x) << i;
    EXPECT_EQ(a.v[i].y, b.v[i].y) << i;
    EXPECT_EQ(a.v[i].w, b.v[i].w) << i;
    EXPECT_EQ(a.colours[i], b.colours[i]) << i;
  }
  EXPECT_NE(a.colours[0], a.colours[1]) << "each vertex is lit by its own normal";
}

TEST(CFaceSortListTest, ANearerKeyStillGoesBehindAFaceThatCoversIt)
{
  RecordingCanvas canvas;
  C3DC dc(&canvas);
  const Vector3P n[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
  const Vector3P light{0, 0, -1};
  CFaceSortList list;
  // A long face slanting from depth 1 to 9 (key 5), and a small flat face at depth 3
  // (key 3) over its near end, where the slanted face lies at depth 1.4 to 2.2: the small
  // face is behind it and must be drawn first although its key is nearer.
  const Vector3P slanted[4] = {{0, 0, 1}, {100, 0, 9}, {100, 10, 9}, {0, 10, 1}};
  const Vector3P small[4] = {{5, 2, 3}, {15, 2, 3}, {15, 8, 3}, {5, 8, 3}};
  ASSERT_TRUE(list.Add(dc, slanted, n, 4, CanvasRgb(255, 0, 0), light, light));
  ASSERT_TRUE(list.Add(dc, small, n, 4, CanvasRgb(0, 255, 0), light, light));
  ASSERT_TRUE(list.Sort());
  EXPECT_EQ(list.Ordered(0).depthKey, 3) << "the covered face moved to the front of the order";
  EXPECT_EQ(list.Ordered(1).depthKey, 5);

  // Apart on the screen, the plane test still decides: the face behind the slanted one's
  // plane moves in front of it in the order all the same.
  CFaceSortList apart;
  const Vector3P aside[4] = {{5, 20, 3}, {15, 20, 3}, {15, 28, 3}, {5, 28, 3}};
  ASSERT_TRUE(apart.Add(dc, slanted, n, 4, 0, light, light));
  ASSERT_TRUE(apart.Add(dc, aside, n, 4, 0, light, light));
  ASSERT_TRUE(apart.Sort());
  EXPECT_EQ(apart.Ordered(0).depthKey, 3);
}

TEST(CFaceSortListTest, AFaceMovesPastAFaceItDoesNotOverlapToGetBehindOneItDoes)
{
  RecordingCanvas canvas;
  C3DC dc(&canvas);
  const Vector3P n[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
  const Vector3P light{0, 0, -1};
  CFaceSortList list;
  // A slants from depth 1 to 9 (key 5); B, below it on the screen, from 1 to 7 (key 4);
  // C, a small flat face at depth 3 (key 3), lies over A's near end and behind A's plane,
  // and behind B's plane too, though apart from B on the screen. The order is C, A, B:
  // C must not stop at B and end up painted over A.
  const Vector3P a[4] = {{0, 0, 1}, {100, 0, 9}, {100, 10, 9}, {0, 10, 1}};
  const Vector3P b[4] = {{0, 20, 1}, {100, 20, 7}, {100, 28, 7}, {0, 28, 1}};
  const Vector3P c[4] = {{5, 2, 3}, {15, 2, 3}, {15, 8, 3}, {5, 8, 3}};
  ASSERT_TRUE(list.Add(dc, a, n, 4, 0, light, light));
  ASSERT_TRUE(list.Add(dc, b, n, 4, 0, light, light));
  ASSERT_TRUE(list.Add(dc, c, n, 4, 0, light, light));
  ASSERT_TRUE(list.Sort());
  EXPECT_EQ(list.Ordered(0).depthKey, 3) << "C first";
  EXPECT_EQ(list.Ordered(1).depthKey, 5) << "then A";
  EXPECT_EQ(list.Ordered(2).depthKey, 4) << "then B";
}

// The order written out step by step: kept faces sorted farthest first (ties in the order
// of adding), then each face from the second on exchanged with its predecessor while the
// plane test answers a positive value, at most i + 1 times for the face at i + 1.
std::vector<int32_t> OrderStepByStep(const std::vector<std::vector<Vector3P>> &faces)
{
  struct Kept
  {
    CFaceSortList::SortFace sort;
    float key;
    int32_t index;
  };
  std::vector<Kept> kept;
  for (size_t i = 0; i < faces.size(); ++i)
  {
    const std::vector<Vector3P> &f = faces[i];
    Kept k;
    k.sort.plane = CalcPlane(f[0], f[1], f[2]);
    if (k.sort.plane.c < 0) continue;
    float nearZ = f[0].z, farZ = f[0].z;
    for (const Vector3P &p : f) nearZ = std::min(nearZ, p.z), farZ = std::max(farZ, p.z);
    k.key = (nearZ + farZ) / 2;
    for (int32_t j = 0; j < 3; ++j) k.sort.x[j] = f[size_t(j)].x, k.sort.y[j] = f[size_t(j)].y, k.sort.z[j] = f[size_t(j)].z;
    k.index = int32_t(i);
    kept.push_back(k);
  }
  std::stable_sort(kept.begin(), kept.end(), [](const Kept &l, const Kept &r) { return l.key > r.key; });
  for (size_t i = 0; i + 1 < kept.size(); ++i)
    for (size_t k = i + 1, moves = 0; k > 0 && moves <= i; --k, ++moves)
    {
      if (CFaceSortList::PlaneTest(kept[k - 1].sort, kept[k].sort) <= 0) break;
      std::swap(kept[k - 1], kept[k]);
    }
  std::vector<int32_t> order;
  for (const Kept &k : kept) order.push_back(k.index);
  return order;
}

TEST(CFaceSortListTest, TheOrderOfRandomFaceSetsIsTheStepByStepOrder)
{
  RecordingCanvas canvas;
  C3DC dc(&canvas); // identity projection: the points are window points already
  const Vector3P n[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
  uint32_t seed = 12345;
  auto next = [&](float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * float(seed >> 8) / float(1u << 24);
  };
  for (int32_t round = 0; round < 300; ++round)
  {
    // Small and large faces, near and far, some overlapping on the screen and some apart.
    const float spread = round % 3 == 0 ? 40.0f : 400.0f;
    std::vector<std::vector<Vector3P>> faces;
    const int32_t count = 2 + round % 40;
    for (int32_t i = 0; i < count; ++i)
    {
      std::vector<Vector3P> f(size_t(3 + (i + round) % 2));
      float cx = next(0, spread), cy = next(0, spread), size = next(2, 60);
      for (Vector3P &p : f) p = Vector3P(cx + next(-size, size), cy + next(-size, size), next(1, 10));
      faces.push_back(f);
    }
    CFaceSortList list;
    std::vector<int32_t> kept;
    for (size_t i = 0; i < faces.size(); ++i)
      if (list.Add(dc, faces[i].data(), n, int32_t(faces[i].size()), 0, n[0], n[0])) kept.push_back(int32_t(i));
    std::vector<int32_t> expected = OrderStepByStep(faces);
    ASSERT_EQ(expected.size(), kept.size()) << "round " << round;
    if (kept.empty()) continue;
    ASSERT_TRUE(list.Sort());
    for (size_t i = 0; i < expected.size(); ++i)
    {
      const std::vector<Vector3P> &f = faces[size_t(expected[i])];
      const SFaceSortInfo &got = list.Ordered(int32_t(i));
      ASSERT_TRUE(got.v[0].x == f[0].x && got.v[0].y == f[0].y && got.v[0].z == f[0].z)
          << "round " << round << ", position " << i << " should hold face " << expected[i];
    }
  }
}

TEST(CFaceSortListTest, ManyApartFacesComeFarthestFirstAndEqualDepthsKeepTheirOrder)
{
  RecordingCanvas canvas;
  C3DC dc(&canvas);
  dc.SetClipRect({0, 0, 9999, 9999});
  const Vector3P n[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
  CFaceSortList list;
  // Faces on a grid, never overlapping, at depths drawn from a few values (many equal),
  // including 0 and a tiny one; the colour's red and green carry the face's number.
  std::vector<std::pair<float, int32_t>> expected;
  const float depths[] = {0.0f, 1e-30f, 0.5f, 3.0f, 3.0f, 1e6f, 7.25f};
  for (int32_t i = 0; i < 1000; ++i)
  {
    float z = depths[(i * 7919) % 7];
    Quad q = Square(float(i % 40) * 20, float(i / 40) * 20, 10, z);
    ASSERT_TRUE(list.Add(dc, q.p, n, 4, uint32_t(i), {0, 0, -1}, {0, 0, -1}));
    expected.push_back({z, i});
  }
  std::stable_sort(expected.begin(), expected.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
  ASSERT_TRUE(list.Sort());
  for (int32_t i = 0; i < 1000; ++i)
  {
    const SFaceSortInfo &f = list.Ordered(i);
    EXPECT_EQ(f.depthKey, expected[size_t(i)].first) << "position " << i;
    EXPECT_EQ(f.v[0].x, float(expected[size_t(i)].second % 40) * 20) << "position " << i;
    EXPECT_EQ(f.v[0].y, float(expected[size_t(i)].second / 40) * 20) << "position " << i;
  }
  list.Clear();
  EXPECT_FALSE(list.Sort()) << "nothing to draw";
}
} // namespace
