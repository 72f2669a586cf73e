// The drawing context on a recording canvas: clipping, culling, edge pens, markers,
// limits, gradients and the vertex cache.
#include "document/drawing/c3dc.hpp"
#include "document/drawing/drawnEdges.hpp"
#include "document/drawing/tests/recordingCanvas.hpp"

#include <gtest/gtest.h>

namespace
{
// One recorded line in whole pixels. The ends keep their drawing order, so the defaulted
// comparison treats a line and its reverse as different.
struct Seg
{
  int32_t x0, y0, x1, y1;
  bool operator==(const Seg &) const = default;
};

// Picks only the Line operations, in the order drawn, and drops their pens; a test that cares
// about pens or other shapes must look at the operations themselves.
std::vector<Seg> Lines(const RecordingCanvas &c)
{
  std::vector<Seg> out;
  for (const CanvasOp &op : c.Of(CanvasOp::Line)) out.push_back({op.points[0].x, op.points[0].y, op.points[1].x, op.points[1].y});
  return out;
}

// Each test draws through dc and then reads what canvas recorded. The canvas is declared first so
// that it is built before dc and outlives it, since dc puts the old pen and brush back when it is
// destroyed. No projection is set, so points given to the tests are already window points with z
// as depth, and the clip rectangle includes its last column and row, 99.
class C3DCTest : public ::testing::Test
{
protected:
  RecordingCanvas canvas;
  C3DC dc{&canvas};
  void SetUp() override { dc.SetClipRect({0, 0, 99, 99}); }
  void Segment(Vector3P a, Vector3P b)
  {
    dc.MoveTo3D(a);
    dc.LineTo3D(b);
  }
};

struct SegmentCase
{
  const char *what;
  Vector3P a, b;
  // Empty when nothing may be drawn.
  std::vector<Seg> drawn;
};

// Ends round to the nearest pixel, 10.6 to 11 and 50.5 to 51. The near plane here is z = 0, so a
// segment from z = 1 to z = -1 is cut halfway, at x = 20. The cut at the bottom rises two rows per
// column: y = 99 is reached at x = 50 + 49 / 2 = 74.5, drawn as 75. The segment beside the corner
// has its ends beyond different sides, so it cannot be rejected by one side alone; it crosses x =
// 0 at y = -10, outside.
TEST_F(C3DCTest, SegmentsAreCutAtTheNearPlaneAndAtTheClipRectangle)
{
  const SegmentCase cases[] = {
      {"inside, rounded", {10.4f, 10.6f, 1}, {50.5f, 20, 1}, {{10, 11, 51, 20}}},
      {"one end behind ends on the near plane", {10, 10, 1}, {30, 10, -1}, {{10, 10, 20, 10}}},
      {"the other end behind", {30, 10, -1}, {10, 10, 1}, {{20, 10, 10, 10}}},
      {"both behind", {10, 10, -1}, {30, 10, -2}, {}},
      {"cut at the left", {-50, 50, 1}, {50, 50, 1}, {{0, 50, 50, 50}}},
      {"cut on both sides", {-10, 50, 1}, {200, 50, 1}, {{0, 50, 99, 50}}},
      {"cut at a corner", {-10, -10, 1}, {50, 50, 1}, {{0, 0, 50, 50}}},
      {"cut at bottom and right", {50, 50, 1}, {150, 250, 1}, {{50, 50, 75, 99}}},
      {"both beyond the same side", {-10, 0, 1}, {-5, 80, 1}, {}},
      {"passes beside a corner", {-20, 10, 1}, {10, -20, 1}, {}},
  };
  for (const SegmentCase &c : cases)
  {
    canvas.ops.clear();
    Segment(c.a, c.b);
    EXPECT_EQ(Lines(canvas), c.drawn) << c.what;
  }
}

// The first end projects to x = 40 / 2 = 20 and the second to 0, with z' of 1 and -0.5. Blending
// the divided x values by these undivided depths would give 20 / 3 = 6.67; the cut must be found
// on the model segment, two thirds of the way along it.
TEST_F(C3DCTest, NearClippingUndoesThePerspectiveDivision)
{
  // z' = z - 1 and w' = z: the near plane is model z = 1.
  G3dMatrix m;
  g3dMatrixZero(m);
  m(0, 0) = m(1, 1) = m(2, 2) = 1;
  m(3, 2) = -1;
  m(2, 3) = 1;
  dc.SetProjection(m);
  dc.SetClipRect({-100, -100, 100, 100});
  Segment({40, 0, 2}, {0, 0, 0.5f});
  // On the model segment, z = 1 lies at x = 13.33, projected with w = 1.
  EXPECT_EQ(Lines(canvas), (std::vector<Seg>{{20, 0, 13, 0}}));
}

TEST_F(C3DCTest, CullingHidesTheWindingThatEqualsTheCullMode)
{
  // (0,0) (10,0) (0,10) has winding -1 on the screen; reversed it has +1.
  const Vector3P a{10, 10, 1}, b{20, 10, 1}, c{10, 20, 1};
  struct Case { int32_t cull; bool reversed; size_t lines; } cases[] = {
      {0, false, 3}, {0, true, 3}, {-1, false, 0}, {-1, true, 3}, {1, false, 3}, {1, true, 0}};
  for (const Case &k : cases)
  {
    canvas.ops.clear();
    dc.SetCullMode(k.cull);
    ProjPoint p[3];
    dc.Project(a, p[0]);
    // Exchanging the last two points reverses the winding while the outline still starts at the
    // same corner.
    dc.Project(k.reversed ? c : b, p[1]);
    dc.Project(k.reversed ? b : c, p[2]);
    dc.Outline(p, 3);
    EXPECT_EQ(canvas.ops.size(), k.lines) << "cull " << k.cull << " reversed " << k.reversed;
  }
}

TEST_F(C3DCTest, EachEdgeTakesThePenOfItsMaskBitAndOutlinesEndTheEdgePens)
{
  const CanvasPen on{CanvasPen::Solid, 2, 0xFF}, off{CanvasPen::Solid, 1, 0xFF00};
  // Bit i of the mask belongs to the edge that starts at point i, lowest bit first: 0b1101 gives
  // edges 0, 2 and 3 the first pen and edge 1 the second.
  dc.SetEdgePens(&on, &off, 0b1101);
  ProjPoint p[4];
  dc.Project({10, 10, 1}, p[0]);
  dc.Project({50, 10, 1}, p[1]);
  dc.Project({50, 50, 1}, p[2]);
  dc.Project({10, 50, 1}, p[3]);
  dc.Outline(p, 4);
  auto lines = canvas.Of(CanvasOp::Line);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].pen, on);
  EXPECT_EQ(lines[1].pen, off);
  EXPECT_EQ(lines[2].pen, on);
  EXPECT_EQ(lines[3].pen, on);
  EXPECT_EQ(Lines(canvas)[3], (Seg{10, 50, 10, 10})) << "the last edge closes the outline";
  canvas.ops.clear();
  dc.MoveTo3D({0, 0, 1});
  dc.LineTo3D({5, 5, 1});
  EXPECT_EQ(canvas.Of(CanvasOp::Line)[0].pen, on) << "a plain line keeps the selected pen";
}

