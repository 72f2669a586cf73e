/*
 * Checks RString, a string handle over a shared and counted CompactBuffer block, by the pointers,
 * counts and texts it reports. The tests follow a block from construction, through copies that
 * raise its count, to the write calls that give one handle a block of its own. Formatting and file
 * name functions are covered too, and the last tests use CompactBuffer directly, where the count
 * is raised and lowered by hand.
 */
#include "base/Strings/rString.hpp"
#include "base/tests/support/recordingAppFrame.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

TEST(RString, EmptyAndNullTextsHaveNoBlock)
{
  for (RString text : {RString(), RString(""), RString(static_cast<const char *>(nullptr)), RString("abc", 0),
                       RString("", 5), RString("", "")})
  {
    EXPECT_EQ(text.GetRef(), nullptr);
    EXPECT_EQ(text.GetLength(), 0);
    EXPECT_TRUE(text == "");
    EXPECT_TRUE(text == nullptr) << "null compares equal to the empty text";
    EXPECT_STREQ(text.Data(), "");
  }
  EXPECT_TRUE(RString() == RString(""));
}

TEST(RString, ConstructionFromPartsOfTexts)
{
  EXPECT_EQ(std::string(RString("abcdef", 3)), "abc");
  EXPECT_EQ(RString("abcdef", 3).GetRef()->Size(), 4) << "the block holds the characters and a zero";
  EXPECT_EQ(std::string(RString("ab", 10)), "ab") << "never reads past the zero of a shorter text";
  // A null text with a length reserves room: eight characters and the zero make 9 bytes, while the
  // text stays empty. An empty text with a length, such as RString("", 5), gets no block.
  RString room(nullptr, 8);
  ASSERT_NE(room.GetRef(), nullptr);
  EXPECT_EQ(room.GetLength(), 0);
  EXPECT_EQ(room.GetRef()->Size(), 9);
  EXPECT_EQ(std::string(RString("ab", "cd")), "abcd");
  EXPECT_EQ(std::string(RString(nullptr, "cd")), "cd");
  EXPECT_EQ(std::string(RString("abc") + "de"), "abcde");
  EXPECT_EQ(std::string(RString("abc") + RString("xy")), "abcxy");
  EXPECT_EQ((RString() + "").GetRef(), nullptr);
}

TEST(RString, CopiesShareOneBlock)
{
  RString a("shared");
  EXPECT_EQ(a.GetRefCount(), 1);
  {
    RString b = a;
    RString c;
    c = b;
    EXPECT_EQ(a.GetRef(), c.GetRef());
    EXPECT_EQ(a.GetRefCount(), 3);
    c = c;
    EXPECT_EQ(a.GetRefCount(), 3) << "assigning a string to itself changes nothing";
    // The count falls from 3 to 2 as c lets go. c is empty after that, so its second Release
    // answers 0 and leaves the holds of a and b alone.
    EXPECT_EQ(c.Release(), 2) << "Release answers the count that is left";
    EXPECT_EQ(c.Release(), 0);
  }
  EXPECT_EQ(a.GetRefCount(), 1);
  // Raw storage runs no destructor, so the copy built in it must be destroyed by hand or the count
  // would stay at 2. A null target is skipped and adds no holder.
  alignas(RString) unsigned char storage[sizeof(RString)];
  RString::ConstructCopyAt(storage, a);
  RString::ConstructCopyAt(nullptr, a);
  EXPECT_EQ(a.GetRefCount(), 2);
  reinterpret_cast<RString *>(storage)->~RString();
  EXPECT_EQ(a.GetRefCount(), 1);
}

TEST(RString, MidTakesAtMostTheCharactersThatAreThere)
{
  RString text("abcdef");
  struct Case
  {
    // Length 0 means up to the end. A start that is negative, or at or past the end, gives the
    // empty text.
    int start, length;
    const char *expected;
  } cases[] = {{2, 0, "cdef"}, {2, 3, "cde"}, {2, 10, "cdef"}, {6, 0, ""}, {7, 0, ""}, {0, 1, "a"}, {-1, 2, ""}};
  for (const Case &c : cases) EXPECT_EQ(std::string(text.Mid(c.start, c.length)), c.expected) << c.start << "," << c.length;
  EXPECT_EQ(text.Mid(6).GetRef(), nullptr);
}

TEST(RString, WritingMakesTheBlockPrivate)
{
  RString a("text");
  RString b = a;
  b.MakeMutable();
  EXPECT_NE(a.GetRef(), b.GetRef());
  EXPECT_EQ(a.GetRefCount(), 1);
  EXPECT_EQ(std::string(b), "text");
  CompactBuffer *own = b.GetRef();
  b.MakeMutable();
  EXPECT_EQ(b.GetRef(), own) << "a private block stays";

  // Room for five characters comes with a sixth byte for the zero, so copying exactly five bytes
  // keeps the text terminated.
  char *buffer = b.CreateBuffer(5);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(buffer[5], 0);
  std::memcpy(buffer, "hello", 5);
  EXPECT_EQ(std::string(b), "hello");
  EXPECT_EQ(b.CreateBuffer(0), nullptr);
  EXPECT_EQ(b.GetRef(), nullptr);
}

