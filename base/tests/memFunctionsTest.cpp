#include "base/Memory/memFunctions.hpp"

#include <gtest/gtest.h>

#include <cstring>

TEST(MemFunctions, DefaultObjectAllocatesFromTheCHeap)
{
  ASSERT_EQ(GMemFunctions, DefaultMemFunctions());
  MemFunctions *mem = GMemFunctions;
  auto *block = static_cast<char *>(mem->New(16));
  ASSERT_NE(block, nullptr);
  std::memcpy(block, "0123456789abcdef", 16);
  // The default never resizes in place; callers then allocate, copy and free.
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
