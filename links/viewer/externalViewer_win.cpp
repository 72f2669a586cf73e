/*
 * Drives a separate viewer program through window messages, shared memory sections and duplicated
 * handles. A link is made by finding a running viewer whose window answers a ping, or by starting
 * one; a working thread with a hidden notifier window is then set up unless the configuration
 * forbids it. Requests are posted to the viewer window, and its replies come back to the notifier,
 * which delivers them to an answer slot that the asking thread waits on. A model update is
 * prepared on the caller's thread, handed to the working thread, and written into a section
 * guarded by a mutex that the viewer shares. State needed by both threads lives in a
 * reference-counted block, so a thread that ends late can outlive the link.
 */
#include "links/viewer/externalViewer_win.hpp"

#include "base/Debugging/diag.hpp"
#include "base/Strings/asciiCase.hpp"
#include "links/viewer/viewerFind.hpp"
#include "links/viewer/viewerPrepare.hpp"
#include "model/binaryStream.hpp"
#include "model/lodObject.hpp"

#include <tlhelp32.h>

#include <bit>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace Viewer;

namespace
{
// Windows and handles cross between processes as 32-bit values.
uint32_t Bits(const void *handle) { return uint32_t(uintptr_t(handle)); }

constexpr DWORD PingTimeoutMs = 1000;
constexpr DWORD AnswerTimeoutMs = 1000;
constexpr DWORD AttachIdleMs = 20000;
// Bounds two waits: the one for the working thread to end, and the one in RunWorkingThread for its
// notifier window to appear.
constexpr DWORD ThreadEndMs = 10000;
constexpr DWORD SectionLockMs = 10000;
constexpr DWORD UpdateAckMs = 5000;
constexpr DWORD ControllerMs = 10000;
// The working thread never waits without limit: a request that cannot take the busy mutex
// in this time is given up and reported.
constexpr DWORD BusyLockMs = 30000;

// Waits for a mutex; an abandoned one (its holder ended) counts as taken.
DWORD TakeMutex(HANDLE mutex, DWORD timeoutMs)
{
  DWORD r = WaitForSingleObject(mutex, timeoutMs);
  // Callers compare the result with WAIT_OBJECT_0 only. Without this mapping they would treat an
  // abandoned mutex, which they now own, as not taken and would not release it.
  if (r == WAIT_ABANDONED)
  {
    DiagLog("(ExtViewer) Mutex was abandoned, taken over");
    return WAIT_OBJECT_0;
  }
  return r;
}

// Marks a new section or mutex handle as inheritable by child processes that are created with
// handle inheritance on.
SECURITY_ATTRIBUTES Inheritable() { return SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE}; }

// The title is built from the viewer's window value, so each program linked to the same viewer
// names its notifier alike. FinalDetach relies on this to find other editors.
std::string NotifierTitle(HWND viewer)
{
  char title[32];
  std::snprintf(title, sizeof title, NotifierTitleFormat, Bits(viewer));
  return title;
}

// Carries the result out of the enumeration callback, which can hand back nothing but continue or
// stop.
struct ThreadWindows
{
  HWND found = nullptr;
};

// Returning FALSE ends the enumeration at the first window that answers. A silent window costs up
// to the full ping time-out, so three silent ones before the right one can add about three
// seconds.
BOOL CALLBACK PingThreadWindow(HWND window, LPARAM context)
{
  auto &result = *reinterpret_cast<ThreadWindows *>(context);
  if (ExternalViewer::PingWindow(window))
  {
    result.found = window;
    return FALSE;
  }
  return TRUE;
}

HWND PingWindowsOfThread(DWORD threadId)
{
  ThreadWindows result;
  EnumThreadWindows(threadId, PingThreadWindow, LPARAM(&result));
  return result.found;
}

// The module paths of every process, taken once per search.
struct ProcessModules
{
  DWORD pid;
  std::vector<std::string> paths;
};

// Processes whose modules cannot be listed are left out, so the result can be shorter than the
// list of running processes. If the process snapshot itself fails, the list is empty.
std::vector<ProcessModules> ListProcessModules()
{
  std::vector<ProcessModules> list;
  HANDLE processes = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (processes == INVALID_HANDLE_VALUE) return list;
  PROCESSENTRY32 entry{};
  // The size field must be set before the first call, or the Tool Help functions fail; the module
  // and thread entries below need the same.
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(processes, &entry); more; more = Process32Next(processes, &entry))
  {
    // Process id 0 would make the module snapshot describe the calling process, which is skipped
    // here as well.
    if (entry.th32ProcessID == 0 || entry.th32ProcessID == GetCurrentProcessId()) continue;
    HANDLE modules = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, entry.th32ProcessID);
    if (modules == INVALID_HANDLE_VALUE) continue;
    ProcessModules item{entry.th32ProcessID, {}};
    MODULEENTRY32 module{};
    module.dwSize = sizeof module;
    for (BOOL m = Module32First(modules, &module); m; m = Module32Next(modules, &module))
      item.paths.emplace_back(module.szExePath);
    CloseHandle(modules);
    if (!item.paths.empty()) list.push_back(std::move(item));
  }
  CloseHandle(processes);
  return list;
}

// Goes through the threads of the process one after another, because top-level windows are
// enumerated by thread. Returns null if no window answers.
HWND PingWindowsOfProcess(DWORD pid)
{
  // A thread snapshot covers the whole system whatever process id is passed, hence the owner check
  // in the loop.
  HANDLE threads = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (threads == INVALID_HANDLE_VALUE) return nullptr;
  HWND found = nullptr;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(threads, &entry); more && !found; more = Thread32Next(threads, &entry))
    if (entry.th32OwnerProcessID == pid) found = PingWindowsOfThread(entry.th32ThreadID);
  CloseHandle(threads);
  return found;
}

void LogStep(const char *step, void *) { DiagLog("(ExtViewer) Preparing for update - %s", step); }
} // namespace

// Held by the link and, while it runs, by the working thread. Each has one reference, and the last
// to let go deletes the block and closes the handles left in it.
struct ExternalViewer::Shared
{
  std::atomic<int32_t> refs{1};
  HANDLE sectionMutex = nullptr;
  HANDLE section = nullptr;
  HANDLE viewerProcess = nullptr;
  HANDLE busyMutex = nullptr;
  // The notifier window exists (or its thread gave up): set by the working thread.
  HANDLE threadReady = nullptr;
  DWORD threadId = 0;
  // Written by the working thread: set before threadReady is signalled, and cleared when its
  // message loop is over.
  HWND notifierWindow = nullptr;
  HWND viewerWindow = nullptr;
  uint32_t sectionSize = 0;
  uint32_t modelBytes = 0;
  AnswerSlot answers;

