// Macros under Wine: clicks recorded on an editor dialog and played back into it after it
// moved, a macro saved and loaded through the Automation menu, Shift+Esc stopping a
// playback, a target in another program refused, and the repeated playback per level
// with its stop and the quit it hands on.
#include "base/tests/support/testFiles.hpp"
#include "document/commands/comInt.hpp"
#include "document/doc/morphek2Doc.hpp"
#include "model/lodObject.hpp"
#include "model/objectData.hpp"

#include "shell/app/macroRecordPlayback.hpp"
#include "shell/app/morphek2App.hpp"
#include "shell/frame/mainFrame.hpp"
#include "shell/res/resource.h"
#include "shell/tests/editorFixture.hpp"
#include "shell/tests/editorTestSupport.hpp"

#include "classlib/testDriver.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using EditorTests::SetKey;
using EditorTests::WindowsPath;

// Absolute input is measured in 65535 steps across the screen, not in pixels: on a screen 1024
// wide, x = 512 becomes 512 * 65535 / 1024 = 32767. The division truncates, so the pointer may
// land a pixel off. The move is sent together with the button flags, so a press happens at the
// given point; buttons = 0 gives a plain move.
void SendMouse(POINT screen, DWORD buttons)
{
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dx = LONG(int64_t(screen.x) * 65535 / ::GetSystemMetrics(SM_CXSCREEN));
  input.mi.dy = LONG(int64_t(screen.y) * 65535 / ::GetSystemMetrics(SM_CYSCREEN));
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttons;
  ::SendInput(1, &input, sizeof input);
}

// A mouse move over the frame's client, found through the frame.
MacroEvent FrameMove(int32_t x, int32_t y, bool first)
{
  MacroEvent e;
  e.kind = MacroEvent::Mouse;
  e.isMainFrame = true;
  e.path = "T";
  // Only the first event of a run names its target; those after it go to the same window.
  e.hwndChange = first;
  e.x = x, e.y = y;
  e.message = WM_MOUSEMOVE;
  return e;
}

// Walks the whole command history, so the result includes the actions of earlier runs, and a test
// that plays more than once compares it with a count taken before. IsActionMarker has to be tested
// first, as it is what makes the cast to CIBeginAction valid.
int32_t CountActions(const char *name)
{
  int32_t n = 0;
  for (const CICommand *c = GComInt->FirstCommand(); c; c = c->Next())
    if (c->IsActionMarker() && static_cast<const CIBeginAction *>(c)->GetName() == name)
      ++n;
  return n;
}

// Allows one pixel each way, because absolute mouse input is scaled to 65535 steps and back with
// truncation.
bool Near(POINT a, POINT b) { return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1; }
} // namespace

// Starts the editor frame for each test and gives access to its macro recorder, whose event list
// the tests may fill directly. Playback is stepped in one of two ways: PlayToEnd advances the
// manual clock by hand, while tests of commands that wait for messages themselves switch
// GTimerClock to the system's clock first.
class MacroTest : public EditorFrameTest
{
protected:
  CMainFrame *_frame = nullptr;

