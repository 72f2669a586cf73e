/*
 * Checks the progress bars and the process-wide object they report to. Each ProgressBar links
 * itself behind the last one when built and leaves the chain when destroyed, so nested scopes form
 * nested operations, and an inner bar's fraction fills the current step of the bar before it. Most
 * tests install a RecordingProgress first, so that the bars' calls can be compared in order and no
 * display is involved. The thread test uses the default object instead and runs several reporters
 * against one reader.
 */
#include "base/Common/progressBar.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// A progress object that records the calls the bars make on it. Installed for its
// lifetime; the object it replaced comes back when it is destroyed.
class RecordingProgress : public ProgressBarFunctions
{
public:
  // The flag decides what the bars are told about the display, so one test can run both cases.
  explicit RecordingProgress(bool active) : _activeFlag(active) { _previous = SetProgressFunctions(this); }
  ~RecordingProgress() override { SetProgressFunctions(_previous); }

  void Lock() override
  {
    // The entry is added after the lock is taken, and in Unlock before it is given up, so both are
    // recorded while the lock is held.
    ProgressBarFunctions::Lock();
    calls.push_back("Lock");
  }
  void Unlock() override
  {
    calls.push_back("Unlock");
    ProgressBarFunctions::Unlock();
  }
  bool IsActive() override
  {
    calls.push_back("IsActive");
    return _activeFlag;
  }
  void Refresh() override { calls.push_back("Refresh"); }
  void SetMessage(int32_t id, va_list args) override
  {
    char text[128];
    // The format is fixed and the id is not looked up, so a caller has to pass an int and then a
    // string, as the message test does with 1500 and "ms".
    std::vsnprintf(text, sizeof(text), "%d %s", args);
    calls.push_back("SetMessage " + std::to_string(id) + ": " + text);
  }

  std::vector<std::string> calls;

private:
  bool _activeFlag;
  ProgressBarFunctions *_previous;
};

using Calls = std::vector<std::string>;
} // namespace

TEST(ProgressFunctions, TheDefaultObjectIsInForceUntilAnotherIsInstalled)
{
  ProgressBarFunctions *defaultObject = GetProgressFunctions();
  ASSERT_NE(defaultObject, nullptr);
  EXPECT_FALSE(defaultObject->IsActive());
  EXPECT_EQ(defaultObject->FirstBar(), nullptr);

  ProgressBarFunctions mine;
  // The return value is the object installed earlier, or null when the default was in force;
  // passing null back therefore restores the default.
  EXPECT_EQ(SetProgressFunctions(&mine), nullptr) << "nothing was installed before";
  EXPECT_EQ(GetProgressFunctions(), &mine);
  EXPECT_EQ(SetProgressFunctions(nullptr), &mine);
  EXPECT_EQ(GetProgressFunctions(), defaultObject);

  {
    ProgressBarFunctions shortLived;
    SetProgressFunctions(&shortLived);
  }
  EXPECT_EQ(GetProgressFunctions(), defaultObject) << "an installed object that ends puts the default back";
}

TEST(ProgressBarChain, LinkingLocksAsksWhetherActiveAndRefreshesOnlyAnActiveDisplay)
{
  for (bool active : {false, true})
  {
    RecordingProgress progress(active);
    {
      ProgressBar<int> bar(5);
      // Refresh is expected after Unlock, so the display is not redrawn while the chain is locked.
      Calls expected = {"Lock", "IsActive", "Unlock"};
      if (active) expected.push_back("Refresh");
      EXPECT_EQ(progress.calls, expected) << "active " << active;
      EXPECT_EQ(progress.FirstBar(), &bar);
      progress.calls.clear();
    }
    // Unlinking takes the lock but neither asks for the state nor redraws, even with an active
    // display.
    EXPECT_EQ(progress.calls, (Calls{"Lock", "Unlock"})) << "active " << active;
    EXPECT_EQ(progress.FirstBar(), nullptr);
  }
}

