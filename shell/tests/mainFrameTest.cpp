// The editor's main frame under Wine, driven inside the test program: its bars, splitter
// and notifier window, the checks of the messages other threads and programs send, the
// switch key held while the editor is in front, the file kept for the first tick, and
// the bar arrangement kept across starts (Shift held keeps the first-start arrangement).
#include "base/tests/support/testFiles.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "document/testing/testCommand.hpp"
#include "platform/fileIo.hpp"
#include "shell/app/config.hpp"
#include "shell/app/options.hpp"
#include "shell/app/progress.hpp"
#include "shell/app/morphek2App.hpp"
#include "shell/tests/editorFixture.hpp"
#include "shell/frame/mainFrame.hpp"
#include "shell/res/resource.h"
#include "shell/uveditor/dlgUVEditor.hpp"

#include "classlib/docTemplate.hpp"
#include "classlib/document.hpp"
#include "classlib/testDriver.hpp"
#include "classlib/testSeams.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using EditorTests::AppKey;
using EditorTests::WindowsPath;

// Records the material files the frame hands on.
class RecordingMaterialEditor final : public IMaterialEditorPort
{
public:
  void OpenMaterial(const char *path) override { _opened.push_back(path); }
  std::vector<std::string> _opened;
};
} // namespace

class MainFrameTest : public EditorFrameTest
{
protected:
  bool Shown(UINT barId)
  {
    CControlBar *bar = GMainFrame->GetControlBar(barId);
    return bar && bar->IsVisible();
  }
};

TEST_F(MainFrameTest, ShowsItsBarsSplitterLightAndNotifierAndChecksMessages)
{
  CMainFrame &frame = Start();
  ASSERT_NE(GMainFrame, nullptr);
  for (UINT id : {59392u, 59393u, 32784u, 32834u, 10u})
    EXPECT_TRUE(Shown(id)) << id;
  for (UINT id : {33157u, 33415u})
  {
    ASSERT_NE(frame.GetControlBar(id), nullptr) << id;
    EXPECT_FALSE(Shown(id)) << id << " is hidden on the first start";
  }
  // The first pane shows the document's status text, which the frame's routing asks the
  // document for.
  EXPECT_EQ(std::string(frame.GetMessageText()).rfind("Points: 0, Faces: 0, Sections: ", 0), 0u)
      << frame.GetMessageText();
  // The status light sits in the splitter's corner.
  ASSERT_NE(frame._splitter._statusLight._hWnd, nullptr);
  EXPECT_EQ(::GetParent(frame._splitter._statusLight._hWnd), frame._splitter._hWnd);
  // The notifier window: found by its title, owned by the frame, hidden.
  HWND notifier = ::FindWindowA(nullptr, CMainFrame::NotifierTitle);
  ASSERT_NE(notifier, nullptr);
  EXPECT_EQ(::GetWindow(notifier, GW_OWNER), frame._hWnd);
  EXPECT_FALSE(::IsWindowVisible(notifier));

  // Light states 0-3 are shown; others are ignored.
  frame.SendMessage(CMainFrame::MsgStatusIndicator, 2);
  EXPECT_EQ(frame._splitter._statusLight.GetState(), 2);
  frame.SendMessage(CMainFrame::MsgStatusIndicator, 447);
  EXPECT_EQ(frame._splitter._statusLight.GetState(), 2);
  EXPECT_EQ(frame.SendMessage(CMainFrame::MsgPing), 1);
  // A short-cut table is taken from the frame's own call only, never from a message.
  ACCEL table[] = {{FVIRTKEY | FCONTROL, 'K', 32914}};
  frame.SendMessage(CMainFrame::MsgSetAccelerators, 1, reinterpret_cast<LPARAM>(table));
  EXPECT_EQ(frame._accelerators, nullptr);
  frame.SetAccelerators(table, 1);
  ASSERT_NE(frame._accelerators, nullptr);
  EXPECT_EQ(frame.GetDefaultAccelerator(), frame._accelerators);
  std::vector<uint8_t> stored;
  ASSERT_TRUE(theApp.GetProfileBinary("Hotkeys", "Hotkeys", stored));
  EXPECT_EQ(stored.size(), 6u);
  frame.SetAccelerators(nullptr, 0);
  EXPECT_EQ(frame._accelerators, nullptr);
  EXPECT_FALSE(theApp.GetProfileBinary("Hotkeys", "Hotkeys", stored)) << "the default table deletes the stored one";

  // Edit modes through the menu commands.
  _driver.Command(ID_MODE_SELECT_FACES);
  EXPECT_EQ(frame._mode, ID_MODE_SELECT_FACES);
  _driver.Command(ID_MODE_ZOOM);
  EXPECT_EQ(frame._mode, ID_MODE_ZOOM);
  _driver.Command(ID_MODE_ZOOM);
  EXPECT_EQ(frame._mode, ID_MODE_SELECT_FACES);
  _driver.Command(ID_EDIT_LASSO);
  EXPECT_TRUE(frame._lasso);
  // The bar toggle of the Window menu.
  _driver.Command(ID_VIEW_SELECTION_OPERATORS);
  EXPECT_TRUE(Shown(ID_VIEW_SELECTION_OPERATORS));
}

