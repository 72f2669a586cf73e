// Long operations in the running editor under Wine, on a model of about 1e5 faces: each
// one held at the text it shows until the busy watchdog's progress window is up with that
// text, then (where the operation lets the user stop) stopped through the window's Stop
// button; a stopped operation leaves the model as it was and no step in the history.
// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "base/tests/support/testFiles.hpp"
#include "document/commands/comInt.hpp"
#include "formats/export3ds.hpp"
#include "formats/import3ds.hpp"
#include "model/lodObject.hpp"
#include "model/objectData.hpp"

#include "shell/app/morphek2App.hpp"
#include "shell/res/resource.h"
#include "shell/tests/cubeEditorFixture.hpp"
#include "shell/tests/editorTestSupport.hpp"

#include <gtest/gtest.h>

#include "classlib/testDriver.hpp"

#include <deque>
#include <filesystem>
#include <sstream>
#include <string>

namespace
{
using EditorTests::WindowsPath;

// A grid of n x n quads, every point selected.
void Grid(ObjectData &level, int32_t n, bool triangles)
{
  level = ObjectData();
  int32_t first = level.ReservePoints((n + 1) * (n + 1));
  for (int32_t y = 0; y <= n; ++y)
    for (int32_t x = 0; x <= n; ++x) level.Point(first + y * (n + 1) + x).SetPosition(Vector3P(float(x), float(y), 0));
  for (int32_t y = 0; y < n; ++y)
    for (int32_t x = 0; x < n; ++x)
    {
      int32_t p = y * (n + 1) + x;
      int32_t corners[4] = {p, p + 1, p + n + 2, p + n + 1};
      for (int32_t half = 0; half < (triangles ? 2 : 1); ++half)
      {
        FaceRecord &face = level.Face(level.NewFace());
        face.n = triangles ? 3 : 4;
        for (int32_t j = 0; j < face.n; ++j) face.vs[j].point = corners[triangles ? (j + 2 * half) % 4 : j];
      }
    }
  level.GetSelection()->Validate();
  level.GetHidden()->Validate();
  level.GetLocked()->Validate();
  level.GetSelection()->SelectAll();
}

std::string ModelState(const LODObject &model)
{
  std::ostringstream out(std::ios::binary);
  LODObject::SaveData(out, true, model, false);
  return out.str();
}

// Where an operation is held: the message id it sets, whether the user presses Stop there,
// and the picture of the window taken there.
struct Hold
{
  Hold(int32_t id, bool stop, const char *shot) : id(id), stop(stop), shot(shot) {}
  int32_t id;
  bool stop;
  const char *shot;
  // What the window showed.
  std::string text;
  bool stopReached = false;
  bool held = false;
  // The frame is brought forward while the window is up, as a click on the busy frame
  // does; whether the window then came back over it.
  bool raiseFrame = false;
  bool overFrame = false;
};

// The window stands above the frame when the frame is found below it.
bool StandsAbove(HWND window, HWND frame)
{
  for (HWND below = ::GetWindow(window, GW_HWNDNEXT); below; below = ::GetWindow(below, GW_HWNDNEXT))
    if (below == frame) return true;
  return false;
}

class ProgressWindowTest : public CubeFrontViewTest
{
protected:
  std::deque<Hold> _holds;
  std::vector<Hold> _done;

  void SetUp() override
  {
    CubeFrontViewTest::SetUp();
    ASSERT_TRUE(_driver.PumpUntil([] { return GetProgressFunctions() == &GVxProgress; }));
    GVxProgress._messageSet = [this](int32_t id) {
      if (_holds.empty() || _holds.front().id != id) return;
      Hold hold = _holds.front();
      _holds.pop_front();
      HoldHere(hold);
      _done.push_back(hold);
    };
  }
  void TearDown() override
  {
    GVxProgress._messageSet = nullptr;
    CubeFrontViewTest::TearDown();
  }

