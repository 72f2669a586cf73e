// Guide lines: snapping with ties and the hidden line at 0, placing, drawing.
#include "tools/guideLines.hpp"
#include "document/drawing/tests/recordingCanvas.hpp"

#include <gtest/gtest.h>

namespace
{
// Fills the slots from index 0 and leaves the rest at their default of 0, the unused position.
// Neither list may be longer than the six slots, as nothing here checks the index.
GuideLines Lines(std::initializer_list<int32_t> x, std::initializer_list<int32_t> y)
{
  GuideLines g;
  int32_t i = 0;
  for (int32_t v : x) g._x[i++] = v;
  i = 0;
  for (int32_t v : y) g._y[i++] = v;
  return g;
}
} // namespace

TEST(GuideLines, SnapsEachAxisToTheNearestLineWithinReach)
{
  struct Case
  {
    const char *what;
    CanvasPoint in;
    int32_t bits;
    CanvasPoint out;
    int32_t horizontal, vertical;
  };
  // Vertical lines at x 100 (index 0), 200 (1) and 104 (2); horizontal lines at y 50 (0)
  // and 52 (3, the others at 0).
  GuideLines g = Lines({100, 200, 104}, {50, 0, 0, 52});
  const Case cases[] = {
      {"far from every line", {150, 150}, 0, {150, 150}, -1, -1},
      {"x one pixel off a line", {101, 150}, GuideLines::Vertical, {100, 150}, -1, 0},
      {"x at the snap distance does not snap", {98, 150}, 0, {98, 150}, -1, -1},
      {"two lines at the snap distance: out of reach", {102, 150}, 0, {102, 150}, -1, -1},
      {"y snaps to the nearer of two lines", {150, 53}, GuideLines::Horizontal, {150, 52}, 3, -1},
      {"both axes", {199, 51}, GuideLines::Vertical | GuideLines::Horizontal, {200, 50}, 0, 1},
      {"near 0 snaps to the unused position", {150, 1}, GuideLines::Horizontal, {150, 0}, 1, -1},
  };
  for (const Case &c : cases)
  {
    CanvasPoint p = c.in;
    // 7 is no valid line index, so the cases that expect -1 fail if Snap leaves the outputs
    // unwritten.
    int32_t h = 7, v = 7;
    EXPECT_EQ(g.Snap(p, &h, &v), c.bits) << c.what;
    EXPECT_EQ(p.x, c.out.x) << c.what;
    EXPECT_EQ(p.y, c.out.y) << c.what;
    EXPECT_EQ(h, c.horizontal) << c.what;
    EXPECT_EQ(v, c.vertical) << c.what;
  }
}

TEST(GuideLines, ATieWithinReachGoesToTheLowerIndex)
{
  GuideLines g = Lines({10, 12, 30, 40, 50, 60}, {});
  g._snapDistance = 3;
  CanvasPoint p{11, 300};
  int32_t v = -2;
  // Either index output may be null when the caller does not need it. The lines at 10 and 12 are
  // both 1 pixel from x = 11, and y = 300 is far from the unused lines at 0.
  EXPECT_EQ(g.Snap(p, nullptr, &v), GuideLines::Vertical);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(p.x, 10);
}

TEST(GuideLines, SetPlacesLinesOfTheFlaggedAxes)
{
  GuideLines g;
  g.Set(33, 2, GuideLines::Horizontal | GuideLines::Vertical);
  EXPECT_EQ(g._y[2], 33);
  EXPECT_EQ(g._x[2], 33);
  // Only the vertical flag is given, so the horizontal line of the same index must keep its 33.
  g.Set(-5, 2, GuideLines::Vertical);
  EXPECT_EQ(g._x[2], 0) << "a negative value removes the line";
  EXPECT_EQ(g._y[2], 33);
  g.Set(40, 6, GuideLines::Vertical);
  g.Set(40, -1, GuideLines::Vertical);
  for (int32_t i = 0; i < GuideLines::Count; ++i)
    EXPECT_NE(g._x[i], 40) << "an index outside 0-5 changes nothing";
}

TEST(GuideLines, DrawsTheUsedLinesAcrossTheClipBoxWithItsPen)
{
  // The first x is 0 and counts as unused, which leaves two lines to draw: the horizontal one at
  // 30, then the vertical one at 20.
  GuideLines g = Lines({0, 20}, {30});
  RecordingCanvas canvas;
  CanvasPen before{CanvasPen::Solid, 3, 0x123456};
  canvas.SelectPen(before);
  g.Draw(canvas, 99, 79);
  ASSERT_EQ(canvas.ops.size(), 2u);
  EXPECT_EQ(canvas.ops[0].points[0].y, 30);
  EXPECT_EQ(canvas.ops[0].points[1].x, 99);
  EXPECT_EQ(canvas.ops[1].points[0].x, 20);
  EXPECT_EQ(canvas.ops[1].points[1].y, 79);
  EXPECT_EQ(canvas.ops[0].pen, g._pen);
  EXPECT_EQ(canvas.pen, before) << "the canvas gets its pen back";
}

TEST(GuideLines, CopyPositionsKeepsThePen)
{
  GuideLines a = Lines({5, 6}, {7}), b;
  a._snapDistance = 4;
  // Gives the source a colour other than the default, so that a pen copied by mistake would show
  // up in b.
  a._pen.colour = 0xFF;
  b.CopyPositions(a);
  EXPECT_EQ(b._x[1], 6);
  EXPECT_EQ(b._y[0], 7);
  EXPECT_EQ(b._snapDistance, 4);
  EXPECT_EQ(b._pen.colour, CanvasRgb(255, 255, 0));
}
