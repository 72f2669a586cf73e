// The viewer link against the stand-in viewer (links/stubs/vistrak-stub.exe) across
// processes under Wine: start and attach, updates that arrive with the right counts, a
// section that doubles, busy and time-out results, an abandoned mutex, a lost window,
// final detach, atoms, named data, environment and controller records.
#include "links/viewer/externalViewer_win.hpp"
#include "model/lodObject.hpp"
#include "model/tests/levelBuilder.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace
{
using namespace Viewer;

std::string StubPath()
{
  const char *path = std::getenv("VX_VISTRAK_STUB");
  std::string text = path ? path : "";
  for (char &c : text)
    if (c == '/') c = '\\';
  return text;
}

std::string WindowsPath(const std::filesystem::path &path)
{
  std::string text = path.string();
  for (char &c : text)
    if (c == '/') c = '\\';
  return text;
}

std::string ReadText(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Waits until the file holds the text (the stand-in writes its log as it goes). The wait
// only bounds a test that fails: a busy machine may take seconds to start the stand-in.
bool WaitForText(const std::string &path, const std::string &text, int ms = 60000)
{
  for (int waited = 0; waited < ms; waited += 50)
  {
    if (ReadText(path).find(text) != std::string::npos) return true;
    Sleep(50);
  }
  return false;
}

class ExternalViewerTest : public ::testing::Test
{
protected:
  std::filesystem::path folder;
  std::string log;
  ExternalViewerConfig config;
  ExternalViewer link;

  void SetUp() override
  {
    ASSERT_FALSE(StubPath().empty()) << "VX_VISTRAK_STUB names the stand-in viewer";
    folder = std::filesystem::temp_directory_path() / "vx_viewer" /
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    log = WindowsPath(folder / "stub.log");
    config.selMode = NoMasking;
    config.centerMode = CenterAuto;
    config.groundPos = GroundNone;
    config.idleTimeoutMs = 10000;
    link.SetConfig(&config);
  }

  void TearDown() override
  {
    link.Stop();
    // Any stand-in still running from this test is asked to close.
    while (HWND w = FindWindowA(ViewerClass, ViewerTitle))
    {
      PostMessageA(w, MsgClose, 0, 0);
      Sleep(100);
      if (FindWindowA(ViewerClass, ViewerTitle) == w)
      {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid))
        {
          TerminateProcess(p, 1);
          WaitForSingleObject(p, 5000);
          CloseHandle(p);
        }
      }
    }
  }

  void Command(const std::string &switches)
  {
    config.commandLine = RString((StubPath() + " -log=" + log + " " + switches).c_str());
  }

  LODObject Cube()
  {
    LODObject model(0.0f);
    MakeCube(*model.Active());
    return model;
  }
};