  void SetUp() override
  {
    EditorFrameTest::SetUp();
    _frame = &Start();
    ::SetForegroundWindow(_frame->_hWnd);
    _driver.Pump();
  }
  // Playback is stopped only while the frame is still the live one, since a test may have closed
  // it. Escape may still be down from the Shift+Esc test; it is released here because TearDown
  // also runs after a failed assertion.
  void TearDown() override
  {
    if (_frame && GMainFrame == _frame)
      _frame->_macro.StopPlayback();
    SetKey(VK_ESCAPE, false);
    EditorFrameTest::TearDown();
  }
  CMacroRecordPlayback &Macro() { return _frame->_macro; }
  // A saved model of two levels and a macro of many moves over the frame, played on the
  // system's clock (the repeated playback waits for messages, which its timer sends).
  void LongMacroOverTwoLevels(int events)
  {
    GTimerClock = SystemTimerClock();
    GDocument->GetModel()->AddLevel(ObjectData(), 2);
    // Adding a level leaves the model dirty, and the repeat commands ask before they run on an
    // unsaved model. Clearing the mark lets them start without that question.
    GDocument->GetModel()->ClearDirty();
    // The x coordinate cycles from 40 to 139, so event 150 is at x = 90. Only event 0 names the
    // target.
    for (int i = 0; i < events; ++i)
      Macro()._events.push_back(FrameMove(40 + i % 100, 50, i == 0));
  }
  // Steps the playback by the manual clock until it ends.
  bool PlayToEnd(DWORD timeoutMs = 10000)
  {
    // The limit is in real time, although the playback runs on the manual clock. The unsigned
    // subtraction stays right when the tick count wraps. The result is true for a playback that
    // broke off early too, so callers check GetPlayPosition as well.
    DWORD start = ::GetTickCount();
    while (Macro().IsPlaying() && ::GetTickCount() - start < timeoutMs)
    {
      _clock.Advance(5);
      _driver.PumpUntil([this] { return !Macro().IsPlaying(); }, 20);
    }
    return !Macro().IsPlaying();
  }
};

TEST_F(MacroTest, ClicksOnADialogPlayBackIntoItAfterItMovedAndTheMacroIsSavedAndLoaded)
{
  _driver.Command(ID_MODE_PAINT_VERTICES);
  CPaintSelColorDlg &dialog = _frame->_paintSelColorDlg;
  ASSERT_NE(dialog._hWnd, nullptr);
  ::SetWindowPos(dialog._hWnd, HWND_TOP, 120, 140, 0, 0, SWP_NOSIZE);
  ::SetForegroundWindow(dialog._hWnd);
  _driver.Pump();
  HWND slider = dialog._weightSlider._hWnd;
  RECT client;
  ::GetClientRect(slider, &client);
  // Leaves 5 pixels out at each end of the slider and takes 3/10 of the rest: a width of 110 gives
  // 5 + 100 * 3 / 10 = 35, which stands for a weight of 0.3.
  POINT at = {5 + (client.right - 10) * 3 / 10, client.bottom / 2};
  ::ClientToScreen(slider, &at);

  EXPECT_FALSE(Macro().CanPlay());
  // The same command starts and ends a recording; the second call below stops it.
  _frame->OnRecordMacro();
  ASSERT_TRUE(Macro().IsRecording());
  SendMouse(at, 0);
  SendMouse(at, MOUSEEVENTF_LEFTDOWN);
  SendMouse(at, MOUSEEVENTF_LEFTUP);
  // Input travels through the system's queue, so the test waits for the click to take effect
  // before it ends the recording.
  ASSERT_TRUE(_driver.PumpUntil([&] { return std::fabs(_frame->_paintWeight - 0.3f) < 0.02f; }, 3000))
      << "the recorded click reached the slider: " << _frame->_paintWeight;
  // The condition is never true, so this just runs messages for the whole time and lets the
  // release be recorded too.
  _driver.PumpUntil([] { return false; }, 100);
  _frame->OnRecordMacro();
  EXPECT_FALSE(Macro().IsRecording());
  // A press and a release on the slider, found by its control id.
  int presses = 0;
  // The press has to be described by control id and dialog title, not only by position, or the
  // playback could not find the slider once the dialog has moved.
  for (const MacroEvent &e : Macro()._events)
    if (e.message == WM_LBUTTONDOWN)
    {
      ++presses;
      EXPECT_EQ(e.control, IDC_PAINT_WEIGHT);
      EXPECT_EQ(e.topName, "Paint Selection Color");
      EXPECT_EQ(e.buttons & MK_LBUTTON, MK_LBUTTON);
    }
  EXPECT_EQ(presses, 1);
  EXPECT_TRUE(Macro().CanPlay());

  // Saved and loaded again through the menu.
  std::string path = WindowsPath(TempFileName("clicks.mvx"));
  // Answers are set up before the command is sent, because the file dialog and the message box
  // open while it runs.
  _answers.AnswerFileDialog(path.c_str());
  _answers.AnswerMessageBox(469, IDOK);
  _driver.Command(ID_MACRO_SAVE);
  ASSERT_EQ(_answers._asked.size(), 1u);
  EXPECT_EQ(_answers._asked.back(), "Macro has been successfully saved.");
  size_t recorded = Macro()._events.size();
  std::string broken = WindowsPath(TempFileName("broken.mvx"));
  WriteWholeFile(TempFileName("broken.mvx"), "class Morphek2Macro { class _000000 { type=\"Pad\"; }; };");
  _answers.AnswerFileDialog(broken.c_str());
  _driver.Command(ID_MACRO_LOAD);
  EXPECT_EQ(_answers._asked.back(), "Macro cannot be loaded. Load error.");
  EXPECT_EQ(Macro()._events.size(), recorded) << "a bad file keeps the macro";
  // The list is emptied so that the events counted after the load can only come from the file.
  Macro()._events.clear();
  _answers.AnswerFileDialog(path.c_str());
  _driver.Command(ID_MACRO_LOAD);
  EXPECT_EQ(_answers._asked.back(), "Macro has been successfully loaded.");
  ASSERT_EQ(Macro()._events.size(), recorded);
  // Cancelling a dialog does nothing.
  _answers.AnswerFileDialog("");
  _driver.Command(ID_MACRO_LOAD);
  // The three boxes are those of the save, the failed load and the good load; the cancelled dialog
  // adds none.
  EXPECT_EQ(_answers._asked.size(), 3u);

  // The dialog moves, the weight goes back; the macro finds the slider again.
  ::SetWindowPos(dialog._hWnd, HWND_TOP, 420, 300, 0, 0, SWP_NOSIZE);
  // Both the slider and the frame's weight go to 1, so a weight of 0.3 afterwards can only come
  // from the playback.
  dialog._weightSlider.SetValue(1);
  _frame->_paintWeight = 1;
  ::SetCursorPos(3, 4);
  _driver.Pump();
  _driver.Command(ID_MACRO_ONCE);
  ASSERT_TRUE(Macro().IsPlaying());
  EXPECT_FALSE(Macro().CanPlay());
  ASSERT_TRUE(PlayToEnd());
  EXPECT_EQ(Macro().GetPlayPosition(), int32_t(recorded)) << "played to its end";
  // The playback can be over while its last input is still in the queue, so the weight is waited
  // for.
  EXPECT_TRUE(_driver.PumpUntil([&] { return std::fabs(_frame->_paintWeight - 0.3f) < 0.02f; }, 3000))
      << "the same result: " << _frame->_paintWeight;
  POINT cursor;
  ::GetCursorPos(&cursor);
  EXPECT_TRUE(Near(cursor, POINT{3, 4})) << "the cursor is put back: " << cursor.x << ", " << cursor.y;
}

