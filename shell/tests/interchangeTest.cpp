// The File menu's imports and exports in the running editor under Wine, one row per menu
// entry: the file the scripted dialog answers, what the model, the history and the
// written file hold afterwards, and the messages of failures that change nothing.
// The model's headers come before the Windows headers, whose macros (near, far) they
// would meet otherwise.
#include "base/tests/support/regQuery.hpp"
#include "base/tests/support/testFiles.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/docCore.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "document/handlers/namedSelCommands.hpp"
#include "model/lodObject.hpp"
#include "model/objectData.hpp"
#include "model/uvSet.hpp"

#include "shell/bars/dlgSda.hpp"
#include "shell/frame/mainFrame.hpp"
#include "shell/res/resource.h"
#include "shell/tests/cubeEditorFixture.hpp"
#include "shell/tests/editorTestSupport.hpp"

#include <gtest/gtest.h>

#include "classlib/testDriver.hpp"

#include <dlgs.h>

#include <algorithm>
#include <cmath>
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
  // The File menu is taken by its position, 0, and not by its text. The popups below it and their
  // items are then found by text, so moving an entry within a popup does not disturb the tests,
  // while moving it to another popup does.
  HMENU file = ::GetSubMenu(bar, 0);
  for (int i = 0, n = ::GetMenuItemCount(file); i < n; ++i)
  {
    // Holds at most 63 characters and the ending zero; GetMenuStringA cuts a longer text, which
    // would then match no name. The same buffer is used for the popup's text and afterwards for
    // its items' texts.
    char text[64] = {};
    ::GetMenuStringA(file, UINT(i), text, sizeof text, MF_BYPOSITION);
    // Plain entries and separators have no popup and give null here, so they are skipped before
    // their text is compared.
    HMENU popup = ::GetSubMenu(file, i);
    if (!popup || std::string(text) != popupName)
      continue;
    for (int k = 0, m = ::GetMenuItemCount(popup); k < m; ++k)
    {
      ::GetMenuStringA(popup, UINT(k), text, sizeof text, MF_BYPOSITION);
      // The comparison is exact: the ampersand of the access key and trailing blanks count. The
      // two text-model entries differ in this way, the one under Export ending in a blank and the
      // one under Import not.
      if (std::string(text) == itemName)
        return ::GetMenuItemID(popup, k);
    }
  }
  // With 0 a missing entry fails the comparison with its resource number. A test that passes the
  // result straight to the driver then sends command 0, and its later checks fail because no
  // import or export ran.
  return 0;
}

// A committed fixture of testdata/interchange (made by its make.sh), copied beside the test.
std::string Fixture(const char *name) { return ReadFileBytes(TestDataPath(std::string("interchange/") + name)); }

// The profile value as "reg query" shows it in the prefix (a number in hex, "0x1e").
std::string Profile(const char *section, const char *value)
{
  // The key is built under HKCU from the application's key and the section, so a test reads what
  // really reached the registry and not what the application object still holds in memory.
  const std::string key = "HKCU\\" + std::string(EditorTests::AppKey) + "\\" + section;
  return RegQueryData(key.c_str(), value);
}

// The window as it stands, painted, into the picture file.
void ShootWindow(HWND window, const char *file)
{
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  ::GdiFlush();
  ::Sleep(100);
  // The rectangle is in screen coordinates and the picture is cut from the screen. That is why the
  // window is repainted with its children, the drawing queue flushed and a short wait made before
  // the shot is taken.
  RECT shot;
  ::GetWindowRect(window, &shot);
  EXPECT_TRUE(SaveScreenShot(shot, file));
}

// Shared ground of the import and export tests. A test first queues its answers in _answers, then
// sends the menu command through _driver, and afterwards looks at _asked for the messages shown,
// at Level() for the model and at GComInt for the history. The order matters, because the dialogs
// come up while the command is still running.
class InterchangeTest : public CubeFrontViewTest
{
protected:
  // The tests put their files into one folder, and some use the same name, such as tri.obj or
  // arm.bvh. A test therefore writes the content it needs, or removes an old output, before it
  // runs its command.
  std::string Path(const char *name) { return WindowsPath(TestFolder("vx_interchange") + "\\" + name); }
  // The editor tests run under Wine, where the Windows form is the native one.
  static std::string Native(const std::string &path) { return path; }
};

// One expected menu entry: the popup's text, the item's text and the command number the item must
// carry.
struct MenuRow
{
  const char *popup;
  const char *item;
  UINT id;
};

// Looking entries up by their texts and comparing the numbers finds an entry that is missing,
// renamed, in the wrong popup or tied to another command. No import or export is run here.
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
      {"&Import", "Universal Kestravo TXT", ID_FILE_IMPORT_TEXT_MODEL},
      {"&Export", "Universal Kestravo TXT ", ID_FILE_EXPORT_TEXT_MODEL},
      {"&Import", "3D Studio...", ID_FILE_IMPORT_3DS},
      {"&Export", "3D Studio...", ID_FILE_EXPORT_3DS},
  };
  for (const MenuRow &row : rows)
    EXPECT_EQ(FileMenuItem(row.popup, row.item), row.id) << row.item;
}