TEST_F(ExternalViewerTest, StartsTheViewerAndSendsUpdatesItReads)
{
  Command("-shot=" + WindowsPath(std::filesystem::current_path() / "viewer_stub.bmp"));
  ASSERT_EQ(link.Start(), Ok);
  ASSERT_TRUE(link.ViewerWindow());
  ASSERT_TRUE(link.NotifierWindow());
  char title[64] = "";
  GetWindowTextA(link.NotifierWindow(), title, sizeof title);
  char expected[64];
  std::snprintf(expected, sizeof expected, "Instance:%X", unsigned(uintptr_t(link.ViewerWindow())));
  EXPECT_STREQ(title, expected);
  EXPECT_EQ(link.CheckBusy(), Ok);

  LODObject model = Cube();
  model.Active()->Face(0).texture.SetText("data\\wood.paa");
  ASSERT_EQ(link.Update(model, "C:\\models\\cube.p3d", 5000), Ok);
  ASSERT_TRUE(WaitForText(log, "level 0 res=0 points=8 faces=6")) << ReadText(log);
  EXPECT_TRUE(WaitForText(log, "text=\"C:\\models\\cube.p3d\""));
  EXPECT_NE(ReadText(log).find("textures=#(rgb,8,8,3)color(0.5,0.5,0.5,1),data\\wood.paa"), std::string::npos)
    << ReadText(log);
  EXPECT_EQ(link.SectionSize(), SectionFirstSize);

  // An edit, then the next update shows the new counts.
  ObjectData &level = *model.Active();
  AddPoint(level, 5, 5, 5);
  AddPoint(level, 6, 5, 5);
  AddPoint(level, 5, 6, 5);
  AddFace(level, {8, 9, 10});
  ASSERT_EQ(link.Update(model, "", 5000), Ok);
  EXPECT_TRUE(WaitForText(log, "points=11 faces=7")) << ReadText(log);
  EXPECT_TRUE(std::filesystem::exists("viewer_stub.bmp"));

  int32_t a = 0, b = 0;
  ASSERT_EQ(link.QueryInfo(a, b), Ok);
  EXPECT_EQ(b, 2) << "the stand-in answers the updates it took";
  int32_t value = 0;
  EXPECT_EQ(link.QueryValue(21, &value), Ok);
  EXPECT_EQ(value, 42);
  EXPECT_EQ(link.PostFloatPair(1.5f, -2.0f), Ok);
  float x = 0, y = 0;
  EXPECT_EQ(link.QueryFloatPair(x, y), Ok);
  EXPECT_EQ(x, 1.5f);
  EXPECT_EQ(y, -2.0f);
  EXPECT_EQ(link.Redraw(), Ok);
  EXPECT_EQ(link.Stop(), Ok);
  EXPECT_TRUE(WaitForText(log, "exit"));
  EXPECT_EQ(link.CheckBusy(), NotConnected);
}

TEST_F(ExternalViewerTest, AttachFindsAViewerTheTestStarted)
{
  Command("");
  EXPECT_EQ(link.Attach(), NotFound);
  std::string command = config.commandLine.Data();
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  WaitForInputIdle(process.hProcess, 10000);
  EXPECT_EQ(link.Attach(), Ok);
  EXPECT_TRUE(link.ViewerWindow());
  EXPECT_EQ(link.Update(Cube(), "", 5000), Ok);
  EXPECT_TRUE(WaitForText(log, "faces=6"));
  EXPECT_EQ(link.Detach(), Ok);
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 500), DWORD(WAIT_TIMEOUT)) << "detaching keeps the viewer running";
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

TEST_F(ExternalViewerTest, AModelOverOneMegabyteArrivesInADoubledSection)
{
  Command("");
  ASSERT_EQ(link.Start(), Ok);
  LODObject model(0.0f);
  ObjectData &level = *model.Active();
  const int32_t side = 90;
  level.ReservePoints((side + 1) * (side + 1));
  for (int32_t i = 0; i < (side + 1) * (side + 1); ++i) level.Point(i) = PointRecord(Vector3P(float(i % (side + 1)), 0, float(i / (side + 1))));
  level.ReserveFaces(side * side);
  for (int32_t f = 0; f < side * side; ++f)
  {
    int32_t p = (f / side) * (side + 1) + f % side;
    FaceRecord &face = level.Face(f);
    face.n = 4;
    const int32_t c[4] = {p, p + side + 1, p + side + 2, p + 1};
    for (int32_t k = 0; k < 4; ++k) face.vs[k].point = c[k];
  }
  ASSERT_EQ(link.Update(model, "", 5000), Ok);
  EXPECT_TRUE(WaitForText(log, "faces=8100")) << ReadText(log);
  ASSERT_GT(link.ModelBytes(), SectionFirstSize - SectionReserve);
  // The first doubling of 1 MiB whose size less 20 bytes holds the stream and the empty
  // text's zero.
  uint32_t expected = SectionFirstSize;
  while (link.ModelBytes() + 1 > expected - SectionReserve) expected *= 2;
  EXPECT_EQ(link.SectionSize(), expected);
  EXPECT_TRUE(WaitForText(log, "section size=" + std::to_string(expected))) << "the handle sent is the new section";
}

