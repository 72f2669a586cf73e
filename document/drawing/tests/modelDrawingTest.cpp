// The document's drawing of a level on a recording canvas: edge pens, skipped faces,
// proxies and their cache, markers, shaded faces and the drawing helpers.
#include "document/drawing/modelDrawing.hpp"
#include "document/drawing/tests/recordingCanvas.hpp"
#include "model/lodObject.hpp"
#include "model/selection.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include <filesystem>

namespace
{
// Builds small levels by hand, draws them in wireframe or shaded mode, and checks the recorded
// operations for geometry, pen, brush and order. Points are given directly in pixels, so expected
// coordinates can be read from the test's own lists. The fixture ties a canvas, a context, a proxy
// cache and a drawing together, and its Edges and Find pick the face edges out of all recorded
// lines. Since the canvas keeps recording, tests that draw twice clear its operations in between.
// The remaining tests exercise the proxy cache, the colour palette, the pens and the free helpers
// without that fixture.
int32_t AddFace(ObjectData &level, std::initializer_list<int32_t> points)
{
  int32_t f = level.NewFace();
  FaceRecord &face = level.Face(f);
  face.n = int32_t(points.size());
  int32_t k = 0;
  // Point numbers are stored unchecked, which lets a test name points that do not exist. Places
  // from n onwards are not written here.
  for (int32_t p : points) face.vs[k++].point = p;
  return f;
}

// Points in screen space under the identity projection (x right, y down, z depth).
void AddPoints(ObjectData &level, std::initializer_list<Vector3P> points)
{
  // Points are numbered in list order, so on an empty level the first one is point 0 in AddFace's
  // lists.
  for (const Vector3P &p : points) *level.NewPoint() = PointRecord(p);
}

struct Line
{
  CanvasPoint a, b;
  CanvasPen pen;
};

// Members are built in this order and destroyed in reverse: the canvas outlives the context that
// points to it, and the cache outlives the drawing.
class ModelDrawingTest : public ::testing::Test
{
protected:
  RecordingCanvas canvas;
  C3DC dc{&canvas};
  ProxyCache cache;
  ModelDrawing drawing{&cache};
  ObjectData level;

  void SetUp() override { dc.SetClipRect({0, 0, 199, 199}); }
  // The face edges drawn: lines between two of the level's points.
  std::vector<Line> Edges() const
  {
    std::vector<Line> out;
    for (const CanvasOp &op : canvas.Of(CanvasOp::Line))
    {
      // Compares whole pixels, cutting off fractions as int32_t does. A plus marker's strokes end
      // two pixels away from their point, so they fail this check and only face edges remain.
      auto isPoint = [&](CanvasPoint p) {
        for (int32_t i = 0; i < level.NPoints(); ++i)
          if (int32_t(level.Point(i).x) == p.x && int32_t(level.Point(i).y) == p.y) return true;
        return false;
      };
      // Both ends must lie on level points and must differ. Repeated edges are kept, so the size
      // of the result shows whether an edge was drawn twice.
      if (isPoint(op.points[0]) && isPoint(op.points[1]) &&
          (op.points[0].x != op.points[1].x || op.points[0].y != op.points[1].y))
        out.push_back({op.points[0], op.points[1], op.pen});
    }
    return out;
  }
  // Accepts either direction, because a shared edge may be drawn from whichever face comes first.
  // The result points into the given vector, so that vector must be kept while it is used; null
  // means no such edge.
  const Line *Find(const std::vector<Line> &lines, CanvasPoint a, CanvasPoint b) const
  {
    for (const Line &l : lines)
      if ((l.a.x == a.x && l.a.y == a.y && l.b.x == b.x && l.b.y == b.y) ||
          (l.a.x == b.x && l.a.y == b.y && l.b.x == a.x && l.b.y == a.y))
        return &l;
    return nullptr;
  }
};

// Two triangles split a square along the diagonal 0-2: six face edges, five distinct ones. The
// unselected face comes first, so a red diagonal shows that selection wins over face order.
TEST_F(ModelDrawingTest, SelectedFacesDecideThePenOfSharedEdgesAndEachEdgeIsDrawnOnce)
{
  AddPoints(level, {{10, 10, 1}, {60, 10, 1}, {60, 60, 1}, {10, 60, 1}});
  AddFace(level, {0, 1, 2});
  AddFace(level, {0, 2, 3});
  level.GetSelection()->SetFaceFlag(1, 1);
  level.AddSharpEdge(3, 0);
  drawing.Draw(dc, level, 1.0f, 1.0f, 0);
  auto edges = Edges();
  EXPECT_EQ(edges.size(), 5u) << "the shared edge once";
  const Line *shared = Find(edges, {10, 10}, {60, 60});
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->pen, DrawPens::Red);
  EXPECT_EQ(Find(edges, {10, 60}, {10, 10})->pen, DrawPens::Crimson) << "sharp edge of a selected face";
  EXPECT_EQ(Find(edges, {10, 10}, {60, 10})->pen, DrawPens::Black) << "unselected: the colour-group pen";
}

