// Script dialogs under the platform's dialog manager: a script on a worker thread opens a
// dialog with dialogBox, and the test thread drives it as a person would, through the
// messages its controls send.
#include "base/tests/support/recordingAppFrame.hpp"
#include "classlib/testDriver.hpp"
#include "platform/fileIo.hpp"
#include "script/Dialogs/scriptDialogCommands.hpp"
#include "script/Dialogs/scriptDialogState.hpp"
#include "script/tests/scriptTestSupport.hpp"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <shlobj.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace
{
// Runs one script text on a thread of its own, in a state with the dialog commands, as
// a host runs a script: its result's text when it ends.
class ScriptThread
{
  std::thread _thread;
  std::string _result;

public:
  explicit ScriptThread(std::string text)
  {
    _thread = std::thread([this, text] {
      GameState state;
      RegisterScriptDialogCommands(state);
      GameVarSpace scope;
      state.BeginContext(&scope);
      GameValue result = state.EvaluateMultiple(text.c_str());
      _result = result.GetText().Data();
      state.EndContext();
    });
  }
  ~ScriptThread()
  {
    if (_thread.joinable()) _thread.join();
  }
  std::string Join()
  {
    _thread.join();
    return _result;
  }
};

// The visible dialog of this process with the title, waited for up to ten seconds: another
// program may show a dialog of the same title.
HWND WaitForDialog(const char *title)
{
  for (int i = 0; i < 1000; ++i)
  {
    for (HWND window = nullptr; (window = FindWindowExA(nullptr, window, "#32770", title));)
    {
      DWORD process = 0;
      GetWindowThreadProcessId(window, &process);
      if (process == GetCurrentProcessId() && IsWindowVisible(window)) return window;
    }
    Sleep(10);
  }
  return nullptr;
}

void Click(HWND dialog, int id)
{
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(dialog, id)));
}

void FocusOn(HWND dialog, int id)
{
  SendMessageA(dialog, WM_NEXTDLGCTL, WPARAM(GetDlgItem(dialog, id)), TRUE);
}

std::string TextOf(HWND dialog, int id)
{
  char text[256] = "";
  SendMessageA(GetDlgItem(dialog, id), WM_GETTEXT, sizeof text, LPARAM(text));
  return text;
}

// Lets the dialog's thread handle what is queued (timers of a few milliseconds).
void Settle(HWND dialog, DWORD ms)
{
  Sleep(ms);
  SendMessageA(dialog, WM_NULL, 0, 0);
}

std::string BesideProgram(const char *name)
{
  std::string path = Platform::GetExecutablePath();
  size_t slash = path.rfind('\\');
  return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + name;
}

class ScriptDialogWindow : public ::testing::Test
{
protected:
  RecordingAppFrame frame;
  TableLocalization texts{{"STR_EVAL_FOREIGN", "%s"}};
};
} // namespace

TEST_F(ScriptDialogWindow, LeavingAChangedFieldStoresItBeforeBothExitEvents)
{
  ScriptThread script(R"(
    _v = 2.5; _w = ""; _log = [];
    _r = dialogBox [200, 60, "Edit events",
      ["textline", 80, 12, "_v", 0],
      ["onexitchanged", "_log set [count _log, ""changed "" + str _v]"],
      ["onexit", "_log set [count _log, ""exit "" + str _v]"],
      ["textline", 80, 12, "_w", 0],
      ["ok-button", 40, 12]];
    [_r, _log, _w]
  )");
  HWND dialog = WaitForDialog("Edit events");
  ASSERT_TRUE(dialog);
  EXPECT_EQ(TextOf(dialog, 1000), "2.5");
  FocusOn(dialog, 1000);
  SetDlgItemTextA(dialog, 1000, "3,75");
  FocusOn(dialog, 1001);
  FocusOn(dialog, 1000);
  FocusOn(dialog, 1001);
  // An expression after "#" is stored as its value.
  SetDlgItemTextA(dialog, 1001, "#1+2");
  Click(dialog, IDOK);
  EXPECT_EQ(script.Join(), R"([1,["changed 3.75","exit 3.75","exit 3.75"],3])");
}

