// The property tools in the running editor under Wine: the face properties dialog over
// the cube (rows chosen, a texture typed, Apply as one step that Undo reverts, the
// filter, the merge timer) and the vertex properties dialog (Hidden Vertex set on every
// chosen point in one step), the weights dialog of the named-selections bar (a row set
// from 40 to 80 doubles the weights) and Space Warp (one step whether OK or Cancel
// closes it). Leaves shell_face_properties.bmp and shell_space_warp.bmp.
// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "base/tests/support/testFiles.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "model/faceT.hpp"
#include "model/lodObject.hpp"
#include "model/objectData.hpp"

#include "shell/frame/mainFrame.hpp"
#include "shell/res/propTools.h"
#include "shell/res/resource.h"
#include "shell/tests/editorFixture.hpp"
#include "shell/tests/editorTestSupport.hpp"
#include "shell/res/sideBars.h"
#include "shell/tools/facePropDlg.hpp"
#include "shell/tools/spaceWarpDlg.hpp"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

namespace
{
using EditorTests::WhenUp;
using EditorTests::WindowsPath;

std::string DlgText(HWND dialog, int id)
{
  char text[512] = {};
  ::GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// A picture of the dialog once it has painted (paint messages only: a timer message
// would run the step again).
void Shoot(HWND dialog, const char *name)
{
  ::ShowWindow(dialog, SW_SHOW);
  ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  MSG message;
  while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT)) ::DispatchMessageA(&message);
  ::GdiFlush();
  ::Sleep(100);
  RECT shot;
  ::GetWindowRect(dialog, &shot);
  EXPECT_TRUE(SaveScreenShot(shot, name));
}

