// Scripts run from the Automation menu inside the editor: the result is one undoable "Run
// script" action, a negative result or a preprocessing error leaves the history alone, and
// Cancel stops a running script without touching the model. The script console shows
// their output and takes their input; Edit Script opens a script in the script editor.
#include "base/Memory/fastAlloc.hpp"
#include "base/tests/support/testFiles.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "model/lodObject.hpp"
#include "shell/app/options.hpp"
#include "shell/app/morphek2App.hpp"
#include "shell/app/vxAppFuncts.hpp"
#include "shell/res/resource.h"
#include "shell/res/scriptConsole.h"
#include "shell/script/dlgRunScript.hpp"
#include "shell/script/scriptRun.hpp"
#include "shell/script/scriptConsoleBar.hpp"
#include "shell/script/scriptConfigKey_win.hpp"
#include "shell/tests/editorFixture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace
{
// Walks the command list from its first entry. The marker check has to come before the cast, since
// only an action marker may be treated as a CIBeginAction.
int32_t CountActions(const char *name)
{
  int32_t n = 0;
  for (const CICommand *c = GComInt->FirstCommand(); c; c = c->Next())
    if (c->IsActionMarker() && static_cast<const CIBeginAction *>(c)->GetName() == name) ++n;
  return n;
}

// A program of the tests beside this one.
std::string BesideTestProgram(const char *name)
{
  // The part up to and including the last backslash is kept. Without a backslash rfind gives npos,
  // npos + 1 wraps to 0, and the bare name is returned.
  char program[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, program, MAX_PATH);
  std::string path = program;
  return path.substr(0, path.rfind('\\') + 1) + name;
}

// Finds the window by the system's dialog class and its title among the top-level windows. It
// gives null before the window opens and after it closes, which the steps use to skip a tick and
// the tests to check that the run has ended.
HWND RunWindow()
{
  return ::FindWindowExA(nullptr, nullptr, "#32770", "Running the script...");
}
} // namespace

// Starts the editor on a cube for each test and runs scripts through the menu command, as a user
// would. Tests write a file with Script, pass it to RunScript and then read the model, the
// history, the options or the console.
class ScriptRunEditorTest : public EditorFrameTest
{
protected:
  void SetUp() override
  {
    EditorFrameTest::SetUp();
    // The current folder is read before the editor starts, so the screenshots go there whatever
    // folder a file dialog or the editor makes current later.
    _folder = TestFolder("scriptRuns");
    char before[MAX_PATH] = {};
    ::GetCurrentDirectoryA(MAX_PATH, before);
    _before = before;
    StartOnCube();
    ASSERT_NE(GDocument, nullptr);
    // The running-script window is shown and driven by its timer.
    _answers._showUnscriptedDialogs = true;
  }
  void TearDown() override
  {
    // The step is dropped before the base class takes the editor down, so that no timer tick can
    // call into a test whose locals are gone.
    EditorTests::ForgetStep();
    EditorFrameTest::TearDown();
  }

