#pragma once
// The fixture of the tests that drive a view with the mouse: the editor running with the
// cube model open (at the first tick, as a command line's file), its first view looking
// from the front at the whole cube, the transform steps off, and helpers that send mouse
// messages and read the selection.
// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "base/tests/support/testFiles.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "document/drawing/polyline.hpp"
#include "document/view/viewMath.hpp"
#include "model/lodObject.hpp"
#include "model/objectData.hpp"

#include "shell/app/options.hpp"
#include "shell/res/resource.h"
#include "shell/tests/editorFixture.hpp"
#include "shell/tests/editorTestSupport.hpp"
#include "shell/view/morphek2View.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

inline std::string CubePath() { return EditorTests::WindowsPath(TestDataPath("models/cube.p3d")); }

class CubeViewTest : public EditorFrameTest
{
protected:
  CMorphek2View *_view = nullptr;
  std::vector<int32_t> _initialSelection;

  void SetUp() override
  {
    EditorFrameTest::SetUp();
    theApp._cmdLine = ("\"" + CubePath() + "\"").c_str();
    Start();
    // The command line's file opens at the first tick.
    _clock.Advance(1000);
    _driver.Pump();
    ASSERT_NE(GDocument, nullptr);
    ASSERT_NE(GMainFrame, nullptr);
    ASSERT_GE(Level().NPoints(), 8);
    for (CView *view : GDocument->GetViews())
      if ((_view = dynamic_cast<CMorphek2View *>(view)))
        break;
    ASSERT_NE(_view, nullptr);
    // A front view of the cube: flat, screen x along model x, screen y against model y.
    _view->OnViewDirection(ViewFront);
    _view->OnZoomToDrawing();
    _view->UpdateMatrices();
    ASSERT_GT(_view->_view.width, 100);
    ASSERT_GT(_view->_view.height, 100);
    for (int32_t id : {1012, 1013, 1014})
      GOptions->SetString("0", id, false);
    _initialSelection = Selected();
    CMorphek2View::_rubberBand = false;
    CMorphek2View::_pressKeys = 0;
    CMorphek2View::_pinPicked = false;
    CMorphek2View::_guideDrag = CMorphek2View::GuideDrag{0, -1, -1};
  }
  void TearDown() override
  {
    PolylineClear();
    EditorFrameTest::TearDown();
  }

  static ObjectData &Level() { return *GDocument->GetModel()->Active(); }
  // Sends a mouse message with key flags to the view at a client point.
  void Mouse(UINT message, UINT flags, int32_t x, int32_t y)
  {
    _view->SendMessage(message, flags, MAKELPARAM(x, y));
  }
  ScreenPoint ScreenOf(const Vector3P &p) const { return _view->_matrices.Project(p); }
  ScreenPoint ScreenOfPoint(int32_t i) const { return ScreenOf(Level().Point(i).Position()); }
  // The points whose projection lies in the rectangle.
  std::vector<int32_t> PointsIn(int32_t left, int32_t top, int32_t right, int32_t bottom) const
  {
    std::vector<int32_t> inside;
    for (int32_t i = 0; i < Level().NPoints(); ++i)
    {
      ScreenPoint s = ScreenOfPoint(i);
      if (s.x >= left && s.x <= right && s.y >= top && s.y <= bottom)
        inside.push_back(i);
    }
    return inside;
  }
  std::vector<int32_t> Selected() const
  {
    std::vector<int32_t> on;
    for (int32_t i = 0; i < Level().NPoints(); ++i)
      if (Level().GetSelection()->PointSelected(i))
        on.push_back(i);
    return on;
  }
  void DragLeft(int32_t x0, int32_t y0, int32_t x1, int32_t y1, UINT keys = 0)
  {
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON | keys, x0, y0);
    Mouse(WM_MOUSEMOVE, MK_LBUTTON | keys, x1, y1);
    Mouse(WM_LBUTTONUP, keys, x1, y1);
  }
  // A rectangle over the whole client (off the snapping reach of the edges, where a press
  // would drag a new guide line): every point is selected.
  void SelectAll()
  {
    _driver.Command(ID_MODE_SELECT_VERTICES);
    DragLeft(5, 5, _view->_view.width - 6, _view->_view.height - 6);
    ASSERT_EQ(int32_t(Selected().size()), Level().NPoints());
  }
  // The window pixel of a point.
  POINT PixelOf(int32_t i) const
  {
    ScreenPoint s = ScreenOfPoint(i);
    return POINT{LONG(std::lround(s.x)), LONG(std::lround(s.y))};
  }
  // A rectangle of a few pixels round the point's pixel in Select vertices mode: the
  // points there (the front and back corner in a flat view) are the selection.
  std::vector<int32_t> SelectAroundPoint(int32_t i)
  {
    _driver.Command(ID_MODE_SELECT_VERTICES);
    POINT p = PixelOf(i);
    DragLeft(p.x - 3, p.y - 3, p.x + 3, p.y + 3);
    return Selected();
  }
};