TEST(ProgressBarChain, AdvanceRefreshesWhenActiveAndMessagesGoToTheProgressObjectUnchanged)
{
  for (bool active : {false, true})
  {
    RecordingProgress progress(active);
    ProgressBar<int> bar(5);
    progress.calls.clear();
    bar.AdvanceNext(1);
    bar.Refresh();
    bar.SetMessage(-1234, 1500, "ms");
    // An explicit Refresh and a message are passed on even when inactive; only the refresh made by
    // AdvanceNext depends on the state. None of the three calls takes the lock.
    Calls expected = {"Refresh", "SetMessage -1234: 1500 ms"};
    if (active) expected.insert(expected.begin(), "Refresh");
    EXPECT_EQ(progress.calls, expected) << "active " << active;
  }
}

TEST(ProgressBarFraction, FollowsPositionStepEndAndTheInnerBar)
{
  RecordingProgress progress(false);
  ProgressBar<int> outer(10);
  // AdvanceNext completes the step before and opens the next one, so the position lags one step
  // behind: after three calls it is 2 of 10, with 3 as the step's end.
  for (int i = 0; i < 3; ++i) outer.AdvanceNext(1);
  EXPECT_FLOAT_EQ(outer.GetProgress(), 0.2f) << "position 2, step end 3, no inner bar";
  {
    ProgressBar<int> inner(2);
    inner.AdvanceNext(1);
    inner.AdvanceNext(1);
    EXPECT_FLOAT_EQ(inner.GetProgress(), 0.5f);
    // The outer step runs from 2 to 3 and the inner bar is half done: (2 + 0.5 * 1) / 10 = 0.25.
    EXPECT_FLOAT_EQ(outer.GetProgress(), 0.25f) << "the inner bar covers the current step";
    EXPECT_FLOAT_EQ(progress.GetProgress(), 0.25f) << "the overall fraction is the first bar's";
  }
  EXPECT_FLOAT_EQ(outer.GetProgress(), 0.3f) << "the inner bar's end completes the outer step";
}

TEST(ProgressBarFraction, ClampsToZeroAndOne)
{
  RecordingProgress progress(false);
  struct Case
  {
    int max;
    int advance;
    int steps;
    float expected;
  };
  const Case cases[] = {
      {0, 0, 0, 1.0f},  // v >= m holds with v = 0
      {4, 1, 5, 1.0f},  // position 4 of 4
      {4, 3, 3, 1.0f},  // position 6, beyond the maximum
      {4, -1, 2, 0.0f}, // a negative position
      {4, 1, 2, 0.25f},
  };
  for (const Case &c : cases)
  {
    // The bar ends with each pass, so every case runs as the only bar in the chain. Because the
    // position lags one step, five advances of 1 are needed to reach 4.
    ProgressBar<int> bar(c.max);
    for (int i = 0; i < c.steps; ++i) bar.AdvanceNext(c.advance);
    EXPECT_FLOAT_EQ(bar.GetProgress(), c.expected) << c.max << " " << c.advance << " " << c.steps;
  }
  EXPECT_EQ(progress.GetProgress(), 0.0f) << "no bar alive";
}

TEST(ProgressBarFraction, FloatBarsNestThreeDeep)
{
  RecordingProgress progress(false);
  ProgressBar<float> outer(4.0f);
  outer.AdvanceNext(1.0f);
  ProgressBar<float> middle(2.0f);
  middle.AdvanceNext(1.0f);
  ProgressBar<float> inner(1.0f);
  inner.AdvanceNext(0.5f);
  inner.AdvanceNext(0.25f);
  // The inner position is 0.5 of 1, with the step to 0.75 still open. That fills half of the
  // middle step, 0.5 / 2 = 0.25, and this a quarter of the outer step, 0.25 / 4 = 0.0625.
  EXPECT_FLOAT_EQ(inner.GetProgress(), 0.5f);
  EXPECT_FLOAT_EQ(middle.GetProgress(), 0.25f);
  EXPECT_FLOAT_EQ(outer.GetProgress(), 0.0625f);
  EXPECT_EQ(progress.FirstBar(), &outer);
  EXPECT_EQ(outer.Next(), &middle);
  EXPECT_EQ(middle.Next(), &inner);
}

