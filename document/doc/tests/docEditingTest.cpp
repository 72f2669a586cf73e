// The document's editing from the views on real levels: rectangle, click, planar and
// painted selection with the keys, proxies as a whole, the locked interpreter, the
// free-hand transform as one undoable step, and the drawing entry.
#include "document/doc/docCore.hpp"
#include "document/commands/comInt.hpp"
#include "document/commands/comIntPorts.hpp"
#include "document/drawing/c3dc.hpp"
#include "document/drawing/polyline.hpp"
#include "document/drawing/tests/recordingCanvas.hpp"
#include "document/selection/regionSelection.hpp"
#include "document/tests/levelFixtures.hpp"
#include "base/tests/support/testFiles.hpp"
#include "model/binaryStream.hpp"
#include "model/proxy.hpp"
#include "platform/pages.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Stands in for the application around the document. Options come from a map, and the public
// switches tool and alongNormals let a test decide how the document interprets a rectangle or a
// drag.
class EditHost final : public IDocumentHost
{
public:
  // An id that was not set gets an empty entry on its first reading, so the answer is an empty
  // string and not null. The pointer stays good until that same option is set again.
  const char *GetOption(int32_t id) override { return options[id].c_str(); }
  void SetOption(int32_t id, const char *text) override { options[id] = text; }
  bool ChooseFile(bool, const char *, const char *, const char *, const char *, std::string &) override { return false; }
  bool DeferLoad(const char *) override { return false; }
  void SetStatusText(const char *) override {}
  void RestartAutosave() override {}
  void BumpUiActivity() override {}
  int32_t GetSelectionTool() override { return tool; }
  bool MovesAlongNormals() override { return alongNormals; }
  std::map<int32_t, std::string> options;
  int32_t tool = ToolSelectVertices;
  bool alongNormals = false;
};

// Counts the refreshes the document asks for. The tests compare the counts with zero, so an action
// may refresh more than once without failing them.
class EditDocument final : public DocumentCore
{
public:
  int32_t viewUpdates = 0, barUpdates = 0;

protected:
  void OnViewsUpdate(void *, intptr_t) override { ++viewUpdates; }
  void UpdateBars(int32_t) override { ++barUpdates; }
};

// Keeps every message box away from the log while a test runs.
class SilentBox final : public IMessageBox
{
public:
  // Swaps itself in and keeps the box it replaced for the destructor. shown is declared before
  // _previous, so the list already exists when the box can be reached.
  SilentBox() : _previous(SetMessageBox(this)) {}
  ~SilentBox() { SetMessageBox(_previous); }
  void ShowMessage(const char *text, Kind) override { shown.push_back(text); }
  std::vector<std::string> shown;

private:
  IMessageBox *_previous;
};

// A small raster: rectangles and polygons are filled with the brush (even-odd, pixel
// centres), and pixels read back; what a bitmap behind a view does for the painted mask.
class RasterCanvas final : public RecordingCanvas
{
public:
  static constexpr int32_t Size = 200;
  // Starts as mid-grey, so a test can tell a mask that was wiped to white from pixels that were
  // not drawn on.
  std::vector<uint32_t> pixels = std::vector<uint32_t>(Size * Size, 0x00808080);

