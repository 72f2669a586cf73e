// The answer slot: only the awaited answer is taken, an early answer is kept, a late or
// stray one is left alone, and a wait ends in bounds.
#include "links/viewer/viewerAnswer.hpp"
#include "links/viewer/viewerConfig.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using namespace Viewer;

TEST(ViewerAnswer, AnswerIdsAreAppMessagesButTheUpdateAndItsNote)
{
  EXPECT_FALSE(IsAnswerId(0x7FFF));
  EXPECT_TRUE(IsAnswerId(MsgPing));
  EXPECT_TRUE(IsAnswerId(0xBFFF));
  EXPECT_FALSE(IsAnswerId(MsgDoUpdate));
  EXPECT_FALSE(IsAnswerId(MsgObjectUpdated));
}

TEST(ViewerAnswer, OnlyTheExpectedAnswerIsTaken)
{
  AnswerSlot slot;
  EXPECT_FALSE(slot.Deliver({MsgPing, 1, 2, 0})) << "nobody waits";
  slot.Arm(MsgQueryValue);
  EXPECT_FALSE(slot.Deliver({MsgPing, 1, 2, 0}));
  EXPECT_TRUE(slot.Deliver({MsgQueryValue, 3, 4, 5}));
  EXPECT_FALSE(slot.Deliver({MsgQueryValue, 6, 7, 8})) << "the first answer stays";
  Answer out;
  EXPECT_EQ(slot.Wait(0, &out), 0);
  EXPECT_EQ(out.wParam, 3u);
  EXPECT_EQ(out.lParam, 4u);
  EXPECT_FALSE(slot.Deliver({MsgQueryValue, 1, 1, 1})) << "a late answer is not kept";
}

TEST(ViewerAnswer, WaitTimesOutAndTakesAnAnswerFromAnotherThread)
{
  AnswerSlot slot;
  slot.Arm(MsgRedraw);
  EXPECT_EQ(slot.Wait(10, nullptr), 7);
  slot.Arm(MsgRedraw);
  std::thread viewer([&] {
    slot.Deliver({MsgPing, 0, 0, 0});
    slot.Deliver({MsgRedraw, 9, 0, 0});
  });
  Answer out;
  EXPECT_EQ(slot.Wait(5000, &out), 0);
  EXPECT_EQ(out.wParam, 9u);
  viewer.join();
}
} // namespace
