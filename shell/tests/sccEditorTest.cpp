// Source control in the running editor under Wine, with the stand-in provider named in
// the registry and a depot folder: start-up with and without a provider, the commands of
// the "Source Control" menu, the redo copy, the dependencies of Get Latest and Check In,
// the self-closing question, another database chosen in the options, the proxy dialog's
// Browse, and the read-only guard when saving over a read-only model (leaving
// readonly_guard.bmp, scc_check_in.bmp and scc_get_latest.bmp beside the test program).
#include "base/tests/support/testFiles.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "document/doc/proxyNameDlg_win.hpp"
#include "document/testing/testCommand.hpp"
#include "model/faceT.hpp"

#include "shell/app/config.hpp"
#include "shell/app/morphek2App.hpp"
#include "shell/app/vxAppFuncts.hpp"
#include "shell/frame/mainFrame.hpp"
#include "shell/res/resource.h"
#include "shell/tests/editorFixture.hpp"
#include "shell/tests/editorTestSupport.hpp"

#include "classlib/testDriver.hpp"
#include "classlib/testSeams.hpp"
#include "links/rocheck/winROCheck_win.hpp"
#include "links/scc/sccFunctions.hpp"
#include "links/stubs/sccStubSetup_win.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using EditorTests::AppKey;
using EditorTests::ReadFile;
using EditorTests::WindowsPath;

// Handed to AnswerMessageBox to script the reply, so the text has to stay in step with the
// editor's own wording.
const char *const ReloadQuestion =
    "A newer version of current object exists on Source Safe Database. Do you want to reload currently edited object?";
const char *const UndoQuestion = "Undo Check Out will discard changes made since last Check Out. You will able "
                                 "recorver this changes using Redo Check Out.";

// A model file of one level: a face at x with the textures, and the proxies.
void WriteModel(const std::string &path, float x, const std::vector<std::string> &textures = {},
                const std::vector<std::string> &proxies = {})
{
  // The three points differ only in x: with x = 5 they lie at 5, 6 and 7. FirstX() reads the first
  // of them back, so a different x per file tells which version of the model is loaded.
  LODObject model;
  ObjectData *level = model.Active();
  int32_t first = level->ReservePoints(3);
  for (int32_t i = 0; i < 3; ++i)
    level->Point(first + i)[0] = x + float(i);
  FaceT face(level, level->NewFace());
  face.SetN(3);
  for (int32_t i = 0; i < 3; ++i)
    face.SetPoint(i, first + i);
  // Each texture gets a face of its own, laid over the same three points, so the level refers to
  // all the textures without needing more geometry.
  for (const std::string &texture : textures)
  {
    FaceT more(level, level->NewFace());
    more.SetN(3);
    for (int32_t i = 0; i < 3; ++i)
      more.SetPoint(i, first + i);
    more.SetTexture(RString(texture.c_str()));
  }
  // A failed ASSERT here leaves just this helper, and the calling test runs on, so a later failure
  // in the caller may have its cause here.
  for (const std::string &proxy : proxies)
    ASSERT_TRUE(level->CreateProxy(proxy.c_str()));
  ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  // Callers may name a file in a folder that is not there yet, such as the depot's
  // "\\proxy\\tree.p3d".
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  ASSERT_EQ(LODObject::Save(path.c_str(), model, true), 0) << path;
}