TEST_F(InterchangeTest, WeightScriptDefinesTheSelectionsAsOneImportStep)
{
  UVSet *uvs = Level().GetActiveUVSet();
  ASSERT_NE(uvs, nullptr);
  // All four corners of a face get the same u, so the face samples a single column of the picture.
  // With four columns, u = 0.125 gives 0.125 * 4 = 0.5, which lies in column 0, and u = 0.875
  // gives 3.5, which lies in column 3. Even faces thus read grey 51 and odd faces 255.
  for (int32_t f = 0; f < Level().NFaces(); ++f)
    for (int32_t j = 0; j < 4; ++j) uvs->SetUV(j, f, {f % 2 ? 0.875f : 0.125f, 0.5f});
  // Grey columns 51, 102, 153, 255.
  WriteWholeFile(Native(Path("ramp.bmp")), Fixture("ramp.bmp"));
  const std::string list = Path("maps.weightMap");
  WriteWholeFile(Native(list), Fixture("maps.weightMap"));
  _answers.AnswerFileDialog(list.c_str());
  // The list also names a map that cannot be loaded. The message must be the only one, and the
  // import must go on after it: the selection "missing" is expected to exist further down as well.
  const std::string missing = "Unable to load map file 'none.bmp' - file doesn't exists or invalid format";
  _answers.AnswerMessageBox(missing.c_str(), IDOK);
  _driver.Command(FileMenuItem("&Import", "MAYA Weight script..."));
  ASSERT_EQ(_answers._asked, std::vector<std::string>{missing});
  const NamedSelection *ramp = Level().GetNamedSelByName("ramp");
  ASSERT_NE(ramp, nullptr);
  // Points shared by faces of both kinds may take either value, so the loop does not demand a
  // weight for a given point. It is enough that at least one point holds 255 and at least one
  // holds 51.
  bool high = false, low = false;
  for (int32_t p = 0; p < Level().NPoints(); ++p)
  {
    high |= ramp->PointWeight(p) == 255;
    low |= ramp->PointWeight(p) == 51;
  }
  EXPECT_TRUE(high);
  EXPECT_TRUE(low) << "points only on faces sampling column 0";
  ASSERT_NE(Level().GetNamedSelByName("missing"), nullptr);
  // Both selections come from one command and must form a single history step, so that one undo
  // takes the whole import back.
  EXPECT_EQ(GComInt->GetStepCount(), 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Import maya-weights");
}

TEST_F(InterchangeTest, ObjMergesAsOneImportStepAndCancelInItsOptionsChangesNothing)
{
  const std::string obj = Path("tri.obj");
  // Three vertices and one triangle: the merge must add exactly 3 points and 1 face to the cube's
  // counts, which are taken before the first command.
  WriteWholeFile(Native(obj), "v 0 0 0\nv 100 0 0\nv 0 100 0\nf 1 2 3\n");
  const int32_t points = Level().NPoints(), faces = Level().NFaces();
  _answers.AnswerFileDialog(obj.c_str());
  // The first run is cancelled in the options, after the file has been chosen. Its step count of 0
  // is checked before the second run, so the single step found later can only come from the
  // confirmed import.
  _answers.AnswerDialog(IDD_QZANM_IMPORT, IDCANCEL);
  _driver.Command(FileMenuItem("&Import", "OBJ File..."));
  EXPECT_EQ(Level().NPoints(), points);
  EXPECT_EQ(GComInt->GetStepCount(), 0);

  _answers.AnswerFileDialog(obj.c_str());
  _answers.AnswerDialog(IDD_QZANM_IMPORT, IDOK);
  _driver.Command(ID_FILE_IMPORT_OBJ);
  EXPECT_TRUE(_answers._asked.empty());
  // The options must have come up in both runs. Without this check, an import that skipped its
  // dialog would leave the scripted answer unused and still pass the counts.
  EXPECT_EQ(_answers._dialogsAsked, (std::vector<UINT>{IDD_QZANM_IMPORT, IDD_QZANM_IMPORT}));
  EXPECT_EQ(Level().NPoints(), points + 3);
  EXPECT_EQ(Level().NFaces(), faces + 1);
  EXPECT_EQ(GComInt->GetStepCount(), 1);
  EXPECT_EQ(GComInt->GetLastActionName(), "Import");
}

// Reads a control's text, cut at 63 characters; a control that is missing or empty gives an empty
// string because the buffer starts zeroed. It is a different function from the three-argument
// EditorTests::ItemText, which reads a cell of a list.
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
  // 500 is outside the accepted range, so the dialog must show 80 instead. The scale and the x
  // mirroring written beside it are valid and must come through unchanged.
  theApp.WriteProfileInt("Maya Import", "Angle detect", 500);
  const std::string obj = Path("tri.obj");
  WriteWholeFile(Native(obj), "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  std::string scale, angle;
  bool invertX = false, angleEnabled = false;
  // Lets a dialog without a scripted answer really appear, so that its controls can be read and
  // clicked. It is switched off again after the command, because the later steps expect scripted
  // answers only.
  _answers._showUnscriptedDialogs = true;
  // Set up before the command is sent, since the command does not return until the dialog is
  // closed. The function is called again as long as it returns false, which it does until the
  // window exists; true ends it.
  EditorTests::WhenUp([&] {
    HWND dialog = ::FindWindowA(nullptr, "Import properties");
    if (!dialog)
      return false;
    // The shown values are read before the new ones are typed. Reading them later would only give
    // back the test's own input.
    scale = ItemText(dialog, IDC_QZANM_SCALE);
    angle = ItemText(dialog, IDC_QZANM_ANGLE);
    invertX = ::IsDlgButtonChecked(dialog, IDC_QZANM_INVERT_X) == BST_CHECKED;
    angleEnabled = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_QZANM_ANGLE)) != 0;
    ::SetDlgItemTextA(dialog, IDC_QZANM_SCALE, "100");
    ::SetDlgItemTextA(dialog, IDC_QZANM_ANGLE, "30");
    ::CheckDlgButton(dialog, IDC_QZANM_INVERT_Z, BST_CHECKED);
    ShootWindow(dialog, "shell_import_options.bmp");
    ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    return true;
  });
  const int32_t points = Level().NPoints();
  _answers.AnswerFileDialog(obj.c_str());
  _driver.Command(ID_FILE_IMPORT_OBJ);
  _answers._showUnscriptedDialogs = false;
  // Compared as a number, so that "2.5" and "2.500000" count as the same scale.
  EXPECT_EQ(std::strtof(scale.c_str(), nullptr), 2.5f) << scale;
  EXPECT_EQ(angle, "80");
  EXPECT_TRUE(invertX);
  EXPECT_TRUE(angleEnabled) << "the sharp-edge angle of the OBJ mode";
  ASSERT_EQ(Level().NPoints(), points + 3);
  // The new points follow the old ones in file order, so points + 1 is the second vertex, (1, 0,
  // 0). Its x becomes 1 * 100 = 100 and the x mirroring from the profile makes it -100. The z
  // mirroring ticked in the dialog does not show in this value.
  EXPECT_FLOAT_EQ(Level().Point(points + 1)[0], -100.0f) << "scaled by 100 and mirrored in x";
  EXPECT_EQ(std::strtof(Profile("Maya Import", "Master Scale").c_str(), nullptr), 100.0f);
  EXPECT_EQ(Profile("Maya Import", "Invert Z"), "0x1");
  // The angle 30 typed in the dialog replaces the stored 500; the registry query shows it in hex,
  // 30 = 0x1e.
  EXPECT_EQ(Profile("Maya Import", "Angle detect"), "0x1e");
}


TEST_F(InterchangeTest, AsfAmcShowsTheBonesImportsTheMotionAndAFailingMotionStillResetsTheHistory)
{
  const std::string asf = Path("arm.asf"), amc = Path("arm.amc"), bad = Path("bad.amc");
  WriteWholeFile(Native(asf), Fixture("arm.asf"));
  WriteWholeFile(Native(amc), Fixture("arm.amc"));
  WriteWholeFile(Native(bad), Fixture("bad.amc"));
  const int32_t points = Level().NPoints();

  _answers.AnswerFileDialog(asf.c_str());
  // Only the skeleton file is answered here, because Cancel in the bone list ends the import
  // before a motion file is asked for.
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
      // The list view writes the text into the caller's buffer, so the item must carry the buffer,
      // its size and the column. Sub-item 1 is the second column.
      LVITEMA item{};
      item.iSubItem = 1;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      ::SendMessageA(list, LVM_GETITEMTEXTA, WPARAM(i), LPARAM(&item));
      rows.push_back(text);
      // A list with check boxes keeps the tick as a state image number in bits 12 to 15: 1 is
      // unticked, 2 is ticked. Shifting the masked state right by 12 gives that number, so a
      // ticked row reads "root +".
      rows.back() += (::SendMessageA(list, LVM_GETITEMSTATE, WPARAM(i), LVIS_STATEIMAGEMASK) >> 12) == 2 ? " +" : " -";
    }
    ::SetDlgItemTextA(dialog, IDC_ASF_SCALE, "1");
    ShootWindow(dialog, "shell_asf_import.bmp");
    ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    return true;
  });
  _answers.AnswerFileDialog(asf.c_str());
  // The answers are used in the order in which they were queued: the skeleton first, then, after
  // the bones are confirmed, the motion.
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
  // Saving a selection serves as a harmless step with a known name. It gives the history something
  // to lose, so the count after the failing motion tells a kept history from a cleared one.
  ASSERT_EQ(GComInt->Execute(new CISaveSelection("kept")), 0);
  ASSERT_EQ(GComInt->GetStepCount(), 1);
  _answers.AnswerFileDialog(asf.c_str());
  _answers.AnswerDialog(IDD_ASF_IMPORT, IDOK);
  _answers.AnswerFileDialog(bad.c_str());
  // Taken after the successful import above, so these counts already include its points and
  // phases. The failing run is measured against them and not against the bare cube.
  const int32_t imported = Level().NPoints(), phases = Level().NAnimations();
  _driver.Command(ID_FILE_IMPORT_ASF_AMC);
  ASSERT_EQ(_answers._asked.size(), 1u);
  // Searching backwards from position 0 can only match at the very start, so this tests a prefix.
  // What follows "at:" is left open, while the file's full path must appear in the message.
  EXPECT_EQ(_answers._asked[0].rfind("IMPORT FAILED: Parse error in AMC file \"" + bad + "\" at:", 0), 0u)
      << _answers._asked[0];
  EXPECT_EQ(GComInt->GetStepCount(), 1) << "the failed motion leaves the history as it was";
  EXPECT_EQ(Level().NPoints(), imported);
  EXPECT_EQ(Level().NAnimations(), phases);
}

