// The File menu's imports and exports in the running editor under Wine, one row per menu
// entry: the file the scripted dialog answers, what the model, the history and the
// written file hold afterwards, and the messages of failures that change nothing.
// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "base/tests/support/testFiles.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/docCore.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "document/handlers/namedSelCommands.hpp"
#include "model/lodObject.hpp"
#include "model/objectData.hpp"
#include "model/uvSet.hpp"

#include "shell/frame/mainFrame.hpp"
#include "shell/res/resource.h"
#include "shell/tests/cubeEditorFixture.hpp"
#include "shell/tests/editorTestSupport.hpp"

#include <gtest/gtest.h>

#include "classlib/testDriver.hpp"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{
using EditorTests::WindowsPath;

// The item of the File menu's popup, by the popup's and the item's texts; 0 when missing.
UINT FileMenuItem(const char *popupName, const char *itemName)
{
  HMENU bar = ::GetMenu(GMainFrame->_hWnd);
  HMENU file = ::GetSubMenu(bar, 0);
  for (int i = 0, n = ::GetMenuItemCount(file); i < n; ++i)
  {
    char text[64] = {};
    ::GetMenuStringA(file, UINT(i), text, sizeof text, MF_BYPOSITION);
    HMENU popup = ::GetSubMenu(file, i);
    if (!popup || std::string(text) != popupName)
      continue;
    for (int k = 0, m = ::GetMenuItemCount(popup); k < m; ++k)
    {
      ::GetMenuStringA(popup, UINT(k), text, sizeof text, MF_BYPOSITION);
      if (std::string(text) == itemName)
        return ::GetMenuItemID(popup, k);
    }
  }
  return 0;
}

// A 24-bit bitmap of grey columns, one row.
std::string GreyBitmap(const std::vector<uint8_t> &columns)
{
  auto le32 = [](uint32_t v) {
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i) b[size_t(i)] = char(v >> (8 * i));
    return b;
  };
  const uint32_t width = uint32_t(columns.size()), pitch = (width * 3 + 3) & ~3u;
  std::string bytes = "BM" + le32(54 + pitch) + le32(0) + le32(54) + le32(40) + le32(width) + le32(1) +
                      std::string("\1\0\x18\0", 4) + le32(0) + le32(pitch) + le32(2835) + le32(2835) + le32(0) + le32(0);
  std::string row(pitch, '\0');
  for (uint32_t x = 0; x < width; ++x) row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = char(columns[x]);
  return bytes + row;
}

class InterchangeTest : public CubeFrontViewTest
{
protected:
  std::string Path(const char *name) { return WindowsPath(TestFolder("vx_interchange") + "\\" + name); }
  // The editor tests run under Wine, where the Windows form is the native one.
  static std::string Native(const std::string &path) { return path; }
};

struct MenuRow
{
  const char *popup;
  const char *item;
  UINT id;
};

TEST_F(InterchangeTest, EveryBuiltEntryIsInTheFileMenusPopups)
{
  const MenuRow rows[] = {
      {"&Import", "OBJ File...", ID_FILE_IMPORT_OBJ},
      {"&Import", "ASF/AMC (MoCap)...", ID_FILE_IMPORT_ASF_AMC},
      {"&Import", "Biovision BVH (FilmBox)...", ID_FILE_IMPORT_BVH},
      {"&Import", "QZANM Maya animation...", ID_FILE_IMPORT_ANIMATION},
      {"&Import", "MAYA Weight script...", ID_FILE_IMPORT_WEIGHT_MAPS},
      {"&Export", "MDA...", ID_FILE_EXPORT_MDA},
      {"&Export", "P3D Old Version...", ID_FILE_EXPORT_OLD_VERSION},
  };
  for (const MenuRow &row : rows)
    EXPECT_EQ(FileMenuItem(row.popup, row.item), row.id) << row.item;
}