  std::string Script(const char *name, const char *text)
  {
    std::string path = _folder + "\\" + name;
    // Binary mode keeps the line ends as the test wrote them. The temporary stream closes at the
    // end of the statement, so the file is complete before its path is returned. A second script
    // of the same name replaces the first.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Runs the script through Run Script while the step, called every 50 ms with the run
  // window (or null), drives it; the run window's timers move on with the clock.
  void RunScript(const std::string &path, std::function<void(HWND)> step = {})
  {
    // The answer is queued before the command is sent, because the command asks for the file while
    // it runs.
    _answers.AnswerFileDialog(path.c_str());
    // The step ends (and its timer with it) once the command is through, so that no timer
    // of this test drives the steps of later ones.
    bool finished = false, ended = false;
    EditorTests::WhenUp([&] {
      // This is an assignment and a return in one: the first tick after the command sets ended,
      // which the wait below looks for, and returns true to end the step.
      if (finished) return ended = true;
      _clock.Advance(20);
      if (step) step(RunWindow());
      return false;
    });
    // The whole run takes place inside this call, with the step called meanwhile. Setting finished
    // any earlier would stop the step while the script still needs it.
    _driver.Command(ID_SCRIPT_RUN);
    finished = true;
    EXPECT_TRUE(_driver.PumpUntil([&] { return ended; }, 2000));
    EditorTests::ForgetStep();
    _driver.Pump();
  }

  int32_t Levels() { return GDocument->GetModel()->NLevels(); }

  // _folder takes the scripts and the files the tests write; _before is the folder for the
  // screenshots.
  std::string _folder, _before;
};

TEST_F(ScriptRunEditorTest, AScriptThatAddsALevelIsOneRunScriptActionThatUndoRestores)
{
  int32_t levels = Levels();
  int32_t steps = GComInt->GetStepCount();
  // None of these last values is negative, so each run has to be applied, also when the script
  // ends in nil or in a fraction.
  for (const char *last : {"0", "nil", "2.5"})
  {
    SCOPED_TRACE(last);
    RunScript(Script("addLevel.qzvxs", (std::string("addLevel this; ") + last).c_str()));
    EXPECT_EQ(Levels(), levels + 1);
    EXPECT_EQ(GComInt->GetStepCount(), steps + 1);
    // The count is 1 in all three rounds, although each leaves an undone action behind: the next
    // run has to replace that one and not add a second.
    EXPECT_EQ(CountActions("Run script"), 1);
    _driver.Command(ID_EDIT_UNDO);
    EXPECT_EQ(Levels(), levels);
  }
  EXPECT_EQ(RunWindow(), nullptr);
}

// A run script's code on numbers alone, called recursively, gives its values in the
// editor as anywhere: the level is added only when both sums are right.
TEST_F(ScriptRunEditorTest, ARecursiveCallOnNumbersGivesItsValueInARunScript)
{
  int32_t levels = Levels();
  // The private _n gives each call its own variable. Were it shared, the inner call for _n - 1
  // would overwrite the _n that the call for _n - 2 still needs. The closing 0 is a result that
  // lets the run be applied, so the added level alone tells whether both sums were right.
  RunScript(Script("fib.qzvxs",
                   "_f = {private \"_n\"; _n = _this; if (_n < 2) then {_n} else {((_n - 1) call _f) + ((_n - 2) call "
                   "_f)}};\r\nif (((10 call _f) == 55) && ((20 call _f) == 6765)) then {addLevel this}; 0"));
  EXPECT_EQ(Levels(), levels + 1);
}

TEST_F(ScriptRunEditorTest, AfterARunTheFreeChunksOfThePoolsGoBackToTheHeap)
{
  // The pool belongs to the test and the script does not use it, so a chunk released from it shows
  // that the clean-up reaches all pools and not just those of the scripts.
  FastCAlloc pool(48, "script run test pool");
  void *block = pool.Alloc(48);
  ASSERT_NE(block, nullptr);
  pool.Free(block);
  ASSERT_EQ(pool.GetChunkCount(), 1) << "a freed chunk stays in the pool until it is cleaned up";
  // The script does nothing but give a number, so the release has to come from the run itself and
  // not from an edit of the model.
  RunScript(Script("plain.qzvxs", "1"));
  EXPECT_EQ(pool.GetChunkCount(), 0) << "the run released the free chunks of every pool";
  EXPECT_EQ(pool.GetAllocated(), 0u);
}

TEST_F(ScriptRunEditorTest, ANegativeResultOrAPreprocessingErrorLeavesTheHistoryAlone)
{
  int32_t levels = Levels();
  int32_t steps = GComInt->GetStepCount();
  // The script does add a level before it ends in -1, so the result alone decides that this work
  // is thrown away.
  RunScript(Script("negative.qzvxs", "addLevel this; -1"));
  EXPECT_EQ(Levels(), levels);
  EXPECT_EQ(GComInt->GetStepCount(), steps);

  // Emptied so that the count below covers the second run alone: one message, for the
  // preprocessing error.
  _answers._asked.clear();
  RunScript(Script("broken.qzvxs", "#include \"nowhere.h\"\naddLevel this"));
  EXPECT_EQ(Levels(), levels);
  EXPECT_EQ(GComInt->GetStepCount(), steps);
  ASSERT_EQ(_answers._asked.size(), 1u);
  EXPECT_NE(_answers._asked[0].find("Preprocess error: 1 #include file not found"), std::string::npos)
      << _answers._asked[0];
}

TEST_F(ScriptRunEditorTest, AFailingRunShowsItsErrorInTheConsoleAndLeavesNoStep)
{
  CScriptConsoleBar &console = GMainFrame->_console;
  ASSERT_NE(console._hWnd, nullptr);
  EXPECT_FALSE(console.IsWindowVisible()) << "hidden at first";
  // The change mark is cleared first; otherwise one left from the start would hide whether the run
  // sets it.
  GDocument->GetModel()->ClearDirty();
  int32_t steps = GComInt->GetStepCount();
  // The loop has no end of its own and is stopped by the iteration limit. The closing 1 would be a
  // good result, so the run leaves no step only because the error ends it. The odd text in the
  // echo lets its line be told from all others in the console and the log.
  RunScript(Script("loopLimit.qzvxs", "echo \"counting up 7f3a\"; _k = 0; while {true} do {_k = _k + 1}; 1"));
  EXPECT_EQ(RunWindow(), nullptr);
  EXPECT_EQ(GComInt->GetStepCount(), steps) << "a run that changed nothing leaves no step";
  EXPECT_EQ(CountActions("Run script"), 0);
  EXPECT_FALSE(GDocument->GetModel()->IsDirty()) << "nor a change mark";

  // The error where the run was started: the console opens with the lines the log got.
  EXPECT_TRUE(_driver.PumpUntil(
      [&] { return console.GetText().find("Error Generic error in expression") != std::string::npos; }, 5000))
      << console.GetText();
  std::string text = console.GetText();
  EXPECT_TRUE(console.IsWindowVisible());
  EXPECT_NE(text.find("Max iteration count exceeded in while loop"), std::string::npos) << text;
  EXPECT_NE(text.find("Error in expression <"), std::string::npos) << text;
  EXPECT_NE(text.find("Error position: <"), std::string::npos) << text;
  EXPECT_EQ(text.find("STR_EVAL_"), std::string::npos) << "texts, not keys: " << text;
  // Finding the text once, then searching again from one character further on, shows that it is
  // there exactly once. An echo that reached the console both directly and through the log would
  // be found twice.
  size_t first = text.find("counting up 7f3a");
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.find("counting up 7f3a", first + 1), std::string::npos) << "the echo once: " << text;
  // The whole log file is searched, including lines from before this run, so the echoed text must
  // not be used by another test.
  std::string log = EditorTests::ReadFile(GVxAppFuncts.GetLogPath());
  size_t logged = log.find("counting up 7f3a");
  ASSERT_NE(logged, std::string::npos);
  EXPECT_EQ(log.find("counting up 7f3a", logged + 1), std::string::npos) << "the echo is one line of the log";
  ::RedrawWindow(GMainFrame->_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  EXPECT_TRUE(EditorTests::ShootWindow(GMainFrame->_hWnd, _before + "\\shell_script_error.bmp"));
}

TEST_F(ScriptRunEditorTest, CancelStopsARunningScriptAndTheModelStaysAsItWas)
{
  int32_t levels = Levels();
  int32_t steps = GComInt->GetStepCount();
  bool shot = false, cancelled = false;
  int ticks = 0;
  // The inner loop makes each pass of the outer one slow. An empty endless loop could reach the
  // iteration limit and end with an error before Cancel is pressed.
  RunScript(Script("endless.qzvxs", "addLevel this; while {true} do {_k = 0; while {_k < 9000} do {_k = _k + 1}}; 1"),
            [&](HWND window) {
              if (!window || cancelled) return;
              // The first three ticks with the window up are let pass, so that the script is well
              // under way and its addLevel done when Cancel comes.
              if (++ticks < 4) return;
              if (!shot)
              {
                shot = EditorTests::ShootWindow(window, _before + "\\shell_run_script.bmp");
                EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(window, IDCANCEL)));
                EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(window, IDOK))) << "Debug without a debugger";
              }
              ::PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
              // The Cancel was posted, not sent, so the dialog handles it after this step has
              // returned. The flag keeps later ticks from pressing it again while the window
              // closes.
              cancelled = true;
            });
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(shot);
  EXPECT_EQ(RunWindow(), nullptr);
  // The script had added its level before the endless loop, so an unchanged count shows that the
  // work of a cancelled run is not carried over into the document.
  EXPECT_EQ(Levels(), levels);
  EXPECT_EQ(GComInt->GetStepCount(), steps);
}