// Eight calls give nine operations: the plus and the cross take two strokes each, and the zero
// character address takes none. The size is a half extent, so 5 around (20, 30) spans 15 to 25 and
// 25 to 35, while the pixel marker ignores it and covers one pixel. For a character the low byte
// of 0x141 is 0x41, the letter A.
TEST_F(C3DCTest, EveryMarkerKindDrawsItsShape)
{
  const char star = '*';
  const Vector3P p{20, 30, 1};
  dc.DrawPoint3D(MarkerPixel, 5, &p);
  dc.DrawPoint3D(MarkerRect, 5, &p);
  dc.DrawPoint3D(MarkerPlus, 5, &p);
  dc.DrawPoint3D(MarkerCross, 5, &p);
  dc.DrawPoint3D(MarkerEllipse, 5, &p);
  dc.DrawPoint3D(MarkerChar, 0x141, &p);
  dc.DrawPoint3D(MarkerCharPtr, reinterpret_cast<intptr_t>(&star), &p);
  dc.DrawPoint3D(MarkerCharPtr, 0, &p);
  const auto &ops = canvas.ops;
  ASSERT_EQ(ops.size(), 9u);
  auto box = [](const CanvasOp &op) { return Seg{op.points[0].x, op.points[0].y, op.points[1].x, op.points[1].y}; };
  EXPECT_EQ(box(ops[0]), (Seg{20, 30, 21, 31}));
  EXPECT_EQ(ops[1].kind, CanvasOp::Rect);
  EXPECT_EQ(box(ops[1]), (Seg{15, 25, 25, 35}));
  EXPECT_EQ(box(ops[2]), (Seg{15, 30, 25, 30}));
  EXPECT_EQ(box(ops[3]), (Seg{20, 25, 20, 35}));
  EXPECT_EQ(box(ops[4]), (Seg{15, 25, 25, 35}));
  EXPECT_EQ(box(ops[5]), (Seg{25, 25, 15, 35}));
  EXPECT_EQ(ops[6].kind, CanvasOp::Ellipse);
  EXPECT_EQ(box(ops[6]), (Seg{15, 25, 25, 35}));
  EXPECT_EQ(ops[7].text, "A") << "the low byte of the size";
  EXPECT_EQ(ops[8].text, "*") << "a pointer-sized character address; 0 draws nothing";
}

