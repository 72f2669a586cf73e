// The editor with general plug-ins in its DLL folder (option 1001): the stand-in
// plugin-stub.dll, journalling every call, and plugin-noentry.dll, which is no plug-in.
#include "shell/tests/editorFixture.hpp"

#include "base/tests/support/testFiles.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "model/faceT.hpp"
#include "shell/app/options.hpp"
#include "shell/app/vxAppFuncts.hpp"
#include "shell/res/resource.h"
#include "shell/script/appScriptFunctions.hpp"
#include "shell/uveditor/dlgUVEditor.hpp"
#include "shell/uveditor/uvEditorRes.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

namespace
{
std::string PluginFolder()
{
  const char *folder = std::getenv("VX_PLUGIN_DIR");
  // std::string must not be built from a null pointer, so an unset variable becomes an empty
  // folder name, which the first test rejects.
  return folder ? folder : "";
}

// The tests judge the plug-in by its journal: SetUp names the file in an environment variable, the
// stub writes its calls there, and Journalled looks for a line. The other VX_PLUGIN_STUB variables
// steer the stub's answers. They belong to the whole process, so a test that needs one during
// start-up sets it before Start.
class PluginEditorTest : public EditorFrameTest
{
protected:
  std::string _journal;

  void SetUp() override
  {
    EditorFrameTest::SetUp();
    // A journal left at this path is deleted, because Journalled searches the whole file and an
    // old line would satisfy it.
    _journal = EditorTests::WindowsPath(TempFileName("pluginstub.log"));
    ::DeleteFileA(_journal.c_str());
    ::SetEnvironmentVariableA("VX_PLUGIN_STUB_LOG", _journal.c_str());
    // The option is written here, before a test body calls Start, so the editor finds it as it
    // starts. The size passed is one more than the string's length because REG_SZ data includes
    // its terminating zero.
    std::string folder = PluginFolder();
    ::RegSetKeyValueA(HKEY_CURRENT_USER, (std::string(EditorTests::AppKey) + "\\CCONFIG").c_str(),
                      OptionName(OptDllFolder), REG_SZ, folder.c_str(), DWORD(folder.size() + 1));
  }
  void TearDown() override
  {
    EditorFrameTest::TearDown();
    // A null value removes the variable, so a mode or key set by one test does not steer the stub
    // in the next. This follows the fixture's own teardown, during which the log's name still
    // holds.
    for (const char *name : {"VX_PLUGIN_STUB_LOG", "VX_PLUGIN_STUB_MODE", "VX_PLUGIN_STUB_KEY", "VX_PLUGIN_STUB_KEY_ANSWER",
                             "VX_PLUGIN_STUB_MODEL"})
      ::SetEnvironmentVariableA(name, nullptr);
  }
  // Reads the file anew at each call, so a string kept from an earlier call serves as a snapshot
  // to compare with.
  std::string Journal() const { return ReadFileBytes(_journal); }
  // The line end is part of the search: "popup|1" is not found in a line "popup|10".
  bool Journalled(const std::string &line) const { return Journal().find(line + "\r\n") != std::string::npos; }
  // Start-up and the first tick, at which the plug-ins add their menus.
  CMainFrame &StartAndActivate()
  {
    CMainFrame &frame = Start();
    // The tick needs both steps, the clock moved on and the messages pumped. Tests that need only
    // the loaded plug-in call Start alone.
    _clock.Advance(1000);
    _driver.Pump();
    return frame;
  }
  HMENU StubMenu(CMainFrame &frame) { return EditorTests::MainPopup(frame._hWnd, "&Stub Plug-in"); }
};
} // namespace

