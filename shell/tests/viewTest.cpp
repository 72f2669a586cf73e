// The editor's views under Wine, driven inside the test program: four views drawing the
// open model into their back buffers, the wheel, the zoom and axis-lock commands acting
// on the focused view, a new view copying the active one, the view directions, and
// steering with Alt. Writes a screenshot of the editor with a model in four views.
// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "base/tests/support/testFiles.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "model/lodObject.hpp"
#include "model/objectData.hpp"
#include "shell/view/morphek2View.hpp"

#include "shell/app/config.hpp"
#include "shell/app/morphek2App.hpp"
#include "shell/frame/mainFrame.hpp"
#include "shell/res/resource.h"
#include "shell/tests/editorFixture.hpp"
#include "classlib/cmdUI.hpp"
#include "classlib/docTemplate.hpp"
#include "classlib/testDriver.hpp"
#include "classlib/testSeams.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using EditorTests::SetKey;
using EditorTests::WindowsPath;

// The pixels of a bitmap, 0x00RRGGBB each, top row first.
std::vector<uint32_t> ReadPixels(HBITMAP bitmap, int width, int height)
{
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  BITMAPINFOHEADER info = {sizeof info, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  HDC screen = ::GetDC(nullptr);
  int rows = ::GetDIBits(screen, bitmap, 0, UINT(height), pixels.data(), reinterpret_cast<BITMAPINFO *>(&info),
                         DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  if (rows != height)
    pixels.clear();
  for (uint32_t &p : pixels)
    p &= 0xFFFFFF;
  return pixels;
}

size_t CountColour(const std::vector<uint32_t> &pixels, uint32_t rgb)
{
  size_t n = 0;
  for (uint32_t p : pixels)
    n += p == rgb;
  return n;
}

constexpr uint32_t SelectedWire = 0xFF0000; // red, as 0x00RRGGBB
} // namespace

class ViewTest : public EditorFrameTest
{
protected:
  // Starts the editor with the cube open.
  CMainFrame &StartWithModel()
  {
    Start();
    theApp._pendingFile = WindowsPath(TestDataPath("models/cube.p3d")).c_str();
    _clock.Advance(1000);
    _driver.Pump();
    EXPECT_EQ(std::string(GDocument->GetTitle()), "cube.p3d");
    return *GMainFrame;
  }
  CMainFrame &StartInFourViews()
  {
    CMainFrame &frame = StartWithModel();
    _driver.Command(ID_VIEW_FOUR_VIEWS);
    _driver.Pump();
    return frame;
  }
  CMorphek2View *Pane(int row, int column)
  {
    return dynamic_cast<CMorphek2View *>(GMainFrame->_splitter.GetPane(row, column));
  }
  void Focus(CMorphek2View *view)
  {
    view->SetFocus();
    _driver.Pump();
    ASSERT_EQ(CMorphek2View::GetActiveView(), view);
  }
  // What the update handlers of the command say on the frame's routing.
  CProbeCmdUI Probe(UINT id)
  {
    CProbeCmdUI ui;
    ui._id = id;
    ui.DoUpdate(GMainFrame, false);
    return ui;
  }
};

TEST_F(ViewTest, FourViewsDrawTheModelFromTheirDirections)
{
  CMainFrame &frame = StartInFourViews();
  struct Expect
  {
    int row, column;
    const char *name;
    bool perspective;
  };
  const Expect panes[] = {
      {0, 0, "Front", false}, {0, 1, "Left", false}, {1, 0, "Top", false}, {1, 1, "3D Preview", true}};
  // A refresh marks every view for drawing; with hint 1 they draw at once.
  GDocument->RefreshViews();
  for (const Expect &e : panes)
    EXPECT_TRUE(Pane(e.row, e.column)->_redraw) << e.name;
  // Every face selected: the wires are drawn red, a colour nothing else of a view has.
  GDocument->GetModel()->Active()->GetSelection()->SelectAll();
  GDocument->RefreshViews(nullptr, 1);
  for (const Expect &e : panes)
    EXPECT_FALSE(Pane(e.row, e.column)->_redraw) << e.name << " was drawn before the refresh returned";
  _driver.Pump();
  for (const Expect &e : panes)
  {
    CMorphek2View *view = Pane(e.row, e.column);
    ASSERT_NE(view, nullptr) << e.name;
    EXPECT_EQ(view->_viewName, e.name);
    EXPECT_EQ(view->_view.perspective, e.perspective) << e.name;
    view->UpdateWindow();
    ASSERT_NE(view->_backBuffer, nullptr) << e.name << " has drawn its back buffer";
    EXPECT_FALSE(view->_redraw) << e.name;
    std::vector<uint32_t> pixels = ReadPixels(view->_backBuffer, view->_bufferWidth, view->_bufferHeight);
    ASSERT_FALSE(pixels.empty());
    EXPECT_GT(CountColour(pixels, SelectedWire), 20u) << e.name << " shows the cube's wires";
    EXPECT_GT(CountColour(pixels, 0x808080), 20u) << e.name << " shows the grid";
  }

  // The active view is framed in black, the others in the background colour.
  CMorphek2View *active = CMorphek2View::GetActiveView(), *other = Pane(1, 1) == active ? Pane(0, 0) : Pane(1, 1);
  ASSERT_NE(active, nullptr);
  for (CMorphek2View *view : {active, other})
  {
    ::RedrawWindow(view->_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = ::GetDC(view->_hWnd);
    COLORREF corner = ::GetPixel(dc, 1, 1);
    ::ReleaseDC(view->_hWnd, dc);
    EXPECT_EQ(corner, view == active ? RGB(0, 0, 0) : RGB(255, 255, 255)) << view->_viewName;
  }

  // Unselected again, for the picture: black wires on the white background.
  GDocument->GetModel()->Active()->GetSelection()->Clear();
  GDocument->RefreshViews(nullptr, 1);
  _driver.Pump();
  ::RedrawWindow(frame._hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  _driver.Pump();
  RECT shot;
  ::GetWindowRect(frame._hWnd, &shot);
  EXPECT_TRUE(SaveScreenShot(shot, "shell_views.bmp"));
}

TEST_F(ViewTest, TheWheelZoomsTheViewUnderItOnly)
{
  StartInFourViews();
  CMorphek2View *front = Pane(0, 0), *projected = Pane(1, 1), *top = Pane(1, 0);
  float distance = projected->_view.distance, zoom = front->_view.zoom, topZoom = top->_view.zoom;
  projected->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  EXPECT_FLOAT_EQ(projected->_view.distance, distance + 1.2f);
  front->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  EXPECT_FLOAT_EQ(front->_view.zoom, zoom * 0.88f);
  EXPECT_EQ(top->_view.zoom, topZoom) << "the other views keep their cameras";
  EXPECT_TRUE(front->_redraw);
}

// Zoom to Drawing in the 3D view brings the screen box of the model to the client's
// centre and keeps the camera's distance; Zoom to Selection with the selection behind
// the camera changes nothing; Zoom In takes a fifth of the distance off, however near.
TEST_F(ViewTest, ZoomToDrawingCentresTheModelInThe3DViewAndZoomInTakesAFifth)
{
  CMainFrame &frame = StartInFourViews();
  CMorphek2View *projected = Pane(1, 1);
  ASSERT_TRUE(projected->_view.perspective);
  const ObjectData &level = *GDocument->GetModel()->Active();
  // The box of the points in front of the camera, in window pixels.
  auto box = [&](const ViewCamera &camera, float &left, float &top, float &right, float &bottom) {
    ViewMatrices m;
    m.Update(camera);
    left = top = 1e9f, right = bottom = -1e9f;
    int32_t seen = 0;
    for (int32_t i = 0; i < level.NPoints(); ++i)
    {
      ScreenPoint s = m.Project(level.Point(i));
      if (!s.InFrontOfCamera())
        continue;
      ++seen;
      left = std::min(left, s.x), right = std::max(right, s.x);
      top = std::min(top, s.y), bottom = std::max(bottom, s.y);
    }
    return seen;
  };
  // Looking past the model, which sits off in a corner.
  projected->_view.distance = 30;
  projected->_view.target = G3dVector{-9, -6, 0, 1};
  Focus(projected);
  float left, top, right, bottom;
  ASSERT_EQ(box(projected->_view, left, top, right, bottom), level.NPoints());
  _driver.Command(ID_VIEW_ZOOM_DRAWING);
  _driver.Pump();
  EXPECT_EQ(projected->_view.distance, 30) << "the 3D view keeps its distance";
  ASSERT_EQ(box(projected->_view, left, top, right, bottom), level.NPoints());
  const float width = float(projected->_view.width), height = float(projected->_view.height);
  EXPECT_NEAR((left + right) / 2, width / 2, width * 0.03f) << "the box's centre at the client's centre";
  EXPECT_NEAR((top + bottom) / 2, height / 2, height * 0.03f);
  ::RedrawWindow(frame._hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  _driver.Pump();
  RECT shot;
  ::GetWindowRect(frame._hWnd, &shot);
  EXPECT_TRUE(SaveScreenShot(shot, "shell_zoom_drawing_3d.bmp"));

  // The whole model behind the camera: Zoom to Selection leaves the camera as it is.
  GDocument->GetModel()->Active()->GetSelection()->SelectAll();
  ViewMatrices m;
  m.Update(projected->_view);
  Vector3P looked = m.ScreenToModel(width / 2, height / 2, &level.Point(0).Position()) + m.forward * 60.0f;
  projected->_view.target = G3dVector{-looked.x, -looked.z, looked.y, 1};
  ASSERT_EQ(box(projected->_view, left, top, right, bottom), 0) << "nothing in front";
  const ViewCamera before = projected->_view;
  _driver.Command(ID_VIEW_ZOOM_SELECTION);
  EXPECT_EQ(projected->_view.target.x, before.target.x);
  EXPECT_EQ(projected->_view.target.y, before.target.y);
  EXPECT_EQ(projected->_view.target.z, before.target.z);
  EXPECT_EQ(projected->_view.distance, before.distance);
  GDocument->GetModel()->Active()->GetSelection()->Clear();

  projected->_view.distance = 0.6f;
  _driver.Command(33080);
  EXPECT_FLOAT_EQ(projected->_view.distance, 0.48f) << "Zoom In has no floor";
}

TEST_F(ViewTest, ZoomInAndTheAxisLockCheckFollowTheFocusedView)
{
  StartInFourViews();
  CMorphek2View *front = Pane(0, 0), *left = Pane(0, 1), *projected = Pane(1, 1);
  float frontZoom = front->_view.zoom, leftZoom = left->_view.zoom, distance = projected->_view.distance;
  Focus(left);
  _driver.Command(33080);
  EXPECT_FLOAT_EQ(left->_view.zoom, leftZoom * 1.1f);
  EXPECT_EQ(front->_view.zoom, frontZoom);
  EXPECT_EQ(projected->_view.distance, distance);
  Focus(projected);
  _driver.Command(33081);
  EXPECT_FLOAT_EQ(projected->_view.distance, distance * 1.2f);
  // The short-cuts of the frame reach the focused view.
  _driver.Key(projected->_hWnd, VK_ADD);
  EXPECT_FLOAT_EQ(projected->_view.distance, distance * 1.2f * 0.8f);
  EXPECT_EQ(left->_view.zoom, leftZoom * 1.1f);

  // A view that loses the focus drops an unfinished polyline.
  PolylinePush(CanvasPoint{10, 10}, -1);
  PolylinePush(CanvasPoint{20, 10}, -1);
  projected->_redraw = false;
  left->SetFocus();
  EXPECT_EQ(PolylineCount(), 0);
  EXPECT_TRUE(projected->_redraw) << "the view shows the polyline gone";
  _driver.Pump();
  Focus(projected);

  // An arrow key pans by 16 pixels a step, 16 times more with Ctrl.
  ViewCamera expected = projected->_view;
  CameraPan(expected, 16, 0);
  projected->SendMessage(WM_KEYDOWN, VK_LEFT, 1);
  EXPECT_FLOAT_EQ(projected->_view.target.x, expected.target.x);
  EXPECT_FLOAT_EQ(projected->_view.target.y, expected.target.y);
  EXPECT_FLOAT_EQ(projected->_view.target.z, expected.target.z);

  // The X lock in the front view, the plane in the left one.
  Focus(front);
  _driver.Command(32799);
  EXPECT_EQ(front->_view.axisLock, 1);
  EXPECT_EQ(Probe(32799)._check, 1);
  EXPECT_EQ(Probe(32797)._check, 0);
  Focus(left);
  EXPECT_EQ(Probe(32799)._check, 0) << "the check follows the focused view";
  EXPECT_EQ(Probe(32797)._check, 1);
  // The single-axis toggle returns to the plane; Z in a flat view is the zoom tool.
  Focus(front);
  _driver.Command(32804);
  EXPECT_EQ(front->_view.axisLock, 3);
  _driver.Command(32806);
  EXPECT_EQ(front->_view.axisLock, 3);
  EXPECT_EQ(GMainFrame->_mode, EditModes::Zoom);
  Focus(projected);
  _driver.Command(32806);
  EXPECT_EQ(projected->_view.axisLock, 4);
  _driver.Command(32806);
  EXPECT_EQ(projected->_view.axisLock, 7) << "back to the projected view's plane";
  EXPECT_FALSE(Probe(33252)._enabled) << "wires in solid only with filled faces";
  _driver.Command(32857);
  EXPECT_TRUE(projected->_solidFill);
  EXPECT_TRUE(Probe(33252)._enabled);
  EXPECT_FALSE(Probe(33078)._enabled) << "zoom to selection needs a selection";
}

TEST_F(ViewTest, ANewViewCopiesTheActiveViewsCameraAndSwitches)
{
  CMainFrame &frame = StartWithModel();
  CMorphek2View *first = Pane(0, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(CMorphek2View::GetActiveView(), first) << "the first view is the active view";
  first->_view.distance = 33;
  first->_view.azimuth = 1.0f;
  first->_grid = false;
  first->_guides.Set(40, 1, GuideLines::Vertical);
  RECT client;
  frame._splitter.GetClientRect(&client);
  ASSERT_TRUE(frame._splitter.SplitColumn(client.right / 2));
  _driver.Pump();
  CMorphek2View *second = Pane(0, 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->_view.distance, 33);
  EXPECT_EQ(second->_view.azimuth, 1.0f);
  EXPECT_FALSE(second->_grid);
  EXPECT_EQ(second->_guides._x[1], 40);
  EXPECT_EQ(second->_selRect.right, 0);

  // A resized view makes its back buffer anew at the new size.
  second->UpdateWindow();
  ASSERT_NE(second->_backBuffer, nullptr);
  RECT rect;
  ::GetWindowRect(second->_hWnd, &rect);
  ::SetWindowPos(second->_hWnd, nullptr, 0, 0, rect.right - rect.left - 20, rect.bottom - rect.top,
                 SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(second->_backBuffer, nullptr);
  RECT resized;
  second->GetClientRect(&resized);
  EXPECT_EQ(second->_view.width, resized.right);
  second->UpdateWindow();
  EXPECT_EQ(second->_bufferWidth, resized.right);

  // Closing the active pane hands the active view to the other one.
  Focus(second);
  frame._splitter.DeleteColumn(1);
  _driver.Pump();
  EXPECT_EQ(CMorphek2View::GetActiveView(), first);
  EXPECT_EQ(frame.GetActiveView(), first) << "the frame's commands reach the remaining view";
}

TEST_F(ViewTest, ViewDirectionsSetTheNameProjectionAndCulling)
{
  StartWithModel();
  CMorphek2View *view = Pane(0, 0);
  Focus(view);
  EXPECT_TRUE(view->_view.faceCulling);
  _driver.Command(ID_VIEW_TOP);
  EXPECT_EQ(view->_viewName, "Top");
  EXPECT_FALSE(view->_view.perspective);
  EXPECT_FALSE(view->_view.faceCulling) << "the flat directions draw back faces";
  EXPECT_EQ(view->_view.elevation, 0);
  _driver.Command(33170);
  EXPECT_EQ(view->_viewName, "Bottom");
  EXPECT_FLOAT_EQ(view->_view.elevation, 3.14159265f);
  _driver.Command(ID_VIEW_PROJECTED);
  EXPECT_EQ(view->_viewName, "3D Preview");
  EXPECT_TRUE(view->_view.perspective);
  EXPECT_FALSE(view->_view.faceCulling) << "the projected view keeps the culling switch";
  EXPECT_EQ(view->_view.axisLock, 7);

  // Zoom to Drawing frames the cube in a flat view: its box fills 0.8 of the client.
  _driver.Command(ID_VIEW_FRONT);
  view->UpdateMatrices();
  _driver.Command(ID_VIEW_ZOOM_DRAWING);
  view->UpdateMatrices();
  const ObjectData &level = *GDocument->GetModel()->Active();
  float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
  for (int32_t i = 0; i < level.NPoints(); ++i)
  {
    ScreenPoint p = view->_matrices.Project(level.Point(i).Position());
    left = std::min(left, p.x), right = std::max(right, p.x);
    top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  }
  float fill = std::max((right - left) / float(view->_view.width), (bottom - top) / float(view->_view.height));
  EXPECT_NEAR(fill, 0.8f, 0.02f);
  EXPECT_NEAR((left + right) / 2, view->_view.width / 2.0f, 1.0f);

  // Look at face without a selected face leaves the camera; Look At Pin looks at the pin.
  float azimuth = view->_view.azimuth, elevation = view->_view.elevation;
  _driver.Command(ID_VIEW_LOOK_AT_FACE);
  EXPECT_EQ(view->_view.azimuth, azimuth);
  EXPECT_EQ(view->_view.elevation, elevation);
  GDocument->_pin[0] = 1, GDocument->_pin[1] = 2, GDocument->_pin[2] = 3;
  _driver.Command(ID_VIEW_LOOK_AT_PIN);
  EXPECT_EQ(view->_view.target.x, -1);
  EXPECT_EQ(view->_view.target.y, -3);
  EXPECT_EQ(view->_view.target.z, 2);
}

TEST_F(ViewTest, AltRightDragTurnsAFlatViewIntoAUserViewOrPansWhenLocked)
{
  StartWithModel();
  ASSERT_TRUE(GConfig->SetString("1", 1028, false)) << "tablet support: the cursor is not warped back";
  CMorphek2View *view = Pane(0, 0);
  Focus(view);
  _driver.Command(ID_VIEW_FRONT);
  EXPECT_TRUE(view->_view.lockRotation) << "the flat directions lock the rotation";
  _driver.Command(32802);
  EXPECT_FALSE(view->_view.lockRotation);
  EXPECT_EQ(Probe(32802)._check, 0);
  float azimuth = view->_view.azimuth;
  G3dVector target = view->_view.target;

  POINT start{300, 300};
  SetKey(VK_MENU, true);
  EXPECT_FALSE(view->SteerPress(MK_LBUTTON | MK_SHIFT, start)) << "Alt with Shift is not steering";
  ASSERT_TRUE(view->SteerPress(MK_RBUTTON, start));
  SetKey(VK_MENU, false);
  EXPECT_EQ(::GetCapture(), view->_hWnd);
  EXPECT_TRUE(CMorphek2View::IsSteering());
  view->SteerMoveTo(MK_RBUTTON, POINT{start.x + 40, start.y});
  EXPECT_NEAR(view->_view.azimuth, azimuth + 40 * 0.25f * 3.14159265f / 180, 1e-5);
  EXPECT_EQ(view->_viewName, "User view");
  view->SteerMoveTo(MK_RBUTTON, POINT{start.x + 50, start.y});
  EXPECT_NEAR(view->_view.azimuth, azimuth + 50 * 0.25f * 3.14159265f / 180, 1e-5)
      << "with tablet support the anchor follows the cursor";
  EXPECT_TRUE(view->SteerRelease(true)) << "the left button is still down";
  EXPECT_EQ(::GetCapture(), view->_hWnd);
  EXPECT_TRUE(view->SteerRelease(false));
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_FALSE(view->SteerMove(MK_RBUTTON)) << "steering ended with the release";
  EXPECT_FALSE(view->SteerRelease(false));

  // With the rotation locked the same drag pans; without tablet support the cursor goes
  // back to the anchor and moves are skipped until it arrives there.
  GConfig->SetString("", 1028, false);
  _driver.Command(ID_VIEW_FRONT);
  EXPECT_TRUE(view->_view.lockRotation);
  EXPECT_EQ(Probe(32802)._check, 1);
  azimuth = view->_view.azimuth;
  SetKey(VK_MENU, true);
  ASSERT_TRUE(view->SteerPress(MK_RBUTTON, start));
  SetKey(VK_MENU, false);
  view->SteerMoveTo(MK_RBUTTON, POINT{start.x + 40, start.y});
  EXPECT_EQ(view->_view.azimuth, azimuth);
  EXPECT_NE(view->_view.target.x, target.x);
  EXPECT_EQ(view->_viewName, "Front");
  G3dVector panned = view->_view.target;
  view->SteerMoveTo(MK_RBUTTON, POINT{start.x + 45, start.y});
  EXPECT_EQ(view->_view.target.x, panned.x) << "a warp is pending";
  view->SteerMoveTo(MK_RBUTTON, start);
  view->SteerMoveTo(MK_RBUTTON, POINT{start.x + 10, start.y});
  EXPECT_NE(view->_view.target.x, panned.x) << "the cursor arrived: moves count again";

  // Both buttons dolly: the zoom of a flat view.
  float zoom = view->_view.zoom;
  view->SteerMoveTo(MK_RBUTTON | MK_LBUTTON, start);
  view->SteerMoveTo(MK_RBUTTON | MK_LBUTTON, POINT{start.x, start.y + 10});
  EXPECT_FLOAT_EQ(view->_view.zoom, zoom * 0.9f);
  EXPECT_TRUE(view->SteerRelease(false));
}

TEST_F(ViewTest, PrintsTheFocusedViewThroughItsDrawing)
{
  StartWithModel();
  Focus(Pane(0, 0));
  char folder[MAX_PATH];
  ASSERT_GT(::GetTempPathA(MAX_PATH, folder), 0u);
  std::string output = std::string(folder) + "vx_view_print.emf";
  ::DeleteFileA(output.c_str());
  _answers.AnswerPrintDialog(output.c_str());
  _driver.Command(57607);
  EXPECT_GT(EditorTests::ReadFile(output).size(), 10000u) << "the page holds the view's picture";
  ::DeleteFileA(output.c_str());
}