TEST_F(ModelDrawingTest, LockedSelectedFacesAreGreenAndHiddenOrCulledFacesAreSkipped)
{
  AddPoints(level, {{10, 10, 1}, {60, 10, 1}, {60, 60, 1}, {110, 10, 1}, {160, 10, 1}, {160, 60, 1}});
  AddFace(level, {0, 1, 2});
  AddFace(level, {3, 4, 5});
  // The same triangle as the face before it, wound the other way. That one is skipped as hidden
  // and this one by its winding, so each rule is tested by a face of its own.
  AddFace(level, {3, 5, 4});
  level.GetSelection()->SetFaceFlag(0, 1);
  level.GetLocked()->SetFaceFlag(0, 1);
  level.GetHidden()->SetFaceFlag(1, 1);
  dc.SetCullMode(1);
  drawing.Draw(dc, level, 1.0f, 1.0f, 0);
  auto edges = Edges();
  ASSERT_EQ(edges.size(), 3u) << "the hidden face and the culled face draw nothing";
  for (const Line &l : edges) EXPECT_EQ(l.pen, DrawPens::Green);
}

// A face's n alone says how many places count. With two vertices there is one edge, not a second
// one back; with none there is nothing.
TEST_F(ModelDrawingTest, FacesOfTwoOrNoVerticesDrawWithoutReadingUnusedPlaces)
{
  AddPoints(level, {{10, 10, 1}, {60, 10, 1}});
  int32_t f = AddFace(level, {0, 1});
  level.Face(f).vs[2].point = 12345; // unused places are never read
  level.Face(f).vs[3].point = -7;
  int32_t g = AddFace(level, {});
  level.Face(g).vs[0].point = 999;
  drawing.Draw(dc, level, 1.0f, 1.0f, 0);
  EXPECT_EQ(Edges().size(), 1u);
  canvas.ops.clear();
  drawing.Draw(dc, level, 1.0f, 1.0f, 1);
  EXPECT_TRUE(canvas.Of(CanvasOp::Gradient).empty()) << "no area to fill";
  canvas.ops.clear();
  DrawObjectWireframe(-1, dc, level, CanvasRgb(1, 2, 3));
  // Counts all lines, not just edges, so this also shows that the helper draws no point markers.
  ASSERT_EQ(canvas.Of(CanvasOp::Line).size(), 1u);
}

TEST_F(ModelDrawingTest, FacesNamingAMissingPointAreSkippedInEveryMode)
{
  AddPoints(level, {{10, 10, 1}, {60, 10, 1}, {60, 60, 1}, {10, 60, 1}});
  AddFace(level, {0, 1, 2});
  AddFace(level, {0, 2, 4}); // point 4 does not exist
  // The bad number comes first here and last in the triangle above, so both ends of the valid
  // range 0 to 3 are covered.
  AddFace(level, {-1, 0, 2, 3});
  AddFace(level, {0, 2, 3});
  drawing.Draw(dc, level, 1.0f, 1.0f, 0);
  EXPECT_EQ(Edges().size(), 5u) << "the two good triangles share one edge";
  // The bad faces share edges with the good ones, so Edges alone could miss a stray line. The
  // total leaves no room for one: 5 edges and two strokes for each of 4 points make 13.
  EXPECT_EQ(canvas.Of(CanvasOp::Line).size(), 5u + 2 * 4) << "and each point has its plus";
  canvas.ops.clear();
  drawing.Draw(dc, level, 1.0f, 1.0f, 1);
  EXPECT_EQ(canvas.Of(CanvasOp::Gradient).size(), 2u);
}

