// The packages over real sections, pipes and window messages: a receiving window in a
// thread of its own takes them as the editor's frame does.
#include "links/packages/pipePackage.hpp"
#include "links/packages/sharedMemPackage.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

using namespace Packages;

namespace {

// Used by both the sender and Proc, so the two agree. It lies in the range Windows leaves to
// applications (0x8000 to 0xBFFF).
constexpr UINT PackageMessage = 0xA000;

// A window on its own thread; answers 1 to every package whose text ends in ".qvmat".
struct ReceiverWindow {
  std::thread thread;
  // Set last, once the window carries its pointer to this object. The constructor waits for it, so
  // a test can send as soon as it has a ReceiverWindow.
  std::atomic<HWND> window{nullptr};
  std::atomic<bool> silent{false};
  // Written on the window's thread without a lock. Tests read it only after a send that waited for
  // its answer has returned.
  std::string lastText;
  std::atomic<int> received{0};
  ConnReceiverSharedMem receiver;

  // Messages that arrive while the window is being created find no pointer yet and go to the
  // default handling. The return value for a package is what the sender gets as its answer.
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<ReceiverWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (msg == PackageMessage && self) {
      IReceivedPackage* package = self->receiver.Receive(Handle(lp), true);
      const char* text = PackageText(*package);
      self->lastText = text ? text : "";
      // Longer than 6 because ".qvmat" alone is 6 characters and names no material.
      bool material = self->lastText.size() > 6 && self->lastText.ends_with(".qvmat");
      self->receiver.Dispose(package);
      ++self->received;
      return material ? 1 : 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
  }

  ReceiverWindow() {
    // The window is created on this thread because Windows delivers a window's messages to the
    // thread that made it.
    thread = std::thread([this] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = Proc;
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.lpszClassName = "VxPackageReceiver";
      // The result is not checked: a second ReceiverWindow in the same process finds the class
      // already registered and uses it, with the same Proc.
      RegisterClassA(&wc);
      HWND hwnd = CreateWindowA("VxPackageReceiver", "receiver", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                wc.hInstance, nullptr);
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, LONG_PTR(this));
      window = hwnd;
      MSG m;
      while (GetMessageA(&m, nullptr, 0, 0) > 0) {
        // While the thread sleeps here it takes no sent messages, which is what lets a sender run
        // into its time-out. With silent false the loop ends at once.
        if (m.message == WM_APP) {
          while (silent) Sleep(10);
          continue;
        }
        DispatchMessageA(&m);
      }
      DestroyWindow(hwnd);
    });
    while (!window) Sleep(1);
  }
  ~ReceiverWindow() {
    // Must come before the join, or a thread still in its silent loop would never reach WM_QUIT.
    silent = false;
    PostMessageA(window, WM_QUIT, 0, 0);
    thread.join();
  }
};

// The reply address makes the send wait, for at most 500 ms, so answer must stay valid until this
// returns. The size counts the terminating zero, without which the receiver finds no text.
bool SendName(HWND window, const std::string& name, uint32_t* answer) {
  ConnectionSharedMem connection(Window(window), PackageMessage);
  ISendPackage* package = connection.CreatePackage();
  package->SetOption(OptionSendTimeout, 500);
  package->SetOption(OptionReplyAddress, intptr_t(answer));
  package->Write(name.c_str(), uint32_t(name.size() + 1), true);
  return connection.Send(package);
}

} // namespace

TEST(PackagesWin, AMaterialNameCrossesToTheWindowAndItsAnswerComesBack) {
  ReceiverWindow receiver;
  uint32_t answer = 7;
  EXPECT_TRUE(SendName(receiver.window, "C:\\data\\stone.qvmat", &answer));
  EXPECT_EQ(answer, 1u);
  EXPECT_EQ(receiver.lastText, "C:\\data\\stone.qvmat");
  // Delivery and answer are separate: the send succeeds although the receiver says 0.
  EXPECT_TRUE(SendName(receiver.window, "C:\\data\\stone.txt", &answer));
  EXPECT_EQ(answer, 0u);
}

TEST(PackagesWin, ASilentReceiverTimesTheSendOutAfterItsTimeOut) {
  ReceiverWindow receiver;
  // Set before WM_APP is posted; the other way round the thread could see false and go straight
  // back to its messages.
  receiver.silent = true;
  PostMessageA(receiver.window, WM_APP, 0, 0);
  uint32_t answer = 7;
  DWORD start = GetTickCount();
  EXPECT_FALSE(SendName(receiver.window, "C:\\a.qvmat", &answer));
  DWORD waited = GetTickCount() - start;
  // The time-out is 500 ms; the bound is lower because GetTickCount moves in coarse steps. The
  // answer must keep its 7.
  EXPECT_GE(waited, 400u);
  EXPECT_LT(waited, 5000u);
  EXPECT_EQ(answer, 7u);
  receiver.silent = false;
}

TEST(PackagesWin, APipePackageStreamsThroughTheRealPipe) {
  DWORD self = GetCurrentThreadId();
  MSG m;
  // A thread has no message queue until it first calls such a function, and posting to a thread
  // without one fails.
  PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE); // the thread's queue
  ConnectionPipe connection(uint32_t(self), PackageMessage + 1);
  ISendPackage* package = connection.CreatePackage();
  // Lock posts the message with the read end in lParam, and it is picked up below. Writer and
  // reader are the same thread, so the few bytes have to fit in the pipe's buffer.
  void* area = package->Lock(6);
  ASSERT_NE(area, nullptr);
  memcpy(area, "hello", 6);
  EXPECT_TRUE(package->Unlock(0 + 6));
  ASSERT_TRUE(PeekMessageA(&m, nullptr, PackageMessage + 1, PackageMessage + 1, PM_REMOVE));
  ConnReceiverPipe receiver;
  IReceivedPackage* stream = receiver.Receive(Handle(m.lParam), true);
  char buffer[8] = {};
  EXPECT_EQ(stream->Read(buffer, 6, true), 6u);
  EXPECT_STREQ(buffer, "hello");
  EXPECT_TRUE(connection.Send(package));
  // Zero bytes now mean the end, since Send closed the write end and the first 6 bytes were
  // already read.
  EXPECT_EQ(stream->Read(buffer, 6, true), 0u);
  EXPECT_TRUE(stream->IsEnd());
  EXPECT_TRUE(receiver.Dispose(stream));
}