TEST_F(ScriptDialogWindow, SelectingTenListRowsAtOnceGivesOneChange)
{
  std::string rows;
  for (int i = 0; i < 10; ++i) rows += std::string(i ? "," : "") + "[\"\"r" + std::to_string(i) + "\"\", \"\"x\"\"]";
  ScriptThread script(R"(
    _sel = []; _log = [];
    _r = dialogBox [300, 150, "List burst",
      ["mclist", 280, 100, "_sel", ["<Name", ">Value"], [0.5, 0.5], "g"],
      ["onchange", "if (count _sel > 0) then {_log set [count _log, count _sel]}"],
      ["init", """_sel"" dlgUpdateMCList [[)" + rows + R"(]]; true"],
      ["ok-button", 40, 12]];
    [_r, count _sel, _log]
  )");
  HWND dialog = WaitForDialog("List burst");
  ASSERT_TRUE(dialog);
  HWND list = GetDlgItem(dialog, 1000);
  EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 10);
  Settle(dialog, 100);
  LVITEMA all{};
  all.stateMask = LVIS_SELECTED;
  all.state = LVIS_SELECTED;
  SendMessageA(list, LVM_SETITEMSTATE, WPARAM(-1), LPARAM(&all));
  Settle(dialog, 200);
  Click(dialog, IDOK);
  // Filling the rows may give changes with nothing selected; selecting the ten rows gave
  // exactly one.
  EXPECT_EQ(script.Join(), "[1,10,[10]]");
}

TEST_F(ScriptDialogWindow, ExitHandlerKeepsTheDialogOpenAndRefreshesNamedControls)
{
  ScriptThread script(R"(
    _a = "x"; _b = "y"; _n = 0;
    _r = dialogBox [200, 60, "Exit dialog",
      ["textline", 80, 12, "_a", 0], ["textline", 80, 12, "_b", 0], ["ok-button", 40, 12],
      ["onexitdlg", "_n = _n + 1; if (_n == 1) then {false} else {if (_n == 2) then {_a = ""A2""; _b = ""B2""; [""_a"", ""_b""]} else {true}}"]];
    [_r, _n, _a, _b]
  )");
  HWND dialog = WaitForDialog("Exit dialog");
  ASSERT_TRUE(dialog);
  Click(dialog, IDOK);
  EXPECT_TRUE(IsWindowVisible(dialog));
  Click(dialog, IDOK);
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_EQ(TextOf(dialog, 1000), "A2");
  EXPECT_EQ(TextOf(dialog, 1001), "B2");
  Click(dialog, IDOK);
  EXPECT_EQ(script.Join(), R"([1,3,"A2","B2"])");
}

TEST_F(ScriptDialogWindow, CommandsOnTheRunningDialog)
{
  ScriptThread script(R"(
    _res = []; _ticks = 0; _t = "";
    _r = dialogBox [100, 50, "Commands", ["textline", 80, 12, "_t", 0], ["ok-button", 40, 12],
      ["init", "_res set [0, 1000 dlgEnableControl false]; _res set [1, 1000 dlgEnableControl true];
                _res set [2, dlgMapRect [100, 50]]; dlgSize (_res select 2);
                _res set [3, setTimer [0.05, ""_ticks = _ticks + 1; nil""]];
                _res set [4, setTimer [5, ""true""]];
                _res set [5, unsetTimer ""Timer3E9""];
                _res set [6, dlgGetControls ""_t""];
                _res set [7, dlgYield]; true"]];
    [_r, _res select 0, _res select 1, _res select 3, _res select 4, _res select 5, _res select 6, _res select 7, _ticks]
  )");
  HWND dialog = WaitForDialog("Commands");
  ASSERT_TRUE(dialog);
  Settle(dialog, 400);
  // The answer that tells other windows this is a script dialog.
  EXPECT_EQ(SendMessageA(dialog, 0xA359, 0, 0), 1);
  RECT units{0, 0, 100, 50};
  MapDialogRect(dialog, &units);
  RECT client{};
  GetClientRect(dialog, &client);
  EXPECT_EQ(client.right, units.right);
  EXPECT_EQ(client.bottom, units.bottom);
  Click(dialog, IDOK);
  EXPECT_EQ(script.Join(), R"([1,false,true,"Timer000003E8","Timer000003E9",true,[1000],true,1])");
}

TEST_F(ScriptDialogWindow, TrackbarScrollStoresItsValueBeforeTheChangeHandler)
{
  ScriptThread script(R"(
    _level = 4; _log = [];
    _r = dialogBox [200, 40, "Trackbar",
      ["htrackbar", 150, 16, "_level", 0, 10, 3, 5], ["onchange", "_log set [count _log, _level]"],
      ["ok-button", 40, 12],
      ["init", "_log set [0, count dlgGetDialogRect]; _log set [1, count dlgGetScreenRect]; true"]];
    [_r, _log, _level]
  )");
  HWND dialog = WaitForDialog("Trackbar");
  ASSERT_TRUE(dialog);
  HWND bar = GetDlgItem(dialog, 1000);
  EXPECT_EQ(SendMessageA(bar, TBM_GETPOS, 0, 0), 2);
  EXPECT_EQ(SendMessageA(bar, TBM_GETRANGEMAX, 0, 0), 5);
  SendMessageA(bar, TBM_SETPOS, TRUE, 3);
  SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 3), LPARAM(bar));
  Click(dialog, IDCANCEL);
  EXPECT_EQ(script.Join(), "[2,[4,4,6],6]");
}

TEST_F(ScriptDialogWindow, ANestedHandlerStopsTheHandlerItInterrupted)
{
  ScriptThread script(R"(
    _i = 0; _log = [];
    _r = dialogBox [200, 40, "Nested handlers",
      ["button", 40, 12, "Long"],
      ["onclick", "_log set [count _log, ""long""]; while {dlgYield && _i < 2000} do {_i = _i + 1; delay 0.005}; _log set [count _log, dlgYield]; false"],
      ["button", 40, 12, "Stop"],
      ["onclick", "_log set [count _log, ""stop""]; dlgStopEvent; _log set [count _log, dlgYield]; dlgStopAllEvents; false"],
      ["ok-button", 40, 12]];
    [_r, _i < 2000, _log]
  )");
  HWND dialog = WaitForDialog("Nested handlers");
  ASSERT_TRUE(dialog);
  // The long handler runs inside the click: posted, so that the test goes on meanwhile.
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(1000, BN_CLICKED), LPARAM(GetDlgItem(dialog, 1000)));
  Sleep(100);
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), LPARAM(GetDlgItem(dialog, 1001)));
  Sleep(100);
  Click(dialog, IDOK);
  // The nested handler's dlgStopEvent asks it and the long one to finish; dlgYield then
  // answers false in both, and the long loop ends early.
  EXPECT_EQ(script.Join(), R"([1,true,["long","stop",false,false]])");
}

TEST_F(ScriptDialogWindow, MessageBoxAnswersThePressedButton)
{
  ScriptThread script(R"(messageBox ["Shall we?", 4, "Script question"])");
  HWND box = WaitForDialog("Script question");
  ASSERT_TRUE(box);
  SendMessageA(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
  EXPECT_EQ(script.Join(), "7");

  GameState state;
  RegisterScriptDialogCommands(state);
  GameVarSpace scope;
  state.BeginContext(&scope);
  state.EvaluateMultiple(R"(messageBox ["only a text"])");
  EXPECT_EQ(state.GetLastError(), EvalType);
  state.EndContext();
}

TEST_F(ScriptDialogWindow, OnlyLiveScriptDialogsOfTheScriptAreCurrent)
{
  HWND other = CreateWindowA("STATIC", "not a dialog", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(other);
  char handle[32];
  std::snprintf(handle, sizeof handle, "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(other)));
  struct Case
  {
    std::string current;
    const char *message;
  } cases[] = {
      {handle, "Current window is not controled by the script"},
      {"", "No active dialog"},
      {"0", "NULL dialog"},
      {"123456789abcdef", "Current window is not controled by the script"},
  };
  for (const Case &c : cases)
  {
    GameState state;
    RegisterScriptDialogCommands(state);
    GameVarSpace scope;
    state.BeginContext(&scope);
    SetCurrentScriptDialog(scope, c.current.c_str());
    GameValue result = state.EvaluateMultiple("1000 dlgEnableControl true");
    EXPECT_EQ(state.GetLastError(), EvalForeign) << c.current;
    EXPECT_EQ(std::string(state.GetLastErrorText()), c.message) << c.current;
    state.EndContext();
  }
  DestroyWindow(other);
}

TEST_F(ScriptDialogWindow, EveryControlKindInOneDialog)
{
  ScriptThread script(R"(
    _name = "Rock"; _note = "two lines"; _check = true; _radio = 2; _kind = 1; _combo = "free";
    _list = 0; _multi = [0, 2]; _level = 30; _rows = []; _progress = 60; _file = "";
    dialogBox [320, 200, "Every control",
      ["label", 60, 12, "Name:", 3], ["textline", 100, 12, "_name", 0], ["dynlabel", 60, 12, "_name", 2], ["break"],
      ["textarea", 160, 30, "_note", 0], ["begin-subframe", 120, 34, "Choices"],
        ["check-box", 100, 10, "Checked", "_check"], ["break"],
        ["radio-button", 50, 10, "One", "_radio", 1], ["radio-button", 50, 10, "Two", "_radio", 2],
      ["end-subframe"], ["break"],
      ["select", 70, 60, "_kind", ["alpha", "beta"]], ["combo-edit", 70, 60, "_combo", ["free", "fixed"]],
      ["listbox", 70, 30, "_list", ["a", "b"]], ["multi-listbox", 70, 30, "_multi", ["a", "b", "c"]], ["break"],
      ["htrackbar", 100, 16, "_level", 0, 100, 5, 10], ["vtrackbar", 16, 40, "_level", 0, 100, 3, 10],
      ["mclist", 120, 40, "_rows", ["<Left", "=Mid"], [0.5, 0.5]],
      ["progressbar", 60, 10, "_progress"], ["break"],
      ["textline", 120, 12, "_file", 0], ["browse-button", 40, 12, "Text|*.txt|"], ["button", 40, 12, "Push"],
      ["ok-button", 40, 12], ["cancel-button", 40, 12],
      ["init", """_rows"" dlgUpdateMCList [[[""1"", ""one""], [""2"", ""two""]]]; true"]]
  )");
  HWND dialog = WaitForDialog("Every control");
  ASSERT_TRUE(dialog);
  Settle(dialog, 200);
  RECT shot;
  GetWindowRect(dialog, &shot);
  EXPECT_TRUE(SaveScreenShot(shot, BesideProgram("script_dialog.bmp").c_str()));
  Click(dialog, IDCANCEL);
  EXPECT_EQ(script.Join(), "2");
}

namespace
{
// A dialog with a field bound to "_f" (starting as the text) whose "onexitchanged" logs it,
// a browse button of the filter and title, and OK; the script answers
// [code, the logged texts, _f].
std::unique_ptr<ScriptThread> BrowseDialog(const std::string &start, const char *filter, const char *title)
{
  return std::make_unique<ScriptThread>(R"(
    _f = ")" + start + R"("; _log = [];
    _r = dialogBox [200, 40, "Browse test",
      ["textline", 120, 12, "_f", 0], ["onexitchanged", "_log set [count _log, _f]"],
      ["browse-button", 40, 12, ")" + filter + R"(", false, ")" + title + R"("], ["ok-button", 40, 12]];
    [_r, _log, _f]
  )");
}

// After the browser closed with the path chosen: the field shows it, and the script saw
// it through the field's "onexitchanged" and in its variable.
void ExpectBrowsed(ScriptThread &script, HWND dialog, const std::string &path)
{
  Settle(dialog, 50);
  EXPECT_EQ(TextOf(dialog, 1000), path);
  Click(dialog, IDOK);
  std::string quoted = "\"" + path + "\"";
  EXPECT_EQ(script.Join(), "[1,[" + quoted + "]," + quoted + "]");
}
} // namespace

TEST_F(ScriptDialogWindow, BrowseButtonFillsTheFieldInFrontOfIt)
{
  std::string program = Platform::GetExecutablePath();
  std::unique_ptr<ScriptThread> script = BrowseDialog("", "Programs|*.exe", "Pick a file");
  HWND dialog = WaitForDialog("Browse test");
  ASSERT_TRUE(dialog);
  // The click opens the file dialog modally inside the handler: posted, not sent.
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), LPARAM(GetDlgItem(dialog, 1001)));
  HWND files = WaitForDialog("Pick a file");
  ASSERT_TRUE(files);
  for (int id : {0x480, 0x47C})
    SetDlgItemTextA(files, id, program.c_str());
  PostMessageA(files, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(files, IDOK)));
  for (int i = 0; i < 500 && IsWindow(files); ++i) Sleep(10);
  ExpectBrowsed(*script, dialog, program);
}

