// Weight automation and texel statistics in the running editor under Wine, with the cube
// open and a skeleton level beside it. Weight Automation: Create File fills the text from
// the skeleton's selections, Save and Load round trip, OK on the active level is refused
// with its message, OK on the skeleton defines the bones and "BASE" as one undoable step.
// Texel statistics: the totals listed, a unit change converting the range, and "&Select"
// leaving one step of two commands. Leaves shell_texel.bmp, the dialog with its histogram.
// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "document/commands/comInt.hpp"
#include "model/faceT.hpp"

#include "shell/app/options.hpp"
#include "shell/res/resource.h"
#include "shell/tests/shapeToolsFixture.hpp"
#include "shell/tools/texelMeasureDlg.hpp"
#include "shell/tools/weightAutoDlg.hpp"

#include "classlib/testDriver.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
using EditorTests::WindowsPath;

void Click(HWND dialog, int id)
{
  ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(dialog, id)));
}

std::string LongText(HWND dialog, int id)
{
  HWND control = ::GetDlgItem(dialog, id);
  std::string text(size_t(::GetWindowTextLengthA(control)) + 1, '\0');
  ::GetWindowTextA(control, text.data(), int(text.size()));
  text.resize(text.size() - 1);
  return text;
}

// The dialog's own waiting messages (the measurement it posted to itself); the test's
// step messages stay queued, so the step does not run again inside itself.
void PumpWaiting(HWND dialog)
{
  MSG message;
  while (::PeekMessageA(&message, dialog, 0, 0, PM_REMOVE))
  {
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }
}

std::string ListText(HWND dialog, int row, int column)
{
  char text[64] = {};
  LVITEMA item = {};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  ::SendDlgItemMessageA(dialog, IDC_TEXEL_LIST, LVM_GETITEMTEXTA, WPARAM(row), LPARAM(&item));
  return text;
}
} // namespace

class WeightTexelTest : public CubeDialogTest
{
protected:
  void SetUp() override
  {
    CubeDialogTest::SetUp();
    CWeightAutoDlg::GRemembered = CWeightAutoDlg::Remembered();
    CDlgTexelMeasure::GUnit = 0;
  }
  // A skeleton level of two point bones: "root" at the cube's centre, "tip" far away.
  int32_t AddSkeleton()
  {
    ObjectData skeleton;
    int32_t p = skeleton.ReservePoints(2);
    skeleton.Point(p).SetPosition({0, 0, 0});
    skeleton.Point(p + 1).SetPosition({100, 0, 0});
    Selection bone(&skeleton);
    bone.Validate();
    bone.SetWeightRaw(0, 255);
    skeleton.SaveNamedSel("root", &bone);
    bone.Clear();
    bone.SetWeightRaw(1, 255);
    skeleton.SaveNamedSel("tip", &bone);
    LODObject &model = *GDocument->GetModel();
    int32_t index = model.AddLevel(skeleton, 1000);
    GComInt->Reset(&model);
    return index;
  }
  static void ChooseLevel(HWND dialog, int32_t index)
  {
    HWND combo = ::GetDlgItem(dialog, IDC_WAUTO_LEVEL);
    for (int i = 0, n = int(::SendMessageA(combo, CB_GETCOUNT, 0, 0)); i < n; ++i)
      if (::SendMessageA(combo, CB_GETITEMDATA, WPARAM(i), 0) == index) ::SendMessageA(combo, CB_SETCURSEL, WPARAM(i), 0);
  }
};

TEST_F(WeightTexelTest, WeightAutomationDefinesTheBonesAndBaseInOneStep)
{
  int32_t skeleton = AddSkeleton();
  int32_t active = GDocument->GetModel()->ActiveIndex();
  ASSERT_NE(skeleton, active);
  std::string definition = WindowsPath(TempFileName("skeleton.def"));
  int32_t steps = GComInt->GetStepCount();

  // The active level is refused; Create File, Save and Load; then Cancel.
  Drive(ID_WEIGHT_AUTOMATION, "Weight Automation", IDC_WAUTO_LEVEL, [&](HWND dialog) {
    // The radii as the program starts with them.
    EXPECT_EQ(ShapeToolsTests::Text(dialog, IDC_WAUTO_GRADIENT), "1.000");
    EXPECT_EQ(ShapeToolsTests::Text(dialog, IDC_WAUTO_SOLID), "0.000");
    EXPECT_EQ(ShapeToolsTests::Text(dialog, IDC_WAUTO_DEFINITION), "");
    ::SetDlgItemTextA(dialog, IDC_WAUTO_DEFINITION, definition.c_str());
    ChooseLevel(dialog, active);
    _answers.AnswerMessageBox(CWeightAutoDlg::SameLevelText, IDOK);
    Click(dialog, IDOK);
    ASSERT_FALSE(_answers._asked.empty());
    EXPECT_EQ(_answers._asked.back(), CWeightAutoDlg::SameLevelText);
    EXPECT_TRUE(::IsWindowVisible(dialog)) << "the dialog stays";

    ChooseLevel(dialog, skeleton);
    ::SetDlgItemTextA(dialog, IDC_WAUTO_GRADIENT, "x");
    ::SetDlgItemTextA(dialog, IDC_WAUTO_SOLID, "0.25");
    Click(dialog, IDC_WAUTO_CREATE);
    EXPECT_EQ(LongText(dialog, IDC_WAUTO_DEFINITION_TEXT),
              "1\t1\t1\t0.25\t\"\"\troot\r\n1\t1\t1\t0.25\t\"\"\ttip\r\n");
    EXPECT_EQ(ShapeToolsTests::Text(dialog, IDC_WAUTO_GRADIENT), "1") << "a gradient that is no number becomes 1";
    Click(dialog, IDC_WAUTO_SAVE);
    ::SetDlgItemTextA(dialog, IDC_WAUTO_DEFINITION_TEXT, "");
    Click(dialog, IDC_WAUTO_LOAD);
    EXPECT_EQ(LongText(dialog, IDC_WAUTO_DEFINITION_TEXT),
              "1\t1\t1\t0.25\t\"\"\troot\r\n1\t1\t1\t0.25\t\"\"\ttip\r\n");
  }, IDCANCEL);
  EXPECT_EQ(GComInt->GetStepCount(), steps);
  EXPECT_EQ(Level().FindNamedSel("BASE"), -1);

  // OK on the skeleton: one step of the bones and BASE.
  Drive(ID_WEIGHT_AUTOMATION, "Weight Automation", IDC_WAUTO_LEVEL, [&](HWND dialog) {
    ::SetDlgItemTextA(dialog, IDC_WAUTO_DEFINITION, definition.c_str());
    ChooseLevel(dialog, skeleton);
    ::SetDlgItemTextA(dialog, IDC_WAUTO_DEFINITION_TEXT, "");
    Click(dialog, IDC_WAUTO_LOAD);
  }, IDOK);
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Weight Automation");
  const NamedSelection *root = Level().GetNamedSelByName("root");
  const NamedSelection *tip = Level().GetNamedSelByName("tip");
  const NamedSelection *base = Level().GetNamedSelByName("BASE");
  ASSERT_TRUE(root && tip && base);
  for (int32_t p = 0; p < Level().NPoints(); ++p)
  {
    EXPECT_EQ(tip->PointWeight(p), 0);
    EXPECT_EQ(root->PointWeight(p) + base->PointWeight(p), 255) << "point " << p;
  }
  _driver.Command(ID_EDIT_UNDO);
  _driver.Pump();
  EXPECT_EQ(Level().FindNamedSel("BASE"), -1) << "one undoable step";
}

