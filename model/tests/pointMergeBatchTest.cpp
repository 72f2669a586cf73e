// A batch of point merges against one MergePoints call per merge: the same level at the
// end, down to the order of points and faces and everything kept per point.
#include "levelBuilder.hpp"
#include "model/pointMergeBatch.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{
// Everything the two runs must agree on.
void ExpectSameLevel(const ObjectData &a, const ObjectData &b, int round)
{
  // The ASSERT macros leave only this helper, not the calling test, so the caller has to ask
  // HasFatalFailure afterwards. Point and face counts are asserted before the loops because the
  // loops index both levels by the counts of the first.
  SCOPED_TRACE("round " + std::to_string(round));
  ASSERT_EQ(a.NPoints(), b.NPoints());
  ASSERT_EQ(a.NFaces(), b.NFaces());
  for (int32_t p = 0; p < a.NPoints(); ++p)
  {
    ASSERT_EQ(a.Point(p).Position(), b.Point(p).Position()) << "point " << p;
    ASSERT_EQ(a.Point(p).flags, b.Point(p).flags) << "point " << p;
    ASSERT_EQ(a.Mass()[p], b.Mass()[p]) << "point " << p;
    ASSERT_EQ(a.GetHidden()->PointWeight(p), b.GetHidden()->PointWeight(p)) << "point " << p;
    ASSERT_EQ(a.GetLocked()->PointWeight(p), b.GetLocked()->PointWeight(p)) << "point " << p;
    ASSERT_EQ(a.GetSelection()->PointWeight(p), b.GetSelection()->PointWeight(p)) << "point " << p;
  }
  for (int32_t f = 0; f < a.NFaces(); ++f)
  {
    ASSERT_EQ(a.Face(f).n, b.Face(f).n) << "face " << f;
    // All four corner slots are compared even for a triangle, so the slot it doesn't use has to
    // agree as well.
    for (int32_t k = 0; k < 4; ++k) ASSERT_EQ(a.Face(f).vs[k].point, b.Face(f).vs[k].point) << "face " << f;
    ASSERT_EQ(a.GetSelection()->FaceFlag(f), b.GetSelection()->FaceFlag(f)) << "face " << f;
  }
  ASSERT_EQ(a.NSharpEdges(), b.NSharpEdges());
  for (int32_t i = 0; i < a.NSharpEdges(); ++i) ASSERT_EQ(a.GetSharpEdge(i), b.GetSharpEdge(i)) << "edge " << i;
  ASSERT_EQ(a.NAnimations(), b.NAnimations());
  for (int32_t k = 0; k < a.NAnimations(); ++k)
    for (int32_t p = 0; p < a.NPoints(); ++p)
      ASSERT_EQ((*a.GetAnimation(k))[p], (*b.GetAnimation(k))[p]) << "phase " << k << " point " << p;
  for (int32_t s = 0; s < ObjectData::MaxNamedSel; ++s)
  {
    // Named selections are compared slot by slot, so the same selection in another slot counts as
    // a difference. The name only labels a failure and isn't compared itself.
    const NamedSelection *x = a.GetNamedSelConst(s), *y = b.GetNamedSelConst(s);
    ASSERT_EQ(x == nullptr, y == nullptr) << "slot " << s;
    if (!x) continue;
    for (int32_t p = 0; p < a.NPoints(); ++p) ASSERT_EQ(x->PointWeight(p), y->PointWeight(p)) << x->Name();
    for (int32_t f = 0; f < a.NFaces(); ++f) ASSERT_EQ(x->FaceFlag(f), y->FaceFlag(f)) << x->Name();
  }
}