namespace
{
// The focused window of the thread that owns the window, once it is the expected one or five
// seconds have passed. The owner gets its activation back after a box closes, a moment later on
// a busy machine; where a window of another program takes the activation meanwhile, the dialog
// is brought back to the front as a person would click it: the dialog manager gives the focus
// back to the control it had.
HWND FocusOfThread(HWND window, HWND expected)
{
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  const DWORD thread = GetWindowThreadProcessId(window, nullptr);
  for (int i = 0; i < 500; ++i)
  {
    GetGUIThreadInfo(thread, &info);
    if (info.hwndFocus == expected) break;
    if (i % 20 == 19 && info.hwndActive != window) SetForegroundWindow(window);
    Settle(window, 10);
  }
  return info.hwndFocus;
}

// A dialog the window owns, once it is up.
HWND WaitForOwned(HWND owner)
{
  for (int i = 0; i < 1000; ++i)
  {
    for (HWND window = FindWindowA("#32770", nullptr); window; window = GetWindow(window, GW_HWNDNEXT))
    {
      char kind[16] = "";
      GetClassNameA(window, kind, sizeof kind);
      // Only a dialog: tool tips may be owned by the dialog too.
      if (std::string(kind) == "#32770" && GetWindow(window, GW_OWNER) == owner && IsWindowVisible(window))
        return window;
    }
    Sleep(10);
  }
  return nullptr;
}
} // namespace