// The point at (99, 99) still counts as inside, so the huge marker is drawn and its size has to be
// brought into range. Twice the limit leaves room for a position and a half size of up to the
// limit each.
TEST_F(C3DCTest, MarkersOutsideTheClipRectangleOrBehindAreNotDrawnAndHugeSizesAreClamped)
{
  const Vector3P outside{100.5f, 50, 1}, behind{50, 50, -1}, edge{99, 99, 1};
  dc.DrawPoint3D(MarkerRect, 3, &outside);
  dc.DrawPoint3D(MarkerRect, 3, &behind);
  EXPECT_TRUE(canvas.ops.empty());
  dc.DrawPoint3D(MarkerRect, intptr_t(1) << 40, &edge);
  ASSERT_EQ(canvas.ops.size(), 1u);
  for (const CanvasPoint &p : canvas.ops[0].points)
  {
    EXPECT_LE(std::abs(p.x), 2 * DrawCoordLimit);
    EXPECT_LE(std::abs(p.y), 2 * DrawCoordLimit);
  }
}

// The polygon is split into a fan around point 0, so four points give triangles 0 1 2 and 0 2 3.
// Each 8-bit channel moves up by 8 bits, 1 to 0x100 and 255 to 0xFF00. The last argument asks for
// the outline.
TEST_F(C3DCTest, GradientPolygonsCarryShiftedColoursAndSkipPointsBehind)
{
  ProjPoint p[4];
  dc.Project({10, 10, 1}, p[0]);
  dc.Project({50, 10, 1}, p[1]);
  dc.Project({50, 50, 1}, p[2]);
  dc.Project({10, 50, 1}, p[3]);
  const uint32_t colours[4] = {CanvasRgb(1, 2, 3), CanvasRgb(255, 0, 0), 0, 0};
  dc.GradientPolygon(p, colours, 4, true);
  auto fills = canvas.Of(CanvasOp::Gradient);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(fills[0].vertices[0].red, 0x100);
  EXPECT_EQ(fills[0].vertices[0].green, 0x200);
  EXPECT_EQ(fills[0].vertices[0].blue, 0x300);
  EXPECT_EQ(fills[0].vertices[1].red, 0xFF00);
  EXPECT_EQ(fills[0].vertices[0].alpha, 0xFF50);
  ASSERT_EQ(canvas.Of(CanvasOp::Polyline).size(), 1u);

  canvas.ops.clear();
  canvas.hasGradient = false;
  dc.GradientPolygon(p, colours, 3, true);
  EXPECT_EQ(canvas.Of(CanvasOp::Polyline).size(), 1u) << "without gradients the outline is still drawn";

  canvas.ops.clear();
  // A w of 0 marks the point as not in front. One such point drops the whole polygon, outline
  // included, although the other two could be drawn.
  p[1].w = 0;
  dc.GradientPolygon(p, colours, 3, true);
  EXPECT_TRUE(canvas.ops.empty());
}

// The inner context restores in its destructor, hence the extra scope. Two pens are selected so
// that a context which remembered the latest replaced pen, not the first, would leave colour 1
// behind instead of the original.
TEST_F(C3DCTest, ThePenAndBrushSelectedBeforeTheFirstReplacementComeBack)
{
  const CanvasPen before{CanvasPen::Solid, 3, 7};
  canvas.pen = before;
  {
    C3DC inner(&canvas);
    inner.SelectPen({CanvasPen::Solid, 1, 1});
    inner.SelectPen({CanvasPen::Solid, 1, 2});
    inner.SelectBrush({CanvasBrush::Null, 0});
  }
  EXPECT_EQ(canvas.pen, before);
  EXPECT_EQ(canvas.brush, CanvasBrush{});
}