TEST_F(ExternalViewerTest, ASecondUpdateWhileWritingIsBusyAndMissingAcknowledgementsEndInBounds)
{
  Command("-noack");
  ASSERT_EQ(link.Start(), Ok);
  LODObject model = Cube();
  auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(link.Update(model, "", 5000), Ok) << "the caller runs on once the copy is prepared";
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
  EXPECT_EQ(link.CheckBusy(), Busy);
  EXPECT_EQ(link.Update(model, "", 200), Busy);
  t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(link.Redraw(), Timeout);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
  // The writer gives up waiting for the acknowledgement after five seconds.
  for (int i = 0; i < 100 && link.CheckBusy() == Busy; ++i) Sleep(100);
  EXPECT_EQ(link.CheckBusy(), Ok);
}

TEST_F(ExternalViewerTest, AMutexAbandonedByTheViewerIsTakenAndALostWindowIsReported)
{
  Command("-diehold");
  config.displayFlags = NoReconnect;
  ASSERT_EQ(link.Start(), Ok);
  ASSERT_EQ(link.Update(Cube(), "", 5000), Ok);
  ASSERT_TRUE(WaitForText(log, "exiting while holding the section mutex"));
  for (int i = 0; i < 100 && IsWindow(link.ViewerWindow()); ++i) Sleep(50);
  EXPECT_EQ(link.Update(Cube(), "", 5000), NoReconnectAllowed);
  EXPECT_EQ(link.Redraw(), NoReconnectAllowed);
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(link.Stop(), Ok);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5)) << "the abandoned section mutex is taken";
}

TEST_F(ExternalViewerTest, ALostWindowReconnectsUnlessForbidden)
{
  Command("-losewindow");
  ASSERT_EQ(link.Start(), Ok);
  HWND first = link.ViewerWindow();
  ASSERT_EQ(link.Update(Cube(), "", 5000), Ok);
  ASSERT_TRUE(WaitForText(log, "losing window"));
  for (int i = 0; i < 100 && IsWindow(first); ++i) Sleep(50);
  EXPECT_EQ(link.Redraw(), Ok) << "the link found the viewer's new window";
  EXPECT_NE(link.ViewerWindow(), first);
}