// Weights run from 0 to 255, and 255 becomes 1.0 for the pen. Markers come in point order, so
// rects[0] belongs to point 0, whose left side is 10 - 3 = 7.
TEST_F(ModelDrawingTest, PointsGetPlusMarkersAndTheSelectionWeightMarkers)
{
  AddPoints(level, {{10, 10, 1}, {60, 10, 1}, {60, 60, 1}});
  AddFace(level, {0, 1, 2});
  level.GetHidden()->SetPointSelected(2, true);
  level.GetSelection()->SetPointWeight(0, 255);
  level.GetLocked()->SetPointSelected(1, true);
  level.GetSelection()->SetPointWeight(1, 128);
  drawing.Draw(dc, level, 1.0f, 1.0f, 0);
  auto rects = canvas.Of(CanvasOp::Rect);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0].points[0].x, 7) << "size 3";
  EXPECT_EQ(rects[0].pen, DrawPens::GetWeightPen(1.0f));
  EXPECT_EQ(rects[0].pen.colour, CanvasRgb(240, 0, 15)) << "the strongest weight is the reddest pen";
  EXPECT_EQ(rects[1].pen, DrawPens::Green) << "a locked point";
  size_t plusLines = 0;
  // Counts only the horizontal stroke, from x - 2 to x + 2, so each plus counts once. The
  // triangle's own horizontal edge is 50 pixels long and does not match.
  for (const CanvasOp &op : canvas.Of(CanvasOp::Line))
    if (op.points[0].y == op.points[1].y && op.points[1].x - op.points[0].x == 4) ++plusLines;
  EXPECT_EQ(plusLines, 2u) << "the hidden point has no marker";
}

TEST_F(ModelDrawingTest, AGeometryLevelMarksTheMassCentresAndSizesPointsByMass)
{
  AddPoints(level, {{10, 10, 1}, {60, 10, 1}, {60, 60, 1}});
  AddFace(level, {0, 1, 2});
  level.GetSelection()->SetPointWeight(0, 255);
  // The resolution 1e13 makes this a geometry level, where a marker's size follows the point's
  // mass instead of the fixed size 3.
  drawing.Draw(dc, level, 1e13f, 1.0f, 0);
  auto zeroMass = canvas.Of(CanvasOp::Rect);
  ASSERT_EQ(zeroMass.size(), 1u);
  EXPECT_EQ(zeroMass[0].points[1].x - zeroMass[0].points[0].x, 2) << "all masses 0 give size 1";
  canvas.ops.clear();
  level.Mass().Validate();
  for (int32_t i = 0; i < 3; ++i) level.Mass()[i] = 1;
  drawing.Draw(dc, level, 1e13f, 1.0f, 0);
  auto rects = canvas.Of(CanvasOp::Rect);
  ASSERT_EQ(rects.size(), 1u);
  // The size is a half width: 1 + trunc(5) = 6 gives a square 12 pixels wide.
  EXPECT_EQ(rects[0].points[1].x - rects[0].points[0].x, 12) << "1 + trunc(10 * 1 / 2)";
  EXPECT_EQ(rects[0].brush, DrawPens::GrayBrush);
  EXPECT_EQ(canvas.Of(CanvasOp::Ellipse).size(), 1u) << "the centre of the selected points";
  bool cross = false;
  // Looks for the horizontal stroke of a blue cross reaching 6 pixels to each side; one match is
  // enough.
  for (const CanvasOp &op : canvas.Of(CanvasOp::Line))
    cross = cross || (op.pen == DrawPens::Blue && op.points[1].x - op.points[0].x == 12);
  EXPECT_TRUE(cross);
}

// A smaller z is nearer. The near face is added first, so finding it last among the fills shows
// that depth sets the order, not the face number. Without that order the far face would paint over
// it.
TEST_F(ModelDrawingTest, ShadedDrawingFillsSelectedFacesRedBackToFront)
{
  AddPoints(level, {{10, 10, 1}, {60, 10, 1}, {60, 60, 1}, {20, 20, 5}, {70, 20, 5}, {70, 70, 5}});
  AddFace(level, {0, 1, 2});
  AddFace(level, {3, 4, 5});
  level.GetSelection()->SetFaceFlag(0, 1);
  level.GetSelection()->SetPointWeight(0, 255);
  drawing.Draw(dc, level, 1.0f, 1.0f, 2);
  auto fills = canvas.Of(CanvasOp::Gradient);
  ASSERT_EQ(fills.size(), 2u);
  // Lit head-on: red 255 -> 254, the highlight lifts green and blue 0 -> 203.
  EXPECT_EQ(fills[1].vertices[0].red, 0xFE00) << "the nearer, selected face is red and last";
  EXPECT_EQ(fills[1].vertices[0].green, 0xCB00);
  EXPECT_EQ(fills[0].vertices[0].red, fills[0].vertices[0].green) << "the grey colour group";
  EXPECT_EQ(canvas.Of(CanvasOp::Polyline).size(), 2u) << "mode 2 outlines";
  EXPECT_EQ(canvas.Of(CanvasOp::Rect).size(), 1u);
}

