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
#include "model/uvSet.hpp"

#include "document/doc/docIds.h"
#include "shell/app/morphek2App.hpp"
#include "shell/app/options.hpp"
#include "shell/frame/mainFrame.hpp"
#include "shell/res/propTools.h"
#include "shell/res/resource.h"
#include "shell/uveditor/dlgUVEditor.hpp"
#include "shell/uveditor/uvEditorRes.h"
#include "shell/tests/cubeEditorFixture.hpp"
#include "shell/tests/editorTestSupport.hpp"

#include <gtest/gtest.h>

#include "classlib/testDriver.hpp"

#include <commctrl.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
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
  Hold(int32_t id, bool stop, std::string shot) : id(id), stop(stop), shot(std::move(shot)) {}
  int32_t id;
  bool stop;
  std::string shot;
  // What the window showed.
  std::string text;
  bool stopReached = false;
  bool held = false;
  // The frame is brought forward while the window is up, as a click on the busy frame
  // does; whether the window then came back over it.
  bool raiseFrame = false;
  bool overFrame = false;
  // Held at a bar rather than at a message (id AtBar): the n-th bar linked while the
  // progress object's message is this one.
  std::string barMessage;
  int32_t barCount = 1;
  int32_t barsSeen = 0;
  // What the window took at its first refresh: the progress, or the idle animation; and
  // whether it offered Stop.
  int32_t shownProgress = BusyWatchdog::NoPassYet;
  bool stopOffered = false;
  // Only a mark: the operation goes on at once, and the holds behind it count their bars
  // from here.
  bool markOnly = false;
};

