/*
 * Checks which index WaitForAnyHandle answers for a list of events, whether the wait takes the
 * signal, and how it acts with no wait, a short one and an unlimited one.
 */
#include "base/Threads/threadSync.hpp"

#include <gtest/gtest.h>

#include <thread>

TEST(WaitForAnyHandle, AnswersTheSignalledObjectAndMinusOneOnTheTimeOut)
{
  SignalEvent automatic, manual(true), other;
  SignalEvent *const objects[] = {&automatic, &manual, &other};
  EXPECT_EQ(WaitForAnyHandle(0, 3, objects), -1) << "nothing is signalled";
  EXPECT_EQ(WaitForAnyHandle(20, 3, objects), -1) << "the time runs out";

  other.Set();
  EXPECT_EQ(WaitForAnyHandle(0, 3, objects), 2);
  EXPECT_EQ(WaitForAnyHandle(0, 3, objects), -1) << "an automatic event gives its signal once";

  manual.Set();
  automatic.Set();
  EXPECT_EQ(WaitForAnyHandle(0, 3, objects), 0) << "of several signalled objects the first answers";
  // The call before took the automatic event's signal, so the manual event at index 1 is next.
  EXPECT_EQ(WaitForAnyHandle(0, 3, objects), 1);
  EXPECT_EQ(WaitForAnyHandle(0, 3, objects), 1) << "a manual event stays signalled";
  manual.Reset();
  EXPECT_EQ(WaitForAnyHandle(0, 3, objects), -1);
  EXPECT_EQ(WaitForAnyHandle(0, 2, objects + 1), -1) << "only the objects given count";
  other.Set();
  // `other` is signalled but lies outside this list of one, so its signal is left for the next
  // call.
  EXPECT_EQ(WaitForAnyHandle(0, 1, objects), -1);
  // The index counts from the start of the list passed: `other` is 2 in `objects` but 1 here.
  EXPECT_EQ(WaitForAnyHandle(0, 2, objects + 1), 1);
}

TEST(WaitForAnyHandle, WaitsWithoutLimitForAnotherThreadsSignal)
{
  SignalEvent first, second;
  SignalEvent *const objects[] = {&first, &second};
  // The signal may come before or after the wait begins; the event holds it until a wait takes it,
  // so either order gives 1.
  std::thread setter([&] { second.Set(); });
  EXPECT_EQ(WaitForAnyHandle(-1, 2, objects), 1);
  setter.join();
  EXPECT_FALSE(second.Wait(0)) << "the wait took the signal";
  first.Set();
  EXPECT_TRUE(first.Wait(-1));
}