TEST_F(PluginEditorTest, StartUpKeepsThePluginAndFreesTheLibraryWithoutEntryPoint)
{
  ASSERT_FALSE(PluginFolder().empty()) << "VX_PLUGIN_DIR names the plug-ins' folder";
  CMainFrame &frame = Start();
  ASSERT_EQ(theApp._plugins.Set().Plugins().size(), 1u) << "plugin-noentry.dll is no plug-in";
  EXPECT_EQ(GDocument->_services.plugins.size(), 1u) << "the document tells the plug-in of its files";
  // The log tells the two libraries apart: one message for the DLL without the entry point, one
  // for the stub that was kept.
  std::string log = ReadFileBytes(GVxAppFuncts.GetLogPath());
  EXPECT_NE(log.find("(Plugins) Invalid module. Missing link to InitPluginModule function"), std::string::npos);
  EXPECT_NE(log.find("(Plugins) Plugin successfully loaded"), std::string::npos);
  EXPECT_TRUE(Journalled("isfulleditor|1"));
  EXPECT_TRUE(Journalled("getmaterialeditor|0")) << "the frame asks for a material editor when it is made";
  EXPECT_TRUE(Journalled("setappside|1")) << "the bridge hands itself to the material editor";
  // The frame's material editor is its own bridge object. Later tests set this pointer to null to
  // play an editor without one, then put the bridge back.
  EXPECT_EQ(frame._materialEditor, &frame._pigmora);
  // This absence can be checked only here, before the clock is advanced; the same line is expected
  // right after it.
  EXPECT_FALSE(Journalled("activate|1")) << "before the first tick";

  _clock.Advance(1000);
  _driver.Pump();
  EXPECT_TRUE(Journalled("activate|1"));
  EXPECT_TRUE(Journalled("submenu|1"));
  EXPECT_TRUE(Journalled("submenu99|0")) << "a position without a submenu gives no menu";
  EXPECT_TRUE(Journalled("filecommand|1"));
  frame.SendMessage(WM_CLOSE, 0, 0);
  _driver.Stop();
  std::string journal = Journal();
  // Searching for both lines as one string also checks that finish comes directly after shutdown,
  // which two separate searches would not show.
  EXPECT_NE(journal.find("shutdown\r\nfinish\r\n"), std::string::npos) << journal;
  EXPECT_NE(journal.find("release\r\n"), std::string::npos) << "released before its library is freed";
}

TEST_F(PluginEditorTest, SubmenuRunsItsCommandsGreyedOrCheckedByTheirUpdate)
{
  CMainFrame &frame = StartAndActivate();
  HMENU menu = StubMenu(frame);
  ASSERT_NE(menu, nullptr) << "the plug-in's submenu is on the menu bar";
  // Five positions hold four commands: position 0 has the first id, position 1 is the separator,
  // and positions 2 to 4 have the next three ids. The File menu's item then gets
  // FirstPluginCommandId + 4.
  ASSERT_EQ(::GetMenuItemCount(menu), 5);
  EXPECT_EQ(::GetMenuItemID(menu, 0), FirstPluginCommandId);
  EXPECT_TRUE(::GetMenuState(menu, 1, MF_BYPOSITION) & MF_SEPARATOR);
  EXPECT_EQ(::GetMenuItemID(menu, 2), FirstPluginCommandId + 1) << "a separator takes no id";
  EXPECT_EQ(frame._pluginCommands.Count(), 5u) << "four in the submenu, one in the File menu";

  // The picture: the submenu open under its menu-bar item, updated as it opens.
  HMENU bar = frame.GetMenu();
  // The plug-in's menu is taken to be the last on the bar. GetMenuItemRect gives screen
  // coordinates, which are what TrackPopupMenu expects.
  int position = ::GetMenuItemCount(bar) - 1;
  RECT item = {};
  ::GetMenuItemRect(frame._hWnd, bar, UINT(position), &item);
  // Both start at 0, so the checks after the menu fail if the step below never saw the popup.
  UINT checked = 0, greyed = 0;
  // TrackPopupMenu runs its own message loop and returns only once the menu has closed, so the
  // step has to be set up before it. The step reads the states while the menu is open and ends
  // with EndMenu, which lets TrackPopupMenu return.
  EditorTests::WhenUp([&] {
    // "#32768" is the system's window class for menus. Until such a window exists the step answers
    // false, meaning it is not done yet.
    HWND popup = ::FindWindowA("#32768", nullptr);
    if (!popup) return false;
    checked = ::GetMenuState(menu, FirstPluginCommandId + 1, MF_BYCOMMAND);
    greyed = ::GetMenuState(menu, FirstPluginCommandId + 2, MF_BYCOMMAND);
    ::RedrawWindow(popup, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ::GdiFlush();
    ::Sleep(100);
    RECT shot = {}, popupRect = {};
    ::GetWindowRect(frame._hWnd, &shot);
    ::GetWindowRect(popup, &popupRect);
    // The popup may hang out of the frame, so the picture grows to hold both: a frame ending at
    // 600 with a popup ending at 650 is shot down to 650.
    shot.bottom = std::max(shot.bottom, popupRect.bottom);
    shot.right = std::max(shot.right, popupRect.right);
    EXPECT_TRUE(SaveScreenShot(shot, "plugin_menu.bmp"));
    ::EndMenu();
    return true;
  });
  ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, item.left, item.bottom, 0, frame._hWnd, nullptr);
  // The step holds references to this test's locals, so it must not stay waiting beyond this
  // point.
  EditorTests::ForgetStep();
  EXPECT_TRUE(checked & MF_CHECKED) << "the plug-in's Update checked it";
  EXPECT_TRUE(greyed & MF_GRAYED) << "the plug-in's Update greyed it";

  _driver.Command(FirstPluginCommandId);
  EXPECT_TRUE(Journalled("execute|run"));
  _driver.Command(FirstPluginCommandId + 4);
  EXPECT_TRUE(Journalled("execute|file")) << "the item put into the File menu by position";
  // Ids past the table, or past the range, run nothing.
  std::string before = Journal();
  // The five commands use offsets 0 to 4, so offset 5 is the first with no command behind it.
  EXPECT_FALSE(frame.RoutePluginCommand(FirstPluginCommandId + 5, CmdCode::Command, nullptr));
  EXPECT_FALSE(frame.RoutePluginCommand(LastPluginCommandRangeId + 1, CmdCode::Command, nullptr));
  frame.SendMessage(WM_COMMAND, FirstPluginCommandId + 100, 0);
  // Comparing the whole journal shows that the stub noted no call whatever, not merely that no
  // command was executed.
  EXPECT_EQ(Journal(), before);
}