  void AddRef() { refs.fetch_add(1); }
  void Release()
  {
    // The old value is returned, so with two holders the first release sees 2 and leaves the block
    // alone, and the second sees 1 and deletes it.
    if (refs.fetch_sub(1) == 1) delete this;
  }
  // Closes what is still open: a thread that outlived the clean-up closes its own.
  ~Shared()
  {
    // Cleanup sets each handle to null after closing it, so nothing is closed a second time here.
    for (HANDLE handle : {section, sectionMutex, viewerProcess, busyMutex, threadReady})
      if (handle) CloseHandle(handle);
  }
};

ExternalViewer::ExternalViewer() : _shared(new Shared) { DiagLog("(ExtViewer) External viewer init"); }

ExternalViewer::~ExternalViewer()
{
  // Has to run before the release below because it still works on the shared block. It may also
  // replace that block, and the release then drops the new one.
  FinalDetach();
  _shared->Release();
  DiagLog("(ExtViewer) External viewer done");
}

HWND ExternalViewer::NotifierWindow() const { return _shared->notifierWindow; }
uint32_t ExternalViewer::SectionSize() const { return _shared->sectionSize; }
uint32_t ExternalViewer::ModelBytes() const { return _shared->modelBytes; }
HANDLE ExternalViewer::SectionHandle() const { return _shared->section; }

// Does nothing here and reports true. Prepare calls it once the copy is ready and does not look at
// the result.
bool ExternalViewer::BeforeUpdate(const ObjectData *, ObjectData *) { return true; }

// Asks a window whether it is a viewer: it posts a ping carrying a temporary probe window and
// waits for the same message to come back to that probe. Other messages of the calling thread are
// dispatched meanwhile, so its windows may receive calls during the wait.
bool ExternalViewer::PingWindow(HWND candidate)
{
  HWND probe = CreateWindowExA(0, "STATIC", "Viewer Search...", WS_OVERLAPPED | WS_VISIBLE | SS_CENTER, 100, 100, 200,
                               50, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (!probe) return false;
  PostMessageA(candidate, MsgPing, 0, LPARAM(Bits(probe)));
  bool answered = false;
  // One second in all: a busy queue does not stretch the wait.
  const ULONGLONG deadline = GetTickCount64() + PingTimeoutMs;
  // Each wait gets just the time that is left. With a deadline at tick 6000, a message handled at
  // 5400 leaves a wait of at most 600 ms.
  while (!answered)
  {
    ULONGLONG now = GetTickCount64();
    if (now >= deadline) break;
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(deadline - now), QS_POSTMESSAGE | QS_SENDMESSAGE) ==
        WAIT_TIMEOUT)
      break;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    {
      if (msg.message == WM_QUIT)
      {
        // The quit message has been removed from the queue, so it is posted again for the caller's
        // own message loop to see.
        PostQuitMessage(int(msg.wParam));
        DestroyWindow(probe);
        return false;
      }
      if (msg.hwnd == probe && msg.message == MsgPing)
      {
        answered = true;
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  DestroyWindow(probe);
  return answered;
}

// Tries the path candidates in their given order and checks each one against the whole process
// list before going on to the next. A module path must equal the candidate entirely, apart from
// letter case.
HWND ExternalViewer::FindViewerWindow(const char *commandLine)
{
  std::vector<ProcessModules> processes = ListProcessModules();
  for (const std::string &prefix : ProgramPathPrefixes(commandLine))
    for (const ProcessModules &process : processes)
      for (const std::string &path : process.paths)
        if (CompareNoCaseAscii(path.c_str(), prefix.c_str()) == 0)
        {
          if (HWND window = PingWindowsOfProcess(process.pid)) return window;
          // One matching module is enough to try the process, so its other modules are not
          // compared with this candidate.
          break;
        }
  // The last resort is pinged like every other candidate: a window of that name that does
  // not answer is no viewer.
  HWND named = FindWindowA(ViewerClass, ViewerTitle);
  return named && PingWindow(named) ? named : nullptr;
}

// Unless a new instance is demanded, a running viewer is taken over first, and a process is
// created only when that fails.
int32_t ExternalViewer::Start()
{
  if (!_config) return NoConfig;
  if (!_config->Has(StartNewInstance) && Attach() == Ok) return Ok;
  // Attach drops the old link only after it has found a window, so after a failed or skipped
  // attach an earlier link may still be open.
  if (_viewerWindow) Cleanup();

  std::string folder = StartFolder(_config->folder.Data(), _config->commandLine.Data());
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  // The standard handles are passed on only if both input and output are given; a missing error
  // handle falls back to the output handle. The child can use them because CreateProcessA is
  // called with inheritance on.
  if (_config->stdInput && _config->stdOutput)
  {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = _config->stdInput;
    startup.hStdOutput = _config->stdOutput;
    startup.hStdError = _config->stdError ? _config->stdError : _config->stdOutput;
  }
  DiagLog("(ExtViewer) Starting vistrak %s", _config->commandLine.Data());
  // CreateProcessA takes the command line as a writable buffer, so it gets a copy of the
  // configured text.
  std::string command = _config->commandLine.Data();
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, NORMAL_PRIORITY_CLASS, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &process))
  {
    DiagLog("(ExtViewer) Vistrak init failed.");
    return CreateFailed;
  }
  // Gives up the link, not the process: both handles are closed and the program runs on at lower
  // priority.
  auto giveUp = [&](int32_t code) {
    DiagLog("(ExtViewer) Wait timeout.");
    SetPriorityClass(process.hProcess, BELOW_NORMAL_PRIORITY_CLASS);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
  };
  // A viewer that stays idle without ever answering is given up after the idle time-out.
  const ULONGLONG deadline = GetTickCount64() + _config->idleTimeoutMs;
  HWND window = nullptr;
  for (;;)
  {
    DiagLog("(ExtViewer) Waiting for init vistrak.");
    // Zero means the process is waiting for input; a time-out and a failed wait both give up.
    if (WaitForInputIdle(process.hProcess, _config->idleTimeoutMs) != 0) return giveUp(Timeout);
    // Only windows of the process's first thread are pinged, so the viewer window has to belong to
    // that thread.
    window = PingWindowsOfThread(process.dwThreadId);
    if (window) break;
    // This is both the pause between two ping rounds and the check that the thread still runs: its
    // handle is signalled as soon as it ends.
    if (WaitForSingleObject(process.hThread, 2000) == WAIT_OBJECT_0) return giveUp(NotFound);
    if (GetTickCount64() >= deadline) return giveUp(Timeout);
  }
  // The process handle now belongs to the shared block and is closed with it. The thread handle
  // has served its purpose and is closed here.
  _shared->viewerProcess = process.hProcess;
  SetPriorityClass(process.hProcess, BELOW_NORMAL_PRIORITY_CLASS);
  CloseHandle(process.hThread);
  _viewerWindow = window;
  DiagLog("(ExtViewer) Vistrak init succes, finish init.");
  return FinishInit();
}

