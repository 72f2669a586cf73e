// The property tools in the running editor under Wine: the face properties dialog over
// the cube (rows chosen, a texture typed, Apply as one step that Undo reverts, the
// filter, the merge timer) and the vertex properties dialog (Hidden Vertex set on every
// chosen point in one step), the weights dialog of the named-selections bar (a row set
// from 40 to 80 doubles the weights) and Space Warp (one step whether OK or Cancel
// closes it), colour groups, copying weights, mass renaming over 1e5 faces (each action
// stops the name collector; Close while it collects) and
// Linear Deform's buttons and dragged line. Leaves shell_face_properties.bmp,
// shell_space_warp.bmp, shell_mass_rename.bmp and shell_linear_deform.bmp.
// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "document/commands/comInt.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"
#include "model/objectData.hpp"
#include "tools/props/massRename.hpp"

#include "shell/frame/mainFrame.hpp"
#include "shell/res/propTools.h"
#include "shell/res/resource.h"
#include "shell/tests/cubeEditorFixture.hpp"
#include "shell/tests/editorTestSupport.hpp"
#include "shell/res/sideBars.h"
#include "shell/tools/allRenameDlg.hpp"
#include "shell/tools/facePropDlg.hpp"
#include "shell/tools/linWeightDlg.hpp"
#include "shell/tools/spaceWarpDlg.hpp"
#include "shell/uveditor/dlgUVEditor.hpp"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace
{
using EditorTests::WhenUp;

// Gives the text of a control by its id. The buffer starts zeroed, so a control that is absent
// reads as an empty string, and a text over 511 characters is cut to fit.
std::string DlgText(HWND dialog, int id)
{
  char text[512] = {};
  ::GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// A failed picture is only an EXPECT, so the test goes on. An ASSERT would not compile in the bool
// lambdas that call this, since it returns without a value.
void Shoot(HWND dialog, const char *name) { EXPECT_TRUE(EditorTests::ShootWindow(dialog, name)) << name; }

using EditorTests::ClickButton;

// Makes the given rows the whole selection of a list view. It first clears the selected state of
// the rows chosen before, then sets it row by row, so the list's owner hears of each change as if
// the user had clicked.
void ChooseRows(HWND list, std::initializer_list<int> rows)
{
  // In LVM_SETITEMSTATE a row of -1 means all rows, and stateMask limits the change to the
  // selected bit, so the focused row stays as it was.
  LVITEMA item{};
  item.stateMask = LVIS_SELECTED;
  item.state = 0;
  ::SendMessageA(list, LVM_SETITEMSTATE, WPARAM(-1), LPARAM(&item));
  item.state = LVIS_SELECTED;
  for (int row : rows) ::SendMessageA(list, LVM_SETITEMSTATE, WPARAM(row), LPARAM(&item));
}
} // namespace

class PropToolsTest : public CubeFrontViewTest
{
protected:
  void SetUp() override
  {
    CubeFrontViewTest::SetUp();
    _answers._showUnscriptedDialogs = true;
  }
  // Returns a copy, so a texture read before a command can still be compared after the command has
  // changed the face.
  static std::string Texture(int32_t face) { return FaceT(&Level(), face).GetTexture().Data(); }
};

TEST_F(PropToolsTest, FacePropertiesApplyATypedTextureToTheChosenRowsInOneUndoableStep)
{
  Level().GetSelection()->SelectAll();
  // Faces 0 and 1 get the new texture and face 2 is the one that must not change, so the test
  // needs three.
  ASSERT_GE(Level().NFaces(), 3);
  std::string before = Texture(2), first = Texture(0), second = Texture(1);
  int rows = -1, chosenAtOpen = -1;
  std::string countAfterMerge, mergedTexture;
  int32_t stepsAfterApply = -1;
  int iconButtons = 0;
  // The action is set up before the command because the command does not return while the dialog
  // is open. It gives false until the dialog is found and true once it has closed it. What it
  // reads goes into the variables captured above, which are checked after the command.
  WhenUp([&] {
    HWND dialog = ::FindWindowA(nullptr, "Face Properies");
    if (!dialog) return false;
    // BM_GETIMAGE returns a null handle for a button without an icon, so the sum reaches 6 only
    // when each of the six has one.
    for (int button : {IDC_FACEPROP_TEX_LIBRARY, IDC_FACEPROP_TEX_LIST, IDC_FACEPROP_TEX_BROWSE, IDC_FACEPROP_COLOUR,
                       IDC_FACEPROP_MAT_LIBRARY, IDC_FACEPROP_MAT_BROWSE})
      iconButtons += ::SendDlgItemMessageA(dialog, button, BM_GETIMAGE, IMAGE_ICON, 0) != 0;
    HWND list = ::GetDlgItem(dialog, IDC_FACEPROP_LIST);
    rows = int(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    chosenAtOpen = int(::SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0));
    ChooseRows(list, {0, 1});
    // The rows merge once the one-shot timer has run.
    _clock.Advance(CFaceProp::MergeDelayMs);
    // Read only after the clock has moved on by the merge delay; before that the fields would
    // still show the merge of the rows chosen at opening.
    countAfterMerge = DlgText(dialog, IDC_FACEPROP_COUNT);
    mergedTexture = DlgText(dialog, IDC_FACEPROP_TEXTURE);
    ::SetDlgItemTextA(dialog, IDC_FACEPROP_TEXTURE, "walls\\brick.paa");
    ClickButton(dialog, IDC_FACEPROP_APPLY);
    // Taken between Apply and Cancel, so that the count after the dialog has closed can show
    // whether Cancel added a step of its own.
    stepsAfterApply = GComInt->GetStepCount();
    Shoot(dialog, "shell_face_properties.bmp");
    ClickButton(dialog, IDCANCEL);
    return true;
  });
  _driver.Command(ID_FACE_PROPERTIES);
  EXPECT_EQ(iconButtons, 6) << "the texture, material and colour buttons show their icons";
  EXPECT_EQ(rows, Level().NFaces()) << "a row per selected face";
  EXPECT_EQ(chosenAtOpen, rows) << "every row is chosen at first";
  EXPECT_EQ(countAfterMerge, "2");
  // Rows that agree show their common value and rows that differ show "...". The expectation
  // covers both, whichever textures the cube's first two faces have.
  EXPECT_EQ(mergedTexture, first == second ? first : std::string("..."));
  EXPECT_EQ(stepsAfterApply, 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Face Properties");
  EXPECT_EQ(Texture(0), "walls\\brick.paa");
  EXPECT_EQ(Texture(1), "walls\\brick.paa");
  EXPECT_EQ(Texture(2), before) << "an unchosen row keeps its texture";
  EXPECT_EQ(GComInt->GetStepCount(), 1) << "Cancel after Apply adds no step";
  _driver.Command(ID_EDIT_UNDO);
  EXPECT_EQ(Texture(0), first) << "Undo reverts the step";
}

TEST_F(PropToolsTest, FilterByChoosesTheRowsOfTheTypedTexture)
{
  Level().GetSelection()->SelectAll();
  // Set straight on the model and not through a command, so it adds no step to the history and the
  // count at the end can still be 0.
  FaceT(&Level(), 1).SetTexture("other.paa");
  int chosen = -1, first = -1;
  WhenUp([&] {
    HWND dialog = ::FindWindowA(nullptr, "Face Properies");
    if (!dialog) return false;
    HWND list = ::GetDlgItem(dialog, IDC_FACEPROP_LIST);
    // The other criteria are made neutral so that the texture alone decides: the UV and user
    // fields are emptied, the material is "..." and the boxes are unchecked or indeterminate. The
    // merged values of the selected faces would otherwise narrow the filter too. The loops count
    // up from the first id, so each group's ids must be consecutive.
    for (int i = 0; i < 8; ++i) ::SetDlgItemTextA(dialog, IDC_FACEPROP_UV0 + i, "");
    ::SetDlgItemTextA(dialog, IDC_FACEPROP_TEXTURE, "other.paa");
    ::SetDlgItemTextA(dialog, IDC_FACEPROP_MATERIAL, "...");
    ::SetDlgItemTextA(dialog, IDC_FACEPROP_USER, "");
    for (int i = 0; i < 5; ++i) ::CheckDlgButton(dialog, IDC_FACEPROP_LIGHT0 + i, BST_UNCHECKED);
    for (int i = 0; i < 4; ++i) ::CheckDlgButton(dialog, IDC_FACEPROP_ZBIAS0 + i, BST_UNCHECKED);
    ::CheckDlgButton(dialog, IDC_FACEPROP_SHADOW, BST_INDETERMINATE);
    ::CheckDlgButton(dialog, IDC_FACEPROP_MERGING, BST_INDETERMINATE);
    ClickButton(dialog, IDC_FACEPROP_FILTER);
    chosen = int(::SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0));
    // A start of -1 searches from the top, so this is the lowest chosen row, or -1 if there is
    // none. With the count of 1 it proves that row 1 alone is chosen.
    first = int(::SendMessageA(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    ClickButton(dialog, IDCANCEL);
    return true;
  });
  _driver.Command(ID_FACE_PROPERTIES);
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(GComInt->GetStepCount(), 0) << "Filter and Cancel change nothing";
}

TEST_F(PropToolsTest, VertexPropertiesSetHiddenVertexOnEveryChosenPointInOneStep)
{
  Level().GetSelection()->SelectAll();
  int lines = -1;
  WhenUp([&] {
    HWND dialog = ::FindWindowA(nullptr, "Vertex Properties");
    if (!dialog) return false;
    // LB_GETSELCOUNT works on a multiple-selection list only; a single-selection list would answer
    // LB_ERR, which is -1, and fail the check below.
    lines = int(::SendDlgItemMessageA(dialog, IDC_VERTPROP_LIST, LB_GETSELCOUNT, 0, 0));
    ::CheckDlgButton(dialog, IDC_VERTPROP_HIDDEN, BST_CHECKED);
    ClickButton(dialog, IDOK);
    return true;
  });
  _driver.Command(ID_POINT_PROPERTIES);
  EXPECT_EQ(lines, Level().NPoints());
  EXPECT_EQ(GComInt->GetStepCount(), 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Vertex Properties");
  // The mask has one bit set, so the result is nonzero exactly when that flag is on. The loop
  // after Undo asks for the same bit to be off on every point.
  for (int32_t i = 0; i < Level().NPoints(); ++i) EXPECT_NE(Level().Point(i).flags & 0x1000000u, 0u) << i;
  _driver.Command(ID_EDIT_UNDO);
  for (int32_t i = 0; i < Level().NPoints(); ++i) EXPECT_EQ(Level().Point(i).flags & 0x1000000u, 0u) << i;
}

TEST_F(PropToolsTest, ThePropertyItemsAreGreyedAndDoNothingWithoutASelection)
{
  // Finds a top-level menu by its caption, ampersand included, because GetMenuString returns the
  // text with its mnemonic mark. Gives null when no caption matches, which the assertions below
  // catch.
  auto popup = [](const char *name) {
    HMENU bar = ::GetMenu(GMainFrame->_hWnd);
    for (int i = 0, n = ::GetMenuItemCount(bar); i < n; ++i)
    {
      char text[64] = {};
      ::GetMenuStringA(bar, UINT(i), text, sizeof text, MF_BYPOSITION);
      if (std::string(text) == name) return ::GetSubMenu(bar, i);
    }
    return HMENU(nullptr);
  };
  // Sends the message that Windows sends before a popup opens, which is when the frame brings its
  // items up to date; without it the state read would be an old one. An id that is not in the menu
  // makes GetMenuState return -1, which also reads as greyed, so the EXPECT_FALSE checks are what
  // prove that the items exist.
  auto greyed = [](HMENU menu, UINT id) {
    ::SendMessageA(GMainFrame->_hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 1);
    return (::GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0;
  };
  HMENU faces = popup("F&aces"), points = popup("Se&lection");
  ASSERT_NE(faces, nullptr);
  ASSERT_NE(points, nullptr);
  Level().GetSelection()->SelectAll();
  EXPECT_FALSE(greyed(faces, ID_FACE_PROPERTIES));
  EXPECT_FALSE(greyed(points, ID_POINT_PROPERTIES));
  Level().GetSelection()->Clear();
  EXPECT_TRUE(greyed(faces, ID_FACE_PROPERTIES));
  EXPECT_TRUE(greyed(points, ID_POINT_PROPERTIES));
  // Greying only stops the menu, so the commands are also issued directly: their handlers must
  // themselves decline an empty selection. No action is set up here to close a dialog, since none
  // may open.
  _driver.Command(ID_FACE_PROPERTIES);
  _driver.Command(ID_POINT_PROPERTIES);
  EXPECT_EQ(GComInt->GetStepCount(), 0);
  EXPECT_EQ(::FindWindowA(nullptr, "Face Properies"), nullptr);
}

TEST_F(PropToolsTest, TheWeightsDialogOfTheSelectionBarDoublesA40PercentSelectionSetTo80)
{
  Selection named(&Level());
  named.Validate();
  // Weights run from 0 to 255, so 102 is 102 / 255 = 40%, the figure the dialog must show.
  for (int32_t i = 0; i < Level().NPoints(); ++i) named.SetPointWeight(i, 102);
  ASSERT_TRUE(Level().SaveNamedSel("-w", &named));
  Level().GetSelection()->SelectAll();
  // The selection was saved straight into the level, so the bar's list is filled again before the
  // dialog is opened from it.
  GMainFrame->_bars._selections.FillList(GDocument->GetModel());
  std::string shown;
  int image = -1;
  WhenUp([&] {
    HWND dialog = ::FindWindowA(nullptr, "Weights");
    if (!dialog) return false;
    HWND list = ::GetDlgItem(dialog, IDC_WEIGHTS_LIST);
    char text[16] = {};
    LVITEMA item{};
    // The picture is asked for through the item's mask. The text messages that follow take the row
    // from wParam and the column from iSubItem, so the same structure serves them all.
    item.mask = LVIF_IMAGE;
    ::SendMessageA(list, LVM_GETITEMA, 0, LPARAM(&item));
    image = item.iImage;
    item.iSubItem = 0;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    ::SendMessageA(list, LVM_GETITEMTEXTA, 0, LPARAM(&item));
    shown = text;
    // LVM_SETITEMTEXT only reads the string, which is why const can be cast away from the literal
    // here.
    item.pszText = const_cast<char *>("80");
    ::SendMessageA(list, LVM_SETITEMTEXTA, 0, LPARAM(&item));
    ClickButton(dialog, IDOK);
    return true;
  });
  GMainFrame->_bars._selections.SendMessage(WM_COMMAND, ID_SELECTION_WEIGHTS);
  EXPECT_EQ(shown, "40");
  EXPECT_EQ(image, 5) << "a named selection's picture";
  EXPECT_EQ(GComInt->GetLastActionName(), "Set weights");
  const NamedSelection *after = Level().GetNamedSelByName("-w");
  ASSERT_NE(after, nullptr);
  // 80% of 255 is 204, twice the 102 each point began with.
  for (int32_t i = 0; i < Level().NPoints(); ++i) EXPECT_EQ(after->PointWeight(i), 204) << i;
}

TEST_F(PropToolsTest, SpaceWarpAddsOneStepWhetherOkOrCancelClosesIt)
{
  Level().GetSelection()->Clear();
  Level().GetSelection()->Validate();
  // Point 0 alone is selected, at full weight, so any other point found selected later was added
  // by the warp.
  Level().GetSelection()->SetPointWeight(0, 255);
  std::string offered;
  WhenUp([&] {
    HWND dialog = ::FindWindowA(nullptr, "Space Warp");
    if (!dialog) return false;
    char text[64] = {};
    ::GetDlgItemTextA(dialog, IDC_SPACEWARP_SELECTION, text, sizeof text);
    offered = text;
    ::SetDlgItemTextA(dialog, IDC_SPACEWARP_DISTANCE, "100");
    ::SetDlgItemTextA(dialog, IDC_SPACEWARP_START, "3");
    Shoot(dialog, "shell_space_warp.bmp");
    ClickButton(dialog, IDOK);
    return true;
  });
  _driver.Command(ID_SPACE_WARP);
  EXPECT_EQ(offered, CSpaceWarpDlg::AllPoints);
  EXPECT_EQ(GComInt->GetStepCount(), 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Space Warp");
  // The typed texts are compared as numbers in the dialog's settings, which outlive the dialog
  // window; the second opening below depends on that.
  EXPECT_EQ(GetSpaceWarpDialog()._settings.distance, 100.0f);
  EXPECT_EQ(GetSpaceWarpDialog()._settings.start, 3);
  int32_t joined = 0;
  // Starts at 1 because point 0 was selected beforehand. Each selected point adds 1, so the sum is
  // NPoints() - 1 only if none was left out.
  for (int32_t i = 1; i < Level().NPoints(); ++i) joined += Level().GetSelection()->PointSelected(i);
  EXPECT_EQ(joined, Level().NPoints() - 1) << "every point within the distance joins the selection";

  std::string distance;
  // The second run types nothing: it shows that the distance of 100 is still there, and that
  // closing with Cancel takes the count from 1 to 2.
  WhenUp([&] {
    HWND dialog = ::FindWindowA(nullptr, "Space Warp");
    if (!dialog) return false;
    char text[64] = {};
    ::GetDlgItemTextA(dialog, IDC_SPACEWARP_DISTANCE, text, sizeof text);
    distance = text;
    ClickButton(dialog, IDCANCEL);
    return true;
  });
  _driver.Command(ID_SPACE_WARP);
  EXPECT_EQ(distance, "100") << "the settings stay for the program's run";
  EXPECT_EQ(GComInt->GetStepCount(), 2);
}

TEST_F(PropToolsTest, ColorizeGivesTheClickedGroupToTheSelectedFacesWithoutAStep)
{
  Level().ClearSelection();
  Level().GetSelection()->Validate();
  Level().GetSelection()->SetFaceFlag(0, 1);
  _driver.Command(ID_TOOLS_UV_EDITOR);
  _driver.Pump();
  ASSERT_NE(GetUVEditorWindow().Window(), nullptr);
  const UVRecords &records = GetUVEditorWindow().Window()->View().State().records;
  ASSERT_FALSE(records.empty());
  // Kept by value, since the editor may rebuild its records when the colours change. The records
  // are fetched again below for the same reason.
  const uint32_t before = records[0].color;
  bool up = false;
  WhenUp([&] {
    // GetLastActivePopup returns the frame itself when it has no popup, hence the comparison. The
    // popup is recognised by its first group button, as no caption is used to find it.
    HWND popup = ::GetLastActivePopup(GMainFrame->_hWnd);
    if (!popup || popup == GMainFrame->_hWnd || !::GetDlgItem(popup, IDC_COLORIZE_GROUP0)) return false;
    up = true;
    // The group buttons have consecutive ids starting at group 0, so adding 5 clicks group 5.
    ClickButton(popup, IDC_COLORIZE_GROUP0 + 5);
    return true;
  });
  _driver.Command(ID_COLORIZE_OBJECTS);
  EXPECT_TRUE(up);
  // The group is held in bits 12 to 15 of the face flags: group 5 is stored as 0x5000, and
  // shifting right by 12 and masking with 15 gives 5 again.
  EXPECT_EQ((FaceT(&Level(), 0).GetFlags() >> 12) & 15u, 5u);
  EXPECT_EQ((FaceT(&Level(), 1).GetFlags() >> 12) & 15u, 0u) << "an unselected face keeps its group";
  EXPECT_EQ(GComInt->GetStepCount(), 0);
  const UVRecords &after = GetUVEditorWindow().Window()->View().State().records;
  ASSERT_FALSE(after.empty());
  EXPECT_NE(after[0].color, before) << "the UV editor outlines the face in its new group's colour";
  // The UV editor is a window of its own that stays open after the command, so it is closed here
  // and does not reach into the next test.
  GetUVEditorWindow().Destroy();
  _driver.Pump();
}

TEST_F(PropToolsTest, CopyWeightsCarriesTheChosenSelectionFromTheFocusedLevelInOneStep)
{
  LODObject &model = *GDocument->GetModel();
  // A copy of the level, so its points match the original one for one, while "-bone" is saved in
  // the copy only. Finding it in Level() afterwards therefore means it was carried over.
  ObjectData source = Level();
  Selection named(&source);
  named.Validate();
  for (int32_t i = 0; i < source.NPoints(); ++i) named.SetPointWeight(i, 200);
  ASSERT_TRUE(source.SaveNamedSel("-bone", &named));
  int32_t at = model.AddLevel(source, 5.0f);
  ASSERT_GE(at, 0);
  std::vector<std::string> offered;
  WhenUp([&] {
    HWND dialog = ::FindWindowA(nullptr, "Copy weight selections");
    if (!dialog) return false;
    HWND levels = ::GetDlgItem(dialog, IDC_COPYWEIGHTS_LEVELS), names = ::GetDlgItem(dialog, IDC_COPYWEIGHTS_SELECTIONS);
    LVITEMA item{};
    // The names offered belong to the focused level, so the row is focused as well as selected.
    // The message is sent, not posted, so the second list can be read straight after it.
    item.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
    item.state = LVIS_FOCUSED | LVIS_SELECTED;
    ::SendMessageA(levels, LVM_SETITEMSTATE, WPARAM(at), LPARAM(&item));
    for (int i = 0, n = int(::SendMessageA(names, LVM_GETITEMCOUNT, 0, 0)); i < n; ++i)
      offered.push_back(EditorTests::ItemText(names, 0, i));
    item.stateMask = LVIS_SELECTED;
    // Row -1 selects all the names; there is just the one.
    item.state = LVIS_SELECTED;
    ::SendMessageA(names, LVM_SETITEMSTATE, WPARAM(-1), LPARAM(&item));
    ClickButton(dialog, IDOK);
    return true;
  });
  _driver.Command(ID_COPY_WEIGHTS);
  EXPECT_EQ(offered, (std::vector<std::string>{"-bone"}));
  EXPECT_EQ(GComInt->GetLastActionName(), "CopyWeights");
  EXPECT_EQ(GComInt->GetStepCount(), 1);
  const NamedSelection *copied = Level().GetNamedSelByName("-bone");
  ASSERT_NE(copied, nullptr);
  for (int32_t i = 0; i < Level().NPoints(); ++i) EXPECT_EQ(copied->PointWeight(i), 200) << i;
}

namespace
{
constexpr const char *MassRenameCaption = "All textures and materials";

// Adds triangles to the level, every other one on "data\\wall_01.paa" and the rest on
// 50 floor textures, as the history's start (Undo goes back to them); the index of the
// first.
int32_t AddNamedFaces(ObjectData &level, int32_t count)
{
  int32_t first = level.ReserveFaces(count);
  for (int32_t i = 0; i < count; ++i)
  {
    FaceT face(&level, first + i);
    face.SetN(3);
    // All the faces share points 0, 1 and 2. Only their texture names matter to the renaming
    // tests, so the level needs no new points.
    for (int k = 0; k < 3; ++k) face.SetPoint(k, k);
    // Odd i gives the wall and even i a floor numbered i / 2 % 50: face 0 has floor0, face 2
    // floor1, face 98 floor49 and face 100 floor0 again. The temporary string lives to the end of
    // the full expression, so its c_str() is valid during the call.
    face.SetTexture(i % 2 ? "data\\wall_01.paa" : ("data\\floor" + std::to_string(i / 2 % 50) + ".paa").c_str());
  }
  GComInt->Reset(GDocument->GetModel());
  return first;
}

std::vector<std::string> ListTexts(HWND list)
{
  std::vector<std::string> texts;
  for (int i = 0, n = int(::SendMessageA(list, LB_GETCOUNT, 0, 0)); i < n; ++i)
  {
    // LB_GETTEXT is given no buffer size, so each entry must fit in 512 bytes with its closing
    // zero, as the short names made here do.
    char text[512] = {};
    ::SendMessageA(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
    texts.push_back(text);
  }
  return texts;
}
} // namespace

TEST_F(PropToolsTest, MassRenamingListsEachNameOnceRenamesInOneStepAndUndoes)
{
  int32_t first = AddNamedFaces(Level(), 100000);
  std::atomic<bool> never{false};
  std::vector<std::string> names;
  // The expected names are gathered directly on the test's own thread, with a stop flag that stays
  // false, so the pass runs to its end.
  CollectFaceNames(*GDocument->GetModel(), never, [&](const std::string &name) { names.push_back(name); });
  // The added faces alone give 50 floors and one wall, 51 names; the cube's own faces may add
  // more.
  ASSERT_GE(names.size(), 51u);
  std::vector<std::string> listed, relisted;
  int32_t stepsAfterRename = -1;
  std::string actionName, afterRename, afterUndo, chosenName;
  LRESULT lastCount = -1;
  int lastRunning = -1;
  // Tells whether the list is complete. Both conditions are needed: the count alone could be met
  // by a list from before the last action, and a finished collector alone does not show that its
  // names are in the list. The rename turns one name into one new name, so the same count holds in
  // all three steps.
  auto full = [&](HWND dialog) {
    lastRunning = CAllRenameDlg::RunningCollectors();
    lastCount = ::SendDlgItemMessageA(dialog, IDC_MASSRENAME_LIST, LB_GETCOUNT, 0, 0);
    return lastRunning == 0 && lastCount == LRESULT(names.size());
  };
  // The steps run in order, and one that returns false is tried again later, so each waits for the
  // collector started by the step before it.
  bool done = EditorTests::DriveDialog(
      [&] { _driver.Command(ID_MASS_RENAME); }, MassRenameCaption,
      {[&](HWND dialog) {
         if (!full(dialog)) return false;
         listed = ListTexts(::GetDlgItem(dialog, IDC_MASSRENAME_LIST));
         ::SetDlgItemTextA(dialog, IDC_MASSRENAME_NAME, "*_01.PAA");
         ::SetDlgItemTextA(dialog, IDC_MASSRENAME_NEW, "*_02.paa");
         ClickButton(dialog, IDOK);
         stepsAfterRename = GComInt->GetStepCount();
         actionName = GComInt->GetLastActionName();
         // The face at first + 1 has an odd index, so it is one of those on the wall texture.
         afterRename = Texture(first + 1);
         return true;
       },
       [&](HWND dialog) {
         if (!full(dialog)) return false;
         relisted = ListTexts(::GetDlgItem(dialog, IDC_MASSRENAME_LIST));
         // Ctrl+Z in the name field is the dialog's Undo (posted, so carried out before
         // the next tick).
         EditorTests::SetKey(VK_CONTROL, true);
         ::SendDlgItemMessageA(dialog, IDC_MASSRENAME_NAME, WM_KEYDOWN, 'Z', 0);
         EditorTests::SetKey(VK_CONTROL, false);
         return true;
       },
       [&](HWND dialog) {
         if (!full(dialog)) return false;
         afterUndo = Texture(first + 1);
         HWND list = ::GetDlgItem(dialog, IDC_MASSRENAME_LIST);
         // The search from -1 covers the whole list. LB_SETCURSEL does not make a list box notify
         // its parent, so the LBN_SELCHANGE that a click would cause is sent by hand after it.
         LRESULT wall = ::SendMessageA(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("data\\wall_01.paa"));
         ::SendMessageA(list, LB_SETCURSEL, WPARAM(wall), 0);
         ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_MASSRENAME_LIST, LBN_SELCHANGE), LPARAM(list));
         chosenName = DlgText(dialog, IDC_MASSRENAME_NAME);
         Shoot(dialog, "shell_mass_rename.bmp");
         ClickButton(dialog, IDCANCEL);
         return true;
       }});
  EXPECT_TRUE(done) << "at the last look " << lastCount << " names listed, " << lastRunning << " collectors running";
  // The list sorts as the system compares texts; the names are compared as sets.
  std::sort(names.begin(), names.end());
  std::sort(listed.begin(), listed.end());
  // Both sides are sorted but not stripped of repeats, so a name listed twice would make them
  // differ.
  EXPECT_EQ(listed, names) << "each name once";
  EXPECT_EQ(stepsAfterRename, 1);
  EXPECT_EQ(actionName, "Replace *_01.PAA with *_02.paa");
  // The mask matches without regard to case: in "data\\wall_01.paa" the star of "*_01.PAA" stands
  // for "data\\wall", which the new mask puts before "_02.paa".
  EXPECT_EQ(afterRename, "data\\wall_02.paa") << "the name's case is kept, the replacement's as typed";
  EXPECT_NE(std::find(relisted.begin(), relisted.end(), "data\\wall_02.paa"), relisted.end())
      << "the list is collected again after the rename";
  EXPECT_EQ(afterUndo, "data\\wall_01.paa") << "Ctrl+Z takes the rename back";
  EXPECT_EQ(chosenName, "data\\wall_01.paa") << "a chosen name goes into the mask";
  EXPECT_EQ(Texture(first), "data\\floor0.paa") << "a name the mask does not match stays";
  EXPECT_EQ(CAllRenameDlg::RunningCollectors(), 0);
}

namespace
{
// Stays at -1 if the hook never meets the dialog, which tells that failure apart from a dialog
// that had no collector running (0).
int GCollectingAtClose = -1;

// Closes the renaming dialog as soon as it has started its collector, the moment it
// opens.
LRESULT CALLBACK CloseAtOpening(int code, WPARAM wParam, LPARAM lParam)
{
  // This kind of hook is called after the window procedure has handled the message, so at
  // WM_INITDIALOG the dialog has already done its setting up and started its collector.
  auto *call = reinterpret_cast<const CWPRETSTRUCT *>(lParam);
  if (code == HC_ACTION && call->message == WM_INITDIALOG && EditorTests::WindowText(call->hwnd) == MassRenameCaption)
  {
    // Counted before the cancel is sent, because closing stops the collector and the count would
    // then be 0.
    GCollectingAtClose = CAllRenameDlg::RunningCollectors();
    ::SendMessageA(call->hwnd, WM_COMMAND, IDCANCEL, 0);
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}
} // namespace

TEST_F(PropToolsTest, MassRenamingClosedWhileCollectingStopsItsCollector)
{
  // With this many faces the collector is still at work when the dialog has only just opened; on a
  // small model it could finish before Close comes.
  AddNamedFaces(Level(), 100000);
  GCollectingAtClose = -1;
  // The hook is set for this thread only, which owns the dialog, so no module handle is needed.
  // The command returns once the dialog has closed, and the hook is taken off right after it.
  HHOOK hook = ::SetWindowsHookExA(WH_CALLWNDPROCRET, &CloseAtOpening, nullptr, ::GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  _driver.Command(ID_MASS_RENAME);
  ::UnhookWindowsHookEx(hook);
  EXPECT_EQ(GCollectingAtClose, 1) << "the collector was running when Close came";
  EXPECT_EQ(CAllRenameDlg::RunningCollectors(), 0) << "Close joined it";
  EXPECT_EQ(::FindWindowA(nullptr, MassRenameCaption), nullptr);
  EXPECT_EQ(GComInt->GetStepCount(), 0);
}

TEST_F(PropToolsTest, LinearDeformWeighsTheSelectedPointsAlongTheDirectionEachApplyOneStep)
{
  Level().GetSelection()->SelectAll();
  // Takes a snapshot of the weights of all points as plain ints, so two of them can be added or
  // compared after later applies have overwritten the selection.
  auto weights = [] {
    std::vector<int> w;
    for (int32_t i = 0; i < Level().NPoints(); ++i) w.push_back(Level().GetSelection()->PointWeight(i));
    return w;
  };
  std::vector<int> leftToRight, rightToLeft, dragged;
  int checkedAfterDrag = -1;
  bool done = EditorTests::DriveDialog(
      [&] { _driver.Command(ID_LINEAR_DEFORM); }, "Linear Deform",
      {[&](HWND dialog) {
         ClickButton(dialog, IDC_LINWEIGHT_LEFT_RIGHT);
         leftToRight = weights();
         ClickButton(dialog, IDC_LINWEIGHT_RIGHT_LEFT);
         rightToLeft = weights();
         return true;
       },
       [&](HWND dialog) {
         // A line dragged left to right across the frame, as the mouse gives it.
         RECT frame;
         ::GetWindowRect(::GetDlgItem(dialog, IDC_LINWEIGHT_FRAME), &frame);
         ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&frame), 2);
         // The frame's rectangle has been turned from screen into dialog coordinates, which the
         // mouse messages expect. The move on the way is 2 pixels lower, but the button goes up at
         // the starting height, so the finished line is exactly horizontal.
         int y = (frame.top + frame.bottom) / 2;
         ::SendMessageA(dialog, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(frame.left + 5, y));
         ::SendMessageA(dialog, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(frame.left + 30, y + 2));
         ::SendMessageA(dialog, WM_LBUTTONUP, 0, MAKELPARAM(frame.right - 5, y));
         dragged = weights();
         checkedAfterDrag = 0;
         // Relies on the four direction buttons having consecutive ids from left-right to
         // bottom-top.
         for (int id = IDC_LINWEIGHT_LEFT_RIGHT; id <= IDC_LINWEIGHT_BOTTOM_TOP; ++id)
           checkedAfterDrag += ::IsDlgButtonChecked(dialog, id) == BST_CHECKED;
         return true;
       },
       [&](HWND dialog) {
         // The editor with the points' rectangle in the view (drawn once the repaint is
         // through) and the dialog over it.
         ::GdiFlush();
         ::Sleep(100);
         RECT shot;
         ::GetWindowRect(GMainFrame->_hWnd, &shot);
         EXPECT_TRUE(SaveScreenShot(shot, "shell_linear_deform.bmp"));
         ClickButton(dialog, IDCANCEL);
         return true;
       }});
  EXPECT_TRUE(done);
  // An ASSERT, because if the dialog had not been driven the vectors would be empty, and the
  // largest and smallest elements taken below would not exist.
  ASSERT_EQ(leftToRight.size(), size_t(Level().NPoints()));
  ASSERT_EQ(rightToLeft.size(), leftToRight.size());
  // The two ramps mirror each other: a point at one end has 0 in one and 255 in the other, and
  // points between must also add up to 255, with no rounding loss.
  for (size_t i = 0; i < leftToRight.size(); ++i)
    EXPECT_EQ(leftToRight[i] + rightToLeft[i], 255) << "the opposite direction gives the opposite ramp, point " << i;
  EXPECT_EQ(*std::max_element(leftToRight.begin(), leftToRight.end()), 255);
  EXPECT_EQ(*std::min_element(leftToRight.begin(), leftToRight.end()), 0);
  EXPECT_EQ(dragged, leftToRight) << "a line dragged to the right is the direction (1, 0)";
  EXPECT_EQ(checkedAfterDrag, 0) << "a drag clears the four buttons";
  // Each apply is an action "Make Selection"; a selection step supersedes the selection
  // steps just before it, so the history keeps the last one, and Close adds none.
  EXPECT_EQ(GComInt->GetStepCount(), 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Make Selection");
}