TEST_F(PluginEditorTest, BeginActionAndTheModelAPluginSetsAreUndoneInOneStepAndRedone)
{
  CMainFrame &frame = StartAndActivate();
  // The constructor gives one level and the two AddLevel calls make it three, the count expected
  // after the command and again after Redo.
  LODObject made(1.0f);
  made.AddLevel(ObjectData(), 2.0f);
  made.AddLevel(ObjectData(), 3.0f);
  // The plug-in runs in this process, so the model's address can be handed over as hexadecimal
  // text. The model must stay alive until the command has run.
  char address[32];
  std::snprintf(address, sizeof address, "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&made)));
  ::SetEnvironmentVariableA("VX_PLUGIN_STUB_MODEL", address);
  // Taken before the command, so the checks hold whatever the document and the history contained
  // at start-up.
  const int32_t levels = GDocument->GetModel()->NLevels();
  const int32_t steps = GComInt->GetStepCount();

  _driver.Command(FirstPluginCommandId + 3);
  EXPECT_TRUE(Journalled("beginaction|1"));
  EXPECT_TRUE(Journalled("setlodobject|1"));
  EXPECT_EQ(GDocument->GetModel()->NLevels(), 3);
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1) << "one action";
  EXPECT_EQ(GComInt->GetLastActionName(), "Stub edit");

  ASSERT_EQ(GComInt->Undo(), 0);
  EXPECT_EQ(GDocument->GetModel()->NLevels(), levels) << "one undo returns to before the plug-in's change";
  ASSERT_EQ(GComInt->Redo(), 0);
  EXPECT_EQ(GDocument->GetModel()->NLevels(), 3) << "redo keeps the plug-in's model";

  // While a long operation holds the actions nothing is begun.
  GComInt->LockActions();
  // The command left steps + 1, and Undo with Redo comes back to it. A refused action must add
  // nothing, so the same count is expected below.
  EXPECT_FALSE(theApp._plugins.Services().BeginAction("Refused"));
  GComInt->UnlockActions();
  EXPECT_EQ(GComInt->GetStepCount(), steps + 1);
  (void)frame;
}