namespace {
// A stand-in program of links/stubs started with its arguments; its exit code on Wait.
struct Program {
  PROCESS_INFORMATION process{};
  bool started = false;
  // The environment variable holds the program's path. Without it nothing is started and Wait
  // gives 99. The path is quoted because it may contain spaces.
  Program(const char* variable, const std::string& arguments) {
    const char* path = std::getenv(variable);
    if (!path) return;
    std::string command = "\"" + std::string(path) + "\" " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
  }
  // The codes from 97 up are this helper's own: 99 for not started, 98 given to a process stopped
  // for overrunning its time, 97 when no exit code can be read.
  DWORD Wait(DWORD ms = 20000) {
    if (!started) return 99;
    if (WaitForSingleObject(process.hProcess, ms) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 98);
    DWORD code = 97;
    GetExitCodeProcess(process.hProcess, &code);
    return code;
  }
  // Also runs when an ASSERT leaves the test early, so a receiver is stopped after 5 seconds at
  // most and does not outlive its test.
  ~Program() {
    if (!started) return;
    Wait(5000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
};

// Polls for about 10 seconds (400 times 25 ms), since a started process needs time to open its
// window.
HWND WaitForWindow(const char* title) {
  for (int i = 0; i < 400; ++i) {
    if (HWND window = FindWindowA(nullptr, title)) return window;
    Sleep(25);
  }
  return nullptr;
}

// Binary mode keeps the "\r\n" the test searches for. A file that can't be opened gives an empty
// string.
std::string ReadAll(const std::string& path) {
  std::string bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[512];
    while (size_t got = std::fread(buffer, 1, sizeof buffer, f)) bytes.append(buffer, got);
    std::fclose(f);
  }
  return bytes;
}
} // namespace

TEST(PackagesProcesses, TheSenderHandsTextsToTheReceiversOwnerOverSharedMemoryAndAPipe) {
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  std::string log = std::string(folder) + "vx_pkgrecv.log";
  // Lines left from an earlier run would satisfy the searches below.
  DeleteFileA(log.c_str());
  // Set before the receiver starts, because a process copies its parent's environment when it is
  // created.
  SetEnvironmentVariableA("VX_PKGRECV_LOG", log.c_str());
  Program receiver("VX_PKG_RECV", "\"VxPkgRecv one\"");
  ASSERT_TRUE(receiver.started) << "VX_PKG_RECV names pkg-recv.exe";
  HWND titled = WaitForWindow("VxPkgRecv one");
  ASSERT_NE(titled, nullptr);
  EXPECT_EQ(Program("VX_PKG_SEND", "\"VxPkgRecv one\" C:\\data\\stone.qvmat shared 10000").Wait(), 1u);
  EXPECT_EQ(Program("VX_PKG_SEND", "\"VxPkgRecv one\" C:\\data\\stone.txt shared 10000").Wait(), 0u);
  EXPECT_EQ(Program("VX_PKG_SEND", "\"VxPkgRecv one\" C:\\data\\stone.qvmat damaged 10000").Wait(), 0u)
      << "a package without its zero is no name";
  EXPECT_EQ(Program("VX_PKG_SEND", "\"VxPkgRecv one\" through.the.pipe pipe").Wait(), 1u);
  EXPECT_EQ(Program("VX_PKG_SEND", "\"No such window\" C:\\a.qvmat").Wait(), 2u);
  PostMessageA(titled, WM_CLOSE, 0, 0);
  // The log is read only after the receiver has ended, when it has written everything.
  EXPECT_EQ(receiver.Wait(), 0u);
  SetEnvironmentVariableA("VX_PKGRECV_LOG", nullptr);
  std::string lines = ReadAll(log);
  EXPECT_NE(lines.find("shared|C:\\data\\stone.qvmat\r\n"), std::string::npos) << lines;
  // The damaged package still leaves a line, with an empty text.
  EXPECT_NE(lines.find("shared|\r\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find("pipe|through.the.pipe\r\n"), std::string::npos) << lines;
}

TEST(PackagesProcesses, ASilentReceiverTimesTheSenderOutAtItsTimeOut) {
  Program receiver("VX_PKG_RECV", "\"VxPkgRecv silent\" silent");
  ASSERT_TRUE(receiver.started);
  HWND titled = WaitForWindow("VxPkgRecv silent");
  ASSERT_NE(titled, nullptr);
  // The receiver answers after 3 s: the time-out's exit code says the sender gave up before
  // that, however long the busy machine took to start it.
  DWORD start = GetTickCount();
  EXPECT_EQ(Program("VX_PKG_SEND", "\"VxPkgRecv silent\" C:\\a.qvmat shared 500").Wait(), 3u)
      << "the sender gave up before the receiver answered";
  EXPECT_GE(GetTickCount() - start, 400u) << "the sender waited its time-out";
  // The receiver may still be busy with its late answer; its destructor gives it 5 seconds to
  // close.
  PostMessageA(titled, WM_CLOSE, 0, 0);
}