TEST_F(ScriptRunEditorTest, ScriptsReadAndSetOptionsAndKeepTheirValuesBetweenRuns)
{
  int32_t steps = GComInt->GetStepCount();
  // The script reports through option 1017, which the test can read afterwards, and ends in -1 so
  // that the history stays out of it.
  RunScript(Script("options.qzvxs",
                   "vxSetConfig [1005, true]; vxSetConfig [1012, 25]; "
                   "vxSetConfig [1017, str [vxGetConfig 999, vxGetConfig 1039, vxGetConfig 1038.4 == vxGetConfig 1038, "
                   "vxGetConfigScalar 1012, vxEditMaterial \"a.rvmat\"]]; -1"));
  EXPECT_STREQ(GOptions->GetString(1005), "Yes");
  EXPECT_STREQ(GOptions->GetString(1012), "25");
  // The numbers 999 and 1039 name no readable option and give values that print as the word
  // string. 1038.4 reads the same option as 1038, and the scalar form gives the number 25 and not
  // a quoted text.
  EXPECT_STREQ(GOptions->GetString(1017), "[string,string,true,25,false]");

  std::string kept = Script("kept.qzvxs", "cfg_a = 3; cfg_b = \"x\"; -1");
  RunScript(kept);
  // This is another script under the same path. Stored values belong to the path and not to the
  // contents, so it finds what the first one left, and setting cfg_a to nil deletes that value
  // from the registry.
  RunScript(Script("kept.qzvxs", "vxSetConfig [1017, str [cfg_a, cfg_b]]; cfg_a = nil; -1"));
  EXPECT_STREQ(GOptions->GetString(1017), "[3,\"x\"]");
  HKEY application = theApp.GetAppRegistryKey();
  ASSERT_NE(application, nullptr);
  // The application key is closed right after this line, so the reading below has to work with
  // what the constructor opened for itself.
  RegistryScriptConfigKey key(application, kept);
  ::RegCloseKey(application);
  std::vector<ScriptConfigValue> values = key.ReadValues();
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0]._name, "cfg_b");
  EXPECT_EQ(values[0]._type, uint32_t(REG_SZ));
  EXPECT_EQ(GComInt->GetStepCount(), steps);
}

namespace
{
// Types the text at the end of the console and presses Enter there.
void TypeLine(CScriptConsoleBar &console, const char *text)
{
  HWND edit = console.GetEdit();
  // Start and end of the selection are both set to the text length, which leaves nothing selected,
  // so the replacement inserts the text at the end. All messages are sent, not posted, so the
  // console has handled the Enter when this returns.
  int end = ::GetWindowTextLengthA(edit);
  ::SendMessageA(edit, EM_SETSEL, WPARAM(end), LPARAM(end));
  ::SendMessageA(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
  ::SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
  ::SendMessageA(edit, WM_CHAR, '\r', 0);
}

// Gives the first message asked that contains the part, or an empty text if there was none. Tests
// compare with "" to see that a box came up.
std::string RunWindowAsked(const ScriptedAnswers &answers, const char *part)
{
  for (const std::string &text : answers._asked)
    if (text.find(part) != std::string::npos) return text;
  return {};
}
} // namespace

TEST_F(ScriptRunEditorTest, TheConsoleShowsTheScriptsOutputAndALineTypedThereIsItsInput)
{
  CScriptConsoleBar &console = GMainFrame->_console;
  ASSERT_NE(console._hWnd, nullptr);
  EXPECT_FALSE(console.IsWindowVisible()) << "hidden at first";
  bool typed = false, locked = false;
  RunScript(Script("ask.qzvxs", "_s = openStandardIO; _s << \"What is your name?\" << eoln; "
                                "vxSetConfig [1017, getLine _s]; -1"),
            [&](HWND window) {
              if (!window || typed) return;
              // The script writes its question before it reads, so the step looks on each tick
              // until the question has arrived and answers only then.
              if (console.GetText().find("What is your name?") == std::string::npos) return;
              // Output while a script runs shows the console; only it takes input then.
              EXPECT_TRUE(console.IsWindowVisible());
              // A docked console is a child of the frame, and Windows gives no input to the
              // children of a disabled window. The frame therefore stays enabled while its other
              // parts are disabled one by one.
              EXPECT_TRUE(::IsWindowEnabled(GMainFrame->_hWnd));
              EXPECT_TRUE(::IsWindowEnabled(console.GetEdit()));
              EXPECT_FALSE(::IsWindowEnabled(GMainFrame->_bars._lods._hWnd));
              EXPECT_FALSE(::IsWindowEnabled(GMainFrame->_splitter._hWnd));
              EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(window, DlgRunScript::UnlockConsoleId)));
              locked = true;
              TypeLine(console, "Ada");
              EXPECT_TRUE(EditorTests::ShootWindow(GMainFrame->_hWnd, _before + "\\shell_script_console.bmp"));
              typed = true;
            });
  EXPECT_TRUE(typed);
  EXPECT_TRUE(locked);
  EXPECT_EQ(RunWindow(), nullptr);
  EXPECT_STREQ(GOptions->GetString(1017), "Ada");
  // The typed name follows the question on a line of its own, so the console keeps the input along
  // with the output.
  EXPECT_NE(console.GetText().find("What is your name?\r\nAda\r\n"), std::string::npos) << console.GetText();
  EXPECT_FALSE(console.IsScriptRunning());
  EXPECT_TRUE(::IsWindowEnabled(GMainFrame->_bars._lods._hWnd)) << "the lock goes with the window";
  EXPECT_TRUE(::IsWindowEnabled(GMainFrame->_splitter._hWnd));
}

