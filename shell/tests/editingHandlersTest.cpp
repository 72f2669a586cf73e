// The document's editing commands in the running editor under Wine, through its menus,
// short-cuts and dialogs: the local axis and gizmo with the tool-bar popup and a
// selection stored with the axis, face order, copy, cut and paste with the clipboard's
// formats, merging files and near points, transforms in the view plane with a stand-in
// value dialog, the recorded transform's file, the gizmo mapping around a stand-in
// dialog, the items of tools whose entries are empty, and the small dialogs (console, merge near,
// pin cull chooser, softening). Leaves a picture of the local axis, shell_local_axis.bmp.
// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "base/tests/support/testFiles.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/editingTools.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"
#include "model/objectData.hpp"
#include "shell/bars/mergeNearDetect.hpp"

#include "shell/app/morphek2App.hpp"
#include "shell/bars/mergeNearDlg.hpp"
#include "shell/bars/multPinCullDlg.hpp"
#include "shell/bars/softenDlg.hpp"
#include "shell/frame/mainFrame.hpp"
#include "shell/res/resource.h"
#include "shell/tests/cubeEditorFixture.hpp"
#include "shell/tests/editorFixture.hpp"
#include "shell/tests/editorTestSupport.hpp"
#include "shell/view/morphek2View.hpp"

#include "classlib/cmdUI.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
using EditorTests::WhenUp;
using EditorTests::WindowsPath;

// Returns at most 511 characters, since the buffer also holds the closing zero. The buffer starts
// zeroed, so a call that copies nothing gives an empty string.
std::string Text(HWND window)
{
  char text[512] = {};
  ::GetWindowTextA(window, text, sizeof text);
  return text;
}

// The popup of the main menu whose text is given.
HMENU MainPopup(const char *name) { return EditorTests::MainPopup(GMainFrame->_hWnd, name); }

// Opens the popup as the user would: the frame's update handlers, then the document's
// rules; true when the item is greyed.
bool Greyed(HMENU popup, UINT id)
{
  ::SendMessageA(GMainFrame->_hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 1);
  // GetMenuState returns -1, with every bit set, for an id the popup lacks, so a missing item
  // reads as greyed here and as checked in Checked.
  return (::GetMenuState(popup, id, MF_BYCOMMAND) & MF_GRAYED) != 0;
}

