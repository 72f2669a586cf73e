// The transform frame over the model: axis lines, crosses and heads in the pens of the
// frame mode, the circles of the local axis and of the gizmo, the preview, and the view's
// projection given back.
#include "document/drawing/frameAxes.hpp"
#include "document/drawing/modelDrawing.hpp"
#include "document/drawing/tests/recordingCanvas.hpp"
#include "model/objectData.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Draws frames through a drawing context onto a recording canvas and compares the recorded lines
// by pen and exact pixel. SetUp fixes a projection whose results can be worked out by hand; a test
// then draws and asks Count and Drawn what was recorded. The recording grows with each draw, so a
// test that draws again clears canvas.ops first.
class FrameAxesTest : public ::testing::Test
{
protected:
  RecordingCanvas canvas;
  C3DC dc{&canvas};
  G3dMatrix frame;

  // 50 pixels to the unit around (100, 100), y up.
  void SetUp() override
  {
    G3dMatrix m;
    g3dMatrixZero(m);
    // x' = 100 + 50x and y' = 100 - 50y, so (-1, 0) lands on (50, 100). The last entry keeps w at
    // 1, so there is no perspective.
    m(0, 0) = 50, m(3, 0) = 100, m(1, 1) = -50, m(3, 1) = 100, m(2, 2) = 1, m(3, 2) = 5, m(3, 3) = 1;
    dc.SetProjection(m);
    dc.SetClipRect({0, 0, 299, 299});
    g3dMatrixIdentity(frame);
  }
  size_t Count(const CanvasPen &pen) const
  {
    size_t n = 0;
    for (const CanvasOp &op : canvas.Of(CanvasOp::Line)) n += op.pen == pen;
    return n;
  }
  // Matches the ends in drawing order: the same line drawn from b to a is not found.
  bool Drawn(CanvasPoint a, CanvasPoint b, const CanvasPen &pen) const
  {
    for (const CanvasOp &op : canvas.Of(CanvasOp::Line))
      if (op.pen == pen && op.points[0].x == a.x && op.points[0].y == a.y && op.points[1].x == b.x && op.points[1].y == b.y)
        return true;
    return false;
  }
};

TEST_F(FrameAxesTest, EachAxisHasACrossALineAndAHeadInItsPen)
{
  G3dMatrix before = dc.GetProjection();
  DrawFrameAxes(dc, frame, nullptr, {1, true, 0});
  const CanvasPen &x = AxisPen(0, 1), &y = AxisPen(1, 1), &z = AxisPen(2, 1);
  EXPECT_EQ(x.colour, CanvasRgb(150, 0, 0));
  EXPECT_EQ(y.colour, CanvasRgb(0, 150, 0));
  EXPECT_EQ(z.width, 1);
  EXPECT_TRUE(Drawn({50, 100}, {150, 100}, x)) << "the X axis from -1 to 1";
  EXPECT_TRUE(Drawn({50, 105}, {50, 95}, x)) << "the cross at -1";
  EXPECT_TRUE(Drawn({145, 95}, {150, 100}, x)) << "the head";
  EXPECT_TRUE(Drawn({100, 150}, {100, 50}, y));
  // Local axis: a circle of radius 0.5 about each axis, 40 segments.
  EXPECT_EQ(Count(x), 5u + 40u);
  EXPECT_EQ(Count(y), 5u + 40u);
  // Seen along Z, this axis shrinks to one pixel, but Count counts operations, not lengths.
  EXPECT_EQ(Count(z), 7u + 40u) << "the Z head is a four-sided cone";
  // The radius is 25 pixels: 100 + 25 cos 9° = 124.7 rounds to 125, and 100 - 25 sin 9° = 96.1 to
  // 96.
  EXPECT_TRUE(Drawn({125, 100}, {125, 96}, z)) << "the circle about Z starts at x = 0.5 and turns by 9 degrees";
  EXPECT_EQ(0, std::memcmp(&before, &dc.GetProjection(), sizeof before)) << "the projection comes back";
}

TEST_F(FrameAxesTest, TheGizmoDrawsItsCirclesByMappingTypeAndEditedPensAreBright)
{
  DrawFrameAxes(dc, frame, nullptr, {2, false, 1});
  const CanvasPen &x = AxisPen(0, 2), &z = AxisPen(2, 2);
  EXPECT_EQ(x.colour, CanvasRgb(0, 255, 0)) << "X and Y swap their bright colours";
  EXPECT_EQ(x.width, 2);
  EXPECT_EQ(Count(z), 7u + 3 * 40u) << "three circles about Z at -1, 0 and 1";
  EXPECT_EQ(Count(x), 5u);
  canvas.ops.clear();
  DrawFrameAxes(dc, frame, nullptr, {2, false, 2});
  EXPECT_EQ(Count(x), 5u + 40u) << "higher types: one circle about each axis";
  EXPECT_EQ(Count(z), 7u + 40u);
}

// The level is empty, so every recorded line belongs to the frame.
TEST_F(FrameAxesTest, TheDocumentDrawsTheFrameMovedByThePreviewOnlyWhileEditedOrLocal)
{
  ProxyCache cache;
  ModelDrawing drawing(&cache);
  ObjectData level;
  drawing._frameMode = 1;
  g3dMatrixTranslation(drawing._frame, 1, 0, 0);
  g3dMatrixTranslation(drawing._freeHandMatrix, 0, 1, 0);
  drawing._freeHandPreview = true;
  drawing.Draw(dc, level, 1.0f, 1.0f, 0);
  EXPECT_TRUE(Drawn({100, 100}, {200, 100}, AxisPen(0, 1))) << "shown gizmo: the frame alone";
  canvas.ops.clear();
  drawing._frameMode = 2;
  drawing.Draw(dc, level, 1.0f, 1.0f, 1);
  // The frame's origin (1, 0) moves to (1, 1), so its X axis runs from (0, 1) to (2, 1), 50 pixels
  // higher.
  EXPECT_TRUE(Drawn({100, 50}, {200, 50}, AxisPen(0, 2))) << "edited: the preview moves it";
  canvas.ops.clear();
  drawing._frameMode = 0;
  drawing.Draw(dc, level, 1.0f, 1.0f, 0);
  EXPECT_TRUE(canvas.Of(CanvasOp::Line).empty()) << "a hidden frame draws nothing";
}
} // namespace