TEST_F(InterchangeTest, WeightScriptDefinesTheSelectionsAsOneImportStep)
{
  UVSet *uvs = Level().GetActiveUVSet();
  ASSERT_NE(uvs, nullptr);
  for (int32_t f = 0; f < Level().NFaces(); ++f)
    for (int32_t j = 0; j < 4; ++j) uvs->SetUV(j, f, {f % 2 ? 0.875f : 0.125f, 0.5f});
  WriteWholeFile(Native(Path("ramp.bmp")), GreyBitmap({51, 102, 153, 255}));
  const std::string list = Path("maps.weightMap");
  WriteWholeFile(Native(list), "// weights\n1\tramp\tramp.bmp\n2\tmissing\tnone.bmp\n");
  _answers.AnswerFileDialog(list.c_str());
  const std::string missing = "Unable to load map file 'none.bmp' - file doesn't exists or invalid format";
  _answers.AnswerMessageBox(missing.c_str(), IDOK);
  _driver.Command(FileMenuItem("&Import", "MAYA Weight script..."));
  ASSERT_EQ(_answers._asked, std::vector<std::string>{missing});
  const NamedSelection *ramp = Level().GetNamedSelByName("ramp");
  ASSERT_NE(ramp, nullptr);
  bool high = false, low = false;
  for (int32_t p = 0; p < Level().NPoints(); ++p)
  {
    high |= ramp->PointWeight(p) == 255;
    low |= ramp->PointWeight(p) == 51;
  }
  EXPECT_TRUE(high);
  EXPECT_TRUE(low) << "points only on faces sampling column 0";
  ASSERT_NE(Level().GetNamedSelByName("missing"), nullptr);
  EXPECT_EQ(GComInt->GetStepCount(), 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Import maya-weights");
}

TEST_F(InterchangeTest, ObjMergesAsOneImportStepAndCancelInItsOptionsChangesNothing)
{
  const std::string obj = Path("tri.obj");
  WriteWholeFile(Native(obj), "v 0 0 0\nv 100 0 0\nv 0 100 0\nf 1 2 3\n");
  const int32_t points = Level().NPoints(), faces = Level().NFaces();
  _answers.AnswerFileDialog(obj.c_str());
  _answers.AnswerDialog(IDD_QZANM_IMPORT, IDCANCEL);
  _driver.Command(FileMenuItem("&Import", "OBJ File..."));
  EXPECT_EQ(Level().NPoints(), points);
  EXPECT_EQ(GComInt->GetStepCount(), 0);

  _answers.AnswerFileDialog(obj.c_str());
  _answers.AnswerDialog(IDD_QZANM_IMPORT, IDOK);
  _driver.Command(ID_FILE_IMPORT_OBJ);
  EXPECT_TRUE(_answers._asked.empty());
  EXPECT_EQ(_answers._dialogsAsked, (std::vector<UINT>{IDD_QZANM_IMPORT, IDD_QZANM_IMPORT}));
  EXPECT_EQ(Level().NPoints(), points + 3);
  EXPECT_EQ(Level().NFaces(), faces + 1);
  EXPECT_EQ(GComInt->GetStepCount(), 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Import");
}

std::string ItemText(HWND dialog, int id)
{
  char text[64] = {};
  ::GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

TEST_F(InterchangeTest, ImportOptionsShowTheProfileAndKeepWhatTheUserChose)
{
  // An angle out of its range reads as the default.
  theApp.WriteProfileString("Maya Import", "Master Scale", "2.500000");
  theApp.WriteProfileInt("Maya Import", "Invert X", 1);
  theApp.WriteProfileInt("Maya Import", "Angle detect", 500);
  const std::string obj = Path("tri.obj");
  WriteWholeFile(Native(obj), "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  std::string scale, angle;
  bool invertX = false, angleEnabled = false;
  _answers._showUnscriptedDialogs = true;
  EditorTests::WhenUp([&] {
    HWND dialog = ::FindWindowA(nullptr, "Import properties");
    if (!dialog)
      return false;
    scale = ItemText(dialog, IDC_QZANM_SCALE);
    angle = ItemText(dialog, IDC_QZANM_ANGLE);
    invertX = ::IsDlgButtonChecked(dialog, IDC_QZANM_INVERT_X) == BST_CHECKED;
    angleEnabled = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_QZANM_ANGLE)) != 0;
    ::SetDlgItemTextA(dialog, IDC_QZANM_SCALE, "100");
    ::SetDlgItemTextA(dialog, IDC_QZANM_ANGLE, "30");
    ::CheckDlgButton(dialog, IDC_QZANM_INVERT_Z, BST_CHECKED);
    ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ::GdiFlush();
    ::Sleep(100);
    RECT shot;
    ::GetWindowRect(dialog, &shot);
    EXPECT_TRUE(SaveScreenShot(shot, "shell_import_options.bmp"));
    ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    return true;
  });
  const int32_t points = Level().NPoints();
  _answers.AnswerFileDialog(obj.c_str());
  _driver.Command(ID_FILE_IMPORT_OBJ);
  _answers._showUnscriptedDialogs = false;
  EXPECT_EQ(std::strtof(scale.c_str(), nullptr), 2.5f) << scale;
  EXPECT_EQ(angle, "80");
  EXPECT_TRUE(invertX);
  EXPECT_TRUE(angleEnabled) << "the sharp-edge angle of the OBJ mode";
  ASSERT_EQ(Level().NPoints(), points + 3);
  EXPECT_FLOAT_EQ(Level().Point(points + 1)[0], -100.0f) << "scaled by 100 and mirrored in x";
  EXPECT_EQ(std::strtof(theApp.GetProfileString("Maya Import", "Master Scale", ""), nullptr), 100.0f);
  EXPECT_EQ(theApp.GetProfileInt("Maya Import", "Invert Z", 0), 1u);
  EXPECT_EQ(theApp.GetProfileInt("Maya Import", "Angle detect", 0), 30u);
}

const char *const Skeleton = ":version 1.10\n:name arm\n:units\n  mass 1.0\n  length 1.0\n  angle deg\n"
                             ":root\n  order TX TY TZ RX RY RZ\n  axis XYZ\n  position 0 0 0\n  orientation 0 0 0\n"
                             ":bonedata\n  begin\n    id 1\n    name upper\n    direction 1 0 0\n    length 10\n"
                             "    axis 0 0 0 XYZ\n    dof rz\n    limits (-180.0 180.0)\n  end\n"
                             ":hierarchy\n  begin\n    root upper\n  end\n";

TEST_F(InterchangeTest, AsfAmcShowsTheBonesImportsTheMotionAndAFailingMotionStillResetsTheHistory)
{
  const std::string asf = Path("arm.asf"), amc = Path("arm.amc"), bad = Path("bad.amc");
  WriteWholeFile(Native(asf), Skeleton);
  WriteWholeFile(Native(amc), ":FULLY-SPECIFIED\n:DEGREES\n1\nroot 0 0 0 0 0 90\nupper 0\n");
  WriteWholeFile(Native(bad), ":FULLY-SPECIFIED\n1\nnobody 1 2 3\n");
  const int32_t points = Level().NPoints();

  _answers.AnswerFileDialog(asf.c_str());
  _answers.AnswerDialog(IDD_ASF_IMPORT, IDCANCEL);
  _driver.Command(FileMenuItem("&Import", "ASF/AMC (MoCap)..."));
  EXPECT_EQ(Level().NPoints(), points) << "Cancel in the bones";

  std::vector<std::string> rows;
  _answers._showUnscriptedDialogs = true;
  EditorTests::WhenUp([&] {
    HWND dialog = ::FindWindowA(nullptr, "ASF/AMC Import");
    if (!dialog)
      return false;
    HWND list = ::GetDlgItem(dialog, IDC_ASF_BONES);
    for (int i = 0, n = int(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); i < n; ++i)
    {
      char text[64] = {};
      LVITEMA item{};
      item.iSubItem = 1;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      ::SendMessageA(list, LVM_GETITEMTEXTA, WPARAM(i), LPARAM(&item));
      rows.push_back(text);
      rows.back() += (::SendMessageA(list, LVM_GETITEMSTATE, WPARAM(i), LVIS_STATEIMAGEMASK) >> 12) == 2 ? " +" : " -";
    }
    ::SetDlgItemTextA(dialog, IDC_ASF_SCALE, "1");
    ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ::GdiFlush();
    ::Sleep(100);
    RECT shot;
    ::GetWindowRect(dialog, &shot);
    EXPECT_TRUE(SaveScreenShot(shot, "shell_asf_import.bmp"));
    ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    return true;
  });
  _answers.AnswerFileDialog(asf.c_str());
  _answers.AnswerFileDialog(amc.c_str());
  _driver.Command(ID_FILE_IMPORT_ASF_AMC);
  _answers._showUnscriptedDialogs = false;
  EXPECT_EQ(rows, (std::vector<std::string>{"root +", "upper +"}));
  EXPECT_TRUE(_answers._asked.empty());
  EXPECT_GT(Level().NPoints(), points);
  EXPECT_GE(Level().FindNamedSel("upper"), 0);
  EXPECT_GE(Level().NAnimations(), 2);
  EXPECT_EQ(GComInt->GetStepCount(), 0);

  // A step before the import, which the failing motion does not keep.
  ASSERT_EQ(GComInt->BeginAction("Before"), 0);
  ASSERT_EQ(GComInt->Execute(new CISaveSelection("kept")), 0);
  ASSERT_EQ(GComInt->GetStepCount(), 1);
  _answers.AnswerFileDialog(asf.c_str());
  _answers.AnswerDialog(IDD_ASF_IMPORT, IDOK);
  _answers.AnswerFileDialog(bad.c_str());
  _driver.Command(ID_FILE_IMPORT_ASF_AMC);
  ASSERT_EQ(_answers._asked.size(), 1u);
  EXPECT_EQ(_answers._asked[0].rfind("IMPORT FAILED: Parse error in AMC file \"" + bad + "\" at:", 0), 0u)
      << _answers._asked[0];
  EXPECT_EQ(GComInt->GetStepCount(), 0);
}

TEST_F(InterchangeTest, BvhShowsTheJointsKeepsTheDialogsValuesAndCancelChangesNothing)
{
  const std::string bvh = Path("arm.bvh");
  WriteWholeFile(Native(bvh), "HIERARCHY\nROOT hips\n{\n  OFFSET 0 0 0\n  CHANNELS 3 Zrotation Xrotation Yrotation\n"
                              "  JOINT arm\n  {\n    OFFSET 0 10 0\n    CHANNELS 3 Zrotation Xrotation Yrotation\n"
                              "    End Site\n    {\n      OFFSET 0 10 0\n    }\n  }\n}\n"
                              "MOTION\nFrames: 2\nFrame Time: 0.04\n0 0 0 0 0 0\n90 0 0 0 0 0\n");
  const int32_t points = Level().NPoints();
  _answers.AnswerFileDialog(bvh.c_str());
  _answers.AnswerDialog(IDD_BVH_IMPORT, IDCANCEL);
  _driver.Command(FileMenuItem("&Import", "Biovision BVH (FilmBox)..."));
  EXPECT_EQ(Level().NPoints(), points);
  EXPECT_TRUE(_answers._asked.empty()) << "Cancel says nothing";

  std::vector<std::string> rows;
  std::string scale;
  auto answer = [&](bool exclude) {
    EditorTests::WhenUp([&, exclude] {
      HWND dialog = ::FindWindowA(nullptr, "BVHImport");
      if (!dialog)
        return false;
      scale = ItemText(dialog, IDC_BVH_SCALE);
      if (exclude)
      {
        ::SendMessageA(::GetDlgItem(dialog, IDC_BVH_EXCLUDE_TERMINATORS), BM_CLICK, 0, 0);
        ::SetDlgItemTextA(dialog, IDC_BVH_SCALE, "2");
      }
      HWND list = ::GetDlgItem(dialog, IDC_BVH_JOINTS);
      rows.clear();
      for (int i = 0, n = int(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); i < n; ++i)
        rows.push_back((::SendMessageA(list, LVM_GETITEMSTATE, WPARAM(i), LVIS_STATEIMAGEMASK) >> 12) == 2 ? "+" : "-");
      if (exclude)
      {
        ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ::GdiFlush();
        ::Sleep(100);
        RECT shot;
        ::GetWindowRect(dialog, &shot);
        EXPECT_TRUE(SaveScreenShot(shot, "shell_bvh_import.bmp"));
      }
      ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
      return true;
    });
  };
  _answers._showUnscriptedDialogs = true;
  answer(true);
  _answers.AnswerFileDialog(bvh.c_str());
  _driver.Command(ID_FILE_IMPORT_BVH);
  EXPECT_EQ(std::strtof(scale.c_str(), nullptr), 0.1f) << scale;
  EXPECT_EQ(rows, (std::vector<std::string>{"+", "+", "-"})) << "the end site excluded";
  EXPECT_TRUE(_answers._asked.empty());
  EXPECT_GT(Level().NPoints(), points);
  EXPECT_EQ(Level().NAnimations(), 3) << "the rest phase and two frames";
  EXPECT_EQ(GComInt->GetStepCount(), 0);

  answer(false);
  _answers.AnswerFileDialog(bvh.c_str());
  _driver.Command(ID_FILE_IMPORT_BVH);
  _answers._showUnscriptedDialogs = false;
  EXPECT_EQ(std::strtof(scale.c_str(), nullptr), 2.0f) << "kept for the run: " << scale;
}

TEST_F(InterchangeTest, AnimationTextOfOneFrameLoadsTheRestAndOnePhaseThenResetsTheHistory)
{
  const std::string text = Path("arm.txt");
  WriteWholeFile(Native(text), "ROOT: hips\n  TRANSLATE: XYZ 0 0 0\n  ORIENT: XYZ 0 0 0\n  CHANNELS: rz\nEND\n"
                               "JOINT: arm PARENT: hips\n  TRANSLATE: XYZ 100 0 0\n  ORIENT: XYZ 0 0 0\n  CHANNELS: rz\nEND\n"
                               "FRAME: 0\nhips: 90\nEND\n");
  const int32_t points = Level().NPoints();
  _answers.AnswerFileDialog(text.c_str());
  _answers.AnswerDialog(IDD_QZANM_IMPORT, IDOK);
  _driver.Command(FileMenuItem("&Import", "QZANM Maya animation..."));
  EXPECT_TRUE(_answers._asked.empty());
  EXPECT_GT(Level().NPoints(), points);
  EXPECT_EQ(Level().NAnimations(), 2);
  EXPECT_GE(Level().FindNamedSel("hips"), 0);
  EXPECT_EQ(GComInt->GetStepCount(), 0);

  _answers.AnswerFileDialog(Path("missing.txt").c_str());
  _answers.AnswerMessageBox("Unable to load file. Load error.", IDOK);
  _driver.Command(ID_FILE_IMPORT_ANIMATION);
  EXPECT_EQ(_answers._asked, std::vector<std::string>{"Unable to load file. Load error."});
}

TEST_F(InterchangeTest, MdaExportWritesTheActiveLevelAndAFailedWriteKeepsTheOldFile)
{
  const std::string path = Path("cube.mda");
  WriteWholeFile(Native(path), "old");
  _answers.AnswerFileDialog(path.c_str());
  _driver.Command(FileMenuItem("&Export", "MDA..."));
  EXPECT_TRUE(_answers._asked.empty());
  const std::string written = ReadFileBytes(Native(path));
  EXPECT_NE(written, "old");
  EXPECT_FALSE(written.empty());

  const std::string nowhere = Path("no such folder\\cube.mda");
  _answers.AnswerFileDialog(nowhere.c_str());
  _answers.AnswerMessageBox("Error while exporting MDA file", IDOK);
  _driver.Command(ID_FILE_EXPORT_MDA);
  EXPECT_EQ(_answers._asked, std::vector<std::string>{"Error while exporting MDA file"});
  EXPECT_EQ(GComInt->GetStepCount(), 0);
}

TEST_F(InterchangeTest, OldVersionIsReadBackByFileOpen)
{
  const std::string path = Path("old.p3d");
  std::filesystem::remove(Native(path));
  const int32_t points = Level().NPoints(), faces = Level().NFaces();
  _answers.AnswerFileDialog(path.c_str());
  _driver.Command(FileMenuItem("&Export", "P3D Old Version..."));
  EXPECT_TRUE(_answers._asked.empty());
  const std::string bytes = ReadFileBytes(Native(path));
  ASSERT_GE(bytes.size(), 16u);
  EXPECT_EQ(bytes.substr(12, 4), "SP3X");
  EXPECT_FALSE(std::filesystem::exists(Native(Path("old.backup"))));
  EXPECT_NE(std::string(GDocument->_pathname).find("cube.p3d"), std::string::npos) << "an export keeps the name";

  _answers.AnswerFileDialog(path.c_str());
  _driver.Command(ID_FILE_OPEN);
  _driver.Pump();
  EXPECT_NE(std::string(GDocument->_pathname).find("old.p3d"), std::string::npos);
  EXPECT_EQ(Level().NPoints(), points);
  EXPECT_EQ(Level().NFaces(), faces);
}

TEST_F(InterchangeTest, PresetFolderCopyIsEnabledWhileItsFolderExists)
{
  const std::string folder = WindowsPath(TestFolder("vx_interchange") + "\\server");
  std::filesystem::remove_all(Native(folder));
  GetDocumentHost()->SetOption(DocumentCore::OptSaveToServerFolder, folder.c_str());
  EXPECT_FALSE(GDocument->PresetFolderExists());
  std::filesystem::create_directories(Native(folder));
  EXPECT_TRUE(GDocument->PresetFolderExists());
  _driver.Command(ID_FILE_SAVE_TO_PRESET);
  EXPECT_TRUE(_answers._asked.empty());
  EXPECT_EQ(ReadFileBytes(Native(folder + "\\cube.p3d")).substr(0, 4), "MLOD");
  _answers.AnswerMessageBox(("File \"" + folder + "\\cube.p3d\" already exists, overwrite?").c_str(), IDNO);
  _driver.Command(ID_FILE_SAVE_TO_PRESET);
  EXPECT_EQ(_answers._asked.size(), 1u) << "the question names the full path";
  GetDocumentHost()->SetOption(DocumentCore::OptSaveToServerFolder, "");
}
} // namespace