// A file that does not exist counts as not read-only. INVALID_FILE_ATTRIBUTES has all its bits
// set, so without the first comparison a missing file would pass the read-only test.
bool IsReadOnly(const std::string &path)
{
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

bool Exists(const std::string &path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Moves the file's last write by the seconds.
void ShiftWriteTime(const std::string &path, int seconds)
{
  ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  // The read-only attribute has to be cleared first, because Windows refuses to change the time of
  // a read-only file. It is not set again afterwards.
  std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(seconds));
}

// Writes straight to the registry, so the tests call it before the editor starts. The size counts
// the closing zero, as REG_SZ data should.
void SetOption(int32_t id, const std::string &value)
{
  ::RegSetKeyValueA(HKEY_CURRENT_USER, (std::string(AppKey) + "\\CCONFIG").c_str(), OptionName(id), REG_SZ,
                    value.c_str(), DWORD(value.size() + 1));
}

float FirstX() { return GDocument->GetModel()->Level(0)->Point(0)[0]; }

// Moves point 0 by 100 along x and leaves the document modified: a model written with x = 1 reads
// 101 from FirstX() afterwards, which the tests use to tell edited from stored data.
void Edit()
{
  ASSERT_EQ(GComInt->BeginAction("Move"), 0);
  ASSERT_EQ(GComInt->Execute(new CITestCommand(CITestCommand::MovePoints, 0, {100, 0, 0})), 0);
}

// The state of the item in the "Source Control" menu after the frame prepared the popup.
UINT ItemState(CMainFrame &frame, UINT id)
{
  // Returns the MF_ flags of one item, or all bits set when the menu or the item is not found; a
  // test for MF_GRAYED then reads as grey, while one that expects an enabled item fails.
  HMENU bar = ::GetMenu(frame._hWnd);
  for (int i = 0, n = ::GetMenuItemCount(bar); i < n; ++i)
  {
    char text[64] = {};
    ::GetMenuStringA(bar, UINT(i), text, sizeof text, MF_BYPOSITION);
    // GetMenuString gives the text with its mnemonic mark, hence the ampersand in the comparison.
    if (std::string(text) != "&Source Control")
      continue;
    HMENU popup = ::GetSubMenu(bar, i);
    // The item states are brought up to date when a popup is about to open. Sending that message
    // does the same without showing the menu; reading the state without it could give the flags of
    // an earlier moment.
    frame.SendMessage(WM_INITMENUPOPUP, WPARAM(popup), i);
    return ::GetMenuState(popup, id, MF_BYCOMMAND);
  }
  return UINT(-1);
}

// Sent rather than posted, so the dialog has handled the click when this returns. A button that
// closes the dialog therefore has to be the last one a step clicks.
void Click(HWND dialog, int id) { ::SendMessageA(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// Leaves a picture of the window (all of it painted) beside the test program.
bool Picture(HWND window, const char *file)
{
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  RECT rect;
  ::GetWindowRect(window, &rect);
  // The rectangle is in screen coordinates, so the window has to be visible and unobscured for the
  // picture to show it.
  return SaveScreenShot(rect, file);
}

// Records the command lines the guard would start; fails when told to.
class RecordingLauncher final : public IRoLauncher
{
public:
  // The line is recorded before the answer is given, so a launch that is told to fail is listed
  // too.
  bool Launch(const char *commandLine) override
  {
    lines.push_back(commandLine);
    return starts;
  }
  std::vector<std::string> lines;
  bool starts = true;
};

// Gives each test fresh depot and work folders and a journal of the provider's calls. No provider
// is registered until UseStub(), which has to come before StartAndTick() because the project is
// opened during start-up. Deposit() puts a model in both folders and Open() loads it; after that
// the menu commands are run and judged by the journal, the files and the document's flags.
class SccEditorTest : public EditorFrameTest
{
protected:
  void SetUp() override
  {
    EditorFrameTest::SetUp();
    ASSERT_FALSE(SccStubSetup::DllPath().empty());
    // The provider is a global that outlives a single test, so one loaded earlier is dropped
    // before the new registration is read.
    GSccProvider.Unload();
    SccStubSetup::Folders folders = SccStubSetup::Fresh(WindowsPath(TestFolder("vx_scceditor")));
    depot = folders.depot;
    local = folders.local;
    journal = folders.journal;
    house = local + "\\house.p3d";
  }
  void TearDown() override
  {
    // A step still waiting holds references to the local variables of a test body that has ended,
    // so it must be gone before the teardown can pump messages again.
    EditorTests::ForgetStep();
    // The editor is taken down while the provider is still loaded, because closing the project
    // calls into it. Unregistering and unloading come after.
    EditorFrameTest::TearDown();
    SccStubSetup::Unregister();
    SccStubSetup::ClearSwitches();
    GSccProvider.Unload();
  }
  // The stand-in as the provider, the depot's project and the texture root as options.
  void UseStub(bool withoutWillCreate = false)
  {
    ASSERT_TRUE(SccStubSetup::Register(SccStubSetup::DllPath(withoutWillCreate)));
    // The database option joins four parts with asterisks: depot, user, project and work folder.
    // With depot D and work folder L it reads "D*tester*$/models*L".
    SetOption(1003, depot + "*tester*$/models*" + local);
    SetOption(1002, local + "\\");
  }
  // Starts the editor and lets its first tick come: start-up is finished.
  CMainFrame &StartAndTick()
  {
    CMainFrame &frame = Start();
    // Moves the test's clock on by a second instead of waiting; the pump then lets the tick that
    // has fallen due be handled.
    _clock.Advance(1000);
    _driver.Pump();
    return frame;
  }
  // The model in the depot and got into the work folder (read-only).
  void Deposit(float x, const std::vector<std::string> &textures = {}, const std::vector<std::string> &proxies = {})
  {
    WriteModel(depot + "\\house.p3d", x, textures, proxies);
    ::SetFileAttributesA(house.c_str(), FILE_ATTRIBUTE_NORMAL);
    // CopyFile cannot replace a read-only file, so the attribute is cleared before and set after.
    // The copy keeps the last write time of its source, so the depot's file does not count as
    // newer until a test changes it.
    ASSERT_TRUE(::CopyFileA((depot + "\\house.p3d").c_str(), house.c_str(), FALSE));
    ::SetFileAttributesA(house.c_str(), FILE_ATTRIBUTE_READONLY);
  }
  // Opens the model; its guard's warning (a read-only file) is answered "Ok".
  void Open(const std::string &path)
  {
    // Scripted before the call because loading itself raises the warning. In this dialog IDCANCEL
    // is the "Ok" button that leaves the file as it is, while IDOK is "Save As...".
    _answers.AnswerDialog(WinROCheck::AnswerId, IDCANCEL);
    ASSERT_NE(theApp.OpenDocumentFile(path.c_str()), nullptr);
    _driver.Pump();
  }
  // One entry per provider call, its fields parted by bars: the function, the files, the comment
  // and a closing number, as in "SccCheckin|house.p3d|roof|0". Text after the last line break is
  // dropped.
  std::vector<std::string> Journal()
  {
    std::vector<std::string> lines;
    std::string text = ReadFile(journal), line;
    for (char c : text)
    {
      if (c != '\n')
        line += c;
      else
      {
        lines.push_back(line);
        line.clear();
      }
    }
    return lines;
  }
  bool Journalled(const std::string &line)
  {
    std::vector<std::string> lines = Journal();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // Makes later checks see just the calls that follow. Nothing happens when there is no journal
  // yet.
  void ClearJournal() { ::DeleteFileA(journal.c_str()); }
  // In the options dialog: a double click on the source-control database, then OK; the
  // value the dialog showed.
  std::string PickDatabase(CMainFrame &frame)
  {
    // Lets the real options dialog come up. The step has to be set before OnOptions(), which does
    // not return until the step has closed the dialog; it answers false until the window exists,
    // and is then tried again.
    _answers._showUnscriptedDialogs = true;
    std::string shown;
    EditorTests::WhenUp([&] {
      HWND dialog = ::FindWindowA(nullptr, "Config");
      if (!dialog)
        return false;
      HWND list = ::GetDlgItem(dialog, IDC_CONFIG_LIST);
      // The rows follow the option ids, so the row is the id's distance from the first one. The
      // double click runs the project picker, whose result the VX_SCC_STUB_PICK switch decides.
      EditorTests::DoubleClickItem(list, 1003 - FirstOptionId);
      // Read before OK is sent, since the list goes with the dialog.
      shown = EditorTests::ItemText(list, 1, 1003 - FirstOptionId);
      ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      return true;
    });
    frame.OnOptions();
    _answers._showUnscriptedDialogs = false;
    return shown;
  }

  std::string depot, local, journal, house;
};
} // namespace

TEST_F(SccEditorTest, WithoutAProviderTheCommandsAreGreyAndTheGuardOffersNoCheckOut)
{
  // The database is named although no provider is registered, so the missing project below is due
  // to the provider and not to an empty option.
  SetOption(1003, depot + "*tester*$/models*" + local);
  CMainFrame &frame = StartAndTick();
  EXPECT_FALSE(GSccProvider.IsLoaded());
  EXPECT_EQ(theApp.GetSccProject(), nullptr);
  for (UINT id : {ID_SCC_GET_LATEST, ID_SCC_SAVE_CHECK_IN, ID_SCC_UNDO_CHECK_OUT, ID_SCC_CHECK_OUT,
                  ID_SCC_SHOW_HISTORY, ID_SCC_OPEN, ID_SCC_REDO_CHECK_OUT})
    EXPECT_TRUE(ItemState(frame, id) & MF_GRAYED) << id;

  // Saving over a read-only model: the warning offers no check-out; "Ok" keeps the file.
  WriteModel(house, 1);
  ::SetFileAttributesA(house.c_str(), FILE_ATTRIBUTE_READONLY);
  Open(house);
  std::string before = ReadFile(house);
  Edit();
  _answers._showUnscriptedDialogs = true;
  // Both start at the opposite of what is expected, so the test fails if the step never finds the
  // warning.
  bool checkOutEnabled = true, saveAsEnabled = false;
  EditorTests::WhenUp([&] {
    HWND warning = ::FindWindowA(nullptr, "Read only warning");
    if (!warning)
      return false;
    checkOutEnabled = ::IsWindowEnabled(::GetDlgItem(warning, WinROCheck::IdCheckOut));
    saveAsEnabled = ::IsWindowEnabled(::GetDlgItem(warning, IDOK));
    Click(warning, IDCANCEL);
    return true;
  });
  _driver.Command(ID_FILE_SAVE);
  EXPECT_FALSE(checkOutEnabled);
  EXPECT_TRUE(saveAsEnabled);
  EXPECT_EQ(ReadFile(house), before);
  EXPECT_TRUE(GDocument->IsModified());
  _answers._showUnscriptedDialogs = false;
  // The edit was not saved, so closing the editor in the teardown asks this question; without a
  // scripted reply it would have none.
  _answers.AnswerMessageBox(("Object \"" + house + "\" is not saved. Save now?").c_str(), IDNO);
}

TEST_F(SccEditorTest, AProviderWithoutEveryEntryPointIsLoggedAndNotUsed)
{
  // Start-up has to go on without source control: the provider is unloaded, no project is made,
  // and the log names the DLL with the code -102.
  UseStub(true);
  StartAndTick();
  EXPECT_FALSE(GSccProvider.IsLoaded());
  EXPECT_EQ(theApp.GetSccProject(), nullptr);
  std::string log = ReadFile(GVxAppFuncts.GetLogPath());
  EXPECT_NE(log.find("(SS) The source-control provider " + SccStubSetup::DllPath(true) + " is not used (-102)"),
            std::string::npos);
}

TEST_F(SccEditorTest, StartUpOpensTheProjectOfTheOptionsAndTheProviderWritesToTheLog)
{
  UseStub();
  // Set before the start because the project is opened, and the message given, during start-up.
  SccStubSetup::Switch("VX_SCC_STUB_MESSAGE", "4:Depot opened");
  CMainFrame &frame = StartAndTick();
  ASSERT_NE(theApp.GetSccProject(), nullptr);
  EXPECT_TRUE(theApp.GetSccProject()->IsOpen());
  EXPECT_STREQ(theApp.GetSccProject()->GetLocalPath(), local.c_str());
  // The guard checks files out by itself, so it has to hold the same project as the application.
  EXPECT_EQ(static_cast<IROCheck *>(theApp.GetReadOnlyGuard())->_project, theApp.GetSccProject());
  // The provider gets the parts of the option in another order: project, work folder, depot, user.
  EXPECT_TRUE(Journalled("SccOpenProject|$/models," + local + "," + depot + ",tester||0"));
  EXPECT_NE(ReadFile(GVxAppFuncts.GetLogPath()).find("(SS) Status: Depot opened"), std::string::npos);
  EXPECT_FALSE(ItemState(frame, ID_SCC_GET_LATEST) & MF_GRAYED);
  EXPECT_FALSE(ItemState(frame, ID_SCC_OPEN) & MF_GRAYED);
  EXPECT_TRUE(ItemState(frame, ID_SCC_CHECK_OUT) & MF_GRAYED) << "no controlled document yet";
  // Stopped inside the test so that the journal can be read after shutdown; the teardown would
  // come too late for the check.
  EXPECT_EQ(_driver.Stop(), 0);
  EXPECT_TRUE(Journalled("SccUninitialize|||0")) << "shutdown closes the project";
}

TEST_F(SccEditorTest, CheckOutMakesTheFileWritableAndANewerDepotFileAsksToReload)
{
  UseStub();
  Deposit(1);
  CMainFrame &frame = StartAndTick();
  Open(house);
  EXPECT_TRUE(GDocument->_sccControlled);
  EXPECT_FALSE(ItemState(frame, ID_SCC_CHECK_OUT) & MF_GRAYED);
  EXPECT_TRUE(ItemState(frame, ID_SCC_UNDO_CHECK_OUT) & MF_GRAYED);

  // Someone checked in a newer model meanwhile.
  WriteModel(depot + "\\house.p3d", 5);
  // The two depot versions are written within moments of each other, so the new one is moved 30
  // seconds ahead to be newer beyond doubt than the work copy.
  ShiftWriteTime(depot + "\\house.p3d", 30);
  _answers.AnswerMessageBox(ReloadQuestion, IDYES);
  _driver.Command(ID_SCC_CHECK_OUT);
  EXPECT_FALSE(IsReadOnly(house));
  EXPECT_TRUE(Journalled("SccCheckout|house.p3d||0"));
  // The work copy held x = 1 and the new depot file holds 5, so a 5 proves both the get and the
  // reload.
  EXPECT_EQ(FirstX(), 5.0f) << "the newer model was reloaded";
  EXPECT_TRUE(GDocument->_sccCheckedOut);
  EXPECT_TRUE(ItemState(frame, ID_SCC_CHECK_OUT) & MF_GRAYED);
  EXPECT_FALSE(ItemState(frame, ID_SCC_UNDO_CHECK_OUT) & MF_GRAYED);
}

TEST_F(SccEditorTest, UndoAndRedoOfACheckOutKeepTheEditsInTheRedoCopy)
{
  UseStub();
  Deposit(1);
  CMainFrame &frame = StartAndTick();
  Open(house);
  _driver.Command(ID_SCC_CHECK_OUT);
  ASSERT_TRUE(GDocument->_sccCheckedOut);
  Edit();
  std::string redo = local + "\\house.redo.p3d";

  // The provider refuses: the edits stay, nothing is written.
  SccStubSetup::Switch("VX_SCC_STUB_FAIL", "SccUncheckout=-12");
  // The question comes before the provider is called, so it is asked in the failing attempt as
  // well and needs a reply for each of the two.
  _answers.AnswerMessageBox(UndoQuestion, IDYES);
  _driver.Command(ID_SCC_UNDO_CHECK_OUT);
  // The -12 set in the switch has to reach the user in the message.
  EXPECT_NE(std::find(_answers._asked.begin(), _answers._asked.end(),
                      "Unexcepted source safe error reported (-12)."),
            _answers._asked.end());
  EXPECT_EQ(FirstX(), 101.0f);
  EXPECT_FALSE(Exists(redo));
  EXPECT_TRUE(GDocument->_sccCheckedOut);

  // Undone: the edits go to the redo copy and the depot's model comes back.
  SccStubSetup::Switch("VX_SCC_STUB_FAIL", nullptr);
  _answers.AnswerMessageBox(UndoQuestion, IDYES);
  _driver.Command(ID_SCC_UNDO_CHECK_OUT);
  // The edited 101 is gone and the depot's 1 is back, while the edits live on in house.redo.p3d.
  EXPECT_EQ(FirstX(), 1.0f);
  EXPECT_TRUE(Exists(redo));
  EXPECT_TRUE(IsReadOnly(house));
  EXPECT_FALSE(GDocument->_sccCheckedOut);
  EXPECT_FALSE(ItemState(frame, ID_SCC_REDO_CHECK_OUT) & MF_GRAYED);

  // Redo: the guard's warning checks the file out, then the redo copy is the model.
  _answers._showUnscriptedDialogs = true;
  // The undo left house.p3d read-only, so the redo meets the guard. This step has to be waiting
  // before the command runs, because the command does not return while the warning is open.
  EditorTests::WhenUp([&] {
    HWND warning = ::FindWindowA(nullptr, "Read only warning");
    if (!warning)
      return false;
    Click(warning, WinROCheck::IdCheckOut);
    return true;
  });
  _driver.Command(ID_SCC_REDO_CHECK_OUT);
  _answers._showUnscriptedDialogs = false;
  EXPECT_FALSE(IsReadOnly(house));
  EXPECT_EQ(FirstX(), 101.0f) << "the redo copy's edits";
  EXPECT_STREQ(static_cast<const char *>(GDocument->GetPathName()), house.c_str()) << "under the document's own name";
  EXPECT_TRUE(GDocument->IsModified());
  EXPECT_TRUE(GDocument->_sccCheckedOut);
  // The redone edits are unsaved and the file is still checked out, so closing the editor asks
  // both questions.
  _answers.AnswerMessageBox(("Object \"" + house + "\" is not saved. Save now?").c_str(), IDNO);
  _answers.AnswerMessageBox("Object is checked out. Do you want to check it in?", IDNO);
}

TEST_F(SccEditorTest, SaveAndCheckInTakesTheCommentAndChecksInTheDependencies)
{
  UseStub();
  // Each dependency takes a different path: new.paa exists only in the work folder and is added,
  // shared.paa is known to the depot and is checked in, "#procedural" names no file and is passed
  // over, and the proxy "\\proxy\\tree" stands for proxy\\tree.p3d, which is added.
  Deposit(1, {"tex\\new.paa", "tex\\shared.paa", "#procedural"}, {"\\proxy\\tree"});
  std::filesystem::create_directories(local + "\\tex");
  WriteWholeFile(local + "\\tex\\new.paa", "new texture");
  std::filesystem::create_directories(depot + "\\tex");
  WriteWholeFile(depot + "\\tex\\shared.paa", "shared v1");
  WriteModel(local + "\\proxy\\tree.p3d", 7);
  StartAndTick();
  Open(house);
  _driver.Command(ID_SCC_CHECK_OUT);
  // The shared texture is checked out too and changed.
  SccFunctions *project = theApp.GetSccProject();
  // Called on the project directly, since the menu command checks out the open document and not a
  // texture.
  ASSERT_EQ(project->CheckOut((local + "\\tex\\shared.paa").c_str(), nullptr), 0);
  WriteWholeFile(local + "\\tex\\shared.paa", "shared v2");
  Edit();
  WriteWholeFile(local + "\\house.redo.p3d", "an old redo copy");
  // Drops the calls of the check-outs above, so the lines found below come from the check-in.
  ClearJournal();

  _answers._showUnscriptedDialogs = true;
  EditorTests::WhenUp([&] {
    HWND dialog = ::FindWindowA(nullptr, "Check In/Check Out");
    if (!dialog)
      return false;
    ::SetDlgItemTextA(dialog, IDC_SCC_COMMENTS, "roof");
    Picture(dialog, "scc_check_in.bmp");
    Click(dialog, IDOK);
    return true;
  });
  _driver.Command(ID_SCC_SAVE_CHECK_IN);
  _answers._showUnscriptedDialogs = false;
  std::vector<std::string> lines = Journal();
  EXPECT_TRUE(Journalled("SccCheckin|house.p3d|roof|0")) << testing::PrintToString(lines);
  // New files go to the provider in a single call, separated by commas. Their comment is the
  // user's with the model's name in front: "roof" becomes "house.p3d: roof".
  EXPECT_TRUE(Journalled("SccAdd|proxy\\tree.p3d,tex\\new.paa|house.p3d: roof|0")) << testing::PrintToString(lines);
  EXPECT_TRUE(Journalled("SccCheckin|tex\\shared.paa|house.p3d: roof|0")) << testing::PrintToString(lines);
  EXPECT_EQ(ReadFile(depot + "\\tex\\shared.paa"), "shared v2");
  EXPECT_EQ(ReadFile(depot + "\\tex\\new.paa"), "new texture");
  EXPECT_TRUE(Exists(depot + "\\proxy\\tree.p3d"));
  EXPECT_FALSE(Exists(local + "\\house.redo.p3d")) << "the redo copy goes";
  EXPECT_TRUE(IsReadOnly(house));
  EXPECT_FALSE(GDocument->_sccCheckedOut);
  EXPECT_FALSE(GDocument->IsModified());
}

TEST_F(SccEditorTest, GetLatestFetchesTexturesAndProxiesAndASecondStartStopsIt)
{
  UseStub();
  // The references form a chain: the house names wall.paa and the tree proxy, and the tree in turn
  // names bark.paa. None of these is in the work folder yet.
  Deposit(1, {"tex\\wall.paa"}, {"\\proxy\\tree"});
  std::filesystem::create_directories(depot + "\\tex");
  WriteWholeFile(depot + "\\tex\\wall.paa", "wall");
  WriteModel(depot + "\\proxy\\tree.p3d", 7, {"tex\\bark.paa"});
  WriteWholeFile(depot + "\\tex\\bark.paa", "bark");
  StartAndTick();
  Open(house);

  // Chosen twice in a row: the second start stops the first at its next file.
  ClearJournal();
  // Posted, not sent, so that both commands are queued before the first begins. The second is then
  // handled while the first is still under way between two files.
  GMainFrame->PostMessage(WM_COMMAND, ID_SCC_GET_LATEST);
  GMainFrame->PostMessage(WM_COMMAND, ID_SCC_GET_LATEST);
  _driver.Pump();
  std::vector<std::string> lines = Journal();
  // rfind with position 0 matches only at the start of the line, so this counts the get calls.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string &line) { return line.rfind("SccGet|", 0) == 0; }),
            1)
      << "only the model itself was got: " << testing::PrintToString(lines);
  EXPECT_FALSE(Exists(local + "\\tex\\wall.paa"));
  EXPECT_FALSE(GDocument->_sccGetLatestRunning);

  ClearJournal();
  _driver.Command(ID_SCC_GET_LATEST);
  EXPECT_EQ(Journal().front(), "SccGet|house.p3d||0");
  EXPECT_EQ(ReadFile(local + "\\tex\\wall.paa"), "wall");
  EXPECT_TRUE(IsReadOnly(local + "\\tex\\wall.paa"));
  EXPECT_TRUE(Exists(local + "\\proxy\\tree.p3d"));
  // The house does not use bark.paa itself; it arrives only if the fetched proxy is searched for
  // textures as well.
  EXPECT_EQ(ReadFile(local + "\\tex\\bark.paa"), "bark") << "the proxy's texture too";
}

TEST_F(SccEditorTest, TheQuestionAfterLoadingCountsDownTenTicksAndGetsTheLatestVersion)
{
  UseStub();
  Deposit(1);
  ::SetFileAttributesA(house.c_str(), FILE_ATTRIBUTE_NORMAL);  // a writable file: no warning
  StartAndTick();
  // Called directly rather than through Open(), which would script a reply to a read-only warning
  // that a writable file does not raise.
  ASSERT_NE(theApp.OpenDocumentFile(house.c_str()), nullptr);
  _driver.Pump();
  // The open call has returned with the question still on screen, so it is not modal and runs on
  // the ticks of the main window.
  HWND question = ::FindWindowA(nullptr, "Get Latest Version");
  ASSERT_NE(question, nullptr);
  EXPECT_TRUE(::IsWindowVisible(question));
  _clock.Advance(1000);
  _driver.Pump();
  ::RedrawWindow(theApp._mainWnd->_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  EXPECT_TRUE(Picture(question, "scc_get_latest.bmp"));
  ClearJournal();
  char caption[64] = {};
  // One tick has passed already; these eight, 2 to 9, bring it to nine of ten, which is why the
  // button shows 1 s left.
  for (int tick = 2; tick < 10; ++tick)
  {
    _clock.Advance(1000);
    _driver.Pump();
  }
  ::GetDlgItemTextA(question, IDOK, caption, sizeof caption);
  EXPECT_STREQ(caption, "Get Latest Version = 1 s");
  EXPECT_TRUE(Journal().empty());
  // The tenth tick brings the count to zero, and the question acts as if its button had been
  // pressed.
  _clock.Advance(1000);
  _driver.Pump();
  EXPECT_FALSE(::IsWindow(question)) << "it closes itself";
  EXPECT_TRUE(Journalled("SccGet|house.p3d||0")) << "and the latest version was got";
}

TEST_F(SccEditorTest, HistoryAnsweringFiveReloads)
{
  UseStub();
  Deposit(1);
  StartAndTick();
  Open(house);
  // The open document still holds x = 1 while the file on disk now holds 9, so the 9 read at the
  // end can come only from a reload.
  WriteModel(house, 9);  // the provider's history window changed the file
  SccStubSetup::Switch("VX_SCC_STUB_HISTORY", "5");
  _driver.Command(ID_SCC_SHOW_HISTORY);
  EXPECT_TRUE(Journalled("SccHistory|house.p3d||0"));
  EXPECT_EQ(FirstX(), 9.0f);
}

TEST_F(SccEditorTest, OpenFromSourceControlGetsTheFolderAndOpensThere)
{
  UseStub();
  std::string other = local + "\\other";
  // The picked project's folder is the depot's top.
  WriteModel(depot + "\\barn.p3d", 3);
  StartAndTick();
  // The picker's answer is the project and its work folder, parted by a bar.
  SccStubSetup::Switch("VX_SCC_STUB_PICK", ("$/other|" + other).c_str());
  _answers.AnswerFileDialog((other + "\\barn.p3d").c_str());
  // The files got from the depot are read-only, so opening the barn raises the guard's warning
  // too.
  _answers.AnswerDialog(WinROCheck::AnswerId, IDCANCEL);
  _driver.Command(ID_SCC_OPEN);
  EXPECT_TRUE(Journalled("SccGet|" + other + "||1")) << testing::PrintToString(Journal());
  EXPECT_TRUE(Exists(other + "\\barn.p3d"));
  EXPECT_STREQ(static_cast<const char *>(GDocument->GetPathName()), (other + "\\barn.p3d").c_str());
  EXPECT_EQ(FirstX(), 3.0f);
  EXPECT_STREQ(theApp.GetSccProject()->GetProjectName(), "$/models") << "the editor's own project stays";
}

TEST_F(SccEditorTest, SavingOverAReadOnlyModelShowsTheGuard)
{
  UseStub();
  Deposit(1);
  StartAndTick();
  EXPECT_NE(static_cast<WinROCheck *>(theApp.GetReadOnlyGuard())->_icon, nullptr) << "icon 286";
  EXPECT_EQ(static_cast<WinROCheck *>(theApp.GetReadOnlyGuard())->_window, theApp._mainWnd->_hWnd);
  Open(house);
  Edit();

  // Check Out in the warning makes the file writable: the save goes on (answer 0).
  _answers._showUnscriptedDialogs = true;
  bool shot = false, stayed = false;
  // Lives on the stack, so GRoLauncher points to it only during the save and is set back to null
  // before the test ends.
  RecordingLauncher launcher;
  EditorTests::WhenUp([&] {
    HWND warning = ::FindWindowA(nullptr, "Read only warning");
    if (!warning || !::IsWindowVisible(warning))
      return false;
    shot = Picture(warning, "readonly_guard.bmp");
    // "Explore file..." shows the file in the explorer; the warning stays.
    Click(warning, WinROCheck::IdExplore);
    // From here a launch fails, so the second click records the same command line again but ends
    // in the "Failed create process" message. The warning has to survive both clicks.
    launcher.starts = false;
    Click(warning, WinROCheck::IdExplore);
    stayed = ::IsWindow(warning);
    // Comes last in the step because it closes the warning and lets the blocked save go on.
    Click(warning, WinROCheck::IdCheckOut);
    return true;
  });
  GRoLauncher = &launcher;
  _driver.Command(ID_FILE_SAVE);
  GRoLauncher = nullptr;
  EXPECT_TRUE(shot);
  EXPECT_TRUE(stayed);
  std::string explorer = "explorer.exe /select,\"" + house + "\"";
  EXPECT_EQ(launcher.lines, (std::vector<std::string>{explorer, explorer}));
  EXPECT_EQ(std::count(_answers._asked.begin(), _answers._asked.end(), "Failed create process"), 1);
  EXPECT_FALSE(IsReadOnly(house));
  EXPECT_FALSE(GDocument->IsModified());
  LODObject saved;
  ASSERT_GE(LODObject::Load(saved, house.c_str()), 0);
  // Read back from the disk, not from the document: 1 moved by 100 shows that the save reached the
  // file after the check-out.
  EXPECT_EQ(saved.Level(0)->Point(0)[0], 101.0f);

  // Checked in again and edited: "Save As..." saves under another name (answer 2).
  _answers._showUnscriptedDialogs = false;
  // Checking in makes house.p3d read-only again, so the next save meets the guard a second time.
  ASSERT_EQ(theApp.GetSccProject()->CheckIn(house.c_str(), "c"), 0);
  Edit();
  std::string copy = local + "\\copy.p3d";
  // IDOK is "Save As..." in this warning, so a file dialog follows and takes the reply scripted
  // next.
  _answers.AnswerDialog(WinROCheck::AnswerId, IDOK);
  _answers.AnswerFileDialog(copy.c_str());
  _driver.Command(ID_FILE_SAVE);
  EXPECT_TRUE(Exists(copy));
  EXPECT_STREQ(static_cast<const char *>(GDocument->GetPathName()), copy.c_str());
  EXPECT_TRUE(IsReadOnly(house));
}

TEST_F(SccEditorTest, ChoosingAnotherDatabaseInTheOptionsReopensThroughThePicker)
{
  UseStub();
  CMainFrame &frame = StartAndTick();
  SccFunctions *before = theApp.GetSccProject();
  ASSERT_NE(before, nullptr);
  std::string other = local + "\\other";
  SccStubSetup::Switch("VX_SCC_STUB_PICK", ("$/other|" + other).c_str());
  ClearJournal();
  std::string shown = PickDatabase(frame);
  // The row shows the picked project put back into the option's form, with depot and user kept and
  // project and folder replaced.
  EXPECT_EQ(shown, depot + "*tester*$/other*" + other);
  ASSERT_NE(theApp.GetSccProject(), nullptr);
  EXPECT_STREQ(theApp.GetSccProject()->GetProjectName(), "$/other");
  // The guard has to follow the change; otherwise it would go on using the project that was
  // replaced.
  EXPECT_EQ(static_cast<IROCheck *>(theApp.GetReadOnlyGuard())->_project, theApp.GetSccProject());
  std::vector<std::string> lines = Journal();
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [](const std::string &line) { return line.rfind("SccGetProjPath|", 0) == 0; }),
            lines.end())
      << "the picker started from the stored option: " << testing::PrintToString(lines);
  EXPECT_EQ(std::string(GConfig->GetString(1003)), depot + "*tester*$/other*" + other) << "stored on OK";

  // The picker cancelled: no project, and the option is emptied.
  SccStubSetup::Switch("VX_SCC_STUB_PICK", "cancel");
  // Cancelling the picker is not the same as keeping the old choice: the project is closed and the
  // guard loses it as well.
  shown = PickDatabase(frame);
  EXPECT_EQ(shown, "");
  EXPECT_EQ(theApp.GetSccProject(), nullptr);
  EXPECT_EQ(static_cast<IROCheck *>(theApp.GetReadOnlyGuard())->_project, nullptr);
}

TEST_F(SccEditorTest, BrowsingForAProxyGetsItsLatestVersionFirst)
{
  UseStub();
  WriteModel(depot + "\\proxy\\tree.p3d", 4);
  StartAndTick();
  CProxyNameDlg dialog;
  // Created without a modal loop, so the test can set the name and call OnBrowse() itself.
  ASSERT_TRUE(dialog.Create(CProxyNameDlg::TemplateId, theApp._mainWnd));
  HWND name = ::GetDlgItem(dialog._hWnd, IDC_PROXY_NAME);
  ClearJournal();
  ::SetWindowTextA(name, "\\proxy\\tree");
  _answers.AnswerFileDialog("");
  dialog.OnBrowse();
  // The typed name is turned into a path below the work folder: "\\proxy\\tree" loses its leading
  // backslash and gains the extension, giving proxy\\tree.p3d.
  EXPECT_TRUE(Journalled("SccGet|proxy\\tree.p3d||0")) << testing::PrintToString(Journal());
  EXPECT_TRUE(Exists(local + "\\proxy\\tree.p3d"));

  // A name that leaves the data root is not asked for.
  ClearJournal();
  ::SetWindowTextA(name, "..\\..\\elsewhere");
  _answers.AnswerFileDialog("");
  dialog.OnBrowse();
  // Two steps up lead out of the work folder, so the provider must not be called; the file dialog
  // still gets its scripted reply.
  EXPECT_TRUE(Journal().empty()) << testing::PrintToString(Journal());
  dialog.DestroyWindow();
}
