// The clipboard transfer on the real system clipboard: which window opens it, and a
// block handed from one program to another.
#include "clipboardSample.hpp"
#include "platform/clipboard.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Windows this thread creates and destroys while a hook watches.
struct WindowLog
{
  // Class and title are copied as text when the window is created, because the window is gone by
  // the time the test looks.
  struct Created
  {
    HWND window;
    std::string className, title;
  };
  std::vector<Created> created;
  std::vector<HWND> destroyed;
};

// A hook procedure receives no pointer from whoever installed it, so it finds the log here.
// ThreadWindowWatch sets it, which allows one watch at a time.
WindowLog *GLog = nullptr;

LRESULT CALLBACK WatchWindows(int code, WPARAM wParam, LPARAM lParam)
{
  // For this code wParam is the new window's handle and lParam leads to its creation data. The
  // class name is asked from the window, since the class field in that data may hold an atom
  // instead of text; the title may be null.
  if (code == HCBT_CREATEWND)
  {
    HWND window = reinterpret_cast<HWND>(wParam);
    const CREATESTRUCTA *create = reinterpret_cast<CBT_CREATEWNDA *>(lParam)->lpcs;
    char className[64] = {};
    GetClassNameA(window, className, sizeof(className));
    GLog->created.push_back({window, className, create->lpszName ? create->lpszName : ""});
  }
  else if (code == HCBT_DESTROYWND)
    GLog->destroyed.push_back(reinterpret_cast<HWND>(wParam));
  // The result goes back to the system, where a value other than zero would forbid creating or
  // destroying the window.
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

class ThreadWindowWatch
{
  HHOOK _hook;

public:
  explicit ThreadWindowWatch(WindowLog &log)
  {
    // The log is set before the hook goes in, and the destructor removes the hook before clearing
    // it, so the procedure does not meet a null GLog.
    GLog = &log;
    _hook = SetWindowsHookExA(WH_CBT, WatchWindows, nullptr, GetCurrentThreadId());
  }
  ~ThreadWindowWatch()
  {
    if (_hook) UnhookWindowsHookEx(_hook);
    GLog = nullptr;
  }
  bool Active() const { return _hook != nullptr; }
};

// Names a file in the running program's own folder, so the current directory does not matter. The
// cut falls after the last backslash, which is kept for joining.
std::string Beside(const char *fileName)
{
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  folder.resize(folder.rfind('\\') + 1);
  return folder + fileName;
}

// The peer program with its two events: it says when its block is on the clipboard and
// waits until this side has read it.
class Peer
{
  HANDLE _ready = nullptr, _done = nullptr;
  PROCESS_INFORMATION _process{};
  bool _started = false;

public:
  explicit Peer(const char *mode)
  {
    // Process id and serial number keep event names apart between runs and between peers: the
    // second peer of process 1234 gets 1234-2.
    static int serial = 0;
    std::string tag = std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
    std::string readyName = "vx-clipboard-ready-" + tag, doneName = "vx-clipboard-done-" + tag;
    // Both events exist before the process starts, because the peer opens them by name and ends
    // with 2 if one is missing. They are manual-reset, so a signal given before the other side
    // waits is not lost.
    _ready = CreateEventA(nullptr, TRUE, FALSE, readyName.c_str());
    _done = CreateEventA(nullptr, TRUE, FALSE, doneName.c_str());
    std::string commandLine = "\"" + Beside("clipboard_peer.exe") + "\" " + mode + " " + readyName + " " + doneName;
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    _started = _ready && _done &&
               CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &_process);
  }

  ~Peer()
  {
    // A test that stopped at a failed ASSERT still releases its peer here. After Finish, setting
    // the event again changes nothing.
    if (_started)
    {
      SetEvent(_done);
      WaitForSingleObject(_process.hProcess, 60000);
      CloseHandle(_process.hThread);
      CloseHandle(_process.hProcess);
    }
    if (_ready) CloseHandle(_ready);
    if (_done) CloseHandle(_done);
  }

  // True once the peer has placed its block and is still running.
  bool WaitUntilPlaced()
  {
    if (!_started) return false;
    // Waiting on the process too ends the wait early if the peer dies. The peer also sets ready
    // when placing failed and then exits, so the second wait, with no timeout, asks whether it is
    // still running.
    HANDLE either[] = {_ready, _process.hProcess};
    return WaitForMultipleObjects(2, either, FALSE, 60000) == WAIT_OBJECT_0 &&
           WaitForSingleObject(_process.hProcess, 0) == WAIT_TIMEOUT;
  }

  // Lets the peer end; its exit code.
  DWORD Finish()
  {
    SetEvent(_done);
    WaitForSingleObject(_process.hProcess, 60000);
    // Differs from the peer's own codes 0 to 3, so a failed query cannot pass for one of them.
    DWORD code = 0xFFFFFFFF;
    GetExitCodeProcess(_process.hProcess, &code);
    return code;
  }
};
} // namespace

