#include "base/Memory/memFunctions.hpp"

#include "base/Memory/largeBlockSlot.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

TEST(MemFunctions, DefaultObjectAllocatesFromTheCHeap)
{
  ASSERT_EQ(GMemFunctions, DefaultMemFunctions());
  MemFunctions *mem = GMemFunctions;
  auto *block = static_cast<char *>(mem->New(16));
  ASSERT_NE(block, nullptr);
  std::memcpy(block, "0123456789abcdef", 16);
  // A small block has no room the service knows of: callers allocate, copy and free.
  EXPECT_EQ(mem->TryResize(block, 4096), 0);
  block = static_cast<char *>(mem->Realloc(block, 4096));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::memcmp(block, "0123456789abcdef", 16), 0);
  mem->Delete(block);

  void *tagged = mem->NewTagged(8, 7);
  ASSERT_NE(tagged, nullptr);
  mem->DeleteTagged(tagged, 7);
  void *debug = mem->ReallocDebug(mem->NewDebug(8, 1, 2), 32, 1, 2);
  ASSERT_NE(debug, nullptr);
  mem->DeleteDebug(debug, 1, 2);
  EXPECT_EQ(mem->PageSize(), 8192);
}

namespace
{
constexpr size_t MiB = size_t(1) << 20;

// A pattern over every stride-th byte of [from, to) that differs per block and per
// offset (a stride of a page or less touches every page).
void Fill(unsigned char *block, size_t from, size_t to, unsigned seed, size_t stride = 512)
{
  for (size_t i = from; i < to; i += stride) block[i] = static_cast<unsigned char>(i / 512 * 31 + seed);
}
bool Holds(const unsigned char *block, size_t from, size_t to, unsigned seed, size_t stride = 512)
{
  for (size_t i = from; i < to; i += stride)
    if (block[i] != static_cast<unsigned char>(i / 512 * 31 + seed)) return false;
  return true;
}
} // namespace

// A large block grows where it stands, so a big array keeps its elements where they are.
TEST(MemFunctions, LargeBlockGrowsAndShrinksInPlace)
{
  MemFunctions *mem = DefaultMemFunctions();
  auto *block = static_cast<unsigned char *>(mem->New(1 * MiB));
  ASSERT_NE(block, nullptr);
  Fill(block, 0, 1 * MiB, 1);
  ASSERT_NE(mem->TryResize(block, 8 * MiB), 0);
  EXPECT_TRUE(Holds(block, 0, 1 * MiB, 1));
  Fill(block, 1 * MiB, 8 * MiB, 2);
  block[8 * MiB - 1] = 5;
  // Trimmed, the block keeps what it still covers and can grow again.
  ASSERT_NE(mem->TryResize(block, 512 * 1024), 0);
  EXPECT_TRUE(Holds(block, 0, 512 * 1024, 1));
  ASSERT_NE(mem->TryResize(block, 2 * MiB), 0);
  EXPECT_TRUE(Holds(block, 0, 512 * 1024, 1));
  Fill(block, 512 * 1024, 2 * MiB, 3);
  // Realloc within the block's room keeps it in place; past it, the bytes move along.
  EXPECT_EQ(mem->Realloc(block, 3 * MiB), block);
  auto *moved = static_cast<unsigned char *>(mem->Realloc(block, 300 * MiB));
  ASSERT_NE(moved, nullptr);
  EXPECT_TRUE(Holds(moved, 0, 512 * 1024, 1));
  EXPECT_TRUE(Holds(moved, 512 * 1024, 2 * MiB, 3));
  // A block in the C heap never grows in place; freeing it through the service is sound.
  EXPECT_EQ(mem->TryResize(moved, 400 * MiB), 0);
  mem->Delete(moved);
}

