// The editor under Wine, driven inside the test program (built with the editor's globals
// unit and resources): start-up and shutdown with the log and the registry keys, the
// busy watchdog with its window and Stop, the options dialog writing "CCONFIG", the file
// dialog's folder-history button and the input dialog.
#include "base/tests/support/testFiles.hpp"
#include "document/doc/docIds.h"
#include "document/doc/morphek2Doc.hpp"
#include "document/commands/comInt.hpp"
#include "document/testing/testCommand.hpp"

#include "shell/app/config.hpp"
#include "shell/app/morphek2App.hpp"
#include "shell/tests/editorFixture.hpp"
#include "shell/tests/editorTestSupport.hpp"
#include "shell/app/progress.hpp"
#include "shell/app/vxAppFuncts.hpp"
#include "shell/bars/dlgInputFile.hpp"
#include "shell/bars/fileDialogEx.hpp"
#include "shell/frame/mainFrame.hpp"
#include "shell/res/resource.h"
#include "shell/tools/spaceWarpDlg.hpp"

#include "base/Common/progressBar.hpp"
#include "base/Common/startupStep.hpp"
#include "classlib/docTemplate.hpp"
#include "classlib/cmdUI.hpp"
#include "classlib/document.hpp"
#include "classlib/frameWnd.hpp"
#include "classlib/testDriver.hpp"
#include "classlib/testSeams.hpp"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <vector>
#include <string>

namespace
{
using EditorTests::AppKey;

using EditorTests::ReadFile;

bool KeyExists(HKEY root, const std::string &path)
{
  HKEY key;
  if (::RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  ::RegCloseKey(key);
  return true;
}

std::string RegText(const std::string &path, const char *name)
{
  char value[1024] = {};
  DWORD size = sizeof value;
  if (::RegGetValueA(HKEY_CURRENT_USER, path.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
    return "<missing>";
  return value;
}

// Runs the action once a dialog of the title is up (from a timer of the thread, which
// the dialog's own loop dispatches).
std::function<bool()> GWhenShown;
void CALLBACK WhenShownTimer(HWND, UINT, UINT_PTR id, DWORD)
{
  if (GWhenShown && GWhenShown())
  {
    ::KillTimer(nullptr, id);
    GWhenShown = nullptr;
  }
}
void WhenShown(std::function<bool()> action)
{
  GWhenShown = std::move(action);
  ::SetTimer(nullptr, 0, 50, &WhenShownTimer);
}

} // namespace

// The application's tests run on the system clock unless they ask for the injected one.
class EditorTest : public EditorFrameTest
{
protected:
  void SetUp() override
  {
    EditorFrameTest::SetUp();
    GTimerClock = SystemTimerClock();
  }
  void TearDown() override
  {
    EditorFrameTest::TearDown();
    GWhenShown = nullptr;
  }
  // Starts on the injected clock and lets the frame's first tick come: the file of the
  // command line is opened then.
  void StartAndTick()
  {
    GTimerClock = &_clock;
    Start();
    _clock.Advance(1000);
    _driver.Pump();
  }
};

TEST(EditorGlobals, AreBuiltInTheirStepsBeforeTheProgramRuns)
{
  // The editor's own steps sit among the libraries' steps in ascending order.
  std::vector<int32_t> steps;
  for (int32_t i = 0; i < StartupTraceSize(); ++i)
    if (StartupTraceAt(i) > 0)
      steps.push_back(StartupTraceAt(i));
  ASSERT_FALSE(steps.empty());
  for (size_t i = 1; i < steps.size(); ++i)
    EXPECT_LT(steps[i - 1], steps[i]);
  for (int32_t step : {12, 14, 15, 16, 18, 20, 21, 37, 43, 44, 47, 52, 88})
    EXPECT_NE(std::find(steps.begin(), steps.end(), step), steps.end()) << step;
  EXPECT_TRUE(GVxAppFuncts.IsOpen());
  // The dialog of step 37 is the one the command shows.
  EXPECT_EQ(&GetSpaceWarpDialog(), &GSpaceWarpDlg);
}

TEST_F(EditorTest, StartsAndStopsWithItsLogBesideItAndItsRegistryKeys)
{
  Start();
  EXPECT_TRUE(theApp._mainWnd->IsWindowVisible());
  EXPECT_EQ(GAppFrameFunctions, &GVxAppFuncts);
  EXPECT_NE(GConfig, nullptr);
  EXPECT_NE(theApp._modelClipboardFormat, 0u);
  EXPECT_NE(theApp._modelClipboardFormat2, 0u);
  EXPECT_TRUE(theApp.GetWatchdog().IsStarted());
  EXPECT_EQ(CFileDialogEx::_history, static_cast<IFileDlgHistory *>(&theApp));

  char program[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, program, MAX_PATH);
  std::string log = LogPathOf(program);
  EXPECT_EQ(GVxAppFuncts.GetLogPath(), log);
  DiagWarning("the log is beside the program (%d)", 7);
  EXPECT_NE(ReadFile(log).find(" - ["), std::string::npos);
  EXPECT_NE(ReadFile(log).find("the log is beside the program (7)"), std::string::npos);

  EXPECT_EQ(_driver.Stop(), 0);
  EXPECT_EQ(GConfig, nullptr);
  EXPECT_FALSE(theApp.GetWatchdog().IsStarted());
  EXPECT_EQ(CWnd::GetMappedCount(), 0u);
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, AppKey));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, std::string(AppKey) + "\\Recent File List"));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\Classes\\.mrk"));
  EXPECT_EQ(RegText("Software\\Classes\\.mrk", nullptr), "Vorlix.Document");
}