TEST_F(WeightTexelTest, TexelStatisticsListsConvertsAndSelectsInOneStep)
{
  GOptions->SetString(WindowsPath(TestDataPath("")).c_str(), 1002, false);
  ObjectData &level = Level();
  const char *textures[] = {"images\\argb32.tga", "images\\pal8.bmp", ""};
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    FaceT face(&level, f);
    face.SetTexture(RString(textures[f % 3]));
    // Each face maps a different share of its texture, so that the sizes spread.
    float side = 0.2f + 0.15f * float(f);
    face.SetUV(0, 0, 0);
    face.SetUV(1, side, 0);
    face.SetUV(2, side, side);
    if (face.N() == 4) face.SetUV(3, 0, side);
  }
  level.GetSelection()->Clear();
  GComInt->Reset(GDocument->GetModel());
  int32_t steps = GComInt->GetStepCount();

  Drive(ID_TEXEL_STATISTICS, "Texel measuring", IDC_TEXEL_LIST, [&](HWND dialog) {
    PumpWaiting(dialog);
    EXPECT_EQ(ListText(dialog, 0, 0), "Model surface total");
    EXPECT_GT(std::strtod(ListText(dialog, 0, 1).c_str(), nullptr), 0.0);
    EXPECT_EQ(ListText(dialog, 9, 0), "Average texel size:");
    EXPECT_EQ(::IsDlgButtonChecked(dialog, IDC_TEXEL_SELECTED_ONLY), BST_UNCHECKED);
    EXPECT_EQ(::IsDlgButtonChecked(dialog, IDC_TEXEL_MM), BST_CHECKED);
    float low = std::strtof(ShapeToolsTests::Text(dialog, IDC_TEXEL_LOW).c_str(), nullptr);
    float high = std::strtof(ShapeToolsTests::Text(dialog, IDC_TEXEL_HIGH).c_str(), nullptr);
    EXPECT_GT(high, low) << "fitted to the measured sizes";
    ::CheckRadioButton(dialog, IDC_TEXEL_MM, IDC_TEXEL_M, IDC_TEXEL_CM);
    Click(dialog, IDC_TEXEL_CM);
    EXPECT_NEAR(std::strtof(ShapeToolsTests::Text(dialog, IDC_TEXEL_LOW).c_str(), nullptr), low / 10, low * 1e-3f);
    EXPECT_NEAR(std::strtof(ShapeToolsTests::Text(dialog, IDC_TEXEL_HIGH).c_str(), nullptr), high / 10, high * 1e-3f);
    // The histogram under the cursor readout.
    RECT shot;
    ::GetWindowRect(dialog, &shot);
    ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpWaiting(dialog);
    ::Sleep(200);
    PumpWaiting(dialog);
    EXPECT_TRUE(SaveScreenShot(shot, "shell_texel.bmp"));
  }, IDC_TEXEL_SELECT);
  EXPECT_EQ(CDlgTexelMeasure::GUnit, 1) << "the unit is kept for the run";
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Select using \"\"");
  const Selection &sel = *Level().GetSelection();
  int32_t selected = 0;
  for (int32_t f = 0; f < Level().NFaces(); ++f)
    if (sel.FaceSelected(f))
    {
      ++selected;
      EXPECT_NE(f % 3, 2) << "a face without texture has no size";
      FaceT face(&Level(), f);
      for (int32_t v = 0; v < face.N(); ++v) EXPECT_TRUE(sel.PointSelected(face.GetPoint(v))) << "points from faces";
    }
  EXPECT_GT(selected, 0);
}