TEST_F(ExternalViewerTest, FinalDetachStopsTheViewerUnlessAnotherEditorUsesIt)
{
  Command("");
  ASSERT_EQ(link.Start(), Ok);
  HWND viewer = link.ViewerWindow();
  // Another editor's notifier for the same viewer.
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "ExternalViewerNotifierClass@Morphek2";
  RegisterClassA(&wc);
  char title[32];
  std::snprintf(title, sizeof title, "Instance:%X", unsigned(uintptr_t(viewer)));
  HWND other = CreateWindowExA(0, wc.lpszClassName, title, 0, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_TRUE(other);
  EXPECT_EQ(link.FinalDetach(), Ok);
  Sleep(300);
  EXPECT_TRUE(IsWindow(viewer)) << "another editor still uses the viewer";
  DestroyWindow(other);
  EXPECT_EQ(link.Attach(), Ok);
  EXPECT_EQ(link.FinalDetach(), Ok);
  EXPECT_TRUE(WaitForText(log, "exit")) << "the last editor stops the viewer";
}

TEST_F(ExternalViewerTest, AtomsNamedDataEnvironmentAndControllers)
{
  Command("-env=0.25,0.5,2,3600");
  ASSERT_EQ(link.Start(), Ok);
  EXPECT_EQ(link.SendAtomString("C:\\scripts\\intro.sqs"), Ok);
  EXPECT_TRUE(WaitForText(log, "script C:\\scripts\\intro.sqs"));
  EXPECT_EQ(link.SetAnimationFile("C:\\anim\\walk.rtm"), Ok);
  EXPECT_EQ(link.SetAnimationFile(nullptr), Ok);
  EXPECT_TRUE(WaitForText(log, "rtm (clear)"));

  const char bytes[] = "payload";
  EXPECT_EQ(link.SendNamedData("config", bytes, 7), Ok);
  EXPECT_TRUE(WaitForText(log, "named config bytes=7 read=1"));

  EnvironmentValues env;
  ASSERT_EQ(link.GetEnvironment(env), Ok);
  EXPECT_EQ(env.overcast, 0.25f);
  EXPECT_EQ(env.fog, 0.5f);
  EXPECT_EQ(env.third, 2.0f);
  EXPECT_EQ(env.timeOfDay, 3600);
  EXPECT_EQ(env.ambient[0], 0.5f);
  env.overcast = 0.75f;
  ASSERT_EQ(link.SetEnvironment(env), Ok);
  EXPECT_EQ(link.SetEnvironmentInt(ItemTimeChange, 60), Ok);
  EXPECT_EQ(link.SetEnvironmentFloat(ItemFog, 0.125f), Ok);
  EnvironmentValues back;
  ASSERT_EQ(link.GetEnvironment(back), Ok);
  EXPECT_EQ(back.overcast, 0.75f);
  EXPECT_EQ(back.fog, 0.125f);
  EXPECT_EQ(back.timeOfDay, 3660);

  float first = 0, second = 0;
  EXPECT_EQ(link.SetAnimController("door", 1.5f, &first, &second), Ok);
  EXPECT_EQ(first, 3.0f);
  EXPECT_EQ(second, 2.5f);
  EXPECT_EQ(link.SetAnimController("door", 1.0f, nullptr, nullptr), Ok);
}

TEST_F(ExternalViewerTest, RefusedDataAndKeptAtomsAreFailures)
{
  Command("-refuse -keepatom");
  ASSERT_EQ(link.Start(), Ok);
  EXPECT_EQ(link.SendNamedData("config", "x", 1), Failed);
  EXPECT_EQ(link.SendAtomString("C:\\scripts\\kept.sqs"), Failed);
}

TEST_F(ExternalViewerTest, WithoutConfigurationOrViewer)
{
  ExternalViewer bare;
  EXPECT_EQ(bare.Start(), NoConfig);
  EXPECT_EQ(bare.Stop(), NotConnected);
  EXPECT_EQ(bare.Detach(), NotConnected);
  EXPECT_EQ(bare.Update(Cube(), "", 100), NotConnected);
  EXPECT_EQ(bare.Redraw(), NotConnected);
  config.commandLine = "C:\\no\\such\\viewer.exe";
  config.displayFlags = StartNewInstance;
  EXPECT_EQ(link.Start(), CreateFailed);
}

TEST_F(ExternalViewerTest, WithoutAWorkingThreadUpdatesGoUnpreparedFromTheCallersThread)
{
  config.displayFlags = NoWorkingThread;
  Command("");
  ASSERT_EQ(link.Start(), Ok);
  EXPECT_EQ(link.NotifierWindow(), nullptr);
  EXPECT_EQ(link.CheckBusy(), Ok) << "connected and free";
  LODObject model = Cube();
  model.Active()->Face(0).texture.SetText("data\\wood.paa");
  ASSERT_EQ(link.Update(model, "C:\\models\\cube.p3d", 5000), Ok);
  ASSERT_TRUE(WaitForText(log, "level 0 res=0 points=8 faces=6")) << ReadText(log);
  // The model as it is: no grey texture for the faces without one, which the working
  // thread's preparation would give them.
  EXPECT_NE(ReadText(log).find("textures=data\\wood.paa "), std::string::npos) << ReadText(log);
  EXPECT_TRUE(WaitForText(log, "text=\"C:\\models\\cube.p3d\""));
  ASSERT_EQ(link.Update(model, "", 5000), Ok);
  EXPECT_TRUE(WaitForText(log, "update #2"));
  HWND window = link.ViewerWindow();
  EXPECT_EQ(link.Detach(), Ok);
  EXPECT_EQ(link.ViewerWindow(), nullptr);
  EXPECT_TRUE(IsWindow(window)) << "detaching leaves the viewer running";
  EXPECT_EQ(link.CheckBusy(), NotConnected);
}

TEST_F(ExternalViewerTest, AStartWaitsForASlowViewerWithinTheIdleTimeOut)
{
  Command("-slowidle=1500");
  auto begin = std::chrono::steady_clock::now();
  ASSERT_EQ(link.Start(), Ok);
  EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(1400));
  EXPECT_EQ(link.CheckBusy(), Ok);
  ASSERT_EQ(link.Update(Cube(), "", 5000), Ok);
  EXPECT_TRUE(WaitForText(log, "points=8 faces=6")) << ReadText(log);
  link.Stop();

  // Slower than the time-out: given up before the viewer made its window (which it makes
  // 3 s after its start, however long the start took), reported as a time-out, nothing
  // attached.
  config.idleTimeoutMs = 300;
  log = WindowsPath(folder / "late.log");
  Command("-slowidle=3000");
  EXPECT_EQ(link.Start(), Timeout);
  EXPECT_EQ(ReadText(log).find("window "), std::string::npos) << "the link waited for the late window";
  EXPECT_EQ(link.ViewerWindow(), nullptr);
  EXPECT_EQ(link.CheckBusy(), NotConnected);
  // The late viewer is closed by the test once its window is there.
  EXPECT_TRUE(WaitForText(log, "window "));
}

