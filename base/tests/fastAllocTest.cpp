/*
 * Exercises a pool allocator that cuts large chunks into elements of one size, from the size
 * formula up to the table that lists the FastCAlloc pools. Each element starts with one
 * pointer-sized word in front of the block: it leads to the chunk header while the block is in use
 * and to another free element once it is freed, and several tests reach back to that word to
 * damage it. Chunks come and go with the number of users, in which the pool counts itself as one.
 * Blocks must be freed before their pool ends, or the pool logs a complaint and keeps its chunks.
 * Misuse stops the program and is therefore tested in child processes.
 */
#include "base/Memory/fastAlloc.hpp"

#include "base/tests/support/recordingAppFrame.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <set>
#include <string>
#include <vector>

using Kind = RecordingAppFrame::Kind;
using testing::HasSubstr;

namespace
{
// Signed and 32 bits wide like the sizes it is combined with, so the arithmetic below does not mix
// signed and unsigned values.
constexpr int32_t Pointer = int32_t(sizeof(void *));
// The chunk header: two 32-bit counters and four pointers (pool, free head, two list
// links), then 12 spare bytes, rounded to the pointer size.
constexpr int32_t ExpectedOffset = (8 + 4 * Pointer + 12 + Pointer - 1) / Pointer * Pointer;
} // namespace

TEST(FastAllocSizes, TheFormulaGivesTheKnownSizesOf32BitPointers)
{
  struct Case
  {
    size_t n;
    // An element is the request plus one pointer, rounded up to the pointer size and at least two
    // pointers long: 1 + 4 = 5 becomes 8, and 5 + 4 = 9 becomes 12. The count is what fits behind
    // the header, so (8192 - 36) / 8 gives 1019.
    int32_t elementSize, chunkSize, elements;
  };
  // 4-byte pointers, elements 36 bytes into the chunk.
  const Case cases[] = {
      {1, 8, 8192, 1019},    // 40 bytes left over
      {100, 104, 8192, 78},  // 80 left over
      {29, 36, 8192, 226},   // rounded up to 4
      {3000, 3004, 65536, 21}, // 8192, 16384, 32768 would leave 2184, 1364, 2728 over
      {4, 8, 8192, 1019},
      {5, 12, 8192, 679},
  };
  for (const Case &c : cases)
  {
    // Pointer size and offset are passed in, so the table also holds in a build with 8-byte
    // pointers.
    FastAllocSizes sizes = ComputeFastAllocSizes(c.n, 4, 36);
    EXPECT_EQ(sizes.elementSize, c.elementSize) << c.n;
    EXPECT_EQ(sizes.chunkSize, c.chunkSize) << c.n;
    EXPECT_EQ(sizes.elementsPerChunk, c.elements) << c.n;
  }
}

TEST(FastAllocSizes, PoolsOfThisBuildFollowTheFormulaWithItsPointerSize)
{
  EXPECT_EQ(FastAlloc::ElementOffset, ExpectedOffset);
  for (size_t n : {size_t(1), size_t(7), size_t(8), size_t(29), size_t(100), size_t(3000), size_t(8000)})
  {
    FastAlloc pool(n, "sizes");
    FastAllocSizes sizes = ComputeFastAllocSizes(n, Pointer, ExpectedOffset);
    EXPECT_EQ(pool.GetElementSize(), sizes.elementSize) << n;
    EXPECT_EQ(pool.GetChunkSize(), sizes.chunkSize) << n;
    EXPECT_EQ(pool.GetElementsPerChunk(), sizes.elementsPerChunk) << n;
    // The properties the formula promises.
    EXPECT_GE(size_t(pool.GetElementSize()), n + Pointer);
    EXPECT_GE(pool.GetElementSize(), 2 * Pointer);
    EXPECT_EQ(pool.GetElementSize() % Pointer, 0);
    // Counts everything that is not an element, which is the header in front as well as the unused
    // tail. That is why it can't be smaller than ExpectedOffset.
    int32_t over = pool.GetChunkSize() - pool.GetElementsPerChunk() * pool.GetElementSize();
    // Multiplying by 20 keeps the test in whole numbers, where dividing the chunk size would
    // round.
    EXPECT_LE(over * 20, pool.GetChunkSize()) << "at most a twentieth of a chunk is left over";
    EXPECT_GE(over, ExpectedOffset);
  }
}