// A caller cannot tell the 1 for a point behind from a pixel whose colour value is 1.
TEST_F(C3DCTest, PixelsBehindReadAsOne)
{
  EXPECT_EQ(dc.GetPixel3D(5, 5, 1), 0x123456u);
  EXPECT_EQ(dc.GetPixel3D(5, 5, -1), 1u);
}

TEST_F(C3DCTest, StripHitTestFindsAProbeInFrontOfTheTriangle)
{
  // Each call feeds one more strip vertex, so the strip must be started afresh before every probe.
  // The probe at (100, 100) lies beyond all vertices used here and cannot hit a triangle made with
  // leftover ones.
  auto start = [&] {
    dc.MoveTo3D({0, 0, 10});
    dc.StripHitTest({40, 0, 10}, {100, 100, 0}); // second = (40, 0)
  };
  // The hit needs the probe inside the triangle and strictly nearer: depth 2 is in front of 10,
  // while 10 itself is not. Afterwards the last depth is the triangle's, not the probe's. The
  // point (50, 50) fails because x + y = 100 lies past the slanted edge, where x + y = 40.
  start();
  // Triangle (40,0) (0,0) (0,40) at depth 10.
  EXPECT_TRUE(dc.StripHitTest({0, 40, 10}, {5, 5, 2}));
  EXPECT_FLOAT_EQ(dc.GetLastDepth(), 10);
  start();
  EXPECT_FALSE(dc.StripHitTest({0, 40, 10}, {5, 5, 12})) << "the probe lies beyond the triangle";
  start();
  EXPECT_FALSE(dc.StripHitTest({0, 40, 10}, {5, 5, 10})) << "on the plane";
  start();
  EXPECT_FALSE(dc.StripHitTest({0, 40, 10}, {50, 50, 2})) << "outside";
}

// GetScreenPoint refuses a coordinate of 32000 in either direction and accepts 31999. DrawRound
// clamps instead of refusing; converting a float as large as 1e30 straight to an integer would be
// undefined.
TEST(C3DC2Test, ScreenPointsStopAtTheCoordinateLimit)
{
  RecordingCanvas canvas;
  C3DC2 dc(&canvas);
  dc.Reserve(4);
  dc.ProjectVertex(0, {32000, 0, 1});
  dc.ProjectVertex(1, {31999, -31999, 1});
  dc.ProjectVertex(2, {10, 10, -1});
  dc.ProjectVertex(3, {0, -32000, 1});
  CanvasPoint p;
  EXPECT_FALSE(dc.GetScreenPoint(0, p));
  ASSERT_TRUE(dc.GetScreenPoint(1, p));
  EXPECT_EQ(p.x, 31999);
  EXPECT_EQ(p.y, -31999);
  EXPECT_FALSE(dc.GetScreenPoint(2, p)) << "behind";
  EXPECT_FALSE(dc.GetScreenPoint(3, p));
  EXPECT_EQ(DrawRound(1e30f), DrawCoordLimit);
  EXPECT_EQ(DrawRound(-1e30f), -DrawCoordLimit);
}

TEST(C3DC2Test, CachedMarkersUseTheirOwnPenAndOnlyNonZeroSizes)
{
  RecordingCanvas canvas;
  C3DC2 dc(&canvas);
  dc.SetClipRect({0, 0, 99, 99});
  dc.Reserve(3);
  const CanvasPen green{CanvasPen::Solid, 1, 0xFF00};
  for (int32_t i = 0; i < 3; ++i) dc.ProjectVertex(i, {10.0f * float(i + 1), 10, 1});
  dc.SetVertexMarker(0, 2);
  dc.SetVertexMarker(2, 3);
  dc.SetVertexPen(2, &green, nullptr);
  dc.DrawVertexMarkers(3);
  auto lines = canvas.Of(CanvasOp::Line);
  ASSERT_EQ(lines.size(), 4u) << "two plus markers";
  EXPECT_EQ(lines[0].points[0].x, 8);
  EXPECT_EQ(lines[2].pen, green);
  EXPECT_EQ(dc.Capacity(), 3);
  dc.Reserve(10);
  EXPECT_EQ(dc.Capacity(), 10);
  dc.Reserve(5);
  EXPECT_EQ(dc.Capacity(), 10) << "half the capacity is kept";
  dc.Reserve(4);
  EXPECT_EQ(dc.Capacity(), 4) << "below half it shrinks";
}