TEST_F(ExternalViewerTest, AModelLengthPastTheSectionIsRefusedAndTheNextUpdateArrives)
{
  Command("");
  ASSERT_EQ(link.Start(), Ok);
  // A section whose length word claims more than it holds.
  constexpr DWORD size = 0x10000;
  HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, nullptr);
  ASSERT_NE(section, nullptr);
  if (uint8_t *view = static_cast<uint8_t *>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, size)))
  {
    std::memset(view, 0, size);
    const uint32_t length = 0x7FFFFFF0u;
    std::memcpy(view + 12, &length, 4);
    UnmapViewOfFile(view);
  }
  HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
  DWORD pid = 0;
  GetWindowThreadProcessId(link.ViewerWindow(), &pid);
  HANDLE viewer = OpenProcess(PROCESS_DUP_HANDLE, FALSE, pid);
  ASSERT_NE(viewer, nullptr);
  HANDLE theirSection = nullptr, theirMutex = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), section, viewer, &theirSection, 0, FALSE, DUPLICATE_SAME_ACCESS));
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), mutex, viewer, &theirMutex, 0, FALSE, DUPLICATE_SAME_ACCESS));
  PostMessageA(link.ViewerWindow(), MsgUpdate, WPARAM(uint32_t(uintptr_t(theirMutex))),
               LPARAM(uint32_t(uintptr_t(theirSection))));
  EXPECT_TRUE(WaitForText(log, "update refused: model length passes the section")) << ReadText(log);
  CloseHandle(viewer);
  CloseHandle(mutex);
  CloseHandle(section);
  // The viewer read nothing past its section and still takes the next model whole.
  EXPECT_EQ(link.CheckBusy(), Ok);
  ASSERT_EQ(link.Update(Cube(), "", 5000), Ok);
  EXPECT_TRUE(WaitForText(log, "level 0 res=0 points=8 faces=6")) << ReadText(log);
}
} // namespace