TEST(ProgressBarChain, EndingTheFirstBarEmptiesTheChainWhileInnerBarsLive)
{
  RecordingProgress progress(false);
  auto first = std::make_unique<ProgressBar<int>>(10);
  auto inner = std::make_unique<ProgressBar<int>>(10);
  auto innermost = std::make_unique<ProgressBar<int>>(10);
  // The outermost bar ends before those inside it, which heap allocation makes possible; ordinary
  // scopes would end them in reverse order.
  first.reset();
  EXPECT_EQ(progress.FirstBar(), nullptr);
  EXPECT_EQ(inner->Next(), nullptr) << "the dropped bars hold no links any more";

  // A new chain grows while the dropped bars still live; their ends must leave it alone.
  ProgressBar<int> fresh(10);
  // The open step reaches to 4, so a dropped bar that wrongly completed it would raise the
  // fraction to 0.4.
  fresh.AdvanceNext(4);
  innermost.reset();
  inner.reset();
  EXPECT_EQ(progress.FirstBar(), &fresh);
  EXPECT_FLOAT_EQ(fresh.GetProgress(), 0.0f) << "a bar outside the chain completes no step of it";
}

TEST(ProgressBarChain, EndingAMiddleBarDropsTheBarsInsideIt)
{
  RecordingProgress progress(false);
  ProgressBar<int> outer(10);
  outer.AdvanceNext(2);
  auto middle = std::make_unique<ProgressBar<int>>(10);
  auto inner = std::make_unique<ProgressBar<int>>(10);
  middle.reset();
  EXPECT_EQ(outer.Next(), nullptr);
  // The end of the middle bar completes the outer step from 0 to 2, which gives 2 / 10.
  EXPECT_FLOAT_EQ(outer.GetProgress(), 0.2f);
  // This opens the step from 2 to 4 without counting the finished one twice. If the inner bar
  // still acted on it, the fraction would become 0.4.
  outer.AdvanceNext(2);
  inner.reset();
  EXPECT_FLOAT_EQ(outer.GetProgress(), 0.2f) << "the dropped inner bar no longer finishes the outer step";
}

TEST(ProgressBarStop, ARequestStopsEveryBarInTheChainAndBarsLinkedBehindAStoppedOne)
{
  RecordingProgress progress(false);
  ProgressBar<int> outer(10);
  auto inner = std::make_unique<ProgressBar<int>>(10);
  EXPECT_FALSE(outer.IsStopRequested());
  progress.RequestStop();
  EXPECT_TRUE(outer.IsStopRequested());
  EXPECT_TRUE(inner->IsStopRequested());
  // With the inner bar gone, the later one links directly behind the outer bar and takes the stop
  // request from it.
  inner.reset();
  ProgressBar<int> later(10);
  EXPECT_TRUE(later.IsStopRequested()) << "work started inside a stopped operation stops too";
}

// Several threads report through the one process-wide chain while a watchdog reads it:
// the chain stays whole, every fraction read lies in [0, 1], and the chain is empty
// once every bar has ended.
TEST(ProgressBarThreads, ReportersOnSeveralThreadsAndAWatchdogShareTheChain)
{
  ProgressBarFunctions *functions = GetProgressFunctions();
  std::atomic<bool> done{false};
  std::atomic<int> outOfRange{0};
  std::thread watchdog([&] {
    while (!done.load())
    {
      float f = functions->GetProgress();
      // The condition is written as a negation so that a NaN, which fails both comparisons, is
      // counted as well.
      if (!(f >= 0.0f && f <= 1.0f)) ++outOfRange;
    }
  });
  std::vector<std::thread> reporters;
  for (int t = 0; t < 4; ++t)
  {
    // The thread number is captured by value, because the loop changes t while the threads run.
    reporters.emplace_back([t] {
      for (int round = 0; round < 300; ++round)
      {
        ProgressBar<int> outer(8);
        for (int i = 0; i < 8; ++i)
        {
          outer.AdvanceNext(1);
          // Bars of different threads share one chain, so this one may link behind another
          // thread's bar and be dropped when that one ends. The maximum runs from 1 to 4 by
          // thread.
          ProgressBar<float> inner(float(t + 1));
          inner.AdvanceNext(0.5f);
          if ((round + i) % 3 == 0)
          {
            ProgressBar<int> innermost(2);
            innermost.AdvanceNext(1);
          }
        }
      }
    });
  }
  for (std::thread &reporter : reporters) reporter.join();
  // The reader is stopped only after the reporters have finished, so it reads through their whole
  // run, and it is joined before the result is checked.
  done = true;
  watchdog.join();
  EXPECT_EQ(outOfRange.load(), 0);
  functions->Lock();
  EXPECT_EQ(functions->FirstBar(), nullptr);
  functions->Unlock();
}
