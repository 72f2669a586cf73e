// The Mapping popup in the running editor under Wine, with the cube open and every face selected.
// Gizmo mapping: the dialog over the main window (Undo off, the main window usable), drags in the
// preview that move the four fields, a corner drag that snaps, Preview then Cancel leaving the
// level as it was, and OK as one undoable "Gizmo mapping" step, Reset and Undo Gizmo of its menu
// reaching the main window. Lock Normals: OK greyed for a direction of no length, lock then unlock
// as steps. Spherical mapping: a slider writes its field, Preview then Cancel leaves the level, OK
// maps with the texture typed as one step. The cylindric tool: a click in the view opens the dialog
// for the axis from the pin, and the mode goes back. Merge Textures: a description chosen in the
// file dialog merges the faces' texture in one step. Leaves shell_gizmo_mapping.bmp, a picture of
// the dialog with the texture under the rectangle.
// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "base/tests/support/testFiles.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/editingTools.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "shell/view/morphek2View.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"
#include "tools/mapping/gizmoMap.hpp"

#include "shell/res/resource.h"
#include "shell/tests/editorFixture.hpp"
#include "shell/tools/gizmoMapDlg.hpp"
#include "shell/tools/normalDirectionDlg.hpp"
#include "shell/tools/texMappingDlg.hpp"
#include "shell/app/options.hpp"

#include "classlib/cmdUI.hpp"
#include "classlib/standardIds.hpp"
#include "base/Strings/stringRes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{
using EditorTests::WindowsPath;
using EditorTests::WindowText;

// strtof reads the leading number and gives 0 for text that has none.
float Field(HWND dialog, int id) { return std::strtof(WindowText(::GetDlgItem(dialog, id)).c_str(), nullptr); }

// "#32770" is the window class Windows gives its standard dialogs. The result is null until a
// top-level dialog with this caption exists, which is how RunDialogOf polls for it.
HWND FindDialog(const char *caption) { return ::FindWindowA("#32770", caption); }

// Whether the Mapping popup's item is greyed when the user opens the popup.
bool Greyed(UINT id)
{
  HMENU popup = EditorTests::MainPopup(GMainFrame->_hWnd, "Ma&pping");
  if (!popup)
  {
    // Counting as greyed after the failure lets the caller go on to its other checks instead of
    // asking about a null menu.
    ADD_FAILURE() << "no Mapping popup";
    return true;
  }
  ::SendMessageA(GMainFrame->_hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 1);
  // SendMessage returns after the frame has handled WM_INITMENUPOPUP, so the state read here is
  // the refreshed one. For an id the popup lacks, GetMenuState gives -1, whose bits are all set,
  // and that reads as greyed too.
  return (::GetMenuState(popup, id, MF_BYCOMMAND) & MF_GRAYED) != 0;
}