// The switch key between the editor and the viewer is held only while the editor is in
// front, so that other programs keep it otherwise.
TEST_F(MainFrameTest, HotKeyIsHeldWhileTheEditorIsInFrontOnly)
{
  CMainFrame &frame = Start();
  ::SetForegroundWindow(frame._hWnd);
  _clock.Advance(1000);
  _driver.Pump();
  ASSERT_EQ(::GetForegroundWindow(), frame._hWnd);
  EXPECT_TRUE(frame._hotKeyRegistered);
  EXPECT_FALSE(::RegisterHotKey(nullptr, 7, 0, VK_OEM_3)) << "the editor holds the key";

  HWND other = ::CreateWindowExA(0, "STATIC", "another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 120, 80,
                                 nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  ::SetForegroundWindow(other);
  _clock.Advance(1000);
  _driver.Pump();
  EXPECT_FALSE(frame._hotKeyRegistered);
  EXPECT_TRUE(::RegisterHotKey(nullptr, 7, 0, VK_OEM_3)) << "the key is free again";
  ::UnregisterHotKey(nullptr, 7);
  ::DestroyWindow(other);

  ::SetForegroundWindow(frame._hWnd);
  _clock.Advance(1000);
  _driver.Pump();
  EXPECT_TRUE(frame._hotKeyRegistered) << "taken again when the editor comes back to the front";
}

TEST_F(MainFrameTest, MaterialRequestFromASecondProgramOpensAValidNameAndRefusesADamagedOne)
{
  CMainFrame &frame = Start();
  RecordingMaterialEditor editor;
  frame._materialEditor = &editor;
  char folder[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, folder, MAX_PATH);
  std::string sender = folder;
  sender = sender.substr(0, sender.rfind('\\') + 1) + "packageSender.exe";
  // The name must be an existing material file.
  std::string material = EditorTests::WindowsPath(TempFileName("wood.qvmat"));
  WriteWholeFile(material, "class Stage0 {};\r\n");
  auto send = [&](const char *mode, const std::string &name) {
    return EditorTests::RunWhilePumping(_driver, "\"" + sender + "\" " + mode + " " + name);
  };
  EXPECT_EQ(send("good", material), 1u);
  ASSERT_EQ(editor._opened.size(), 1u);
  EXPECT_EQ(editor._opened[0], material);
  EXPECT_EQ(send("damaged", material), 0u) << "a name without its zero is refused";
  EXPECT_EQ(send("good", material + ".txt"), 0u) << "not a material file";
  EXPECT_EQ(send("good", "P:\\data\\missing.qvmat"), 0u) << "a file that does not exist";
  EXPECT_EQ(editor._opened.size(), 1u);
  // Without a material editor the sender keeps its file.
  frame._materialEditor = nullptr;
  EXPECT_EQ(send("good", material), 0u);
}

TEST_F(MainFrameTest, FirstTickOpensTheKeptFileAndTheArrangementIsKeptUnlessShiftIsHeld)
{
  CMainFrame &frame = Start();
  EXPECT_TRUE(frame.IsStartupPending());
  theApp._pendingFile = WindowsPath(TestDataPath("models/cube.p3d")).c_str();
  _clock.Advance(1000);
  _driver.Pump();
  EXPECT_FALSE(frame.IsStartupPending());
  EXPECT_TRUE(theApp._pendingFile.IsEmpty());
  EXPECT_EQ(std::string(theApp.GetDocTemplate()->GetDocument()->GetTitle()), "cube.p3d");
  EXPECT_TRUE(_answers._asked.empty()) << "not a first run: no question";
  EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(frame._documentState._hWnd, IDC_DOC_SAVED)));

  // The user hides the edit tool bar and closes: the arrangement is saved.
  frame.ShowControlBar(frame.GetControlBar(ID_VIEW_EDIT_TOOLBAR), FALSE);
  frame.PostMessage(WM_CLOSE);
  _driver.Pump();
  EXPECT_EQ(theApp._mainWnd, nullptr);
  _driver.Stop();
  std::vector<uint8_t> placement;
  EXPECT_TRUE(theApp.GetProfileBinary("BarSizes", "MainFrame", placement));
  EXPECT_EQ(placement.size(), 44u);

  Start();
  EXPECT_FALSE(Shown(ID_VIEW_EDIT_TOOLBAR)) << "the saved arrangement is restored";
  _driver.Stop();

  EditorTests::SetKey(VK_SHIFT, true);
  Start();
  EXPECT_TRUE(Shown(ID_VIEW_EDIT_TOOLBAR)) << "Shift held keeps the first-start arrangement";
}