TEST_F(PluginEditorTest, BarContextMenusCarryThePluginItemsFromId100AndRunTheChosenOne)
{
  CMainFrame &frame = StartAndActivate();
  CSelectionList &bar = frame._bars._selections;
  CMenu menu;
  bar.BuildMenu(menu);
  // The plug-in's items are appended, so the bar's own item count is also the position of the
  // first of them.
  const int own = menu.GetMenuItemCount();
  bar.AddPluginItems(menu, PopupNamedSelections);
  EXPECT_TRUE(Journalled("popup|0"));
  ASSERT_EQ(menu.GetMenuItemCount(), own + 3);
  MENUITEMINFOA info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_ID | MIIM_FTYPE;
  // Here the separator does take an id, 100, unlike in the submenu on the menu bar; the two
  // commands follow as 101 and 102. It is looked up by position, which the TRUE asks for.
  ASSERT_TRUE(::GetMenuItemInfoA(menu, UINT(own), TRUE, &info));
  EXPECT_TRUE(info.fType & MFT_SEPARATOR);
  EXPECT_EQ(info.wID, 100u);
  EXPECT_EQ(menu.GetMenuItemID(own + 1), 101u);
  EXPECT_EQ(menu.GetMenuItemID(own + 2), 102u);
  EXPECT_TRUE(menu.GetMenuState(101, MF_BYCOMMAND) & MF_CHECKED) << "updated as it was added";

  bar.RunMenuChoice(102);
  EXPECT_TRUE(Journalled("execute|popupB"));
  EXPECT_EQ(theApp._plugins.Set().PopupItemCount(), 0u) << "the items are forgotten after the choice";
  // 101 was a valid choice a moment ago. Running it again shows that an old number does not reach
  // a forgotten item.
  bar.RunMenuChoice(101);
  EXPECT_FALSE(Journalled("execute|popupA")) << "no item is left to run";

  // Every bar asks with its own kind.
  for (auto [kind, build] : std::initializer_list<std::pair<int32_t, std::function<void(CMenu &)>>>{
         {PopupLodList, [&](CMenu &m) { frame._bars._lods.BuildMenu(m); }},
         {PopupAnimationList, [&](CMenu &m) { frame._bars._animations.BuildMenu(m, false); }},
         {PopupNamedProperties, [&](CMenu &m) { frame._bars._namedProperties.BuildMenu(m); }}})
  {
    CMenu other;
    build(other);
    // The three bars have different types, so each is cast to the common base to give the
    // conditional one type. The last branch is the named properties.
    CSideBar &side = kind == PopupLodList ? static_cast<CSideBar &>(frame._bars._lods)
                     : kind == PopupAnimationList ? static_cast<CSideBar &>(frame._bars._animations)
                                                  : static_cast<CSideBar &>(frame._bars._namedProperties);
    side.AddPluginItems(other, kind);
    EXPECT_TRUE(Journalled("popup|" + std::to_string(kind)));
    // 0 is what TrackPopupMenu returns under TPM_RETURNCMD when nothing was picked, so each bar's
    // round ends without a chosen item.
    side.RunMenuChoice(0);
  }
}

TEST_F(PluginEditorTest, ShutdownFalseKeepsTheEditorOpen)
{
  ::SetEnvironmentVariableA("VX_PLUGIN_STUB_MODE", "noshutdown");
  CMainFrame &frame = StartAndActivate();
  frame.SendMessage(WM_CLOSE, 0, 0);
  _driver.Pump();
  // The global pointer is tested as well as the window, so the check covers both the frame object
  // and its handle.
  EXPECT_TRUE(GMainFrame && ::IsWindow(frame._hWnd)) << "the plug-in kept the editor open";
  EXPECT_TRUE(Journalled("shutdown"));
  // On a close that goes through, finish directly follows shutdown, as the start-up test shows.
  // Here the question was put and the answer stopped the rest.
  EXPECT_FALSE(Journalled("finish"));
  ::SetEnvironmentVariableA("VX_PLUGIN_STUB_MODE", nullptr);
}

