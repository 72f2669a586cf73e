// The polyline buffer and snapping to the nearest point on the screen.
#include "document/drawing/polyline.hpp"
#include "document/drawing/tests/recordingCanvas.hpp"
#include "model/objectData.hpp"

#include <gtest/gtest.h>

namespace
{
// Checks the polyline buffer's push, pop, set-last and repeat rules, its behaviour when full, the
// triangles and outline drawn from it, and the snapping of a click to a projected point. The
// buffer is reached through free functions and outlives a single test, so the fixture empties it
// before and after each one. Drawing goes to a RecordingCanvas, whose recorded calls are then
// compared. The snapping test builds a level of its own and needs no fixture.
class PolylineTest : public ::testing::Test
{
protected:
  void SetUp() override { PolylineClear(); }
  void TearDown() override { PolylineClear(); }
};

TEST_F(PolylineTest, PushSetLastPopAndDropRepeatsKeepTheirRules)
{
  PolylineSetLast({1, 1}, 5);
  EXPECT_EQ(PolylineCount(), 0) << "no effect on an empty buffer";
  PolylinePush({0, 0}, 7);
  PolylinePush({5, 5}, 7);
  PolylinePush({9, 9}, 7);
  // All three entries carry index 7, so each repeats the one before it although the positions
  // differ; dropping still stops at two.
  PolylineDropRepeats();
  EXPECT_EQ(PolylineCount(), 2) << "never below two entries";
  PolylineSetLast({3, 4}, 8);
  EXPECT_EQ(PolylinePoints()[1].x, 3);
  EXPECT_EQ(PolylineIndex(1), 8);
  PolylinePop();
  PolylinePop();
  // The third pop meets an already empty buffer, and the count must stay at 0.
  PolylinePop();
  EXPECT_EQ(PolylineCount(), 0);
}

TEST_F(PolylineTest, EntriesOfNoPointRepeatOnlyAtTheSamePosition)
{
  // A lasso: four vertices of index -1 and the moving end on the last one.
  for (int32_t x : {0, 10, 20, 30, 30}) PolylinePush({x, x}, -1);
  // Index -1 names no model point, so sharing it is not enough for a repeat. Only the two entries
  // at 30 also share a position, which takes five entries to four.
  PolylineDropRepeats();
  EXPECT_EQ(PolylineCount(), 4) << "only the moving end sat on the last vertex";
  PolylinePop();
  EXPECT_EQ(PolylineCount(), 3) << "the right button removes one vertex";
  EXPECT_EQ(PolylinePoints()[2].x, 20);
  EXPECT_TRUE(PolylineRepeats(0, 0));
  EXPECT_FALSE(PolylineRepeats(0, 1));
  EXPECT_FALSE(PolylineRepeats(0, 3)) << "past the count";
  // Three entries are left at this point, so the two pushes become entries 3 and 4.
  PolylinePush({7, 7}, 4);
  PolylinePush({9, 9}, 4);
  EXPECT_TRUE(PolylineRepeats(3, 4)) << "the same model point at another position";
}

TEST_F(PolylineTest, AFullBufferThinsStraightRunsAndRefusesAZigzag)
{
  // Every entry lies on the line y = 0, so inner ones can go without changing the shape.
  for (int32_t i = 0; i < PolylineMax; ++i) PolylinePush({i * 10, 0}, -1);
  PolylinePush({5000, 0}, 42);
  EXPECT_LT(PolylineCount(), PolylineMax) << "a straight lasso makes room";
  EXPECT_EQ(PolylineIndex(PolylineCount() - 1), 42);
  EXPECT_EQ(PolylinePoints()[0].x, 0) << "the ends stay";

  PolylineClear();
  // With y alternating between 0 and 10 each inner entry is a corner, and thinning finds nothing
  // to remove.
  for (int32_t i = 0; i < PolylineMax; ++i) PolylinePush({i * 10, (i % 2) * 10}, i);
  PolylinePush({9999, 0}, 1000);
  EXPECT_EQ(PolylineCount(), PolylineMax);
  // Each entry was pushed with its own position as index, so an overwritten last entry would show
  // 1000 here.
  EXPECT_EQ(PolylineIndex(PolylineMax - 1), PolylineMax - 1) << "the new point is dropped";
}

TEST_F(PolylineTest, StripsAndFansDrawTheirTriangles)
{
  RecordingCanvas canvas;
  // The x of each point equals its entry number, so the x values of a triangle tell which entries
  // it was made from.
  for (int32_t i = 0; i < 5; ++i) PolylinePush({i, i * i}, i);
  DrawStrip(canvas);
  auto strip = canvas.Of(CanvasOp::Polygon);
  ASSERT_EQ(strip.size(), 3u);
  auto ys = [](const CanvasOp &op) { return std::vector<int32_t>{op.points[0].x, op.points[1].x, op.points[2].x}; };
  EXPECT_EQ(ys(strip[0]), (std::vector<int32_t>{0, 1, 2}));
  // The middle triangle swaps its first two corners, 2, 1, 3 instead of 1, 2, 3, which keeps the
  // turning direction of a zigzag strip the same from one triangle to the next.
  EXPECT_EQ(ys(strip[1]), (std::vector<int32_t>{2, 1, 3}));
  EXPECT_EQ(ys(strip[2]), (std::vector<int32_t>{2, 3, 4}));
  // Red outlines over the model, never filled: the strip's and the fan's triangles alike.
  auto outlined = [](const std::vector<CanvasOp> &ops) {
    for (const CanvasOp &op : ops)
    {
      EXPECT_EQ(op.pen, PolylinePen);
      EXPECT_EQ(op.brush.kind, CanvasBrush::Null);
    }
  };
  outlined(strip);
  // The canvas keeps adding to its list, so without this the strip's triangles would be counted
  // with the fan's.
  canvas.ops.clear();
  DrawFan(canvas);
  auto fan = canvas.Of(CanvasOp::Polygon);
  ASSERT_EQ(fan.size(), 3u);
  // The fan's triangles share entry 0; the third one joins it to entries 3 and 4.
  EXPECT_EQ(ys(fan[2]), (std::vector<int32_t>{0, 3, 4}));
  outlined(fan);
  canvas.ops.clear();
  DrawPolyline(canvas, true);
  ASSERT_EQ(canvas.ops.size(), 1u);
  EXPECT_EQ(canvas.ops[0].pen, PolylinePen);
  EXPECT_EQ(canvas.ops[0].points.size(), 5u);
}

// The level's selection cleared but for a new face on the first three points.
void BuildFaceOnly(ObjectData &level)
{
  int32_t f = level.NewFace();
  FaceRecord &face = level.Face(f);
  face.n = 3;
  for (int32_t k = 0; k < 3; ++k) face.vs[k].point = k;
  Selection &sel = *level.GetSelection();
  sel.Validate();
  // Also takes back the weight an earlier step of the test gave to point 3.
  for (int32_t i = 0; i < level.NPoints(); ++i) sel.SetPointWeight(i, 0);
  sel.SetFaceFlagRaw(f, 1);
}

TEST(CPointAttacherTest, SnapsToTheNearestCandidateOnTheScreen)
{
  ObjectData level;
  const Vector3P points[] = {{10, 10, 1}, {50, 50, 1}, {20, 12, -1}, {52, 49, 1}};
  for (const Vector3P &p : points) *level.NewPoint() = PointRecord(p);
  // With the identity matrix the x and y of a model point are its screen position.
  G3dMatrix identity;
  g3dMatrixIdentity(identity);
  CPointAttacher attacher;
  CanvasPoint click{0, 0};
  EXPECT_EQ(attacher.Nearest(click), -1);
  attacher.Prepare(level, identity);
  EXPECT_EQ(attacher.Count(), 3) << "the point behind is no candidate";
  // Point 2 at (20, 12) would be closer than point 0 at (10, 10), but its negative z has kept it
  // out of the candidates.
  click = {19, 11};
  EXPECT_EQ(attacher.Nearest(click), 0);
  EXPECT_EQ(click.x, 10);
  click = {51, 50};
  EXPECT_EQ(attacher.Nearest(click), 1) << "the first of equal distances";

  level.GetSelection()->SetPointWeight(3, 255);
  // Candidates are collected in Prepare, so a changed selection counts only after another call.
  attacher.Prepare(level, identity);
  // The click lies exactly on point 0, yet it must move to the selected point 3 at (52, 49).
  click = {10, 10};
  EXPECT_EQ(attacher.Nearest(click), 3) << "with a selection only selected points are candidates";
  EXPECT_EQ(click.x, 52);

  // A face selected without points (a face just drawn) keeps every point a candidate.
  BuildFaceOnly(level);
  attacher.Prepare(level, identity);
  EXPECT_EQ(attacher.Count(), 3);
}
} // namespace