TEST_F(InterchangeTest, AFailedImportLeavesNoStepAndTheModelAsItWas)
{
  const std::string animation = Fixture("arm.txt"), motion = Fixture("arm.bvh");
  // One failing import: its name for the trace, the file's name and content, the command with the
  // options dialog it may show, and the start of the expected message.
  struct Case
  {
    const char *name, *file;
    std::string bytes;
    UINT command, dialog;
    const char *message;
  };
  // The broken contents are derived from readable files, so the failure comes late. In the last
  // case the text is cut where the last "90 0 0" begins and continued with "90 x 0 0 0 0", so the
  // header, the joints and the earlier frame stay intact and only the final line fails.
  const Case cases[] = {
      // The skeleton reads, its second frame does not.
      {"a frame that fails", "broken.txt", animation + "FRAME: 1\nhips: ninety\nEND\n", ID_FILE_IMPORT_ANIMATION,
       IDD_QZANM_IMPORT, "IMPORT FAILED: Parse error in QZANM file"},
      // A motion file of another format than the one chosen.
      {"another format", "arm.bvh", motion, ID_FILE_IMPORT_ANIMATION, IDD_QZANM_IMPORT,
       "IMPORT FAILED: Parse error in QZANM file"},
      // The joints are built and the first frame read, the second holds no number.
      {"a broken frame", "broken.bvh", motion.substr(0, motion.rfind("90 0 0")) + "90 x 0 0 0 0\n", ID_FILE_IMPORT_BVH,
       IDD_BVH_IMPORT, "IMPORT FAILED: Parse error in BVH file"},
  };
  // One step is made before the loop and shared by the cases. Since no case may add or remove a
  // step, "Before" must still be the last action after each of them.
  ASSERT_EQ(GComInt->BeginAction("Before"), 0);
  ASSERT_EQ(GComInt->Execute(new CISaveSelection("kept")), 0);
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string path = Path(c.file);
    WriteWholeFile(Native(path), c.bytes);
    // The step made above, or the import itself, could mark the model as changed. Clearing the
    // mark right before the command makes the check at the end speak for this import alone.
    GDocument->GetModel()->ClearDirty();
    const int32_t steps = GComInt->GetStepCount(), points = Level().NPoints(), phases = Level().NAnimations();
    // The messages pile up over the test's run, so they are cleared for each case; otherwise the
    // check for exactly one message would fail from the second case on.
    _answers._asked.clear();
    _answers.AnswerFileDialog(path.c_str());
    _answers.AnswerDialog(c.dialog, IDOK);
    _driver.Command(c.command);
    // A file refused before its options are asked leaves their answer unused.
    for (INT_PTR unused = 0; _answers.TakeDialog(c.dialog, unused);)
      ;
    ASSERT_EQ(_answers._asked.size(), 1u);
    EXPECT_EQ(_answers._asked[0].rfind(c.message, 0), 0u) << _answers._asked[0];
    EXPECT_EQ(GComInt->GetStepCount(), steps) << "no step of the failed import";
    EXPECT_EQ(GComInt->GetLastActionName(), "Before");
    EXPECT_EQ(Level().NPoints(), points);
    EXPECT_EQ(Level().NAnimations(), phases);
    EXPECT_FALSE(GDocument->GetModel()->IsDirty()) << "the model is not marked changed";
  }
  ShootWindow(GMainFrame->_hWnd, "shell_failed_import.bmp");
}

TEST_F(InterchangeTest, BvhShowsTheJointsKeepsTheDialogsValuesAndCancelChangesNothing)
{
  const std::string bvh = Path("arm.bvh");
  WriteWholeFile(Native(bvh), Fixture("arm.bvh"));
  const int32_t points = Level().NPoints();
  _answers.AnswerFileDialog(bvh.c_str());
  _answers.AnswerDialog(IDD_BVH_IMPORT, IDCANCEL);
  _driver.Command(FileMenuItem("&Import", "Biovision BVH (FilmBox)..."));
  EXPECT_EQ(Level().NPoints(), points);
  EXPECT_TRUE(_answers._asked.empty()) << "Cancel says nothing";

  std::vector<std::string> rows;
  std::string scale;
  // Queues the reading of the next dialog and returns at once, before the dialog exists. The
  // parameter is therefore captured by value, as a reference to it would be dead by then. The rows
  // and the scale belong to the test, which outlives the dialog, and are captured by reference.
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
      // The ticks are read after the terminator box has been clicked, so the rows show what that
      // click did to the list. Clearing first keeps the rows of an earlier dialog out.
      rows.clear();
      for (int i = 0, n = int(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); i < n; ++i)
        rows.push_back((::SendMessageA(list, LVM_GETITEMSTATE, WPARAM(i), LVIS_STATEIMAGEMASK) >> 12) == 2 ? "+" : "-");
      if (exclude)
      {
        ShootWindow(dialog, "shell_bvh_import.bmp");
      }
      ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
      return true;
    });
  };
  _answers._showUnscriptedDialogs = true;
  answer(true);
  _answers.AnswerFileDialog(bvh.c_str());
  _driver.Command(ID_FILE_IMPORT_BVH);
  // The first dialog must offer 0.1, read before the test types 2 over it. The second dialog then
  // shows 2, which proves that the value is kept between two imports.
  EXPECT_EQ(std::strtof(scale.c_str(), nullptr), 0.1f) << scale;
  EXPECT_EQ(rows, (std::vector<std::string>{"+", "+", "-"})) << "the end site excluded";
  EXPECT_TRUE(_answers._asked.empty());
  EXPECT_GT(Level().NPoints(), points);
  EXPECT_EQ(Level().NAnimations(), 3) << "the rest phase and two frames";
  EXPECT_EQ(GComInt->GetStepCount(), 0);

  // The second run changes nothing in the dialog; it only reads the scale and confirms.
  answer(false);
  _answers.AnswerFileDialog(bvh.c_str());
  _driver.Command(ID_FILE_IMPORT_BVH);
  _answers._showUnscriptedDialogs = false;
  EXPECT_EQ(std::strtof(scale.c_str(), nullptr), 2.0f) << "kept for the run: " << scale;
}

TEST_F(InterchangeTest, AnimationTextOfOneFrameLoadsTheRestAndOnePhaseThenResetsTheHistory)
{
  const std::string text = Path("arm.txt");
  WriteWholeFile(Native(text), Fixture("arm.txt"));
  const int32_t points = Level().NPoints();
  _answers.AnswerFileDialog(text.c_str());
  _answers.AnswerDialog(IDD_QZANM_IMPORT, IDOK);
  _driver.Command(FileMenuItem("&Import", "QZANM Maya animation..."));
  EXPECT_TRUE(_answers._asked.empty());
  EXPECT_GT(Level().NPoints(), points);
  // The file holds a single frame, which gives the rest phase and one more, 1 + 1 = 2.
  EXPECT_EQ(Level().NAnimations(), 2);
  EXPECT_GE(Level().FindNamedSel("hips"), 0);
  EXPECT_EQ(GComInt->GetStepCount(), 0);

  // The missing file fails while it is being loaded, so no answer for the options dialog is queued
  // here.
  _answers.AnswerFileDialog(Path("missing.txt").c_str());
  _answers.AnswerMessageBox("Unable to load file. Load error.", IDOK);
  _driver.Command(ID_FILE_IMPORT_ANIMATION);
  EXPECT_EQ(_answers._asked, std::vector<std::string>{"Unable to load file. Load error."});
}