TEST_F(MacroTest, ShiftEscStopsPlaybackPutsTheCursorBackAndReleasesTheKeys)
{
  MacroEvent key;
  key.kind = MacroEvent::Keyboard;
  key.x = 'Q';
  key.y = 0x00100001; // a press, repeat 1, scan code 0x10
  Macro()._events.push_back(key);
  // The moves keep the playback from running out, so only the key combination can end it.
  for (int i = 0; i < 50; ++i)
    Macro()._events.push_back(FrameMove(100 + i, 100, i == 0));
  ::SetCursorPos(7, 9);
  _driver.Pump();
  _frame->OnPlayMacroOnce();
  ASSERT_TRUE(Macro().IsPlaying());
  // The manual clock is not advanced in this test, so these direct calls alone move the playback:
  // the first step presses Q, the second plays the first move.
  Macro().Step();
  Macro().Step();
  EXPECT_TRUE(_driver.PumpUntil([] { return ::GetAsyncKeyState('Q') < 0; }, 2000)) << "the macro holds Q";
  EXPECT_TRUE(Macro().IsPlaying());
  SetKey(VK_SHIFT, true);
  SetKey(VK_ESCAPE, true);
  // The keys are checked before the next event is played, so the position stays at 2 and the third
  // event is not sent.
  Macro().Step();
  EXPECT_FALSE(Macro().IsPlaying());
  EXPECT_EQ(Macro().GetPlayPosition(), 2);
  // The macro holds no release of Q, so the key can only come up because the stop releases it.
  EXPECT_TRUE(_driver.PumpUntil([] { return ::GetAsyncKeyState('Q') >= 0; }, 2000)) << "Q is released";
  POINT cursor;
  ::GetCursorPos(&cursor);
  EXPECT_TRUE(Near(cursor, POINT{7, 9})) << cursor.x << ", " << cursor.y;
  EXPECT_EQ(_clock.GetTimerCount(), 1u) << "only the frame's tick is left";
}