TEST_F(MainFrameTest, TheAutosaveTimerWritesTheBackupCopyEveryPeriod)
{
  char folder[MAX_PATH];
  ASSERT_GT(::GetTempPathA(MAX_PATH, folder), 0u);
  std::string backup = std::string(folder) + "vx_autosave_copy.p3d";
  ::DeleteFileA(backup.c_str());
  CMainFrame &frame = Start();
  ASSERT_TRUE(GConfig->SetString("1", 1016, false));
  ASSERT_TRUE(GConfig->SetString(backup.c_str(), 1017, false));
  // Opening a model starts the period anew.
  theApp._pendingFile = WindowsPath(TestDataPath("models/cube.p3d")).c_str();
  _clock.Advance(1000);
  _driver.Pump();
  ASSERT_EQ(std::string(theApp.GetDocTemplate()->GetDocument()->GetTitle()), "cube.p3d");
  EXPECT_EQ(::GetFileAttributesA(backup.c_str()), INVALID_FILE_ATTRIBUTES) << "not before the period";
  _clock.Advance(60000);
  _driver.Pump();
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(::GetFileAttributesExA(backup.c_str(), GetFileExInfoStandard, &data)) << "one minute later";
  EXPECT_GT(data.nFileSizeLow, 0u);
  EXPECT_FALSE(theApp.GetDocTemplate()->GetDocument()->IsModified()) << "the copy changes no mark";
  ::DeleteFileA(backup.c_str());
  GConfig->SetString("0", 1016, false);
  GConfig->SetString("", 1017, false);
  (void)frame;
}