  // The user-interface thread takes no message while it waits here, as in a long
  // operation: the watchdog shows its window within a few seconds.
  static void HoldHere(Hold &hold)
  {
    hold.held = true;
    HWND window = nullptr;
    for (int i = 0; i < 400 && !window; ++i)
    {
      ::Sleep(50);
      window = theApp.GetWatchdog().GetShownWindow();
    }
    if (!window) return;
    HWND message = ::GetDlgItem(window, IDC_PROGRESS_MESSAGE);
    for (int i = 0; i < 200; ++i)
    {
      hold.text = EditorTests::WindowText(message);
      if (hold.text != "Operation in progress\nPlease, stand by") break;
      ::Sleep(50);
    }
    if (hold.raiseFrame)
    {
      ::SetForegroundWindow(GMainFrame->_hWnd);
      ::SetWindowPos(GMainFrame->_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
    for (int i = 0; i < 100 && !hold.overFrame; ++i)
    {
      hold.overFrame = StandsAbove(window, GMainFrame->_hWnd);
      if (!hold.overFrame) ::Sleep(50);
    }
    // Reading the screen hands the display this thread's last requests, the frame's raise
    // among them; the picture is taken after the watchdog's next ticks have answered them.
    HDC screen = ::GetDC(nullptr);
    ::GetPixel(screen, 0, 0);
    ::ReleaseDC(nullptr, screen);
    ::Sleep(300);
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ::GdiFlush();
    // The window over the frame it stands for.
    RECT shot;
    ::GetWindowRect(GMainFrame->_hWnd, &shot);
    EXPECT_TRUE(SaveScreenShot(shot, hold.shot));
    if (!hold.stop) return;
    ::PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDC_PROGRESS_STOP, BN_CLICKED), 0);
    for (int i = 0; i < 200 && !hold.stopReached; ++i)
    {
      GVxProgress.Lock();
      ProgressBarBase *bar = GVxProgress.FirstBar();
      while (bar && bar->Next()) bar = bar->Next();
      hold.stopReached = bar && bar->IsStopRequested();
      GVxProgress.Unlock();
      if (!hold.stopReached) ::Sleep(50);
    }
  }

  std::string Path(const char *name) { return WindowsPath(TestFolder("vx_progress") + "\\" + name); }
};
} // namespace

TEST_F(ProgressWindowTest, SharpEdgesShowsItsProgressAndStopLeavesTheModelAsItWas)
{
  Grid(Level(), 317, false);
  Level().RecalcNormals();
  GComInt->Reset(GDocument->GetModel());
  ASSERT_GE(Level().NFaces(), 100000);
  const std::string before = ModelState(*GDocument->GetModel());
  const int32_t steps = GComInt->GetStepCount();
  _holds.push_back({ProgressBarFunctions::MessageStopAllowed, true, "progress_sharp_edges.bmp"});
  _driver.Command(32918 + 22);
  ASSERT_EQ(_done.size(), 1u) << "Sharp Edges lets the user stop it";
  EXPECT_EQ(_done[0].text, "Operation in progress: \n Sharp Edges");
  EXPECT_TRUE(_done[0].stopReached) << "Stop reaches the operation's bar";
  EXPECT_EQ(Level().NSharpEdges(), 0);
  EXPECT_EQ(ModelState(*GDocument->GetModel()), before) << "a stopped Sharp Edges changes nothing";
  EXPECT_EQ(GComInt->GetStepCount(), steps) << "and leaves no step";
  EXPECT_TRUE(_driver.PumpUntil([] { return theApp.GetWatchdog().GetShownWindow() == nullptr; }, 5000));
}