TEST_F(MacroTest, ATargetInAnotherProgramIsNeverClickedAndStopsPlayback)
{
  char module[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, module, MAX_PATH);
  std::string program = module;
  // The helper program is expected in the folder of the test program. If the path held no
  // backslash, rfind would give npos, npos + 1 wraps to 0, and the bare file name would be left.
  program = program.substr(0, program.rfind('\\') + 1) + "macroTarget.exe";
  std::string log = WindowsPath(TempFileName("clicks.txt"));
  // Both paths are quoted, since either may contain spaces.
  std::string command = "\"" + program + "\" \"" + log + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  HWND other = nullptr;
  ASSERT_TRUE(_driver.PumpUntil([&] { return (other = ::FindWindowA("VxMacroTarget", "Macro target")) != nullptr; }));
  // The editor stays in front: only the target decides.
  _driver.PumpUntil([] { return false; }, 200);
  ::SetForegroundWindow(_frame->_hWnd);
  ASSERT_TRUE(_driver.PumpUntil([&] { return ::GetForegroundWindow() == _frame->_hWnd; }));
  RECT rect;
  ::GetWindowRect(other, &rect);
  POINT centre = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};

  // A click whose description names the other program's window.
  MacroEvent click;
  // The description is true in every part: the window exists, with this class and title, at this
  // point. Only its belonging to another process can be the ground for refusing it.
  click.kind = MacroEvent::Mouse;
  click.hwndChange = true;
  click.path = "T";
  click.topName = "Macro target";
  click.topClass = "VxMacroTarget";
  click.screenPoint[0] = centre.x, click.screenPoint[1] = centre.y;
  click.x = 40, click.y = 40;
  click.buttons = MK_LBUTTON;
  click.message = WM_LBUTTONDOWN;
  MacroEvent release = click;
  release.hwndChange = false;
  release.buttons = 0;
  release.message = WM_LBUTTONUP;
  // And a click on the frame at a point the other window covers.
  POINT covered = centre;
  ::ScreenToClient(_frame->_hWnd, &covered);
  // Here the target itself is the editor's frame, but the other window is topmost at that point,
  // so real input sent there would land in the other program.
  MacroEvent frameClick = FrameMove(covered.x, covered.y, true);
  frameClick.buttons = MK_LBUTTON;
  frameClick.message = WM_LBUTTONDOWN;

  for (const std::vector<MacroEvent> &events : {std::vector<MacroEvent>{click, release}, std::vector<MacroEvent>{frameClick}})
  {
    Macro()._events = events;
    _answers._asked.clear();
    ::SetCursorPos(11, 12);
    ::SetForegroundWindow(_frame->_hWnd);
    ASSERT_TRUE(_driver.PumpUntil([&] { return ::GetForegroundWindow() == _frame->_hWnd; }));
    _frame->OnPlayMacroOnce();
    ASSERT_TRUE(PlayToEnd());
    ASSERT_EQ(_answers._asked.size(), 1u);
    EXPECT_EQ(_answers._asked[0], "Invalid macro record. Target windows has not been found");
    // The refused event is counted, so the position is 1. In the first macro this also shows that
    // the release after the click was not played.
    EXPECT_EQ(Macro().GetPlayPosition(), 1);
    POINT cursor;
    ::GetCursorPos(&cursor);
    EXPECT_TRUE(Near(cursor, POINT{11, 12}));
  }
  // Gives a stray click time to arrive and be logged before the log is read.
  _driver.PumpUntil([] { return false; }, 300);
  // The other program creates its log on the first click, so with no click there is no file, and
  // the read has to give an empty text.
  EXPECT_EQ(EditorTests::ReadFile(TempFileName("clicks.txt")), "") << "nothing reached the other program";
  ::PostMessageA(other, WM_CLOSE, 0, 0);
  // The window is asked to close first; the process is ended by force only if it is still running
  // after three seconds.
  if (::WaitForSingleObject(process.hProcess, 3000) != WAIT_OBJECT_0)
    ::TerminateProcess(process.hProcess, 1);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
}