TEST_F(EditorTest, OpensTheFileOfTheCommandLine)
{
  std::string model = TestDataPath("models/cube.p3d");
  for (char &c : model)
    if (c == '/')
      c = '\\';
  theApp._cmdLine = ("\"" + model + "\" second.p3d").c_str();
  GTimerClock = &_clock;
  Start();
  auto *document = theApp.GetDocTemplate()->GetDocument();
  ASSERT_NE(document, nullptr);
  // Start-up only keeps the file; the document stays empty and untitled until the
  // frame's first tick.
  EXPECT_EQ(std::string(theApp._pendingFile), model);
  EXPECT_TRUE(document->GetPathName().IsEmpty());
  EXPECT_EQ(GDocument->GetModel()->Active()->NPoints(), 0);
  _clock.Advance(999);
  _driver.Pump();
  EXPECT_TRUE(document->GetPathName().IsEmpty()) << "not before the tick";
  _clock.Advance(1);
  _driver.Pump();
  EXPECT_TRUE(theApp._pendingFile.IsEmpty());
  EXPECT_EQ(std::string(document->GetTitle()), "cube.p3d");
  EXPECT_GT(GDocument->GetModel()->Active()->NPoints(), 0);
  EXPECT_EQ(document, GDocument);
  EXPECT_GE(GDocument->GetModel()->NLevels(), 1);
}

// A file that cannot be read leaves the editor running with an empty, untitled document
// and says so once; nothing else is asked.
TEST_F(EditorTest, FileThatCannotBeReadLeavesAnEmptyUntitledDocument)
{
  theApp._cmdLine = "Z:\\no\\such\\model.p3d";
  StartAndTick();
  EXPECT_TRUE(theApp.GetWatchdog().IsStarted());
  ASSERT_EQ(_answers._asked.size(), 1u);
  EXPECT_EQ(_answers._asked[0], "Unable to load file. Load error.");
  ASSERT_NE(GDocument, nullptr);
  EXPECT_EQ(GDocument->GetModel()->NLevels(), 1);
  EXPECT_TRUE(GDocument->GetPathName().IsEmpty());
  EXPECT_EQ(std::string(GDocument->GetTitle()).find("model.p3d"), std::string::npos);
}