// Replaces the lookup for a missing model with a fixed answer, so a test decides what is found and
// can count how often the cache asked.
class CountingCache : public ProxyCache
{
public:
  int32_t asked = 0;
  std::string answer;
  std::string ResolvePath(const std::string &) override
  {
    ++asked;
    return answer;
  }
};

// A proxy is a face of the level, here face 0. When its model cannot be loaded, Draw takes the
// face out of the shown proxies, so later draws do not ask for the model again.
TEST_F(ModelDrawingTest, AMissingProxyModelIsDrawnAsItsPlainTriangleFromThenOn)
{
  CountingCache missing;
  ModelDrawing d{&missing};
  ASSERT_TRUE(level.CreateProxy("nothere.p3d"));
  level.GetSelection()->SetFaceFlag(0, 1);
  level.ShowSelectedProxies(true);
  // Selection was needed only to mark the proxy as shown. Clearing it leaves a face that is shown
  // but not selected.
  level.GetSelection()->SetFaceFlag(0, 0);
  ASSERT_TRUE(level.GetShownProxies()->FaceSelected(0));
  d.Draw(dc, level, 1.0f, 1.0f, 0);
  EXPECT_EQ(missing.asked, 1);
  EXPECT_FALSE(level.GetShownProxies()->FaceSelected(0));
  // Asks the cache directly, past the shown flag that Draw has cleared, so the failed name is
  // looked up once more.
  EXPECT_EQ(missing.GetLevel("nothere", 1.0f), nullptr);
  EXPECT_EQ(missing.asked, 2) << "failures are not cached";
  EXPECT_EQ(missing.Count(), 0);
}

TEST(ProxyCacheTest, NamesDifferingInCaseShareOneModelAndAReplacementIsLoaded)
{
  auto dir = std::filesystem::temp_directory_path() / ("vxproxy" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::create_directories(dir);
  LODObject model;
  ObjectData *l = model.Active();
  ASSERT_NE(l, nullptr);
  for (int i = 0; i < 3; ++i) *l->NewPoint() = PointRecord(Vector3P(float(i), 0, 0));
  std::string file = (dir / "box.p3d").string();
  ASSERT_EQ(LODObject::Save(file.c_str(), model, false), 0);

  CountingCache cache;
  cache.SetRoot(dir.string().c_str());
  ObjectData *a = cache.GetLevel("box", 1.0f);
  ASSERT_NE(a, nullptr) << cache.MakePath("box");
  EXPECT_EQ(a->NPoints(), 3);
  EXPECT_EQ(cache.GetLevel("BOX", 1.0f), a);
  EXPECT_EQ(cache.Count(), 1);
  // From here on a missing name is answered with the path of the saved box model.
  cache.answer = file;
  ObjectData *other = cache.GetLevel("other", 1.0f);
  ASSERT_NE(other, nullptr);
  // Still 1 after three names: box was found under the root in both spellings without asking for a
  // replacement.
  EXPECT_EQ(cache.asked, 1);
  // The replacement is kept under its own path, not under the name asked for. The second call
  // therefore asks again but gets the same object back.
  EXPECT_EQ(cache.GetLevel("other", 1.0f), other) << "the replacement is found in the cache";
  EXPECT_EQ(cache.asked, 2) << "the missing name is looked up again";
  // Offers the very path that has just failed. Trying it again could only fail the same way, so
  // the lookup ends with null.
  cache.answer = cache.MakePath("gone");
  EXPECT_EQ(cache.GetLevel("gone", 1.0f), nullptr) << "an answer equal to the path gives up";
  // The cache owns the levels it returned, so a and other must not be used after this.
  cache.Clear();
  EXPECT_EQ(cache.Count(), 0);
  std::filesystem::remove_all(dir);
}

TEST(DrawHelpersTest, TheDrawResolutionAndTheObjectWireframe)
{
  EXPECT_EQ(GetDrawResolution(15000, 1.0f), 15000);
  EXPECT_EQ(GetDrawResolution(1e13f, 2.0f), 1e13f);
  EXPECT_EQ(GetDrawResolution(1.0f, 2.0f), 2.0f);
  // 15000 and 1e13 keep their own value, while 1 and 20000 give way to the second argument.
  EXPECT_EQ(GetDrawResolution(20000, 2.0f), 2.0f);
  // The sign does not matter for a geometry level, but the size does: 1e12 is too small.
  EXPECT_TRUE(IsGeometryResolution(-1e13f));
  EXPECT_FALSE(IsGeometryResolution(1e12f));

  RecordingCanvas canvas;
  C3DC dc(&canvas);
  dc.SetClipRect({0, 0, 199, 199});
  ObjectData level;
  AddPoints(level, {{10, 10, 1}, {60, 10, 1}, {60, 60, 1}, {10, 60, 1}});
  AddFace(level, {0, 1, 2, 3});
  // Set directly so that the last check can tell whether the helper restored the pen it found.
  canvas.pen = DrawPens::Blue;
  DrawObjectWireframe(-1, dc, level, CanvasRgb(9, 9, 9));
  auto lines = canvas.Of(CanvasOp::Line);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].pen.colour, CanvasRgb(9, 9, 9));
  // Lines follow the vertex order, so lines[3] is the closing edge from vertex 3 back to vertex 0.
  EXPECT_EQ(lines[3].points[1].x, 10);
  EXPECT_EQ(lines[3].points[1].y, 10) << "the outline closes at vertex 0";
  EXPECT_EQ(canvas.pen, DrawPens::Blue) << "the previous pen comes back";
}