// The run window belongs to the frame, opens centred over it and stays above it when the
// frame is clicked; a close of the frame meanwhile is answered by the run window, whose
// Yes stops the script (the editor stays, the model as it was).
TEST_F(ScriptRunEditorTest, TheRunWindowStaysAboveTheFrameAndAnswersACloseOfTheFrame)
{
  HWND frame = GMainFrame->_hWnd;
  ::SetWindowPos(frame, nullptr, 60, 40, 900, 700, SWP_NOZORDER);
  _driver.Pump();
  int32_t levels = Levels();
  int32_t steps = GComInt->GetStepCount();
  // The answers are used in the order given: No for the first close, Yes for the second.
  _answers.AnswerMessageBox(DlgRunScript::CloseWhileRunningText, IDNO);
  _answers.AnswerMessageBox(DlgRunScript::CloseWhileRunningText, IDYES);
  // One stage is done per tick. The step has to return between them, because the click and what
  // follows from it are handled only when the message loop runs again.
  int ticks = 0, stage = 0;
  POINT click = {};
  RunScript(Script("endlessToo.qzvxs", "addLevel this; while {true} do {_k = 0; while {_k < 9000} do {_k = _k + 1}}; 1"),
            [&](HWND window) {
              if (!window || stage > 4 || ++ticks < 3) return;
              RECT run, owner;
              ::GetWindowRect(window, &run);
              ::GetWindowRect(frame, &owner);
              if (stage == 0)
              {
                EXPECT_EQ(::GetWindow(window, GW_OWNER), frame) << "the frame owns the run window";
                // The middles are halves of whole pixels, so a difference of up to 2 is allowed
                // for rounding.
                EXPECT_NEAR((run.left + run.right) / 2, (owner.left + owner.right) / 2, 2) << "centred across";
                EXPECT_NEAR((run.top + run.bottom) / 2, (owner.top + owner.bottom) / 2, 2) << "centred down";
                // A click on the frame's status bar, away from the run window.
                RECT status;
                ::GetWindowRect(GMainFrame->_statusBar._hWnd, &status);
                click = {status.left + 40, (status.top + status.bottom) / 2};
                ::SetCursorPos(click.x, click.y);
                // The click goes in as real mouse input, so Windows finds the window under the
                // cursor and activates it as for a user. A message sent to the frame would not
                // change the order of the windows.
                INPUT inputs[2] = {};
                inputs[0].type = inputs[1].type = INPUT_MOUSE;
                inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
                inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
                ::SendInput(2, inputs, sizeof(INPUT));
                stage = 1;
                return;
              }
              if (stage == 1)
              {
                // The run window is above the frame in the order of the windows, and what
                // the screen shows at its centre is the run window.
                bool above = false;
                // GW_HWNDPREV leads from a window to the one above it, so meeting the run window
                // on the way up from the frame means that it lies higher.
                for (HWND w = ::GetWindow(frame, GW_HWNDPREV); w; w = ::GetWindow(w, GW_HWNDPREV))
                  above = above || w == window;
                EXPECT_TRUE(above) << "the run window stays above the frame after a click on it";
                POINT centre = {(run.left + run.right) / 2, (run.top + run.bottom) / 2};
                // The point may hit a control inside the dialog, so its top-level window is
                // compared. GA_ROOT follows parents and not owners; GA_ROOTOWNER would lead on to
                // the frame.
                EXPECT_EQ(::GetAncestor(::WindowFromPoint(centre), GA_ROOT), window);
                EditorTests::ShootWindow(frame, _before + "\\shell_run_window_above.bmp");
                stage = 2;
                return;
              }
              if (stage == 2)
              {
                // The close box (or Alt+F4): answered, No keeps the run going.
                ::SendMessageA(frame, WM_CLOSE, 0, 0);
                EXPECT_NE(RunWindowAsked(_answers, "can be closed only after the script has ended"), "");
                EXPECT_TRUE(::IsWindow(window)) << "No keeps the script running";
                stage = 3;
                return;
              }
              if (stage == 3)
              {
                ::SendMessageA(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
                // The second close came in as the system menu's command and used up the Yes. Later
                // ticks find no stage of their own and do nothing while the run ends.
                stage = 4;
              }
            });
  EXPECT_EQ(stage, 4);
  EXPECT_EQ(_answers.GetPendingCount(), 0u) << "both closes were answered";
  EXPECT_EQ(RunWindow(), nullptr) << "Yes stopped the script";
  ASSERT_NE(GMainFrame, nullptr) << "the editor stays";
  EXPECT_TRUE(::IsWindow(frame));
  EXPECT_EQ(Levels(), levels);
  EXPECT_EQ(GComInt->GetStepCount(), steps);
}

TEST_F(ScriptRunEditorTest, CancelOnAScriptWaitingForInputAsksAndNoKeepsTheWindowUntilALineEndsTheRun)
{
  CScriptConsoleBar &console = GMainFrame->_console;
  int32_t levels = Levels();
  int32_t steps = GComInt->GetStepCount();
  // Queued before the run, because the question comes up inside the Cancel sent below, and that
  // call does not return until it is answered.
  _answers.AnswerMessageBox(433, IDNO);
  int ticks = 0;
  bool cancelled = false, typed = false;
  // The script waits for input before it adds its level. Once the line arrives it runs on to a
  // good result, so the unchanged level count at the end is due to the Cancel alone.
  RunScript(Script("wait.qzvxs", "_l = getLine openStandardIO; addLevel this; 1"), [&](HWND window) {
    if (!window || typed) return;
    if (!cancelled)
    {
      if (++ticks < 3) return;
      // Cancel waits for the worker, which waits for input, then asks.
      ::SendMessageA(window, WM_COMMAND, IDCANCEL, 0);
      cancelled = true;
      // By now the question has been asked and answered, since the Cancel was sent and not posted.
      EXPECT_NE(RunWindowAsked(_answers, "doesn't respond to cancel signal"), "");
      EXPECT_NE(RunWindow(), nullptr) << "No keeps the window";
      return;
    }
    // The line ends the wait in getLine, so the script can run to its end and the window can
    // close.
    TypeLine(console, "go on");
    typed = true;
  });
  EXPECT_TRUE(typed);
  EXPECT_EQ(RunWindow(), nullptr);
  EXPECT_EQ(Levels(), levels) << "a cancelled run is not applied";
  EXPECT_EQ(GComInt->GetStepCount(), steps);
}

TEST_F(ScriptRunEditorTest, TheConsoleKeepsWithinItsLimitResendsLinesRefusesEnterWhileBusyAndDropsUnreadInput)
{
  CScriptConsoleBar &console = GMainFrame->_console;
  HWND edit = console.GetEdit();
  // The console writes typed lines into a pipe that is the standard input of this process. Without
  // a script to read it, the test takes the script's place at the other end.
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  ASSERT_NE(input, nullptr);
  // Reads until at least the wanted number of bytes has come or two seconds have passed, and
  // returns whatever arrived. The pipe is peeked at first, because reading an empty one would
  // block this thread, which has to keep handling messages.
  auto readInput = [&](size_t want) {
    std::string got;
    _driver.PumpUntil([&] {
      DWORD available = 0;
      if (::PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr) && available)
      {
        std::string chunk(available, '\0');
        DWORD read = 0;
        ::ReadFile(input, chunk.data(), available, &read, nullptr);
        got.append(chunk.data(), read);
      }
      return got.size() >= want;
    }, 2000);
    return got;
  };

  // 70,000 characters at once.
  std::string lines;
  // A good 30000 characters of short lines go in first, so that the long text has old output to
  // push out.
  for (int i = 0; lines.size() < 30000; ++i) lines += "line " + std::to_string(i) + "\r\n";
  ::SendMessageA(console._hWnd, CScriptConsoleBar::MsgAppendOutput, lines.size(), reinterpret_cast<LPARAM>(lines.c_str()));
  std::string big(70000, 'x');
  ::SendMessageA(console._hWnd, CScriptConsoleBar::MsgAppendOutput, big.size(), reinterpret_cast<LPARAM>(big.c_str()));
  EXPECT_LE(console.GetText().size(), 65000u);
  // Only the new text is left: all of the earlier lines are gone, and so are the first 5000
  // characters of the long text.
  EXPECT_EQ(console.GetText(), std::string(65000, 'x'));
  ::SetWindowTextA(edit, "");

  console.SetScriptRunning(true);
  // The length counts both lines with their ends: 12 for the first and 8 for the second. The caret
  // is then put at position 3, in the middle of the first line, yet the whole line has to be sent.
  console.AppendText("first line\r\nsecond\r\n", 20);
  // Enter on an earlier line sends that whole line again.
  ::SendMessageA(edit, EM_SETSEL, 3, 3);
  ::SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(readInput(12), "first line\r\n");
  // Nothing typed: a line break alone.
  TypeLine(console, "");
  EXPECT_EQ(readInput(2), "\r\n");
  // After an Enter the mark stands at the end of the text, so the next input begins there and
  // takes in nothing already sent.
  EXPECT_EQ(console.GetInputMark(), size_t(::GetWindowTextLengthA(edit)));

  // A writer that holds the pipe: Enter is refused and says so.
  HANDLE release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // The lock is held by another thread, because a critical section lets its owner in again: held
  // here, it would not turn the Enter away. Two events tell when the thread has the lock and when
  // it may let go.
  struct Holder { CRITICAL_SECTION *lock; HANDLE release; HANDLE held; } holder{&console.InputLock(), release,
                                                                                ::CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  HANDLE thread = ::CreateThread(nullptr, 0, [](void *p) -> DWORD {
    auto *h = static_cast<Holder *>(p);
    ::EnterCriticalSection(h->lock);
    ::SetEvent(h->held);
    ::WaitForSingleObject(h->release, INFINITE);
    ::LeaveCriticalSection(h->lock);
    return 0;
  }, &holder, 0, nullptr);
  // The typing must wait until the thread really has the lock; otherwise the line could go through
  // and no message would come.
  ASSERT_EQ(::WaitForSingleObject(holder.held, 5000), WAIT_OBJECT_0);
  _answers._asked.clear();
  TypeLine(console, "refused");
  ASSERT_EQ(_answers._asked.size(), 1u);
  EXPECT_EQ(_answers._asked[0], "Unable to send text. Input pipe is busy.");
  ::SetEvent(release);
  ::WaitForSingleObject(thread, 5000);
  // Closed only after the thread was waited for, since it uses these events and the holder on this
  // function's stack.
  for (HANDLE h : {thread, release, holder.held}) ::CloseHandle(h);

  // What no script read is dropped when the run ends.
  TypeLine(console, "left over");
  // Waits until the line is in the pipe. Ending the run earlier would not show that input already
  // written is dropped.
  _driver.PumpUntil([&] {
    DWORD available = 0;
    return ::PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr) && available > 0;
  }, 2000);
  console.SetScriptRunning(false);
  // Starts at 1 so that a peek that fails and leaves it untouched cannot pass for an empty pipe.
  DWORD available = 1;
  EXPECT_TRUE(::PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr));
  EXPECT_EQ(available, 0u);
}