TEST(FastAlloc, AnEmptyChunkStaysOnlyWhileItIsThePoolsOnlyChunkWithRoom)
{
  FastAlloc pool(100, "blocks");
  int32_t perChunk = pool.GetElementsPerChunk();
  std::vector<void *> blocks;
  for (int32_t i = 0; i < perChunk; ++i) blocks.push_back(pool.Alloc(100));
  EXPECT_EQ(pool.GetChunkCount(), 1);
  void *extra = pool.Alloc(100);
  EXPECT_EQ(pool.GetChunkCount(), 2) << "a full chunk makes a second one";
  // The pool holds one use of itself, hence the leading 1; the other terms are the full chunk and
  // the extra block.
  EXPECT_EQ(pool.GetUsers(), 1 + perChunk + 1);
  // The figure is based on users and whole elements, not on the sizes passed to Alloc, so the
  // pool's own use is counted too.
  EXPECT_EQ(pool.GetRequested(), size_t(pool.GetElementSize() - Pointer) * size_t(pool.GetUsers()));
  EXPECT_EQ(pool.GetAllocated(), size_t(2 * pool.GetChunkSize()));

  // The first chunk falls empty while the second still has room: it goes back.
  for (void *block : blocks) pool.Free(block);
  EXPECT_EQ(pool.GetChunkCount(), 1);
  // The last chunk falls empty as the only chunk with room: it stays for the next
  // allocation.
  pool.Free(extra);
  EXPECT_EQ(pool.GetChunkCount(), 1);
  // A request may be smaller than the pool's block size and still takes a whole element.
  EXPECT_EQ(pool.Alloc(50), extra) << "the freed element is handed out again";
  pool.Free(extra);
  pool.CleanUp();
  EXPECT_EQ(pool.GetChunkCount(), 0);
}

// Random allocations and frees against a set of live blocks: blocks never overlap, keep
// what was written into them, and the pool's own checks agree.
TEST(FastAlloc, RandomUseKeepsBlocksApartAndIntact)
{
  FastAlloc pool(24, "random");
  // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
  std::mt19937 random(7);
  std::vector<unsigned char *> live;
  std::set<unsigned char *> freed;
  for (int step = 0; step < 20000; ++step)
  {
    // About two steps in three allocate, so the live set grows by roughly a third of the steps and
    // comes to need many chunks.
    if (live.empty() || random() % 3 != 0)
    {
      auto *block = static_cast<unsigned char *>(pool.Alloc(size_t(random() % 25)));
      ASSERT_NE(block, nullptr);
      ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % sizeof(void *), 0u);
      ASSERT_FALSE(pool.IsFree(block));
      ASSERT_EQ(FastAlloc::WhichAllocator(block), &pool);
      // All 24 bytes are written even if fewer were requested, as the element has room for them.
      // The value changes with the number of live blocks, so an overlap is likely to leave mixed
      // bytes behind.
      std::memset(block, int(live.size() & 0xFF), 24);
      // The pool may hand out an address freed earlier, which then no longer belongs among the
      // freed ones.
      freed.erase(block);
      live.push_back(block);
    }
    else
    {
      size_t at = random() % live.size();
      unsigned char *block = live[at];
      unsigned char fill = block[0];
      for (int i = 0; i < 24; ++i) ASSERT_EQ(block[i], fill) << "a block kept its contents";
      // Order doesn't matter here, so moving the last block into the gap removes one without
      // shifting the rest.
      live[at] = live.back();
      live.pop_back();
      pool.Free(block);
      freed.insert(block);
    }
    if (step % 1000 == 0)
    {
      ASSERT_TRUE(pool.Check());
      // An address inside the block has to give the same answer as its start.
      for (unsigned char *block : live) ASSERT_FALSE(pool.IsFree(block + 10));
      // The chunk of a freed block may have gone back already, so the test doesn't demand that the
      // block counts as free. It just asks that two addresses in one element agree.
      for (unsigned char *block : freed) ASSERT_EQ(pool.IsFree(block), pool.IsFree(block + 20));
    }
  }
  for (unsigned char *block : live) pool.Free(block);
  EXPECT_LE(pool.GetChunkCount(), 1);
}

namespace
{
// Runs the destruction step while the pool object stays alive, as a process-wide pool
// whose storage outlives its destructor does.
class EndingPool : public FastAlloc
{
public:
  // Re-exporting Release publicly below lets the test call it while the object is still alive.
  EndingPool() : FastAlloc(16, "late") {}
  using FastAlloc::Release;
};
} // namespace