int32_t ExternalViewer::Stop()
{
  if (!_viewerWindow) return NotConnected;
  DiagLog("(ExtViewer) Stop.");
  // Posted before the clean-up, which clears the window handle. The call does not wait for the
  // viewer to close.
  PostMessageA(_viewerWindow, MsgClose, 0, 0);
  Cleanup();
  return Ok;
}

int32_t ExternalViewer::Restart()
{
  if (_viewerWindow)
  {
    DiagLog("(ExtViewer) Restart requests stop current viewer");
    // Stop closes the link's own process handle, so a duplicate is kept to wait up to 20 seconds
    // for the old viewer to end before the next one is looked for or started.
    HANDLE process = nullptr;
    if (_shared->viewerProcess)
      DuplicateHandle(GetCurrentProcess(), _shared->viewerProcess, GetCurrentProcess(), &process, 0, FALSE,
                      DUPLICATE_SAME_ACCESS);
    Stop();
    if (process)
    {
      WaitForSingleObject(process, 20000);
      CloseHandle(process);
    }
  }
  return Start();
}

int32_t ExternalViewer::Attach()
{
  if (!_config) return NoConfig;
  HWND window = FindViewerWindow(_config->commandLine.Data());
  if (!window) return NotFound;
  // The old link is dropped only now, so a search that finds nothing leaves it as it was.
  if (_viewerWindow) Cleanup();
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  // PROCESS_DUP_HANDLE is what lets handles be copied into the viewer later, and SYNCHRONIZE is
  // what lets its process be waited on.
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_SET_INFORMATION | PROCESS_DUP_HANDLE |
                                 PROCESS_TERMINATE,
                               TRUE, pid);
  if (!process) return NotFound;
  _viewerWindow = window;
  _shared->viewerProcess = process;
  DiagLog("(ExtViewer) Waiting for viewers response.");
  if (WaitForInputIdle(process, AttachIdleMs) != 0)
  {
    DiagLog("(ExtViewer) timeout.");
    // FinishInit has not run yet, so there is no working thread or mutex to clear, and undoing the
    // two assignments above is enough.
    CloseHandle(process);
    _shared->viewerProcess = nullptr;
    _viewerWindow = nullptr;
    return Timeout;
  }
  DiagLog("(ExtViewer) Attach successed.");
  return FinishInit();
}

int32_t ExternalViewer::Detach()
{
  // Without a working thread (display flag 0x80) the link is still connected; reporting
  // "not connected" there would leave no way to let go of the viewer.
  if (!_thread && !_viewerWindow) return NotConnected;
  DiagLog("(ExtViewer) Detach.");
  Cleanup();
  return Ok;
}

// Lets go of the viewer for good: it is closed if no other editor's notifier is linked to it, and
// otherwise only detached.
int32_t ExternalViewer::FinalDetach()
{
  DiagLog("(ExtViewer) FinalDetach.");
  if (!_viewerWindow) return NotConnected;
  // This instance's notifier goes first, so that the search below finds only others.
  EndWorkingThread();
  bool anotherEditor = FindWindowA(NotifierClass, NotifierTitle(_viewerWindow).c_str()) != nullptr;
  if (anotherEditor)
  {
    DiagLog("(ExtViewer) Detach.");
    Cleanup();
  }
  else
    Stop();
  return Ok;
}

// The order matters. The viewer window must be in the shared block before the thread starts, since
// the notifier's title is made from it, and the busy mutex must exist before an update request can
// arrive.
int32_t ExternalViewer::FinishInit()
{
  _shared->viewerWindow = _viewerWindow;
  if (_config && _config->Has(NoWorkingThread)) return Ok;
  _shared->busyMutex = CreateMutexA(nullptr, FALSE, nullptr);
  return RunWorkingThread();
}

int32_t ExternalViewer::RunWorkingThread()
{
  DiagLog("(ExtViewer) RunWorkingThread startded");
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof existing;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  // The window class is registered once per module, so later links in the same program reuse it.
  if (!GetClassInfoExA(instance, NotifierClass, &existing))
  {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ExternalViewerWndProc;
    wc.hInstance = instance;
    wc.lpszClassName = NotifierClass;
    RegisterClassExA(&wc);
  }
  Shared &shared = *_shared;
  // A manual-reset event stays signalled, so it does not matter whether the thread sets it before
  // or after the wait below begins.
  shared.threadReady = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // The thread's own reference, let go when it ends.
  shared.AddRef();
  _thread = CreateThread(nullptr, 0, StaticWorkingThread, &shared, 0, &shared.threadId);
  if (!_thread)
  {
    // No thread will run to drop the reference just added for it.
    shared.Release();
    return Failed;
  }
  // Posting fails until the new thread has a message queue. It is tried up to 1000 times with
  // pauses of 10 ms, about ten seconds in all.
  for (int i = 0; i < 1000 && !PostThreadMessageA(shared.threadId, MsgThreadStart, 0, 0); ++i) Sleep(10);
  // Answers can only arrive once the notifier window exists.
  if (shared.threadReady) WaitForSingleObject(shared.threadReady, ThreadEndMs);
  DiagLog("(ExtViewer) RunWorkingThread finished");
  // The event is also set when the window could not be created, so success is judged by the window
  // itself.
  return shared.notifierWindow ? Ok : Failed;
}

DWORD WINAPI ExternalViewer::StaticWorkingThread(void *context)
{
  DiagLog("(ExtViewer) StaticWorkingThread started");
  auto *shared = static_cast<Shared *>(context);
  WorkingThread(*shared);
  shared->Release();
  return 0;
}