// Lines entered faster than the writers take the input lock: every line arrives, in the
// order typed, once.
TEST_F(ScriptRunEditorTest, LinesEnteredFasterThanTheWritersTakeThemAllArriveInOrderOnce)
{
  CScriptConsoleBar &console = GMainFrame->_console;
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  ASSERT_NE(input, nullptr);
  console.SetScriptRunning(true);
  // This thread holds the lock (Enter only tries it, and gets it again here), so no writer
  // takes a line before all are entered.
  ::EnterCriticalSection(&console.InputLock());
  std::string expected;
  for (int i = 0; i < 40; ++i)
  {
    std::string line = "line " + std::to_string(i);
    // Each Enter hands over its line while the lock is still held, so 40 lines are waiting when it
    // is released. The numbers in them make a swapped, lost or doubled line show in the
    // comparison.
    TypeLine(console, line.c_str());
    expected += line + "\r\n";
  }
  ::LeaveCriticalSection(&console.InputLock());
  std::string got;
  _driver.PumpUntil([&] {
    DWORD available = 0;
    if (::PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr) && available)
    {
      std::string chunk(available, '\0');
      DWORD read = 0;
      ::ReadFile(input, chunk.data(), available, &read, nullptr);
      got.append(chunk.data(), read);
    }
    return got.size() >= expected.size();
  }, 10000);
  // Every writer has had its turn once the lock is free again; nothing more may follow.
  ASSERT_TRUE(_driver.PumpUntil([&] {
    if (!::TryEnterCriticalSection(&console.InputLock())) return false;
    ::LeaveCriticalSection(&console.InputLock());
    return true;
  }, 5000));
  // The loop above stops as soon as enough bytes have come, so a line sent twice could still be
  // left in the pipe. This looks for such a rest.
  DWORD extra = 0;
  ::PeekNamedPipe(input, nullptr, 0, nullptr, &extra, nullptr);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(extra, 0u) << "no line is sent twice";
  console.SetScriptRunning(false);
}

// A bar destroyed before a writer it started has taken the input lock: the writer still runs
// to its end on what it shares, and touches nothing of the bar that is gone.
TEST_F(ScriptRunEditorTest, AWriterThatRunsAfterItsBarIsGoneTouchesNothingOfIt)
{
  // Static, so that the hook below can use the events without capturing anything.
  static HANDLE started, release, done;
  started = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  done = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // At its start the writer reports and then blocks, which keeps it from the input lock until the
  // test lets it go. At its other stage it reports that it is done.
  CScriptConsoleBar::s_writerHook = [](CScriptConsoleBar::WriterStage stage) {
    if (stage == CScriptConsoleBar::WriterStage::Starting)
    {
      ::SetEvent(started);
      ::WaitForSingleObject(release, INFINITE);
    }
    else
      ::SetEvent(done);
  };
  // The bar is built in memory the test owns, so the test can destroy it and overwrite its bytes
  // while the memory stays valid. A late access would then read 0xDD bytes instead of values that
  // happen to be intact.
  alignas(CScriptConsoleBar) static unsigned char storage[sizeof(CScriptConsoleBar)];
  auto *bar = new (storage) CScriptConsoleBar;
  EXPECT_TRUE(bar->SendInput());
  ASSERT_EQ(::WaitForSingleObject(started, INFINITE), WAIT_OBJECT_0);
  // Called by hand, since the object was made in place and is not deleted. The writer is still
  // held at its start and is released only further down, so a destructor that waited for it would
  // hang here.
  bar->~CScriptConsoleBar();
  // What the bar was is overwritten, as the heap would once it hands the memory out again.
  std::memset(storage, 0xDD, sizeof storage);
  ::SetEvent(release);
  EXPECT_EQ(::WaitForSingleObject(done, INFINITE), WAIT_OBJECT_0);
  // The hook is taken away before the events are closed, because a later writer would otherwise
  // signal closed handles.
  CScriptConsoleBar::s_writerHook = nullptr;
  for (HANDLE h : {started, release, done}) ::CloseHandle(h);
}