// The x of the current point tells which vertex was drawn last: 5 is the earlier MoveTo3D, 20 is
// vertex 1, and 30 would mean an unmarked vertex had moved it.
TEST(C3DC2Test, TheLastMarkedVertexBecomesCurrent)
{
  RecordingCanvas canvas;
  C3DC2 dc(&canvas);
  dc.SetClipRect({0, 0, 99, 99});
  dc.Reserve(3);
  for (int32_t i = 0; i < 3; ++i) dc.ProjectVertex(i, {10.0f * float(i + 1), 10, 1});
  dc.MoveTo3D(5, 5, 1);
  dc.DrawVertexMarkers(3);
  EXPECT_EQ(dc.GetCurrent().x, 5) << "no vertex is marked";
  dc.SetVertexMarker(1, 2);
  dc.DrawVertexMarkers(3);
  EXPECT_EQ(dc.GetCurrent().x, 20) << "vertex 2 has no marker, vertex 1 is the last one drawn";
}

// Seventeen bits need three bytes, the last holding a single face. All bits are set before any is
// tested, so a Set that disturbed its neighbours would show.
TEST(CFaceVisListTest, HoldsOneBitPerFace)
{
  CFaceVisList list;
  list.Resize(17);
  EXPECT_EQ(list.ByteSize(), 3);
  for (int32_t i = 0; i < 17; ++i) list.Set(i, i % 3 == 0);
  for (int32_t i = 0; i < 17; ++i) EXPECT_EQ(list.Test(i), i % 3 == 0) << i;
}

// The points cover two inside, one past the right side, one past the top left corner, one behind
// and one exactly on the near plane. All 36 ordered pairs are drawn, a point with itself included,
// so each line is compared in both directions.
TEST(C3DC2Test, LinesBetweenCachedVerticesMatchSegmentsInsideAcrossTheEdgeAndBehind)
{
  const Vector3P points[] = {{10, 10, 1}, {50.4f, 60.6f, 2}, {150, 40, 1}, {-20, -30, 1}, {30, 30, -1}, {99, 99, 0}};
  RecordingCanvas cached, direct;
  C3DC2 c(&cached);
  C3DC d(&direct);
  c.SetClipRect({0, 0, 99, 99});
  d.SetClipRect({0, 0, 99, 99});
  c.Reserve(6);
  for (int32_t i = 0; i < 6; ++i) c.ProjectVertex(i, points[i]);
  for (int32_t i = 0; i < 6; ++i)
    for (int32_t j = 0; j < 6; ++j)
    {
      c.LineBetween(i, j);
      ProjPoint a, b;
      d.Project(points[i], a);
      d.Project(points[j], b);
      d.Segment(a, b);
    }
  // The counts must agree first, because the loop below indexes both recordings with the same k.
  ASSERT_EQ(cached.ops.size(), direct.ops.size());
  for (size_t k = 0; k < cached.ops.size(); ++k)
    for (size_t e = 0; e < 2; ++e)
    {
      EXPECT_EQ(cached.ops[k].points[e].x, direct.ops[k].points[e].x) << "line " << k;
      EXPECT_EQ(cached.ops[k].points[e].y, direct.ops[k].points[e].y) << "line " << k;
    }
}

// Nine edges meet at point 0, and each is refused when asked for from its other end. The second
// round shows that Reset makes every edge available again.
TEST(DrawnEdgesTest, EachEdgeIsTakenOnceInEitherDirectionAlsoPastThreePerPoint)
{
  DrawnEdges edges;
  for (int32_t round = 0; round < 2; ++round)
  {
    edges.Reset(10);
    for (int32_t k = 1; k < 10; ++k) EXPECT_TRUE(edges.Take(0, k)) << "edge 0-" << k;
    for (int32_t k = 1; k < 10; ++k) EXPECT_FALSE(edges.Take(k, 0)) << "edge " << k << "-0 again";
    EXPECT_TRUE(edges.Take(9, 8));
    EXPECT_FALSE(edges.Take(8, 9));
  }
}
} // namespace
