/*
 * Checks the debug window link against a scripted window instead of a real one. Each scripted test
 * resets the shared script, installs the fake transport, prints a line and then reads back what
 * was sent, slept or trapped. The transport is a table of plain function pointers with no context
 * argument, so the fake keeps its state in statics. The last test runs on the platform's own
 * transport.
 */
#include "base/Debugging/debugWindow.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A scripted window: the answers it gives, and what it was sent.
struct FakeWindow
{
  static inline bool exists = true;
  static inline int finds = 0;
  // Send takes these from the front, one per call, polls included; once the list is empty the
  // window answers 0.
  static inline std::vector<intptr_t> answers;
  static inline std::vector<std::string> received;
  static inline uint32_t slept = 0;
  static inline bool debugger = false;
  static inline int traps = 0;

  static void Reset(bool windowExists)
  {
    exists = windowExists;
    finds = 0;
    answers.clear();
    received.clear();
    slept = 0;
    debugger = false;
    traps = 0;
  }
  static intptr_t Find(const char *className)
  {
    ++finds;
    EXPECT_STREQ(className, "TANIXS DEBUG WINDOW");
    return exists ? 42 : 0;
  }
  static bool Alive(intptr_t window) { return exists && window == 42; }
  static bool Send(intptr_t, const char *text, intptr_t *answer)
  {
    // A null text is a poll for the answer, recorded as a marker so that polls can be told from
    // lines.
    received.push_back(text ? text : "<poll>");
    if (answers.empty()) *answer = 0;
    else
    {
      *answer = answers.front();
      answers.erase(answers.begin());
    }
    return true;
  }
  static bool Debugger() { return debugger; }
  static void Sleep(uint32_t ms) { slept += ms; }
  static void Trap() { ++traps; }
};

constexpr DebugWindowTransport Fake = {FakeWindow::Find,     FakeWindow::Alive, FakeWindow::Send,
                                       FakeWindow::Debugger, FakeWindow::Sleep, FakeWindow::Trap};

struct DebugWindowTest : testing::Test
{
  // The installed transport outlives the test, so it is taken out here before the next one runs.
  ~DebugWindowTest() override { SetDebugWindowTransport(nullptr); }
};
} // namespace

TEST_F(DebugWindowTest, WithoutAWindowTheLinkSwitchesItselfOff)
{
  FakeWindow::Reset(false);
  SetDebugWindowTransport(&Fake);
  DebugWindowPrintf("first %d", 1);
  EXPECT_EQ(FakeWindow::finds, 1);
  FakeWindow::exists = true;
  DebugWindowPrintf("second");
  EXPECT_EQ(FakeWindow::finds, 1) << "later calls return at once, even when a window appears";
  EXPECT_TRUE(FakeWindow::received.empty());
}

TEST_F(DebugWindowTest, LinesAreSentAndBusyWindowsPolled)
{
  FakeWindow::Reset(true);
  SetDebugWindowTransport(&Fake);
  FakeWindow::answers = {DebugWindowBusy, DebugWindowBusy, 0};
  DebugWindowPrintf("value %d", 7);
  EXPECT_EQ(FakeWindow::received, (std::vector<std::string>{"value 7", "<poll>", "<poll>"}));
  // Two busy answers cost one second each: 2 * 1000 ms.
  EXPECT_EQ(FakeWindow::slept, 2000u);

  std::string longText(2000, 'x');
  DebugWindowPrintf("%s", longText.c_str());
  EXPECT_EQ(FakeWindow::received.back().size(), 1023u);
}

TEST_F(DebugWindowTest, AWindowBusyForeverIsGivenUp)
{
  FakeWindow::Reset(true);
  SetDebugWindowTransport(&Fake);
  FakeWindow::answers.assign(1000, DebugWindowBusy);
  DebugWindowPrintf("stuck");
  EXPECT_EQ(FakeWindow::slept, uint32_t(DebugWindowBusyLimit) * 1000u);
  // Drops the busy answers left of the 1000; otherwise the next line would be polled too and would
  // not be the last entry received.
  FakeWindow::answers.clear();
  DebugWindowPrintf("next");
  EXPECT_EQ(FakeWindow::received.back(), "next") << "the link still works afterwards";
}

TEST_F(DebugWindowTest, BreakIsHonouredOnlyUnderADebugger)
{
  FakeWindow::Reset(true);
  SetDebugWindowTransport(&Fake);
  FakeWindow::answers = {DebugWindowBreak};
  DebugWindowPrintf("stop");
  EXPECT_EQ(FakeWindow::traps, 0);
  FakeWindow::debugger = true;
  // The first print used up the scripted break, so it has to be queued again.
  FakeWindow::answers = {DebugWindowBreak};
  DebugWindowPrintf("stop");
  EXPECT_EQ(FakeWindow::traps, 1);
}

TEST_F(DebugWindowTest, ThePlatformFindsNoWindowInTheTestEnvironment)
{
  SetDebugWindowTransport(nullptr);
  EXPECT_EQ(DebugWindowFind(), 255);
  DebugWindowPrintf("nobody listens");
}