// Must run on the thread that is to own the notifier, because a window's messages arrive only in
// its creator's queue and only that thread may destroy it.
void ExternalViewer::WorkingThread(Shared &shared)
{
  MSG msg;
  // Peeking makes the system create the thread's message queue, which RunWorkingThread is waiting
  // for with its repeated posts.
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  HWND window = CreateWindowExA(0, NotifierClass, NotifierTitle(shared.viewerWindow).c_str(), 0, 0, 0, 0, 0,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  // Set after creation, so messages sent while the window is being created find no shared block
  // and get default handling.
  if (window) SetWindowLongPtrA(window, GWLP_USERDATA, LONG_PTR(&shared));
  shared.notifierWindow = window;
  if (shared.threadReady) SetEvent(shared.threadReady);
  DiagLog("(ExtViewer) Working thread waiting for requests");
  // Ends on WM_QUIT, where GetMessageA returns 0, and on an error, where it returns -1.
  while (window && GetMessageA(&msg, nullptr, 0, 0) > 0)
  {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  if (window) DestroyWindow(window);
  shared.notifierWindow = nullptr;
  DiagLog("(ExtViewer) Working thread cleanup");
}

// Runs on the working thread. Update requests are carried out here, and the viewer's replies are
// passed to the answer slot, from which WaitForAnswer takes them on whichever thread is asking.
LRESULT CALLBACK ExternalViewer::ExternalViewerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  auto *shared = reinterpret_cast<Shared *>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (shared && message == MsgDoUpdate)
  {
    DiagLog("(ExtViewer) Received update message");
    // Only the link's own Update sends this, with a prepared update that the thread owns
    // once it has replied 1.
    if (!InSendMessage()) return 0;
    return DoUpdate(*shared, reinterpret_cast<PreparedUpdate *>(lParam));
  }
  if (shared && message == MsgObjectUpdated)
    DiagLog("(ExtViewer) Viewer notifies, that object is updated");
  else if (shared && IsAnswerId(message))
  {
    DiagLog("(ExtViewer) Received vistrak message, %d %08X %08X", int(message), uint32_t(wParam), uint32_t(lParam));
    shared->answers.Deliver(Answer{message, uint64_t(wParam), uint64_t(lParam), uint32_t(GetMessageTime())});
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Returns true if no thread is left running, also when there was none, so it can be called again
// without harm. A false result means that the link has been given a new, empty shared block.
bool ExternalViewer::EndWorkingThread()
{
  if (!_thread) return true;
  PostThreadMessageA(_shared->threadId, WM_QUIT, 0, 0);
  bool ended = WaitForSingleObject(_thread, ThreadEndMs) == WAIT_OBJECT_0;
  CloseHandle(_thread);
  _thread = nullptr;
  if (!ended)
  {
    // Its section, mutexes and process handle stay open for it; it closes them as it ends.
    DiagLog("(ExtViewer) Working thread did not end in time, it releases its objects itself.");
    // Drops the link's reference to the old block, which from then on belongs to the late thread
    // alone.
    _shared->Release();
    _shared = new Shared;
  }
  return ended;
}

// Returns the link to its unconnected state and leaves the viewer running; Stop posts the close
// message itself before calling this.
void ExternalViewer::Cleanup()
{
  DiagLog("(ExtViewer) Starting cleanup.");
  // Must come before the reference below is taken, since it may put a new block in place of the
  // old one.
  EndWorkingThread();
  // No working thread uses the shared part from here on.
  Shared &shared = *_shared;
  DiagLog("(ExtViewer) Waiting for release memory.");
  bool held = false;
  if (shared.sectionMutex)
  {
    // Waits up to ten seconds for whoever still uses the section, but the handles are closed
    // whether or not the lock is obtained.
    held = TakeMutex(shared.sectionMutex, SectionLockMs) == WAIT_OBJECT_0;
    if (!held) DiagLog("(ExtViewer) Shared memory still locked, released anyway.");
  }
  DiagLog("(ExtViewer) Releasing objects and memory.");
  if (shared.section) CloseHandle(shared.section);
  shared.section = nullptr;
  shared.sectionSize = 0;
  if (shared.sectionMutex)
  {
    // A mutex can be released only by the thread that owns it, hence the check.
    if (held) ReleaseMutex(shared.sectionMutex);
    CloseHandle(shared.sectionMutex);
  }
  shared.sectionMutex = nullptr;
  if (shared.viewerProcess) CloseHandle(shared.viewerProcess);
  shared.viewerProcess = nullptr;
  if (shared.busyMutex) CloseHandle(shared.busyMutex);
  shared.busyMutex = nullptr;
  if (shared.threadReady) CloseHandle(shared.threadReady);
  shared.threadReady = nullptr;
  shared.viewerWindow = nullptr;
  shared.notifierWindow = nullptr;
  _viewerWindow = nullptr;
  DiagLog("(ExtViewer) Finish cleanup.");
}

// Drops the lost link completely and then searches for a running viewer; it does not start a new
// one. Whatever made Attach fail, the caller gets NotFound.
int32_t ExternalViewer::Reconnect()
{
  DiagLog("(ExtViewer) Viewer window has lost, trying reconnect");
  if (!_config || _config->Has(StartNewInstance) || _config->Has(NoReconnect)) return NoReconnectAllowed;
  Stop();
  return Attach() == Ok ? Ok : NotFound;
}

// Ok means the window is there, a positive code ends the operation, and -1 means that a new link
// was made and must be checked again. For example, a lost window gives -1 and the next pass gives
// Ok; four results of -1 in a row make the macro below return NotFound.
int32_t ExternalViewer::CheckWindow()
{
  if (!_viewerWindow) return NotConnected;
  if (IsWindow(_viewerWindow)) return Ok;
  int32_t r = Reconnect();
  return r != Ok ? r : -1;
}

// Runs an operation that checks the window: a lost window reconnects and the operation
// runs again, a few times at most.
#define VIEWER_CHECK_WINDOW()                                                                                          \
  for (int attempt_ = 0;; ++attempt_)                                                                                  \
  {                                                                                                                    \
    int32_t check_ = CheckWindow();                                                                                    \
    if (check_ > 0) return check_;                                                                                     \
    if (check_ == 0) break;                                                                                            \
    if (attempt_ >= 3) return NotFound;                                                                                \
  }

// The way of waiting depends on the thread. The notifier's messages are handled on the working
// thread, so that thread must keep dispatching while it waits, or the answer would stay in its
// queue; other threads block on the slot.
int32_t ExternalViewer::WaitForAnswer(Shared &shared, uint32_t timeoutMs, UINT message, Answer *answer)
{
  DiagLog("(ExtViewer) Waiting for message %d thread %d, message thread %d", int(message), int(GetCurrentThreadId()),
          int(shared.threadId));
  if (GetCurrentThreadId() == shared.threadId)
  {
    // On the working thread the answer arrives through its own queue.
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!shared.answers.TryTake(answer))
    {
      ULONGLONG now = GetTickCount64();
      if (now >= deadline ||
          MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(deadline - now), QS_ALLINPUT) == WAIT_TIMEOUT)
      {
        shared.answers.Disarm();
        return Timeout;
      }
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
      {
        if (msg.message == WM_QUIT)
        {
          // Posted again so that the loop in WorkingThread also sees the request to end.
          PostQuitMessage(int(msg.wParam));
          shared.answers.Disarm();
          return Failed;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
    }
  }
  else if (shared.answers.Wait(timeoutMs, answer) != Ok)
    return Timeout;
  DiagLog("(ExtViewer) Message arrived %d", int(message));
  return Ok;
}

int32_t ExternalViewer::Ask(UINT message, WPARAM wParam, LPARAM lParam, uint32_t timeoutMs, Answer *answer)
{
  // The slot is armed before the message goes out, because a quick answer could otherwise arrive
  // before anyone expects it.
  _shared->answers.Arm(message);
  if (!PostMessageA(_viewerWindow, message, wParam, lParam))
  {
    _shared->answers.Disarm();
    return Failed;
  }
  return WaitForAnswer(*_shared, timeoutMs, message, answer);
}

// The receiver shows that it has read a string by deleting its global atom. This is checked every
// 100 ms up to 20 times, about two seconds, and after that the atom is deleted here and the call
// fails.
int32_t ExternalViewer::WaitAtomTaken(ATOM atom)
{
  char name[MAX_PATH];
  // The name is fetched first because it can no longer be looked up once the atom is gone. If it
  // is already gone, the string counts as taken.
  if (!GlobalGetAtomNameA(atom, name, sizeof name)) return Ok;
  bool still = true;
  for (int i = 0; i < 20 && still; ++i)
  {
    Sleep(100);
    still = GlobalFindAtomA(name) == atom;
  }
  if (still) GlobalDeleteAtom(atom);
  return still ? Failed : Ok;
}

int32_t ExternalViewer::SendAtomString(const char *path)
{
  VIEWER_CHECK_WINDOW();
  // The text travels as a global atom, since a pointer into this process would mean nothing to the
  // viewer.
  ATOM atom = GlobalAddAtomA(path ? path : "");
  if (!atom) return Failed;
  PostMessageA(_viewerWindow, MsgRunScript, 0, LPARAM(atom));
  return WaitAtomTaken(atom);
}

int32_t ExternalViewer::SetAnimationFile(const char *path)
{
  VIEWER_CHECK_WINDOW();
  if (!path)
  {
    // Without a path there is no atom to hand over, so zero is posted and there is nothing to wait
    // for.
    PostMessageA(_viewerWindow, MsgAnimationFile, 0, 0);
    return Ok;
  }
  ATOM atom = GlobalAddAtomA(path);
  if (!atom) return Failed;
  PostMessageA(_viewerWindow, MsgAnimationFile, 0, LPARAM(atom));
  return WaitAtomTaken(atom);
}

// Looks at the busy mutex without waiting and gives it back at once. The result holds only for
// that moment, as another update may begin right after it.
int32_t ExternalViewer::CheckBusy()
{
  VIEWER_CHECK_WINDOW();
  // Without a working thread every update runs on the caller's thread: never busy.
  if (_config && _config->Has(NoWorkingThread) && !_thread) return Ok;
  if (!_shared->busyMutex) return Failed;
  DWORD r = WaitForSingleObject(_shared->busyMutex, 0);
  if (r == WAIT_TIMEOUT) return Busy;
  if (r != WAIT_OBJECT_0 && r != WAIT_ABANDONED) return Failed;
  ReleaseMutex(_shared->busyMutex);
  return Ok;
}

int32_t ExternalViewer::BringToFront()
{
  VIEWER_CHECK_WINDOW();
  SetForegroundWindow(_viewerWindow);
  ShowWindow(_viewerWindow, SW_RESTORE);
  return Ok;
}

int32_t ExternalViewer::IsForeground()
{
  VIEWER_CHECK_WINDOW();
  return GetForegroundWindow() == _viewerWindow ? Ok : Failed;
}

// The floats travel as their bit patterns, not converted to integers: 1.0f goes out as 0x3F800000.
// Nothing confirms that the viewer has handled them.
int32_t ExternalViewer::PostFloatPair(float a, float b)
{
  VIEWER_CHECK_WINDOW();
  PostMessageA(_viewerWindow, MsgFloatPair, WPARAM(std::bit_cast<uint32_t>(a)), LPARAM(std::bit_cast<uint32_t>(b)));
  return Ok;
}

// Uses the message of PostFloatPair with a special first value that marks a query and the notifier
// window as the place to reply to. The outputs are left unchanged on failure.
int32_t ExternalViewer::QueryFloatPair(float &a, float &b)
{
  VIEWER_CHECK_WINDOW();
  Answer answer;
  int32_t r = Ask(MsgFloatPair, WPARAM(FloatPairQuery), LPARAM(Bits(_shared->notifierWindow)), AnswerTimeoutMs, &answer);
  if (r != Ok) return r;
  a = std::bit_cast<float>(uint32_t(answer.wParam));
  b = std::bit_cast<float>(uint32_t(answer.lParam));
  return Ok;
}

int32_t ExternalViewer::Redraw()
{
  DiagLog("(ExtViewer) RedrawViewer");
  VIEWER_CHECK_WINDOW();
  // Only the arrival of the answer counts, so its values are not asked for.
  return Ask(MsgRedraw, 0, LPARAM(Bits(_shared->notifierWindow)), AnswerTimeoutMs, nullptr);
}

int32_t ExternalViewer::QueryValue(int32_t value, int32_t *result)
{
  VIEWER_CHECK_WINDOW();
  Answer answer;
  // Passing through uint32_t avoids sign extension in a 64-bit build: -1 is sent as 0xFFFFFFFF
  // with the upper half zero. The result is turned back the same way.
  int32_t r = Ask(MsgQueryValue, WPARAM(uint32_t(value)), LPARAM(Bits(_shared->notifierWindow)), AnswerTimeoutMs, &answer);
  if (r != Ok) return r;
  if (result) *result = int32_t(uint32_t(answer.lParam));
  return Ok;
}

int32_t ExternalViewer::QueryInfo(int32_t &a, int32_t &b)
{
  VIEWER_CHECK_WINDOW();
  Answer answer;
  int32_t r = Ask(MsgPing, 0, LPARAM(Bits(_shared->notifierWindow)), AnswerTimeoutMs, &answer);
  if (r != Ok) return r;
  a = int32_t(uint32_t(answer.wParam));
  b = int32_t(uint32_t(answer.lParam));
  return Ok;
}

namespace
{
// The value returned is valid only inside the target process, so it must not be closed here with
// CloseHandle. Null means there was no process or the copy failed.
HANDLE DuplicateInto(HANDLE process, HANDLE handle, bool inherit)
{
  HANDLE out = nullptr;
  if (!process || !DuplicateHandle(GetCurrentProcess(), handle, process, &out, 0, inherit, DUPLICATE_SAME_ACCESS))
    return nullptr;
  return out;
}
} // namespace

HANDLE ExternalViewer::DuplicateToViewer(HANDLE handle, bool inherit)
{
  return DuplicateInto(_shared->viewerProcess, handle, inherit);
}

// Closes a handle inside the viewer by duplicating it from there with the close-source option and
// no target.
void ExternalViewer::CloseInViewer(HANDLE viewerHandle)
{
  // A copy made for a message that is never posted: the viewer would never close it.
  if (viewerHandle && _shared->viewerProcess)
    DuplicateHandle(_shared->viewerProcess, viewerHandle, nullptr, nullptr, 0, FALSE, DUPLICATE_CLOSE_SOURCE);
}

// Sends a named block of data through a section of its own and waits for the viewer's verdict; an
// answer with zero in its first value is reported as Failed.
int32_t ExternalViewer::SendNamedData(const char *name, const void *data, uint32_t length)
{
  VIEWER_CHECK_WINDOW();
  const char *key = name ? name : "";
  size_t size = NamedDataSize(key, length);
  SECURITY_ATTRIBUTES sa = Inheritable();
  HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, &sa, PAGE_READWRITE, 0, DWORD(size), nullptr);
  if (!section) return Failed;
  // The mutex is created already owned, so a viewer that gets the message early has to wait on it
  // until the data is written and the mutex is released below.
  HANDLE mutex = CreateMutexA(&sa, TRUE, nullptr);
  HANDLE viewerSection = DuplicateToViewer(section, true);
  HANDLE viewerMutex = mutex ? DuplicateToViewer(mutex, true) : nullptr;
  if (!mutex || !viewerSection || !viewerMutex)
  {
    CloseInViewer(viewerSection);
    CloseInViewer(viewerMutex);
    if (mutex) CloseHandle(mutex);
    CloseHandle(section);
    return Failed;
  }
  _shared->answers.Arm(MsgNamedData);
  PostMessageA(_viewerWindow, MsgNamedData, WPARAM(Bits(viewerMutex)), LPARAM(Bits(viewerSection)));
  if (void *view = MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, size))
  {
    PackNamedData(static_cast<uint8_t *>(view), Bits(_shared->notifierWindow), data, length, key);
    UnmapViewOfFile(view);
  }
  ReleaseMutex(mutex);
  // The viewer has its own copies of both handles, so the mutex and the section live on for it
  // after these are closed.
  CloseHandle(mutex);
  CloseHandle(section);
  Answer answer;
  if (WaitForAnswer(*_shared, AnswerTimeoutMs, MsgNamedData, &answer) != Ok) return Timeout;
  return answer.wParam == 0 ? Failed : Ok;
}

// Sends a record and waits for the viewer to signal an event instead of posting an answer, so this
// exchange does not depend on the notifier window. The viewer's version of the record replaces the
// caller's only when the event comes in time.
int32_t ExternalViewer::ExchangeEnvironment(uint8_t *record, uint32_t direction)
{
  HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, DWORD(EnvironmentRecordSize),
                                      nullptr);
  if (!section) return Failed;
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  uint8_t *view = static_cast<uint8_t *>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, EnvironmentRecordSize));
  HANDLE viewerEvent = event ? DuplicateToViewer(event, false) : nullptr;
  HANDLE viewerSection = DuplicateToViewer(section, false);
  int32_t result = Failed;
  if (view && viewerEvent && viewerSection)
  {
    std::memcpy(view, record, EnvironmentRecordSize);
    uint8_t head[8];
    ModelIo::StoreU32(reinterpret_cast<char *>(head), Bits(viewerEvent));
    ModelIo::StoreU32(reinterpret_cast<char *>(head + 4), direction);
    // The first eight bytes of the packed record are replaced: the viewer's event handle goes to
    // offset 0 and the direction to offset 4.
    std::memcpy(view, head, 8);
    PostMessageA(_viewerWindow, MsgEnvironment, WPARAM(direction), LPARAM(Bits(viewerSection)));
    if (WaitForSingleObject(event, AnswerTimeoutMs) != WAIT_OBJECT_0)
      result = Timeout;
    else
    {
      std::memcpy(record, view, EnvironmentRecordSize);
      result = Ok;
    }
  }
  else
  {
    // The message was not posted, so the viewer does not know of these copies and they are taken
    // back. After a post they are left to it, even on a time-out.
    CloseInViewer(viewerEvent);
    CloseInViewer(viewerSection);
  }
  if (view) UnmapViewOfFile(view);
  if (event) CloseHandle(event);
  CloseHandle(section);
  return result;
}