// The texts the user reads in the menus and messages, as the editor's resources hold
// them: a row per text, each a menu item's (by its command) or a string's (by its id).
TEST(EditorTexts, MenusAndStringsHoldTheirTextsAsTheyStand)
{
  HMODULE module = ::GetModuleHandleA(nullptr);
  HMENU menu = ::LoadMenuA(module, MAKEINTRESOURCEA(IDR_MAINFRAME));
  ASSERT_NE(menu, nullptr);
  struct Row
  {
    bool isMenu;
    UINT id;
    const char *text;
  } rows[] = {
    // The Window menu's bar toggles.
    {true, 32795, "Four views (F,L,T,3D]"},
    {true, 59392, "Main T&oolbar"},
    {true, 32784, "Vie&w Control Bar"},
    {true, 32834, "Edit Toolbar"},
    {true, 33157, "S&election Operators"},
    {true, 33415, "Sou&rce Control"},
    {true, 59393, "&Status Bar"},
    {true, 32835, "&Lods"},
    {true, 32860, "Name&d Selections"},
    {true, 32877, "&History"},
    {true, 33040, "&Animations"},
    {true, 32771, "&Named Properties"},
    {true, 33067, "&Mass"},
    {true, 32852, "&Current position"},
    {true, 33114, "Measuring"},
    {true, 33087, "Extrude Segments"},
    {true, 32775, "&Texture Library"},
    {true, 33286, "Resource L&ibrary"},
    // The selection commands and the pin.
    {true, 32865, "&Hide Selection"},
    {true, 32866, "&Unhide"},
    {true, 32867, "&Lock Selection"},
    {true, 32868, "Unlock"},
    {true, 57642, "Select &All"},
    {true, 32869, "&Deselect"},
    {true, 32870, "&Invert Selection"},
    {true, 32874, "Center Pin"},
    // Their actions, and the messages that break their lines for a message box.
    {false, 10005, "Hide Selection"},
    {false, 10006, "LockSelection"},
    {false, 10007, "Unhide Selection"},
    {false, 10008, "Unlock Selection"},
    {false, 10009, "Select All"},
    {false, 10010, "Deselect"},
    {false, 10011, "Invert Selection"},
    {false, 10027, "Map using speherical coordinates"},
    {false, 10060, "Half Rate Animation"},
    {false, 10061, "From Matrices"},
    {false, 336, "IMPORT FAILED: Parse error in ASF file \"%1\" at:\r\n\r\n>error< %2"},
    {false, 337, "IMPORT FAILED: Parse error in AMC file \"%1\" at:\r\n\r\n>error< %2"},
    {false, 471, "You are starting a macro command on unsaved document. It is strongly recomended to save your work "
                 "before you start the macro.\r\n\r\nDo you REALLY want to continue with UNSAVED document?"},
    // The view control bar's button: its prompt and tip.
    {false, 33252, "Wires In Solid\nWires In Solid"},
    // The options and the scripts' items, their texts as they stand.
    {true, 32914, "Options..."},
    {true, 33435, "Run Script"},
    {true, 33436, "Edit Script"},
    {true, 33440, "Manage Scripts"},
    {true, 33442, "Script Console"},
    {true, 33443, "Console Font"},
    // The frame's Update Phase sits in the Tools menu with the animation tools.
    {true, 33063, "Update Phase"},
    // The prompts of the frame's Update Phase and of Show normals.
    {false, 33063, "Redefine current animation phase\nUpdate Phase"},
    {false, 33224, "Enable to display normals\nShow normals"},
  };
  for (const Row &row : rows)
  {
    char text[512] = {};
    if (row.isMenu)
    {
      // The short-cut behind a tab is the key table's, not the text's.
      ::GetMenuStringA(menu, row.id, text, sizeof text, MF_BYCOMMAND);
      if (char *tab = std::strchr(text, '\t'))
        *tab = 0;
    }
    else
      ::LoadStringA(module, row.id, text, sizeof text);
    EXPECT_STREQ(text, row.text) << (row.isMenu ? "menu item " : "string ") << row.id;
  }
  ::DestroyMenu(menu);
}

namespace
{
// A texture folder of thousands of small pictures, made once per run of the program.
std::string ManyPicturesFolder()
{
  static std::string folder;
  if (!folder.empty())
    return folder;
  folder = WindowsPath(TestFolder("close_during_scan"));
  std::string picture = ReadFileBytes(TestDataPath("images/argb32.tga"));
  for (int i = 0; i < 2500; ++i)
    WriteWholeFile(Platform::NativePath((folder + "\\pic" + std::to_string(i) + ".tga").c_str()), picture);
  return folder;
}

void SetTextureFolderOption(const std::string &folder)
{
  std::string value = folder + "\\";
  ::RegSetKeyValueA(HKEY_CURRENT_USER, (std::string(AppKey) + "\\CCONFIG").c_str(), OptionName(1002), REG_SZ,
                    value.c_str(), DWORD(value.size() + 1));
}
} // namespace

