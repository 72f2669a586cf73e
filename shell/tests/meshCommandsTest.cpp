// The views' drawing modes, the Touch Edges tool, the Point command and the document's
// simple mesh and selection commands in the running editor under Wine: clicks in a
// front view of the cube, the menus' commands with a recording stand-in for the simple
// operations, and Find Flags typed into its input dialog. Leaves a picture of the Touch
// Edges tool, shell_touch_edges.bmp and shell_touch_edges_marks.bmp, and of a fan being drawn,
// shell_fan_preview.bmp.
// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "base/tests/support/testFiles.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/editingTools.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "document/drawing/polyline.hpp"
#include "document/selection/selectionCommands.hpp"
#include "document/view/viewMath.hpp"
#include "model/lodObject.hpp"
#include "model/objectData.hpp"
#include "tools/touchEdges.hpp"

#include "shell/app/morphek2App.hpp"
#include "shell/frame/mainFrame.hpp"
#include "shell/res/resource.h"
#include "shell/tests/cubeEditorFixture.hpp"
#include "shell/tests/editorTestSupport.hpp"
#include "shell/view/morphek2View.hpp"

#include "classlib/cmdUI.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using EditorTests::WhenUp;
} // namespace

class MeshCommandsTest : public CubeFrontViewTest
{
protected:
  void SetUp() override
  {
    CubeFrontViewTest::SetUp();
    GetTouchEdgesState().Clear();
    CMorphek2View::_pressKeys = 0;
  }
  void TearDown() override
  {
    PolylineClear();
    GetTouchEdgesState().Clear();
    CubeFrontViewTest::TearDown();
  }

  void Mouse(UINT message, UINT flags, POINT p) { _view->SendMessage(message, flags, MAKELPARAM(p.x, p.y)); }
  void Click(POINT p, UINT keys = 0)
  {
    Mouse(WM_MOUSEMOVE, keys, p);
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON | keys, p);
    Mouse(WM_LBUTTONUP, keys, p);
  }
  POINT PixelOf(const Vector3P &at) const
  {
    ScreenPoint s = _view->_matrices.Project(at);
    return POINT{LONG(std::lround(s.x)), LONG(std::lround(s.y))};
  }
  // The four corners of the cube's outline in the flat view, in turn round it.
  std::vector<POINT> Corners() const
  {
    std::vector<POINT> corners;
    for (int32_t i = 0; i < Level().NPoints(); ++i)
    {
      POINT p = PixelOf(Level().Point(i).Position());
      if (std::none_of(corners.begin(), corners.end(), [&](POINT c) { return std::abs(c.x - p.x) + std::abs(c.y - p.y) < 4; }))
        corners.push_back(p);
    }
    EXPECT_EQ(corners.size(), 4u);
    double cx = 0, cy = 0;
    for (POINT c : corners) cx += c.x / 4.0, cy += c.y / 4.0;
    std::sort(corners.begin(), corners.end(), [&](POINT a, POINT b) {
      return std::atan2(a.y - cy, a.x - cx) < std::atan2(b.y - cy, b.x - cx);
    });
    return corners;
  }
  static POINT Between(POINT a, POINT b) { return POINT{(a.x + b.x) / 2, (a.y + b.y) / 2}; }
};

TEST_F(MeshCommandsTest, TriangleModeMakesOneStepDrawTriangle)
{
  std::vector<POINT> c = Corners();
  int32_t faces = Level().NFaces(), steps = GComInt->GetStepCount();
  _driver.Command(ID_MODE_TRIANGLE);
  for (int32_t i : {0, 1, 2}) Click(c[size_t(i)]);
  EXPECT_EQ(PolylineCount(), 0);
  EXPECT_EQ(Level().NFaces(), faces + 1);
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Draw Triangle");
  EXPECT_TRUE(Level().GetSelection()->FaceSelected(faces)) << "the new face joins the selection";
}

TEST_F(MeshCommandsTest, APolygonClosesOnItsFirstPoint)
{
  std::vector<POINT> c = Corners();
  int32_t faces = Level().NFaces();
  _driver.Command(ID_MODE_POLYGON);
  for (int32_t i : {0, 1, 2, 3, 0}) Click(c[size_t(i)]);
  EXPECT_EQ(PolylineCount(), 0);
  EXPECT_EQ(GComInt->GetLastActionName(), "Create polygon");
  EXPECT_GT(Level().NFaces(), faces);
}