TEST_F(ScriptDialogWindow, HandlersShowHideFocusRefillAskAndCloseThroughTheExitHandler)
{
  ScriptThread script(R"(
    _t = "a"; _pick = 0; _log = []; _n = 0;
    _r = dialogBox [200, 90, "Control commands",
      ["textline", 80, 12, "_t", 0], ["listbox", 80, 40, "_pick", ["one", "two"]], ["break"],
      ["button", 40, 12, "Go"],
      ["onclick", "_log set [count _log, 1000 dlgVisibleControl false]; _log set [count _log, 1000 dlgVisibleControl false];
                   _log set [count _log, 1000 dlgVisibleControl true]; _log set [count _log, 1000 dlgVisibleControl false];
                   _log set [count _log, dlgSetFocus 1001]; _log set [count _log, dlgSetFocus 4242];
                   _log set [count _log, ""_pick"" dlgUpdateList [""x"", ""y"", ""z""]];
                   _log set [count _log, messageBox [""Proceed?"", 4, ""Yes or no""]]; false"],
      ["button", 40, 12, "Close"],
      ["onclick", "_c = dlgClose 7; _log set [count _log, _c]; false"],
      ["onexitdlg", "_n = _n + 1; _log set [count _log, _this]; _n > 1"]];
    [_r, _log]
  )");
  HWND dialog = WaitForDialog("Control commands");
  ASSERT_TRUE(dialog);
  HWND field = GetDlgItem(dialog, 1000);
  HWND list = GetDlgItem(dialog, 1001);
  EXPECT_TRUE(IsWindowVisible(field));
  // The handler asks in a message box: posted, so that the test answers it.
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(1002, BN_CLICKED), LPARAM(GetDlgItem(dialog, 1002)));
  HWND box = WaitForDialog("Yes or no");
  ASSERT_TRUE(box);
  EXPECT_EQ(GetWindow(box, GW_OWNER), dialog) << "owned by the dialog whose handler asks";
  EXPECT_FALSE(IsWindowVisible(field));
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 3);
  char first[16] = "";
  SendMessageA(list, LB_GETTEXT, 0, LPARAM(first));
  EXPECT_STREQ(first, "x");
  SendMessageA(box, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
  Settle(dialog, 50);
  EXPECT_EQ(FocusOfThread(dialog, list), list) << "the focus set by the handler, back after the box";
  // dlgClose: the exit handler keeps the dialog the first time and lets it close the second.
  Click(dialog, 1003);
  EXPECT_TRUE(IsWindowVisible(dialog));
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(1003, BN_CLICKED), LPARAM(GetDlgItem(dialog, 1003)));
  EXPECT_EQ(script.Join(), "[7,[true,false,false,true,true,false,true,6,7,false,7,true]]");

  // showConsole: without a console the process gets one, a second is refused.
  GameState state;
  RegisterScriptDialogCommands(state);
  GameVarSpace scope;
  state.BeginContext(&scope);
  GameValue consoles = state.EvaluateMultiple("showConsole false; [showConsole true, showConsole true, showConsole false]");
  state.EndContext();
  EXPECT_EQ(std::string(consoles.GetText().Data()), "[true,false,true]");
}

