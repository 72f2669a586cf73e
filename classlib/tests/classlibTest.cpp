// The class library driven through its sample application under Wine: routing order,
// menu and tool-bar update, the enabled guard, timers, hot keys, profile settings, a
// modeless dialog on a worker thread, scripted message boxes and the window procedure's
// exception barrier.
#include "classlib/testDriver.hpp"
#include "classlib/testSeams.hpp"
#include "classlib/resources.hpp"
#include "classlib/tests/sampleFixture.hpp"
#include "classlib/tests/sampleResource.h"
#include "base/tests/support/regQuery.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
struct RouteCase
{
  UINT id;
  std::vector<std::string> route;
};

TEST_F(ClassLibTest, CommandsRouteToViewThenDocumentThenFrameThenApplication)
{
  const RouteCase cases[] = {
    {ID_ROUTE_ALL, {"view"}},
    {ID_ROUTE_DOC, {"document"}},
    {ID_ROUTE_FRAME, {"frame"}},
    {ID_ROUTE_APP, {"application"}},
    // An extended handler that declines lets the command go on to the next target.
    {ID_ROUTE_DECLINED, {"view declined", "document"}},
  };
  for (const RouteCase &c : cases)
  {
    GSample.route.clear();
    _driver.Command(c.id);
    EXPECT_EQ(GSample.route, c.route) << "command " << c.id;
  }
}

TEST_F(ClassLibTest, FrameOverrideDivertsEveryCommandAndBarsTakeTheirOwnPopupCommands)
{
  GSample.divertCommands = true;
  _driver.Command(ID_ROUTE_ALL);
  _driver.Command(ID_ROUTE_APP);
  EXPECT_TRUE(GSample.route.empty());
  EXPECT_EQ(GSample.diverted, std::vector<UINT>({ID_ROUTE_ALL, ID_ROUTE_APP}));
  GSample.divertCommands = false;

  // A popup owned by a bar sends its command to the bar, which handles it itself.
  Frame()._bar.PostMessage(WM_COMMAND, IDC_BAR_HANDLED, 0);
  _driver.Pump();
  EXPECT_EQ(GSample.barClicks, 1);
}

TEST_F(ClassLibTest, ControlNotificationsReachTheirEntries)
{
  HWND control = Frame()._toolBar;
  Frame().SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SAMPLE_LIST, CBN_SELCHANGE), LPARAM(control));
  // Another code of the same control has no entry.
  Frame().SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SAMPLE_LIST, CBN_DROPDOWN), LPARAM(control));
  NMHDR header = {control, IDC_SAMPLE_LIST, UINT(NM_CLICK)};
  EXPECT_EQ(Frame().SendMessage(WM_NOTIFY, IDC_SAMPLE_LIST, LPARAM(&header)), 5);
  header.idFrom = IDC_SAMPLE_LIST + 1;
  EXPECT_EQ(Frame().SendMessage(WM_NOTIFY, IDC_SAMPLE_LIST + 1, LPARAM(&header)), 0);
  EXPECT_EQ(GSample.notifications, std::vector<std::string>({"selection changed", "clicked 1300"}));
}

TEST_F(ClassLibTest, MenuItemsShowTheirUpdateStateWhenThePopupOpens)
{
  HMENU popup = Popup(2);
  ASSERT_NE(popup, nullptr);
  GSample.radio = ID_RADIO_FIRST + 1;
  Frame().SendMessage(WM_INITMENUPOPUP, WPARAM(popup), MAKELPARAM(0, FALSE));
  auto state = [popup](UINT id) { return ::GetMenuState(popup, id, MF_BYCOMMAND); };
  EXPECT_FALSE(state(ID_ENABLED_CMD) & MF_GRAYED) << "a handled command without update handler stays enabled";
  EXPECT_TRUE(state(ID_NO_HANDLER) & MF_GRAYED) << "a command nobody handles is greyed";
  EXPECT_TRUE(state(ID_DISABLED_CMD) & MF_GRAYED) << "the update handler disabled it";
  EXPECT_TRUE(state(ID_CHECKED_CMD) & MF_CHECKED);
  EXPECT_FALSE(state(ID_RADIO_FIRST) & MF_CHECKED);
  EXPECT_TRUE(state(ID_RADIO_FIRST + 1) & MF_CHECKED);
  EXPECT_FALSE(state(ID_RADIO_LAST) & MF_CHECKED);

  GSample.checked = false;
  GSample.disableCommand = false;
  Frame().SendMessage(WM_INITMENUPOPUP, WPARAM(popup), MAKELPARAM(0, FALSE));
  EXPECT_FALSE(state(ID_CHECKED_CMD) & MF_CHECKED);
  EXPECT_FALSE(state(ID_DISABLED_CMD) & MF_GRAYED);
}