// More large blocks than the reserved slots, made and freed by several threads at once:
// each keeps its own bytes, wherever it lives, and every one is freed by Delete.
TEST(MemFunctions, ManyLargeBlocksOnSeveralThreadsKeepTheirBytes)
{
  MemFunctions *mem = DefaultMemFunctions();
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (unsigned t = 0; t < 4; ++t)
    threads.emplace_back([mem, t, &failures] {
      // Every 61st KiB: a few pages a block, since new pages are slow on some machines.
      const size_t stride = 61 * 1024;
      for (int round = 0; round < 2; ++round)
      {
        std::vector<unsigned char *> blocks;
        // 4 x 264 blocks alive at once: more than the 1024 slots.
        for (unsigned b = 0; b < 264; ++b)
        {
          size_t size = 64 * 1024 + b * 1024;
          auto *block = static_cast<unsigned char *>(b % 3 == 0 ? mem->NewTagged(size, 1) : mem->New(size));
          Fill(block, 0, size, t * 101 + b, stride);
          blocks.push_back(block);
        }
        for (unsigned b = 0; b < 264; ++b)
        {
          size_t size = 64 * 1024 + b * 1024;
          if (mem->TryResize(blocks[b], size * 2)) Fill(blocks[b], size, size * 2, t * 101 + b + 1, stride);
          if (!Holds(blocks[b], 0, size, t * 101 + b, stride)) ++failures[t];
          if (b % 3 == 0)
            mem->DeleteTagged(blocks[b], 1);
          else
            mem->Delete(blocks[b]);
        }
      }
    });
  for (auto &thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

// A new large block takes the free slot whose kept pages fit it best, not merely the last
// one freed: a model copied after another was freed lands on the pages it left.
TEST(MemFunctions, LargeBlockTakesTheFreeSlotWhoseKeptPagesFitItBest)
{
  constexpr size_t K = 4096;
  // Slot i keeps committed[i] bytes; freeSlots lists the free ones, the last freed last.
  const size_t committed[] = {0, 10 * K, 40 * K, 25 * K, 25 * K, 100 * K, 0};
  struct Case
  {
    std::vector<int32_t> freeSlots;
    size_t need;
    int32_t expectedSlot;
    const char *why;
  };
  const Case cases[] = {
    {{1, 2, 3, 5}, 24 * K, 3, "the closest cover, not the last freed"},
    {{1, 2, 3, 5}, 25 * K, 3, "an exact cover"},
    {{1, 2, 3, 5}, 26 * K, 2, "the next larger cover"},
    {{3, 4, 2}, 20 * K, 4, "equal covers: the more recently freed"},
    {{4, 3, 2}, 20 * K, 3, "equal covers: the more recently freed"},
    {{1, 3, 2}, 50 * K, 2, "no cover: the most kept pages"},
    {{0, 6, 1}, 50 * K, 1, "no cover: kept pages before none"},
    {{0, 6}, 8 * K, 6, "nothing kept anywhere: the last freed"},
    {{5, 1}, 4 * K, 1, "a small block leaves the big slot alone"},
  };
  for (const Case &c : cases)
  {
    int32_t pick = ChooseLargeBlockSlot(committed, c.freeSlots.data(), int32_t(c.freeSlots.size()), c.need);
    ASSERT_GE(pick, 0) << c.why;
    EXPECT_EQ(c.freeSlots[pick], c.expectedSlot) << c.why;
  }
  EXPECT_EQ(ChooseLargeBlockSlot(committed, nullptr, 0, K), -1) << "no free slot";
}

// The statistics a program's allocator may give; the defaults know nothing of the heap.
class CommittedMem : public MemFunctions
{
public:
  int32_t HeapCommitted() override { return 1234; }
};

TEST(MemFunctions, TrailingOperationsHaveNeutralDefaultsThatCallThroughTheObject)
{
  MemFunctions *mem = DefaultMemFunctions();
  EXPECT_EQ(mem->HeapUsed(), 0);
  EXPECT_EQ(mem->HeapCommitted(), 0);
  EXPECT_EQ(mem->HeapReserved(), 0);
  EXPECT_EQ(mem->FreeBlockCount(), 0);
  EXPECT_EQ(mem->CheckIntegrity(), 1);
  EXPECT_EQ(mem->IsHeapValid(), 1);
  EXPECT_TRUE(mem->CanReleaseMemory());
  EXPECT_FALSE(mem->IsOutOfMemory());
  mem->CleanUp();
  mem->Report();

  static CommittedMem committed;
  EXPECT_EQ(static_cast<MemFunctions &>(committed).HeapReserved(), 1234);
}