TEST_F(PluginEditorTest, AKeyThePluginConsumesEndsAtTheFrame)
{
  ::SetEnvironmentVariableA("VX_PLUGIN_STUB_KEY", "123");
  CMainFrame &frame = StartAndActivate();
  // The key in wParam must be the number given in VX_PLUGIN_STUB_KEY above.
  MSG consumed = {frame._hWnd, WM_KEYDOWN, 123, 0, 0, {}};
  // True from PreTranslateMessage means the message has been dealt with and is not dispatched
  // further.
  EXPECT_TRUE(frame.PreTranslateMessage(&consumed));
  EXPECT_TRUE(Journalled("key|123"));
  MSG other = consumed;
  other.wParam = VK_F11;
  EXPECT_FALSE(frame.PreTranslateMessage(&other)) << "other keys go on to the view";
  // Only the answer 1 takes the key; any other answer passes it on.
  for (const char *answer : {"2", "-1"})
  {
    ::SetEnvironmentVariableA("VX_PLUGIN_STUB_KEY_ANSWER", answer);
    // 2 and -1 are both nonzero, so this fails if the frame tests the answer for truth instead of
    // comparing it with 1.
    EXPECT_FALSE(frame.PreTranslateMessage(&consumed)) << "answer " << answer;
  }
}

TEST_F(PluginEditorTest, AMaterialFromASecondProgramOpensInThePluginsMaterialEditor)
{
  CMainFrame &frame = Start();
  const char *sender = std::getenv("VX_PKG_SEND");
  ASSERT_NE(sender, nullptr) << "VX_PKG_SEND names pkg-send.exe";
  // The path goes into the sender's command line without quotes, so it must contain no spaces.
  std::string material = EditorTests::WindowsPath(TempFileName("plugin.qvmat"));
  WriteWholeFile(material, "class Stage0 {};\r\n");
  auto send = [&](const char *mode) {
    // The sender waits for an answer from the editor, whose messages this thread handles. Waiting
    // for the sender without pumping would leave both waiting.
    return EditorTests::RunWhilePumping(_driver, "\"" + std::string(sender) + "\" \"" + CMainFrame::NotifierTitle + "\" " +
                                                     material + " " + mode + " 10000");
  };
  EXPECT_EQ(send("shared"), 1u) << "the editor took the file";
  EXPECT_TRUE(Journalled("open|" + material));
  EXPECT_EQ(send("damaged"), 0u) << "a name without its zero";
  frame._materialEditor = nullptr;
  EXPECT_EQ(send("shared"), 0u) << "without a material editor";
  frame._materialEditor = &frame._pigmora;

  // The resource library's Create Material goes to the same editor.
  std::string target = EditorTests::WindowsPath(TestFolder("PluginMaterials"));
  ::DeleteFileA((target + "\\new.qvmat").c_str());
  ASSERT_TRUE(GMainFrame->_materialEditor->CreateMaterial(target.c_str()));
  EXPECT_EQ(std::string(GMainFrame->_pigmora.CreatedMaterial()), target + "\\new.qvmat");
  EXPECT_FALSE(ReadFileBytes(target + "\\new.qvmat").empty());
}