// Each point moves by weight / 255 of the translation (20, 40). Point 0 goes from (10, 10) to (30,
// 50); point 1, with 51 / 255 = 0.2, goes from (60, 10) to (64, 18).
TEST_F(ModelDrawingTest, TheFreeHandPreviewMovesWeightedPointsByTheirWeight)
{
  AddPoints(level, {{10, 10, 1}, {60, 10, 1}, {60, 60, 1}});
  AddFace(level, {0, 1, 2});
  level.GetSelection()->SetPointWeight(0, 255);
  level.GetSelection()->SetPointWeight(1, 51); // a fifth of the move
  g3dMatrixTranslation(drawing._freeHandMatrix, 20, 40, 0);
  drawing._freeHandPreview = true;
  drawing.Draw(dc, level, 1.0f, 1.0f, 0);
  auto edges = Edges();
  // Each of the three edges has at least one moved end, and Edges compares with the level's stored
  // points, which the preview leaves unchanged.
  EXPECT_EQ(edges.size(), 0u) << "the moved corners are no longer at the level's points";
  std::vector<CanvasOp> lines = canvas.Of(CanvasOp::Line);
  auto drawn = [&](CanvasPoint a, CanvasPoint b) {
    for (const CanvasOp &op : lines)
      if (op.points[0].x == a.x && op.points[0].y == a.y && op.points[1].x == b.x && op.points[1].y == b.y) return true;
    return false;
  };
  EXPECT_TRUE(drawn({30, 50}, {64, 18})) << "the full weight moves all the way, a fifth a fifth of it";
  EXPECT_TRUE(drawn({64, 18}, {60, 60})) << "an unselected point stays";
  auto rects = canvas.Of(CanvasOp::Rect);
  ASSERT_EQ(rects.size(), 2u);
  // Point 1 has only a fifth of the weight, yet its marker sits at (60 + 20, 10 + 40), less the
  // marker size 3.
  EXPECT_EQ(rects[1].points[0].x, 80 - 3) << "selection markers show the whole move";
  EXPECT_EQ(rects[1].points[0].y, 50 - 3);

  // Along normals: the summed translation times each point's direction.
  canvas.ops.clear();
  AutoArray<Vector3P> normals;
  // Only point 0 gets a direction; point 1 lies beyond the end of the array and so stays in place.
  normals.Add(Vector3P(1, 0, 0));
  // The drawing keeps a pointer, not a copy, so the array must live as long as it is used.
  drawing._pointNormals = &normals;
  drawing._moveAlongNormals = true;
  // The translation sums to 20 + 40 + 0 = 60. Times the direction (1, 0, 0) and weight 1 this
  // moves x from 10 to 70; weight 0.5 gives 40.
  EXPECT_EQ(drawing.PreviewPointPosition(0, Vector3P(10, 10, 1), 1).x, 70);
  EXPECT_EQ(drawing.PreviewPointPosition(0, Vector3P(10, 10, 1), 0.5f).x, 40);
  EXPECT_EQ(drawing.PreviewPointPosition(1, Vector3P(10, 10, 1), 1).x, 10) << "no direction, no move";

  // Shaded faces take the previewed positions too.
  drawing._moveAlongNormals = false;
  drawing.Draw(dc, level, 1.0f, 1.0f, 1);
  auto fills = canvas.Of(CanvasOp::Gradient);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].vertices[0].x, 30);
  EXPECT_EQ(fills[0].vertices[1].x, 64);
}