// The source-control walk's lines reach the script console as well as the log, from the
// user-interface thread and from a script's worker.
TEST_F(ScriptRunEditorTest, TheEditorsConsoleLinesReachTheScriptConsole)
{
  CScriptConsoleBar &console = GMainFrame->_console;
  theApp.ConsoleWrite("(Get) Error: Proxy file P:\\a.p3d doesn't exist!\r\n");
  // No messages are handled in between: a line written from this thread has to be in the console
  // when the call returns.
  EXPECT_NE(console.GetText().find("(Get) Error: Proxy file P:\\a.p3d doesn't exist!\r\n"), std::string::npos)
    << console.GetText();
  HANDLE worker = ::CreateThread(nullptr, 0, [](void *) -> DWORD {
    theApp.ConsoleWrite("(Get) Error: Proxy file P:\\b.p3d doesn't exist!\r\n");
    return 0;
  }, nullptr, 0, nullptr);
  ASSERT_NE(worker, nullptr);
  // Messages are handled while waiting, so that a line passed from the worker to a window of this
  // thread can be taken in. A plain wait would leave that window deaf.
  EXPECT_TRUE(_driver.PumpUntil([&] { return ::WaitForSingleObject(worker, 0) == WAIT_OBJECT_0; }, 5000));
  ::CloseHandle(worker);
  // A second wait, because the line may reach the console only after the worker has ended.
  EXPECT_TRUE(_driver.PumpUntil(
    [&] { return console.GetText().find("P:\\b.p3d doesn't exist!") != std::string::npos; }, 5000))
    << console.GetText();
}

TEST_F(ScriptRunEditorTest, TheConsoleIsToggledFromTheMenuAndItsFontIsKept)
{
  CScriptConsoleBar &console = GMainFrame->_console;
  _driver.Command(ID_VIEW_SCRIPT_CONSOLE);
  _driver.Pump();
  EXPECT_TRUE(console.IsWindowVisible());
  _driver.Command(ID_VIEW_SCRIPT_CONSOLE);
  _driver.Pump();
  EXPECT_FALSE(console.IsWindowVisible());

  LOGFONTA chosen = console.GetConsoleFont();
  chosen.lfHeight = -17;
  std::strcpy(chosen.lfFaceName, "Courier New");
  // The font is set directly and the dialog then merely answered with OK, so what is checked is
  // that OK stores the current font.
  console.SetConsoleFont(chosen);
  _answers.AnswerDialog(ID_SCRIPT_CONSOLE_FONT, IDOK);
  _driver.Command(ID_SCRIPT_CONSOLE_FONT);
  std::vector<uint8_t> stored;
  ASSERT_TRUE(theApp.GetProfileBinary("Settings", "ConsoleFont", stored));
  // 60 bytes is a whole LOGFONTA: five 4-byte numbers, eight single bytes and a face name of 32.
  ASSERT_EQ(stored.size(), 60u);
  EXPECT_EQ(std::memcmp(stored.data(), &chosen, 60), 0);

  // The next start applies it.
  _driver.Stop();
  StartOnCube();
  // Read through GMainFrame again, because the reference taken above belongs to the frame that was
  // stopped.
  EXPECT_EQ(GMainFrame->_console.GetConsoleFont().lfHeight, -17);
  EXPECT_STREQ(GMainFrame->_console.GetConsoleFont().lfFaceName, "Courier New");
}

TEST_F(ScriptRunEditorTest, EditScriptOpensTheChosenScriptInTheScriptEditorProgram)
{
  _answers._asked.clear();
  // With an empty option 1034 the command may only report that no editor is chosen. No file answer
  // is queued, and the single message is checked.
  GOptions->SetString("", 1034, false);
  _driver.Command(ID_SCRIPT_EDIT);
  ASSERT_EQ(_answers._asked.size(), 1u);
  EXPECT_EQ(_answers._asked[0].rfind("No Script editor selected.", 0), 0u) << _answers._asked[0];

  // Both the folder and the script have a blank in their names, so a path passed without quotes
  // would not be found in the journal.
  std::string folder = _folder + "\\edit here";
  ::CreateDirectoryA(folder.c_str(), nullptr);
  std::string script = folder + "\\my script.qzvxs";
  std::string journal = _folder + "\\editJournal.txt";
  ::DeleteFileA(journal.c_str());
  ::SetEnvironmentVariableA("VX_COMMAND_JOURNAL", journal.c_str());
  std::string editor = BesideTestProgram("commandJournal.exe");
  GOptions->SetString(editor.c_str(), 1034, false);
  _answers._asked.clear();
  _answers.AnswerFileDialog(script.c_str());
  _driver.Command(ID_SCRIPT_EDIT);
  std::string started;
  // The editor runs as a program of its own and the command does not wait for it, so its journal
  // is read again and again until something is in it.
  _driver.PumpUntil([&] { return !(started = EditorTests::ReadFile(journal)).empty(); }, 10000);
  ::SetEnvironmentVariableA("VX_COMMAND_JOURNAL", nullptr);
  EXPECT_TRUE(_answers._asked.empty()) << _answers._asked[0];
  EXPECT_NE(started.find("\"" + script + "\""), std::string::npos) << started;
  EXPECT_NE(started.find("\n" + folder + "\n"), std::string::npos) << "the script's folder is the working folder: "
                                                                   << started;
  // The folder of the chosen script is kept in option 1027, with a backslash at its end.
  EXPECT_EQ(std::string(GOptions->GetString(1027)), folder + "\\");
}

TEST_F(ScriptRunEditorTest, AnExternalEntryRunsItsProgramWithQuotedPathsAndItsLogGoesWhereTheUserSaves)
{
  std::string journal = _folder + "\\externalJournal.txt";
  std::string saved = _folder + "\\saved output.log";
  // Leftovers of an earlier run have to go: the wait below takes the mere existence of the saved
  // file as the sign that the log was offered and stored.
  for (const std::string &file : {journal, saved}) ::DeleteFileA(file.c_str());
  ::SetEnvironmentVariableA("VX_COMMAND_JOURNAL", journal.c_str());
  std::string program = BesideTestProgram("commandJournal.exe");
  std::string folder = program.substr(0, program.rfind('\\'));
  ScriptMenuList items(1);
  items[0].name = "Outside";
  items[0].path = program;
  items[0].commandLine = "-x %1";
  items[0].outputPrompt = "Logs|*.log";
  // The menu command is CommandBase plus this number, which is how the command sent below reaches
  // the entry.
  items[0].id = 5;
  items[0].flags = ScriptMenuItem::External | ScriptMenuItem::LogOutput | ScriptMenuItem::LastInLevel;
  GMainFrame->GetScriptManager().Items() = items;
  GMainFrame->BuildScriptMenu();
  // Both answers are queued before the program starts, the No for message 438 and the file name
  // under which its log is saved.
  _answers.AnswerMessageBox(438, IDNO);
  _answers.AnswerFileDialog(saved.c_str());
  _driver.Command(ScriptMenu::CommandBase + 5);
  // The program runs on after the command: its log is offered once it has ended.
  EXPECT_TRUE(_driver.PumpUntil([&] { return ::GetFileAttributesA(saved.c_str()) != INVALID_FILE_ATTRIBUTES; }, 20000));
  ::SetEnvironmentVariableA("VX_COMMAND_JOURNAL", nullptr);
  std::string started = EditorTests::ReadFile(journal);
  std::string document = static_cast<const char *>(GDocument->GetPathName());
  // The expected start of the command line: the program in quotes, the option, the document in
  // quotes, and the opening quote of the log's path, whose name is not known beforehand.
  std::string prefix = "\"" + items[0].path + "\" -x \"" + document + "\" \"";
  EXPECT_EQ(started.rfind(prefix, 0), 0u) << started;
  EXPECT_NE(started.find(".tmp\"\n" + folder + "\n"), std::string::npos) << "the log last, the program's folder: "
                                                                        << started;
  // The first line of the journal is the command line, and the saved log has to hold just that
  // text, without the line break.
  EXPECT_EQ(EditorTests::ReadFile(saved), started.substr(0, started.find('\n'))) << "the log holds the output";

  // The console has the standard handles again.
  const char back[] = "console again\r\n";
  DWORD written = 0;
  // Writes through the standard output handle as it is now, so a handle still set to the log of
  // the ended program would keep the line from the console. The length leaves out the closing
  // zero.
  EXPECT_TRUE(::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), back, DWORD(sizeof back - 1), &written, nullptr));
  EXPECT_TRUE(_driver.PumpUntil(
      [&] { return GMainFrame->_console.GetText().find("console again") != std::string::npos; }, 2000));
}