TEST_F(PluginEditorTest, PigmoraHandsAMaterialToTheEditorOrOpensItItselfWhenTheEditorHasNoMaterialEditor)
{
  CMainFrame &frame = Start();
  const char *pigmora = std::getenv("VX_PIGMORA");
  ASSERT_NE(pigmora, nullptr) << "VX_PIGMORA names Pigmora.exe, with the stand-in as its tintra.dll";
  std::string material = EditorTests::WindowsPath(TempFileName("pigmora.qvmat"));
  WriteWholeFile(material, "class Stage0 {};\r\n");
  // Runs Pigmora with the file; a window of its own material editor is closed once it opens.
  auto run = [&] {
    // CreateProcess takes its command line as a writable buffer, so it is built in a string of its
    // own and passed through data().
    std::string command = "\"" + std::string(pigmora) + "\" \"" + material + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // The special codes keep the failures apart: 99 when the process could not be started, 98 when
    // it was ended here after the timeout, 97 when its exit code could not be read.
    if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
      return DWORD(99);
    ::CloseHandle(process.hThread);
    // Pigmora may be waiting for the editor's answer, so the messages are pumped while the process
    // is polled with a wait of 0.
    _driver.PumpUntil(
        [&] {
          // The window is recognised by its class and by the material's path as its title. It is
          // asked to close by a posted message, so this thread does not wait on the other process.
          if (HWND own = ::FindWindowA("VxStubMaterialEditor", material.c_str()))
            ::PostMessageA(own, WM_CLOSE, 0, 0);
          return ::WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0;
        },
        20000);
    ::TerminateProcess(process.hProcess, 98);
    // TerminateProcess does not change the code of a process that has already ended, so a normal
    // run keeps its own exit code.
    DWORD code = 97;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hProcess);
    return code;
  };

  EXPECT_EQ(run(), 0u) << "the editor's material editor took the file";
  EXPECT_TRUE(Journalled("open|" + material));
  // CreateProcess was given no environment, so Pigmora inherits this one with the log's name. A
  // stub loaded there would write into the same journal.
  EXPECT_EQ(Journal().find("tintra.dll"), std::string::npos) << "Pigmora loaded no plug-in of its own";

  // An editor without a material editor answers 0: Pigmora opens the file in its own.
  ::DeleteFileA(_journal.c_str());
  ::SetEnvironmentVariableA("VX_PLUGIN_STUB_MODE", "window");
  // The journal was deleted so that the lines below come from this second run. The "window" mode
  // reaches Pigmora's stub through the inherited environment.
  frame._materialEditor = nullptr;
  EXPECT_EQ(run(), 0u) << "Pigmora ran until its material editor closed";
  frame._materialEditor = &frame._pigmora;
  ::SetEnvironmentVariableA("VX_PLUGIN_STUB_MODE", nullptr);
  std::string journal = Journal();
  EXPECT_NE(journal.find("tintra.dll\r\n"), std::string::npos) << journal;
  // The open and window lines are searched as one string, so nothing may be journalled between
  // them. The next check does the same for the closing of the window and the plug-in's shutdown.
  EXPECT_NE(journal.find("open|" + material + "\r\nwindow|1\r\n"), std::string::npos) << journal;
  EXPECT_NE(journal.find("windowclosed\r\nshutdown\r\nfinish\r\n"), std::string::npos) << journal;
}

TEST_F(PluginEditorTest, TheUVEditorsCreateMaterialMakesTheFilterOfTheNewMaterial)
{
  Start();
  std::string folder = EditorTests::WindowsPath(TestFolder("PluginUV"));
  ::CreateDirectoryA((folder + "\\data").c_str(), nullptr);
  ::DeleteFileA((folder + "\\data\\new.qvmat").c_str());
  // The texture path ends in a backslash and is the part missing from the filter:
  // folder\data\new.qvmat becomes data\new.qvmat.
  GOptions->SetString((folder + "\\").c_str(), OptTexturePath, false);
  _driver.Command(ID_TOOLS_UV_EDITOR);
  _driver.Pump();
  DlgUVEditor *window = GetUVEditorWindow().Window();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->IsEnabled(ID_UV_CREATE_MATERIAL)) << "an untitled model has no folder";
  // Only the document's path is set; no cube.p3d is written. The path's folder is where the
  // command finds data for the new material.
  GDocument->_pathname = (folder + "\\cube.p3d").c_str();
  ASSERT_TRUE(window->IsEnabled(ID_UV_CREATE_MATERIAL));
  ::SendMessageA(window->_hWnd, WM_COMMAND, ID_UV_CREATE_MATERIAL, 0);
  _driver.Pump();
  EXPECT_TRUE(Journalled("create|" + folder + "\\data\\new.qvmat"));
  ASSERT_EQ(window->Session()->filter.size(), 1u);
  EXPECT_STREQ(static_cast<const char *>(window->Session()->filter[0]), "data\\new.qvmat");
  window->DestroyWindow();
  _driver.Pump();
}