// An update the viewer holds longer than the clean-up waits for the working thread: the
// clean-up returns, the link may even be deleted, and the thread still finds its section,
// mutexes and shared part open until it ends by itself.
TEST_F(ExternalViewerTest, AThreadThatOutlivesTheCleanUpsWaitKeepsWhatItUses)
{
  std::string eventName = "vx_viewer_hold_" + std::to_string(GetCurrentProcessId());
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, eventName.c_str());
  ASSERT_NE(release, nullptr);
  Command("-holdupdate=" + eventName);
  ExternalViewerConfig heldConfig = config;
  // Bringing the viewer to the top after the update waits for the held viewer.
  heldConfig.displayFlags |= BringToTop | StartNewInstance;
  auto *held = new ExternalViewer;
  held->SetConfig(&heldConfig);
  ASSERT_EQ(held->Start(), Ok);
  LODObject model = Cube();
  ASSERT_EQ(held->Update(model, "held", 5000), Ok);
  ASSERT_TRUE(WaitForText(log, "holding the update", 15000)) << ReadText(log);
  HANDLE section = held->SectionHandle();
  ASSERT_NE(section, nullptr);
  HANDLE thread = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), held->ThreadHandle(), GetCurrentProcess(), &thread, SYNCHRONIZE,
                              FALSE, 0));

  // The viewer is still held: the clean-up's bounded wait ends with the thread running.
  EXPECT_EQ(held->Stop(), Ok);
  ASSERT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT) << "the held viewer keeps the working thread busy";
  DWORD flags = 0;
  EXPECT_TRUE(GetHandleInformation(section, &flags)) << "the section was closed under the running thread";
  EXPECT_EQ(held->SectionHandle(), nullptr) << "the link goes on without the thread's objects";
  delete held;

  // Released, the viewer takes the update and the thread ends by itself, touching nothing
  // of the deleted link.
  SetEvent(release);
  EXPECT_EQ(WaitForSingleObject(thread, 60000), WAIT_OBJECT_0);
  EXPECT_TRUE(WaitForText(log, "update released"));
  EXPECT_TRUE(HeapValidate(GetProcessHeap(), 0, nullptr));
  CloseHandle(thread);
  CloseHandle(release);
}

namespace
{
// A link whose update hook holds the update, with the caller's model still being read,
// until the test lets it go; it notes what it read.
class HookHeldViewer : public ExternalViewer
{
public:
  HANDLE entered = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  int32_t pointsRead = -1;

  ~HookHeldViewer() override
  {
    CloseHandle(entered);
    CloseHandle(release);
  }
  bool BeforeUpdate(const ObjectData *source, ObjectData *) override
  {
    SetEvent(entered);
    WaitForSingleObject(release, 60000);
    pointsRead = source->NPoints();
    return true;
  }
};
} // namespace

// The update hook held past the caller's time-out: the update still goes through with the
// model as it was asked for. Then, with the viewer holding the written update, the caller
// changes and frees its model and its text: the viewer still gets the model as it was,
// since the working thread writes only its own prepared copy.
TEST_F(ExternalViewerTest, AHookHeldPastTheTimeOutStillUpdatesAndTheCallerMayFreeItsModelAfter)
{
  std::string eventName = "vx_viewer_hook_hold_" + std::to_string(GetCurrentProcessId());
  HANDLE viewerRelease = CreateEventA(nullptr, TRUE, FALSE, eventName.c_str());
  ASSERT_NE(viewerRelease, nullptr);
  Command("-holdupdate=" + eventName);
  HookHeldViewer held;
  held.SetConfig(&config);
  ASSERT_EQ(held.Start(), Ok);

  auto model = std::make_unique<LODObject>(Cube());
  auto text = std::make_unique<std::string>("C:\\models\\held.p3d");
  std::atomic<bool> returned{false}, returnedWhileHeld{false};
  const uint32_t timeoutMs = 500;
  std::thread holder([&] {
    if (WaitForSingleObject(held.entered, 15000) == WAIT_OBJECT_0)
    {
      // Held past the caller's time-out.
      Sleep(3 * timeoutMs);
      returnedWhileHeld = returned.load();
    }
    SetEvent(held.release);
  });
  int32_t result = held.Update(*model, text->c_str(), timeoutMs);
  returned = true;
  holder.join();
  EXPECT_EQ(result, Ok);
  EXPECT_FALSE(returnedWhileHeld) << "the caller went on while the working thread read its model";
  EXPECT_EQ(held.pointsRead, 8) << "the hook read the model as it was asked for";

  // The thread is writing (the viewer holds the update): the caller changes and frees what
  // it passed.
  ASSERT_TRUE(WaitForText(log, "holding the update", 15000)) << ReadText(log);
  ObjectData &level = *model->Active();
  AddPoint(level, 5, 5, 5);
  AddPoint(level, 6, 5, 5);
  AddPoint(level, 5, 6, 5);
  AddFace(level, {8, 9, 10});
  model.reset();
  text.reset();
  SetEvent(viewerRelease);
  EXPECT_TRUE(WaitForText(log, "level 0 res=0 points=8 faces=6", 15000)) << ReadText(log);
  EXPECT_TRUE(WaitForText(log, "text=\"C:\\models\\held.p3d\"")) << ReadText(log);
  EXPECT_TRUE(HeapValidate(GetProcessHeap(), 0, nullptr));
  EXPECT_EQ(held.Stop(), Ok);
  CloseHandle(viewerRelease);
}