int32_t ExternalViewer::SetEnvironment(const EnvironmentValues &values)
{
  VIEWER_CHECK_WINDOW();
  uint8_t record[EnvironmentRecordSize];
  PackEnvironment(record, 0, 1, values);
  // The record that comes back is not used; only the result code matters here.
  return ExchangeEnvironment(record, 1);
}

// The values passed in are packed into the request and are replaced only if the viewer answers.
int32_t ExternalViewer::GetEnvironment(EnvironmentValues &values)
{
  VIEWER_CHECK_WINDOW();
  uint8_t record[EnvironmentRecordSize];
  PackEnvironment(record, 0, 0, values);
  int32_t r = ExchangeEnvironment(record, 0);
  if (r == Ok) values = UnpackEnvironment(record);
  return r;
}

int32_t ExternalViewer::SetEnvironmentInt(int32_t item, int32_t value)
{
  VIEWER_CHECK_WINDOW();
  // ExchangeEnvironment posts the same message with 0 or 1 in the first parameter and a section
  // handle in the second; here they hold an item and its value.
  PostMessageA(_viewerWindow, MsgEnvironment, WPARAM(uint32_t(item)), LPARAM(uint32_t(value)));
  return Ok;
}

int32_t ExternalViewer::SetEnvironmentFloat(int32_t item, float value)
{
  VIEWER_CHECK_WINDOW();
  PostMessageA(_viewerWindow, MsgEnvironment, WPARAM(uint32_t(item)), LPARAM(std::bit_cast<uint32_t>(value)));
  return Ok;
}