// The frame brought forward while it is busy does not hide the window and its Stop.
TEST_F(ProgressWindowTest, TheWindowComesBackOverTheFrameBroughtForward)
{
  Grid(Level(), 317, false);
  GComInt->Reset(GDocument->GetModel());
  const std::string before = ModelState(*GDocument->GetModel());
  Hold hold(ProgressBarFunctions::MessageStopAllowed, true, "progress_over_frame.bmp");
  hold.raiseFrame = true;
  _holds.push_back(hold);
  _driver.Command(32918 + 22);
  ASSERT_EQ(_done.size(), 1u);
  EXPECT_TRUE(_done[0].overFrame) << "the window stays behind the frame";
  EXPECT_TRUE(_done[0].stopReached) << "and its Stop still reaches the operation";
  EXPECT_EQ(ModelState(*GDocument->GetModel()), before);
}

// Reading shows its stage; the import, stopped on its first mesh, imports nothing.
TEST_F(ProgressWindowTest, ThreeDsImportOfAHundredThousandFacesShowsItsStagesAndStopImportsNothing)
{
  const std::string path = Path("grid.3ds");
  {
    ObjectData grid;
    Grid(grid, 224, true);
    ASSERT_GE(grid.NFaces(), 100000);
    Export3dsOptions options;
    options.createMaterials = false;
    options.smoothGroups = false;
    std::vector<std::string> messages;
    ASSERT_TRUE(C3dsExport().Export(grid, path.c_str(), "", options, nullptr, messages));
  }
  const std::string before = ModelState(*GDocument->GetModel());
  ASSERT_EQ(GComInt->BeginAction("Before"), 0);
  const int32_t steps = GComInt->GetStepCount();
  _holds.push_back({C3dsScene::TextReading, false, "progress_3ds_reading.bmp"});
  _holds.push_back({C3dsScene::TextOptimizingPoints, true, "progress_3ds_import.bmp"});
  _answers._showUnscriptedDialogs = true;
  EditorTests::WhenUp([&] {
    HWND dialog = ::FindWindowA(nullptr, "Import 3DS");
    if (!dialog || !::IsWindowVisible(dialog)) return false;
    ::CheckDlgButton(dialog, IDC_IMPORT3DS_CONVERT, BST_UNCHECKED);
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_IMPORT3DS_CONVERT, BN_CLICKED), 0);
    ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    return true;
  });
  _answers.AnswerFileDialog(path.c_str());
  _driver.Command(ID_FILE_IMPORT_3DS);
  _answers._showUnscriptedDialogs = false;
  EditorTests::ForgetStep();
  ASSERT_EQ(_done.size(), 2u);
  EXPECT_EQ(_done[0].text, "Reading 3DS file");
  EXPECT_EQ(_done[1].text.rfind("Importing mesh OBJ000", 0), 0u) << _done[1].text;
  EXPECT_NE(_done[1].text.find(". \nOptimizing points"), std::string::npos) << _done[1].text;
  EXPECT_TRUE(_done[1].stopReached);
  EXPECT_TRUE(_done[1].overFrame) << "the frame the closed dialog gave back its activation hides the window";
  EXPECT_TRUE(_answers._asked.empty()) << "a stop is no failure to tell";
  EXPECT_EQ(ModelState(*GDocument->GetModel()), before) << "a stopped import changes nothing";
  EXPECT_EQ(GComInt->GetStepCount(), steps) << "and the history stays";
}

TEST_F(ProgressWindowTest, ThreeDsExportShowsItsStages)
{
  Grid(Level(), 224, true);
  GComInt->Reset(GDocument->GetModel());
  const std::string path = Path("export.3ds");
  std::filesystem::remove(path);
  _holds.push_back({C3dsExport::TextCreatingObjects, false, "progress_3ds_export.bmp"});
  _answers.AnswerFileDialog(path.c_str());
  _answers.AnswerDialog(IDD_EXPORT_3DS, IDOK);
  _driver.Command(ID_FILE_EXPORT_3DS);
  ASSERT_EQ(_done.size(), 1u);
  EXPECT_EQ(_done[0].text, "Creating 3DS objects.");
  EXPECT_GT(std::filesystem::file_size(path), 100000u * 6) << "the export went on to the end";
}