namespace
{
// Writes some bytes, then fails: what a full disk does to the model writer.
int32_t FailingWriter(const char *path, const LODObject &, void *)
{
  if (FILE *file = std::fopen(path, "wb"))
  {
    std::fputs("MLOD partial", file);
    std::fclose(file);
  }
  return -1;
}

// A change through the command interpreter, as an edit handler makes it.
void MovePoints()
{
  ASSERT_EQ(GComInt->BeginAction("Move"), 0);
  ASSERT_EQ(GComInt->Execute(new CITestCommand(CITestCommand::MovePoints, 0, {1, 0, 0})), 0);
}

UINT StateOf(HMENU menu, UINT id) { return ::GetMenuState(menu, id, MF_BYCOMMAND); }
} // namespace

// Open a model, change it through a command, save it through its backup (and fail to,
// with the old file kept), and close it: the question is asked once, Yes saves, No
// drops, Cancel keeps.
TEST_F(EditorTest, OpensChangesSavesAndClosesAModel)
{
  char temp[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, temp);
  std::string folder = std::string(temp) + "vx_doc_roads";
  ::CreateDirectoryA(folder.c_str(), nullptr);
  std::string house = folder + "\\house.p3d", backup = folder + "\\house.backup";
  ::DeleteFileA(backup.c_str());
  std::string cube = TestDataPath("models/cube.p3d");
  ASSERT_TRUE(::CopyFileA(cube.c_str(), house.c_str(), FALSE));
  std::string original = ReadFile(house);
  theApp._cmdLine = ("\"" + house + "\"").c_str();
  StartAndTick();
  CMorphek2Doc *document = GDocument;
  ASSERT_NE(document, nullptr);
  ASSERT_EQ(GComInt->GetModel(), document->GetModel());
  EXPECT_FALSE(document->IsModified());

  // The undo item follows the history; the document's items follow the selection.
  HMENU popup = ::CreatePopupMenu();
  for (UINT id : {UINT(ID_EDIT_UNDO), 57634u, 33085u, 33201u, UINT(ID_FILE_SAVE)})
    ::AppendMenuA(popup, MF_STRING, id, "item");
  auto *frame = static_cast<CFrameWnd *>(theApp._mainWnd);
  UpdateMenuPopup(popup, frame, true);
  document->UpdateMenuPopup(popup);
  EXPECT_TRUE(StateOf(popup, ID_EDIT_UNDO) & MF_GRAYED);
  EXPECT_TRUE(StateOf(popup, 57634) & MF_GRAYED) << "Copy needs selected points";
  EXPECT_TRUE(StateOf(popup, 33085) & MF_GRAYED) << "Extrude needs selected faces";
  EXPECT_TRUE(StateOf(popup, 33201) & MF_GRAYED) << "Undo Gizmo needs the frame edited";
  EXPECT_FALSE(StateOf(popup, ID_FILE_SAVE) & MF_GRAYED);
  MovePoints();
  ObjectData *level = document->GetModel()->Active();
  for (int32_t i = 0; i < level->NPoints(); ++i)
    level->GetSelection()->SetPointSelected(i, true);
  level->SelectFacesFromPoints();
  UpdateMenuPopup(popup, frame, true);
  document->UpdateMenuPopup(popup);
  EXPECT_FALSE(StateOf(popup, ID_EDIT_UNDO) & MF_GRAYED);
  EXPECT_FALSE(StateOf(popup, 57634) & MF_GRAYED);
  EXPECT_FALSE(StateOf(popup, 33085) & MF_GRAYED);
  ::DestroyMenu(popup);
  EXPECT_NE(document->GetStatusText().find("Selected points: 8"), std::string::npos) << document->GetStatusText();

  // A write that fails keeps the old file and says which.
  ASSERT_TRUE(document->IsModified());
  document->_writer = FailingWriter;
  _driver.Command(ID_FILE_SAVE);
  EXPECT_EQ(ReadFile(house), original);
  EXPECT_EQ(::GetFileAttributesA(backup.c_str()), INVALID_FILE_ATTRIBUTES);
  ASSERT_FALSE(_answers._asked.empty());
  EXPECT_EQ(_answers._asked.back().rfind("An error occured during save operation. ", 0), 0u) << _answers._asked.back();
  EXPECT_NE(_answers._asked.back().find("house.p3d"), std::string::npos);
  EXPECT_TRUE(document->IsModified());

  // Saving: the old file is the backup while the new one is written, then goes.
  static std::string backupSeen;
  backupSeen.clear();
  document->_writerContext = &backup;
  document->_writer = [](const char *path, const LODObject &model, void *context) {
    backupSeen = ReadFile(*static_cast<std::string *>(context));
    return WriteModelFile(path, model, nullptr);
  };
  _driver.Command(ID_FILE_SAVE);
  EXPECT_EQ(backupSeen, original);
  EXPECT_EQ(::GetFileAttributesA(backup.c_str()), INVALID_FILE_ATTRIBUTES);
  std::string saved = ReadFile(house);
  EXPECT_NE(saved, original);
  EXPECT_FALSE(document->IsModified());

  // Closing a changed model: Cancel keeps it, Yes saves it, No drops it; one question each.
  std::string question = "Object \"" + house + "\" is not saved. Save now?";
  MovePoints();
  size_t asked = _answers._asked.size();
  _answers.AnswerMessageBox(question.c_str(), IDCANCEL);
  _driver.Command(57602);
  EXPECT_EQ(_answers._asked.size(), asked + 1);
  EXPECT_TRUE(document->IsModified());
  EXPECT_EQ(document->GetPathName(), CString(house.c_str()));

  _answers.AnswerMessageBox(question.c_str(), IDYES);
  _driver.Command(57602);
  EXPECT_EQ(_answers._asked.size(), asked + 2);
  EXPECT_NE(ReadFile(house), saved);
  saved = ReadFile(house);
  EXPECT_FALSE(document->IsModified());
  EXPECT_TRUE(document->GetPathName().IsEmpty());

  ASSERT_NE(theApp.OpenDocumentFile(house.c_str()), nullptr);
  MovePoints();
  _answers.AnswerMessageBox(question.c_str(), IDNO);
  _driver.Command(57602);
  EXPECT_EQ(_answers._asked.size(), asked + 3);
  EXPECT_EQ(ReadFile(house), saved);
  EXPECT_FALSE(document->IsModified());
  EXPECT_EQ(document->GetModel()->NLevels(), 1);
  EXPECT_EQ(document->GetModel()->Active()->NPoints(), 0);
  EXPECT_FALSE(GComInt->CanUndo());

  // Closing the window with a changed model asks once too.
  MovePoints();
  asked = _answers._asked.size();
  std::string untitled = "Object \"Untitled\" is not saved. Save now?";
  _answers.AnswerMessageBox(untitled.c_str(), IDCANCEL);
  ::SendMessageA(theApp._mainWnd->_hWnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(_answers._asked.size(), asked + 1);
  ASSERT_NE(theApp._mainWnd, nullptr) << "Cancel keeps the window";
  _answers.AnswerMessageBox(untitled.c_str(), IDNO);
}

namespace
{
// Notes, each time the model file's loading text is set (while the file is read), the
// name it shows and whether the wait cursor is up.
class LoadingCursorWatch final : public ProgressBarFunctions
{
public:
  LoadingCursorWatch() : _previous(SetProgressFunctions(this)) {}
  ~LoadingCursorWatch() override { SetProgressFunctions(_previous); }
  void SetMessage(int32_t id, va_list args) override
  {
    if (id == IDS_DOC_LOADING)
    {
      va_list copy;
      va_copy(copy, args);
      names.push_back(va_arg(copy, const char *));
      va_end(copy);
      waiting.push_back(::GetCursor() == ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32514) /* IDC_WAIT */));
    }
    ProgressBarFunctions::SetMessage(id, args);
  }
  std::vector<std::string> names;
  std::vector<bool> waiting;

private:
  ProgressBarFunctions *_previous;
};

