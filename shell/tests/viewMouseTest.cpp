// The views' mouse tools under Wine, driven inside the test program: mouse messages with
// key flags sent to a view of the running editor with the cube model open, and what the
// document, the history, the status bar and the camera show afterwards.
#include "base/tests/support/testFiles.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "document/drawing/polyline.hpp"
#include "document/view/viewMath.hpp"
#include "model/lodObject.hpp"
#include "model/objectData.hpp"
#include "platform/beep.hpp"

#include "shell/app/morphek2App.hpp"
#include "shell/app/options.hpp"
#include "shell/frame/mainFrame.hpp"
#include "shell/res/resource.h"
#include "shell/tests/editorFixture.hpp"
#include "shell/tests/viewFixture.hpp"
#include "shell/tests/editorTestSupport.hpp"
#include "shell/view/morphek2View.hpp"

#include "classlib/resources.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

class ViewMouseTest : public CubeViewTest
{
protected:
  std::vector<Vector3P> Positions() const
  {
    std::vector<Vector3P> all;
    for (int32_t i = 0; i < Level().NPoints(); ++i)
      all.push_back(Level().Point(i).Position());
    return all;
  }
  // A left click at the model point's place in the view.
  void ClickAt(const Vector3P &p)
  {
    // The projection is rounded to the nearest pixel, and press and release share it, so the view
    // sees no drag. The release carries no MK_LBUTTON, as the button is up by then.
    ScreenPoint c = ScreenOf(p);
    int32_t x = int32_t(std::lround(c.x)), y = int32_t(std::lround(c.y));
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    Mouse(WM_LBUTTONUP, 0, x, y);
  }
};

TEST_F(ViewMouseTest, RectangleSelectsThePointsInsideAndCtrlAddsAndUndoRestores)
{
  _driver.Command(ID_MODE_SELECT_VERTICES);
  POINT pa = PixelOf(0);
  int32_t ax = pa.x, ay = pa.y;
  // The expectation comes from the projection: the points within 4 pixels of corner 0 in x and in
  // y. In the flat front view a front and a back corner can share a pixel, so this may be more
  // than one point.
  std::vector<int32_t> first = PointsIn(ax - 4, ay - 4, ax + 4, ay + 4);
  ASSERT_FALSE(first.empty());
  ASSERT_LT(first.size(), size_t(Level().NPoints()));
  int32_t steps = GComInt->GetStepCount();

  DragLeft(ax + 4, ay + 4, ax - 4, ay - 4);
  EXPECT_FALSE(CMorphek2View::_rubberBand);
  EXPECT_EQ(::GetCapture(), nullptr) << "the release lets the capture go";
  EXPECT_EQ(Selected(), first) << "the rectangle, dragged either way, selects the points inside";
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Make Selection");

  // A second rectangle with Ctrl adds its points.
  int32_t other = -1;
  for (int32_t i = 0; i < Level().NPoints() && other < 0; ++i)
    if (!Level().GetSelection()->PointSelected(i))
      other = i;
  ASSERT_GE(other, 0);
  POINT pb = PixelOf(other);
  int32_t bx = pb.x, by = pb.y;
  std::vector<int32_t> both = first;
  // The second rectangle may hold points that are in the list already; they are added once. The
  // sort below matches the ascending order of Selected().
  for (int32_t i : PointsIn(bx - 4, by - 4, bx + 4, by + 4))
    if (std::find(both.begin(), both.end(), i) == both.end())
      both.push_back(i);
  std::sort(both.begin(), both.end());
  DragLeft(bx - 4, by - 4, bx + 4, by + 4, MK_CONTROL);
  EXPECT_EQ(Selected(), both);

  // Without Ctrl the second rectangle replaces the selection. Selections in a row are one
  // step of the history: undo goes back to the selection before them.
  DragLeft(bx - 4, by - 4, bx + 4, by + 4);
  EXPECT_EQ(Selected(), PointsIn(bx - 4, by - 4, bx + 4, by + 4));
  // Three rectangles so far, yet one step: the selections in a row were merged, and the single
  // Undo below takes back all of them.
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1);
  ASSERT_EQ(GComInt->Undo(), 0);
  EXPECT_EQ(Selected(), _initialSelection);
}