TEST_F(ModelDrawingTest, FacesDrawInTheirColourGroupsPenAndFill)
{
  AddPoints(level, {{10, 10, 1}, {60, 10, 1}, {60, 60, 1}, {110, 10, 1}, {160, 10, 1}, {160, 60, 1}});
  AddFace(level, {0, 1, 2});
  AddFace(level, {3, 4, 5});
  // The group number sits in bits 12 to 15 of the face flags, so this puts face 1 in group 3.
  level.Face(1).flags = 3u << 12;
  ColourGroupPalette palette(7);
  palette.SetGroupColour(3, CanvasRgb(200, 100, 0));
  drawing._palette = &palette;
  drawing.Draw(dc, level, 1.0f, 1.0f, 0);
  // The two triangles lie on either side of x = 100, which tells from an edge's start which face
  // it belongs to.
  for (const Line &l : Edges())
    EXPECT_EQ(l.pen.colour, l.a.x < 100 ? palette.Pen(0) : CanvasRgb(200, 100, 0)) << "edge from " << l.a.x;
  canvas.ops.clear();
  level.GetSelection()->SetFaceFlag(1, 1);
  drawing.Draw(dc, level, 1.0f, 1.0f, 0);
  for (const Line &l : Edges())
  {
    if (l.a.x > 100)
    {
      EXPECT_EQ(l.pen, DrawPens::Red) << "a selected face is red whatever its group";
    }
  }
  // The fill of a colour channel c is (c + 255) / 2: 200 gives 227, 100 gives 177 and 0 gives 127.
  EXPECT_EQ(palette.Fill(3), CanvasRgb(100 + 0x7F, 50 + 0x7F, 0x7F));
  // 19 is 16 + 3, and masking with 15 leaves 3.
  EXPECT_EQ(palette.Fill(19), palette.Fill(3)) << "only the low four bits count";
}

TEST(ColourGroupPaletteTest, GroupZeroIsBlackOnGreyAndTheOthersPairAPenWithItsLighterFill)
{
  ColourGroupPalette palette(12345);
  EXPECT_EQ(palette.Pen(0), 0u);
  EXPECT_EQ(palette.Fill(0), 0xC0C0C0u);
  for (int32_t g = 1; g < ColourGroupCount; ++g)
    for (int32_t shift = 0; shift < 24; shift += 8)
    {
      uint32_t pen = (palette.Pen(g) >> shift) & 0xFF, fill = (palette.Fill(g) >> shift) & 0xFF;
      EXPECT_LE(pen, 127u) << "c / 2";
      EXPECT_GE(fill, 127u) << "(c + 255) / 2";
      // With integer division an even c gives a difference of 127 and an odd one 128: 200 has
      // halves 100 and 227, 201 has 100 and 228.
      EXPECT_LE(fill - pen, 128u) << "the two halves of one colour";
      EXPECT_GE(fill - pen, 127u);
    }
  EXPECT_NE(ColourGroupPalette(1).Pen(1), ColourGroupPalette(2).Pen(1)) << "the seed picks the colours";
  EXPECT_EQ(ColourGroupOfFlags(0xA000 | 0x123), 10);
}