TEST_F(MacroTest, ForEachLodPlaysOncePerLevelEachInItsOwnActionAndAStopEndsIt)
{
  // The playback timer must wake the loop that waits for messages.
  GTimerClock = SystemTimerClock();
  LODObject &model = *GDocument->GetModel();
  model.AddLevel(ObjectData(), 20000);
  model.AddLevel(ObjectData(), 1e13f);
  ASSERT_EQ(model.NLevels(), 3);
  // The levels were added without a command, which leaves the model dirty and makes the repeat
  // commands ask box 471.
  ASSERT_TRUE(model.IsDirty());
  // The history starts from this model, as after loading it.
  GComInt->Reset(&model);
  Macro()._events = {FrameMove(50, 60, true), FrameMove(51, 60, false)};

  // The unsaved model is asked about; No does nothing.
  _answers.AnswerMessageBox(471, IDNO);
  _driver.Command(ID_MACRO_EACH_LOD);
  EXPECT_EQ(CountActions("Macro Action At LOD"), 0);
  _answers.AnswerMessageBox(471, IDYES);
  // The command returns only when the playback has run on all levels, so the results can be
  // checked right after it.
  _driver.Command(ID_MACRO_EACH_LOD);
  EXPECT_EQ(CountActions("Macro Action At LOD"), 3);
  EXPECT_EQ(model.ActiveIndex(), 2);
  EXPECT_FALSE(Macro().IsPlaying());
  EXPECT_EQ(Macro().GetPlayPosition(), 2);
  // Each step is undone on its own.
  ASSERT_EQ(GComInt->Undo(), 0);
  EXPECT_EQ(model.ActiveIndex(), 1);

  // The edit levels only.
  _answers.AnswerMessageBox(471, IDYES);
  _driver.Command(ID_MACRO_EACH_EDIT_LOD);
  // The level at 1e13 is not an edit level, so the run has to end on index 1, the level at 20000.
  EXPECT_EQ(model.ActiveIndex(), 1);

  // Once per animation phase of the active level.
  ObjectData &level = *model.Active();
  for (float time : {0.0f, 1.0f})
  {
    AnimationPhase phase(&level);
    phase.SetTime(time);
    phase.SetFromPoints();
    ASSERT_TRUE(level.AddAnimation(phase));
  }
  _answers.AnswerMessageBox(471, IDYES);
  _driver.Command(ID_MACRO_EACH_ANIMATION);
  // One action for each of the two phases; the run ends on the second, index 1.
  EXPECT_EQ(CountActions("Macro change animation"), 2);
  EXPECT_EQ(level.CurrentAnimation(), 1);

  // A playback stopped before its end (a click without a target) ends the command after
  // its first level.
  MacroEvent lost = FrameMove(5, 5, true);
  lost.isMainFrame = false;
  lost.topClass = "NoSuchWindowClass";
  lost.screenPoint[0] = lost.screenPoint[1] = -30000;
  lost.buttons = MK_LBUTTON;
  lost.message = WM_LBUTTONDOWN;
  Macro()._events = {lost, FrameMove(5, 5, true)};
  // The history still holds actions of the earlier run, so only the difference counts: 1 instead
  // of one for each of the three levels.
  int32_t before = CountActions("Macro Action At LOD");
  _answers.AnswerMessageBox(471, IDYES);
  _driver.Command(ID_MACRO_EACH_LOD);
  EXPECT_EQ(CountActions("Macro Action At LOD") - before, 1);
  EXPECT_EQ(_answers._asked.back(), "Invalid macro record. Target windows has not been found");
}