TEST_F(ViewMouseTest, RightDragMovesTheSelectedPointInOneUndoableStep)
{
  std::vector<int32_t> moved = SelectAroundPoint(0);
  ASSERT_FALSE(moved.empty());
  POINT at = PixelOf(0);
  int32_t ax = at.x, ay = at.y;
  std::vector<Vector3P> before = Positions();
  int32_t steps = GComInt->GetStepCount();

  // The drag's translation is the move between the two window points on the plane
  // through the pin.
  Vector3P pin = _view->GetPin();
  // Both window points are laid on the same plane, so their difference is a shift within it.
  // Screen y grows downwards, so ay - 20 lies higher in the view, towards larger model y.
  Vector3P expected = _view->ScreenToModel(float(ax + 40), float(ay - 20), &pin) -
                      _view->ScreenToModel(float(ax), float(ay), &pin);
  Mouse(WM_RBUTTONDOWN, MK_RBUTTON, ax, ay);
  // The capture keeps the moves coming even when the cursor leaves the view.
  EXPECT_EQ(::GetCapture(), _view->_hWnd);
  Mouse(WM_MOUSEMOVE, MK_RBUTTON, ax + 40, ay - 20);
  EXPECT_TRUE(GDocument->_freeHandPreview) << "the drag shows its transform before the release";
  EXPECT_EQ(Level().Point(moved[0]).Position().x, before[size_t(moved[0])].x) << "the model moves at the release";
  Mouse(WM_RBUTTONUP, 0, ax + 40, ay - 20);
  EXPECT_FALSE(GDocument->_freeHandPreview);
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1) << "one step of the history";
  EXPECT_FALSE(GComInt->GetLastActionName().empty());

  for (int32_t i = 0; i < Level().NPoints(); ++i)
  {
    Vector3P now = Level().Point(i).Position(), then = before[size_t(i)];
    bool selected = std::find(moved.begin(), moved.end(), i) != moved.end();
    Vector3P d = selected ? expected : Vector3P(0, 0, 0);
    EXPECT_NEAR(now.x, then.x + d.x, 1e-4f) << i;
    EXPECT_NEAR(now.y, then.y + d.y, 1e-4f) << i;
    EXPECT_NEAR(now.z, then.z + d.z, 1e-4f) << i;
  }
  // Had both window points given the same model point, the loop above would pass without any
  // movement.
  EXPECT_GT(std::fabs(expected.x), 0.1f);

  ASSERT_EQ(GComInt->Undo(), 0);
  for (int32_t i = 0; i < Level().NPoints(); ++i)
  {
    EXPECT_EQ(Level().Point(i).Position().x, before[size_t(i)].x) << i;
    EXPECT_EQ(Level().Point(i).Position().y, before[size_t(i)].y) << i;
  }
}

TEST_F(ViewMouseTest, ADragThatLostTheCaptureLeavesNothingForTheNextClick)
{
  ASSERT_FALSE(SelectAroundPoint(0).empty());
  std::vector<Vector3P> before = Positions();
  POINT at = PixelOf(0);
  Mouse(WM_RBUTTONDOWN, MK_RBUTTON, at.x, at.y);
  Mouse(WM_MOUSEMOVE, MK_RBUTTON, at.x + 30, at.y);
  ASSERT_TRUE(GDocument->_freeHandPreview);
  ::ReleaseCapture(); // another window took the mouse
  Mouse(WM_RBUTTONUP, 0, at.x + 30, at.y);
  // Counted after the broken drag, so the step check speaks of the next click alone; the position
  // check at the end covers the drag as well.
  int32_t steps = GComInt->GetStepCount();
  Mouse(WM_RBUTTONDOWN, MK_RBUTTON, at.x, at.y);
  Mouse(WM_RBUTTONUP, 0, at.x, at.y);
  EXPECT_EQ(GComInt->GetStepCount(), steps) << "a right click moves nothing";
  EXPECT_EQ(Level().Point(0).Position().x, before[0].x);
}

TEST_F(ViewMouseTest, CtrlRightDragRotatesByTheStepAndShowsTheAngle)
{
  SelectAll();
  GOptions->SetString("15", 1013, false);
  ScreenPoint c = ScreenOf(SelectionCenter(Level(), true));
  // From straight below the centre to 22 degrees round it.
  const float radius = 40, angle = 22 * 3.14159265f / 180;
  int32_t ax = int32_t(std::lround(c.x)), ay = int32_t(std::lround(c.y + radius));
  // At 22 degrees the end lies 40 * sin = 15 pixels to the right of the centre and 40 * cos = 37
  // pixels below it. 22 is nearer to 15 than to 30, so the step makes it 15.
  int32_t px = int32_t(std::lround(c.x + radius * std::sin(angle)));
  int32_t py = int32_t(std::lround(c.y + radius * std::cos(angle)));
  Mouse(WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, ax, ay);
  Mouse(WM_MOUSEMOVE, MK_RBUTTON | MK_CONTROL, px, py);
  EXPECT_EQ(std::string(GMainFrame->GetMessageText()), "Rotation: 15.0");
  Mouse(WM_RBUTTONUP, MK_CONTROL, px, py);
  // These are static members, shared by the views: a value left here would be met by the next drag
  // in whichever view it starts.
  EXPECT_EQ(CMorphek2View::_rotationAngle, 0) << "the release resets the angle";
  EXPECT_EQ(CMorphek2View::_pressKeys, 0);
}