// Points in clusters a little apart (joins within a cluster, chains across), faces over
// near points (some collapse as their corners join, some repeat a point from the start),
// mass, a phase, weighted selections, hidden and locked points and sharp edges; scaled
// down to less than the join distance now and then, where the level's box sets the
// distance.
ObjectData RandomLevel(std::mt19937 &random, float &scale)
{
  ObjectData level;
  std::uniform_real_distribution<float> jitter(-0.006f, 0.006f);
  // About one round in six is shrunk: neighbours 1 apart end up 0.001 apart, well under the
  // smaller join distance of 0.01.
  scale = random() % 6 == 0 ? 0.001f : 1.0f;
  int32_t clusters = 3 + int32_t(random() % 20);
  for (int32_t c = 0; c < clusters; ++c)
  {
    // The centres lie on a grid of 4 by 2 by 4 places, so two clusters can fall on the same one.
    // Jitter of 0.006 either way puts two points of a cluster up to 0.012 apart on an axis, so at
    // a distance of 0.01 some pairs join and others don't.
    float x = float(random() % 4), y = float(random() % 2) * 0.5f, z = float(random() % 4);
    int32_t n = 1 + int32_t(random() % 4);
    for (int32_t i = 0; i < n; ++i)
    {
      uint32_t flags = random() % 9 == 0 ? 1u : 0u;
      AddPoint(level, scale * (x + jitter(random)), scale * (y + jitter(random)), scale * (z + jitter(random)), flags);
    }
  }
  int32_t n = level.NPoints();
  // At least three clusters of at least one point each make n 3 or more, so this range is never
  // empty.
  std::uniform_int_distribution<int32_t> anyPoint(0, n - 1);
  int32_t faces = int32_t(random() % 40);
  for (int32_t f = 0; f < faces; ++f)
  {
    int32_t corners = 3 + int32_t(random() % 2), first = anyPoint(random);
    std::vector<int32_t> points;
    for (int32_t k = 0; k < corners; ++k)
      points.push_back(random() % 3 == 0 ? anyPoint(random) : std::min(n - 1, first + int32_t(random() % 5)));
    int32_t face = level.NewFace();
    level.Face(face).n = corners;
    for (int32_t k = 0; k < corners; ++k) level.Face(face).vs[k].point = points[size_t(k)];
    level.GetSelection()->SetFaceFlag(face, uint8_t(random() % 2));
  }
  if (random() % 2)
    for (int32_t p = 0; p < n; ++p) level.Mass()[p] = float(random() % 4);
  AnimationPhase phase(&level);
  phase.SetTime(0.5f);
  phase.SetFromPoints();
  // Lifting each point by 0, 1 or 2 makes points that are close in the level differ in the phase,
  // so the comparison shows which phase position a joined point ends up with.
  for (int32_t p = 0; p < n; ++p) phase[p] = phase[p] + Vector3P(0, float(random() % 3), 0);
  level.AddAnimation(phase);
  for (const char *name : {"first", "second"})
  {
    Selection weights(&level);
    for (int32_t p = 0; p < n; ++p) weights.SetPointWeight(p, uint8_t(random() % 4 == 0 ? 0 : random() % 256));
    for (int32_t f = 0; f < level.NFaces(); ++f) weights.SetFaceFlag(f, uint8_t(random() % 2));
    level.SaveNamedSel(name, &weights);
  }
  for (int32_t p = 0; p < n; ++p)
  {
    level.GetHidden()->SetPointWeight(p, random() % 5 == 0 ? 255 : 0);
    level.GetLocked()->SetPointWeight(p, random() % 5 == 0 ? 255 : 0);
    level.GetSelection()->SetPointWeight(p, uint8_t(random() % 2 ? 255 : 0));
  }
  int32_t edges = int32_t(random() % 20);
  for (int32_t e = 0; e < edges; ++e)
  {
    int32_t a = anyPoint(random), b = anyPoint(random);
    // A point drawn twice makes no edge and is passed over, so the level may get fewer edges than
    // were drawn.
    if (a != b) level.AddSharpEdge(a, b);
  }
  return level;
}

// The live points of a level inside the box around the centre, by position.
template <class IsLive>
std::vector<int32_t> PointsNear(const ObjectData &level, const Vector3P &centre, float reach, IsLive &&isLive)
{
  std::vector<int32_t> points;
  for (int32_t p = 0; p < level.NPoints(); ++p)
  {
    // Joined points stay in the batched level's array for a while, so liveness is checked before
    // position. The result is in ascending index order, and points exactly on the box's border
    // count as inside.
    if (!isLive(p)) continue;
    Vector3P e = level.Point(p).Position() - centre;
    if (std::fabs(e.x) <= reach && std::fabs(e.y) <= reach && std::fabs(e.z) <= reach) points.push_back(p);
  }
  return points;
}
} // namespace

