// The tools' value dialogs in the running editor under Wine, on the cube: Move from the
// Edit menu previewed by the manual clock's ticks (the points back after each preview),
// then applied as one "Transform Points" step; Scale starting from its own values.
// Leaves shell_transform_dialog.bmp, a picture of the dialog.
// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "base/tests/support/testFiles.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/editingTools.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "model/lodObject.hpp"

#include "shell/res/resource.h"
#include "shell/tests/editorFixture.hpp"
#include "shell/tests/editorTestSupport.hpp"
#include "shell/tools/toolDialogs.hpp"
#include "shell/tools/transformDlg.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::string Text(HWND dialog, int id)
{
  char text[128] = {};
  ::GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}
} // namespace

class ToolDialogsTest : public EditorFrameTest
{
protected:
  void SetUp() override
  {
    EditorFrameTest::SetUp();
    InstallToolDialogs();
    theApp._cmdLine = ("\"" + EditorTests::WindowsPath(TestDataPath("models/cube.p3d")) + "\"").c_str();
    Start();
    _clock.Advance(1000);
    _driver.Pump();
    ASSERT_NE(GDocument, nullptr);
    Level().ClearSelection();
    _answers._showUnscriptedDialogs = true;
  }
  void TearDown() override
  {
    EditorTests::ForgetStep();
    EditorFrameTest::TearDown();
  }
  static ObjectData &Level() { return *GDocument->GetModel()->Active(); }
  static std::vector<Vector3P> Points()
  {
    std::vector<Vector3P> points;
    for (int32_t i = 0; i < Level().NPoints(); ++i) points.push_back(Level().Point(i));
    return points;
  }
};

TEST_F(ToolDialogsTest, MoveIsPreviewedAtTheSecondTickAndAppliedAsOneStep)
{
  Level().GetSelection()->SetPointWeight(0, 255);
  std::vector<Vector3P> before = Points();
  int32_t steps = GComInt->GetStepCount();
  std::string caption, selectedOnly;
  std::vector<int> countdown;
  std::vector<int32_t> previews;
  bool pointsBack = true;
  EditorTests::WhenUp([&] {
    CTransformDlg *dialog = CTransformDlg::Current();
    if (!dialog) return false;
    HWND window = dialog->_hWnd;
    char text[64] = {};
    ::GetWindowTextA(window, text, sizeof text);
    caption = text;
    selectedOnly = ::IsDlgButtonChecked(window, IDC_TRANSFORM_SELECTED_ONLY) == BST_CHECKED ? "on" : "off";
    ::SetDlgItemTextA(window, IDC_TRANSFORM_X, "1,5");
    countdown.push_back(dialog->GetCountdown());
    _clock.Advance(CTransformDlg::PreviewPeriodMs);
    countdown.push_back(dialog->GetCountdown());
    previews.push_back(dialog->_previews);
    _clock.Advance(CTransformDlg::PreviewPeriodMs);
    countdown.push_back(dialog->GetCountdown());
    previews.push_back(dialog->_previews);
    pointsBack = Points()[0] == before[0];
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // Paints only (a timer message would run the step again), then time for the display.
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT)) ::DispatchMessageA(&message);
    ::GdiFlush();
    ::Sleep(100);
    RECT shot;
    ::GetWindowRect(window, &shot);
    EXPECT_TRUE(SaveScreenShot(shot, "shell_transform_dialog.bmp"));
    ::SendMessageA(::GetDlgItem(window, IDOK), BM_CLICK, 0, 0);
    return true;
  });
  _driver.Command(ID_TRANSFORM_MOVE);
  EXPECT_EQ(caption, "Move Points");
  EXPECT_EQ(selectedOnly, "on") << "the first values of Move";
  EXPECT_EQ(countdown, (std::vector<int>{PreviewCountdown::JustEdited, PreviewCountdown::Armed, PreviewCountdown::Done}));
  EXPECT_EQ(previews, (std::vector<int32_t>{0, 1})) << "the preview follows at the second tick";
  EXPECT_TRUE(pointsBack) << "the preview puts the points back";
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Transform Points");
  EXPECT_FLOAT_EQ(Points()[0].x, before[0].x + 1.5f);
  EXPECT_EQ(Points()[1], before[1]) << "not selected";

  // The next Move starts from the values of this one; Scale from its own.
  std::string x, scaleX;
  EditorTests::WhenUp([&] {
    CTransformDlg *dialog = CTransformDlg::Current();
    if (!dialog) return false;
    (x.empty() ? x : scaleX) = Text(dialog->_hWnd, IDC_TRANSFORM_X);
    ::SendMessageA(::GetDlgItem(dialog->_hWnd, IDCANCEL), BM_CLICK, 0, 0);
    return true;
  });
  _driver.Command(ID_TRANSFORM_MOVE);
  EditorTests::WhenUp([&] {
    CTransformDlg *dialog = CTransformDlg::Current();
    if (!dialog) return false;
    scaleX = Text(dialog->_hWnd, IDC_TRANSFORM_X);
    ::SendMessageA(::GetDlgItem(dialog->_hWnd, IDCANCEL), BM_CLICK, 0, 0);
    return true;
  });
  _driver.Command(ID_TRANSFORM_SCALE);
  EXPECT_EQ(x, "1.5");
  EXPECT_EQ(scaleX, "1");
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1) << "cancelled";
}