TEST_F(ViewMouseTest, CtrlShiftRightDragWithTheXLockScalesXOnly)
{
  SelectAll();
  GMainFrame->_uniformScale = false;
  _view->_view.axisLock = AxisLockX;
  std::vector<Vector3P> before = Positions();
  Vector3P c = SelectionCenter(Level(), true);
  // 50 pixels to the right give 150% in x. The 30 pixels down would change y as well, but the X
  // lock leaves it at 100%.
  Mouse(WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL | MK_SHIFT, 100, 60);
  Mouse(WM_MOUSEMOVE, MK_RBUTTON | MK_CONTROL | MK_SHIFT, 150, 90);
  EXPECT_EQ(std::string(GMainFrame->GetMessageText()), "Scale: x: 150%  y: 100%");
  Mouse(WM_RBUTTONUP, 0, 150, 90);
  for (int32_t i = 0; i < Level().NPoints(); ++i)
  {
    Vector3P now = Level().Point(i).Position(), then = before[size_t(i)];
    // The selection's centre stays in place: an offset of -2 from it becomes -3, and one of 2
    // becomes 3.
    EXPECT_NEAR(now.x - c.x, 1.5f * (then.x - c.x), 1e-4f) << i;
    EXPECT_NEAR(now.y, then.y, 1e-4f) << i;
    EXPECT_NEAR(now.z, then.z, 1e-4f) << i;
  }
}

TEST_F(ViewMouseTest, MovePinPlacesThePinAndSnapsToAModelPointUnderTheCursor)
{
  _driver.Command(ID_MODE_MOVE_PIN);
  // Far from the cube: the pin goes to the window point on the plane through the pin.
  Vector3P pin = _view->GetPin();
  // Worked out before the click, while the old pin still defines the plane.
  Vector3P at = _view->ScreenToModel(12, 12, &pin);
  Mouse(WM_MOUSEMOVE, 0, 12, 12);
  EXPECT_FALSE(_view->_snapValid);
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 12, 12);
  Mouse(WM_LBUTTONUP, 0, 12, 12);
  EXPECT_NEAR(GDocument->_pin[0], at.x, 1e-4f);
  EXPECT_NEAR(GDocument->_pin[1], at.y, 1e-4f);
  EXPECT_NEAR(GDocument->_pin[2], at.z, 1e-4f);

  // Three pixels from a corner of the cube the cursor snaps onto it.
  ScreenPoint s = ScreenOfPoint(0);
  int32_t x = int32_t(std::lround(s.x)) + 3, y = int32_t(std::lround(s.y)) - 3;
  Mouse(WM_MOUSEMOVE, 0, x, y);
  ASSERT_TRUE(_view->_snapValid);
  // A front and a back corner may share this pixel, so the test compares places on the screen and
  // does not ask which of them was taken.
  ScreenPoint snapped = ScreenOf(_view->_snapPoint);
  EXPECT_NEAR(snapped.x, s.x, 1) << "the snapped point lies under the corner";
  EXPECT_NEAR(snapped.y, s.y, 1);
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
  Mouse(WM_LBUTTONUP, 0, x, y);
  // The pin takes over the snapped point itself, so the values are compared without a tolerance.
  EXPECT_EQ(GDocument->_pin[0], _view->_snapPoint.x);
  EXPECT_EQ(GDocument->_pin[1], _view->_snapPoint.y);
  EXPECT_EQ(GDocument->_pin[2], _view->_snapPoint.z);
}