namespace
{
// A timer without a window is delivered by whichever message loop is running, here the one inside
// the repeated playback. It removes itself first, so the quit is posted once.
void CALLBACK QuitSoon(HWND, UINT, UINT_PTR id, DWORD)
{
  ::KillTimer(nullptr, id);
  ::PostQuitMessage(9);
}
} // namespace

TEST_F(MacroTest, AQuitDuringRepeatedPlaybackEndsItAndReachesTheLoop)
{
  // With 2000 events the first level is still playing when the timer fires after 60 ms.
  LongMacroOverTwoLevels(2000);
  ::SetTimer(nullptr, 0, 60, &QuitSoon);
  // Posted rather than run directly, so that the command executes inside Pump, the loop the quit
  // has to come back to. WM_QUIT is taken from the queue once, so the inner loop that receives it
  // must hand it on.
  _frame->PostMessage(WM_COMMAND, ID_MACRO_EACH_LOD);
  EXPECT_FALSE(_driver.Pump()) << "the quit comes back to the loop";
  EXPECT_TRUE(_frame->_quitDuringPlayback);
  EXPECT_FALSE(Macro().IsPlaying());
  EXPECT_LT(Macro().GetPlayPosition(), 2000);
  // The second level was not begun.
  EXPECT_EQ(CountActions("Macro Action At LOD"), 1);
}

namespace
{
// A timer procedure gets no argument of the test's own, so the window to close is passed through
// this global.
HWND GFrameToClose = nullptr;

// Posts WM_CLOSE rather than destroying the window, so the editor closes the way it does for a
// user, question about unsaved changes included.
void CALLBACK CloseSoon(HWND, UINT, UINT_PTR id, DWORD)
{
  ::KillTimer(nullptr, id);
  ::PostMessageA(GFrameToClose, WM_CLOSE, 0, 0);
}
} // namespace

TEST_F(MacroTest, ClosingTheEditorDuringRepeatedPlaybackEndsItSafely)
{
  LongMacroOverTwoLevels(500);
  GFrameToClose = _frame->_hWnd;
  // The switch of the level changed the model: its changes are dropped.
  _answers.AnswerMessageBox("Object \"Untitled\" is not saved. Save now?", IDNO);
  ::SetTimer(nullptr, 0, 60, &CloseSoon);
  _frame->PostMessage(WM_COMMAND, ID_MACRO_EACH_LOD);
  _driver.Pump();
  EXPECT_EQ(GMainFrame, nullptr) << "the frame is gone, and its playback with it";
  EXPECT_FALSE(::IsWindow(GFrameToClose));
  // The frame no longer exists, so the fixture must not keep a pointer to it for TearDown.
  _frame = nullptr;
}