  void Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) override
  {
    if (brush.kind == CanvasBrush::Null) return;
    // The right and bottom edges are left out, and the bounds are clamped to the raster, so a
    // rectangle that reaches past it writes nothing outside the array.
    for (int32_t y = std::max(t, 0); y < std::min(b, Size); ++y)
      for (int32_t x = std::max(l, 0); x < std::min(r, Size); ++x) pixels[size_t(y * Size + x)] = brush.colour;
  }
  void Polygon(const CanvasPoint *p, int32_t n) override
  {
    for (int32_t y = 0; y < Size; ++y)
      for (int32_t x = 0; x < Size; ++x)
      {
        // An edge that spans the pixel's row flips the flag when it lies to the right of the
        // pixel. For the outline (6, -4), (16, -4), (16, 16), (6, 16) and pixel (10, 0), the edge
        // at x = 16 flips it and the edge at x = 6 does not, so the pixel is inside.
        bool in = false;
        // j trails i by one and starts at the last point, which closes the outline. An edge with
        // both ends at one height fails the first test, so the division does not meet a zero.
        for (int32_t i = 0, j = n - 1; i < n; j = i++)
          if ((p[i].y > y) != (p[j].y > y) &&
              x < (p[j].x - p[i].x) * float(y - p[i].y) / float(p[j].y - p[i].y) + p[i].x)
            in = !in;
        if (in) pixels[size_t(y * Size + x)] = brush.colour;
      }
  }
  uint32_t GetPixel(int32_t x, int32_t y) override
  {
    // Outside the raster the answer is 0xFFFFFFFF, as GDI answers for an invalid pixel, and the
    // array is not read.
    return x >= 0 && y >= 0 && x < Size && y < Size ? pixels[size_t(y * Size + x)] : 0xFFFFFFFF;
  }
};

// Model (x, y, z) to pixels (10 x, 10 y) at depth z + 1: an orthographic view.
void TenPixelsAUnit(C3DC &dc)
{
  G3dMatrix m;
  g3dMatrixScale(m, 10, 10, 1);
  // Row 3 holds the translation. The offset puts points in the plane z = 0 at depth 1 instead of
  // 0.
  m(3, 2) = 1;
  dc.SetProjection(m);
  dc.SetClipRect({0, 0, RasterCanvas::Size - 1, RasterCanvas::Size - 1});
}

// Writes the model into memory so that two states can be compared byte for byte, which catches a
// change in any saved part and not just in the positions a test thinks of.
std::string ModelBytes(const LODObject &model)
{
  std::ostringstream out(std::ios::binary);
  LODObject::SaveData(out, true, model, false);
  return out.str();
}

