// The weight tools: rescaling a named selection, the linear ramp, copying weights
// between levels, the space-warp curve and weights, and the k-d nearest search.
#include "tools/weights/linearWeights.hpp"
#include "tools/weights/spaceWarp.hpp"
#include "tools/weights/weightCommands.hpp"
#include "tools/weights/weightRows.hpp"
#include "model/weightFloat.hpp"

#include "tools/tests/stripFixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
class WeightsTest : public StripToolTest
{
protected:
  // Building the strip may leave the model marked as changed. Clearing the mark means that a later
  // IsDirty reflects the tested action.
  void SetUp() override
  {
    StripToolTest::SetUp();
    model.ClearDirty();
  }
  // A named selection "w" with the given weights, current points marked by '#'.
  int32_t Named(std::vector<uint8_t> weights, const std::string &current)
  {
    // Points past the end of the list keep weight 0 and so are not members of "w".
    Selection named(&Level());
    named.Validate();
    for (size_t i = 0; i < weights.size(); ++i) named.SetWeightRaw(int32_t(i), weights[i]);
    Level().SaveNamedSel("w", &named);
    SetSel(*Level().GetSelection(), current, "");
    // Reset after the set-up, so that the steps counted and undone belong to the test alone. The
    // slot is returned because the weight commands address a selection by slot, not by name.
    interp.Reset(&model);
    return Level().FindNamedSel("w");
  }
  // Looks the slot up on each call, so it reads what the last action or undo left there.
  uint8_t W(int32_t slot, int32_t i) { return Level().GetNamedSel(slot)->PointWeight(i); }
};
} // namespace

// Points 0 and 1 give (0.2 + 0.6) / 2 = 0.4. Point 2 is current but has weight 0, so it is no
// member and isn't counted; point 3 is a member but not current. With no current member, or an
// empty slot, the average is 0.
TEST_F(WeightsTest, AverageCountsCurrentMembersOnly)
{
  int32_t slot = Named({51, 153, 0, 255}, "###");
  EXPECT_FLOAT_EQ(NamedAverageWeight(Level(), slot), 0.4f);
  EXPECT_EQ(NamedAverageWeight(Level(), slot + 1), 0.0f);
  SetSel(*Level().GetSelection(), "..#", "");
  EXPECT_EQ(NamedAverageWeight(Level(), slot), 0.0f);
}

// The average of the current members is 0.4, so 0.8 means a factor of 2: 51 becomes 102, and 153
// would become 306 and is held at 255. Point 2 stays 0 because it is not a member.
TEST_F(WeightsTest, FortyPercentSetToEightyDoublesAndClamps)
{
  int32_t slot = Named({51, 153, 0, 100}, "###");
  std::string start = ModelBytes(model);
  EXPECT_EQ(Action("Set weights", {new CIWeight(slot, 0.8f)}), 0);
  EXPECT_EQ(W(slot, 0), 102);
  EXPECT_EQ(W(slot, 1), 255);
  EXPECT_EQ(W(slot, 2), 0);
  EXPECT_EQ(W(slot, 3), 100) << "a point not current";
  EXPECT_TRUE(model.IsDirty());
  EXPECT_EQ(interp.Undo(), 0);
  EXPECT_EQ(ModelBytes(model), start);
}

TEST_F(WeightsTest, ZeroRemovesHundredFillsAndAMemberKeepsByteTwo)
{
  struct Case
  {
    float wanted;
    std::vector<uint8_t> before, after;
  };
  // At 1 or above, members are set to 255 outright; scaling alone would take 51 only to about 128.
  // In the 0.01 row the average is 129 / 255, about 0.506, so the factor is about 0.02: 255
  // becomes 5, while 3 would round to 0 and is held at 2 to remain a member. With no members there
  // is nothing to scale.
  const Case cases[] = {
    {0.0f, {51, 153, 0, 100}, {0, 0, 0, 100}},
    {1.0f, {51, 153, 0, 100}, {255, 255, 0, 100}},
    {1.5f, {51, 153, 0, 100}, {255, 255, 0, 100}},
    {1.0f, {255, 255, 0, 100}, {255, 255, 0, 100}},
    {0.01f, {255, 3, 0, 100}, {5, 2, 0, 100}},
    {0.5f, {0, 0, 0, 100}, {0, 0, 0, 100}},
  };
  for (const Case &c : cases)
  {
    int32_t slot = Named(c.before, "###");
    EXPECT_EQ(CIWeight(slot, c.wanted).Execute(&model), 0);
    for (size_t i = 0; i < c.after.size(); ++i) EXPECT_EQ(W(slot, int32_t(i)), c.after[i]) << c.wanted << " " << i;
  }
  // An empty slot counts as success with nothing to do, not as an error.
  EXPECT_EQ(CIWeight(2047, 0.5f).Execute(&model), 0) << "an empty slot";
  EXPECT_FALSE(CIWeight(0, 1).IsRecordable());
}