// BM_CLICK is sent, not posted, so the dialog's handler for the button has run by the time this
// returns. A stage can therefore click Preview and read the level on its next line.
void Click(HWND dialog, int id) { ::SendMessageA(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// A drag with the left button inside the preview, in its client pixels.
void Drag(HWND preview, POINT from, POINT to)
{
  ::SendMessageA(preview, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
  ::SendMessageA(preview, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  ::SendMessageA(preview, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
}

// The texture coordinates of one face vertex. Equality is exact, with no tolerance, so a test that
// compares with the state before a dialog demands that the very same values come back.
struct Uv
{
  float u, v;
  bool operator==(const Uv &) const = default;
};
} // namespace

// Starts the editor with a cube loaded and fully selected, and gives the tests a way to drive a
// dialog in stages while the command that opened it has not yet returned.
class GizmoMappingTest : public EditorFrameTest
{
protected:
  void SetUp() override
  {
    EditorFrameTest::SetUp();
    GizmoMappingState &state = GetGizmoMappingState();
    // The mapping state is reached by reference and outlives a dialog, so it is put back to its
    // defaults here; otherwise bounds dragged in one test would be the starting bounds of the
    // next.
    state = GizmoMappingState();
    std::string texture = WindowsPath(TestDataPath("images/rgb24.bmp"));
    // A path that begins with a backslash has no drive, so it gets Z:, the drive Wine usually maps
    // to the Unix root: \data\a.bmp becomes Z:\data\a.bmp. A path with a drive letter stays as it
    // is.
    state.lastApplied.SetTexture((texture[0] == '\\' ? "Z:" + texture : texture).c_str());
    // Starts from projection 1 so that the test which picks entry 0 of the list sees a real
    // change.
    state.lastApplied._projection = 1;
    // Has to be set before Start. The quotes keep a path with spaces together as one argument.
    theApp._cmdLine = ("\"" + WindowsPath(TestDataPath("models/cube.p3d")) + "\"").c_str();
    Start();
    _clock.Advance(1000);
    _driver.Pump();
    // Level() dereferences the document and its model, so a failed load has to stop the set-up
    // here.
    ASSERT_NE(GDocument, nullptr);
    Level().GetSelection()->SelectAll();
    GDocument->RefreshViews();
    _answers._showUnscriptedDialogs = true;
  }
  void TearDown() override
  {
    // A step still waiting holds references to the locals of a RunDialogOf call, so it is dropped
    // before the frame is taken down.
    EditorTests::ForgetStep();
    EditorFrameTest::TearDown();
  }
  // Looks the active level up afresh at each call, so a test sees the current level even if a
  // command or Undo has put another object in its place.
  static ObjectData &Level() { return *GDocument->GetModel()->Active(); }
  // Lists the coordinates face by face and vertex by vertex: six four-sided faces give 24 entries.
  // Two lists are equal when the counts, the order and the values all agree, so a changed number
  // of faces or vertices shows up as a difference too.
  static std::vector<Uv> Coordinates()
  {
    std::vector<Uv> all;
    for (int32_t i = 0; i < Level().NFaces(); ++i)
    {
      FaceT face(&Level(), i);
      for (int32_t vertex = 0; vertex < face.N(); ++vertex)
        all.push_back({face.GetU(vertex), face.GetV(vertex)});
    }
    return all;
  }
  // Runs Gizmo Mapping while the stages drive its dialog, one stage per timer step (so
  // that what a stage posted is handled before the next); a dialog left up after 20 s is
  // cancelled, so a failing test ends.
  void RunGizmoMapping(std::vector<std::function<void(HWND)>> stages)
  {
    RunDialog(ID_FRAME_GIZMO_MAPPING, "Gizmo Mapping", std::move(stages));
  }
  void RunDialog(UINT command, const char *caption, std::vector<std::function<void(HWND)>> stages)
  {
    RunDialogOf([&] { _driver.Command(command); }, caption, std::move(stages));
  }
  // Registers the step first and then calls start, which must not return before the dialog has
  // closed, because the step is dropped right after it. The step returns false to be called again
  // and true when it is done. The list needs at least one stage, and the last stage has to close
  // the dialog, since nothing cancels it after that.
  void RunDialogOf(const std::function<void()> &start, const char *caption, std::vector<std::function<void(HWND)>> stages)
  {
    size_t stage = 0;
    DWORD deadline = ::GetTickCount() + 20000;
    EditorTests::WhenUp([&] {
      // The window can exist before it is shown, so the stages wait until it is visible.
      HWND dialog = FindDialog(caption);
      if (!dialog || !::IsWindowVisible(dialog))
        return false;
      // The signed difference stays right when the tick count wraps round to 0: with a deadline of
      // 0xFFFFFFF0 and a tick count of 5 it is 21, which is past the deadline.
      if (int(::GetTickCount() - deadline) > 0)
      {
        ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        return true;
      }
      // The index moves on before the stage runs, so the count is of stages started. The last one
      // makes it equal to the size and ends the step.
      stages[stage++](dialog);
      return stage == stages.size();
    });
    start();
    EditorTests::ForgetStep();
    // Fails both when the dialog never came up, which leaves the count at 0, and when the deadline
    // cancelled it between two stages.
    EXPECT_EQ(stage, stages.size()) << "every stage ran";
  }
};

TEST_F(GizmoMappingTest, DragsInThePreviewMoveTheFieldsAndACornerSnaps)
{
  // Both arrays are in the order of the dialog's fields: U from, U to, V from, V to.
  float dragged[4] = {}, snapped[4] = {};
  // The flags start as the opposite of what is expected, so a stage that never ran fails the
  // checks below.
  bool undoEnabled = true, frameEnabled = false;
  RunGizmoMapping({[&](HWND dialog) {
                     // Asks the main frame for the state of Undo the way a menu or toolbar update
                     // does, without opening a menu.
                     CProbeCmdUI ui;
                     ui._id = ID_EDIT_UNDO;
                     ui.DoUpdate(GMainFrame, false);
                     undoEnabled = ui._enabled;
                     frameEnabled = ::IsWindowEnabled(GMainFrame->_hWnd) != 0;
                     // Gets the C++ object already attached to the window handle. The cast relies
                     // on the caption having found the gizmo dialog and no other.
                     auto &preview = static_cast<CGizmoMapDlg *>(CWnd::FromHandlePermanent(dialog))->_preview;
                     float x0, y0;
                     // The rectangle starts as 0 to 1 both ways, so (0.5, 0.5) is its middle, well
                     // away from the corners that would resize it.
                     preview.View().ToPixel(0.5f, 0.5f, x0, y0);
                     // A quarter of the rectangle's width to the right: the whole rectangle moves.
                     float x1, y1;
                     preview.View().ToPixel(0.75f, 0.5f, x1, y1);
                     // Both ends use y0, which keeps the drag level and V unchanged. The casts
                     // drop the fraction of a pixel, one reason the U checks below allow 0.02.
                     Drag(preview._hWnd, {LONG(x0), LONG(y0)}, {LONG(x1), LONG(y0)});
                   },
                   [&](HWND dialog) {
                     // The four controls have consecutive ids, so U from plus 0 to 3 reaches them
                     // all. They are read one stage after the drag, when anything it posted has
                     // been handled.
                     for (int i = 0; i < 4; ++i)
                       dragged[i] = Field(dialog, IDC_GIZMO_U_FROM + i);
                     auto &preview = static_cast<CGizmoMapDlg *>(CWnd::FromHandlePermanent(dialog))->_preview;
                     // The (uTo, vTo) corner to just short of (2, 1): it snaps to whole numbers.
                     const float *bounds = GetGizmoMappingState().bounds;
                     float x0, y0, x1, y1;
                     // The corner is taken from the live bounds because the first drag has moved
                     // it, to about (1.25, 1).
                     preview.View().ToPixel(bounds[1], bounds[3], x0, y0);
                     preview.View().ToPixel(1.98f, 1.03f, x1, y1);
                     // Rounds to the nearest pixel, as the press has to land on the corner and not
                     // merely inside the rectangle.
                     Drag(preview._hWnd, {LONG(std::lround(x0)), LONG(std::lround(y0))},
                          {LONG(std::lround(x1)), LONG(std::lround(y1))});
                   },
                   [&](HWND dialog) {
                     for (int i = 0; i < 4; ++i)
                       snapped[i] = Field(dialog, IDC_GIZMO_U_FROM + i);
                     ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
                   }});
  EXPECT_FALSE(undoEnabled) << "Undo is off while the dialog is open";
  EXPECT_TRUE(frameEnabled) << "the main window takes input while the dialog is open";
  // The drag went from 0.5 to 0.75, so 0.25 is added to both U bounds: 0 becomes 0.25 and 1
  // becomes 1.25.
  EXPECT_NEAR(dragged[0], 0.25f, 0.02f);
  EXPECT_NEAR(dragged[1], 1.25f, 0.02f);
  EXPECT_NEAR(dragged[2], 0.0f, 0.001f) << "V does not move with a level drag";
  EXPECT_NEAR(dragged[3], 1.0f, 0.001f);
  EXPECT_NEAR(snapped[0], dragged[0], 0.001f) << "the far corner's bounds stay";
  // Compared exactly, because snapping writes the whole number itself: the corner was dropped near
  // (1.98, 1.03) and must read (2, 1), not something close to it.
  EXPECT_EQ(snapped[1], 2.0f);
  EXPECT_EQ(snapped[3], 1.0f);
  EXPECT_EQ(GComInt->GetStepCount(), 0) << "Cancel adds no step";
  EXPECT_EQ(GetGizmoMappingState().bounds[1], 2.0f) << "the bounds survive Cancel";
}

TEST_F(GizmoMappingTest, PreviewThenCancelLeavesTheLevelAndOkIsOneUndoableStep)
{
  std::vector<Uv> before = Coordinates();
  std::vector<Uv> previewed;
  RunGizmoMapping({[&](HWND dialog) { Click(dialog, IDC_GIZMO_PREVIEW_MAPPING); },
                   [&](HWND dialog) {
                     // Taken while the dialog is still open, before the Cancel posted next can
                     // restore the level.
                     previewed = Coordinates();
                     ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
                   }});
  EXPECT_NE(previewed, before) << "Preview maps the level";
  EXPECT_EQ(Coordinates(), before) << "Cancel puts the level back";
  EXPECT_EQ(GComInt->GetStepCount(), 0);

  // OK after moving the gizmo up: one "Gizmo mapping" step, which Undo takes back.
  GDocument->_frame[3][2] = 0.5f;
  // CB_SETCURSEL changes the selection without notifying the parent, so the CBN_SELCHANGE a user's
  // pick would cause is sent by hand. Without it the dialog would not hear that projection 0 was
  // chosen.
  RunGizmoMapping({[&](HWND dialog) {
                     ::SendMessageA(::GetDlgItem(dialog, IDC_GIZMO_PROJECTION), CB_SETCURSEL, 0, 0);
                     ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_GIZMO_PROJECTION, CBN_SELCHANGE),
                                    LPARAM(::GetDlgItem(dialog, IDC_GIZMO_PROJECTION)));
                     Click(dialog, IDC_GIZMO_WRAP_U);
                     ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                   },
                   [&](HWND dialog) {
                     ::Sleep(100);
                     // The picture has to be taken before OK, which closes the dialog. The redraw
                     // in the stage before and the short sleep give the window time to be painted.
                     RECT shot;
                     ::GetWindowRect(dialog, &shot);
                     EXPECT_TRUE(SaveScreenShot(shot, "shell_gizmo_mapping.bmp"));
                     Click(dialog, IDOK);
                   }});
  EXPECT_EQ(GComInt->GetStepCount(), 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Gizmo mapping");
  EXPECT_EQ(GDocument->_gizmoMappingType, 0) << "the gizmo is drawn as the projection picked";
  const GizmoMapParams &applied = GetGizmoMappingState().lastApplied;
  EXPECT_EQ(applied._projection, 0);
  EXPECT_EQ(applied._wrapU, 1);
  std::vector<Uv> mapped = Coordinates();
  EXPECT_NE(mapped, before);
  FaceT first(&Level(), 0);
  // The texture set in SetUp reaches the faces through OK. Just the file name is looked for, since
  // the folder in front of it depends on where the tests run.
  EXPECT_NE(std::string(first.GetTexture().Data()).find("rgb24.bmp"), std::string::npos);
  GComInt->Undo();
  EXPECT_EQ(Coordinates(), before) << "Undo takes the mapping back";
}

// Both mapping dialogs leave the main window usable while they hold the active level: its
// File New and File Open are refused with the message that an operation is in progress,
// and the level the dialog put back after its preview is still the model's.
TEST_F(GizmoMappingTest, WhileAMappingDialogHoldsTheLevelFileNewAndOpenAreRefused)
{
  // One way into a mapping dialog: the name for failure messages, the command that opens it, the
  // caption to find it by and the id of its Preview button.
  struct Road
  {
    const char *name;
    UINT command;
    const char *caption;
    int preview;
  };
  const Road roads[] = {{"gizmo mapping", ID_FRAME_GIZMO_MAPPING, "Gizmo Mapping", IDC_GIZMO_PREVIEW_MAPPING},
                        {"spherical mapping", ID_MAPPING_SPHERICAL, "Texture Mapping", IDC_MAPPING_PREVIEW}};
  // The expected text comes from the same string table as the editor's, so a reworded message does
  // not break the comparison.
  const std::string locked = GStringRes.Get(223);
  // Gives File Open a file to pick. Were the command not refused, it could go ahead and load the
  // cube, and the checks on the level would show it.
  _answers.AnswerFileDialog(WindowsPath(TestDataPath("models/cube.p3d")).c_str());
  for (const Road &road : roads)
  {
    SCOPED_TRACE(road.name);
    // Emptied for each dialog, so that the count of two refusals below is that dialog's own.
    _answers._asked.clear();
    ObjectData *held = &Level();
    int32_t levels = GDocument->GetModel()->NLevels();
    std::vector<Uv> before = Coordinates();
    RunDialog(road.command, road.caption,
              {[&](HWND dialog) { Click(dialog, road.preview); },
               [&](HWND dialog) {
                 ::SendMessageA(GMainFrame->_hWnd, WM_COMMAND, kIdFileNew, 0);
                 ::SendMessageA(GMainFrame->_hWnd, WM_COMMAND, ID_FILE_OPEN, 0);
                 ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
               }});
    // Stops the test before the active level is looked up if File New or File Open has changed the
    // model's number of levels.
    ASSERT_EQ(GDocument->GetModel()->NLevels(), levels);
    EXPECT_EQ(&Level(), held) << "the level the dialog held is still the active one";
    EXPECT_EQ(Coordinates(), before) << "Cancel put the level back";
    // One refusal for File New and one for File Open. Both are sent rather than posted, so they
    // are over before the Cancel that follows them is handled.
    EXPECT_EQ(std::count(_answers._asked.begin(), _answers._asked.end(), locked), 2)
      << "each refusal says that an operation is in progress";
  }
  EXPECT_EQ(GComInt->GetStepCount(), 0);
}

TEST_F(GizmoMappingTest, AFlatGizmoMakesNoStepAndSaysSo)
{
  // Zeroing one axis makes the frame's determinant 0 whatever the other axes hold, so it has no
  // inverse to project points through.
  for (float &value : GDocument->_frame[2])
    value = 0;
  _answers.AnswerMessageBox("The gizmo is flat, so nothing can be projected through it. No mapping was made.", IDOK);
  RunGizmoMapping({[&](HWND dialog) { Click(dialog, IDOK); }});
  EXPECT_EQ(GComInt->GetStepCount(), 0);
  // Calling back() on an empty list is undefined, so the test stops here if no message was shown.
  ASSERT_FALSE(_answers._asked.empty());
  EXPECT_NE(_answers._asked.back().find("gizmo is flat"), std::string::npos);
}

TEST_F(GizmoMappingTest, LockNormalsGreysOkWithoutADirectionAndLocksThenUnlocks)
{
  Level().ClearSelection();
  for (UINT id : {ID_FRAME_GIZMO_MAPPING, ID_MAPPING_SPHERICAL, ID_MAPPING_LOCK_NORMALS})
    EXPECT_TRUE(Greyed(id)) << id << " needs a selection";
  // Checked while the selection is still empty, which is the case that sets this item apart from
  // the other three.
  EXPECT_FALSE(Greyed(ID_MAPPING_MERGE_TEXTURES)) << "the merge works on the whole model";
  Level().GetSelection()->SelectAll();
  for (UINT id : {ID_FRAME_GIZMO_MAPPING, ID_MAPPING_SPHERICAL, ID_MAPPING_LOCK_NORMALS})
    EXPECT_FALSE(Greyed(id)) << id;
  bool okWithZero = true, okWithX = false, listEnabled = true;
  // The caption is what finds the dialog, so it has to be spelled exactly as the dialog's own
  // title.
  RunDialog(ID_MAPPING_LOCK_NORMALS, "Lock notmals at direction",
            {[&](HWND dialog) {
              // Read before the fields are touched, so this is the state the dialog opens with.
              listEnabled = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_NORMAL_FACES)) != 0;
              ::SetDlgItemTextA(dialog, IDC_NORMAL_Z, "0");
              // Setting an edit field's text notifies the dialog at once, so OK already has its
              // new state here. Z was the one part of the starting direction that was not 0; with
              // it cleared the direction is (0, 0, 0).
              okWithZero = ::IsWindowEnabled(::GetDlgItem(dialog, IDOK)) != 0;
              ::SetDlgItemTextA(dialog, IDC_NORMAL_X, "2");
              okWithX = ::IsWindowEnabled(::GetDlgItem(dialog, IDOK)) != 0;
              Click(dialog, IDOK);
            }});
  EXPECT_FALSE(listEnabled) << "the face list waits for \"Relative to face normal\"";
  EXPECT_FALSE(okWithZero) << "a direction of no length cannot be locked";
  EXPECT_TRUE(okWithX);
  ASSERT_EQ(GComInt->GetStepCount(), 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Lock normal(s)");
  FaceT face(&Level(), 0);
  Vector3P normal = Level().Normal(face.GetNormal(0));
  // The direction typed was (2, 0, 0). The normal stored has length 1, so its x is 1, while the
  // dialog remembers the 2 as typed.
  EXPECT_NEAR(normal.x, 1.0f, 1e-6f);
  // The lock is a flag on the point, apart from the normal's value; Unlock clears the flag, as the
  // check at the end shows.
  EXPECT_NE(Level().Point(face.GetPoint(0)).flags & PointKeepNormal, 0);
  EXPECT_EQ(LastNormalDirectionValues().x, 2.0f) << "the next dialog starts with these values";

  // The Unlock button closes the dialog itself, so this one stage is enough.
  RunDialog(ID_MAPPING_LOCK_NORMALS, "Lock notmals at direction", {[&](HWND dialog) { Click(dialog, IDC_NORMAL_UNLOCK); }});
  EXPECT_EQ(GComInt->GetStepCount(), 2);
  EXPECT_EQ(GComInt->GetLastActionName(), "Unlock normal(s)");
  EXPECT_EQ(Level().Point(face.GetPoint(0)).flags & PointKeepNormal, 0);
}

TEST_F(GizmoMappingTest, MergeTexturesRunsTheChosenDescriptionInOneStep)
{
  std::string root = WindowsPath(TestFolder("vx_merge_textures"));
  ::CreateDirectoryA((root + "\\merged").c_str(), nullptr);
  std::string description = root + "\\atlas.ptm";
  // Binary mode keeps the \r\n written below as they are; text mode on Windows would turn them
  // into \r\r\n.
  FILE *file = std::fopen(description.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  // Describes a 1024 by 1024 atlas in which data\wall_co.paa takes a 512 by 512 piece starting at
  // x = 512. The item's name has to match the texture given to the faces below, or nothing would
  // be merged.
  std::fputs("class InfTexMerge\r\n{\r\n  class Atlas\r\n  {\r\n    w = 1024; h = 1024;\r\n"
             "    file = \"merged\\atlas_co.paa\";\r\n    class Items\r\n    {\r\n"
             "      class A { name = \"data\\wall_co.paa\"; x = 512; w = 512; h = 512; };\r\n    };\r\n  };\r\n};\r\n",
             file);
  std::fclose(file);
  // The description and the faces name their textures relative to a root folder, so the root is
  // set before the command runs.
  GOptions->SetString(root.c_str(), OptTexturePath, false);
  for (int32_t i = 0; i < Level().NFaces(); ++i)
    FaceT(&Level(), i).SetTexture("data\\wall_co.paa");
  GComInt->Reset(GDocument->GetModel()); // the textures are where Undo goes back to
  _answers.AnswerFileDialog(description.c_str());
  _driver.Command(ID_MAPPING_MERGE_TEXTURES);
  ASSERT_EQ(GComInt->GetStepCount(), 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Merge Textures All");
  EXPECT_STREQ(FaceT(&Level(), 0).GetTexture().Data(), "merged\\atlas_co.paa");
  // With a start position of 0, rfind can match at the very beginning or not at all, so this tests
  // that the stored folder starts with root.
  EXPECT_EQ(std::string(GOptions->GetString(1026)).rfind(root, 0), 0u) << "the folder is the next dialog's";
  GComInt->Undo();
  EXPECT_STREQ(FaceT(&Level(), 0).GetTexture().Data(), "data\\wall_co.paa");
}

TEST_F(GizmoMappingTest, SphericalMappingPreviewsOnTheLevelAndOkMapsWithTheTextureTyped)
{
  std::vector<Uv> before = Coordinates();
  std::string scale, previewed;
  std::vector<Uv> shown;
  bool angles = false;
  RunDialog(ID_MAPPING_SPHERICAL, "Texture Mapping",
            {[&](HWND dialog) {
               angles = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_MAPPING_AZIMUTH)) != 0;
               // TBM_SETPOS moves the slider without telling the dialog, so the WM_HSCROLL a
               // user's drag would cause is sent by hand, and the scale field follows from that.
               HWND slider = ::GetDlgItem(dialog, IDC_MAPPING_U_SCALE_SLIDER);
               ::SendMessageA(slider, TBM_SETPOS, TRUE, 1000);
               ::SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 1000), LPARAM(slider));
               scale = WindowText(::GetDlgItem(dialog, IDC_MAPPING_U_SCALE));
               Click(dialog, IDC_MAPPING_PREVIEW);
               // Click has already run the preview, so the mapped coordinates can be read in the
               // same stage, before Cancel undoes them.
               shown = Coordinates();
               ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
             }});
  EXPECT_TRUE(angles) << "the angles belong to the spherical kind";
  EXPECT_EQ(scale, "4.000") << "the slider's end is scale 4";
  EXPECT_NE(shown, before) << "Preview maps the level";
  EXPECT_EQ(Coordinates(), before) << "Cancel puts the level back";
  EXPECT_EQ(GComInt->GetStepCount(), 0);

  // Opened anew after the Cancel, so the step and the texture checked below come from this OK
  // alone.
  RunDialog(ID_MAPPING_SPHERICAL, "Texture Mapping", {[&](HWND dialog) {
              ::SetDlgItemTextA(dialog, IDC_MAPPING_TEXTURE, "data\\sky.paa");
              Click(dialog, IDOK);
            }});
  ASSERT_EQ(GComInt->GetStepCount(), 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Map using speherical coordinates");
  EXPECT_STREQ(FaceT(&Level(), 0).GetTexture().Data(), "data\\sky.paa");
  EXPECT_NE(Coordinates(), before);
  GComInt->Undo();
  EXPECT_EQ(Coordinates(), before);
}

TEST_F(GizmoMappingTest, TheCylindricToolMapsAroundTheAxisFromThePinToTheClick)
{
  CMorphek2View *view = nullptr;
  // Takes the first view of the wanted type. When none matches, the last failed cast leaves null,
  // which the assertion after the loop catches.
  for (CView *each : GDocument->GetViews())
    if ((view = dynamic_cast<CMorphek2View *>(each)))
      break;
  ASSERT_NE(view, nullptr);
  std::vector<Uv> before = Coordinates();
  // Remembered before the command, because the click has to bring back this mode and not some
  // fixed one.
  int32_t mode = GMainFrame->_mode;
  _driver.Command(ID_MODE_CYLINDRIC_MAPPING);
  ASSERT_EQ(GMainFrame->_mode, ID_MODE_CYLINDRIC_MAPPING);
  RECT client;
  view->GetClientRect(&client);
  // Half way across and a quarter of the way down: (400, 150) in a view of 800 by 600.
  LPARAM at = MAKELPARAM(client.right / 2, client.bottom / 4);
  bool angles = true;
  // The command merely switches the mode; the click in the view opens the dialog. So the click is
  // the start action here, and SendMessage does not return from it until the dialog has closed.
  RunDialogOf(
      [&] {
        ::SendMessageA(view->_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::SendMessageA(view->_hWnd, WM_LBUTTONUP, 0, at);
      },
      "Texture Mapping",
      {[&](HWND dialog) {
        angles = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_MAPPING_AZIMUTH)) != 0;
        ::SetDlgItemTextA(dialog, IDC_MAPPING_TEXTURE, "data\\pipe.paa");
        Click(dialog, IDOK);
      }});
  EXPECT_FALSE(angles) << "the angles belong to the spherical kind";
  EXPECT_EQ(GMainFrame->_mode, mode) << "the tool ends at its click";
  ASSERT_EQ(GComInt->GetStepCount(), 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Map using cylindric coordinates");
  EXPECT_STREQ(FaceT(&Level(), 0).GetTexture().Data(), "data\\pipe.paa");
  EXPECT_NE(Coordinates(), before);
  // The cylindric dialog object is kept between uses, so its parameters can be read after the
  // window has gone.
  EXPECT_EQ(CylindricMappingDialog()._params.texture, "data\\pipe.paa") << "kept for the next use";
}

TEST_F(GizmoMappingTest, TheDialogsGizmoItemsGoOnToTheMainWindow)
{
  // A first axis of length 2 and a moved pin make the frame differ from the identity in two
  // places, so the test can tell a reset of the axes from a reset of the whole frame.
  GDocument->_frame[0][0] = 2;
  GDocument->_frame[3][1] = 0.25f;
  float reset = 0, pinY = 0, undone = 0;
  RunGizmoMapping({[&](HWND dialog) { ::SendMessageA(dialog, WM_COMMAND, ID_FRAME_RESET_GIZMO, 0); },
                   [&](HWND dialog) {
                     // Read one stage after the command went to the dialog, whose own window does
                     // not hold the frame: a change here shows that the command reached the
                     // document.
                     reset = GDocument->_frame[0][0];
                     pinY = GDocument->_frame[3][1];
                     ::SendMessageA(dialog, WM_COMMAND, ID_FRAME_UNDO_GIZMO, 0);
                   },
                   [&](HWND dialog) {
                     undone = GDocument->_frame[0][0];
                     ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
                   }});
  EXPECT_EQ(reset, 1.0f) << "Reset Gizmo makes the axes the identity's";
  EXPECT_EQ(pinY, 0.25f) << "the pin stays";
  // The first axis goes from 2 to 1 with Reset and back to 2 with Undo, and Cancel is not what
  // restores it, as the value was read while the dialog was open.
  EXPECT_EQ(undone, 2.0f) << "Undo Gizmo brings the frame back";
}