TEST_F(InterchangeTest, MdaExportWritesTheActiveLevelAndAFailedWriteKeepsTheOldFile)
{
  const std::string path = Path("cube.mda");
  // The old content makes an overwrite visible: the file exists in any case, so only a changed
  // content proves that the export wrote it.
  WriteWholeFile(Native(path), "old");
  _answers.AnswerFileDialog(path.c_str());
  _driver.Command(FileMenuItem("&Export", "MDA..."));
  EXPECT_TRUE(_answers._asked.empty());
  const std::string written = ReadFileBytes(Native(path));
  EXPECT_NE(written, "old");
  EXPECT_FALSE(written.empty());

  // The folder of this path does not exist, so the file cannot be created and the export has to
  // report it.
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
  // An output left by an earlier run is removed, so the bytes read below must come from this
  // export.
  std::filesystem::remove(Native(path));
  const int32_t points = Level().NPoints(), faces = Level().NFaces();
  _answers.AnswerFileDialog(path.c_str());
  _driver.Command(FileMenuItem("&Export", "P3D Old Version..."));
  EXPECT_TRUE(_answers._asked.empty());
  const std::string bytes = ReadFileBytes(Native(path));
  // Stops the test if the file is shorter than 16 bytes, because substr throws when its start lies
  // beyond the end. The mark "SP3X" is expected in bytes 12 to 15.
  ASSERT_GE(bytes.size(), 16u);
  EXPECT_EQ(bytes.substr(12, 4), "SP3X");
  EXPECT_FALSE(std::filesystem::exists(Native(Path("old.backup"))));
  // The document must still carry its own name after the export. The open below does change the
  // name, which shows that the file was really read and the counts are not those of the old model.
  EXPECT_NE(std::string(GDocument->_pathname).find("cube.p3d"), std::string::npos) << "an export keeps the name";

  _answers.AnswerFileDialog(path.c_str());
  _driver.Command(ID_FILE_OPEN);
  // Lets the messages waiting after the open be handled before the document is looked at.
  _driver.Pump();
  EXPECT_NE(std::string(GDocument->_pathname).find("old.p3d"), std::string::npos);
  EXPECT_EQ(Level().NPoints(), points);
  EXPECT_EQ(Level().NFaces(), faces);
}

TEST_F(InterchangeTest, PresetFolderCopyIsEnabledWhileItsFolderExists)
{
  const std::string folder = WindowsPath(TestFolder("vx_interchange") + "\\server");
  // Earlier runs leave the folder and the copy in it. Both must go, or the first check would find
  // the folder and the first save would ask about overwriting.
  std::filesystem::remove_all(Native(folder));
  GetDocumentHost()->SetOption(DocumentCore::OptSaveToServerFolder, folder.c_str());
  EXPECT_FALSE(GDocument->PresetFolderExists());
  std::filesystem::create_directories(Native(folder));
  // The same question is asked before and after the folder is made, without setting the option
  // again, so the answer has to follow the disk and not a value remembered from the first call.
  EXPECT_TRUE(GDocument->PresetFolderExists());
  _driver.Command(ID_FILE_SAVE_TO_PRESET);
  EXPECT_TRUE(_answers._asked.empty());
  EXPECT_EQ(ReadFileBytes(Native(folder + "\\cube.p3d")).substr(0, 4), "MLOD");
  // The copy made a moment ago now stands in the way. The answer is No, and the message must match
  // to the letter, with the full path between its quotes.
  _answers.AnswerMessageBox(("File \"" + folder + "\\cube.p3d\" already exists, overwrite?").c_str(), IDNO);
  _driver.Command(ID_FILE_SAVE_TO_PRESET);
  EXPECT_EQ(_answers._asked.size(), 1u) << "the question names the full path";
  // The option belongs to the document host and not to this test, so it is set back here for the
  // tests that follow.
  GetDocumentHost()->SetOption(DocumentCore::OptSaveToServerFolder, "");
}
// Every corner's (u, v) of the level, sorted: the import may sort the faces.
std::vector<std::pair<float, float>> AllUVs(ObjectData &level)
{
  std::vector<std::pair<float, float>> uvs;
  const UVSet *set = level.GetActiveUVSet();
  for (int32_t f = 0; f < level.NFaces(); ++f)
    for (int32_t j = 0; j < level.Face(f).n; ++j)
    {
      const UVPair uv = set->GetUV(j, f);
      uvs.emplace_back(uv.u, uv.v);
    }
  // Sorting makes two lists comparable whatever the order of the faces. It also drops which face a
  // corner belonged to: the comparison shows that the same pairs are present equally often, not
  // that they sit on the same corners.
  std::sort(uvs.begin(), uvs.end());
  return uvs;
}

TEST_F(InterchangeTest, UniversalTextRoundTripsInEveryModeThroughTheFileMenu)
{
  UVSet *uvs = Level().GetActiveUVSet();
  ASSERT_NE(uvs, nullptr);
  // The values are small multiples of 1/4 and 1/8, such as 0.75 and 0.375. A float holds them
  // exactly and a few decimals write them in full, so they can be compared for equality after the
  // trip through the text.
  for (int32_t f = 0; f < Level().NFaces(); ++f)
    for (int32_t j = 0; j < Level().Face(f).n; ++j) uvs->SetUV(j, f, {0.25f * float(j), 0.125f * float(f % 4)});
  Level().ClearSelection();
  // Points 0 and 1 form the named selection and point 2 stays outside. After each import, weights
  // of 255 at point 0 and 0 at point 2 show that the selection came back with its members and did
  // not grow to the whole model.
  Level().GetSelection()->SetPointSelected(0, true);
  Level().GetSelection()->SetPointSelected(1, true);
  ASSERT_TRUE(Level().SaveNamedSel("corner"));
  Level().ClearSelection();
  const int32_t points = Level().NPoints(), faces = Level().NFaces(), sharp = Level().NSharpEdges();
  std::vector<Vector3P> positions;
  for (int32_t p = 0; p < points; ++p) positions.push_back(Level().Point(p));
  const auto corners = AllUVs(Level());

  struct Row
  {
    int32_t mode;
    const char *header;
  };
  // Mode number and the header line it must write. The blank before the line end is part of the
  // expected text.
  const Row rows[] = {{1, "sharp normals \n"}, {2, "sharp sg \n"}, {3, "sharp edges \n"}};
  for (const Row &row : rows)
  {
    SCOPED_TRACE(row.mode);
    // The mode is given through the profile, because the file dialog is answered by script and its
    // buttons are not clicked in this test.
    theApp.WriteProfileInt("Settings", "QzTXTExportMode", row.mode);
    const std::string path = Path(("cube" + std::to_string(row.mode) + ".txt").c_str());
    _answers.AnswerFileDialog(path.c_str());
    _driver.Command(FileMenuItem("&Export", "Universal Kestravo TXT "));
    EXPECT_TRUE(_answers._asked.empty());
    std::string text = ReadFileBytes(Native(path));
    // Carriage returns are dropped so that the header can be looked for with a bare line feed,
    // whichever line ends the file has.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    EXPECT_NE(text.find(row.header), std::string::npos) << text.substr(0, 64);
    // The export must leave the mode in the profile as it was. Joining "0x" and the decimal number
    // gives the right hex text because the modes stay below 10.
    EXPECT_EQ(Profile("Settings", "QzTXTExportMode"), "0x" + std::to_string(row.mode));

    // A model read from text has no file yet: the next import asks to save it.
    if (row.mode > 1)
      _answers.AnswerMessageBox(IDS_DOC_NOT_SAVED, IDNO);
    _answers.AnswerFileDialog(path.c_str());
    _driver.Command(FileMenuItem("&Import", "Universal Kestravo TXT"));
    // The first import starts from the saved cube and asks nothing. From the second on, the model
    // in the editor came from a text file, and exactly the question about saving must appear.
    EXPECT_EQ(_answers._asked.size(), row.mode > 1 ? 1u : 0u);
    _answers._asked.clear();
    // Ends the test on a wrong count, since the loop below reads the first points of the level by
    // index.
    ASSERT_EQ(Level().NPoints(), points);
    EXPECT_EQ(Level().NFaces(), faces);
    for (int32_t p = 0; p < points; ++p)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(Level().Point(p)[k], positions[size_t(p)][k], 1e-5f) << p;
    EXPECT_EQ(AllUVs(Level()), corners);
    const NamedSelection *corner = Level().GetNamedSelByName("corner");
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->PointWeight(0), 255);
    EXPECT_EQ(corner->PointWeight(2), 0);
    EXPECT_EQ(Level().NSharpEdges(), sharp);
    EXPECT_EQ(GComInt->GetStepCount(), 0) << "the history starts again";
  }
}