// A menu command chosen with the mouse while recording plays back as that command: the
// press on the menu bar is recorded with its button, so the popup opens again, and the
// click on its item finds the same place.
TEST_F(MacroTest, AMenuCommandChosenWithTheMouseIsPlayedBack)
{
  theApp._pendingFile = WindowsPath(TestDataPath("models/cube.p3d")).c_str();
  // The frame's tick opens the pending file, and it comes only when the manual clock is advanced.
  _clock.Advance(1000);
  _driver.Pump();
  ASSERT_NE(GDocument->GetModel(), nullptr);
  // An open menu runs a message loop of its own, where no test code could advance the manual
  // clock, so the playback needs the system's timer.
  GTimerClock = SystemTimerClock();
  HMENU bar = ::GetMenu(_frame->_hWnd);
  int selectionAt = -1;
  for (int i = 0; i < ::GetMenuItemCount(bar); ++i)
  {
    char text[64] = {};
    ::GetMenuStringA(bar, UINT(i), text, sizeof text, MF_BYPOSITION);
    if (std::string(text) == "Se&lection")
      selectionAt = i;
  }
  ASSERT_GE(selectionAt, 0);
  HMENU selection = ::GetSubMenu(bar, selectionAt);
  // The item is found by its command id, so its place in the menu may change without breaking the
  // test.
  int deselectAt = -1;
  for (int i = 0; i < ::GetMenuItemCount(selection); ++i)
    if (::GetMenuItemID(selection, i) == ID_SELECTION_DESELECT)
      deselectAt = i;
  ASSERT_GE(deselectAt, 0);
  auto centre = [](const RECT &r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
  // Selection > Deselect with the mouse: the bar's item, then the popup's once it is up.
  auto chooseDeselect = [&] {
    RECT item = {};
    ASSERT_TRUE(::GetMenuItemRect(_frame->_hWnd, bar, UINT(selectionAt), &item));
    bool clicked = false;
    // The step is set up before the bar is clicked, because the menu's own loop takes over after
    // that. It returns false, to be tried again, until the popup is visible and its item has a
    // place on the screen.
    EditorTests::WhenUp([&] {
      // #32768 is the window class the system gives to popup menus.
      HWND popup = ::FindWindowA("#32768", nullptr);
      RECT entry = {};
      if (!popup || !::IsWindowVisible(popup) || !::GetMenuItemRect(nullptr, selection, UINT(deselectAt), &entry))
        return false;
      POINT at = centre(entry);
      SendMouse(at, 0);
      SendMouse(at, MOUSEEVENTF_LEFTDOWN);
      SendMouse(at, MOUSEEVENTF_LEFTUP);
      clicked = true;
      return true;
    });
    POINT at = centre(item);
    SendMouse(at, 0);
    SendMouse(at, MOUSEEVENTF_LEFTDOWN);
    SendMouse(at, MOUSEEVENTF_LEFTUP);
    int32_t before = CountActions("Deselect");
    EXPECT_TRUE(_driver.PumpUntil([&] { return CountActions("Deselect") > before; }, 8000)) << "clicked: " << clicked;
    // The step refers to local variables of this lambda, so it must not stay registered after the
    // return, even if the popup never came up.
    EditorTests::ForgetStep();
  };
  // Something has to be selected, or Deselect would have no visible effect.
  _driver.Command(ID_EDIT_SELECT_ALL);
  ASSERT_FALSE(GDocument->GetModel()->Active()->GetSelection()->IsEmpty());
  _frame->OnRecordMacro();
  ASSERT_TRUE(Macro().IsRecording());
  chooseDeselect();
  _driver.PumpUntil([] { return false; }, 200);
  _frame->OnRecordMacro();
  ASSERT_FALSE(Macro().IsRecording());
  ASSERT_TRUE(GDocument->GetModel()->Active()->GetSelection()->IsEmpty());
  bool barPressed = false;
  // The menu bar is outside the client area, so the press on it arrives as WM_NCLBUTTONDOWN. That
  // message carries a hit-test code where a client click has its button state, so the recorder has
  // to get the button in another way.
  for (const MacroEvent &e : Macro()._events)
    if (e.message == WM_NCLBUTTONDOWN)
      barPressed = (e.buttons & MK_LBUTTON) != 0;
  EXPECT_TRUE(barPressed) << "the press on the menu bar holds the left button";

  _driver.Command(ID_EDIT_SELECT_ALL);
  ASSERT_FALSE(GDocument->GetModel()->Active()->GetSelection()->IsEmpty());
  int32_t before = CountActions("Deselect");
  size_t asked = _answers._asked.size();
  _driver.Command(ID_MACRO_ONCE);
  ASSERT_TRUE(Macro().IsPlaying());
  EXPECT_TRUE(_driver.PumpUntil([&] { return !Macro().IsPlaying(); }, 20000));
  // The command chosen by the last click may arrive after the playback has ended.
  _driver.PumpUntil([&] { return CountActions("Deselect") > before; }, 3000);
  EXPECT_EQ(CountActions("Deselect"), before + 1) << "the played macro deselects";
  EXPECT_TRUE(GDocument->GetModel()->Active()->GetSelection()->IsEmpty());
  EXPECT_EQ(_answers._asked.size(), asked) << "nothing else was asked: " << (asked < _answers._asked.size() ? _answers._asked.back() : "");
  // No popup may be left open once the macro has run.
  EXPECT_EQ(::FindWindowA("#32768", nullptr) && ::IsWindowVisible(::FindWindowA("#32768", nullptr)), false);
}
