// The animation lock table: slots taken least recently used first, exact keys, weights
// kept through resizing and deleting.
#include "tools/lockAnims.hpp"

#include <gtest/gtest.h>

TEST(LockAnims, AThirtyThirdKeyTakesTheSlotUsedLongestAgo)
{
  CLockAnims locks;
  for (int32_t k = 0; k < CLockAnims::SlotCount; ++k) EXPECT_EQ(locks.AddSlot(float(k), 2), k) << "free slots first, in order";
  // Using key 0 again makes key 1 the one used longest ago.
  EXPECT_EQ(locks.Find(0.0f), 0);
  // All 32 slots are taken, so the new key has to push one out. Slot 0 was refreshed by the Find
  // above, which leaves slot 1 with the oldest use.
  EXPECT_EQ(locks.AddSlot(32.0f, 3), 1);
  EXPECT_EQ(locks.Find(1.0f), -1) << "its key is gone";
  EXPECT_EQ(locks.Find(32.0f), 1);
  EXPECT_EQ(locks.Weights(1)->size(), 3u) << "the new slot has zero weights of its own count";
  // GetValue takes the slot first and the point second, while SetValue takes the point first. Both
  // are plain integers, so the compiler does not notice a swap.
  EXPECT_EQ(locks.GetValue(1, 2), 0.0f);
}

TEST(LockAnims, ClearedSlotsNeverMatchEvenKeyZero)
{
  CLockAnims locks;
  locks.AddSlot(0.0f, 1);
  EXPECT_EQ(locks.Find(0.0f), 0);
  locks.Clear();
  // A stamp of 0 marks a free slot. Comparing keys alone would not do, because 0 is also a valid
  // key.
  EXPECT_EQ(locks.Find(0.0f), -1);
  EXPECT_EQ(locks.GetStamp(0), 0u);
  EXPECT_EQ(locks.AddSlot(5.0f, 1), 0);
  EXPECT_EQ(locks.GetStamp(0), 1u) << "the clock starts again";
  EXPECT_EQ(locks.Find(5.0001f), -1) << "keys compare exactly";
}

TEST(LockAnims, ValuesOutsideTheSlotAreIgnoredAndReadAsZero)
{
  CLockAnims locks;
  int32_t slot = locks.AddSlot(1.0f, 3);
  locks.SetValue(1, slot, 0.5f);
  // Index 3 is one past the last of three weights, the nearest value that must be refused.
  locks.SetValue(3, slot, 1.0f);
  locks.SetValue(-1, slot, 1.0f);
  locks.SetValue(0, -1, 1.0f);
  EXPECT_EQ(*locks.Weights(slot), (std::vector<float>{0, 0.5f, 0}));
  EXPECT_EQ(locks.GetValue(-1, 1), 0.0f);
  EXPECT_EQ(locks.GetValue(slot, 7), 0.0f);
  locks.FreeSlot(slot);
  EXPECT_EQ(locks.Weights(slot), nullptr);
  EXPECT_EQ(locks.Find(1.0f), -1);
}

TEST(LockAnims, ResizeKeepsTheFirstWeightsAndDeleteMovesTheLaterDown)
{
  CLockAnims locks;
  int32_t slot = locks.AddSlot(2.0f, 3);
  for (int32_t i = 0; i < 3; ++i) locks.SetValue(i, slot, float(i + 1));
  // The stamp is kept because a resize to the same count leaves the weights alone and shows only
  // as a newer stamp.
  uint32_t stamp = locks.GetStamp(slot);
  locks.ResizeSlot(2.0f, 3);
  EXPECT_EQ(*locks.Weights(slot), (std::vector<float>{1, 2, 3})) << "the same count keeps the array";
  EXPECT_GT(locks.GetStamp(slot), stamp) << "a resize is a use";
  locks.ResizeSlot(2.0f, 5);
  EXPECT_EQ(*locks.Weights(slot), (std::vector<float>{1, 2, 3, 0, 0}));
  locks.ResizeSlot(2.0f, 2);
  EXPECT_EQ(*locks.Weights(slot), (std::vector<float>{1, 2}));
  locks.ResizeSlot(9.0f, 4);
  EXPECT_EQ(locks.Find(9.0f), -1) << "a key without a slot gets none";

  // Growing from two to four gives 1, 2, 0, 0, and the next line makes the last one 4. Deleting
  // point 1 then drops the 2 and moves the rest down to 1, 0, 4.
  locks.ResizeSlot(2.0f, 4);
  locks.SetValue(3, slot, 4);
  locks.DeletePoint(2.0f, 1);
  EXPECT_EQ(*locks.Weights(slot), (std::vector<float>{1, 0, 4}));
  locks.DeletePoint(2.0f, 3);
  EXPECT_EQ(locks.Weights(slot)->size(), 3u) << "an entry past the count is no entry";
}

TEST(LockAnims, ACopyHasItsOwnWeights)
{
  CLockAnims locks;
  int32_t slot = locks.AddSlot(1.0f, 2);
  locks.SetValue(0, slot, 1);
  CLockAnims copy(locks);
  // The original is changed after the copy was made, so weights shared between the two would show
  // up as 0.25 in the copy.
  locks.SetValue(0, slot, 0.25f);
  EXPECT_EQ(copy.GetValue(slot, 0), 1.0f);
  EXPECT_EQ(copy.GetStamp(slot), locks.GetStamp(slot));
  EXPECT_EQ(copy.GetKey(slot), 1.0f);
}