TEST(ColourGroupPaletteTest, ColoursAreNormalisedVectorsFixedByTheSeed)
{
  ColourGroupPalette palette(7), again(7);
  for (int32_t g = 1; g < ColourGroupCount; ++g)
  {
    EXPECT_EQ(palette.Pen(g), again.Pen(g));
    EXPECT_EQ(palette.Fill(g), again.Fill(g));
    // The colour c comes back from its two halves: pen c / 2, fill (c + 255) / 2.
    double length = 0;
    for (int32_t shift = 0; shift < 24; shift += 8)
    {
      uint32_t pen = (palette.Pen(g) >> shift) & 0xFF, fill = (palette.Fill(g) >> shift) & 0xFF;
      // Halving drops the lowest bit of c, and a difference of 128 shows that it was set: 100 and
      // 228 give back 201, 100 and 227 give 200.
      uint32_t c = 2 * pen + (fill - pen == 128 ? 1 : 0);
      length += (c / 255.0) * (c / 255.0);
    }
    // floor(255 x) of a unit vector: a little short of 1, never over.
    EXPECT_LE(std::sqrt(length), 1.0) << g;
    // Rounding down takes less than 1/255 from each of three channels, so the length falls short
    // by less than 3/255.
    EXPECT_GT(std::sqrt(length), 1.0 - 3.0 / 255) << g;
  }
  int32_t differ = 0;
  for (int32_t g = 1; g < ColourGroupCount; ++g) differ += ColourGroupPalette(8).Pen(g) != palette.Pen(g);
  // Not every group has to differ, since two seeds may happen to give one group the same colour.
  EXPECT_GT(differ, 10) << "another document draws other colours";
}

TEST(ColourGroupPaletteTest, SetColorGroupRewritesOnlyTheGroupBitsOfSelectedFaces)
{
  ObjectData level;
  level.ReservePoints(3);
  for (int32_t f = 0; f < 3; ++f)
  {
    int32_t i = level.NewFace();
    level.Face(i).n = 3;
    level.Face(i).vs[1].point = 1;
    level.Face(i).vs[2].point = 2;
    // Every bit is set except the four group bits, so a change to any other bit would show in the
    // comparisons below.
    level.Face(i).flags = 0xFFFF0FFF;
  }
  level.GetSelection()->Validate();
  level.GetSelection()->SetFaceFlag(0, 1);
  level.GetSelection()->SetFaceFlag(2, 1);
  level.SetColorGroup(5);
  EXPECT_EQ(level.Face(0).flags, 0xFFFF5FFFu);
  EXPECT_EQ(level.Face(1).flags, 0xFFFF0FFFu);
  level.SetColorGroup(0);
  // Group 0 must clear the bits that group 5 set, not just add its own; the flags return to their
  // starting value.
  EXPECT_EQ(level.Face(2).flags, 0xFFFF0FFFu) << "group 0: the default look";
  EXPECT_EQ(ColourGroupOfFlags(level.Face(0).flags), 0);
}

// The model drawing's pens as the start-up steps make them, one row per step.
TEST(DrawPensTest, TheStartUpPensOfTheModelDrawing)
{
  struct Row
  {
    // Used only in the failure messages, to name the row.
    int step;
    const CanvasPen &pen;
    int32_t width;
    uint32_t colour;
  } rows[] = {
    {23, DrawPens::Blue, 1, CanvasRgb(0, 0, 255)},  {24, DrawPens::Purple, 1, CanvasRgb(220, 0, 255)},
    {25, DrawPens::Red, 1, CanvasRgb(255, 0, 0)},   {26, DrawPens::Crimson, 2, CanvasRgb(192, 0, 64)},
    {27, DrawPens::Green, 1, CanvasRgb(0, 255, 0)}, {28, DrawPens::Black, 1, CanvasRgb(0, 0, 0)},
  };
  for (const Row &row : rows)
  {
    EXPECT_EQ(row.pen.style, CanvasPen::Solid) << "step " << row.step;
    EXPECT_EQ(row.pen.width, row.width) << "step " << row.step;
    EXPECT_EQ(row.pen.colour, row.colour) << "step " << row.step;
  }
}

// The pen number is round(15 * weight), held to at most 15. Pen i has red 16i and blue 255 - 16i:
// pen 8 is (128, 0, 127), and pen 15 stops at (240, 0, 15), short of pure red.
TEST(WeightPenTest, SixteenPensRunFromBlueToRed)
{
  EXPECT_EQ(DrawPens::GetWeightPen(0).colour, CanvasRgb(0, 0, 255));
  EXPECT_EQ(DrawPens::GetWeightPen(1).colour, CanvasRgb(240, 0, 15));
  EXPECT_EQ(DrawPens::GetWeightPen(0.5f).colour, CanvasRgb(128, 0, 127)) << "round(7.5) is pen 8";
  EXPECT_EQ(DrawPens::GetWeightPen(2).colour, CanvasRgb(240, 0, 15)) << "at most the last pen";
}
} // namespace