TEST(RString, ComparisonsAndCaseQueries)
{
  EXPECT_TRUE(RString("Abc") == RString("Abc"));
  EXPECT_TRUE(RString("Abc") != RString("abc"));
  EXPECT_TRUE(RString("Abc").EqualNoCase("aBC"));
  EXPECT_FALSE(RString("Abc").EqualNoCase("aBD"));
  // These two bytes differ by 0x20, just like an ASCII capital and its small letter, so a fold
  // that changed that bit in other bytes too would match them.
  EXPECT_FALSE(RString("\xC4").EqualNoCase("\xE4")) << "only ASCII letters fold";
  EXPECT_TRUE(RString("data\\model.p3d").IsLowerCaseOnly());
  EXPECT_FALSE(RString("data\\Model.p3d").IsLowerCaseOnly());
  EXPECT_STREQ(GetFileNamePart("data\\sub\\model.p3d"), "model.p3d");
  EXPECT_STREQ(GetFileNamePart("model.p3d"), "model.p3d");
  EXPECT_EQ(GetFileNamePart(nullptr), nullptr);
}

TEST(RString, FormattingFunctions)
{
  EXPECT_EQ(std::string(Format("%s-%d", "a", 5)), "a-5");
  EXPECT_EQ(Format("%s", std::string(2000, 'x').c_str()).GetLength(), 1023);
  EXPECT_EQ(std::string(FormatInt(-2147483647 - 1)), "-2147483648");
  struct Case
  {
    // The unit is chosen after rounding: 1023487 / 1024 is about 999.499 and gives 999 KB, but
    // 1023488 / 1024 is 999.5, which would round to 1000 and so becomes 1.0 MB. The decimal is
    // dropped from 9.5 on, so 9961472, exactly 9.5 MB, reads 10 MB.
    uint32_t size;
    const char *text;
  } cases[] = {{0, "0 B"},          {999, "999 B"},           {1000, "1.0 KB"},         {9727, "9.5 KB"},
               {10240, "10 KB"},    {1023487, "999 KB"},      {1023488, "1.0 MB"},      {9961471, "9.5 MB"},
               {9961472, "10 MB"},  {1048051711, "999 MB"},   {1048051712, "1.0 GB"},   {4294967295u, "4.0 GB"}};
  for (const Case &c : cases) EXPECT_EQ(std::string(FormatByteSize(c.size)), c.text) << c.size;
}

TEST(RString, CopiesAndReleasesOnSeveralThreadsKeepTheCount)
{
  RString shared("across threads");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&shared] {
      // Each turn adds two holders and drops them again, so an update lost between threads would
      // leave a count other than 1.
      for (int i = 0; i < 20000; ++i)
      {
        RString copy = shared;
        RString second(copy);
      }
    });
  for (std::thread &thread : threads) thread.join();
  EXPECT_EQ(shared.GetRefCount(), 1);
}

TEST(CompactBufferDeathTest, MisuseStops)
{
  EXPECT_DEATH(
      {
        RecordingAppFrame recorder(true);
        CompactBuffer *block = CompactBuffer::New(2, "a");
        delete block;
      },
      testing::HasSubstr("delete: Should be never used."));
  EXPECT_DEATH(
      {
        RecordingAppFrame recorder(true);
        CompactBuffer::New(0, "");
      },
      testing::HasSubstr("Assertion failed 'len>0'"));
  EXPECT_DEATH(
      {
        RecordingAppFrame recorder(true);
        CompactBuffer::Alloc(0);
      },
      testing::HasSubstr("Assertion failed 'n>0'"));
}

TEST(CompactBuffer, ConcatenationAndCounting)
{
  // A block is its two 32-bit fields followed by the bytes; a string is one pointer.
  static_assert(sizeof(CompactBuffer) == 2 * sizeof(int32_t));
  static_assert(sizeof(RString) == sizeof(void *));
  EXPECT_EQ(CompactBuffer::NewConcat("", nullptr), nullptr);
  CompactBuffer *block = CompactBuffer::NewConcat("ab", "c");
  EXPECT_EQ(block->GetRefCount(), 0) << "a new block has no holder yet";
  EXPECT_EQ(block->Size(), 4);
  EXPECT_STREQ(block->Data(), "abc");
  EXPECT_EQ(block->AddRef(), 1);
  EXPECT_EQ(block->AddRef(), 2);
  EXPECT_EQ(block->Release(), 1);
  EXPECT_EQ(block->Release(), 0);
}