TEST_F(ScriptRunEditorTest, InputBoxShowsTheTextAndTitleAndCancelGivesAnEmptyText)
{
  for (int answer : {IDCANCEL, IDOK})
  {
    SCOPED_TRACE(answer);
    bool seen = false;
    RunScript(Script("ask.qzvxs", "vxSetConfig [1017, vxInputBox [\"C:\\a.p3d\", true, \"T\"]]; -1"), [&](HWND) {
      // The input box is found by the title that the script gave it, a window apart from the run
      // window, so the step ignores its argument.
      HWND box = ::FindWindowExA(nullptr, nullptr, "#32770", "T");
      if (!box || seen) return;
      seen = true;
      EXPECT_EQ(EditorTests::WindowText(::GetDlgItem(box, IDC_INPUT_EDIT)), "C:\\a.p3d");
      EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(box, IDC_INPUT_BROWSE)));
      // The text is changed for OK only. On Cancel the box still holds C:\a.p3d, so the empty
      // result shows that the shown text is not returned.
      if (answer == IDOK) ::SetWindowTextA(::GetDlgItem(box, IDC_INPUT_EDIT), "C:\\b.p3d");
      ::PostMessageA(box, WM_COMMAND, WPARAM(answer), 0);
    });
    EXPECT_TRUE(seen);
    EXPECT_STREQ(GOptions->GetString(1017), answer == IDOK ? "C:\\b.p3d" : "");
  }
}

TEST_F(ScriptRunEditorTest, WithTheScriptDebuggerDebugIsOfferedAndCancelOffersItAgain)
{
  const char *stubs = std::getenv("VX_STUB_DLL_DIR");
  ASSERT_NE(stubs, nullptr) << "VX_STUB_DLL_DIR names the stand-ins' folder";
  // The debugger library is looked for under its own name in the DLL folder (option 1001).
  std::string folder = _folder + "\\debugger";
  ::CreateDirectoryA(folder.c_str(), nullptr);
  // The library is copied under the name the editor looks for; the option set next has to point to
  // its folder before the run starts.
  ASSERT_TRUE(::CopyFileA((std::string(stubs) + "\\debvane-stub.dll").c_str(), (folder + "\\Debvane.dll").c_str(), FALSE));
  GOptions->SetString(folder.c_str(), 1001, false);
  int32_t levels = Levels();
  int ticks = 0;
  bool pressed = false, cancelled = false;
  RunScript(Script("debugged.qzvxs", "addLevel this; while {true} do {_k = 0; while {_k < 9000} do {_k = _k + 1}}; 1"),
            [&](HWND window) {
              if (!window || cancelled || ++ticks < 4) return;
              HWND debug = ::GetDlgItem(window, IDOK);
              EXPECT_TRUE(::IsWindowEnabled(debug)) << "a debugger session offers Debug";
              ::SendMessageA(window, WM_COMMAND, IDOK, 0);
              // The press was sent, so the button's new state can be checked at once. The same
              // holds for the Cancel that follows.
              EXPECT_FALSE(::IsWindowEnabled(debug)) << "until the break is taken";
              pressed = true;
              ::SendMessageA(window, WM_COMMAND, IDCANCEL, 0);
              EXPECT_TRUE(::IsWindowEnabled(debug)) << "Cancel offers it again";
              cancelled = true;
            });
  EXPECT_TRUE(pressed);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(RunWindow(), nullptr);
  EXPECT_EQ(Levels(), levels);
}

namespace
{
// The stand-in debugger as the library of the runs (option 1001 names its folder), with
// its log and its settings for the test's length.
class DebuggerStandIn
{
public:
  // Puts the library in place and turns the settings into environment variables, so the object has
  // to be made before RunScript and live until the log has been read.
  DebuggerStandIn(const std::string &folder, std::vector<std::pair<const char *, std::string>> settings)
  {
    const char *stubs = std::getenv("VX_STUB_DLL_DIR");
    // The fatal form of the check returns from its function, which a constructor does not allow.
    // The run goes on after a failure, so a null folder is replaced by an empty text below.
    EXPECT_NE(stubs, nullptr) << "VX_STUB_DLL_DIR names the stand-ins' folder";
    std::string dlls = folder + "\\debugger";
    ::CreateDirectoryA(dlls.c_str(), nullptr);
    ::CopyFileA((std::string(stubs ? stubs : "") + "\\debvane-stub.dll").c_str(), (dlls + "\\Debvane.dll").c_str(),
                FALSE);
    GOptions->SetString(dlls.c_str(), 1001, false);
    _log = folder + "\\debvane.log";
    ::DeleteFileA(_log.c_str());
    settings.emplace_back("VX_DEBVANE_LOG", _log);
    for (auto &[name, value] : settings)
    {
      ::SetEnvironmentVariableA(name, value.c_str());
      // Only the pointers are kept, so the names have to outlive this object, as string literals
      // do.
      _names.push_back(name);
    }
  }
  ~DebuggerStandIn()
  {
    // A null value removes the variable, so that later tests do not find these settings.
    for (const char *name : _names) ::SetEnvironmentVariableA(name, nullptr);
  }
  std::string Log() const { return EditorTests::ReadFile(_log); }

private:
  std::string _log;
  std::vector<const char *> _names;
};
} // namespace