TEST_F(ViewMouseTest, LassoClicksAddVerticesTheRightButtonRemovesOneAndTheDoubleClickSelects)
{
  _driver.Command(ID_MODE_SELECT_VERTICES);
  GMainFrame->_lasso = true;
  ScreenPoint s = ScreenOfPoint(0);
  int32_t x = int32_t(std::lround(s.x)), y = int32_t(std::lround(s.y));
  // A triangle round the corner's projection.
  const POINT corners[] = {{x - 10, y - 10}, {x + 25, y - 10}, {x - 10, y + 25}};
  // Each click sends a move first, since the moving end of the polyline has to be at the place
  // before the press fixes it.
  for (const POINT &p : corners)
  {
    Mouse(WM_MOUSEMOVE, 0, p.x, p.y);
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, p.x, p.y);
    Mouse(WM_LBUTTONUP, 0, p.x, p.y);
  }
  EXPECT_EQ(PolylineCount(), 4) << "three vertices and the moving end";
  // One more vertex, taken back by the right button.
  Mouse(WM_MOUSEMOVE, 0, x + 40, y + 40);
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, x + 40, y + 40);
  Mouse(WM_LBUTTONUP, 0, x + 40, y + 40);
  Mouse(WM_MOUSEMOVE, 0, x - 10, y + 26);
  EXPECT_EQ(PolylineCount(), 5);
  Mouse(WM_RBUTTONDOWN, MK_RBUTTON, x - 10, y + 26);
  Mouse(WM_RBUTTONUP, 0, x - 10, y + 26);
  EXPECT_EQ(PolylineCount(), 4);
  EXPECT_EQ(PolylinePoints()[2].x, corners[2].x) << "the third vertex stays";
  EXPECT_EQ(PolylinePoints()[3].x, x + 40) << "the moving end went; the next move takes the last vertex";
  EXPECT_EQ(Selected(), _initialSelection) << "nothing is selected before the double click";

  // The double click on the third vertex: its repeat goes, the triangle selects.
  Mouse(WM_MOUSEMOVE, 0, corners[2].x, corners[2].y);
  // The move before it put the moving end on the third vertex, so the list ends in the same point
  // twice. The double click closes the lasso and empties the polyline.
  Mouse(WM_LBUTTONDBLCLK, MK_LBUTTON, corners[2].x, corners[2].y);
  Mouse(WM_LBUTTONUP, 0, corners[2].x, corners[2].y);
  EXPECT_EQ(PolylineCount(), 0);
  std::vector<int32_t> selected = Selected();
  // The corner lies inside the triangle: on the slanted side x and y add up to 15 more than they
  // do at the corner.
  EXPECT_EQ(selected, PointsIn(x - 1, y - 1, x + 1, y + 1)) << "the points under the corner, inside the lasso";
}

TEST_F(ViewMouseTest, ZoomModeFramesTheDraggedRectangle)
{
  _driver.Command(ID_MODE_ZOOM);
  ASSERT_EQ(GMainFrame->_mode, ID_MODE_ZOOM);
  float zoom = _view->_view.zoom;
  int32_t w = _view->_view.width, h = _view->_view.height;
  Vector3P pin = _view->GetPin();
  // (35, 25) is the middle of the rectangle from (60, 40) to (10, 10). Its model point is taken
  // before the zoom changes the projection.
  Vector3P centre = _view->ScreenToModel(35, 25, &pin);
  DragLeft(60, 40, 10, 10);
  EXPECT_FALSE(CMorphek2View::_rubberBand);
  // The rectangle is 50 by 30. In a client of 400 by 300, say, the two factors are 8 and 10; the
  // smaller one makes the whole rectangle fit and 0.8 leaves a margin, so the zoom grows 6.4
  // times.
  EXPECT_NEAR(_view->_view.zoom, zoom * 0.8f * std::min(w / 50.0f, h / 30.0f), 1e-6f);
  // The zoom has changed, so the matrices are brought up to date before ScreenToModel is asked
  // again.
  _view->UpdateMatrices();
  Vector3P now = _view->ScreenToModel(w / 2.0f, h / 2.0f, &pin);
  EXPECT_NEAR(now.x, centre.x, 1e-3f) << "the rectangle's centre comes to the client centre";
  EXPECT_NEAR(now.y, centre.y, 1e-3f);
  // A click makes an empty rectangle, which changes nothing.
  zoom = _view->_view.zoom;
  // Width and height are 0 here, for which the formula above has no finite factor.
  DragLeft(30, 30, 30, 30);
  EXPECT_EQ(_view->_view.zoom, zoom);
}