// Sends the same message as Greyed before it reads the state, because the update handlers set the
// check marks and the menu would otherwise show those of the last opening.
bool Checked(HMENU popup, UINT id)
{
  ::SendMessageA(GMainFrame->_hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 1);
  return (::GetMenuState(popup, id, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

// Leaves plain text as the only thing on the clipboard, so that a case can start without a model
// there. The ASSERT ends just this helper when the clipboard cannot be opened; the calling case
// runs on.
void PutText(const char *text)
{
  ASSERT_TRUE(::OpenClipboard(GMainFrame->_hWnd));
  ::EmptyClipboard();
  // The closing zero is counted, as CF_TEXT requires: "hello" takes 6 bytes.
  size_t size = std::strlen(text) + 1;
  // SetClipboardData needs a movable block and takes ownership of it, so it is unlocked before the
  // hand-over and not freed here.
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(::GlobalLock(block), text, size);
  ::GlobalUnlock(block);
  ::SetClipboardData(CF_TEXT, block);
  ::CloseClipboard();
}
} // namespace

// The cases share one pattern: script the answers or register a WhenUp step first, then run the
// command, then check the model, the messages asked and the step count. The order matters, because
// a modal dialog holds the command until it is closed.
class EditingHandlersTest : public CubeFrontViewTest
{
protected:
  void SetUp() override
  {
    CubeFrontViewTest::SetUp();
    // The cases put stand-ins into the tools' entries, or find them empty.
    GetEditingTools() = IEditingTools();
  }
  // Selects in the level itself and not through the menu command, which would add a "Select All"
  // step; the cases can therefore count steps from 0. The views are refreshed by hand because no
  // command does it.
  static void SelectAll()
  {
    Level().GetSelection()->SelectAll();
    GDocument->RefreshViews();
  }
  // The last message box's text.
  std::string LastAsked() const { return _answers._asked.empty() ? std::string() : _answers._asked.back(); }
  // The cube's levels and a geometry level, which the cube lacks.
  std::string WriteCubeWithGeometry(const char *name)
  {
    std::string path = WindowsPath(TestFolder("vx_editing") + "\\" + name);
    LODObject model(1.0f);
    LODObject::Load(model, WindowsPath(TestDataPath("models/cube.p3d")).c_str());
    // The geometry level is a copy of the active one, so only its resolution sets it apart from
    // the levels the open cube already has.
    ObjectData geometry(*model.Active());
    model.AddLevel(geometry, LODObject::GeometryResolution);
    // EXPECT and not ASSERT, because the gtest ASSERT macros return without a value and this
    // function returns a string.
    EXPECT_EQ(LODObject::Save(path.c_str(), model, true), 0);
    return path;
  }
};

// The file holds the cube's own levels and one more. The matching levels are merged into their
// counterparts, which doubles the points, and the extra level is added because the question is
// answered with Yes. All of it together is a single step.
TEST_F(EditingHandlersTest, MergeWithYesAddsTheLevelsInOneStepAndAnUnreadableFileSaysSo)
{
  std::string path = WriteCubeWithGeometry("house.p3d");
  // Read before the merge, since the checks below compare against the old counts.
  int32_t points = Level().NPoints(), levels = GDocument->GetModel()->NLevels();
  _answers.AnswerFileDialog(path.c_str());
  _answers.AnswerMessageBox("Create new LODs?", IDYES);
  _driver.Command(ID_EDIT_MERGE);
  EXPECT_EQ(GDocument->GetModel()->NLevels(), levels + 1) << "the geometry level the model lacked";
  EXPECT_EQ(Level().NPoints(), 2 * points);
  EXPECT_EQ(GComInt->GetStepCount(), 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Paste");

  // Merge As Selection: no question, a named part per merge.
  _answers.AnswerFileDialog(path.c_str());
  _driver.Command(ID_EDIT_MERGE_AS_SELECTION);
  _answers.AnswerFileDialog(path.c_str());
  _driver.Command(ID_EDIT_MERGE_AS_SELECTION);
  // Each merge names its part after the file with a leading "-". The second merge of the same file
  // finds that name in use and gets a 2 at the end, so the first part stays separate.
  EXPECT_GE(Level().FindNamedSel("-house.p3d"), 0);
  EXPECT_GE(Level().FindNamedSel("-house.p3d2"), 0);
  // One step from the first merge and one from each of the two merges as selection.
  EXPECT_EQ(GComInt->GetStepCount(), 3);

  // The file begins with the format's tag but has no level after it, so the load fails as a whole,
  // unlike the cut file of the next case, from which some levels are read.
  std::string broken = WindowsPath(TestFolder("vx_editing") + "\\broken.p3d");
  WriteWholeFile(broken, "MLOD and then nothing");
  size_t asked = _answers._asked.size();
  _answers.AnswerFileDialog(broken.c_str());
  _answers.AnswerMessageBox("Unable to load file. Load error.", IDOK);
  _driver.Command(ID_EDIT_MERGE);
  // Exactly one more box: the question about new LODs is not asked when nothing could be loaded.
  EXPECT_EQ(_answers._asked.size(), asked + 1);
  EXPECT_EQ(LastAsked(), "Unable to load file. Load error.");
  EXPECT_EQ(GComInt->GetStepCount(), 3);
}

// A partly readable file is still merged. Two boxes come in a fixed order, first the notice that
// the file was cut and then the question about new LODs, and the answer No leaves the number of
// levels as it was.
TEST_F(EditingHandlersTest, MergeOfAFileReadInPartMergesTheLevelsReadAndSaysTheFileWasCut)
{
  const char *cutText = "The file could be read only in part: its levels after a damaged one, or beyond the 32nd, "
                        "are missing. The levels read are loaded.";
  std::string cut = WindowsPath(TestDataPath("models/cubeCut.p3d"));
  int32_t points = Level().NPoints(), levels = GDocument->GetModel()->NLevels();
  size_t asked = _answers._asked.size();
  _answers.AnswerFileDialog(cut.c_str());
  _answers.AnswerMessageBox(cutText, IDOK);
  _answers.AnswerMessageBox("Create new LODs?", IDNO);
  _driver.Command(ID_EDIT_MERGE);
  // ASSERT, because the next line indexes the list at the old size and needs the new entries to be
  // there.
  ASSERT_EQ(_answers._asked.size(), asked + 2);
  EXPECT_EQ(_answers._asked[asked], cutText) << "the user learns that the file was cut";
  EXPECT_EQ(GDocument->GetModel()->NLevels(), levels) << "the cube's levels meet their own";
  EXPECT_EQ(Level().NPoints(), 2 * points) << "the levels read are merged";
  EXPECT_EQ(GComInt->GetStepCount(), 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Paste");
}

// Paste depends on what the clipboard holds and Copy on the selection, so the case changes one at
// a time: text with nothing selected, then a selection, then the copied model.
TEST_F(EditingHandlersTest, CopyAddsNoStepPasteGoesIntoAnotherLevelAndIsGreyedForText)
{
  HMENU edit = MainPopup("&Edit");
  ASSERT_NE(edit, nullptr);
  PutText("hello");
  EXPECT_TRUE(Greyed(edit, ID_EDIT_PASTE)) << "text is no model";
  EXPECT_TRUE(Greyed(edit, ID_EDIT_COPY)) << "nothing selected";
  SelectAll();
  EXPECT_FALSE(Greyed(edit, ID_EDIT_COPY));
  _driver.Key(_view->_hWnd, 'C', true);
  EXPECT_EQ(GComInt->GetStepCount(), 0) << "Copy is no step";
  EXPECT_FALSE(Greyed(edit, ID_EDIT_PASTE));

  int32_t faces = Level().NFaces();
  // Level() follows the active level, so the first one is kept by address before another becomes
  // active; the last check needs it.
  ObjectData *first = &Level();
  ObjectData other;
  // AddLevel returns the index that SetActive takes. The new level is empty, so every face found
  // in it later must come from the paste.
  GDocument->GetModel()->SetActive(GDocument->GetModel()->AddLevel(other, 2.0f));
  ASSERT_EQ(Level().NFaces(), 0);
  _driver.Key(_view->_hWnd, 'V', true);
  EXPECT_EQ(Level().NFaces(), faces);
  EXPECT_EQ(GComInt->GetLastActionName(), "Paste");
  // The paste alone counts: neither the copy nor the level added directly to the model is a step.
  EXPECT_EQ(GComInt->GetStepCount(), 1);
  EXPECT_EQ(first->NFaces(), faces) << "the first level keeps its faces";
}

// A command whose tool entry is empty must answer with one message naming the tool, and must leave
// both the history and the document untouched.
TEST_F(EditingHandlersTest, MissingToolsSayWhichToolIsNotBuiltYet)
{
  SelectAll();
  // The same value that the command for editing the local axis sets in the next case, written
  // directly here.
  GDocument->_frameMode = 2;
  // The editor fills the simple operations' entry (Cut); without it the item says so.
  GetEditingTools().simpleCommand.run = nullptr;
  std::string before = EditorTests::ReadFile(WindowsPath(TestDataPath("models/cube.p3d")));
  struct Item
  {
    UINT id;
    const char *tool;
  };
  for (const Item &item : {Item{ID_EDIT_CUT, "CISimpleCommand"}, Item{ID_FRAME_GIZMO_MAPPING, "CGizmoMapDlg"}})
  {
    size_t asked = _answers._asked.size();
    _driver.Command(item.id);
    // Without a new box LastAsked would return an older text, so the case stops here before the
    // text is examined.
    ASSERT_EQ(_answers._asked.size(), asked + 1) << item.id;
    EXPECT_NE(LastAsked().find(item.tool), std::string::npos) << LastAsked();
    EXPECT_NE(LastAsked().find("started without"), std::string::npos) << LastAsked();
    EXPECT_EQ(GComInt->GetStepCount(), 0) << item.id;
  }
  EXPECT_FALSE(GDocument->IsModified());
}

TEST_F(EditingHandlersTest, RotateTurnsAnEditedFrameOnlyScaleMovesBothWithTheValueOfAStandIn)
{
  float value = 90;
  std::vector<int32_t> titles;
  // Plays the dialog closed with OK: it notes which title was asked for, fills in the value and
  // returns true.
  GetEditingTools().transform2DValue.run = [&](DocumentCore &, Transform2DValue &v) {
    titles.push_back(v.titleId);
    v.value = value;
    return true;
  };
  // Nothing selected and no frame edited: no step, but the angle is kept.
  _driver.Command(ID_TRANSFORM2D_ROTATE);
  EXPECT_EQ(GComInt->GetStepCount(), 0);
  // The value was asked for and stored although there was nothing to turn.
  EXPECT_EQ(GDocument->_lastRotation, 90);

  SelectAll();
  std::vector<Vector3P> points;
  for (int32_t i = 0; i < Level().NPoints(); ++i)
    points.push_back(Level().Point(i).Position());
  _driver.Command(ID_FRAME_EDIT_LOCAL_AXIS);
  ASSERT_EQ(GDocument->_frameMode, 2);
  float frame[4][4];
  // Copied as raw bytes, because the command changes the document's matrix in place; memcmp then
  // finds a change in any of its 16 floats.
  std::memcpy(frame, GDocument->_frame, sizeof frame);
  _driver.Command(ID_TRANSFORM2D_ROTATE);
  EXPECT_NE(std::memcmp(frame, GDocument->_frame, sizeof frame), 0) << "the frame turned";
  for (int32_t i = 0; i < Level().NPoints(); ++i)
    EXPECT_EQ(Level().Point(i).Position(), points[size_t(i)]) << "point " << i << " stays";
  EXPECT_EQ(GComInt->GetStepCount(), 0);

  value = 2;
  std::memcpy(frame, GDocument->_frame, sizeof frame);
  _driver.Command(ID_TRANSFORM2D_SCALE);
  EXPECT_NE(std::memcmp(frame, GDocument->_frame, sizeof frame), 0) << "the frame scaled";
  EXPECT_EQ(GComInt->GetStepCount(), 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Transform Points");
  EXPECT_NE(Level().Point(0).Position(), points[0]) << "and the points";
  // One title per call: 205 for the rotation with nothing selected, 205 for the rotation of the
  // frame and 206 for the scaling.
  EXPECT_EQ(titles, (std::vector<int32_t>{205, 205, 206}));

  // Mirror X twice about the pin gives the points back.
  _driver.Command(ID_FRAME_EDIT_LOCAL_AXIS);
  // Taken after the scaling, since the mirrored points have to return to these positions and not
  // to those of the unscaled cube.
  std::vector<Vector3P> scaled;
  for (int32_t i = 0; i < Level().NPoints(); ++i)
    scaled.push_back(Level().Point(i).Position());
  _driver.Command(ID_TRANSFORM2D_MIRROR_X);
  EXPECT_NE(Level().Point(0).Position().x, scaled[0].x);
  // Mirroring takes x to 2p - x, with p the pin's x. With p = 1, x = 3 becomes -1 and then 3
  // again. The tolerance below allows for float rounding.
  _driver.Command(ID_TRANSFORM2D_MIRROR_X);
  for (int32_t i = 0; i < Level().NPoints(); ++i)
    EXPECT_LT(Level().Point(i).Position().Distance(scaled[size_t(i)]), 1e-4f);
}

// The distance the dialog's Detect button suggests must agree with DetectMergeDistance called
// directly on the same points, and pressing OK must merge with it.
TEST_F(EditingHandlersTest, MergeNearWithDetectMergesTheSelectedPoints)
{
  SelectAll();
  std::vector<Vector3P> points;
  for (int32_t i = 0; i < Level().NPoints(); ++i)
    points.push_back(Level().Point(i).Position());
  float expected = 0;
  ASSERT_TRUE(DetectMergeDistance(points.data(), int32_t(points.size()), expected));
  // Lets the real dialog open instead of requiring a scripted answer, so that the WhenUp step can
  // work its controls.
  _answers._showUnscriptedDialogs = true;
  std::string suggested, caption;
  // The step runs from a timer while the dialog's own message loop is active, so it must be
  // registered before the command. It returns false as long as the window is not there, and is
  // then tried again.
  WhenUp([&] {
    HWND dialog = ::FindWindowA(nullptr, "Merge near...");
    if (!dialog)
      return false;
    caption = Text(dialog);
    ::SendMessageA(::GetDlgItem(dialog, IDC_MERGE_NEAR_DETECT), BM_CLICK, 0, 0);
    // The click was sent and not posted, so its handler has finished and the distance is already
    // in the field.
    suggested = Text(::GetDlgItem(dialog, IDC_MERGE_NEAR_DISTANCE));
    ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    return true;
  });
  _driver.Command(ID_EDIT_MERGE_NEAR);
  EXPECT_EQ(caption, "Merge near...");
  // Compared with a tolerance because the distance passed through text, which may carry fewer
  // digits than the float.
  EXPECT_NEAR(std::strtof(suggested.c_str(), nullptr), expected, 1e-6f) << suggested;
  EXPECT_EQ(GComInt->GetLastActionName(), "Merge Near");
  EXPECT_LT(Level().NPoints(), int32_t(points.size()));
  EXPECT_EQ(GetMergeNearDialog()._distance, std::strtof(suggested.c_str(), nullptr)) << "kept for the next time";
}

TEST_F(EditingHandlersTest, GizmoMappingCancelledLeavesModelAndWeightsUnchanged)
{
  ObjectData &level = Level();
  // A different weight per point shows up any mix-up between points. The cast wraps from i = 9,
  // where 270 becomes 14; the check below uses the same expression, so the two still agree.
  for (int32_t i = 0; i < level.NPoints(); ++i)
    level.GetSelection()->SetPointWeight(i, uint8_t(30 * i));
  level.GetSelection()->SetFaceFlag(0, 1);
  // A copy with its own points, taken after the weights and the face are set, so later changes to
  // the document cannot reach it.
  LODObject before(*GDocument->GetModel());
  bool undoEnabled = true;
  // Runs where the dialog would. It moves a point of the live level, asks the frame whether Undo
  // is enabled at that moment, and returns null, meaning there is no command to carry out.
  GetEditingTools().gizmoMapping.run = [&](DocumentCore &document) -> CICommand * {
    ObjectData &shown = *document.GetModel()->Active();
    shown.Point(0).SetPosition(Vector3P(9, 9, 9));
    CProbeCmdUI ui;
    ui._id = ID_EDIT_UNDO;
    ui.DoUpdate(GMainFrame, false);
    undoEnabled = ui._enabled;
    return nullptr;
  };
  _driver.Command(ID_FRAME_GIZMO_MAPPING);
  EXPECT_FALSE(undoEnabled) << "undo is off while the dialog is open";
  ASSERT_EQ(level.NPoints(), before.Active()->NPoints());
  for (int32_t i = 0; i < level.NPoints(); ++i)
  {
    EXPECT_EQ(level.Point(i).Position(), before.Active()->Point(i).Position());
    EXPECT_EQ(level.GetSelection()->PointWeight(i), uint8_t(30 * i)) << "weight of point " << i;
  }
  EXPECT_TRUE(level.GetSelection()->FaceSelected(0));
  EXPECT_EQ(GComInt->GetStepCount(), 0);
  // The lock that goes with the open dialog must be gone after a cancel too, or later commands
  // would stay blocked.
  EXPECT_FALSE(GComInt->IsLocked(false));
}

TEST_F(EditingHandlersTest, FacesMenuMovesTheSelectedFacesInOneStep)
{
  HMENU faces = MainPopup("F&aces");
  ASSERT_NE(faces, nullptr);
  EXPECT_TRUE(Greyed(faces, ID_FACES_MOVE_TOP)) << "no face selected";
  Level().GetSelection()->SetFaceFlag(0, 1);
  EXPECT_FALSE(Greyed(faces, ID_FACES_MOVE_TOP));
  // Copied by value, because the command puts another face into slot 0.
  FaceRecord first = Level().Face(0);
  _driver.Command(ID_FACES_MOVE_TOP);
  EXPECT_EQ(GComInt->GetLastActionName(), "Face order");
  // Top means the end of the face array: with 6 faces, face 0 ends up at index 5, and its
  // selection moves with it.
  int32_t last = Level().NFaces() - 1;
  EXPECT_EQ(Level().Face(last).vs[0].point, first.vs[0].point);
  EXPECT_TRUE(Level().GetSelection()->FaceSelected(last));
}

// Records one move, writes it to a file, wipes it in memory, loads it back and applies it, so each
// stage can pass only on the result of the one before.
TEST_F(EditingHandlersTest, TheRecordedTransformIsSavedLoadedAndUsedAgain)
{
  HMENU edit = MainPopup("&Edit");
  HMENU record = nullptr;
  // A submenu entry has no command id to look up, so it is found by position and text; the "&" is
  // part of the text that GetMenuString returns.
  for (int i = 0, n = ::GetMenuItemCount(edit); i < n; ++i)
  {
    char text[64] = {};
    ::GetMenuStringA(edit, UINT(i), text, sizeof text, MF_BYPOSITION);
    if (std::string(text) == "Transform &record")
      record = ::GetSubMenu(edit, i);
  }
  ASSERT_NE(record, nullptr);
  SelectAll();
  _driver.Command(ID_RECORD_TRANSFORM);
  EXPECT_TRUE(Checked(record, ID_RECORD_TRANSFORM));
  // A move of 1 along z. The matrix keeps the translation in its last row, so the value to look
  // for is at [3][2].
  G3dMatrix move;
  g3dMatrixTranslation(move, 0, 0, 1);
  // Preview and apply together stand for a finished freehand drag; with recording on, the applied
  // matrix is also kept in the document.
  GDocument->SetFreeHandPreview(move);
  GDocument->ApplyFreeHandTransform(false);
  EXPECT_EQ(GDocument->_recordedTransform[3][2], 1);

  std::string path = WindowsPath(TestFolder("vx_editing") + "\\move.trn");
  _answers.AnswerFileDialog(path.c_str());
  _driver.Command(ID_SAVE_RECORDED_TRANSFORM);
  std::string bytes = EditorTests::ReadFile(path);
  // The file is the bare matrix: 16 floats of 4 bytes, with no header.
  ASSERT_EQ(bytes.size(), 64u);
  _driver.Command(ID_RECORD_TRANSFORM);
  EXPECT_FALSE(Checked(record, ID_RECORD_TRANSFORM));
  // Wiped so that the 1 found after the load can have come only from the file.
  GDocument->_recordedTransform[3][2] = 0;
  _answers.AnswerFileDialog(path.c_str());
  _driver.Command(ID_LOAD_RECORDED_TRANSFORM);
  EXPECT_EQ(GDocument->_recordedTransform[3][2], 1);

  float z = Level().Point(0).z;
  _driver.Command(ID_USE_RECORDED_TRANSFORM);
  EXPECT_EQ(Level().Point(0).z, z + 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Freehand Transform.");
}

// The frame goes through its whole life here: derived from two faces, stored with a named
// selection, changed, and then brought back through that selection.
TEST_F(EditingHandlersTest, TheLocalAxisFromACubesFacesIsStoredWithASelectionAndShown)
{
  // The tool-bar button's popup lists the local axis and gizmo commands.
  std::vector<UINT> listed;
  // "#32768" is the window class of every Windows menu, and MN_GETHMENU gives the menu behind the
  // window. EndMenu closes the popup, which lets the waiting command return.
  WhenUp([&] {
    HWND menu = ::FindWindowA("#32768", nullptr);
    if (!menu)
      return false;
    HMENU popup = reinterpret_cast<HMENU>(::SendMessageA(menu, MN_GETHMENU, 0, 0));
    for (int i = 0, n = ::GetMenuItemCount(popup); i < n; ++i)
      listed.push_back(::GetMenuItemID(popup, i));
    ::EndMenu();
    return true;
  });
  _driver.Command(ID_FRAME_LOCAL_AXIS_POPUP);
  // GetMenuItemID returns 0 for a separator, so the zeros mark the gaps between groups; the order
  // is checked along with the ids.
  EXPECT_EQ(listed, (std::vector<UINT>{33499, 33501, 33511, 33513, 33510, 0, 33198, 33199, 0, 33200}));

  // Two neighbouring faces of the cube give the axis; it is shown at the pin.
  ObjectData &level = Level();
  level.GetSelection()->SetFaceFlag(0, 1);
  level.GetSelection()->SetFaceFlag(1, 1);
  // Setting face flags leaves the points alone, so the points of both faces are selected
  // explicitly.
  level.SelectPointsFromFaces();
  _driver.Command(ID_FRAME_SHOW_LOCAL_AXIS);
  EXPECT_EQ(GDocument->_frameMode, 1);
  HMENU edit = MainPopup("&Edit");
  EXPECT_TRUE(Checked(edit, ID_FRAME_SHOW_LOCAL_AXIS));
  EXPECT_FALSE(Greyed(edit, ID_FRAME_SELECTION_WITH_AXIS));
  _driver.Command(ID_FRAME_DIRECTION_FROM_FACES);
  Vector3P normal;
  FaceT(&level, 0).CalculateNormal(normal);
  // Row 2 of the frame is its Z axis.
  Vector3P z(GDocument->_frame[2][0], GDocument->_frame[2][1], GDocument->_frame[2][2]);
  // A cosine above 0.5 means less than 60 degrees. An axis halfway between two perpendicular
  // normals lies at 45 degrees, with a cosine of about 0.707, and passes.
  EXPECT_GT(z.CosAngle(normal), 0.5f) << "Z leans towards the first face's normal";

  // Stored with a name typed in the proxy name dialog.
  _answers._showUnscriptedDialogs = true;
  WhenUp([] {
    HWND dialog = ::FindWindowA(nullptr, "Proxy");
    if (!dialog)
      return false;
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, IDC_PROXY_ID))) << "the proxy places itself";
    ::SetDlgItemTextA(dialog, IDC_PROXY_NAME, "corner");
    ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    return true;
  });
  _driver.Command(ID_FRAME_SELECTION_WITH_AXIS);
  // Switched off again so that no later dialog in this case opens for real and waits for a user.
  _answers._showUnscriptedDialogs = false;
  EXPECT_EQ(GComInt->GetLastActionName(), "Create Proxy");
  // The dialog was given "corner"; the selection is stored with a leading "-".
  ASSERT_GE(level.FindNamedSel("-corner"), 0);

  // The frame moves on; the stored selection brings it back.
  float stored[4][4];
  std::memcpy(stored, GDocument->_frame, sizeof stored);
  _driver.Command(ID_FRAME_EDIT_LOCAL_AXIS);
  _driver.Command(ID_FRAME_RESET_GIZMO);
  // Proves that the frame really changed; otherwise the comparison after the selection is used
  // again would pass without anything being restored.
  EXPECT_NE(std::memcmp(stored, GDocument->_frame, sizeof stored), 0);
  _driver.Command(ID_FRAME_EDIT_LOCAL_AXIS);
  level.ClearSelection();
  level.UseNamedSel("-corner", 0);
  GDocument->RefreshViews();
  // Walks the matrix row by row: i = 6 is row 1, column 2.
  for (int32_t i = 0; i < 16; ++i)
    EXPECT_NEAR(GDocument->_frame[i / 4][i % 4], stored[i / 4][i % 4], 1e-4f) << i;

  // The picture: the cube with its local axis in four views.
  _driver.Command(ID_VIEW_FOUR_VIEWS);
  level.ClearSelection();
  GDocument->RefreshViews(nullptr, 1);
  // Pumped before and after the redraw, so that the change to four views is carried out and
  // painted before the screen is copied.
  _driver.Pump();
  ::RedrawWindow(GMainFrame->_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  _driver.Pump();
  RECT shot;
  ::GetWindowRect(GMainFrame->_hWnd, &shot);
  EXPECT_TRUE(SaveScreenShot(shot, "shell_local_axis.bmp"));
}

TEST_F(EditingHandlersTest, TheConsoleShowsTheTextUnderTheTitle)
{
  // ShowTextInConsole does not return until the dialog is closed, so the step below reads both
  // texts and closes it from within.
  _answers._showUnscriptedDialogs = true;
  std::string title, text;
  WhenUp([&] {
    HWND dialog = ::FindWindowA(nullptr, "Missing textures");
    if (!dialog)
      return false;
    title = Text(dialog);
    text = Text(::GetDlgItem(dialog, IDC_CONSOLE_TEXT));
    ::SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    return true;
  });
  GMainFrame->ShowTextInConsole("Missing textures", "data\\a.paa\ndata\\b.paa\n");
  EXPECT_EQ(title, "Missing textures");
  // Each "\n" arrives as "\r\n", the line end that a Windows edit control needs in order to break
  // the line.
  EXPECT_EQ(text, "data\\a.paa\r\ndata\\b.paa\r\n");
}

// The slots are filled as zeta, alpha, beta and the list is sorted, so the preset beta is neither
// first nor last in the list. A preset taken from the sorted order would show up as a failure.
TEST_F(EditingHandlersTest, ThePinCullChooserPresetsTheLastSelectionWithoutFaces)
{
  ObjectData &level = Level();
  Selection points(&level), faces(&level);
  points.SetPointSelected(0, true);
  // Gives alpha a face, which rules it out as the preset.
  faces.SetFaceFlag(0, 1);
  level.SaveNamedSel("zeta", &points);
  level.SaveNamedSel("alpha", &faces);
  level.SaveNamedSel("beta", &points);
  _answers._showUnscriptedDialogs = true;
  std::vector<std::string> lines;
  std::string shown;
  WhenUp([&] {
    HWND dialog = ::FindWindowA(nullptr, "Multiple pin cull");
    if (!dialog)
      return false;
    HWND list = ::GetDlgItem(dialog, IDC_PIN_CULL_SELECTION);
    for (int i = 0, n = int(::SendMessageA(list, CB_GETCOUNT, 0, 0)); i < n; ++i)
    {
      // CB_GETLBTEXT is told no buffer size, so the buffer must be longer than the longest name;
      // those used here have at most five letters.
      char line[64] = {};
      ::SendMessageA(list, CB_GETLBTEXT, WPARAM(i), LPARAM(line));
      lines.push_back(line);
    }
    shown = Text(list);
    ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    return true;
  });
  CMultPinCullDlg dialog(GMainFrame);
  // Must be set before DoModal, because the list is filled from this level when the dialog opens.
  dialog._level = &level;
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(lines, (std::vector<std::string>{"alpha", "beta", "zeta"})) << "sorted";
  EXPECT_EQ(shown, "beta") << "the last in slot order that holds no face";
  // The choice is copied into the dialog object, so it can still be read once the window is gone.
  EXPECT_EQ(std::string(dialog._chosen), "beta");
}

TEST_F(EditingHandlersTest, TheSoftenDialogKeepsItsValuesAndReadsDecimalCommas)
{
  // One dialog object serves every opening, which is how the values last. The defaults checked
  // below hold only if nothing in the process has confirmed this dialog before.
  CSoftenDlg &soften = GetSoftenDialog();
  EXPECT_EQ(soften._actualFrame, 1);
  EXPECT_EQ(soften._interpolate, 1);
  EXPECT_EQ(soften._loop, 0);
  EXPECT_EQ(soften._timeRange, 1.0f);
  _answers._showUnscriptedDialogs = true;
  WhenUp([] {
    HWND dialog = ::FindWindowA(nullptr, "Soften Selected");
    if (!dialog)
      return false;
    ::SetDlgItemTextA(dialog, IDC_SOFTEN_TIME_RANGE, "0,25");
    ::SetDlgItemTextA(dialog, IDC_SOFTEN_X, "0,5");
    ::CheckDlgButton(dialog, IDC_SOFTEN_LOOP, BST_CHECKED);
    ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    return true;
  });
  ASSERT_EQ(soften.DoModal(), IDOK);
  // 0.25 and 0.5 are exact in binary, so an exact comparison is right here.
  EXPECT_EQ(soften._timeRange, 0.25f);
  EXPECT_EQ(soften._x, 0.5f);
  EXPECT_EQ(soften._loop, 1);
  std::string range;
  WhenUp([&range] {
    HWND dialog = ::FindWindowA(nullptr, "Soften Selected");
    if (!dialog)
      return false;
    range = Text(::GetDlgItem(dialog, IDC_SOFTEN_TIME_RANGE));
    ::SendMessageA(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    return true;
  });
  EXPECT_EQ(GetSoftenDialog().DoModal(), IDCANCEL);
  // Typed with a comma but shown with a point: the text is written anew from the stored number.
  EXPECT_EQ(range, "0.25") << "the values come back the next time";
}

namespace
{
// How many points and faces of the level the selection holds.
std::string Counted(const Selection &sel, const ObjectData &level)
{
  int32_t points = 0, faces = 0;
  for (int32_t i = 0; i < level.NPoints(); ++i)
    points += sel.PointSelected(i) ? 1 : 0;
  for (int32_t f = 0; f < level.NFaces(); ++f)
    faces += sel.FaceSelected(f) ? 1 : 0;
  // Points come first, then faces: three points and one face give "3/1".
  return std::to_string(points) + "/" + std::to_string(faces);
}
} // namespace

// Runs eight commands and notes the state after each, then undoes and redoes them all. Commands,
// history list, undo and redo are thus checked against one list of states.
TEST_F(EditingHandlersTest, SelectionMenuCommandsAreNamedStepsOfTheHistoryBarUndoneAndRedoneThere)
{
  HMENU selection = MainPopup("Se&lection");
  ASSERT_NE(selection, nullptr);
  const std::string all = std::to_string(Level().NPoints()) + "/" + std::to_string(Level().NFaces());
  const std::string none = "0/0";
  // In the order run: the current, hidden and locked selections after each.
  struct Step
  {
    // The menu's text, with its "&", and the action's name in the history are separate strings and
    // can differ, as in "&Lock Selection" and "LockSelection".
    UINT id;
    const char *menuText, *action;
    std::string current, hidden, locked;
  } steps[] = {
    {ID_EDIT_SELECT_ALL, "Select &All", "Select All", all, none, none},
    {ID_SELECTION_LOCK, "&Lock Selection", "LockSelection", all, none, all},
    {ID_SELECTION_UNLOCK, "Unlock", "Unlock Selection", all, none, none},
    {ID_SELECTION_INVERT, "&Invert Selection", "Invert Selection", none, none, none},
    {ID_SELECTION_INVERT, "&Invert Selection", "Invert Selection", all, none, none},
    {ID_SELECTION_HIDE, "&Hide Selection", "Hide Selection", all, all, none},
    {ID_SELECTION_UNHIDE, "&Unhide", "Unhide Selection", all, none, none},
    {ID_SELECTION_DESELECT, "&Deselect", "Deselect", none, none, none},
  };
  // Joins the counts of the current, hidden and locked selections into one string, so a single
  // comparison covers all three.
  auto state = [] {
    return Counted(*Level().GetSelection(), Level()) + " " + Counted(*Level().GetHidden(), Level()) + " " +
           Counted(*Level().GetLocked(), Level());
  };
  CListBox &history = GMainFrame->_bars._history._list;
  ASSERT_EQ(history.GetCount(), 0);
  ASSERT_EQ(state(), none + " " + none + " " + none);
  // Entry 0 is the state before any command and entry i the state after step i, so there is always
  // one more state than steps.
  std::vector<std::string> states{state()};

  // The menu holds every command with its text; none needs a selection, and a locked
  // interface greys them all.
  for (const Step &step : steps)
  {
    char text[64] = {};
    ::GetMenuStringA(selection, step.id, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, step.menuText);
    EXPECT_FALSE(Greyed(selection, step.id)) << step.menuText << " with nothing selected";
  }
  GMainFrame->_uiLocked = true;
  for (const Step &step : steps)
    EXPECT_TRUE(Greyed(selection, step.id)) << step.menuText << " while a script holds the interface";
  // Released before the commands are run, since the same items are greyed while it is set.
  GMainFrame->_uiLocked = false;

  for (const Step &step : steps)
  {
    SCOPED_TRACE(step.action);
    size_t line = states.size() - 1;
    _driver.Command(step.id);
    EXPECT_EQ(state(), step.current + " " + step.hidden + " " + step.locked);
    EXPECT_EQ(GComInt->GetLastActionName(), step.action);
    // ASSERT, because the next check reads that line and needs it to exist.
    ASSERT_EQ(history.GetCount(), int(line + 1));
    EXPECT_EQ(std::string(history.GetText(int(line))), step.action);
    EXPECT_EQ(history.GetCurSel(), int(line));
    EXPECT_FALSE(Greyed(selection, step.id)) << "a selection does not grey it";
    states.push_back(state());
  }
  EXPECT_FALSE(GDocument->IsModified()) << "selection steps leave the model saved";

  // Undo walks back through every state, Redo forward again; the history keeps its lines
  // and moves its mark.
  HMENU edit = MainPopup("&Edit");
  // Undoing step i must give state i - 1. The loop stops at 1, as state 0 is the start and has no
  // step to undo.
  for (size_t i = states.size() - 1; i > 0; --i)
  {
    EXPECT_FALSE(Greyed(edit, ID_EDIT_UNDO));
    _driver.Key(_view->_hWnd, 'Z', true);
    EXPECT_EQ(state(), states[i - 1]) << "undo to step " << i - 1;
    EXPECT_EQ(history.GetCount(), int(states.size() - 1));
  }
  EXPECT_TRUE(Greyed(edit, ID_EDIT_UNDO)) << "nothing left to undo";
  for (size_t i = 1; i < states.size(); ++i)
  {
    _driver.Key(_view->_hWnd, 'Y', true);
    EXPECT_EQ(state(), states[i]) << "redo to step " << i;
    EXPECT_EQ(history.GetCurSel(), int(i - 1));
  }
  EXPECT_TRUE(Greyed(edit, ID_EDIT_REDO)) << "nothing left to redo";
}

TEST_F(EditingHandlersTest, CenterPinFromTheEditMenuPutsThePinAtTheSelectionWithoutAStep)
{
  HMENU edit = MainPopup("&Edit");
  ASSERT_NE(edit, nullptr);
  char text[64] = {};
  ::GetMenuStringA(edit, ID_CENTER_PIN, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "Center Pin");
  EXPECT_FALSE(Greyed(edit, ID_CENTER_PIN)) << "nothing selected: the visible points";
  // Values the command must overwrite, including the fourth component, which it has to set to 1; a
  // command that does nothing cannot pass.
  GDocument->_pin[0] = GDocument->_pin[1] = GDocument->_pin[2] = 9;
  GDocument->_pin[3] = 0;

  // One corner of the cube selected: the pin goes there.
  Selection &sel = *Level().GetSelection();
  // 255 is the full weight, so the pin must land exactly on this corner.
  sel.SetPointWeight(0, 255);
  _driver.Command(ID_CENTER_PIN);
  Vector3P corner = Level().Point(0).Position();
  EXPECT_FLOAT_EQ(GDocument->_pin[0], corner[0]);
  EXPECT_FLOAT_EQ(GDocument->_pin[1], corner[1]);
  EXPECT_FLOAT_EQ(GDocument->_pin[2], corner[2]);
  EXPECT_EQ(GDocument->_pin[3], 1.0f);

  // Nothing selected: the centre of the points not hidden.
  sel.Clear();
  _driver.Command(ID_CENTER_PIN);
  // Nothing is hidden here, so the average runs over all points. For a cube with one point per
  // corner it equals the middle of the bounding box.
  Vector3P sum(0, 0, 0);
  for (int32_t i = 0; i < Level().NPoints(); ++i)
    sum += Level().Point(i).Position();
  sum *= 1.0f / float(Level().NPoints());
  EXPECT_NEAR(GDocument->_pin[0], sum[0], 1e-5f);
  EXPECT_NEAR(GDocument->_pin[1], sum[1], 1e-5f);
  EXPECT_NEAR(GDocument->_pin[2], sum[2], 1e-5f);
  EXPECT_EQ(GComInt->GetStepCount(), 0) << "the pin is no step of the history";
  EXPECT_EQ(GMainFrame->_bars._history._list.GetCount(), 0);
  EXPECT_TRUE(Greyed(edit, ID_EDIT_UNDO)) << "nothing to undo";
  EXPECT_FALSE(GDocument->IsModified());
}

// Enabled and checked are separate states: filled faces decide whether the button can be used, the
// view's own switch whether it looks pressed. Turning filled faces off must change only the first.
TEST_F(EditingHandlersTest, WiresInSolidIsOnTheViewControlBarEnabledWithFilledFacesAndShowsItsState)
{
  CToolBar &bar = GMainFrame->_viewToolBar;
  // Asks the tool-bar control itself, so the answer is only as fresh as the last update of the
  // bar; that is why messages are pumped before the first check.
  auto enabled = [&] { return bar.SendMessage(TB_ISBUTTONENABLED, ID_VIEW_WIRES_IN_SOLID) != 0; };
  auto checked = [&] { return bar.SendMessage(TB_ISBUTTONCHECKED, ID_VIEW_WIRES_IN_SOLID) != 0; };
  // TB_COMMANDTOINDEX returns -1 for a button that is not on the bar.
  ASSERT_GE(bar.SendMessage(TB_COMMANDTOINDEX, ID_VIEW_WIRES_IN_SOLID), 0) << "the button is on the bar";
  _driver.Pump();
  EXPECT_FALSE(enabled()) << "without filled faces";
  _driver.Command(ID_VIEW_SOLID_FILL);
  EXPECT_TRUE(enabled());
  EXPECT_FALSE(checked());
  // The button, pressed as the user presses it.
  RECT button{};
  // TB_GETITEMRECT wants a button's position and not its command id, so the id is translated
  // first.
  int index = int(bar.SendMessage(TB_COMMANDTOINDEX, ID_VIEW_WIRES_IN_SOLID));
  bar.SendMessage(TB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&button));
  // The middle of the button in the bar's client coordinates: edges at 100 and 124 give x = 112.
  LPARAM at = MAKELPARAM((button.left + button.right) / 2, (button.top + button.bottom) / 2);
  // Press and release are posted, so they pass through the queue in order when it is pumped, as
  // real mouse input does.
  bar.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  bar.PostMessage(WM_LBUTTONUP, 0, at);
  _driver.Pump();
  EXPECT_TRUE(_view->_wiresInSolid);
  EXPECT_TRUE(checked());
  RECT shot;
  ::GetWindowRect(bar._hWnd, &shot);
  EXPECT_TRUE(SaveScreenShot(shot, "shell_view_bar_wires.bmp"));
  _driver.Command(ID_VIEW_SOLID_FILL);
  EXPECT_FALSE(enabled()) << "filled faces off again";
  EXPECT_TRUE(checked()) << "the view keeps its switch";
}

TEST_F(EditingHandlersTest, TheSelectionMenuAsTheUserOpensIt)
{
  HMENU selection = MainPopup("Se&lection");
  ASSERT_NE(selection, nullptr);
  RECT frame;
  ::GetWindowRect(GMainFrame->_hWnd, &frame);
  bool shot = false;
  // The menu's own loop runs the step's timer: the picture once the menu is up, then the
  // menu closes.
  WhenUp([&] {
    HWND menu = ::FindWindowA("#32768", nullptr);
    // The menu window can exist before it is shown; a picture taken then would not contain it, so
    // the step waits.
    if (!menu || !::IsWindowVisible(menu))
      return false;
    ::UpdateWindow(menu);
    RECT area;
    ::GetWindowRect(menu, &area);
    // Stretches the area from the menu's bottom right corner up to the frame's top left, so the
    // picture shows the menu with the part of the frame around it.
    area.left = frame.left;
    area.top = frame.top;
    shot = SaveScreenShot(area, "shell_selection_menu.bmp");
    ::EndMenu();
    return true;
  });
  // Should the step never run, the menu is closed with Esc after 20 s instead of hanging.
  std::atomic<bool> closed{false};
  // TrackPopupMenu blocks the main thread until the menu closes, so only another thread can end it
  // if the step fails to. The first loop waits 400 times 50 ms, which is 20 s, and leaves early
  // once the menu is closed.
  std::thread guard([&closed] {
    for (int i = 0; i < 400 && !closed; ++i)
      ::Sleep(50);
    // Esc is posted again every 200 ms until the main thread reports the menu closed, because a
    // single key press might find no menu yet.
    while (!closed)
    {
      if (HWND menu = ::FindWindowA("#32768", nullptr))
        ::PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 0);
      ::Sleep(200);
    }
  });
  ::SendMessageA(GMainFrame->_hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(selection), 1);
  ::TrackPopupMenu(selection, TPM_LEFTALIGN | TPM_TOPALIGN, frame.left + 120, frame.top + 60, 0, GMainFrame->_hWnd,
                   nullptr);
  // Must be set before the join, as the guard's loops end only on this flag.
  closed = true;
  // The guard uses a local by reference, and destroying a thread that was not joined ends the
  // process, so nothing between its start and this line may leave the case early.
  guard.join();
  _driver.Pump();
  EXPECT_TRUE(shot);
}