// "Debug" while the script waits for input: the debugger is shown the line of the next
// statement, then the assignment to a variable it watches (named in another case), and the
// run goes on to its end.
TEST_F(ScriptRunEditorTest, TheDebuggerStopsTheScriptAtItsLineAndSeesAWatchedVariable)
{
  DebuggerStandIn debugger(_folder, {{"VX_DEBVANE_WATCH", "_Count"}});
  CScriptConsoleBar &console = GMainFrame->_console;
  int32_t levels = Levels();
  std::string script = Script("stepped.qzvxs", "_l = getLine openStandardIO;\n_count = 5;\naddLevel this;\n1");
  int ticks = 0;
  bool pressed = false, typed = false;
  RunScript(script, [&](HWND window) {
    if (!window || typed || ++ticks < 3) return;
    if (!pressed)
    {
      ::SendMessageA(window, WM_COMMAND, IDOK, 0);
      pressed = true;
      // Returning here leaves a tick between the press of Debug and the typed line, which lets the
      // script go on.
      return;
    }
    TypeLine(console, "go on");
    typed = true;
  });
  ASSERT_TRUE(typed);
  std::string log = debugger.Log();
  EXPECT_NE(log.find("stop|" + script + "|2\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("watch|_count|5|2\r\n"), std::string::npos) << log;
  EXPECT_LT(log.find("stop|"), log.find("watch|")) << log;
  EXPECT_EQ(Levels(), levels + 1) << "the run went on to its end and was applied";
}

// Cancel while the debugger holds the script at a line: the debugger's answer to run on
// does not undo the Cancel, so the run ends and nothing is applied.
TEST_F(ScriptRunEditorTest, CancelWhileTheDebuggerHoldsTheScriptStillEndsTheRun)
{
  // The process number in the names keeps two test programs that run at the same time from using
  // each other's events.
  std::string hold = "vx_debvane_hold_" + std::to_string(::GetCurrentProcessId());
  // Both events stay set once signalled, so it does not matter whether one side begins to wait
  // before or after the other signals.
  HANDLE stopped = ::CreateEventA(nullptr, TRUE, FALSE, (hold + ".stopped").c_str());
  HANDLE go = ::CreateEventA(nullptr, TRUE, FALSE, (hold + ".go").c_str());
  ASSERT_TRUE(stopped && go);
  DebuggerStandIn debugger(_folder, {{"VX_DEBVANE_HOLD", hold}});
  int32_t levels = Levels();
  int32_t steps = GComInt->GetStepCount();
  struct Release
  {
    ScriptRunControl *control;
    HANDLE go;
  } release{nullptr, go};
  HANDLE helper = nullptr;
  _answers._asked.clear();
  RunScript(Script("held.qzvxs", "halt;\n_a = 1;\naddLevel this;\n1"), [&](HWND window) {
    // The wait of zero only looks whether the debugger has stopped the script, so the message loop
    // is not held up. The helper's handle also serves as the mark that this was done once.
    if (!window || helper || ::WaitForSingleObject(stopped, 0) != WAIT_OBJECT_0) return;
    // Gives the dialog object that already belongs to the window, or null if there is none, and
    // makes no temporary one. The run's control is taken from it for the helper thread.
    auto *dialog = static_cast<DlgRunScript *>(CWnd::FromHandlePermanent(window));
    ASSERT_NE(dialog, nullptr);
    release.control = dialog->_control;
    // The debugger lets the script go on only once Cancel has asked it to stop.
    helper = ::CreateThread(nullptr, 0, [](void *p) -> DWORD {
      auto *r = static_cast<Release *>(p);
      // Looks every 10 ms for up to 3000 times, about 30 seconds, and then lets the script go in
      // any case. A thread of its own is needed because the Cancel sent from this one does not
      // return while it waits for the script.
      for (int i = 0; i < 3000 && r->control->GetRunMode() != ScriptDebuggerBase::ModeAbort; ++i) ::Sleep(10);
      ::SetEvent(r->go);
      return 0;
    }, &release, 0, nullptr);
    ::SendMessageA(window, WM_COMMAND, IDCANCEL, 0);
  });
  ASSERT_NE(helper, nullptr) << "the debugger stopped the script after halt";
  ::WaitForSingleObject(helper, 30000);
  ::CloseHandle(helper);
  EXPECT_NE(debugger.Log().find("stop|"), std::string::npos);
  // No question about a script that does not answer came up, so the release after the Cancel was
  // in time.
  EXPECT_TRUE(_answers._asked.empty()) << "the script ended within Cancel's wait";
  EXPECT_EQ(RunWindow(), nullptr);
  EXPECT_EQ(Levels(), levels);
  EXPECT_EQ(GComInt->GetStepCount(), steps);
  ::CloseHandle(stopped);
  ::CloseHandle(go);
}

TEST_F(ScriptRunEditorTest, UnlockConsoleShowsTheConsoleAndAFloatingConsoleAloneTakesInput)
{
  CScriptConsoleBar &console = GMainFrame->_console;
  bool checked = false;
  // The script prints nothing before it waits, so the console is still hidden and only the Unlock
  // button can be what shows it.
  RunScript(Script("waitDocked.qzvxs", "_l = getLine openStandardIO; -1"), [&](HWND window) {
    if (!window || checked) return;
    EXPECT_FALSE(console.IsWindowVisible());
    ::SendMessageA(window, WM_COMMAND, DlgRunScript::UnlockConsoleId, 0);
    EXPECT_TRUE(console.IsWindowVisible()) << "Unlock console shows it";
    EXPECT_TRUE(::IsWindowEnabled(console.GetEdit()));
    EXPECT_FALSE(::IsWindowEnabled(GMainFrame->_bars._history._hWnd));
    TypeLine(console, "done");
    checked = true;
  });
  EXPECT_TRUE(checked);

  POINT at{200, 200};
  GMainFrame->FloatControlBar(&console, at);
  _driver.Pump();
  ASSERT_TRUE(console.IsFloating());
  HWND floating = ::GetAncestor(console._hWnd, GA_ROOT);
  // Floating gives the console a top-level window of its own, which can take input while the frame
  // is disabled.
  ASSERT_NE(floating, GMainFrame->_hWnd);
  checked = false;
  RunScript(Script("waitFloating.qzvxs", "_l = getLine openStandardIO; -1"), [&](HWND window) {
    if (!window || checked) return;
    EXPECT_TRUE(::IsWindowEnabled(floating)) << "the floating console's window takes input";
    // The frame as a whole can be disabled here, unlike with a docked console, which could take no
    // input inside a disabled frame.
    EXPECT_FALSE(::IsWindowEnabled(GMainFrame->_hWnd)) << "the rest waits for the run";
    TypeLine(console, "done");
    checked = true;
  });
  EXPECT_TRUE(checked);
  EXPECT_TRUE(::IsWindowEnabled(GMainFrame->_hWnd));
}