// Members are built in the order they are declared and destroyed in reverse. canvas must stay
// ahead of dc, which takes its address, and box comes first so that the earlier message box
// returns last.
class DocumentEditing : public testing::Test
{
protected:
  // GComInt and the painted strokes are global, so they outlive a single test. The old interpreter
  // is remembered here and put back in TearDown, and the strokes are cleared at both ends.
  void SetUp() override
  {
    document._services.host = &host;
    previous = GComInt;
    GComInt = &interp;
    interp.Reset(document.GetModel());
    TenPixelsAUnit(dc);
    PolylineClear();
  }
  void TearDown() override
  {
    PolylineClear();
    GComInt = previous;
  }
  ObjectData &Level() { return *document.GetModel()->Active(); }
  // Gives the selection as text: one character a point, a bar, then one character a face, with #
  // for selected. The expected strings in this document use the same form.
  std::string Sel() { return SelText(*Level().GetSelection(), Level()); }
  // A proxy of a unit square model at (x, 0, 0), shown; its model file lies in the
  // data root.
  void AddShownProxy(float x)
  {
    folder = TestFolder("vx_doc_edit");
    std::filesystem::create_directories(folder);
    LODObject square;
    BuildLevel(*square.Active(), {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
    // The square goes to disk before the proxy is created and shown, since the proxy refers to it
    // by the name "square" and the data root option has to point at its folder.
    ASSERT_EQ(LODObject::Save((folder + "/square.p3d").c_str(), square, false), 0);
    host.options[DocumentCore::OptDataRoot] = folder;
    Vector3P at(x, 0, 0);
    ASSERT_TRUE(Level().CreateProxy("square", &at));
    // Showing works on the selected proxies, so the selection is cleared after this call and not
    // before it.
    Level().ShowSelectedProxies(true);
    Level().GetSelection()->Clear();
    // The proxy was added to the level directly and not through a command, so the interpreter is
    // started afresh on the model that now contains it.
    interp.Reset(document.GetModel());
  }

  SilentBox box;
  EditHost host;
  CComInt interp;
  CComInt *previous = nullptr;
  EditDocument document;
  RasterCanvas canvas;
  C3DC dc{&canvas};
  std::string folder;
};

// One row of the rectangle table: the rectangle in pixels, the two keys, and the selection
// expected afterwards. A face counts as selected in these results when its four points are, which
// is why subtracting or intersecting leaves no face.
struct RectCase
{
  const char *name;
  DrawRect rect;
  bool ctrl, shift;
  const char *expect;
};

// Current selection: points 0-3 and face 0 of the strip; the rectangle holds points 2-5.
const RectCase RectCases[] = {
    {"replace", {5, -5, 25, 15}, false, false, "..####.....|.#.."},
    {"replace drawn from the other corner", {25, 15, 5, -5}, false, false, "..####.....|.#.."},
    {"ctrl adds", {5, -5, 25, 15}, true, false, "######.....|##.."},
    {"ctrl shift subtracts", {5, -5, 25, 15}, true, true, "##.........|...."},
    {"shift intersects", {5, -5, 25, 15}, false, true, "..##.......|...."},
    {"an empty rectangle replaces by nothing", {100, 100, 110, 110}, false, false, "...........|...."},
};

class RectangleSelection : public DocumentEditing, public testing::WithParamInterface<RectCase>
{
};

TEST_P(RectangleSelection, CombinesByTheKeysAsOneUndoableStep)
{
  StripLevel(Level());
  // The starting selection is set directly. The Reset after it makes this state the beginning of
  // the history, so one Undo must lead back exactly here.
  SetSel(*Level().GetSelection(), "####.......", "#...");
  interp.Reset(document.GetModel());
  std::string before = Sel();
  const RectCase &c = GetParam();
  // Switched on by hand so that the later check has something to see: finishing a selection has to
  // end a pending preview.
  document._freeHandPreview = true;
  // The second argument tells a finished rectangle from one still being dragged. With true the
  // selection is changed through the interpreter, with false the rectangle is just drawn.
  document.SelectInRectangle(dc, true, c.ctrl, c.shift, c.rect);
  EXPECT_EQ(Sel(), c.expect);
  EXPECT_FALSE(document._freeHandPreview);
  EXPECT_GT(document.viewUpdates, 0);
  EXPECT_GT(document.barUpdates, 0);
  ASSERT_EQ(interp.Undo(), 0);
  EXPECT_EQ(Sel(), before);
}

INSTANTIATE_TEST_SUITE_P(Keys, RectangleSelection, testing::ValuesIn(RectCases), CaseName());

TEST_F(DocumentEditing, ADraggedRectangleOnlyShowsTheOutlineAndThePointsItWouldTake)
{
  StripLevel(Level());
  // Point 3 lies inside the rectangle, but it is hidden. Of points 2 to 5 it must therefore get no
  // marker, which leaves three.
  SetSel(*Level().GetHidden(), "...#.......", "");
  RecordingCanvas recorder;
  C3DC recording(&recorder);
  TenPixelsAUnit(recording);
  // The corners are given from bottom right to top left, so the outline starting at x = 5 shows
  // that they were sorted before drawing.
  document.SelectInRectangle(recording, false, false, false, {25, 15, 5, -5});
  ASSERT_EQ(recorder.Of(CanvasOp::Polyline).size(), 1u);
  EXPECT_EQ(recorder.Of(CanvasOp::Polyline)[0].points.front().x, 5) << "normalised";
  EXPECT_EQ(recorder.Of(CanvasOp::Rect).size(), 3u) << "points 2, 4 and 5; 3 is hidden";
  EXPECT_EQ(Sel(), "...........|....");
  EXPECT_FALSE(interp.CanUndo());
}

TEST_F(DocumentEditing, TheObjectToolTakesWholeParts)
{
  StripLevel(Level());
  host.tool = ToolSelectObject;
  // In model units the rectangle runs from 4.5 to 5.5 in x and from -0.5 to 0.5 in y. The answer
  // is the separate part with points 8 to 10 and face 3, and the strip stays out.
  document.SelectInRectangle(dc, true, false, false, {45, -5, 55, 5});
  EXPECT_EQ(Sel(), "........###|...#");
}

TEST_F(DocumentEditing, NothingSelectedAndNothingToSelectRunsNoCommand)
{
  StripLevel(Level());
  // Unlike the last row of the rectangle table, there is no earlier selection to remove, so a step
  // would change nothing and none is recorded. The views are still refreshed.
  document.SelectInRectangle(dc, true, false, false, {100, 100, 110, 110});
  EXPECT_FALSE(interp.CanUndo());
  EXPECT_GT(document.viewUpdates, 0);
}

TEST_F(DocumentEditing, ALockedInterpreterSelectsNothing)
{
  StripLevel(Level());
  interp.LockActions();
  document.SelectInRectangle(dc, true, false, false, {5, -5, 25, 15});
  EXPECT_TRUE(box.shown.empty()) << "the rectangle tells nobody";
  // A plain click, a planar click and a painted selection are tried in turn. Each adds one
  // message, which makes the three counted below.
  document.SelectFaceAtPoint(dc, 15, 5, false, false, false);
  document.SelectFaceAtPoint(dc, 15, 5, false, false, true);
  PolylinePush({0, 0}, -1), PolylinePush({100, 0}, -1), PolylinePush({100, 100}, -1);
  document.SelectPainted(dc, false, false);
  ASSERT_EQ(box.shown.size(), 3u) << "the click and the paint tell why";
  EXPECT_NE(box.shown[0].find("all actions are locked"), std::string::npos) << box.shown[0];
  // Unlocked before the last checks, which then show that the refused attempts left neither a
  // selection nor a step waiting in the history.
  interp.UnlockActions();
  EXPECT_EQ(Sel(), "...........|....");
  EXPECT_FALSE(interp.CanUndo());
}

struct ClickCase
{
  const char *name;
  // The position is in pixels, ten to a model unit: (15, 5) is (1.5, 0.5) and falls in face 1, (5,
  // 5) falls in face 0, and (150, 150) hits nothing.
  float x, y;
  bool ctrl, shift;
  const char *expect;
};

// Current: face 0 with its points.
const ClickCase ClickCases[] = {
    {"a face replaces", 15, 5, false, false, "..####.....|.#.."},
    {"ctrl adds the face", 15, 5, true, false, "######.....|##.."},
    {"ctrl shift removes the face", 5, 5, true, true, "...........|...."},
    {"shift grows to the part", 15, 5, false, true, "########...|###."},
    {"empty space gives an empty selection", 150, 150, false, false, "...........|...."},
};

class FaceClick : public DocumentEditing, public testing::WithParamInterface<ClickCase>
{
};

TEST_P(FaceClick, SelectsTheFaceUnderThePointAsOneUndoableStep)
{
  StripLevel(Level());
  SetSel(*Level().GetSelection(), "####.......", "#...");
  interp.Reset(document.GetModel());
  const ClickCase &c = GetParam();
  // The last argument is false for a plain click and true for a planar one, which spreads over the
  // flat region around the face.
  document.SelectFaceAtPoint(dc, c.x, c.y, c.ctrl, c.shift, false);
  EXPECT_EQ(Sel(), c.expect);
  // The click into empty space is undone as well: clearing an existing selection is a step of its
  // own, so the first face comes back.
  ASSERT_EQ(interp.Undo(), 0);
  EXPECT_EQ(Sel(), "####.......|#...");
}

INSTANTIATE_TEST_SUITE_P(Keys, FaceClick, testing::ValuesIn(ClickCases), CaseName());

// Four quads in a row in the plane z = 0 (points 0-9, x = 0..4 at y = 0 and 1), a sharp
// edge between the second and the third, and a fifth quad folded up at the end.
void FlatRowLevel(ObjectData &level)
{
  BuildLevel(level,
             {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, 0}, {3, 0, 0}, {3, 1, 0}, {4, 0, 0}, {4, 1, 0},
              {4, 0, 1}, {4, 1, 1}},
             {{0, 2, 3, 1}, {2, 4, 5, 3}, {4, 6, 7, 5}, {6, 8, 9, 7}, {8, 10, 11, 9}});
  // Edge 4-5 is shared by faces 1 and 2, so the mark splits the row into two halves. The fifth
  // quad needs no mark, because it stands at a right angle to the row along edge 8-9.
  level.AddSharpEdge(4, 5);
}

TEST_F(DocumentEditing, APlanarClickTakesTheFlatRegionUpToASharpEdge)
{
  FlatRowLevel(Level());
  interp.Reset(document.GetModel());
  // The click falls in face 0 and spreads over edge 2-3 into face 1, then stops at the sharp edge
  // 4-5. Points 0 to 5 are taken.
  document.SelectFaceAtPoint(dc, 5, 5, false, false, true);
  EXPECT_EQ(Sel(), "######......|##...") << "inner points of the region count too";
  document.SelectFaceAtPoint(dc, 35, 5, false, false, true);
  EXPECT_EQ(Sel(), "....######..|..##.") << "the folded face is not flat with the row";
  document.SelectFaceAtPoint(dc, 5, 5, false, true, true);
  EXPECT_EQ(Sel(), "##########..|####.") << "shift alone crosses the sharp edge";
  // The clicked region is faces 0 and 1, which are already selected, so adding it leaves the four
  // faces as they are. A replacing click would have dropped faces 2 and 3.
  document.SelectFaceAtPoint(dc, 5, 5, true, false, true);
  EXPECT_EQ(Sel(), "##########..|####.") << "ctrl keeps what was selected";
  document.SelectFaceAtPoint(dc, 150, 150, false, false, true);
  EXPECT_EQ(Sel(), "............|.....") << "a planar click into empty space empties the selection";
  ASSERT_EQ(interp.Undo(), 0) << "the selection steps in a row make one";
  EXPECT_EQ(Sel(), "............|.....");
  EXPECT_FALSE(interp.CanUndo());
}

// Tells kept for the test to read.
class TellingUi final : public IDocumentUi
{
public:
  Answer Ask(int32_t, const char *, Kind) override { return Cancel; }
  void Tell(int32_t, const char *, const char *detail, Kind kind) override
  {
    // The detail may be null, and a std::string must not be built from a null pointer, so it is
    // kept as an empty text.
    told.push_back(detail ? detail : "");
    kinds.push_back(kind);
  }
  std::vector<std::string> told;
  std::vector<Kind> kinds;
};

// Hundreds of quads stacked on the clicked face's edge, half turned over: their face
// graph cannot fit into the memory at hand, the click says so and the selection and
// the history stay as they were.
TEST_F(DocumentEditing, APlanarClickWhoseFaceGraphCannotBeHadTellsAndSelectsNothing)
{
  FlatRowLevel(Level());
  for (int32_t f = 0; f < 600; ++f)
  {
    FaceRecord &face = Level().Face(Level().NewFace());
    face.n = 4;
    // The second row lists the same four points backwards, which turns the face over. With the
    // original face 0 there are 601 faces on the same four edges, or 601 * 600 / 2 = 180300 pairs
    // of neighbours on each edge.
    const int32_t points[2][4] = {{0, 2, 3, 1}, {1, 3, 2, 0}};
    for (int32_t k = 0; k < 4; ++k) face.vs[k].point = points[f % 2][k];
  }
  // The face pattern is built to the level's real length, 5 + 600 = 605 characters, with the
  // second one marked. The temporary string lives until the call is over, so its c_str() may be
  // passed on.
  SetSel(*Level().GetSelection(), "##..........", std::string(Level().NFaces(), '.').replace(1, 1, "#").c_str());
  interp.Reset(document.GetModel());
  std::string before = Sel(), bytes = ModelBytes(*document.GetModel());
  TellingUi ui;
  document._services.ui = &ui;
  // The ceiling is 1048576 bytes and covers just the click. Setting it to 0 right afterwards lifts
  // it, so that the checks and later tests have their memory back.
  Platform::SetAvailableMemoryCeiling(uint64_t(1) << 20);
  document.SelectFaceAtPoint(dc, 35, 5, false, false, true);
  Platform::SetAvailableMemoryCeiling(0);
  // ui is local to this test while document belongs to the fixture. The pointer is taken back
  // before the first ASSERT, which could leave the test early.
  document._services.ui = nullptr;
  ASSERT_EQ(ui.told.size(), 1u);
  EXPECT_EQ(ui.told[0], ObjectData::FaceGraphRefused);
  EXPECT_EQ(ui.kinds[0], IDocumentUi::Error);
  EXPECT_EQ(Sel(), before);
  EXPECT_EQ(ModelBytes(*document.GetModel()), bytes);
  EXPECT_FALSE(interp.CanUndo());
  // With the memory back, the same click takes the flat region.
  document.SelectFaceAtPoint(dc, 35, 5, false, false, true);
  EXPECT_NE(Sel(), before);
}

TEST_F(DocumentEditing, PaintedStrokesSelectThePointsUnderThem)
{
  StripLevel(Level());
  interp.Reset(document.GetModel());
  // A triangle around points 2 and 3 (pixels (10, 0) and (10, 10)) and nothing else.
  PolylinePush({6, -4}, -1), PolylinePush({16, -4}, -1), PolylinePush({16, 16}, -1), PolylinePush({6, 16}, -1);
  // The outline covers x from 6 to 16 and so takes in the points at pixel x = 10. Points 0 and 1
  // at x = 0 and points 4 and 5 at x = 20 stay outside.
  document.SelectPainted(dc, false, false);
  EXPECT_EQ(Sel(), "..##.......|....");
  EXPECT_EQ(canvas.GetPixel(100, 100), CanvasRgb(255, 255, 255)) << "the mask is white away from the strokes";
  EXPECT_EQ(canvas.GetPixel(199, 199), CanvasRgb(255, 255, 255)) << "to the last pixel of the clip box";
  ASSERT_EQ(interp.Undo(), 0);
  EXPECT_EQ(Sel(), "...........|....");
  ASSERT_EQ(interp.Redo(), 0);
  PolylineClear();
  PolylinePush({20, 20}, -1), PolylinePush({30, 20}, -1), PolylinePush({30, 30}, -1);
  // The new triangle lies at y = 20 to 30, below the strip's pixels 0 to 10. With ctrl an empty
  // find adds nothing, so points 2 and 3 stay.
  document.SelectPainted(dc, true, false);
  EXPECT_EQ(Sel(), "..##.......|....") << "nothing painted over a point: no new step";
  Level().GetSelection()->Clear();
  interp.Reset(document.GetModel());
  document.SelectPainted(dc, false, false);
  EXPECT_FALSE(interp.CanUndo()) << "nothing found and no face selected";
}

TEST_F(DocumentEditing, ShownProxiesAreSelectedAsAWhole)
{
  StripLevel(Level());
  AddShownProxy(10);
  // The proxy's triangle points (11-13) are no candidates; its model's square has its
  // corners at pixels 100 and 110.
  document.SelectInRectangle(dc, true, false, false, {105, 5, 115, 15});
  EXPECT_EQ(Sel(), "...........###|....#") << "a rectangle over the model, not over the triangle";
  document.SelectFaceAtPoint(dc, 104, 3, false, false, false);
  EXPECT_EQ(Sel(), "...........###|....#") << "a click on the model";
  document.SelectFaceAtPoint(dc, 15, 5, false, false, false);
  EXPECT_EQ(Sel(), "..####........|.#...");
  PolylinePush({106, 6}, -1), PolylinePush({114, 6}, -1), PolylinePush({114, 14}, -1), PolylinePush({106, 14}, -1);
  document.SelectPainted(dc, false, false);
  EXPECT_EQ(Sel(), "...........###|....#") << "paint over the model";
  std::filesystem::remove_all(folder);
}

// The parameter says whether the drag moves the selected points or leaves them in place and moves
// copies.
class FreeHandTransform : public DocumentEditing, public testing::WithParamInterface<bool>
{
};

TEST_P(FreeHandTransform, IsOneStepThatReplaysTheSame)
{
  {
    bool duplicate = GetParam();
    StripLevel(Level());
    SetSel(*Level().GetSelection(), "..##.......", "");
    // Point 2 is selected with weight 128 of 255 and point 3 fully, so the two must travel
    // different distances when they are moved in place.
    Level().GetSelection()->SetWeightRaw(2, 128);
    interp.Reset(document.GetModel());
    std::string before = ModelBytes(*document.GetModel());
    G3dMatrix move;
    g3dMatrixTranslation(move, 0, 0, 2);
    document.SetFreeHandPreview(move);
    EXPECT_TRUE(document._freeHandPreview);
    EXPECT_EQ(ModelBytes(*document.GetModel()), before) << "the preview changes nothing";
    document.ApplyFreeHandTransform(duplicate);
    EXPECT_FALSE(document._freeHandPreview);
    // Two selected points are copied, so 11 points become 13 and the copies take the indices 11
    // and 12. In place the count stays and points 2 and 3 move.
    int32_t expected = duplicate ? 13 : 11;
    ASSERT_EQ(Level().NPoints(), expected);
    const ObjectData &level = Level();
    int32_t moved = duplicate ? 11 : 2;
    // In place the weight scales the drag: 128 / 255 * 2 is about 1.004. A copy goes the full 2,
    // whatever the weight of its original.
    EXPECT_FLOAT_EQ(level.Point(moved).Position().z, duplicate ? 2.0f : 128 / 255.0f * 2);
    EXPECT_FLOAT_EQ(level.Point(moved + 1).Position().z, 2.0f);
    std::string after = ModelBytes(*document.GetModel());
    ASSERT_EQ(interp.Undo(), 0);
    EXPECT_EQ(ModelBytes(*document.GetModel()), before);
    ASSERT_EQ(interp.Redo(), 0);
    EXPECT_EQ(ModelBytes(*document.GetModel()), after);
    // The first call used up the preview, so a second one must leave the bytes alone instead of
    // moving the points twice.
    document.ApplyFreeHandTransform(duplicate);
    EXPECT_EQ(ModelBytes(*document.GetModel()), after) << "without a preview nothing is applied";
  }
}

INSTANTIATE_TEST_SUITE_P(DuplicateOnAndOff, FreeHandTransform, testing::Bool());

TEST_F(DocumentEditing, DraggingTheEditedFrameMovesOnlyTheFrame)
{
  StripLevel(Level());
  SetSel(*Level().GetSelection(), "###........", "");
  interp.Reset(document.GetModel());
  // In this mode a finished drag goes into the document's frame, so neither the level nor the
  // history is touched.
  document._frameMode = 2;
  G3dMatrix move;
  g3dMatrixTranslation(move, 1, 2, 3);
  document.SetFreeHandPreview(move);
  document.ApplyFreeHandTransform(false);
  EXPECT_FALSE(interp.CanUndo());
  EXPECT_EQ(document._frame[3][0], 1);
  EXPECT_EQ(document._frame[3][2], 3);
  // The previous frame still has the identity's values, 0 for the x translation and 1 on the
  // diagonal, while _frame already holds the new translation in row 3.
  EXPECT_EQ(document._framePrevious[3][0], 0);
  EXPECT_EQ(document._framePrevious[0][0], 1);
  EXPECT_EQ(Level().Point(0).Position().z, 0);
}

TEST_F(DocumentEditing, AlongNormalsTheDragMovesByTheSumOfItsTranslation)
{
  // A quad standing in the plane x = 0: its normal lies along x, which the view shows.
  BuildLevel(Level(), {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}, {{0, 1, 2, 3}});
  SetSel(*Level().GetSelection(), "####", "#");
  interp.Reset(document.GetModel());
  host.alongNormals = true;
  G3dMatrix move;
  // The three parts add up to 0.25 + 0.25 + 0.5 = 1, and that sum is the distance along the
  // normal. The direction of the translation itself plays no part.
  g3dMatrixTranslation(move, 0.25f, 0.25f, 0.5f);
  document.SetFreeHandPreview(move);
  RecordingCanvas recorder;
  C3DC recording(&recorder);
  TenPixelsAUnit(recording);
  ASSERT_TRUE(document.Draw(recording, 0));
  std::vector<int32_t> xs;
  // A marker's rectangle starts 3 pixels left of its point, so adding 3 gives the point's own
  // pixel.
  for (const CanvasOp &op : recorder.Of(CanvasOp::Rect)) xs.push_back(op.points[0].x + 3);
  ASSERT_EQ(xs.size(), 4u);
  // The sign depends on which way the face's normal points, so just the distance is checked. The
  // loop below then requires the applied move to land on the previewed pixel.
  EXPECT_EQ(std::abs(xs[0]), 10) << "one unit along the normal";
  document.ApplyFreeHandTransform(false);
  for (int32_t i = 0; i < 4; ++i)
  {
    EXPECT_FLOAT_EQ(Level().Point(i).Position().x * 10, float(xs[0])) << i;
    EXPECT_FLOAT_EQ(Level().Point(i).Position().y, float(i == 1 || i == 2));
  }
}

TEST_F(DocumentEditing, DrawShowsThePreviewedPointsAndTheFrame)
{
  StripLevel(Level());
  SetSel(*Level().GetSelection(), "#..........", "");
  RecordingCanvas recorder;
  C3DC recording(&recorder);
  TenPixelsAUnit(recording);
  ASSERT_TRUE(document.Draw(recording, 0));
  // Looks for a marker centred on the given x and on y = 0, undoing the 3 pixel offset in both
  // directions. recorder is captured by reference, so each call sees the operations recorded by
  // then.
  auto markerAt = [&](int32_t x) {
    for (const CanvasOp &op : recorder.Of(CanvasOp::Rect))
      if (op.points[0].x + 3 == x && op.points[0].y + 3 == 0) return true;
    return false;
  };
  EXPECT_TRUE(markerAt(0)) << "the selected point's marker";
  recorder.ops.clear();
  G3dMatrix move;
  g3dMatrixTranslation(move, 5, 0, 0);
  document.SetFreeHandPreview(move);
  ASSERT_TRUE(document.Draw(recording, 0));
  EXPECT_TRUE(markerAt(50)) << "the marker where the drag puts the point";
  EXPECT_FALSE(markerAt(0));
  // Counted before the recording is cleared. It belongs to the drawing with argument 0, while the
  // next one, with argument 1, has to produce gradients.
  size_t lines = recorder.Of(CanvasOp::Line).size();
  recorder.ops.clear();
  document._frameMode = 1;
  ASSERT_TRUE(document.Draw(recording, 1));
  EXPECT_FALSE(recorder.Of(CanvasOp::Gradient).empty()) << "shaded faces";
  EXPECT_GT(recorder.Of(CanvasOp::Line).size(), 0u) << "the frame's axes";
  EXPECT_GT(lines, 0u);
}
} // namespace
