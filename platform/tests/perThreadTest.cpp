// Per-thread objects: one per thread, destroyed at thread end, none once the thread's have gone.
#include "platform/globalHeap.hpp"
#include "platform/perThread.hpp"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace
{
std::atomic<int> GMade{0}, GDestroyed{0}, GLateAsksAnswered{0};

// Owns heap memory and writes it while being destroyed, as the real users do: if that
// happened in freed storage the heap check would see it.
struct Tracked
{
  std::vector<std::string> texts{std::string(100, 'x')};
  Tracked() { ++GMade; }
  ~Tracked()
  {
    texts.assign(8, std::string(100, 'y'));
    ++GDestroyed;
  }
};

// Asks for per-thread objects while the thread's objects are being destroyed.
struct AsksLate
{
  ~AsksLate()
  {
    if (Platform::PerThread<Tracked>()) ++GLateAsksAnswered;
    if (Platform::PerThread<AsksLate>()) ++GLateAsksAnswered;
  }
};

TEST(PerThread, OneObjectPerThreadDestroyedWhenTheThreadEnds)
{
  GMade = GDestroyed = GLateAsksAnswered = 0;
  constexpr int Threads = 50;
  std::vector<Tracked *> seen(Threads);
  for (int i = 0; i < Threads; ++i)
  {
    std::thread([&seen, i] {
      Platform::PerThread<AsksLate>();
      Tracked *first = Platform::PerThread<Tracked>();
      ASSERT_NE(first, nullptr);
      EXPECT_EQ(Platform::PerThread<Tracked>(), first) << "the same object on every ask";
      first->texts.push_back("more");
      seen[i] = first;
    }).join();
  }
  EXPECT_EQ(GMade, Threads);
  EXPECT_EQ(GDestroyed, Threads) << "each thread's object is destroyed when it ends";
  EXPECT_EQ(GLateAsksAnswered, 0) << "asks after the thread's objects ended get none";
  EXPECT_TRUE(Platform::HeapsAreSound());
}

TEST(PerThread, ThreadsRunningAtOnceHaveTheirOwn)
{
  constexpr int Threads = 8;
  std::vector<Tracked *> seen(Threads);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < Threads; ++i)
    threads.emplace_back([&, i] {
      seen[i] = Platform::PerThread<Tracked>();
      ++ready;
      // Every thread holds its object until all have theirs, so none can be reused.
      while (ready < Threads) std::this_thread::yield();
    });
  for (auto &t : threads) t.join();
  for (int i = 0; i < Threads; ++i)
    for (int j = i + 1; j < Threads; ++j) EXPECT_NE(seen[i], seen[j]);
  EXPECT_TRUE(Platform::HeapsAreSound());
}
} // namespace
