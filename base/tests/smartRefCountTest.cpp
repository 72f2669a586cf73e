/*
 * Pins down how SmartRefCount counts holders, copies itself and ends its object. Each test hands
 * Value a counter that outlives it, and its destructor adds one there, so a deletion can be seen
 * without reading freed memory. The first four tests follow the count through normal use, the last
 * of them with several threads; the two death tests run misuse in a child process and match the
 * assertion text.
 */
#include "base/MultiThread/smartRefCount.hpp"
#include "base/tests/support/recordingAppFrame.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using MultiThread::SmartRefCount;

namespace
{
class Value : public SmartRefCount
{
public:
  explicit Value(std::atomic<int> *destroyed) : _destroyed(destroyed) {}
  ~Value() override { ++*_destroyed; }
  void KeepOutOfTheHeap() { SetNoDelete(); }

private:
  std::atomic<int> *_destroyed;
};
} // namespace

TEST(SmartRefCount, StartsInterlockedWithoutHoldersAndDiesAtTheLastRelease)
{
  std::atomic<int> destroyed = 0;
  Value *value = new Value(&destroyed);
  EXPECT_EQ(value->GetRefCount(), 0);
  // The word holds more than the count: with no holders it still has the interlocked mode bit
  // 0x40000000 set.
  EXPECT_EQ(value->GetCountWord(), 0x40000000u);
  EXPECT_EQ(value->AddRef(), 1);
  EXPECT_EQ(value->AddRef(), 2);
  EXPECT_EQ(value->Release(), 1);
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(value->Release(), 0);
  EXPECT_EQ(destroyed, 1);
}

TEST(SmartRefCount, ACopyStartsAtZeroAndKeepsOnlyTheCountingMode)
{
  std::atomic<int> destroyed = 0;
  Value *source = new Value(&destroyed);
  source->KeepOutOfTheHeap();
  for (int i = 0; i < 5; ++i) source->AddRef();
  // The source now has five holders and the no-delete mark, and the copy must inherit neither.
  Value *copy = new Value(*source);
  EXPECT_EQ(copy->GetCountWord(), 0x40000000u) << "no holders, interlocked, heap-owned";
  // The mark keeps the source alive at zero, and delete needs the count back at zero, as the last
  // test shows.
  for (int i = 0; i < 5; ++i) source->Release();
  delete source;
  delete copy;
}

TEST(SmartRefCount, AnObjectMarkedOutsideTheHeapSurvivesItsLastRelease)
{
  std::atomic<int> destroyed = 0;
  Value *value = new Value(&destroyed);
  value->KeepOutOfTheHeap();
  value->AddRef();
  EXPECT_EQ(value->Release(), 0);
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(value->AddRef(), 1);
  EXPECT_EQ(value->Release(), 0);
  EXPECT_EQ(destroyed, 0);
  delete value; // its owner ends it
  EXPECT_EQ(destroyed, 1);
}

TEST(SmartRefCount, ThreadsThatShareAValueDestroyItExactlyOnce)
{
  for (int round = 0; round < 20; ++round)
  {
    std::atomic<int> destroyed = 0;
    Value *value = new Value(&destroyed);
    constexpr int Threads = 4;
    // All four holds are taken before any thread starts; otherwise a fast thread could bring the
    // count to zero and delete the value while others still need it.
    for (int i = 0; i < Threads; ++i) value->AddRef();
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
      threads.emplace_back([value] {
        for (int i = 0; i < 10000; ++i)
        {
          value->AddRef();
          value->Release();
        }
        value->Release();
      });
    for (std::thread &thread : threads) thread.join();
    EXPECT_EQ(destroyed, 1);
  }
}

TEST(SmartRefCountDeathTest, ReleasingAtZeroStops)
{
  EXPECT_DEATH(
      {
        RecordingAppFrame recorder(true);
        std::atomic<int> destroyed = 0;
        Value *value = new Value(&destroyed);
        value->Release();
      },
      testing::HasSubstr("Assertion failed 'res!=RefCountMask'"));
}

TEST(SmartRefCountDeathTest, DestroyingAHeldObjectStops)
{
  EXPECT_DEATH(
      {
        RecordingAppFrame recorder(true);
        std::atomic<int> destroyed = 0;
        Value *value = new Value(&destroyed);
        value->AddRef();
        delete value;
      },
      testing::HasSubstr("Assertion failed 'GetRefCount()==0'"));
}