std::string MainCaption()
{
  char text[256] = {};
  ::GetWindowTextA(theApp._mainWnd->_hWnd, text, sizeof text);
  return text;
}
} // namespace

// File Open reads the file under the wait cursor; the save question names a model that
// was never saved as the caption does; Cancel at File New's question keeps the model, and
// the caption keeps its name.
TEST_F(EditorTest, FileRoadsShowTheWaitCursorAndNameTheModelAsTheCaptionDoes)
{
  StartAndTick();
  EXPECT_EQ(MainCaption(), "Untitled - Vorlix2");
  MovePoints();
  const std::string untitled = "Object \"Untitled\" is not saved. Save now?";
  const std::string cube = EditorTests::WindowsPath(TestDataPath("models/cube.p3d"));
  _answers.AnswerMessageBox(untitled.c_str(), IDNO);
  _answers.AnswerFileDialog(cube.c_str());
  {
    LoadingCursorWatch watch;
    _driver.Command(ID_FILE_OPEN);
    EXPECT_EQ(watch.waiting, std::vector<bool>{true}) << "read once, under the wait cursor";
    EXPECT_EQ(watch.names, std::vector<std::string>{"cube"}) << "\"Loading file: %s\" with the file's title";
  }
  ASSERT_EQ(_answers._asked.size(), 1u);
  EXPECT_EQ(_answers._asked[0], untitled);
  EXPECT_EQ(std::string(GDocument->GetPathName()), cube);
  EXPECT_EQ(MainCaption(), "cube.p3d - Vorlix2");

  MovePoints();
  const std::string named = "Object \"" + cube + "\" is not saved. Save now?";
  _answers.AnswerMessageBox(named.c_str(), IDCANCEL);
  _driver.Command(57600); // File New (Ctrl+N)
  _driver.Pump();
  ASSERT_EQ(_answers._asked.size(), 2u);
  EXPECT_EQ(_answers._asked[1], named);
  EXPECT_TRUE(GDocument->IsModified()) << "Cancel keeps the changed model";
  EXPECT_EQ(MainCaption(), "cube.p3d - Vorlix2") << "and the caption its name";
  RECT shot;
  ::GetWindowRect(theApp._mainWnd->_hWnd, &shot);
  EXPECT_TRUE(SaveScreenShot(shot, "file_new_cancelled.bmp"));
  _answers.AnswerMessageBox(named.c_str(), IDNO);
}