TEST_F(ViewMouseTest, PaintingWeightsIsOneUndoableStepAtTheRelease)
{
  _driver.Command(ID_MODE_PAINT_VERTICES);
  GMainFrame->_paintWeight = 1;
  GMainFrame->_paintStrength = 1;
  GMainFrame->_paintInnerRadius = 4;
  GMainFrame->_paintOuterRadius = 8;
  ScreenPoint s = ScreenOfPoint(0);
  int32_t x = int32_t(std::lround(s.x)), y = int32_t(std::lround(s.y));
  std::vector<int32_t> under = PointsIn(x - 3, y - 3, x + 3, y + 3);
  int32_t steps = GComInt->GetStepCount();
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
  // The press paints at once, before any move, while the step of the history follows at the
  // release.
  EXPECT_EQ(Level().GetSelection()->PointWeight(0), 255) << "full strength inside the inner radius";
  Mouse(WM_MOUSEMOVE, MK_LBUTTON, x + 1, y);
  EXPECT_EQ(_view->_brushX, x + 1);
  Mouse(WM_LBUTTONUP, 0, x + 1, y);
  EXPECT_EQ(Selected(), under);
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Make Selection");
  ASSERT_EQ(GComInt->Undo(), 0);
  EXPECT_EQ(Selected(), _initialSelection);
}

// Leaving paint mode, the view that drew the brush paints again, without it.
TEST_F(ViewMouseTest, LeavingPaintModeErasesTheBrushOutline)
{
  _driver.Command(ID_MODE_PAINT_VERTICES);
  GMainFrame->_paintInnerRadius = 10;
  GMainFrame->_paintOuterRadius = 20;
  // 40 pixels from the left and the lower edge leave room for the outline of radius 20.
  const int32_t x = 40, y = _view->_view.height - 40;
  Mouse(WM_MOUSEMOVE, 0, x, y);
  // UpdateWindow paints at once, so the brush is in the picture. The ValidateRect after it leaves
  // no pending update region, which the first turn of the loop relies on.
  _view->UpdateWindow();
  EXPECT_TRUE(EditorTests::ShootWindow(_view->_hWnd, "shell_paint_brush.bmp"));
  ::ValidateRect(_view->_hWnd, nullptr);
  // Persistent modes: from paint mode the view is invalidated, from another it is not.
  for (UINT mode : {ID_MODE_SELECT_VERTICES, ID_MODE_PAINT_VERTICES, ID_MODE_TOUCH_FACES})
  {
    SCOPED_TRACE(mode);
    // Read before the command changes the mode. The turns go from paint to select, from select to
    // paint and from paint to touch, so the expectation is true, false, true.
    bool fromPaint = GMainFrame->_mode == ID_MODE_PAINT_VERTICES;
    // Sent, not posted: the invalidation is seen before any paint handles it.
    GMainFrame->SendMessage(WM_COMMAND, mode, 0);
    // GetUpdateRect returns nonzero when part of the view waits for a paint; FALSE keeps the call
    // from erasing the background.
    EXPECT_EQ(::GetUpdateRect(_view->_hWnd, nullptr, FALSE) != 0, fromPaint)
        << "the brush's view is invalidated when paint mode ends";
    _view->UpdateWindow();
    ::ValidateRect(_view->_hWnd, nullptr);
    if (mode == ID_MODE_SELECT_VERTICES)
      EXPECT_TRUE(EditorTests::ShootWindow(_view->_hWnd, "shell_paint_brush_gone.bmp"));
  }
}