// Position along the direction decides the weight: 1 at the smallest value, 0 at the largest,
// linear between. Along x the points 0, 5 and 10 give 1, 0.5 and 0, hence 255, 128 and 0. Point 3
// is selected but lies behind the camera, so it gets 0. The selected face is carried over to the
// output.
TEST(LinearRampTest, WeightsRunFromTheStartOfTheDirection)
{
  ObjectData level;
  BuildLevel(level, {{0, 0, 0}, {5, 1, 0}, {10, 2, 0}, {3, 0, -1}, {20000, 0, 0}, {7, 7, 7}}, {{0, 1, 2}});
  Selection sel(&level);
  SetSel(sel, "#####.", "#");
  G3dMatrix camera;
  g3dMatrixIdentity(camera);
  std::vector<RampPoint> points = ProjectRampPoints(level, sel, camera);
  ASSERT_EQ(points.size(), 3u) << "behind the camera, far out and not selected are left out";
  float bounds[4];
  ASSERT_TRUE(RampBounds(points, bounds));
  EXPECT_EQ(bounds[2], 10.0f);
  EXPECT_EQ(bounds[3], 2.0f);

  Selection out(&level);
  ApplyLinearRamp(points, 1, 0, sel, out);
  EXPECT_EQ(out.PointWeight(0), 255) << "left to right: 1 at the left";
  EXPECT_EQ(out.PointWeight(1), 128);
  EXPECT_EQ(out.PointWeight(2), 0);
  EXPECT_EQ(out.PointWeight(3), 0);
  EXPECT_TRUE(out.FaceSelected(0));
  // The same output is used again, so old weights must be overwritten. Along (0, -1) the values
  // are 0, -1 and -2, which makes point 2 the start.
  ApplyLinearRamp(points, 0, -1, sel, out);
  EXPECT_EQ(out.PointWeight(2), 255) << "bottom to top: 1 at the bottom (largest y)";
  EXPECT_EQ(out.PointWeight(0), 0);

  // A single point leaves a span of 0 between smallest and largest; the weight is then 0 instead
  // of a division by zero.
  std::vector<RampPoint> one(points.begin(), points.begin() + 1);
  ApplyLinearRamp(one, 1, 0, sel, out);
  EXPECT_EQ(out.PointWeight(0), 0) << "all points at one t";
}

// Each source counts with the inverse square of its distance. A point lying on sources takes their
// mean instead, since the inverse would be infinite: at (1, 0, 0) that is (0 + 0.4) / 2 = 0.2.
// Very far away the distances are almost equal, so the result approaches the plain mean, 0.4.
TEST(CopyWeightsTest, InverseSquareDistanceWithSourcePointsAsTheirWeight)
{
  const Vector3P sources[] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const uint8_t weights[] = {255, 0, 102, 51};
  EXPECT_FLOAT_EQ(CopiedWeight({0, 0, 0}, sources, weights, 4), 1.0f);
  EXPECT_FLOAT_EQ(CopiedWeight({1, 0, 0}, sources, weights, 4), 0.2f) << "the mean of coincident sources";
  float far = CopiedWeight({1e4f, 1e4f, 0}, sources, weights, 4);
  EXPECT_NEAR(far, (1.0f + 0 + 0.4f + 0.2f) / 4, 1e-3);
  // Halfway between two sources of weights 1 and 0.2, one of them doubled.
  const uint8_t two[] = {255, 0, 0, 0};
  // The first three sources are all 0.5 away with weights 1, 0 and 0, so the result is 1/3. The
  // count of 3 leaves out the fourth source.
  EXPECT_NEAR(CopiedWeight({0.5f, 0, 0}, sources, two, 3), 1.0f / 3, 1e-6);
  EXPECT_EQ(CopiedWeight({0, 0, 0}, sources, weights, 0), 0.0f);
}