namespace
{
std::string MenuText(HMENU menu, int position)
{
  char text[64] = {};
  ::GetMenuStringA(menu, UINT(position), text, sizeof text, MF_BYPOSITION);
  return text;
}
} // namespace

// The UV-set popup lists the active level's sets above its separator, by id, the active
// one checked; what follows the separator stays.
TEST_F(EditorTest, UVSetPopupListsTheLevelsSetsAboveItsSeparator)
{
  Start();
  ObjectData *level = GDocument->GetModel()->Active();
  ASSERT_NE(level->AddUVSet(5), nullptr);
  ASSERT_NE(level->AddUVSet(2), nullptr);
  ASSERT_TRUE(level->SetActiveUVSet(5));
  HMENU popup = ::CreatePopupMenu();
  ::AppendMenuA(popup, MF_STRING, 33530, "stale item");
  ::AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuA(popup, MF_STRING, ID_UVSET_ADD, "Add");
  ::AppendMenuA(popup, MF_STRING, 33520, "Delete Active");
  GDocument->UpdateMenuPopup(popup);
  ASSERT_EQ(::GetMenuItemCount(popup), 6);
  const char *texts[] = {"Activate 0", "Activate 2", "Activate 5"};
  for (int n = 0; n < 3; ++n)
  {
    EXPECT_EQ(::GetMenuItemID(popup, n), UINT(ID_UVSET_ACTIVATE_FIRST + n));
    EXPECT_EQ(MenuText(popup, n), texts[n]);
    EXPECT_EQ((::GetMenuState(popup, UINT(n), MF_BYPOSITION) & MF_CHECKED) != 0, n == 2) << texts[n];
  }
  EXPECT_TRUE(::GetMenuState(popup, 3, MF_BYPOSITION) & MF_SEPARATOR);
  EXPECT_EQ(::GetMenuItemID(popup, 4), UINT(ID_UVSET_ADD));
  EXPECT_EQ(::GetMenuItemID(popup, 5), 33520u);

  // Opened again after a set went: the list follows, nothing is doubled.
  ASSERT_TRUE(level->DeleteUVSet(2));
  ASSERT_TRUE(level->SetActiveUVSet(0));
  GDocument->UpdateMenuPopup(popup);
  ASSERT_EQ(::GetMenuItemCount(popup), 5);
  EXPECT_EQ(MenuText(popup, 1), "Activate 5");
  EXPECT_EQ(::GetMenuItemID(popup, 1), UINT(ID_UVSET_ACTIVATE_FIRST + 1));
  EXPECT_TRUE(::GetMenuState(popup, 0, MF_BYPOSITION) & MF_CHECKED);
  EXPECT_FALSE(::GetMenuState(popup, 1, MF_BYPOSITION) & MF_CHECKED);
  ::DestroyMenu(popup);

  // A popup without a separator gets one below the sets, and stays that way.
  popup = ::CreatePopupMenu();
  ::AppendMenuA(popup, MF_STRING, ID_UVSET_ADD, "Add");
  GDocument->UpdateMenuPopup(popup);
  GDocument->UpdateMenuPopup(popup);
  ASSERT_EQ(::GetMenuItemCount(popup), 4);
  EXPECT_TRUE(::GetMenuState(popup, 2, MF_BYPOSITION) & MF_SEPARATOR);
  EXPECT_EQ(::GetMenuItemID(popup, 3), UINT(ID_UVSET_ADD));
  ::DestroyMenu(popup);
}