TEST_F(PluginEditorTest, PreviewObjectsOfTheBridgeAndSelectingFacesByMaterial)
{
  CMainFrame &frame = Start();
  CPigmoraPlugin &bridge = frame._pigmora;
  for (int32_t kind : {0, 1, 2, 3})
  {
    ObjectData *level = bridge.CreatePrimitivePreview(kind, 2, 1.5f, "stone.paa", "stone.qvmat");
    ASSERT_NE(level, nullptr) << kind;
    // This must hold before FaceT looks at face 0, which an empty level would not have.
    ASSERT_GT(level->NFaces(), 0) << kind;
    EXPECT_STREQ(FaceT(level, 0).GetTexture().Data(), "stone.paa");
    EXPECT_STREQ(FaceT(level, 0).GetMaterial().Data(), "stone.qvmat");
    if (kind == 1)
      EXPECT_GT(level->NSharpEdges(), 0) << "the box's edges meet at 90 degrees";
    // A level handed out by the bridge is given back to the bridge, also when the caller has
    // passed it to the document, as with the box below.
    bridge.FreePreviewModel(level);
  }
  EXPECT_EQ(bridge.CreatePrimitivePreview(4, 2, 1.5f, nullptr, nullptr), nullptr) << "no fifth kind";
  EXPECT_EQ(bridge.LoadPreviewModel("P:\\missing\\nothing.p3d", nullptr, nullptr), nullptr);

  // The box becomes the active level; its faces are found by material, any case.
  IPluginGeneralAppSide &services = theApp._plugins.Services();
  // The material is spelled "Stone.qvmat" here and "STONE.QVMAT" in the searches, so a search that
  // minds case would select nothing.
  ObjectData *box = bridge.CreatePrimitivePreview(1, 1, 1.0f, nullptr, "Stone.qvmat");
  ASSERT_TRUE(services.BeginAction("Box"));
  ASSERT_TRUE(services.SetActiveObjectData(box));
  bridge.FreePreviewModel(box);
  // The checks go on with the document's active level, fetched after the change; box must not be
  // used once it is freed.
  ObjectData &level = *GDocument->GetModel()->Active();
  // Start from an empty selection, so the counts below come from SelectFacesByMaterial alone.
  level.ClearSelection();
  services.SelectFacesByMaterial("STONE.QVMAT", true);
  EXPECT_EQ(level.CountSelectedFaces(), 0) << "refresh only selects nothing";
  services.SelectFacesByMaterial("STONE.QVMAT", false);
  EXPECT_EQ(level.CountSelectedFaces(), level.NFaces());
  EXPECT_EQ(level.CountSelectedPoints(), level.NPoints()) << "the points follow the faces";
  services.SelectFacesByMaterial("other.qvmat", false);
  // All faces were selected before this call, so 0 shows that a new search replaces the old
  // selection and does not add to it.
  EXPECT_EQ(level.CountSelectedFaces(), 0);
}

TEST_F(PluginEditorTest, AScriptsEditMaterialOpensTheFileInThePluginsMaterialEditor)
{
  CMainFrame &frame = Start();
  ASSERT_NE(GEditorScriptPort, nullptr);
  // Shared by both threads and kept on this function's stack, so the worker has to end before the
  // test returns.
  struct Call
  {
    std::string file;
    bool answer = false;
  } call{"C:\\materials\\from script.qvmat"};
  // As a script's worker asks: from another thread, while this one pumps.
  HANDLE worker = ::CreateThread(nullptr, 0, [](void *p) -> DWORD {
    auto *c = static_cast<Call *>(p);
    c->answer = GEditorScriptPort->EditMaterial(c->file.c_str());
    return 0;
  }, &call, 0, nullptr);
  ASSERT_NE(worker, nullptr);
  // The worker's handle is signalled once the thread has ended, so its answer is complete when it
  // is read below. The wait of 0 keeps this thread pumping between polls.
  EXPECT_TRUE(_driver.PumpUntil([&] { return ::WaitForSingleObject(worker, 0) == WAIT_OBJECT_0; }, 5000));
  ::CloseHandle(worker);
  EXPECT_TRUE(call.answer);
  EXPECT_TRUE(Journalled("open|" + call.file));

  // Without a material editor: false, and nothing is opened.
  frame._materialEditor = nullptr;
  // Asked straight from this thread, without a worker, so no pumping is needed around the call.
  EXPECT_FALSE(GEditorScriptPort->EditMaterial("C:\\materials\\none.qvmat"));
  frame._materialEditor = &frame._pigmora;
  EXPECT_FALSE(Journalled("open|C:\\materials\\none.qvmat"));
}