TEST(PointMergeBatch, GivesTheLevelOfOneMergePointsCallPerMerge)
{
  std::mt19937 random(66);
  int32_t joined = 0, collapsed = 0;
  for (int round = 0; round < 300; ++round)
  {
    float scale = 1;
    // The copy is taken before any merge, so both runs start from the same level.
    ObjectData single = RandomLevel(random, scale), batched(single);
    int32_t points = single.NPoints(), faces = single.NFaces();
    double distance = random() % 3 == 0 ? 0.05 : 0.01;
    {
      // Finish isn't called here: the comparison below the block relies on the batch completing
      // the level when it goes out of scope.
      PointMergeBatch batch(batched, distance);
      int32_t steps = 1 + int32_t(random() % 12);
      for (int32_t step = 0; step < steps; ++step)
      {
        // The same place in both levels: a point of the plain run, found again by position.
        ASSERT_GT(single.NPoints(), 0);
        Vector3P centre = single.Point(int32_t(random() % uint32_t(single.NPoints()))).Position();
        // The small reach stays around one grid place. The large one also takes in the neighbour
        // 0.5 away in y, but not those 1 away in x or z.
        float reach = (random() % 2 ? 0.02f : 0.6f) * scale;
        std::vector<int32_t> plain = PointsNear(single, centre, reach, [](int32_t) { return true; });
        // Point numbers drift apart, since the plain run removes points at once. A point that Live
        // maps to itself still stands for itself; one that has been joined maps to another.
        std::vector<int32_t> live =
            PointsNear(batched, centre, reach, [&](int32_t p) { return batch.Live(p) == p; });
        ASSERT_EQ(plain.size(), live.size()) << "round " << round << " step " << step;
        Selection selection(&single);
        for (int32_t p : plain) selection.SetPointSelected(p, true);
        single.MergePoints(true, &selection, distance);
        batch.Merge(live);
      }
    }
    ExpectSameLevel(single, batched, round);
    if (HasFatalFailure()) return;
    joined += points - single.NPoints();
    collapsed += faces - single.NFaces();
  }
  // Without these floors the test could pass on levels where hardly anything merged.
  EXPECT_GT(joined, 500) << "the levels join often enough to compare";
  EXPECT_GT(collapsed, 50) << "and faces collapse";
}

TEST(PointMergeBatch, KeepsTheLevelUntilItFinishesWhereNoFaceCollapses)
{
  // Two quads side by side over points of their own: their seam joins, nothing collapses.
  ObjectData level;
  // Points 0 to 3 are the corners of the first quad and 4 to 7 those of the second. Points 1 and 4
  // coincide at (1, 0, 0), and 3 and 6 at (1, 0, 1).
  for (float x : {0.0f, 1.0f})
    for (float z : {0.0f, 1.0f})
    {
      AddPoint(level, x, 0, z);
      AddPoint(level, x + 1, 0, z);
    }
  AddFace(level, {0, 1, 3, 2});
  AddFace(level, {4, 5, 7, 6});
  PointMergeBatch batch(level, 0.01);
  EXPECT_EQ(batch.Merge({0, 1, 2, 3}), 0) << "the first merge renumbers, joining nothing";
  EXPECT_EQ(batch.Merge({1, 3, 4, 6}), 2);
  EXPECT_EQ(level.NPoints(), 8) << "joined points wait for the end";
  EXPECT_EQ(batch.Live(4), 1);
  EXPECT_EQ(batch.Live(6), 3);
  EXPECT_EQ(batch.Live(5), 5);
  batch.Finish();
  // Points 4 and 6 are gone, so 5 moves down to 4 and 7 to 5. The second quad's corners 4, 5, 7, 6
  // become 1, 4, 5, 3.
  ASSERT_EQ(level.NPoints(), 6);
  EXPECT_EQ(level.Face(1).vs[0].point, 1);
  EXPECT_EQ(level.Face(1).vs[3].point, 3);
  EXPECT_EQ(level.Face(1).vs[1].point, 4);
}