TEST_F(EditorTest, BlockedUserInterfaceShowsTheProgressWindowAndStopReachesTheBars)
{
  Start();
  ASSERT_TRUE(_driver.PumpUntil([] { return GetProgressFunctions() == &GVxProgress; }));
  {
    ProgressBar<int> outer(10);
    ProgressBar<int> bar(100);
    bar.SetMessage(VxProgressBarFunctions::MessageStopAllowed);
    bar.AdvanceNext(40);
    bar.FinishStep();
    // The user-interface thread takes no message for three seconds.
    HWND window = nullptr;
    for (int i = 0; i < 60 && !window; ++i)
    {
      ::Sleep(i < 40 ? 100 : 50);
      window = theApp.GetWatchdog().GetShownWindow();
    }
    ASSERT_NE(window, nullptr) << "no progress window while the user-interface thread was blocked";
    char caption[64] = {};
    ::GetWindowTextA(window, caption, sizeof caption);
    EXPECT_STREQ(caption, "Vorlix2");
    // Stop, as the user presses it: the watchdog offers the button, then passes the
    // request to every bar.
    ::PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDC_PROGRESS_STOP, BN_CLICKED), 0);
    for (int i = 0; i < 40 && !bar.IsStopRequested(); ++i)
      ::Sleep(50);
    EXPECT_TRUE(bar.IsStopRequested());
    EXPECT_TRUE(outer.IsStopRequested());
    // Messages flow again: the window goes.
    ::PostMessageA(theApp._mainWnd->_hWnd, WM_NULL, 0, 0);
    EXPECT_TRUE(_driver.PumpUntil([] { return theApp.GetWatchdog().GetShownWindow() == nullptr; }, 2000));
  }
  EXPECT_GE(theApp.GetWatchdog().GetShowCount(), 1);
  EXPECT_FALSE(GVxProgress._stopAllowed);
}