TEST_F(ScriptDialogWindow, ANestedDialogUnlocksTheScriptDialogThatOwnsIt)
{
  ScriptThread script(R"(
    _log = [];
    _r = dialogBox [200, 40, "Owner dialog", ["button", 40, 12, "Nested"],
      ["onclick", "_d = dialogBox [120, 30, ""Inner dialog"", [""ok-button"", 40, 12],
                     [""init"", ""_log set [count _log, dlgUnlockParent]; true""]]; _log set [count _log, _d]; false"],
      ["ok-button", 40, 12]];
    [_r, _log]
  )");
  HWND owner = WaitForDialog("Owner dialog");
  ASSERT_TRUE(owner);
  PostMessageA(owner, WM_COMMAND, MAKEWPARAM(1000, BN_CLICKED), LPARAM(GetDlgItem(owner, 1000)));
  HWND inner = WaitForDialog("Inner dialog");
  ASSERT_TRUE(inner);
  Settle(inner, 50);
  EXPECT_EQ(GetWindow(inner, GW_OWNER), owner);
  EXPECT_TRUE(IsWindowEnabled(owner)) << "both dialogs take input";
  Click(inner, IDOK);
  Settle(owner, 50);
  Click(owner, IDOK);
  EXPECT_EQ(script.Join(), "[1,[true,1]]");
}