TEST_F(InterchangeTest, UniversalTextCancelChangesNothingAndABrokenFileIsShown)
{
  // The address is kept and not the content: an import that replaced the model with an equal one
  // would still be noticed.
  const LODObject *model = GDocument->GetModel();
  _answers.AnswerFileDialog("");
  _driver.Command(ID_FILE_IMPORT_TEXT_MODEL);
  _answers.AnswerFileDialog("");
  _driver.Command(ID_FILE_EXPORT_TEXT_MODEL);
  EXPECT_EQ(GDocument->GetModel(), model);
  EXPECT_TRUE(_answers._asked.empty());

  const std::string broken = Path("broken.txt");
  // The last line names no kind of sharp edges, so reading fails there. The message must list the
  // words that would have been accepted.
  WriteWholeFile(Native(broken), ":header\nversion 1.0\nsharp\n");
  _answers.AnswerFileDialog(broken.c_str());
  _driver.Command(ID_FILE_IMPORT_TEXT_MODEL);
  ASSERT_EQ(_answers._asked.size(), 1u);
  EXPECT_NE(_answers._asked[0].find("SG, NORMALS, EDGES, ANGLE"), std::string::npos) << _answers._asked[0];
}
// The file dialog's child made from the template, found by its "Edge list" button.
HWND FindTextModelTemplate()
{
  // The callback has no captures, as Windows needs a plain function, so the result travels through
  // the address given as the callback's parameter. It stays null while the dialog is not up, and
  // the callers then try again.
  HWND found = nullptr;
  ::EnumWindows(
      [](HWND top, LPARAM param) -> BOOL {
        // "#32770" is the window class of dialogs in general, so a match is not enough; the button
        // inside tells this template from other child dialogs. Only direct children of top-level
        // windows are looked at.
        for (HWND child = ::FindWindowExA(top, nullptr, "#32770", nullptr); child;
             child = ::FindWindowExA(top, child, "#32770", nullptr))
          if (::GetDlgItem(child, IDC_QZTXT_EDGE_LIST))
          {
            *reinterpret_cast<HWND *>(param) = child;
            // Returning FALSE ends the enumeration at the first match, so a later window cannot
            // replace the result.
            return FALSE;
          }
        return TRUE;
      },
      LPARAM(&found));
  return found;
}

// Types the path into the file dialog's name field and confirms it.
void ConfirmFileDialog(HWND frame, const std::string &path)
{
  // The name field is a combo box with one number in some forms of the common file dialog and a
  // plain edit field with another in the rest, so the second is tried when the first is missing.
  HWND name = ::GetDlgItem(frame, cmb13);
  if (!name)
    name = ::GetDlgItem(frame, edt1);
  ::SetWindowTextA(name, path.c_str());
  ::SendMessageA(::GetDlgItem(frame, IDOK), BM_CLICK, 0, 0);
}

// Ticks and enabling of the template's four buttons, indexed alike in both arrays: 0 normals, 1
// smoothing groups, 2 edge list, 3 sort faces. The checks by index rely on the order of the list
// in ReadTemplate.
struct TemplateState
{
  bool checked[4] = {};
  bool enabled[4] = {};
};

TemplateState ReadTemplate(HWND child)
{
  const int ids[] = {IDC_QZTXT_NORMALS, IDC_QZTXT_SMOOTH_GROUPS, IDC_QZTXT_EDGE_LIST, IDC_QZTXT_SORT_FACES};
  TemplateState state;
  for (int i = 0; i < 4; ++i)
  {
    state.checked[i] = ::IsDlgButtonChecked(child, ids[i]) == BST_CHECKED;
    state.enabled[i] = ::IsWindowEnabled(::GetDlgItem(child, ids[i])) != 0;
  }
  return state;
}