TEST_F(WeightsTest, CopyWeightsReplacesTheTargetsNamedSelection)
{
  ObjectData source;
  BuildLevel(source, {{0, 0, 0}, {3, 1, 0}}, {});
  Selection arm(&source);
  SetSel(arm, "#.", "");
  source.SaveNamedSel("arm", &arm);
  int32_t s = model.AddLevel(source, 2.0f);
  ASSERT_GE(s, 0);
  // The command copies into the active level, so the level that is not the source must be active.
  // AddLevel decides the position of the new level, and there are just two to choose from.
  model.SetActive(s == 0 ? 1 : 0);
  SetSel(*Level().GetSelection(), "##", "#");
  // The target's "arm" starts with a selected face, so finding none afterwards shows that the
  // selection was replaced and not merged.
  Level().SaveNamedSel("arm", Level().GetSelection());
  interp.Reset(&model);

  EXPECT_EQ(Action("CopyWeights", {new CICopyWeights(s, "arm")}), 0);
  const NamedSelection &copied = *Level().GetNamedSelByName("arm");
  EXPECT_EQ(copied.PointWeight(0), 255) << "on a source point";
  EXPECT_EQ(copied.PointWeight(7), 0);
  EXPECT_FALSE(copied.FaceSelected(0)) << "no faces";
  EXPECT_EQ(SelText(*Level().GetSelection(), Level()).substr(0, 2), "##") << "the current selection stays";
  // Neither a name the source lacks nor a level index that doesn't exist can be copied from; both
  // return -1.
  EXPECT_EQ(CICopyWeights(s, "leg").Execute(&model), -1);
  EXPECT_EQ(CICopyWeights(31, "arm").Execute(&model), -1);
}

TEST(SpaceWarpCurveTest, ShapeAndEnds)
{
  for (float x : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f}) EXPECT_NEAR(SpaceWarpCurve(x, 0, 0), 1 - x, 1e-6) << x;
  EXPECT_EQ(SpaceWarpCurve(0, 7, 3), 1.0f);
  EXPECT_EQ(SpaceWarpCurve(1, 7, 3), 0.0f);
  // Slopes -(end+1)/2 at 0 and -(start+1)/2 at 1.
  const float h = 1e-3f;
  // With 2 and 5 the slopes are -(5 + 1) / 2 = -3 at 0 and -(2 + 1) / 2 = -1.5 at 1. They are
  // measured from the exact end values 1 and 0 over a short step, and the tolerance allows for the
  // bend within it.
  EXPECT_NEAR((SpaceWarpCurve(h, 2, 5) - 1) / h, -3.0f, 0.05);
  EXPECT_NEAR((0 - SpaceWarpCurve(1 - h, 2, 5)) / h, -1.5f, 0.05);
}

TEST_F(WeightsTest, SpaceWarpFallsOffWithDistance)
{
  // Points 0 and 1 selected; point 2 lies at distance 1, point 4 at 2, 6 at 3.
  SetSel(*Level().GetSelection(), "##", "");
  SpaceWarpSettings settings;
  // The weight is 1 - distance / 2.5: 0.6 for point 2 and 0.2 for point 4, while point 6 at
  // distance 3 is out of reach.
  settings.distance = 2.5f;
  interp.Reset(&model);
  EXPECT_EQ(Action("Space Warp", {new CIElasticSel(settings)}), 0);
  const Selection &sel = *Level().GetSelection();
  EXPECT_EQ(sel.PointWeight(0), 255);
  EXPECT_EQ(sel.PointWeight(2), WeightFromFloat(1 - 1 / 2.5f));
  EXPECT_EQ(sel.PointWeight(4), WeightFromFloat(1 - 2 / 2.5f));
  EXPECT_EQ(sel.PointWeight(6), 0);
  EXPECT_TRUE(sel.FaceSelected(0));
  EXPECT_FALSE(sel.FaceSelected(2));
  EXPECT_EQ(interp.GetStepCount(), 1);
  EXPECT_FALSE(CIElasticSel(settings).IsRecordable());
}