// Passes a name and a value in a section of its own. If neither output is wanted, Ok means only
// that the message was posted; otherwise the call waits up to ten seconds for the viewer's event
// and reads the results from the same section.
int32_t ExternalViewer::SetAnimController(const char *name, float value, float *first, float *second)
{
  VIEWER_CHECK_WINDOW();
  const char *key = name ? name : "";
  size_t size = ControllerRecordSize(key);
  HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, DWORD(size), nullptr);
  if (!section) return Failed;
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE viewerEvent = event ? DuplicateToViewer(event, false) : nullptr;
  int32_t result = Failed;
  if (uint8_t *view = static_cast<uint8_t *>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, size)))
  {
    PackController(view, Bits(viewerEvent), key, value);
    UnmapViewOfFile(view);
    // Without an event copy in the viewer the section is not handed over, and the call ends as
    // Failed.
    HANDLE viewerSection = viewerEvent ? DuplicateToViewer(section, false) : nullptr;
    if (viewerSection)
    {
      PostMessageA(_viewerWindow, MsgAnimController, 0, LPARAM(Bits(viewerSection)));
      result = Ok;
      if (first || second)
      {
        if (WaitForSingleObject(event, ControllerMs) != WAIT_OBJECT_0)
          result = Timeout;
        else if (const uint8_t *read = static_cast<const uint8_t *>(MapViewOfFile(section, FILE_MAP_READ, 0, 0, size)))
        {
          float a = 0, b = 0;
          ReadControllerResults(read, a, b);
          if (first) *first = a;
          if (second) *second = b;
          UnmapViewOfFile(read);
        }
        else
          result = Failed;
      }
    }
  }
  if (event) CloseHandle(event);
  CloseHandle(section);
  return result;
}