TEST_F(InterchangeTest, UniversalTextDialogTakesTheModeWhenExportingAndSortFacesWhenImporting)
{
  // Mode 2 must come up as the smoothing-group button, index 1. The test then clicks the edge
  // list, and the profile must hold 3 afterwards.
  theApp.WriteProfileInt("Settings", "QzTXTExportMode", 2);
  const std::string path = Path("dialog.txt");
  std::filesystem::remove(Native(path));
  TemplateState exporting, importing;
  // The file dialog makes the folder it confirms the current one: the screenshots of the
  // later cases go where they always go.
  char current[MAX_PATH] = {};
  ::GetCurrentDirectoryA(MAX_PATH, current);
  _answers._showUnscriptedDialogs = true;
  EditorTests::WhenUp([&] {
    HWND child = FindTextModelTemplate();
    if (!child)
      return false;
    // Read before the click, so it holds what the dialog showed by itself.
    exporting = ReadTemplate(child);
    ::SendMessageA(::GetDlgItem(child, IDC_QZTXT_EDGE_LIST), BM_CLICK, 0, 0);
    // The template is a child of the file dialog. The name field and the OK button belong to the
    // parent, so the path is typed there.
    HWND frame = ::GetParent(child);
    ShootWindow(frame, "qztxt_export.bmp");
    ConfirmFileDialog(frame, path);
    return true;
  });
  _driver.Command(ID_FILE_EXPORT_TEXT_MODEL);
  EXPECT_EQ(Profile("Settings", "QzTXTExportMode"), "0x3");
  std::string text = ReadFileBytes(Native(path));
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  EXPECT_NE(text.find("sharp edges \n"), std::string::npos) << text.substr(0, 64);
  EXPECT_TRUE(exporting.checked[1] && !exporting.checked[0] && !exporting.checked[2]) << "the profile's mode";
  EXPECT_TRUE(exporting.enabled[0] && exporting.enabled[1] && exporting.enabled[2] && !exporting.enabled[3]);

  const int32_t points = Level().NPoints();
  EditorTests::WhenUp([&] {
    HWND child = FindTextModelTemplate();
    if (!child)
      return false;
    importing = ReadTemplate(child);
    ::SendMessageA(::GetDlgItem(child, IDC_QZTXT_SORT_FACES), BM_CLICK, 0, 0);
    ConfirmFileDialog(::GetParent(child), path);
    return true;
  });
  _driver.Command(ID_FILE_IMPORT_TEXT_MODEL);
  _answers._showUnscriptedDialogs = false;
  EXPECT_FALSE(importing.enabled[0] || importing.enabled[1] || importing.enabled[2]);
  ::SetCurrentDirectoryA(current);
  // Sorting is ticked when the import dialog opens. The state was read before the click that
  // unticks it, and only then is the file confirmed.
  EXPECT_TRUE(importing.enabled[3] && importing.checked[3]);
  EXPECT_TRUE(_answers._asked.empty());
  EXPECT_EQ(Level().NPoints(), points);
}
TEST_F(InterchangeTest, ThreeDsWrittenByTheEditorIsImportedBackThroughItsDialog)
{
  const std::string folder = WindowsPath(TestFolder("vx_interchange")), path = Path("cube.3ds");
  std::filesystem::remove(Native(path));
  _answers.AnswerFileDialog(path.c_str());
  _answers.AnswerDialog(IDD_EXPORT_3DS, IDOK);
  _driver.Command(FileMenuItem("&Export", "3D Studio..."));
  EXPECT_TRUE(_answers._asked.empty());
  const std::string bytes = ReadFileBytes(Native(path));
  ASSERT_GE(bytes.size(), 6u);
  EXPECT_EQ(bytes.substr(0, 2), "MM") << "the main chunk";
  EXPECT_EQ(Profile("Export3ds", "LastPath"), folder);

  ObjectData &level = Level();
  // The counts and the level's address are taken before any import. The 3DS import adds to the
  // model, and the level count tells later whether a new level was made.
  const int32_t points = level.NPoints(), faces = level.NFaces(), levels = GDocument->GetModel()->NLevels();
  std::vector<Vector3P> positions;
  for (int32_t p = 0; p < points; ++p) positions.push_back(level.Point(p));
  _answers.AnswerFileDialog(path.c_str());
  _answers.AnswerDialog(IDD_IMPORT_3DS, IDCANCEL);
  _driver.Command(FileMenuItem("&Import", "3D Studio..."));
  EXPECT_EQ(level.NPoints(), points) << "Cancel";

  // A range outside the file's segment is refused and the dialog stays.
  bool stayed = false;
  _answers._showUnscriptedDialogs = true;
  EditorTests::WhenUp([&] {
    // Driven once it shows: before that, a click could not leave it visible.
    HWND dialog = ::FindWindowA(nullptr, "Import 3DS");
    if (!dialog || !::IsWindowVisible(dialog))
      return false;
    ::CheckDlgButton(dialog, IDC_IMPORT3DS_FIRST_ONLY, BST_UNCHECKED);
    ::SetDlgItemTextA(dialog, IDC_IMPORT3DS_LAST, "5");
    ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    // Looked at right after OK was sent with the last frame set to 5. The test closes the dialog
    // with Cancel only afterwards, so the import ends without adding a point.
    stayed = ::IsWindow(dialog) && ::IsWindowVisible(dialog);
    ::SendMessageA(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    return true;
  });
  _answers.AnswerFileDialog(path.c_str());
  _driver.Command(ID_FILE_IMPORT_3DS);
  _answers._showUnscriptedDialogs = false;
  EXPECT_TRUE(stayed);
  EXPECT_EQ(_answers._asked, std::vector<std::string>{"Frame range is invalid."});
  EXPECT_EQ(level.NPoints(), points);
  _answers._asked.clear();

  ASSERT_EQ(GComInt->BeginAction("Before"), 0);
  // One step is made on purpose, so that a count of 0 after the import proves the history was
  // restarted; without it the count would be 0 either way.
  ASSERT_EQ(GComInt->Execute(new CISaveSelection("kept")), 0);
  std::vector<std::string> rows;
  std::string segment;
  _answers._showUnscriptedDialogs = true;
  EditorTests::WhenUp([&] {
    HWND dialog = ::FindWindowA(nullptr, "Import 3DS");
    if (!dialog)
      return false;
    HWND list = ::GetDlgItem(dialog, IDC_IMPORT3DS_NODES);
    for (int i = 0, n = int(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); i < n; ++i)
      rows.push_back(EditorTests::ItemText(list, 0, i) + " | " + EditorTests::ItemText(list, 1, i) +
                     ((::SendMessageA(list, LVM_GETITEMSTATE, WPARAM(i), LVIS_STATEIMAGEMASK) >> 12) == 2 ? " +" : " -"));
    segment = ItemText(dialog, IDC_IMPORT3DS_SEGMENT);
    // The export wrote ten times the size (1000 %): 100 : 1000 brings it back. The
    // material names are taken as they stand.
    ::SetDlgItemTextA(dialog, IDC_IMPORT3DS_NUMERATOR, "100");
    ::SendMessageA(::GetDlgItem(dialog, IDC_IMPORT3DS_CONVERT), BM_CLICK, 0, 0);
    ShootWindow(dialog, "import_3ds.bmp");
    ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    return true;
  });
  _answers.AnswerFileDialog(path.c_str());
  _driver.Command(ID_FILE_IMPORT_3DS);
  _answers._showUnscriptedDialogs = false;
  EXPECT_TRUE(_answers._asked.empty());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].rfind("OBJ0001 | ", 0), 0u) << rows[0];
  EXPECT_EQ(rows[0].back(), '+');
  EXPECT_EQ(segment, "0 - 0");
  // The node goes to the level of resolution 0: the cube's own, or a new one.
  const LODObject &model = *GDocument->GetModel();
  const int32_t index = model.FindLevel(0.0f);
  ASSERT_GE(index, 0);
  ObjectData &target = *model.Level(index);
  // When the node was added to the cube's level, its new points follow the old ones, so the first
  // "points" entries are skipped; in a new level nothing comes before them. With 8 points the
  // total must be 8 + 8 = 16 in the first case and 0 + 8 = 8 in the second.
  const int32_t before = &target == &level ? points : 0;
  EXPECT_EQ(model.NLevels(), levels + (before ? 0 : 1));
  ASSERT_EQ(target.NPoints(), before + points) << "welded back to the cube's corners";
  EXPECT_EQ(target.NFaces(), (before ? faces : 0) + faces) << "the triangles joined into quads again";
  // Only the added points are compared, each with all the original ones, because the import may
  // order them differently.
  for (int32_t p = before; p < target.NPoints(); ++p)
  {
    bool found = false;
    for (const Vector3P &original : positions)
    {
      // The distance is the largest difference along one axis. The bound of 1e-4 leaves room for
      // rounding, as the sizes were multiplied by ten on export and divided again on import.
      float d = 0;
      for (int k = 0; k < 3; ++k) d = std::max(d, std::fabs(target.Point(p)[k] - original[k]));
      found |= d < 1e-4f;
    }
    EXPECT_TRUE(found) << "point " << p;
  }
  EXPECT_GE(target.FindNamedSel("OBJ0001"), 0);
  EXPECT_EQ(GComInt->GetStepCount(), 0) << "the history starts again";
}

TEST_F(InterchangeTest, ThreeDsThatCannotBeReadIsShownAndChangesNothing)
{
  const std::string path = Path("broken.3ds");
  WriteWholeFile(Native(path), "not a 3D Studio file");
  const int32_t points = Level().NPoints();
  ASSERT_EQ(GComInt->BeginAction("Before"), 0);
  ASSERT_EQ(GComInt->Execute(new CISaveSelection("kept")), 0);
  _answers.AnswerFileDialog(path.c_str());
  _driver.Command(ID_FILE_IMPORT_3DS);
  ASSERT_EQ(_answers._asked.size(), 1u);
  EXPECT_TRUE(_answers._dialogsAsked.empty()) << "no dialog over a file that was not read";
  EXPECT_EQ(Level().NPoints(), points);
  // A file that cannot be read must leave the history alone, unlike the successful import in the
  // test before, which clears it.
  EXPECT_EQ(GComInt->GetStepCount(), 1);
}
TEST_F(InterchangeTest, ThreeDsExportOptionsFollowTheirEnablingRulesAndStayForTheRun)
{
  const std::string path = Path("options.3ds");
  std::vector<bool> first, second;
  std::vector<std::string> scales;
  // Runs one whole export: it sets up the handling of the dialog, answers the file dialog and
  // sends the command. When it returns, the states have been stored in the caller's vector and one
  // more scale has been noted.
  auto answer = [&](std::vector<bool> &seen, bool untickMaterials) {
    EditorTests::WhenUp([&, untickMaterials] {
      HWND dialog = ::FindWindowA(nullptr, "Export 3DS Properties");
      if (!dialog)
        return false;
      scales.push_back(EditorTests::WindowText(::GetDlgItem(dialog, IDC_EXPORT3DS_SCALE)));
      auto enabled = [dialog](int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != 0; };
      // Five states in a fixed order: the materials tick, then whether textures, same folder,
      // folder and smoothing can be used. With unticking, the states of textures and same folder
      // after the click follow as entries six and seven.
      seen = {::IsDlgButtonChecked(dialog, IDC_EXPORT3DS_MATERIALS) == BST_CHECKED, enabled(IDC_EXPORT3DS_TEXTURES),
              enabled(IDC_EXPORT3DS_SAME_FOLDER), enabled(IDC_EXPORT3DS_FOLDER), enabled(IDC_EXPORT3DS_SMOOTH)};
      if (untickMaterials)
      {
        ::SendMessageA(::GetDlgItem(dialog, IDC_EXPORT3DS_MATERIALS), BM_CLICK, 0, 0);
        seen.push_back(enabled(IDC_EXPORT3DS_TEXTURES));
        seen.push_back(enabled(IDC_EXPORT3DS_SAME_FOLDER));
      }
      ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
      return true;
    });
    _answers.AnswerFileDialog(path.c_str());
    _driver.Command(ID_FILE_EXPORT_3DS);
  };
  _answers._showUnscriptedDialogs = true;
  answer(first, true);
  answer(second, false);
  _answers._showUnscriptedDialogs = false;
  // Checked materials; textures and the place enabled; the folder only below; smoothing
  // groups with the optimized vertices; unticking the materials disables the textures.
  EXPECT_EQ(first, (std::vector<bool>{true, true, true, false, true, false, false}));
  // The materials were unticked in the first run and the dialog was confirmed, so the second
  // dialog opens without them and with textures and same folder already disabled. Only smoothing
  // stays enabled.
  EXPECT_EQ(second, (std::vector<bool>{false, false, false, false, true})) << "the same dialog for the run";
  EXPECT_EQ(scales, (std::vector<std::string>{"1000", "1000"})) << "the master scale as plain digits";
  EXPECT_TRUE(_answers._asked.empty());
  EXPECT_EQ(ReadFileBytes(Native(path)).substr(0, 2), "MM");

  // The options are confirmed, but the folder of the path does not exist. Two messages must then
  // appear, in this order.
  _answers.AnswerFileDialog(Path("no such folder\\x.3ds").c_str());
  _answers.AnswerDialog(IDD_EXPORT_3DS, IDOK);
  _driver.Command(ID_FILE_EXPORT_3DS);
  EXPECT_EQ(_answers._asked,
            (std::vector<std::string>{"Unable to open file for write", "Internal error: Invalid 3DS template"}));
}
} // namespace