TEST_F(ScriptDialogWindow, AFoldersBrowseButtonFillsTheFieldWithTheChosenFolder)
{
  char windows[MAX_PATH] = "";
  GetWindowsDirectoryA(windows, MAX_PATH);
  std::string start = Platform::GetExecutablePath();
  start = start.substr(0, start.rfind('\\'));
  std::unique_ptr<ScriptThread> script = BrowseDialog(start, "Folders", "Pick a folder");
  HWND dialog = WaitForDialog("Browse test");
  ASSERT_TRUE(dialog);
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), LPARAM(GetDlgItem(dialog, 1001)));
  HWND browser = WaitForOwned(dialog);
  ASSERT_TRUE(browser) << "the folder browser, owned by the dialog";
  // Confirmed once the browser's tree shows the folder selected (a browser still filling
  // its tree may not take the selection yet).
  std::string label = std::string(windows).substr(std::string(windows).rfind('\\') + 1);
  bool selected = false;
  for (int i = 0; i < 200 && !selected; ++i)
  {
    SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, LPARAM(windows));
    HWND folders = FindWindowExA(browser, nullptr, WC_TREEVIEWA, nullptr);
    char text[MAX_PATH] = "";
    TVITEMA item{};
    item.mask = TVIF_TEXT;
    item.hItem = folders ? TreeView_GetSelection(folders) : nullptr;
    item.pszText = text;
    item.cchTextMax = MAX_PATH;
    selected = item.hItem && SendMessageA(folders, TVM_GETITEMA, 0, LPARAM(&item)) && lstrcmpiA(text, label.c_str()) == 0;
    if (!selected) Sleep(20);
  }
  EXPECT_TRUE(selected);
  PostMessageA(browser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  for (int i = 0; i < 500 && IsWindow(browser); ++i) Sleep(10);
  ExpectBrowsed(*script, dialog, windows);
}