constexpr int32_t AtBar = INT32_MIN;
const char *const NoMessage = "Operation in progress\nPlease, stand by";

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
      if (!hold.markOnly) HoldHere(hold);
      _done.push_back(hold);
    };
    GVxProgress._barLinked = [this] {
      if (_holds.empty() || _holds.front().id != AtBar) return;
      Hold &next = _holds.front();
      GVxProgress.Lock();
      const bool matches = GVxProgress._message == next.barMessage;
      GVxProgress.Unlock();
      if (!matches || ++next.barsSeen < next.barCount) return;
      Hold hold = next;
      _holds.pop_front();
      HoldHere(hold);
      _done.push_back(hold);
    };
  }
  void TearDown() override
  {
    GVxProgress._messageSet = nullptr;
    GVxProgress._barLinked = nullptr;
    CubeFrontViewTest::TearDown();
  }

  // The user-interface thread takes no message while it waits here, as in a long
  // operation: the watchdog shows its window within a few seconds.
  static void HoldHere(Hold &hold)
  {
    hold.held = true;
    const int32_t passes = theApp.GetWatchdog().GetPassCount();
    HWND window = nullptr;
    for (int i = 0; i < 400 && !window; ++i)
    {
      ::Sleep(50);
      window = theApp.GetWatchdog().GetShownWindow();
    }
    if (!window) return;
    // A refresh begun after the hold takes the message, the bar and the stop permission;
    // the window may stand already from a stall before it.
    for (int i = 0; i < 200 && theApp.GetWatchdog().GetPassCount() < passes + 2; ++i) ::Sleep(50);
    hold.shownProgress = theApp.GetWatchdog().GetShownProgress();
    hold.text = EditorTests::WindowText(::GetDlgItem(window, IDC_PROGRESS_MESSAGE));
    hold.stopOffered = ::IsWindowEnabled(::GetDlgItem(window, IDC_PROGRESS_STOP)) != FALSE;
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
    EXPECT_TRUE(SaveScreenShot(shot, hold.shot.c_str()));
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
  // A 3DS file of a grid of over 100000 triangles, without materials or smoothing groups;
  // empty when it could not be written.
  std::string GridFile()
  {
    const std::string path = Path("grid.3ds");
    ObjectData grid;
    Grid(grid, 224, true);
    Export3dsOptions options;
    options.createMaterials = false;
    options.smoothGroups = false;
    std::vector<std::string> messages;
    EXPECT_GE(grid.NFaces(), 100000);
    return C3dsExport().Export(grid, path.c_str(), "", options, nullptr, messages) ? path : std::string();
  }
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

// Sharp Edges stopped through the window's Stop in each part of its gathering (the first
// and the second pass over the faces, the pass over the points), each held at the bar of
// that part: the model and the history stay as they were. Held in the last part and then
// where the edges go in, the window has greyed its Stop there, and the run ends whole.
TEST_F(ProgressWindowTest, SharpEdgesStopsInEachPartOfItsGatheringAndGreysStopOnceTheEdgesGoIn)
{
  Grid(Level(), 100, false);
  Level().RecalcNormals();
  GComInt->Reset(GDocument->GetModel());
  const std::string before = ModelState(*GDocument->GetModel());
  const int32_t steps = GComInt->GetStepCount();
  // The watchdog forgets the last operation's message once its window is gone; a run
  // begun before that could lose its own message to it.
  auto settled = [this] {
    return _driver.PumpUntil(
      [] {
        GVxProgress.Lock();
        const bool forgotten = theApp.GetWatchdog().GetShownWindow() == nullptr && GVxProgress._message.empty();
        GVxProgress.Unlock();
        return forgotten;
      },
      5000);
  };
  // The parts count their bars from the permission to stop.
  auto holdAtPart = [this](int32_t bar, bool stop, const char *shot) {
    Hold mark(ProgressBarFunctions::MessageStopAllowed, false, "");
    mark.markOnly = true;
    _holds.push_back(mark);
    Hold hold(AtBar, stop, shot);
    hold.barMessage = "Operation in progress: \n Sharp Edges";
    hold.barCount = bar;
    _holds.push_back(hold);
  };
  struct Part
  {
    const char *name;
    int32_t bar;
    const char *shot;
  };
  for (const Part &part : {Part{"the first pass over the faces", 1, "progress_sharp_edges_faces.bmp"},
                           Part{"the second pass over the faces", 2, "progress_sharp_edges_faces2.bmp"},
                           Part{"the pass over the points", 3, "progress_sharp_edges_points.bmp"}})
  {
    SCOPED_TRACE(part.name);
    _done.clear();
    ASSERT_TRUE(settled());
    holdAtPart(part.bar, true, part.shot);
    _driver.Command(32918 + 22);
    ASSERT_EQ(_done.size(), 2u) << "the part has a bar of its own";
    _holds.clear();
    EXPECT_EQ(_done[1].text, "Operation in progress: \n Sharp Edges");
    EXPECT_TRUE(_done[1].stopOffered);
    EXPECT_TRUE(_done[1].stopReached) << "Stop reaches the part's bar";
    EXPECT_EQ(Level().NSharpEdges(), 0);
    EXPECT_EQ(ModelState(*GDocument->GetModel()), before) << "a stopped Sharp Edges changes nothing";
    EXPECT_EQ(GComInt->GetStepCount(), steps) << "and leaves no step";
  }

  _done.clear();
  ASSERT_TRUE(settled());
  holdAtPart(3, false, "progress_sharp_edges_points.bmp");
  // The next bar is the normals' of the level with its new edges.
  _holds.push_back({AtBar, false, "progress_sharp_edges_no_stop.bmp"});
  _holds.back().barMessage = "Operation in progress: \n Sharp Edges";
  _driver.Command(32918 + 22);
  ASSERT_EQ(_done.size(), 3u);
  _holds.clear();
  EXPECT_TRUE(_done[1].stopOffered) << "Stop is offered while the edges are gathered";
  EXPECT_FALSE(_done[2].stopOffered) << "and greyed before they go in";
  EXPECT_EQ(Level().NSharpEdges(), 2 * 100 * 101) << "the run went on to its end";
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1);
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
  const std::string path = GridFile();
  ASSERT_FALSE(path.empty());
  const std::string before = ModelState(*GDocument->GetModel());
  ASSERT_EQ(GComInt->BeginAction("Before"), 0);
  const int32_t steps = GComInt->GetStepCount();
  _holds.push_back({C3dsScene::TextReading, false, "progress_3ds_reading.bmp"});
  _holds.push_back({C3dsScene::TextOptimizingPoints, true, "progress_3ds_import.bmp"});
  _answers.AnswerMessageBox(C3dsScene::TextStopped, IDOK);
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
  EXPECT_EQ(_answers._asked, std::vector<std::string>{C3dsScene::TextStopped}) << "the user learns it stopped";
  EXPECT_EQ(ModelState(*GDocument->GetModel()), before) << "a stopped import changes nothing";
  EXPECT_EQ(GComInt->GetStepCount(), steps) << "and the history stays";
}