// Tells the progress window how far an update is: 1 when it is requested, 2 when writing begins
// and 0 when it is over. Neither way of sending waits for a window of another thread.
void ExternalViewer::Progress(const ExternalViewerConfig *config, WPARAM state, bool send)
{
  if (!config || !config->progressWindow) return;
  HWND window = static_cast<HWND>(config->progressWindow);
  if (send)
    SendNotifyMessageA(window, config->progressMessage, state, 0);
  else
    PostMessageA(window, config->progressMessage, state, 0);
}

// An update made ready for the working thread: the prepared copy, its text and the settings
// it was prepared with. The working thread owns it once it has replied to the request.
struct ExternalViewer::PreparedUpdate
{
  ExternalViewerConfig config;
  std::string body;
  LODObject copy{0.0f};
};

// Collects everything the working thread will need in one object with its own copy of the
// settings, so a later change by the caller does not reach an update on its way. It reads the
// configuration without a check, so one must be set.
std::unique_ptr<ExternalViewer::PreparedUpdate> ExternalViewer::Prepare(const LODObject &source, const char *text)
{
  auto update = std::make_unique<PreparedUpdate>();
  update->config = *_config;
  if (text && !update->config.Has(NoModelText)) update->body = text;
  PrepareModel(update->config, source, update->copy, LogStep);
  BeforeUpdate(source.Active(), update->copy.Active());
  return update;
}

// Returns Ok as soon as the working thread has taken the update, not when the viewer has shown it.
// Without a working thread the whole write happens before the return.
int32_t ExternalViewer::Update(const LODObject &model, const char *text, uint32_t timeoutMs)
{
  if (!_viewerWindow) return NotConnected;
  if (_config && _config->Has(NoWorkingThread) && !_thread)
  {
    VIEWER_CHECK_WINDOW();
    return UpdateHere(model, text, timeoutMs);
  }
  for (int attempt = 0; attempt < 3; ++attempt)
  {
    // Fetched anew on each pass, because a reconnect can replace the shared block.
    Shared &shared = *_shared;
    if (!shared.busyMutex || !shared.notifierWindow) return NotConnected;
    DWORD r = TakeMutex(shared.busyMutex, timeoutMs);
    if (r == WAIT_TIMEOUT) return Busy;
    if (r != WAIT_OBJECT_0) return Failed;
    // Taking the mutex only shows that the previous update is done. It is released at once because
    // a mutex belongs to a thread, and the working thread must take it itself.
    ReleaseMutex(shared.busyMutex);
    DiagLog("(ExtViewer) Requesting working thread for update.");
    Progress(_config, 1, true);
    // The copy is prepared and the update hook told here, on the caller's thread, which
    // the caller's model and the hook's objects (the material editor) belong to: the hook
    // may call into this thread's windows and objects as it likes, and the working thread
    // never reads what the caller owns. What the thread gets is its own; it replies once
    // it has taken it, before its slow write, so this send waits for no viewer.
    std::unique_ptr<PreparedUpdate> update;
    // With the viewer window gone nothing is prepared, the answer stays 0 and the code goes on to
    // reconnect.
    if (IsWindow(shared.viewerWindow)) update = Prepare(model, text);
    DWORD_PTR answer = 0;
    if (update && !SendMessageTimeoutA(shared.notifierWindow, MsgDoUpdate, 0, LPARAM(update.get()), SMTO_NORMAL,
                                       INFINITE, &answer))
      answer = 0; // the notifier window is gone: as a lost viewer, the link reconnects
    if (answer == 1)
    {
      // The working thread deletes the update now. In the other cases it has not taken it, and the
      // pointer here frees it.
      update.release();
      return Ok;
    }
    // Refusals come back with 0x100 added, to keep them apart from 0 for a lost viewer and 1 for a
    // taken update; 0x100 + Busy becomes Busy again.
    if (answer >= 0x100) return int32_t(answer - 0x100);
    int32_t reconnect = Reconnect();
    if (reconnect != Ok) return reconnect;
  }
  return NotFound;
}

LRESULT ExternalViewer::DoUpdate(Shared &shared, PreparedUpdate *update)
{
  if (!IsWindow(shared.viewerWindow)) return 0;
  DiagLog("(ExtViewer) Waiting for buffer release");
  // Taken before the reply, so that by the time Update returns the mutex is already held and
  // CheckBusy or a further Update sees the link as busy.
  if (TakeMutex(shared.busyMutex, BusyLockMs) != WAIT_OBJECT_0)
  {
    DiagLog("(ExtViewer) Buffer was not released in time.");
    return 0x100 + Busy;
  }
  DiagLog("(ExtViewer) Starting update");
  // From the reply on, the update is this thread's, and the link may be stopped or gone:
  // only the shared part and the update are used.
  std::unique_ptr<PreparedUpdate> owned(update);
  ReplyMessage(1);
  Progress(&owned->config, 2, false);
  // Gets the section lock and, on success, leaves its release to WriteSharedSection. The caller
  // has long been answered, so a failure here is not reported to it.
  if (LockSection(shared, SectionLockMs, Timeout) == Ok) WriteSharedSection(shared, owned->config, owned->copy, owned->body.c_str());
  ReleaseMutex(shared.busyMutex);
  DiagLog("(ExtViewer) Update complette");
  if (owned->config.progressWindow)
  {
    // Gives the viewer up to ten seconds to become idle before the progress window is told that
    // the update is over.
    if (shared.viewerProcess) WaitForInputIdle(shared.viewerProcess, 10000);
    Progress(&owned->config, 0, false);
  }
  // ReplyMessage has already answered the sender, so this value does not reach it.
  return 1;
}