TEST_F(ClassLibTest, AcceleratorOfADisabledCommandDoesNotRunIt)
{
  _driver.Key(Frame()._view->_hWnd, VK_F5);
  EXPECT_EQ(GSample.enabledRuns, 1);
  // F6 is also on the menu, F7 only in the accelerator table: the guard drops both.
  _driver.Key(Frame()._view->_hWnd, VK_F6);
  _driver.Key(Frame()._view->_hWnd, VK_F7);
  EXPECT_EQ(GSample.disabledRuns, 0);
  EXPECT_EQ(GSample.accelDisabledRuns, 0);
  // A disabled menu command posted directly is dropped the same way.
  _driver.Command(ID_DISABLED_CMD);
  EXPECT_EQ(GSample.disabledRuns, 0);

  GSample.disableCommand = false;
  _driver.Key(Frame()._view->_hWnd, VK_F7);
  EXPECT_EQ(GSample.accelDisabledRuns, 1);
}

TEST_F(ClassLibTest, IdleUpdatesToolBarButtonsAndDialogBarControls)
{
  HWND bar = Frame()._toolBar;
  auto enabled = [bar](UINT id) { return ::SendMessageA(bar, TB_ISBUTTONENABLED, id, 0) != 0; };
  auto checked = [bar](UINT id) { return ::SendMessageA(bar, TB_ISBUTTONCHECKED, id, 0) != 0; };
  EXPECT_TRUE(enabled(ID_ENABLED_CMD));
  EXPECT_FALSE(enabled(ID_NO_HANDLER));
  EXPECT_FALSE(enabled(ID_DISABLED_CMD));
  EXPECT_TRUE(checked(ID_CHECKED_CMD));

  GSample.checked = false;
  GSample.disableCommand = false;
  // Any message makes the loop idle again afterwards.
  Frame().PostMessage(WM_NULL);
  _driver.Pump();
  EXPECT_FALSE(checked(ID_CHECKED_CMD));
  EXPECT_TRUE(enabled(ID_DISABLED_CMD));

  // Dialog bar: push buttons follow their handlers, the check box is left alone.
  CWnd &dialogBar = Frame()._bar;
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialogBar, IDC_BAR_HANDLED)));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialogBar, IDC_BAR_UNHANDLED)));
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialogBar, IDC_BAR_CHECK)));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialogBar, IDC_BAR_DISABLED)));
  // A click on the bar's button reaches the bar's own handler.
  ::SendMessageA(::GetDlgItem(dialogBar, IDC_BAR_HANDLED), BM_CLICK, 0, 0);
  _driver.Pump();
  EXPECT_EQ(GSample.barClicks, 1);
}

void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) { ++GSample.barClicks; }

TEST_F(ClassLibTest, TimersAndHotKeysReachTheirHandlers)
{
  // The system's timer.
  Frame().SetTimer(10, 20);
  EXPECT_TRUE(_driver.PumpUntil([] { return !GSample.timers.empty(); }));
  Frame().KillTimer(10);
  ASSERT_FALSE(GSample.timers.empty());
  EXPECT_EQ(GSample.timers[0], 10u);
  // A timer with a callback.
  Frame().SetTimer(11, 20, &CountTick);
  EXPECT_TRUE(_driver.PumpUntil([] { return GSample.barClicks > 0; }));
  Frame().KillTimer(11);

  // The injected clock fires due timers only when the test moves it on.
  ManualTimerClock clock;
  GTimerClock = &clock;
  GSample.timers.clear();
  GSample.barClicks = 0;
  Frame().SetTimer(1, 1000);
  Frame().SetTimer(2, 1500, &CountTick);
  clock.Advance(999);
  EXPECT_TRUE(GSample.timers.empty());
  clock.Advance(1);
  EXPECT_EQ(GSample.timers, std::vector<UINT_PTR>({1}));
  clock.Advance(500);
  EXPECT_EQ(GSample.barClicks, 1);
  Frame().KillTimer(1);
  Frame().KillTimer(2);
  clock.Advance(5000);
  EXPECT_EQ(GSample.timers.size(), 1u);
  EXPECT_EQ(clock.GetTimerCount(), 0u);
  GTimerClock = SystemTimerClock();

  // The hot key registers; Wine delivers it only while one of its windows has the
  // focus, so its message is posted as the system would.
  EXPECT_TRUE(Frame().RegisterHotKey(192, 0, VK_OEM_3));
  Frame().PostMessage(WM_HOTKEY, 192, MAKELPARAM(0, VK_OEM_3));
  _driver.Pump();
  EXPECT_EQ(GSample.hotKeys, std::vector<UINT>({192, 0, VK_OEM_3}));
  EXPECT_TRUE(Frame().UnregisterHotKey(192));
  // A fixed-number custom message reaches its entry and answers through it.
  EXPECT_EQ(Frame().SendMessage(0x84C0), 1);
}