TEST(ClipboardWindow, AThreadWithoutAWindowOpensTheClipboardWithAHelperThatLivesOnlyForTheCall)
{
  ObjectData level;
  MakeClipboardSample(level);
  uint32_t format = Platform::RegisterClipboardFormatName(ModelPartsFormatName);
  WindowLog log;
  {
    ThreadWindowWatch watch(log);
    ASSERT_TRUE(watch.Active());
    ASSERT_TRUE(level.CopySelectionToClipboard(format));
  }
  // The system may add windows of its own to a thread's first window (an input method
  // window under Wine); they go with it.
  int helpers = 0;
  for (const WindowLog::Created &window : log.created)
  {
    if (window.title == "Morphek2@ClipboardHelperWindow")
    {
      ++helpers;
      // Window class names ignore case, and so does this comparison.
      EXPECT_STRCASEEQ(window.className.c_str(), "Static");
    }
    EXPECT_EQ(std::count(log.destroyed.begin(), log.destroyed.end(), window.window), 1) << window.title;
    EXPECT_FALSE(IsWindow(window.window)) << window.title;
  }
  EXPECT_EQ(helpers, 1);
  EXPECT_TRUE(IsClipboardFormatAvailable(format)) << "the block outlives the window that placed it";
}

TEST(ClipboardWindow, AThreadWithAWindowOpensTheClipboardWithIt)
{
  // Created before the watch begins, so it is not in the log, and a window that is logged must
  // come from the copy.
  HWND own = CreateWindowExA(0, "STATIC", "clipboard test window", 0, 0, 0, 0, 0, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(own, nullptr);
  ObjectData level;
  MakeClipboardSample(level);
  WindowLog log;
  {
    ThreadWindowWatch watch(log);
    ASSERT_TRUE(level.CopySelectionToClipboard(Platform::RegisterClipboardFormatName(ModelPartsFormatName)));
  }
  EXPECT_TRUE(log.created.empty());
  // The owner is the window that the clipboard was opened with when it was last emptied, so this
  // has to be read before the window is destroyed.
  EXPECT_EQ(GetClipboardOwner(), own);
  DestroyWindow(own);
}

// Both programs register the same format name and so get the same id. The peer is let go after the
// paste, since its block may leave the clipboard with it.
TEST(ClipboardBetweenPrograms, APartCopiedByAnotherProgramIsPastedHere)
{
  uint32_t format = Platform::RegisterClipboardFormatName(ModelPartsFormatName);
  Peer peer("copy");
  ASSERT_TRUE(peer.WaitUntilPlaced());

  ObjectData target;
  AddPoint(target, 9, 9, 9);
  ASSERT_TRUE(target.PasteFromClipboard(format));
  EXPECT_EQ(target.NPoints(), 7);
  EXPECT_EQ(target.NFaces(), 2);
  EXPECT_EQ(target.Point(1).Position(), Vector3P(0, 0, 0));
  EXPECT_EQ(target.GetSelection()->NPoints(), 6) << "the pasted part is selected";
  EXPECT_EQ(target.GetSelection()->NFaces(), 2);
  const NamedSelection *side = target.GetNamedSelByName("side");
  ASSERT_NE(side, nullptr);
  EXPECT_EQ(side->NFaces(), 1);
  EXPECT_STREQ(target.GetNamedProp("class"), "vehicle");
  EXPECT_EQ(peer.Finish(), 0u);
}

// The peer places the first half of a valid block. It exits with 0 because placing worked;
// refusing the block is up to the paste on this side.
TEST(ClipboardBetweenPrograms, ADamagedBlockFromAnotherProgramIsRefused)
{
  uint32_t format = Platform::RegisterClipboardFormatName(ModelPartsFormatName);
  Peer peer("damaged");
  ASSERT_TRUE(peer.WaitUntilPlaced());

  ObjectData target;
  AddPoint(target, 9, 9, 9);
  target.GetSelection()->SetPointSelected(0, true);
  EXPECT_FALSE(target.PasteFromClipboard(format));
  EXPECT_EQ(target.NPoints(), 1);
  EXPECT_EQ(target.NFaces(), 0);
  EXPECT_TRUE(target.GetSelection()->PointSelected(0)) << "nothing was merged, the selection is as it was";
  EXPECT_EQ(peer.Finish(), 0u);
}
