/*
 * Checks two locks for ownership, mutual exclusion and wake-ups, first with single steps and then
 * with four threads competing. A release counts only when it comes from the owning thread. Each
 * thread is joined before the lock and the locals it captures by reference go out of scope.
 */
#include "base/Threads/globalLocks.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

TEST(SharedStringLock, IsRecursiveAndIgnoresExtraLeaves)
{
  SharedStringLock lock;
  for (int i = 0; i < 3; ++i) lock.Enter();
  EXPECT_EQ(lock.GetRecursion(), 3);
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_FALSE(lock.IsFree());
    lock.Leave();
  }
  EXPECT_TRUE(lock.IsFree());
  lock.Leave();
  EXPECT_TRUE(lock.IsFree()) << "a fourth leave does nothing";
  lock.Enter();
  EXPECT_EQ(lock.GetRecursion(), 1);
  lock.Leave();
}

TEST(SharedStringLock, ALeaveFromAnotherThreadIsIgnored)
{
  SharedStringLock lock;
  lock.Enter();
  std::thread([&lock] {
    lock.Leave();
    EXPECT_FALSE(lock.IsOwnedByCaller());
  }).join();
  EXPECT_TRUE(lock.IsOwnedByCaller());
  lock.Leave();
  EXPECT_TRUE(lock.IsFree());
}

TEST(SharedStringLock, ExcludesOtherThreadsWithoutLosingAWakeUp)
{
  // Many short critical sections on four threads: any lost wake-up hangs the test, any
  // overlap loses increments.
  SharedStringLock lock;
  int64_t counter = 0;
  // Counts the threads inside the section. fetch_add returns the value before the addition, so
  // anything but 0 means another thread was already there.
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 50000; ++i)
      {
        SharedStringLockScope outer(lock);
        // The second scope enters a lock this thread already holds, so both recursion and the
        // final release are tested on each pass.
        SharedStringLockScope inner(lock);
        if (inside.fetch_add(1) != 0) overlapped = true;
        // A plain integer on purpose: only the lock protects it, and 4 * 50000 increments must all
        // survive.
        ++counter;
        inside.fetch_sub(1);
      }
    });
  for (std::thread &thread : threads) thread.join();
  EXPECT_EQ(counter, 200000);
  EXPECT_FALSE(overlapped);
  EXPECT_TRUE(lock.IsFree());
}

TEST(GlobalPathLock, AWaitingThreadContinuesAfterTheUnlock)
{
  GlobalPathLock lock;
  EXPECT_TRUE(lock.Lock());
  std::atomic<bool> entered{false};
  std::thread waiter([&] {
    EXPECT_TRUE(lock.Lock());
    entered = true;
    lock.Unlock();
  });
  // Gives the waiter time to reach Lock and block. A slow start cannot fail the test, since
  // entered then stays false as well.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(entered);
  std::thread([&lock] { lock.Unlock(); }).join();
  EXPECT_FALSE(lock.IsFree()) << "an unlock from another thread leaves the owner";
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(entered);
  // Only this unlock, made by the owner, lets the waiter in. The join would hang if the wake-up
  // were lost.
  lock.Unlock();
  waiter.join();
  EXPECT_TRUE(entered);
  EXPECT_TRUE(lock.IsFree());
}

TEST(GlobalPathLock, ExcludesOtherThreads)
{
  GlobalPathLock lock;
  int64_t counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 50000; ++i)
      {
        lock.Lock();
        ++counter;
        lock.Unlock();
      }
    });
  for (std::thread &thread : threads) thread.join();
  EXPECT_EQ(counter, 200000);
}