TEST_F(ViewMouseTest, TheCursorFollowsTheMode)
{
  _driver.Command(ID_MODE_SELECT_VERTICES);
  _view->SendMessage(WM_SETCURSOR, WPARAM(_view->_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  // LoadCursorA hands out the same shared handle for the same resource, so comparing handles
  // compares cursors.
  EXPECT_EQ(::GetCursor(), ::LoadCursorA(GetResourceHandle(), MAKEINTRESOURCEA(IDCUR_SELECT_VERTICES)));
  GMainFrame->_lasso = true;
  _view->SendMessage(WM_SETCURSOR, WPARAM(_view->_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(::GetCursor(), ::LoadCursorA(GetResourceHandle(), MAKEINTRESOURCEA(IDCUR_LASSO_VERTICES)));
  _driver.Command(ID_MODE_MOVE_PIN);
  _view->SendMessage(WM_SETCURSOR, WPARAM(_view->_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(::GetCursor(), ::LoadCursorA(GetResourceHandle(), MAKEINTRESOURCEA(IDCUR_MOVE_PIN)));
  // With a missing resource both sides of the comparison above could be null and equal, so null is
  // ruled out here.
  EXPECT_NE(::GetCursor(), nullptr);
}

TEST_F(ViewMouseTest, TriangleModeSnapsClicksToPointsAndEndsAtTheThirdPoint)
{
  _driver.Command(ID_MODE_TRIANGLE);
  // Corners 0, 1 and 2 of the cube, each clicked two pixels off.
  std::vector<POINT> at;
  for (int32_t i : {0, 1, 2})
  {
    ScreenPoint s = ScreenOfPoint(i);
    at.push_back(POINT{LONG(std::lround(s.x)) + 2, LONG(std::lround(s.y)) - 2});
  }
  // If the first two corners met in one pixel, the second click would count as a repeat and add
  // nothing.
  ASSERT_FALSE(at[0].x == at[1].x && at[0].y == at[1].y);
  auto click = [&](POINT p) {
    Mouse(WM_MOUSEMOVE, 0, p.x, p.y);
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, p.x, p.y);
    Mouse(WM_LBUTTONUP, 0, p.x, p.y);
  };
  click(at[0]);
  ASSERT_EQ(PolylineCount(), 2) << "the first point and the moving end";
  EXPECT_GE(PolylineIndex(0), 0) << "the click snapped to a model point";
  // The index may be that of a front or a back corner, so the place is compared with the
  // projection of the very point that was taken.
  ScreenPoint snapped = ScreenOfPoint(PolylineIndex(0));
  EXPECT_NEAR(PolylinePoints()[0].x, snapped.x, 1);
  EXPECT_NEAR(PolylinePoints()[0].y, snapped.y, 1);
  click(at[0]);
  EXPECT_EQ(PolylineCount(), 2) << "the same point twice is one entry";
  click(at[1]);
  EXPECT_EQ(PolylineCount(), 3);
  Mouse(WM_MOUSEMOVE, 0, at[2].x, at[2].y);
  EXPECT_GE(PolylineIndex(2), 0) << "the moving end snaps as the cursor moves";
  click(at[2]);
  EXPECT_EQ(PolylineCount(), 0) << "the third point ends the triangle";

  // A right double click throws a started polyline away.
  click(at[0]);
  ASSERT_GT(PolylineCount(), 0);
  Mouse(WM_RBUTTONDBLCLK, MK_RBUTTON, at[0].x, at[0].y);
  EXPECT_EQ(PolylineCount(), 0);
}

TEST_F(ViewMouseTest, APressAtTheEdgeDragsAGuideLine)
{
  _driver.Command(ID_MODE_SELECT_VERTICES);
  // The left edge: a vertical guide at 0 is taken and dragged into the view.
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 1, 60);
  // A press at x = 1 is within reach of the edge. bits tells which kind of guide is dragged and
  // vertical which one, with -1 for none; the release has to put both back.
  EXPECT_EQ(CMorphek2View::_guideDrag.bits, GuideLines::Vertical);
  EXPECT_EQ(CMorphek2View::_guideDrag.vertical, 0);
  EXPECT_EQ(::GetCapture(), _view->_hWnd);
  Mouse(WM_MOUSEMOVE, MK_LBUTTON, 70, 64);
  EXPECT_EQ(_view->_guides._x[0], 70);
  Mouse(WM_LBUTTONUP, 0, 70, 64);
  EXPECT_EQ(CMorphek2View::_guideDrag.bits, 0);
  EXPECT_EQ(CMorphek2View::_guideDrag.vertical, -1);
  EXPECT_EQ(::GetCapture(), nullptr);
  // Moves near the line now snap to it.
  CanvasPoint p{71, 100};
  EXPECT_EQ(_view->_guides.Snap(p), GuideLines::Vertical);
  _view->_guides.Set(0, 0, GuideLines::Vertical);
}

TEST_F(ViewMouseTest, TouchFacesSelectsTheClickedFace)
{
  _driver.Command(ID_MODE_TOUCH_FACES);
  // The centre of the cube's front is inside a face that faces the camera.
  ClickAt(SelectionCenter(Level(), false));
  EXPECT_GT(Level().GetSelection()->NFaces(), 0);
  EXPECT_EQ(GComInt->GetLastActionName(), "Make Selection");
}

TEST_F(ViewMouseTest, AltPressesSteerTheCameraInsteadOfSelecting)
{
  _driver.Command(ID_MODE_SELECT_VERTICES);
  // Mouse messages carry no flag for Alt, so the key's state is set around the press. It is let go
  // right after, and steering still goes on until the button is released.
  EditorTests::SetKey(VK_MENU, true);
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 100, 100);
  EditorTests::SetKey(VK_MENU, false);
  EXPECT_TRUE(CMorphek2View::IsSteering());
  EXPECT_FALSE(CMorphek2View::_rubberBand) << "steering starts no rectangle";
  EXPECT_EQ(::GetCapture(), _view->_hWnd);
  Mouse(WM_LBUTTONUP, 0, 100, 100);
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(CMorphek2View::_pressKeys, 0);
  EXPECT_EQ(Selected(), _initialSelection);
}

TEST_F(ViewMouseTest, MovePinRightDragSnapsTheSelectionToAPointAndTheXLockKeepsX)
{
  std::vector<int32_t> moved = SelectAroundPoint(0);
  ASSERT_FALSE(moved.empty());
  POINT at = PixelOf(0);
  int32_t ax = at.x, ay = at.y;
  // A corner that differs from point 0 on the screen in both directions.
  int32_t target = -1;
  // The corners have to differ in y as well, or the X lock would have nothing to hold back.
  for (int32_t i = 0; i < Level().NPoints() && target < 0; ++i)
  {
    ScreenPoint s = ScreenOfPoint(i);
    if (std::fabs(s.x - float(ax)) > 20 && std::fabs(s.y - float(ay)) > 20)
      target = i;
  }
  ASSERT_GE(target, 0);
  ScreenPoint t = ScreenOfPoint(target);
  std::vector<Vector3P> before = Positions();
  // Snapping makes the shift run from corner to corner, so dx is their distance in the model, and
  // the pixels by which press and release miss the corners do not count.
  float dx = Level().Point(target).Position().x - before[0].x;

  _driver.Command(ID_MODE_MOVE_PIN);
  _view->_view.axisLock = AxisLockX;
  Mouse(WM_RBUTTONDOWN, MK_RBUTTON, ax + 2, ay + 2);
  EXPECT_TRUE(CMorphek2View::_pinPicked) << "the press lies within the snap box of a corner";
  // The press was 2 pixels right of its corner and the release is 2 pixels left of the target, so
  // a shift taken from the raw pixels would be off by 4 in x.
  int32_t tx = int32_t(std::lround(t.x)) - 2, ty = int32_t(std::lround(t.y)) + 2;
  Mouse(WM_MOUSEMOVE, MK_RBUTTON, tx, ty);
  EXPECT_TRUE(_view->_snapValid);
  Mouse(WM_RBUTTONUP, 0, tx, ty);
  EXPECT_FALSE(CMorphek2View::_pinPicked);
  for (int32_t i = 0; i < Level().NPoints(); ++i)
  {
    bool selected = std::find(moved.begin(), moved.end(), i) != moved.end();
    Vector3P now = Level().Point(i).Position(), then = before[size_t(i)];
    EXPECT_NEAR(now.x, then.x + (selected ? dx : 0), 1e-4f) << i;
    EXPECT_NEAR(now.y, then.y, 1e-4f) << i << ": the X lock keeps y";
    EXPECT_NEAR(now.z, then.z, 1e-4f) << i;
  }
}

// The two points two triangles share, in order.
static std::vector<int32_t> SharedPoints(const ObjectData &level, int32_t f, int32_t g)
{
  // Each corner of one face is compared with each of the other, so two triangles with a common
  // edge give its two end points.
  std::vector<int32_t> shared;
  for (int32_t k = 0; k < level.Face(f).n; ++k)
    for (int32_t j = 0; j < level.Face(g).n; ++j)
      if (level.Face(f).vs[k].point == level.Face(g).vs[j].point) shared.push_back(level.Face(f).vs[k].point);
  // Sorted, so two lists can be compared whatever order the faces keep their corners in.
  std::sort(shared.begin(), shared.end());
  return shared;
}

TEST_F(ViewMouseTest, TurnEdgeClickTurnsTheDiagonalOfTheClickedSquare)
{
  // The cube's front face, touched and split into two selected triangles.
  _driver.Command(ID_MODE_TOUCH_FACES);
  ClickAt(SelectionCenter(Level(), false));
  ASSERT_EQ(Level().GetSelection()->NFaces(), 1);
  Level().Triangulate(false);
  // The history starts at the split square, as when such a model is opened.
  GComInt->Reset(GDocument->GetModel());
  // The split leaves both halves selected. Their indices are kept, because the same two faces are
  // looked at again after the edge is turned.
  std::vector<int32_t> selected;
  for (int32_t f = 0; f < Level().NFaces(); ++f)
    if (Level().GetSelection()->FaceSelected(f)) selected.push_back(f);
  ASSERT_EQ(selected.size(), 2u);
  // For a square a, b, c, d split along a-c this gives {a, c}; after the turn the same two faces
  // share {b, d}.
  std::vector<int32_t> before = SharedPoints(Level(), selected[0], selected[1]);
  ASSERT_EQ(before.size(), 2u);
  // The click at the middle of the diagonal.
  _view->UpdateMatrices();
  // The middle of the diagonal is also the middle of the square, as far from its outer edges as a
  // click inside can be.
  Vector3P middle = (Level().Point(before[0]).Position() + Level().Point(before[1]).Position()) * 0.5f;
  _driver.Command(ID_MODE_TURN_EDGE);
  ClickAt(middle);
  EXPECT_EQ(GComInt->GetLastActionName(), "Turn edge");
  std::vector<int32_t> after = SharedPoints(Level(), selected[0], selected[1]);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_NE(after, before) << "the other diagonal";

  // With no selected face there is no edge to turn: a beep and no step.
  Level().ClearSelection();
  int32_t steps = GComInt->GetStepCount(), beeps = Platform::WarningBeepCount();
  ClickAt(middle);
  EXPECT_EQ(GComInt->GetStepCount(), steps);
  EXPECT_EQ(Platform::WarningBeepCount(), beeps + 1);
  EXPECT_EQ(SharedPoints(Level(), selected[0], selected[1]), after);
}

// Every mode's cursor is the arrow, its hot spot at the tip, with a picture of the mode
// under its right side: a drawing of at least 10 x 10 pixels, not a one-line tag.
TEST(ViewCursors, EachIsTheArrowWithAPictureOfItsMode)
{
  for (int id : {IDCUR_DRAW_FACE, IDCUR_DRAG_SCALE, IDCUR_DRAG_ROTATE, IDCUR_OUTSIDE_IMAGE, IDCUR_CYLINDER, IDCUR_MOVE_PIN,
                 IDCUR_INSIDE_IMAGE, IDCUR_ZOOM, IDCUR_DRAG_SHIFT, IDCUR_SELECT_OBJECT, IDCUR_SELECT_FACES,
                 IDCUR_SELECT_VERTICES, IDCUR_LASSO_OBJECT, IDCUR_LASSO_FACES, IDCUR_LASSO_VERTICES, IDCUR_TOUCH_FACES,
                 IDCUR_PAINT, IDCUR_TURN_EDGE, IDCUR_SELECT_POLYGONS})
  {
    SCOPED_TRACE(id);
    // A cursor from LoadCursorA is shared and is not destroyed here, unlike the bitmaps that
    // GetIconInfo makes.
    HCURSOR cursor = ::LoadCursorA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id));
    ASSERT_NE(cursor, nullptr);
    ICONINFO info = {};
    ASSERT_TRUE(::GetIconInfo(cursor, &info));
    EXPECT_EQ(info.xHotspot, 0u);
    EXPECT_EQ(info.yHotspot, 0u);
    // A black and white cursor: the mask above the picture, 32 x 64.
    BITMAP mask = {};
    ::GetObjectA(info.hbmMask, sizeof mask, &mask);
    EXPECT_EQ(mask.bmWidth, 32);
    EXPECT_EQ(mask.bmHeight, 64);
    // GetPixel needs a device context with the bitmap selected into it. The old object goes back
    // in before the clean-up, since a bitmap cannot be deleted while it is selected.
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, info.hbmMask);
    // The box starts inside out, so a mask without a drawn pixel gives a width of -1 - 32 + 1 =
    // -32 and fails the checks below.
    int left = 32, right = -1, top = 32, bottom = -1;
    // The scan starts at 14 in both directions, to look at the picture and not at the arrow's tip,
    // and ends at row 31, the last of the upper half, where a black pixel covers the screen.
    for (int y = 14; y < 32; ++y)
      for (int x = 14; x < 32; ++x)
        if (::GetPixel(dc, x, y) == RGB(0, 0, 0))  // drawn, not see-through
        {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    // The caller has to delete the bitmaps of GetIconInfo. A black and white cursor has no colour
    // bitmap, hence the test.
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    // Both ends count: drawn pixels from 16 to 27 make a width of 12.
    EXPECT_GE(right - left + 1, 10);
    EXPECT_GE(bottom - top + 1, 10);
  }
}