TEST_F(ClassLibTest, ProfileValuesAreStoredUnderTheApplicationKey)
{
  const char *key = "HKCU\\Software\\VxClassLibTest\\SampleApp\\Settings";
  ASSERT_TRUE(_app.WriteProfileInt("Settings", "Count", 42));
  ASSERT_TRUE(_app.WriteProfileString("Settings", "Name", "Model one"));
  const uint8_t bytes[6] = {1, 0, 0x70, 0, 0x41, 0};
  ASSERT_TRUE(_app.WriteProfileBinary("Settings", "Keys", bytes, sizeof bytes));

  EXPECT_EQ(_app.GetProfileInt("Settings", "Count", 7), 42u);
  EXPECT_EQ(_app.GetProfileInt("Settings", "Missing", 7), 7u);
  EXPECT_STREQ(_app.GetProfileString("Settings", "Name", "x"), "Model one");
  EXPECT_STREQ(_app.GetProfileString("Settings", "Missing", "x"), "x");
  std::vector<uint8_t> read;
  ASSERT_TRUE(_app.GetProfileBinary("Settings", "Keys", read));
  EXPECT_EQ(read, std::vector<uint8_t>(bytes, bytes + 6));
  EXPECT_FALSE(_app.GetProfileBinary("Settings", "Name", read)) << "a text is not binary";

  std::string count = RegQuery(key, "Count");
  EXPECT_NE(count.find("REG_DWORD"), std::string::npos) << count;
  EXPECT_NE(count.find("0x2a"), std::string::npos) << count;
  std::string name = RegQuery(key, "Name");
  EXPECT_NE(name.find("Model one"), std::string::npos) << name;
  std::string keys = RegQuery(key, "Keys");
  EXPECT_NE(keys.find("REG_BINARY"), std::string::npos) << keys;
  EXPECT_NE(keys.find("010070004100"), std::string::npos) << keys;

  // A null text deletes the value.
  ASSERT_TRUE(_app.WriteProfileString("Settings", "Name", nullptr));
  EXPECT_STREQ(_app.GetProfileString("Settings", "Name", "gone"), "gone");
  EXPECT_EQ(RegQuery(key, "Name").find("Model one"), std::string::npos);

  // The application key for sub-keys of its own.
  HKEY app = _app.GetAppRegistryKey();
  ASSERT_NE(app, nullptr);
  HKEY sub = nullptr;
  EXPECT_EQ(::RegCreateKeyExA(app, "ScriptConfig", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
            ERROR_SUCCESS);
  ::RegCloseKey(sub);
  ::RegCloseKey(app);

  // The recent-file list: newest first, one entry per path whatever its case, saved at exit.
  _app.AddToRecentFileList("C:\\models\\a.p3d");
  _app.AddToRecentFileList("C:\\models\\b.p3d");
  _app.AddToRecentFileList("c:\\MODELS\\A.p3d");
  ASSERT_EQ(_app._recentFiles->GetCount(), 2);
  EXPECT_STREQ((*_app._recentFiles)[0], "c:\\MODELS\\A.p3d");
  _app._recentFiles->Save(_app._profile);
  RecentFileList reloaded(4);
  reloaded.Load(_app._profile);
  ASSERT_EQ(reloaded.GetCount(), 2);
  EXPECT_STREQ(reloaded[1], "C:\\models\\b.p3d");
}

// A modeless dialog of a worker thread, as the busy watchdog makes one.
class WorkerDialog : public CWnd
{
public:
  VX_DECLARE_MESSAGES();
  bool _stopped = false;
  void OnStop() { _stopped = true; }
};
VX_MESSAGES(WorkerDialog, CWnd, Msg::Command(IDC_PROGRESS_STOP, &WorkerDialog::OnStop))

struct WorkerState
{
  std::atomic<HWND> dialog{nullptr};
  std::atomic<bool> mappedWhileOpen{false};
  std::atomic<size_t> mappedAfter{99};
};

unsigned RunWorkerDialog(void *argument)
{
  auto *state = static_cast<WorkerState *>(argument);
  WorkerDialog dialog;
  if (!dialog.CreateFromTemplate(IDD_SAMPLE_PROGRESS, nullptr))
    return 1;
  state->mappedWhileOpen = CWnd::FromHandlePermanent(dialog._hWnd) == &dialog && CWnd::GetMappedCount() == 1;
  state->dialog = dialog._hWnd;
  DWORD start = ::GetTickCount();
  MSG msg;
  while (!dialog._stopped && ::GetTickCount() - start < 10000)
  {
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    {
      if (!CWinThread::WalkPreTranslate(nullptr, &msg))
      {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
      }
    }
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  bool stopped = dialog._stopped;
  dialog.DestroyWindow();
  state->mappedAfter = CWnd::GetMappedCount();
  return stopped ? 7 : 2;
}

TEST_F(ClassLibTest, WorkerThreadCreatesPumpsAndDestroysAModelessDialog)
{
  WorkerState state;
  CWinThread *thread = BeginThread(&RunWorkerDialog, &state, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(thread, nullptr);
  thread->_autoDelete = false;
  EXPECT_EQ(thread->GetExitCode(), DWORD(STILL_ACTIVE));
  thread->ResumeThread();
  DWORD start = ::GetTickCount();
  while (!state.dialog && ::GetTickCount() - start < 5000)
    ::Sleep(10);
  ASSERT_NE(state.dialog.load(), nullptr);
  // The dialog lives in the worker's map, not in this thread's.
  EXPECT_EQ(CWnd::FromHandlePermanent(state.dialog), nullptr);
  // The click is handled on the worker thread, which owns the dialog.
  ::SendMessageA(::GetDlgItem(state.dialog, IDC_PROGRESS_STOP), BM_CLICK, 0, 0);
  EXPECT_EQ(::WaitForSingleObject(thread->_thread, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(thread->GetExitCode(), 7u);
  EXPECT_TRUE(state.mappedWhileOpen);
  EXPECT_EQ(state.mappedAfter, 0u);
  delete thread;
}

TEST_F(ClassLibTest, MessageBoxesTakeTheirScriptedAnswers)
{
  _answers.AnswerMessageBox(IDS_SAMPLE_QUESTION, IDNO);
  _driver.Command(ID_ASK);
  EXPECT_EQ(GSample.lastAnswer, IDNO);
  ASSERT_EQ(_answers._asked.size(), 1u);
  EXPECT_EQ(_answers._asked[0], "Save the sample?");
  // Keyed by text as well; a box nobody scripted answers 0 and is still recorded.
  _answers.AnswerMessageBox("Save the sample?", IDYES);
  _driver.Command(ID_ASK);
  EXPECT_EQ(GSample.lastAnswer, IDYES);
  _driver.Command(ID_ASK);
  EXPECT_EQ(GSample.lastAnswer, 0);
  EXPECT_EQ(_answers._asked.size(), 3u);
  EXPECT_EQ(_answers.GetPendingCount(), 0u);

  INT_PTR result = 0;
  _answers.AnswerDialog(IDD_SAMPLE_PROGRESS, 1263);
  EXPECT_TRUE(_answers.TakeDialog(IDD_SAMPLE_PROGRESS, result));
  EXPECT_EQ(result, 1263);
  EXPECT_FALSE(_answers.TakeDialog(IDD_SAMPLE_PROGRESS, result));
}

TEST_F(ClassLibTest, AnExceptionInAHandlerIsLoggedAndStopsAtTheWindowProcedure)
{
  LineCapture lines;
  _driver.Command(ID_THROW);
  ASSERT_FALSE(lines._log.empty());
  EXPECT_NE(lines._log.back().find("the sample's handler failed"), std::string::npos) << lines._log.back();
  ObserveLine(LineKind::Journal, "Action: Move");
  EXPECT_EQ(lines._journal, std::vector<std::string>({"Action: Move"}));
  // The application goes on.
  _driver.Command(ID_ROUTE_APP);
  EXPECT_EQ(GSample.route.back(), "application");
}

TEST_F(ClassLibTest, HandleMapKeepsOwnersAndTemporaryWrappersApart)
{
  // A control of a dialog bar: made by its template, owned by no object.
  HWND button = ::GetDlgItem(Frame()._bar, IDC_BAR_UNHANDLED);
  CWnd *temp = CWnd::FromHandle(button);
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(button), nullptr) << "a temporary wrapper never enters the map";
  EXPECT_EQ(CWnd::FromHandle(Frame()._hWnd), &Frame());
  EXPECT_EQ(CWnd::FromHandle(Frame()._toolBar), &Frame()._toolBar);
  EXPECT_EQ(Frame()._view->GetParent(), &Frame()._splitter);
  EXPECT_EQ(Frame()._splitter.GetParent(), &Frame());
  size_t mapped = CWnd::GetMappedCount();
  // Frame, splitter, view, two tool bars, two dialog bars and the status bar are owned.
  EXPECT_EQ(mapped, 8u);

  // Subclassing and detaching an existing control.
  CWnd owner;
  ASSERT_TRUE(owner.SubclassWindow(button));
  EXPECT_EQ(CWnd::FromHandlePermanent(button), &owner);
  EXPECT_GT(owner.SendMessage(WM_GETTEXTLENGTH), 0) << "the control's own procedure still answers";
  EXPECT_EQ(owner.UnsubclassWindow(), button);
  EXPECT_EQ(CWnd::GetMappedCount(), mapped);
  CWnd::DeleteTempMap();
}

TEST(ClassLibApplication, FailedStartStillRunsExitInstanceAndDefaultNameIsTheProgramTitle)
{
  struct FailingApp : CWinApp
  {
    int exits = 0;
    BOOL InitInstance() override { return FALSE; }
    int ExitInstance() override { ++exits; return CWinApp::ExitInstance(); }
  } app;
  EXPECT_STREQ(app._appName, "classlib_tests");
  EXPECT_EQ(RunApplication(::GetModuleHandleA(nullptr), "", SW_HIDE), 0);
  EXPECT_EQ(app.exits, 1);
  EXPECT_EQ(GetApp(), &app);
}

// A window that closes itself from a handler and deletes its object when it is gone, as
// frames and views do. Its storage is kept, filled with a mark, so that any write the
// layer makes into the deleted object after the handler returns shows.
class SelfDeletingWindow : public CWnd
{
public:
  static constexpr unsigned char Mark = 0xA5;
  static inline unsigned char *_storage = nullptr;
  static inline size_t _size = 0;

  static void *operator new(size_t size)
  {
    _size = size;
    _storage = static_cast<unsigned char *>(::operator new(size));
    return _storage;
  }
  static void operator delete(void *object, size_t size) { std::memset(object, Mark, size); }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
  {
    if (message == WM_CLOSE)
    {
      DestroyWindow();
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  void PostNcDestroy() override { delete this; }
};

TEST(ClassLibWindow, AWindowThatDeletesItselfWhileHandlingAMessageIsNotTouchedAfterwards)
{
  auto *window = new SelfDeletingWindow;
  RECT rect = {0, 0, 100, 100};
  ASSERT_TRUE(window->CreateEx(0, CWnd::RegisterWndClass(0), "Self", WS_OVERLAPPEDWINDOW, rect, nullptr, 0));
  HWND handle = window->_hWnd;
  size_t mapped = CWnd::GetMappedCount();
  ::SendMessageA(handle, WM_CLOSE, 0, 0);
  EXPECT_FALSE(::IsWindow(handle));
  EXPECT_EQ(CWnd::GetMappedCount(), mapped - 1);
  unsigned char *storage = SelfDeletingWindow::_storage;
  size_t changed = 0;
  for (size_t i = 0; i < SelfDeletingWindow::_size; ++i)
    changed += storage[i] != SelfDeletingWindow::Mark;
  EXPECT_EQ(changed, 0u) << "bytes of the deleted window object written after its deletion";
  ::operator delete(storage);
}

TEST(ClassLibApplication, PumpMessageIsFalseOnQuitAndTheLoopEndsWithItsCode)
{
  CWinApp app("Quit");
  ::PostQuitMessage(5);
  EXPECT_FALSE(app.PumpMessage());
  EXPECT_EQ(app.ExitInstance(), 5);
  ::PostQuitMessage(3);
  EXPECT_EQ(app.Run(), 3);
}
} // namespace
