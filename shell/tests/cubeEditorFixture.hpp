#pragma once
// The editor tests on the cube model: the editor started with testdata/models/cube.p3d
// open, its first view active and looking from the front at the whole cube, nothing
// selected; the editing tools' stand-ins and the watched step are dropped at the end (the
// tools the editor fills at start-up stay).
// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "base/tests/support/testFiles.hpp"
#include "document/doc/editingTools.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "model/lodObject.hpp"
#include "model/objectData.hpp"

#include "shell/tests/editorFixture.hpp"
#include "shell/tests/editorTestSupport.hpp"
#include "shell/view/morphek2View.hpp"

namespace EditorTests
{
// The editor with nothing selected in the active level, drawn again, saved as the picture.
inline void ShootEditor(TestDriver &driver, const char *file)
{
  GDocument->GetModel()->Active()->GetSelection()->Clear();
  GDocument->RefreshViews(nullptr, 1);
  driver.Pump();
  ::RedrawWindow(GMainFrame->_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  driver.Pump();
  RECT shot;
  ::GetWindowRect(GMainFrame->_hWnd, &shot);
  EXPECT_TRUE(SaveScreenShot(shot, file));
}
} // namespace EditorTests

class CubeFrontViewTest : public EditorFrameTest
{
protected:
  CMorphek2View *_view = nullptr;

  void SetUp() override
  {
    EditorFrameTest::SetUp();
    theApp._cmdLine = ("\"" + EditorTests::WindowsPath(TestDataPath("models/cube.p3d")) + "\"").c_str();
    Start();
    _clock.Advance(1000);
    _driver.Pump();
    ASSERT_NE(GDocument, nullptr);
    for (CView *view : GDocument->GetViews())
      if ((_view = dynamic_cast<CMorphek2View *>(view)))
        break;
    ASSERT_NE(_view, nullptr);
    _view->SetFocus();
    _view->OnViewDirection(ViewFront);
    _view->OnZoomToDrawing();
    _view->UpdateMatrices();
    _driver.Pump();
    ASSERT_EQ(CMorphek2View::GetActiveView(), _view);
    Level().ClearSelection();
  }
  void TearDown() override
  {
    // The entries as the editor fills them at start-up, for the tests after this one.
    GetEditingTools() = IEditingTools();
    InstallEditorTools();
    EditorTests::ForgetStep();
    EditorFrameTest::TearDown();
  }
  static ObjectData &Level() { return *GDocument->GetModel()->Active(); }
  void ShootFrame(const char *file) { EditorTests::ShootEditor(_driver, file); }
};