namespace
{
const char *const EmptyFieldsWarning =
    "Some selections contain empty fields. These fields will be interpreted as zero (0.000)";

// The importer's dialog object belongs to the application and keeps its settings between imports.
// The tests of this format therefore set it back first, so that they do not depend on the order in
// which they run.
CImportSDADlg &SdaDialog() { return *static_cast<CImportSDADlg *>(theApp.GetSdaImporter()); }

Vector3P PhasePoint(const ObjectData &level, float time, int32_t point)
{
  // A time without a phase gives a negative index. The check records a failure but does not stop
  // the function, so the return below avoids the index and hands back a default point.
  const int32_t phase = level.AnimationIndex(time);
  EXPECT_GE(phase, 0) << "a phase at " << time;
  return phase < 0 ? Vector3P() : (*level.GetAnimation(phase))[point];
}
} // namespace

TEST_F(InterchangeTest, SdaOpensThroughFileOpenAsMarkersAndPhasesAndARefusedFileShowsNoDialog)
{
  SdaDialog()._options = SdaImportOptions();
  const std::string broken = Path("broken.sda");
  // The first column is called "Frame" and the object has only an X column, whereas the readable
  // file of the next test starts with "Field" and gives X, Y and Z for each object.
  WriteWholeFile(Native(broken), "Frame\tTime\tA:X\n1\t0\t1\n");
  _answers.AnswerFileDialog(broken.c_str());
  _answers.AnswerMessageBox("Unable to load file. Load error.", IDOK);
  _driver.Command(ID_FILE_OPEN);
  _driver.Pump();
  EXPECT_EQ(_answers._asked, std::vector<std::string>{"Unable to load file. Load error."});
  // The list of dialogs is searched for this one alone, as opening a file may bring up others.
  EXPECT_TRUE(std::find(_answers._dialogsAsked.begin(), _answers._dialogsAsked.end(), UINT(IDD_IMPORT_SDA)) ==
              _answers._dialogsAsked.end())
      << "the header is checked before the dialog";
  EXPECT_EQ(Level().NPoints(), 0) << "the open replaced the model first, as a failed load does";
  _answers._asked.clear();

  const std::string take = Path("take.SDA");
  // The committed take: objects A and B, three fields, B's X missing in the last.
  WriteWholeFile(Native(take), Fixture("take.sda"));
  _answers.AnswerFileDialog(take.c_str());
  _answers.AnswerDialog(IDD_IMPORT_SDA, IDCANCEL);
  _driver.Command(ID_FILE_OPEN);
  _driver.Pump();
  EXPECT_TRUE(_answers._asked.empty()) << "Cancel fails quietly";
  EXPECT_EQ(Level().NPoints(), 0);

  _answers.AnswerFileDialog(take.c_str());
  _answers.AnswerDialog(IDD_IMPORT_SDA, IDOK);
  _answers.AnswerMessageBox(EmptyFieldsWarning, IDOK);
  _driver.Command(ID_FILE_OPEN);
  _driver.Pump();
  // The file lacks a value in one field, and the warning must come once for the whole import.
  // Comparing the full list also rules out any further message.
  EXPECT_EQ(_answers._asked, std::vector<std::string>{EmptyFieldsWarning}) << "shown once per import";
  const ObjectData &level = Level();
  ASSERT_EQ(level.NPoints(), 2) << "a single vertex per object";
  EXPECT_GE(level.FindNamedSel("A"), 0);
  EXPECT_GE(level.FindNamedSel("B"), 0);
  ASSERT_EQ(level.NAnimations(), 4) << "the rest phase and a phase per field";
  // The default master scale 1000:1; the file's Y and Z exchanged.
  EXPECT_EQ(PhasePoint(level, 0.0f, 0), Vector3P(250, 0, 0));
  EXPECT_EQ(PhasePoint(level, 0.5f, 0), Vector3P(0, 0, 500));
  EXPECT_EQ(PhasePoint(level, 0.5f, 1), Vector3P(1000, 0, 0));
  EXPECT_EQ(PhasePoint(level, 1.0f, 0), Vector3P(0, 750, 0));
  EXPECT_EQ(GComInt->GetStepCount(), 0) << "the history starts again";
  EXPECT_TRUE(GDocument->_pathname.IsEmpty()) << "a save asks for a model file instead of writing over the take";
}