// Stop while the file is read ends the reading there: the file is not read to its end and
// examined first, and the user is told that nothing was imported.
TEST_F(ProgressWindowTest, ThreeDsStopWhileReadingEndsTheReadingAndSaysSo)
{
  const std::string path = GridFile();
  ASSERT_FALSE(path.empty());
  const std::string before = ModelState(*GDocument->GetModel());
  _holds.push_back({C3dsScene::TextReading, true, "progress_3ds_reading_stop.bmp"});
  Hold examining(C3dsScene::TextExamining, false, "");
  examining.markOnly = true;
  _holds.push_back(examining);
  _answers.AnswerFileDialog(path.c_str());
  _driver.Command(ID_FILE_IMPORT_3DS);
  ASSERT_GE(_done.size(), 1u);
  EXPECT_TRUE(_done[0].stopReached);
  EXPECT_EQ(_done.size(), 1u) << "the whole file was read and examined after the stop";
  EXPECT_EQ(_answers._asked, std::vector<std::string>{C3dsScene::TextStopped});
  EXPECT_EQ(::FindWindowA(nullptr, "Import 3DS"), nullptr);
  EXPECT_EQ(ModelState(*GDocument->GetModel()), before);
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

// The operations that report through a bar and no message of their own, each held at its
// bar on a model or folder of a few thousand items: the window shows the bar (not the idle
// animation) under the operation's action text, or the window's own text where the
// operation opens no action; none of them offers Stop, and each then runs to its end.
TEST_F(ProgressWindowTest, OperationsWithABarShowItInTheWindowAndRunToTheirEnd)
{
  struct Row
  {
    const char *name;
    const char *shot;
    // The message the bar is linked under, the number of that bar, the window's text.
    const char *barMessage;
    int32_t barCount;
    const char *text;
    std::function<void()> prepare;
    std::function<void()> run;
    std::function<void()> check;
  };
  // The grid with every face mapped over the unit square, as the UV editor lists it.
  auto mappedGrid = [](int32_t n) {
    Grid(Level(), n, false);
    UVSet *uvs = Level().GetActiveUVSet();
    for (int32_t f = 0; f < Level().NFaces(); ++f)
      for (int32_t j = 0; j < 4; ++j)
      {
        const Vector3P at = Level().Point(Level().Face(f).vs[j].point).Position();
        uvs->SetUV(j, f, {at[0] / float(n), at[1] / float(n)});
      }
    GComInt->Reset(GDocument->GetModel());
  };
  int32_t steps = 0;
  auto oneStep = [&steps](const char *action) {
    EXPECT_EQ(GComInt->GetStepCount(), steps + 1);
    EXPECT_EQ(GComInt->GetLastActionName(), action);
  };
  const std::string textModel = Path("grid.txt");
  const std::string folder = Path("library");
  const int32_t folderFiles = 500;
  int32_t listed = -1;
  const Row rows[] = {
      {"Bevel", "progress_bevel.bmp", "Operation in progress: \n Bevel", 2, "Operation in progress: \n Bevel",
       [&] { mappedGrid(100); },
       [&] {
         _answers._showUnscriptedDialogs = true;
         EditorTests::WhenUp([] {
           HWND dialog = ::FindWindowA(nullptr, "Bevel");
           if (!dialog || !::IsWindowVisible(dialog)) return false;
           ::SetDlgItemTextA(dialog, IDC_BEVEL_STRENGTH, "0.1");
           ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
           return true;
         });
         _driver.Command(ID_BEVEL);
         _answers._showUnscriptedDialogs = false;
       },
       [&] { oneStep("Bevel"); }},
      {"Unwrap", "progress_unwrap.bmp", "Operation in progress: \n Unwrap Structure", 1, "Operation in progress: \n Unwrap Structure",
       [&] { mappedGrid(40); },
       [&] { _driver.Command(ID_SHAPE_UNWRAP); },
       [&] { oneStep("Unwrap Structure"); }},
      {"Text model", "progress_text_model.bmp", "", 1, NoMessage,
       [&] {
         mappedGrid(100);
         std::filesystem::remove(textModel);
         theApp.WriteProfileInt("Settings", "QzTXTExportMode", 2);
       },
       [&] {
         _answers.AnswerFileDialog(textModel.c_str());
         _driver.Command(ID_FILE_EXPORT_TEXT_MODEL);
       },
       [&] { EXPECT_GT(std::filesystem::file_size(textModel), 10000u * 20) << "the writer went on to the end"; }},
      {"Snap to near point", "progress_uv_snap.bmp", "", 1, NoMessage,
       [&] {
         mappedGrid(60);
         _driver.Command(ID_TOOLS_UV_EDITOR);
         _driver.Pump();
         ASSERT_NE(GetUVEditorWindow().Window(), nullptr);
         UVRecords &records = GetUVEditorWindow().Window()->View().State().records;
         ASSERT_EQ(records.size(), size_t(Level().NFaces()));
         for (size_t i = 0; i < records.size(); ++i) records[i].selMask = i % 2 ? 15u : 0u;
       },
       [&] {
         ::SendMessageA(GetUVEditorWindow().Window()->_hWnd, WM_COMMAND, ID_UV_SNAP, 0);
         _driver.Pump();
       },
       [&] {
         oneStep("Edit UVMap");
         GetUVEditorWindow().Window()->DestroyWindow();
         _driver.Pump();
       }},
      {"Face Properties", "progress_face_list.bmp", "", 1, NoMessage,
       [&] { mappedGrid(50); },
       [&] {
         _answers._showUnscriptedDialogs = true;
         EditorTests::WhenUp([&listed] {
           HWND dialog = ::FindWindowA(nullptr, "Face Properies");
           if (!dialog || !::IsWindowVisible(dialog)) return false;
           listed = int32_t(::SendDlgItemMessageA(dialog, IDC_FACEPROP_LIST, LVM_GETITEMCOUNT, 0, 0));
           ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
           return true;
         });
         _driver.Command(ID_FACE_PROPERTIES);
         _answers._showUnscriptedDialogs = false;
       },
       [&] { EXPECT_EQ(listed, Level().NFaces()) << "a row per selected face"; }},
      {"Resource library folder", "progress_library_folder.bmp", "", 1, NoMessage,
       [&] {
         std::filesystem::remove_all(folder);
         std::filesystem::create_directories(folder);
         for (int32_t i = 0; i < folderFiles; ++i)
           std::ofstream(folder + "\\t" + std::to_string(i) + ".tga", std::ios::binary) << "x";
         GOptions->SetString(folder.c_str(), OptTexturePath, false);
       },
       [&] {
         HWND tree = GMainFrame->_bars._resources.Tree();
         TreeView_Expand(tree, GMainFrame->_bars._resources.RootItem(CVuzLibTreeToolbar::RootLibrary), TVE_EXPAND);
         _driver.Pump();
       },
       [&] {
         HWND tree = GMainFrame->_bars._resources.Tree();
         int32_t children = 0;
         for (HTREEITEM child = TreeView_GetChild(tree, GMainFrame->_bars._resources.RootItem(CVuzLibTreeToolbar::RootLibrary));
              child; child = TreeView_GetNextSibling(tree, child))
           ++children;
         EXPECT_EQ(children, folderFiles);
       }},
  };
  for (const Row &row : rows)
  {
    SCOPED_TRACE(row.name);
    row.prepare();
    if (::testing::Test::HasFatalFailure()) return;
    steps = GComInt->GetStepCount();
    // The watchdog forgets the message at the end of each period in which no bar runs,
    // and of a window the preparation may have stalled into: the operation starts just
    // after such an end, so neither a message of what ran before nor the forgetting
    // meets it.
    GVxProgress.Lock();
    GVxProgress._message = "-";
    GVxProgress._messageChanged = false;
    GVxProgress.Unlock();
    ASSERT_TRUE(_driver.PumpUntil(
        [] {
          ::PostMessageA(GMainFrame->_hWnd, WM_NULL, 0, 0);
          GVxProgress.Lock();
          const bool forgotten = GVxProgress._message.empty();
          GVxProgress.Unlock();
          return forgotten && theApp.GetWatchdog().GetShownWindow() == nullptr;
        },
        10000));
    Hold hold(AtBar, false, row.shot);
    hold.barMessage = row.barMessage;
    hold.barCount = row.barCount;
    _holds.assign(1, hold);
    _done.clear();
    row.run();
    EditorTests::ForgetStep();
    _holds.clear();
    ASSERT_EQ(_done.size(), 1u) << "held at the operation's bar";
    EXPECT_EQ(_done[0].text, row.text);
    EXPECT_GE(_done[0].shownProgress, 0) << "the window shows the operation's bar";
    EXPECT_FALSE(_done[0].stopOffered) << "the operation offers no Stop";
    EXPECT_TRUE(_done[0].overFrame);
    row.check();
    // The window goes at the next message the editor takes.
    ::PostMessageA(GMainFrame->_hWnd, WM_NULL, 0, 0);
    EXPECT_TRUE(_driver.PumpUntil([] { return theApp.GetWatchdog().GetShownWindow() == nullptr; }, 5000));
  }
}

// The editor's progress object is in force once the watchdog has started, before its thread
// has run: a bar linked right after start-up is one the window can show.
TEST(BusyWatchdogStart, PutsItsProgressObjectInForceBeforeItsThreadRuns)
{
  VxProgressBarFunctions progress;
  std::atomic<int32_t> activity{0};
  ProgressBarFunctions *previous = SetProgressFunctions(nullptr);
  BusyWatchdog watchdog;
  ASSERT_TRUE(watchdog.Start(nullptr, &activity, &progress));
  EXPECT_EQ(GetProgressFunctions(), &progress);
  {
    ProgressBar<int> bar(1);
    progress.Lock();
    EXPECT_EQ(progress.FirstBar(), &bar);
    progress.Unlock();
  }
  watchdog.Stop();
  SetProgressFunctions(previous);
}