int32_t ExternalViewer::UpdateHere(const LODObject &source, const char *text, uint32_t timeoutMs)
{
  DiagLog("(ExtViewer) Starting update without working thread");
  Progress(_config, 1, true);
  // Without the working thread the model goes as the caller holds it: the crop, the masks,
  // the dropped names and the extra levels are the working thread's preparation.
  std::string body = text && !_config->Has(NoModelText) ? text : "";
  int32_t r = LockSection(*_shared, timeoutMs, Busy);
  if (r == Ok)
  {
    Progress(_config, 2, false);
    // Reached only with the section locked by this thread; the call releases the lock whether or
    // not it succeeds. The final progress state is posted in both cases.
    r = WriteSharedSection(*_shared, *_config, source, body.c_str());
  }
  Progress(_config, 0, false);
  return r;
}

// Creates the section and its mutex on first use. On Ok the calling thread owns the mutex and must
// release it itself. The time-out code is a parameter because UpdateHere reports Busy and DoUpdate
// uses Timeout.
int32_t ExternalViewer::LockSection(Shared &shared, uint32_t timeoutMs, int32_t onTimeout)
{
  if (!shared.section)
  {
    DiagLog("(ExtViewer) Shared memory first init");
    SECURITY_ATTRIBUTES sa = Inheritable();
    shared.section = CreateFileMappingA(INVALID_HANDLE_VALUE, &sa, PAGE_READWRITE, 0, SectionFirstSize, nullptr);
    if (!shared.section) return Failed;
    shared.sectionSize = SectionFirstSize;
    shared.sectionMutex = CreateMutexA(&sa, FALSE, nullptr);
    if (!shared.sectionMutex) return Failed;
  }
  DiagLog("(ExtViewer) Requesting shared memory lock");
  DWORD r = TakeMutex(shared.sectionMutex, timeoutMs);
  if (r == WAIT_TIMEOUT)
  {
    DiagLog("(ExtViewer) Shared memory lock timeout.");
    return onTimeout;
  }
  return r == WAIT_OBJECT_0 ? Ok : Failed;
}

namespace
{
// State for the callback that gives WriteGrowing its memory. It points at the handle in the shared
// block, so a replaced section is seen there at once, and the last view stays mapped for
// WriteSharedSection to finish and unmap.
struct SectionMaker
{
  HANDLE *section;
  uint32_t current;
  void *view = nullptr;

  // The present section while it is large enough; a larger size makes a new section and
  // closes the old one (the viewer holds its own handle to what it still reads).
  static uint8_t *Map(uint32_t size, void *context)
  {
    auto &self = *static_cast<SectionMaker *>(context);
    if (self.view) UnmapViewOfFile(self.view);
    self.view = nullptr;
    // With a current size of 1000, a request for 800 maps the present section, while one for 1500
    // creates a section of 1500 bytes and makes that the current size.
    if (size > self.current)
    {
      DiagLog("(ExtViewer) Expanding memory");
      SECURITY_ATTRIBUTES sa = Inheritable();
      HANDLE bigger = CreateFileMappingA(INVALID_HANDLE_VALUE, &sa, PAGE_READWRITE, 0, size, nullptr);
      if (!bigger) return nullptr;
      // The old handle is closed only after the new section exists, so a failed creation leaves
      // the present one in place. Its contents are not copied over.
      CloseHandle(*self.section);
      *self.section = bigger;
      self.current = size;
    }
    self.view = MapViewOfFile(*self.section, FILE_MAP_ALL_ACCESS, 0, 0, size);
    DiagLog("(ExtViewer) Trying save object, memory reserved %d", int(size - SectionReserve));
    return static_cast<uint8_t *>(self.view);
  }
};
} // namespace

// The calling thread must hold the section mutex, and both exits release it. Only the shared block
// and the arguments are used, so it can run on the working thread as well as on the caller's.
int32_t ExternalViewer::WriteSharedSection(Shared &shared, const ExternalViewerConfig &config, const LODObject &copy,
                                           const char *text)
{
  DiagLog("(ExtViewer) Saving object for update");
  SectionMaker maker{&shared.section, shared.sectionSize};
  uint32_t n = 0;
  uint32_t size = WriteGrowing(shared.sectionSize, SectionMaker::Map, &maker, copy, text, n);
  // Zero means that the model could not be written; a view may still be mapped from the last
  // attempt.
  if (!size)
  {
    if (maker.view) UnmapViewOfFile(maker.view);
    ReleaseMutex(shared.sectionMutex);
    return Failed;
  }
  shared.sectionSize = size;
  shared.modelBytes = n;
  DiagLog("(ExtViewer) Trying save object, memory used %d", int(n));
  DiagLog("(ExtViewer) Preparing handles");
  // Written after the model, because the section may have been replaced while it grew and only the
  // final view is the one the viewer gets.
  WriteHeader(static_cast<uint8_t *>(maker.view), Bits(shared.notifierWindow), config.lodBias, CurrentPhaseTime(copy));
  UnmapViewOfFile(maker.view);
  // Copied anew for each update, since the section may be a different one from last time.
  HANDLE viewerSection = DuplicateInto(shared.viewerProcess, shared.section, true);
  HANDLE viewerMutex = DuplicateInto(shared.viewerProcess, shared.sectionMutex, true);
  DiagLog("(ExtViewer) Sending update");
  shared.answers.Arm(MsgUpdate);
  PostMessageA(shared.viewerWindow, MsgUpdate, WPARAM(Bits(viewerMutex)), LPARAM(Bits(viewerSection)));
  // Released before the wait, as a viewer that locks the section before it answers would otherwise
  // be held up for the whole five seconds. A missing acknowledgement does not turn the update into
  // a failure.
  ReleaseMutex(shared.sectionMutex);
  // Without a notifier window nobody could receive the acknowledgement.
  if (shared.notifierWindow) WaitForAnswer(shared, UpdateAckMs, MsgUpdate, nullptr);
  else shared.answers.Disarm();
  DiagLog("(ExtViewer) Update finish");
  if (config.Has(BringToTop))
  {
    // Making the window topmost and then taking that back raises it above the others without
    // pinning it there, and it does not take the input focus.
    SetWindowPos(shared.viewerWindow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(shared.viewerWindow, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  return Ok;
}