TEST_F(InterchangeTest, SdaDialogJoinsMarkersIntoFacesAndMakesTheChosenPrimitiveForOther)
{
  SdaDialog()._options = SdaImportOptions();
  SdaDialog()._primitiveCommand = 0;
  const std::string take = Path("four.sda");
  // In field 1 the markers stand at P (0, 0, 0), Q (1, 0, 0), R (0, 1, 0) and S (0, 0, 1), so the
  // distance each one moves can be told apart. The second field has the number 100000 and must not
  // be imported, which leaves the rest phase and one more.
  WriteWholeFile(Native(take), "Field\tTime\tP:X\tP:Y\tP:Z\tQ:X\tQ:Y\tQ:Z\tR:X\tR:Y\tR:Z\tS:X\tS:Y\tS:Z\n"
                               "1\t0\t0\t0\t0\t1\t0\t0\t0\t1\t0\t0\t0\t1\n"
                               "100000\t1\t5\t5\t5\t5\t5\t5\t5\t5\t5\t5\t5\t5\n");
  const std::string onlyThreeOrFour =
      "You can select only 3 or 4 vertices\n\nWhen you select 3 vertices, simple face will be created\n"
      "When you select 4 verticles, simple shape will be created";
  _answers.AnswerMessageBox(onlyThreeOrFour.c_str(), IDOK);
  std::vector<std::string> names, letters, twoRowLetters;
  std::string scale;
  // Each flag starts with the opposite of what is expected, so a step that never ran cannot pass
  // as a correct state.
  bool sizeAtStart = true, selectAtStart = true, sizeForOther = true, selectForOther = false, proxyGreyed = false,
       extrudeGreyed = false;
  // Replaces the selection of the list: row -1 addresses all rows and clears their selected state,
  // since the mask names the bit and the state leaves it 0. Then the wanted rows are selected one
  // by one.
  auto select = [](HWND list, std::initializer_list<int> rows) {
    LVITEMA none = {};
    none.stateMask = LVIS_SELECTED;
    ::SendMessageA(list, LVM_SETITEMSTATE, WPARAM(-1), reinterpret_cast<LPARAM>(&none));
    for (int row : rows)
    {
      LVITEMA on = {};
      on.stateMask = on.state = LVIS_SELECTED;
      ::SendMessageA(list, LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&on));
    }
  };
  auto column = [](HWND list, int c) {
    std::vector<std::string> texts;
    for (int i = 0, n = int(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); i < n; ++i)
      texts.push_back(EditorTests::ItemText(list, c, i));
    return texts;
  };
  _answers._showUnscriptedDialogs = true;
  // The first function opens the file, and the listed steps then act on the dialog in turn. A step
  // that returns false is tried again, so the steps can wait for a menu or a second dialog to
  // appear.
  const bool done = EditorTests::DriveDialog(
      [&] {
        _answers.AnswerFileDialog(take.c_str());
        _driver.Command(ID_FILE_OPEN);
      },
      "Import Surface Data ",
      {[&](HWND dialog) {
         HWND list = ::GetDlgItem(dialog, IDC_SDA_OBJECTS);
         names = column(list, 0);
         scale = ItemText(dialog, IDC_SDA_SCALE);
         sizeAtStart = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_SDA_SIZE));
         selectAtStart = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_SDA_SELECT));
         select(list, {0, 1, 2});
         EditorTests::ClickButton(dialog, IDC_SDA_NEW_PRIMITIVE);
         // Two rows cannot make a face: the letter is taken back.
         select(list, {0, 3});
         EditorTests::ClickButton(dialog, IDC_SDA_NEW_PRIMITIVE);
         // Read between the two attempts: the three rows keep their A and the fourth is still
         // empty, so the refused pair has left no letter behind.
         twoRowLetters = column(list, 1);
         select(list, {0, 1, 2, 3});
         EditorTests::ClickButton(dialog, IDC_SDA_NEW_PRIMITIVE);
         letters = column(list, 1);
         EditorTests::ClickButton(dialog, IDC_SDA_OTHER);
         sizeForOther = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_SDA_SIZE));
         // This button opens a popup menu, which runs its own message loop. The click is posted
         // and not sent, because a sent one would hold this step until the menu closed, and the
         // next step, which works the menu, could not run.
         selectForOther = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_SDA_SELECT));
         ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_SDA_SELECT, BN_CLICKED),
                        LPARAM(::GetDlgItem(dialog, IDC_SDA_SELECT)));
         return true;
       },
       [&](HWND) {
         // "#32768" is the window class of popup menus. The menu's handle is asked from that
         // window, because the greyed and highlighted states are read from the handle.
         HWND menu = ::FindWindowA("#32768", nullptr);
         if (!menu)
           return false;
         HMENU popup = reinterpret_cast<HMENU>(::SendMessageA(menu, MN_GETHMENU, 0, 0));
         if (!popup)
           return false;
         proxyGreyed = ::GetMenuState(popup, ID_CREATE_PROXY, MF_BYCOMMAND) & MF_GRAYED;
         extrudeGreyed = ::GetMenuState(popup, ID_SHAPE_EXTRUDE, MF_BYCOMMAND) & MF_GRAYED;
         // One item further a tick, until the cylinder is highlighted; then chosen.
         const bool onCylinder = ::GetMenuState(popup, ID_PRIMITIVE_CYLINDER, MF_BYCOMMAND) & MF_HILITE;
         ::PostMessageA(menu, WM_KEYDOWN, onCylinder ? VK_RETURN : VK_DOWN, 0);
         // The step repeats until the cylinder was highlighted and Enter was posted; each call
         // before that has moved the highlight down by one.
         return onCylinder;
       },
       [&](HWND) {
         HWND primitive = ::FindWindowA(nullptr, "Create cylinder");
         if (!primitive || !::IsWindowVisible(primitive))
           return false;
         ::SetDlgItemTextA(primitive, IDC_PRIM_SEGMENTS_X, "6");
         ::SetDlgItemTextA(primitive, IDC_PRIM_SEGMENTS_Z, "2");
         // Six segments around and two along give three rings of six, 18 points, the count per
         // object expected below.
         EditorTests::ClickButton(primitive, IDOK);
         return true;
       },
       [&](HWND dialog) {
         // The main dialog is driven further only after the cylinder's dialog has gone, as it
         // cannot take the choice before that.
         if (::FindWindowA(nullptr, "Create cylinder"))
           return false;
         ::SetDlgItemTextA(dialog, IDC_SDA_SCALE, "1:1");
         EXPECT_TRUE(EditorTests::ShootWindow(dialog, "import_sda.bmp"));
         EditorTests::ClickButton(dialog, IDOK);
         return true;
       }});
  _answers._showUnscriptedDialogs = false;
  _driver.Pump();
  // The values checked from here on are filled in by the steps, so they mean nothing if the
  // sequence did not reach its end.
  ASSERT_TRUE(done);
  EXPECT_EQ(names, (std::vector<std::string>{"P", "Q", "R", "S"}));
  EXPECT_EQ(scale, "1000:1");
  EXPECT_FALSE(sizeAtStart);
  EXPECT_FALSE(selectAtStart);
  EXPECT_EQ(twoRowLetters, (std::vector<std::string>{"A", "A", "A", ""}));
  // The second letter goes in front of the first: the three rows that hold A become BA, and the
  // fourth, which belongs only to the closed shape, gets B.
  EXPECT_EQ(letters, (std::vector<std::string>{"BA", "BA", "BA", "B"}));
  EXPECT_FALSE(sizeForOther);
  EXPECT_TRUE(selectForOther);
  EXPECT_TRUE(proxyGreyed);
  EXPECT_TRUE(extrudeGreyed);
  EXPECT_EQ(_answers._asked, std::vector<std::string>{onlyThreeOrFour});

  // Per object a cylinder (18 points, 16 faces) and, as it has letters, a marker point;
  // A joins three markers in a triangle, B four in a closed shape. Field 100000 lies
  // above Max.
  const ObjectData &level = Level();
  // 4 * 18 + 4 = 76 points. The faces add up to 4 * 16 = 64 for the cylinders, 1 for the triangle
  // and 4 for the closed shape, 69 together.
  EXPECT_EQ(level.NPoints(), 4 * 18 + 4);
  EXPECT_EQ(level.NFaces(), 4 * 16 + 1 + 4);
  EXPECT_EQ(level.NAnimations(), 2);
  const int32_t q = level.FindNamedSel("Q");
  ASSERT_GE(q, 0);
  std::vector<int32_t> points;
  // Gathers the points of Q in rising order. The selection must hold the 18 points of its cylinder
  // and its marker, so the marker is tied to the object as well.
  for (int32_t p = 0; p < level.NPoints(); ++p)
    if (level.GetNamedSelConst(q)->PointWeight(p) > 0)
      points.push_back(p);
  ASSERT_EQ(points.size(), 19u) << "the cylinder and the marker";
  EXPECT_EQ(PhasePoint(level, 0.0f, points[0]) - PhasePoint(level, -0.5f, points[0]), Vector3P(1, 0, 0))
      << "moved by Q's X at the scale 1:1";

  // The settings stay for the run: a scripted OK makes cylinders again at 1:1 (from
  // another file: the open document's own file is not opened again).
  const std::string again = Path("again.sda");
  WriteWholeFile(Native(again), ReadFileBytes(Native(take)));
  _answers.AnswerFileDialog(again.c_str());
  _answers.AnswerDialog(IDD_IMPORT_SDA, IDOK);
  // The imported take is an unsaved model without a name.
  _answers.AnswerMessageBox("Object \"Untitled\" is not saved. Save now?", IDNO);
  _driver.Command(ID_FILE_OPEN);
  _driver.Pump();
  // The cylinders are kept for the second import but the letters are not: without them there are
  // no marker points, and 4 * 18 = 72 points remain instead of 76.
  EXPECT_EQ(Level().NPoints(), 4 * 18);
  EXPECT_EQ(SdaDialog()._options.masterScale, "1:1");
}