// The texture library scans its folder at every start and pumps messages meanwhile: a close
// that arrives during the scan stops it and closes once the scan is out, so nothing writes
// into the destroyed frame and bars.
TEST_F(MainFrameTest, ACloseDuringTheTextureScanWaitsForTheScanAndLeavesTheHeapWhole)
{
  std::string folder = ManyPicturesFolder();
  for (int round = 0; round < 3; ++round)
  {
    SetTextureFolderOption(folder);
    // At start: the close is queued behind the frame's own rescan command, so it reaches
    // the frame from inside the scan's message pump.
    ASSERT_TRUE(_driver.Start()) << round;
    GMainFrame->PostMessage(WM_CLOSE);
    _driver.Pump();
    EXPECT_EQ(theApp._mainWnd, nullptr) << round;
    _driver.Stop();
    EXPECT_TRUE(EditorTests::HeapIsWhole()) << round;

    // Up and running: a rescan that meets a close comes back to a whole frame, with the
    // folder listed, and the close follows.
    CMainFrame &frame = Start();
    HWND window = frame._hWnd, bar = frame._bars._textures._hWnd;
    frame.PostMessage(WM_CLOSE);
    frame._bars._textures.Rescan();
    ASSERT_TRUE(::IsWindow(window)) << "the frame was destroyed under the scan, round " << round;
    EXPECT_TRUE(::IsWindow(bar)) << round;
    EXPECT_FALSE(frame._bars._textures.IsScanning());
    EXPECT_EQ(frame._bars._textures.FolderLibrary().Count(), 2500) << "the stopped scan lists the whole folder";
    _driver.Pump();
    EXPECT_EQ(theApp._mainWnd, nullptr) << "the close came again after the scan, round " << round;
    _driver.Stop();
    EXPECT_TRUE(EditorTests::HeapIsWhole()) << round;
  }
}

// The UV editor goes before the save question; the rest of the close shows "Exiting...".
TEST_F(MainFrameTest, CloseDestroysTheUVEditorFirstAndShowsExiting)
{
  StartOnCube();
  ASSERT_NE(GDocument, nullptr);
  std::string question = "Object \"" + std::string(GDocument->GetPathName()) + "\" is not saved. Save now?";
  auto uvWindow = [] {
    DlgUVEditor *window = GetUVEditorWindow().Window();
    return window ? window->_hWnd : HWND(nullptr);
  };
  _driver.Command(ID_TOOLS_UV_EDITOR);
  HWND uv = uvWindow();
  ASSERT_TRUE(::IsWindow(uv));
  ASSERT_EQ(GComInt->BeginAction("Move"), 0);
  ASSERT_EQ(GComInt->Execute(new CITestCommand(CITestCommand::MovePoints, 0, {1, 0, 0})), 0);

  // Cancel keeps the editor, but the UV editor has gone already.
  _answers.AnswerMessageBox(question.c_str(), IDCANCEL);
  GMainFrame->PostMessage(WM_CLOSE);
  _driver.Pump();
  ASSERT_NE(theApp._mainWnd, nullptr) << "Cancel keeps the editor";
  EXPECT_FALSE(::IsWindow(uv));
  EXPECT_EQ(uvWindow(), nullptr);
  EXPECT_TRUE(::IsWindowEnabled(GMainFrame->_hWnd));

  // Opened again and closed for real.
  _driver.Command(ID_TOOLS_UV_EDITOR);
  uv = uvWindow();
  ASSERT_TRUE(::IsWindow(uv));
  GVxProgress._message.clear();
  _answers.AnswerMessageBox(question.c_str(), IDNO);
  GMainFrame->PostMessage(WM_CLOSE);
  _driver.Pump();
  EXPECT_EQ(theApp._mainWnd, nullptr);
  EXPECT_FALSE(::IsWindow(uv));
  EXPECT_EQ(GVxProgress._message, "Exiting...");
  _driver.Stop();
  EXPECT_TRUE(EditorTests::HeapIsWhole());
}