TEST(FastAlloc, APoolEndingWithBlocksInUseKeepsItsChunksUntilTheLastFree)
{
  RecordingAppFrame recorder;
  EndingPool pool;
  void *a = pool.Alloc(16);
  void *b = pool.Alloc(16);
  // Drops the pool's own use while a and b are still out. Two users remain, so the second Free
  // below brings the count to 0 and releases the chunk.
  pool.Release();
  EXPECT_EQ(recorder.Texts(Kind::Log), std::vector<std::string>{"FastAlloc late not free when destructed."});
  EXPECT_EQ(pool.GetChunkCount(), 1);
  pool.Free(a);
  pool.Free(b);
  EXPECT_EQ(pool.GetChunkCount(), 0) << "the last free gives the chunks back";
  EXPECT_EQ(pool.GetUsers(), 0);
  recorder.Clear();
  pool.Release();
  EXPECT_TRUE(recorder.Reports().empty()) << "a pool without users ends quietly";
}

namespace
{
// A pool whose heap has run dry.
class ExhaustedPool : public FastAlloc
{
public:
  ExhaustedPool() : FastAlloc(8, "dry") {}

protected:
  Chunk *NewChunk() override { return nullptr; }
};
} // namespace

TEST(FastAlloc, AFailedAllocationReturnsNullAndHoldsNothing)
{
  RecordingAppFrame recorder;
  {
    // The inner scope ends the pool while the recorder still listens, so a complaint from its
    // destruction would be caught.
    ExhaustedPool pool;
    EXPECT_EQ(pool.Alloc(8), nullptr);
    EXPECT_EQ(pool.Alloc(8), nullptr);
    // The remaining user is the pool itself: each failed Alloc has to take back whatever it
    // counted.
    EXPECT_EQ(pool.GetUsers(), 1);
  }
  EXPECT_TRUE(recorder.Reports().empty()) << "the pool ends free";
}

TEST(FastAlloc, CheckFindsALinkOutsideTheChunk)
{
  RecordingAppFrame recorder;
  FastAlloc pool(16, "checked");
  void *a = pool.Alloc(16);
  void *b = pool.Alloc(16);
  pool.Free(a);
  EXPECT_TRUE(pool.Check());
  // The freed element's link now leads outside the chunk.
  void **link = reinterpret_cast<void **>(static_cast<char *>(a) - sizeof(void *));
  // The link must be restored before the pool is used again, because the later Free and the pool's
  // end work on the same list.
  void *saved = *link;
  int outside = 0;
  *link = &outside;
  EXPECT_FALSE(pool.Check());
  std::vector<std::string> logs = recorder.Texts(Kind::Log);
  // The bad link is logged first, then the chunk that contains it together with the pool's name.
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_THAT(logs[0], HasSubstr("Bad pointer "));
  EXPECT_THAT(logs[1], testing::AllOf(HasSubstr("Chunk "), HasSubstr(" in checked not valid")));
  *link = saved;
  pool.Free(b);
}