TEST_F(MeshCommandsTest, StripAndFanEndWithADoubleClick)
{
  std::vector<POINT> c = Corners();
  for (UINT mode : {UINT(ID_MODE_STRIP), UINT(ID_MODE_FAN)})
  {
    int32_t faces = Level().NFaces();
    _driver.Command(mode);
    for (int32_t i : {0, 1, 2, 3}) Click(c[size_t(i)]);
    if (mode == ID_MODE_FAN)
    {
      // The fan's triangles so far, red outlines over the cube.
      Mouse(WM_MOUSEMOVE, 0, Between(c[3], c[1]));
      ::RedrawWindow(_view->_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      RECT shot;
      ::GetWindowRect(_view->_hWnd, &shot);
      EXPECT_TRUE(SaveScreenShot(shot, "shell_fan_preview.bmp"));
      Mouse(WM_MOUSEMOVE, 0, c[3]);
    }
    Mouse(WM_LBUTTONDBLCLK, MK_LBUTTON, c[3]);
    EXPECT_EQ(PolylineCount(), 0);
    EXPECT_EQ(GComInt->GetLastActionName(), mode == ID_MODE_STRIP ? "Draw Strip" : "Draw Fan");
    // The strip's new faces are selected: the fan still snaps to every point.
    EXPECT_EQ(Level().NFaces(), faces + 2) << "four points, two triangles";
  }
}

TEST_F(MeshCommandsTest, TwoTouchEdgesClicksSplitAFaceAndInsertAddsASharedEdgePoint)
{
  std::vector<POINT> c = Corners();
  _driver.Command(ID_MODE_TOUCH_EDGES);
  int32_t faces = Level().NFaces(), points = Level().NPoints();
  // The middle of one side of the outline, then of the opposite side: one face is cut in
  // two quads with two new points.
  POINT first = Between(c[0], c[1]), second = Between(c[2], c[3]);
  Click(first);
  EXPECT_TRUE(GetTouchEdgesState().HasFirst());
  EXPECT_EQ(Level().NFaces(), faces) << "the first click only marks a point";
  Click(second);
  EXPECT_FALSE(GetTouchEdgesState().HasFirst());
  EXPECT_EQ(GComInt->GetLastActionName(), "SplitFaces");
  EXPECT_EQ(Level().NFaces(), faces + 1);
  EXPECT_EQ(Level().NPoints(), points + 2);

  // A right press forgets a first point.
  Click(first);
  ASSERT_TRUE(GetTouchEdgesState().HasFirst());
  Mouse(WM_RBUTTONDOWN, MK_RBUTTON, first);
  Mouse(WM_RBUTTONUP, 0, first);
  EXPECT_FALSE(GetTouchEdgesState().HasFirst());

  // Insert with the mouse over a side of the outline: both faces beside that edge get the
  // one new point.
  faces = Level().NFaces(), points = Level().NPoints();
  POINT side = Between(c[1], c[2]);
  POINT screen = side;
  ::ClientToScreen(_view->_hWnd, &screen);
  ::SetCursorPos(screen.x, screen.y);
  _driver.Pump();
  _driver.Command(ID_INSERT_POINT);
  EXPECT_EQ(GComInt->GetLastActionName(), "Insert Edge Point");
  EXPECT_EQ(Level().NPoints(), points + 1);
  EXPECT_EQ(Level().NFaces(), faces + 2) << "two quads, each now a quad and a triangle";

  // The picture: a first point marked, the cyan point under the mouse and the line to it.
  Click(Between(c[3], c[0]));
  Mouse(WM_MOUSEMOVE, 0, Between(c[1], c[2]));
  GDocument->RefreshViews(nullptr, 1);
  _driver.Pump();
  ::RedrawWindow(GMainFrame->_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Mouse(WM_MOUSEMOVE, 0, Between(c[1], c[2]));
  ::UpdateWindow(_view->_hWnd);
  _driver.Pump();
  RECT shot;
  ::GetWindowRect(GMainFrame->_hWnd, &shot);
  EXPECT_TRUE(SaveScreenShot(shot, "shell_touch_edges.bmp"));
}

// The Touch Edges marks on the screen: a 3 x 3 cyan square centred on the point a click
// would touch, and a black line to it from the first point.
TEST_F(MeshCommandsTest, TouchEdgesMarksTheTouchedPointWithACyanSquareAndABlackLine)
{
  std::vector<POINT> c = Corners();
  _driver.Command(ID_MODE_TOUCH_EDGES);
  POINT from = Between(c[3], c[0]), to = Between(c[1], c[2]);
  Click(from);
  ASSERT_TRUE(GetTouchEdgesState().HasFirst());
  Mouse(WM_MOUSEMOVE, 0, to);
  ::RedrawWindow(_view->_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ScreenPoint touched = _view->_matrices.Project(Vector3P(_view->_touchEdgePoint.x, _view->_touchEdgePoint.y,
                                                          _view->_touchEdgePoint.z));
  const int x = int(std::lround(touched.x)), y = int(std::lround(touched.y));
  HDC dc = ::GetDC(_view->_hWnd);
  const COLORREF cyan = RGB(0, 255, 255);
  ScreenPoint first = _view->_matrices.Project(GetTouchEdgesState().first);
  // The line, drawn after it, comes in from one side; the column on the other side is
  // the square's alone.
  const int far = first.x < touched.x ? 1 : -1;
  int square = 0, farColumn = 0, around = 0;
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx)
    {
      COLORREF pixel = ::GetPixel(dc, x + dx, y + dy);
      bool inside = std::abs(dx) <= 1 && std::abs(dy) <= 1;
      if (pixel == cyan)
        (inside ? square : around) += 1;
      if (pixel == cyan && dx == far && inside)
        ++farColumn;
      if (inside)
        EXPECT_TRUE(pixel == cyan || pixel == RGB(0, 0, 0)) << dx << ", " << dy << ": " << std::hex << pixel;
    }
  EXPECT_GE(square, 6) << "a 3 x 3 square, the line's end over it";
  EXPECT_EQ(farColumn, 3) << "three pixels across";
  EXPECT_EQ(around, 0) << "and nothing round it";
  // A quarter of the way along the line, inside the face, away from every edge.
  int lx = int(std::lround(first.x + (touched.x - first.x) / 4)), ly = int(std::lround(first.y + (touched.y - first.y) / 4));
  int black = 0;
  for (int dy = -1; dy <= 1; ++dy)
    black += ::GetPixel(dc, lx, ly + dy) == RGB(0, 0, 0);
  EXPECT_GE(black, 1) << "the line is black";
  ::ReleaseDC(_view->_hWnd, dc);
  // The picture once the display shows what the window holds.
  _driver.Pump();
  ::GdiFlush();
  RECT shot;
  ::GetWindowRect(_view->_hWnd, &shot);
  EXPECT_TRUE(SaveScreenShot(shot, "shell_touch_edges_marks.bmp"));
}

TEST_F(MeshCommandsTest, InsertOverAnotherViewOnlyFocusesIt)
{
  _driver.Command(ID_VIEW_FOUR_VIEWS);
  _driver.Pump();
  std::vector<CMorphek2View *> views;
  for (CView *view : GDocument->GetViews())
    if (auto *v = dynamic_cast<CMorphek2View *>(view))
      views.push_back(v);
  ASSERT_GE(views.size(), 2u);
  views[0]->SetFocus();
  _driver.Pump();
  RECT other;
  ::GetWindowRect(views[1]->_hWnd, &other);
  ::SetCursorPos((other.left + other.right) / 2, (other.top + other.bottom) / 2);
  _driver.Pump();
  int32_t points = Level().NPoints(), steps = GComInt->GetStepCount();
  _driver.Command(ID_INSERT_POINT);
  _driver.Pump();
  EXPECT_EQ(::GetFocus(), views[1]->_hWnd);
  EXPECT_EQ(Level().NPoints(), points);
  EXPECT_EQ(GComInt->GetStepCount(), steps);
  // Again, now that the view under the mouse has the focus: a point there.
  _driver.Command(ID_INSERT_POINT);
  EXPECT_EQ(Level().NPoints(), points + 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "New Point");
}

TEST_F(MeshCommandsTest, TheSimpleRangeRunsThroughTheToolNormalsFirstWhenMissing)
{
  std::vector<int32_t> codes;
  GetEditingTools().simpleCommand.run = [&codes](int32_t code) -> CICommand * {
    codes.push_back(code);
    return new CISelOperation(CISelOperation::DropTriangles, true);
  };
  bool missing = Level().NNormals() < 1;
  int32_t steps = GComInt->GetStepCount();
  _driver.Command(32921);
  const std::vector<int32_t> expected = missing ? std::vector<int32_t>{1, 3} : std::vector<int32_t>{3};
  EXPECT_EQ(codes, expected);
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Check Faces");
  // Without the tool the item says so and adds no step.
  GetEditingTools().simpleCommand.run = nullptr;
  _driver.Command(32935);
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1);
  InstallEditorTools();
}

TEST_F(MeshCommandsTest, FindFlagsSelectsWhatTheTypedValueNames)
{
  Level().Face(1).flags = 0x20000000;
  _answers._showUnscriptedDialogs = true;
  std::string caption;
  WhenUp([&] {
    HWND dialog = ::FindWindowA(nullptr, "Find Flags");
    if (!dialog)
      return false;
    ::SetDlgItemTextA(dialog, IDC_INPUT_EDIT, "2000 0000");
    ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    caption = "Find Flags";
    return true;
  });
  _driver.Command(ID_FIND_FLAGS);
  _answers._showUnscriptedDialogs = false;
  EXPECT_EQ(caption, "Find Flags");
  EXPECT_EQ(GComInt->GetLastActionName(), "Select using \"2000 0000\"");
  EXPECT_TRUE(Level().GetSelection()->FaceSelected(1));
  EXPECT_EQ(Level().GetSelection()->NFaces(), 1);
}

TEST_F(MeshCommandsTest, TheStoreButtonsCombineWithTheCurrentSelection)
{
  Level().GetSelection()->SetFaceFlagRaw(0, 1);
  int32_t steps = GComInt->GetStepCount();
  _driver.Command(33831); // Copy
  _driver.Command(33830); // Recall
  EXPECT_EQ(GComInt->GetStepCount(), steps) << "the store equals the selection";
  _driver.Command(33835); // Complement of Inters
  EXPECT_EQ(GComInt->GetLastActionName(), "Combine Selections");
  EXPECT_EQ(Level().GetSelection()->NFaces(), 0);
}

TEST_F(MeshCommandsTest, ItemsOfMissingToolsSayWhichAndTheAutomapItemIsChecked)
{
  Level().GetSelection()->SelectAll();
  // The editor fills the simple operations', Linear Deform's and the texel dialog's entries;
  // without them their items say so.
  GetEditingTools().simpleCommand.run = nullptr;
  GetEditingTools().linearDeform.run = nullptr;
  GetEditingTools().texelStatistics.run = nullptr;
  struct Item
  {
    UINT id;
    const char *tool;
  };
  int32_t steps = GComInt->GetStepCount();
  for (const Item &item : {Item{32923, "CISimpleCommand"}, Item{ID_LINEAR_DEFORM, "CLinWeightDlg"},
                           Item{ID_TEXEL_STATISTICS, "CDlgTexelMeasure"}, Item{ID_SQUARIZE_ALL_LODS, "CISimpleCommand"}})
  {
    size_t asked = _answers._asked.size();
    _driver.Command(item.id);
    ASSERT_EQ(_answers._asked.size(), asked + 1) << item.id;
    EXPECT_NE(_answers._asked.back().find(item.tool), std::string::npos) << _answers._asked.back();
    EXPECT_EQ(GComInt->GetStepCount(), steps) << item.id;
  }
  // Without the edge turn's tool a click in Turn Edge mode asks for it.
  GetEditingTools().turnEdge.run = nullptr;
  _driver.Command(ID_MODE_TURN_EDGE);
  size_t asked = _answers._asked.size();
  POINT centre{_view->_view.width / 2, _view->_view.height / 2};
  Click(centre);
  ASSERT_EQ(_answers._asked.size(), asked + 1);
  EXPECT_NE(_answers._asked.back().find("CITurnEdge"), std::string::npos) << _answers._asked.back();
  // The command without a primitive opens nothing.
  asked = _answers._asked.size();
  _driver.Command(ID_PRIMITIVE_UNNAMED);
  EXPECT_EQ(_answers._asked.size(), asked);

  // Set Automap Selection keeps a copy of a selection with faces and checks its item.
  _driver.Command(ID_BGR_AUTOMAP);
  EXPECT_TRUE(GDocument->_automapActive);
  struct CheckUI : CCmdUI
  {
    int checked = -1;
    void SetCheck(int check) override { checked = check; }
  } ui;
  ui._id = ID_BGR_AUTOMAP;
  _view->OnUpdateSetAutomapSelection(&ui);
  EXPECT_EQ(ui.checked, 1);
  Level().ClearSelection();
  _driver.Command(ID_BGR_AUTOMAP);
  EXPECT_FALSE(GDocument->_automapActive);
}