namespace
{
// A link whose update hook calls back into the thread that asked for the update, as the
// material editor's hook does with its own windows: it notes the thread it runs on, sends
// to a window of the asking thread, and posts to it and takes the message from that
// window's queue, which only the window's own thread can.
class CallingBackViewer : public ExternalViewer
{
public:
  HWND editorWindow = nullptr;
  DWORD hookThread = 0;
  LRESULT sent = 0;
  bool postedTaken = false;

  bool BeforeUpdate(const ObjectData *, ObjectData *) override
  {
    hookThread = GetCurrentThreadId();
    sent = SendMessageA(editorWindow, WM_GETTEXTLENGTH, 0, 0);
    PostMessageA(editorWindow, WM_APP + 77, 0, 0);
    MSG msg;
    postedTaken = PeekMessageA(&msg, editorWindow, WM_APP + 77, WM_APP + 77, PM_REMOVE) != 0;
    return true;
  }
};
} // namespace

// The update hook runs on the thread that asked for the update, which owns the model and
// the editor's windows: a hook that reaches that thread by a sent or a posted message is
// answered there, and nothing waits for it on another thread.
TEST_F(ExternalViewerTest, TheUpdateHookRunsOnTheAskingThreadAndMayCallBackIntoIt)
{
  Command("");
  CallingBackViewer calling;
  calling.SetConfig(&config);
  calling.editorWindow = CreateWindowExA(0, "STATIC", "editor", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(calling.editorWindow, nullptr);
  ASSERT_EQ(calling.Start(), Ok);
  EXPECT_EQ(calling.Update(Cube(), "", 5000), Ok);
  EXPECT_EQ(calling.hookThread, GetCurrentThreadId());
  EXPECT_EQ(calling.sent, LRESULT(6)) << "the window's text length, answered on its thread";
  EXPECT_TRUE(calling.postedTaken) << "the message posted to the asking thread reached it";
  EXPECT_TRUE(WaitForText(log, "level 0 res=0 points=8 faces=6")) << ReadText(log);
  EXPECT_EQ(calling.Stop(), Ok);
  DestroyWindow(calling.editorWindow);
}

// A viewer that holds the section while it reads keeps only the link's working thread
// waiting: the next update is taken at once and written once the section is free, or not
// at all when it stays taken past the link's wait.
TEST_F(ExternalViewerTest, AViewerHoldingTheSectionDoesNotHoldTheCaller)
{
  Command("-slowread=25000");
  ASSERT_EQ(link.Start(), Ok);
  ASSERT_EQ(link.Update(Cube(), "", 5000), Ok);
  ASSERT_TRUE(WaitForText(log, "update #1")) << ReadText(log);
  // The first update's writer waits for the acknowledgement, which comes only after the
  // slow read, and then lets the next update in.
  for (int i = 0; i < 600 && link.CheckBusy() == Busy; ++i) Sleep(50);
  ASSERT_EQ(link.CheckBusy(), Ok);
  EXPECT_EQ(link.Update(Cube(), "", 5000), Ok) << "the caller did not wait for the viewer's section";
  EXPECT_EQ(ReadText(log).find("update #2"), std::string::npos) << ReadText(log);
}