namespace
{
void FreeWithBrokenChunkWord()
{
  RecordingAppFrame recorder(true);
  FastAlloc pool(16, "misused");
  void *p = pool.Alloc(16);
  // The word before the block no longer leads to an intact chunk header.
  static int32_t notAHeader[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Free finds the chunk through this word, so it reads the array as if it were a header and has
  // to notice the mismatch before changing anything.
  reinterpret_cast<void **>(p)[-1] = notAHeader;
  pool.Free(p);
}
} // namespace

TEST(FastAllocDeathTest, MisuseStops)
{
  EXPECT_DEATH(FreeWithBrokenChunkWord(), HasSubstr("FastAlloc chunk header corrupted."));
  // The request equals the full element size and leaves no room for the word in front: with 8-byte
  // pointers, 24 + 8 = 32 is more than 24.
  EXPECT_DEATH(
      {
        RecordingAppFrame recorder(true);
        FastAlloc pool(16, "small");
        pool.Alloc(size_t(pool.GetElementSize()));
      },
      HasSubstr("Assertion failed 'n+sizeof(void *)<="));
}

TEST(FastAlloc, ABlocksPoolIsFoundByRoundingItsAddressDownToTheChunkSize)
{
  for (size_t n : {size_t(1), size_t(100), size_t(3000)})
  {
    FastAlloc pool(n, "aligned");
    FastAlloc other(n, "other");
    std::vector<void *> blocks, others;
    // Two chunks' worth and one more, so that blocks lie in three chunks.
    for (int32_t i = 0; i < 2 * pool.GetElementsPerChunk() + 1; ++i)
    {
      blocks.push_back(pool.Alloc(n));
      // Mixing in blocks of a second pool with equal sizes makes it likely that chunks of both
      // pools lie near each other, so a wrong rounding could find the wrong owner.
      if (i % 97 == 0) others.push_back(other.Alloc(n));
    }
    for (void *p : blocks)
    {
      // Works because a chunk starts at a multiple of its own size. The caller must pass the size
      // used by the pool that owns the block.
      ASSERT_EQ(FastAlloc::WhichAllocatorByAddress(p, pool.GetChunkSize()), &pool) << n;
      ASSERT_EQ(FastAlloc::WhichAllocator(p), &pool);
    }
    for (void *p : others) ASSERT_EQ(FastAlloc::WhichAllocatorByAddress(p, other.GetChunkSize()), &other) << n;
    for (void *p : blocks) pool.Free(p);
    for (void *p : others) other.Free(p);
  }
}

TEST(FastAllocDeathTest, LookingUpABlockWithAnotherChunkSizeStops)
{
  EXPECT_DEATH(
      {
        RecordingAppFrame recorder(true);
        FastAlloc pool(16, "pages");
        void *p = pool.Alloc(16);
        FastAlloc::WhichAllocatorByAddress(p, pool.GetChunkSize() / 2);
      },
      HasSubstr("Assertion failed 'allocator->_chunkSize==pageSize'"));
}

TEST(FastCAlloc, PoolsEnterAndLeaveTheTable)
{
  // Other pools may already be in the table, so the counts and totals are compared with these
  // starting values.
  int32_t before = FastCAlloc::GetPoolCount();
  size_t requested = FastCAlloc::TotalRequested();
  size_t allocated = FastCAlloc::TotalAllocated();
  {
    FastCAlloc small(8, "small");
    FastCAlloc large(200, "large");
    EXPECT_EQ(FastCAlloc::GetPoolCount(), before + 2);
    void *s1 = small.Alloc(8);
    void *s2 = small.Alloc(8);
    void *s3 = small.Alloc(8);
    void *l1 = large.Alloc(200);
    EXPECT_EQ(FastCAlloc::TotalRequested(), requested + small.GetRequested() + large.GetRequested());
    EXPECT_EQ(FastCAlloc::TotalAllocated(), allocated + small.GetAllocated() + large.GetAllocated());

    RecordingAppFrame recorder;
    // With 8-byte pointers, large has 2 users of 208 bytes (416) and small has 4 users of 16 bytes
    // (64), pools included. Large is therefore listed first although it has fewer blocks.
    FastCAlloc::ReportStatistics();
    std::vector<std::string> expected;
    char line[128];
    // Busiest first: users x element size.
    std::snprintf(line, sizeof(line), "     large: requested %d, allocated %d", int(large.GetRequested()),
                  int(large.GetAllocated()));
    expected.push_back(line);
    std::snprintf(line, sizeof(line), "     small: requested %d, allocated %d", int(small.GetRequested()),
                  int(small.GetAllocated()));
    expected.push_back(line);
    EXPECT_EQ(recorder.Texts(Kind::Log), expected);

    for (void *p : {s1, s2, s3}) small.Free(p);
    large.Free(l1);
    // The frees alone leave each pool its last, empty chunk; CleanUpAll is what gives it back.
    EXPECT_EQ(small.GetChunkCount(), 1);
    FastCAlloc::CleanUpAll();
    EXPECT_EQ(small.GetChunkCount(), 0);
    EXPECT_EQ(large.GetChunkCount(), 0);
  }
  EXPECT_EQ(FastCAlloc::GetPoolCount(), before);
}

TEST(FastCAllocDeathTest, The257thPoolStops)
{
  EXPECT_DEATH(
      {
        RecordingAppFrame recorder(true);
        std::vector<std::unique_ptr<FastCAlloc>> pools;
        for (int32_t i = FastCAlloc::GetPoolCount(); i <= FastCAlloc::MaxPools; ++i)
          pools.push_back(std::make_unique<FastCAlloc>(8, "many"));
      },
      HasSubstr("Out of FastCAlloc slots"));
}