TEST_F(WeightsTest, SpaceWarpEdgeCases)
{
  SpaceWarpSettings settings;
  SetSel(*Level().GetSelection(), "#", "");
  EXPECT_EQ(ComputeSpaceWarpWeights(settings, Level()), 0);
  EXPECT_EQ(SelText(*Level().GetSelection(), Level()), "#..........|....") << "Distance 0 adds nothing";

  settings.distance = 1;
  // With nothing selected, every point counts as being at distance 0 and would get full weight;
  // only the limit keeps it to points 2 and 3. The current selection is cleared before each case
  // so that nothing carries over.
  Level().GetSelection()->Clear();
  Selection limit(&Level());
  SetSel(limit, "..##", "");
  Level().SaveNamedSel("limit", &limit);
  settings.selection = "limit";
  settings.saveToSelection = true;
  ComputeSpaceWarpWeights(settings, Level());
  EXPECT_EQ(SelText(*Level().GetSelection(), Level()), "..##.......|....") << "nothing selected: distance 0";
  EXPECT_EQ(SelText(*Level().GetNamedSelByName("limit"), Level()), "..##.......|....") << "saved";

  settings.selection = "missing";
  settings.saveToSelection = false;
  Level().GetSelection()->Clear();
  ComputeSpaceWarpWeights(settings, Level());
  EXPECT_EQ(SelText(*Level().GetSelection(), Level()), "###########|####") << "an unknown name limits nothing";
}

TEST(NearestPointsTest, TheTreeEqualsThePlainSearch)
{
  uint32_t seed = 12345;
  // A fixed seed makes every run test the same points. The top 24 bits fit a float exactly and are
  // spread over about -5 to 5.
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) / float(1u << 24) * 10 - 5;
  };
  for (int32_t n : {0, 1, 2, 7, 100, 1000})
  {
    std::vector<Vector3P> points;
    // Every third point has z = 0, so many points tie on that axis, where a tree that splits by
    // coordinate can go wrong.
    for (int32_t i = 0; i < n; ++i) points.push_back({next(), next(), i % 3 == 0 ? 0.0f : next()});
    if (n > 5) points.push_back(points[3]); // a repeated point
    NearestPoints tree(points);
    for (int32_t q = 0; q < 200; ++q)
    {
      Vector3P p{next(), next(), next()};
      // The first five queries lie exactly on stored points and must find distance 0. With no
      // points at all, both searches still have to agree.
      if (q < 5 && n > 0) p = points[size_t(q) % points.size()];
      EXPECT_EQ(tree.NearestSquared(p), NearestSquaredPlain(points, p)) << n << " " << q;
    }
  }
}

TEST_F(WeightsTest, WeightRowsShowRoundedAveragesAndOKReadsThreeCharacters)
{
  int32_t slot = Named({51, 153, 0, 100}, "###");
  Selection tiny(&Level());
  SetSel(tiny, "", "");
  // One member of weight 1 averages 1 / 255, about 0.4 %, which rounds to 0.
  tiny.SetWeightRaw(0, 1);
  Level().SaveNamedSel("tiny", &tiny);
  std::vector<WeightRow> rows = WeightRows(Level());
  ASSERT_EQ(rows.size(), 1u) << "an average that rounds to 0 % has no row";
  EXPECT_EQ(rows[0].slot, slot);
  EXPECT_EQ(rows[0].percent, "40");
  EXPECT_EQ(rows[0].name, "w");
  struct Case
  {
    const char *text;
    bool valid;
    int32_t percent;
  };
  const Case cases[] = {{"80", true, 80}, {" 5", true, 5}, {"100", true, 100}, {"1000", true, 100},
                        {"-1", false, 0}, {"x", false, 0},  {"", false, 0},     {"0", true, 0}};
  for (const Case &c : cases)
  {
    // Starts at a value no row expects, so a success that never wrote the number would fail.
    int32_t percent = -7;
    EXPECT_EQ(ReadWeightPercent(c.text, percent), c.valid) << c.text;
    if (c.valid) { EXPECT_EQ(percent, c.percent) << c.text; }
  }
}

// Row 0 is the top, where the curve is 1. The line falls by one row per column, so column i gives
// row i.
TEST(SpaceWarpCurveTest, PixelRowsOfTheButton)
{
  std::vector<int32_t> rows = SpaceWarpCurveRows(11, 11, 0, 0);
  ASSERT_EQ(rows.size(), 10u) << "columns 0 to width - 2";
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(rows[size_t(i)], i) << "the straight line 1 - x";
  EXPECT_TRUE(SpaceWarpCurveRows(1, 5, 0, 0).empty());
}