void Click(HWND dialog, int id) { ::SendMessageA(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

void ChooseRows(HWND list, std::initializer_list<int> rows)
{
  LVITEMA item{};
  item.stateMask = LVIS_SELECTED;
  item.state = 0;
  ::SendMessageA(list, LVM_SETITEMSTATE, WPARAM(-1), LPARAM(&item));
  item.state = LVIS_SELECTED;
  for (int row : rows) ::SendMessageA(list, LVM_SETITEMSTATE, WPARAM(row), LPARAM(&item));
}
} // namespace

class PropToolsTest : public EditorFrameTest
{
protected:
  void SetUp() override
  {
    EditorFrameTest::SetUp();
    theApp._cmdLine = ("\"" + WindowsPath(TestDataPath("models/cube.p3d")) + "\"").c_str();
    Start();
    _clock.Advance(1000);
    _driver.Pump();
    ASSERT_NE(GDocument, nullptr);
    _answers._showUnscriptedDialogs = true;
  }
  void TearDown() override
  {
    EditorTests::ForgetStep();
    EditorFrameTest::TearDown();
  }
  static ObjectData &Level() { return *GDocument->GetModel()->Active(); }
  static std::string Texture(int32_t face) { return FaceT(&Level(), face).GetTexture().Data(); }
};

TEST_F(PropToolsTest, FacePropertiesApplyATypedTextureToTheChosenRowsInOneUndoableStep)
{
  Level().GetSelection()->SelectAll();
  ASSERT_GE(Level().NFaces(), 3);
  std::string before = Texture(2), first = Texture(0), second = Texture(1);
  int rows = -1, chosenAtOpen = -1;
  std::string countAfterMerge, mergedTexture;
  int32_t stepsAfterApply = -1;
  WhenUp([&] {
    HWND dialog = ::FindWindowA(nullptr, "Face Properies");
    if (!dialog) return false;
    HWND list = ::GetDlgItem(dialog, IDC_FACEPROP_LIST);
    rows = int(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    chosenAtOpen = int(::SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0));
    ChooseRows(list, {0, 1});
    // The rows merge once the one-shot timer has run.
    _clock.Advance(CFaceProp::MergeDelayMs);
    countAfterMerge = DlgText(dialog, IDC_FACEPROP_COUNT);
    mergedTexture = DlgText(dialog, IDC_FACEPROP_TEXTURE);
    ::SetDlgItemTextA(dialog, IDC_FACEPROP_TEXTURE, "walls\\brick.paa");
    Click(dialog, IDC_FACEPROP_APPLY);
    stepsAfterApply = GComInt->GetStepCount();
    Shoot(dialog, "shell_face_properties.bmp");
    Click(dialog, IDCANCEL);
    return true;
  });
  _driver.Command(ID_FACE_PROPERTIES);
  EXPECT_EQ(rows, Level().NFaces()) << "a row per selected face";
  EXPECT_EQ(chosenAtOpen, rows) << "every row is chosen at first";
  EXPECT_EQ(countAfterMerge, "2");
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
  FaceT(&Level(), 1).SetTexture("other.paa");
  int chosen = -1, first = -1;
  WhenUp([&] {
    HWND dialog = ::FindWindowA(nullptr, "Face Properies");
    if (!dialog) return false;
    HWND list = ::GetDlgItem(dialog, IDC_FACEPROP_LIST);
    for (int i = 0; i < 8; ++i) ::SetDlgItemTextA(dialog, IDC_FACEPROP_UV0 + i, "");
    ::SetDlgItemTextA(dialog, IDC_FACEPROP_TEXTURE, "other.paa");
    ::SetDlgItemTextA(dialog, IDC_FACEPROP_MATERIAL, "...");
    ::SetDlgItemTextA(dialog, IDC_FACEPROP_USER, "");
    for (int i = 0; i < 5; ++i) ::CheckDlgButton(dialog, IDC_FACEPROP_LIGHT0 + i, BST_UNCHECKED);
    for (int i = 0; i < 4; ++i) ::CheckDlgButton(dialog, IDC_FACEPROP_ZBIAS0 + i, BST_UNCHECKED);
    ::CheckDlgButton(dialog, IDC_FACEPROP_SHADOW, BST_INDETERMINATE);
    ::CheckDlgButton(dialog, IDC_FACEPROP_MERGING, BST_INDETERMINATE);
    Click(dialog, IDC_FACEPROP_FILTER);
    chosen = int(::SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0));
    first = int(::SendMessageA(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    Click(dialog, IDCANCEL);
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
    lines = int(::SendDlgItemMessageA(dialog, IDC_VERTPROP_LIST, LB_GETSELCOUNT, 0, 0));
    ::CheckDlgButton(dialog, IDC_VERTPROP_HIDDEN, BST_CHECKED);
    Click(dialog, IDOK);
    return true;
  });
  _driver.Command(ID_POINT_PROPERTIES);
  EXPECT_EQ(lines, Level().NPoints());
  EXPECT_EQ(GComInt->GetStepCount(), 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Vertex Properties");
  for (int32_t i = 0; i < Level().NPoints(); ++i) EXPECT_NE(Level().Point(i).flags & 0x1000000u, 0u) << i;
  _driver.Command(ID_EDIT_UNDO);
  for (int32_t i = 0; i < Level().NPoints(); ++i) EXPECT_EQ(Level().Point(i).flags & 0x1000000u, 0u) << i;
}

TEST_F(PropToolsTest, ThePropertyItemsAreGreyedAndDoNothingWithoutASelection)
{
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
  auto greyed = [](HMENU menu, UINT id) {
    ::SendMessageA(GMainFrame->_hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 1);
    return (::GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0;
  };
  HMENU faces = popup("F&aces"), points = popup("&Points");
  ASSERT_NE(faces, nullptr);
  ASSERT_NE(points, nullptr);
  Level().GetSelection()->SelectAll();
  EXPECT_FALSE(greyed(faces, ID_FACE_PROPERTIES));
  EXPECT_FALSE(greyed(points, ID_POINT_PROPERTIES));
  Level().GetSelection()->Clear();
  EXPECT_TRUE(greyed(faces, ID_FACE_PROPERTIES));
  EXPECT_TRUE(greyed(points, ID_POINT_PROPERTIES));
  _driver.Command(ID_FACE_PROPERTIES);
  _driver.Command(ID_POINT_PROPERTIES);
  EXPECT_EQ(GComInt->GetStepCount(), 0);
  EXPECT_EQ(::FindWindowA(nullptr, "Face Properies"), nullptr);
}

TEST_F(PropToolsTest, TheWeightsDialogOfTheSelectionBarDoublesA40PercentSelectionSetTo80)
{
  Selection named(&Level());
  named.Validate();
  for (int32_t i = 0; i < Level().NPoints(); ++i) named.SetPointWeight(i, 102);
  ASSERT_TRUE(Level().SaveNamedSel("-w", &named));
  Level().GetSelection()->SelectAll();
  GMainFrame->_bars._selections.FillList(GDocument->GetModel());
  std::string shown;
  WhenUp([&] {
    HWND dialog = ::FindWindowA(nullptr, "Weights");
    if (!dialog) return false;
    HWND list = ::GetDlgItem(dialog, IDC_WEIGHTS_LIST);
    char text[16] = {};
    LVITEMA item{};
    item.iSubItem = 0;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    ::SendMessageA(list, LVM_GETITEMTEXTA, 0, LPARAM(&item));
    shown = text;
    item.pszText = const_cast<char *>("80");
    ::SendMessageA(list, LVM_SETITEMTEXTA, 0, LPARAM(&item));
    Click(dialog, IDOK);
    return true;
  });
  GMainFrame->_bars._selections.SendMessage(WM_COMMAND, ID_SELECTION_WEIGHTS);
  EXPECT_EQ(shown, "40");
  EXPECT_EQ(GComInt->GetLastActionName(), "Set weights");
  const NamedSelection *after = Level().GetNamedSelByName("-w");
  ASSERT_NE(after, nullptr);
  for (int32_t i = 0; i < Level().NPoints(); ++i) EXPECT_EQ(after->PointWeight(i), 204) << i;
}

TEST_F(PropToolsTest, SpaceWarpAddsOneStepWhetherOkOrCancelClosesIt)
{
  Level().GetSelection()->Clear();
  Level().GetSelection()->Validate();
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
    Click(dialog, IDOK);
    return true;
  });
  _driver.Command(ID_SPACE_WARP);
  EXPECT_EQ(offered, CSpaceWarpDlg::AllPoints);
  EXPECT_EQ(GComInt->GetStepCount(), 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Space Warp");
  EXPECT_EQ(GetSpaceWarpDialog()._settings.distance, 100.0f);
  EXPECT_EQ(GetSpaceWarpDialog()._settings.start, 3);
  int32_t joined = 0;
  for (int32_t i = 1; i < Level().NPoints(); ++i) joined += Level().GetSelection()->PointSelected(i);
  EXPECT_EQ(joined, Level().NPoints() - 1) << "every point within the distance joins the selection";

  std::string distance;
  WhenUp([&] {
    HWND dialog = ::FindWindowA(nullptr, "Space Warp");
    if (!dialog) return false;
    char text[64] = {};
    ::GetDlgItemTextA(dialog, IDC_SPACEWARP_DISTANCE, text, sizeof text);
    distance = text;
    Click(dialog, IDCANCEL);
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
  bool up = false;
  WhenUp([&] {
    HWND popup = ::GetLastActivePopup(GMainFrame->_hWnd);
    if (!popup || popup == GMainFrame->_hWnd || !::GetDlgItem(popup, IDC_COLORIZE_GROUP0)) return false;
    up = true;
    Click(popup, IDC_COLORIZE_GROUP0 + 5);
    return true;
  });
  _driver.Command(ID_COLORIZE_OBJECTS);
  EXPECT_TRUE(up);
  EXPECT_EQ((FaceT(&Level(), 0).GetFlags() >> 12) & 15u, 5u);
  EXPECT_EQ((FaceT(&Level(), 1).GetFlags() >> 12) & 15u, 0u) << "an unselected face keeps its group";
  EXPECT_EQ(GComInt->GetStepCount(), 0);
}

TEST_F(PropToolsTest, CopyWeightsCarriesTheChosenSelectionFromTheFocusedLevelInOneStep)
{
  LODObject &model = *GDocument->GetModel();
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
    item.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
    item.state = LVIS_FOCUSED | LVIS_SELECTED;
    ::SendMessageA(levels, LVM_SETITEMSTATE, WPARAM(at), LPARAM(&item));
    for (int i = 0, n = int(::SendMessageA(names, LVM_GETITEMCOUNT, 0, 0)); i < n; ++i)
      offered.push_back(EditorTests::ItemText(names, 0, i));
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    ::SendMessageA(names, LVM_SETITEMSTATE, WPARAM(-1), LPARAM(&item));
    Click(dialog, IDOK);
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