TEST_F(EditorTest, OptionsDialogWritesTheTypedValueUnderCCONFIG)
{
  Start();
  _answers._showUnscriptedDialogs = true;
  _answers.AnswerMessageBox(207, IDNO);
  int step = 0;
  WhenShown([&step] {
    HWND dialog = ::FindWindowA(nullptr, "Config");
    if (!dialog)
      return false;
    HWND list = ::GetDlgItem(dialog, IDC_CONFIG_LIST);
    HWND edit = ::GetDlgItem(dialog, IDC_CONFIG_EDIT);
    auto focus = [list](int item) {
      LVITEMA state = {};
      state.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
      state.state = LVIS_FOCUSED | LVIS_SELECTED;
      ::SendMessageA(list, LVM_SETITEMSTATE, WPARAM(item), reinterpret_cast<LPARAM>(&state));
    };
    // "0Rotate step" is item 13: a bad number is refused (No keeps the old text) ...
    focus(13);
    ::SetWindowTextA(edit, "12a");
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    step = 1;
    // ... then a good one is stored with OK.
    ::SetWindowTextA(edit, "30");
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    step = 2;
    return true;
  });
  static_cast<CMainFrame *>(theApp._mainWnd)->OnOptions();
  EXPECT_EQ(step, 2);
  EXPECT_EQ(_answers._asked.size(), 1u);
  EXPECT_EQ(GConfig->GetInt(1013, 0), 30);
  EXPECT_EQ(RegText(std::string(AppKey) + "\\CCONFIG", "0Rotate step"), "30");
  EXPECT_EQ(RegText(std::string(AppKey) + "\\CCONFIG", "\\DLL Folder"), "");

  // Cancel takes back what the dialog changed.
  WhenShown([] {
    HWND dialog = ::FindWindowA(nullptr, "Config");
    if (!dialog)
      return false;
    GConfig->SetString("99", 1013, false);
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return true;
  });
  static_cast<CMainFrame *>(theApp._mainWnd)->OnOptions();
  EXPECT_EQ(GConfig->GetInt(1013, 0), 30);
}

// The shown explorer dialog's folder button: shellCycleTest.cpp.
TEST_F(EditorTest, FileDialogRemembersConfirmedFoldersFirstWithoutTheirFileNames)
{
  Start();
  theApp.AddFolder("C:\\windows");
  _answers.AnswerFileDialog("D:\\models\\car.p3d");
  {
    CFileDialogEx dialog(true);
    EXPECT_EQ(dialog.DoModal(), IDOK);
  }
  EXPECT_STREQ(theApp.GetFolder(0), "D:\\models");
  EXPECT_STREQ(theApp.GetFolder(1), "C:\\windows");
  EXPECT_EQ(theApp.GetFolder(2), nullptr);
  EXPECT_EQ(RegText(std::string(AppKey) + "\\HistoryPaths", "Path00"), "D:\\models");
  // Without a history the dialog is a plain one and records nothing.
  CFileDialogEx::_history = nullptr;
  _answers.AnswerFileDialog("E:\\other\\x.p3d");
  {
    CFileDialogEx dialog(true);
    EXPECT_EQ(dialog.DoModal(), IDOK);
  }
  CFileDialogEx::_history = &theApp;
  EXPECT_STREQ(theApp.GetFolder(0), "D:\\models");
}

TEST_F(EditorTest, InputDialogTakesTheTypedTextAndItsFilterFollowsTheExtension)
{
  Start();
  CDlgInputFile input;
  input.SetExtension(".p3d");
  EXPECT_STREQ(input._filter, "*.p3d files|*.p3d|All files (*.*)|*.*||");
  input._caption = "Name of the model";
  input._text = "old";
  _answers._showUnscriptedDialogs = true;
  std::string caption;
  WhenShown([&caption] {
    HWND dialog = ::FindWindowA(nullptr, "Name of the model");
    if (!dialog)
      return false;
    char text[64] = {};
    ::GetWindowTextA(dialog, text, sizeof text);
    caption = text;
    ::SetDlgItemTextA(dialog, IDC_INPUT_EDIT, "new name");
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return true;
  });
  EXPECT_EQ(input.DoModal(), IDOK);
  EXPECT_EQ(caption, "Name of the model");
  EXPECT_STREQ(input._text, "new name");
}
