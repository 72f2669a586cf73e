/*
 * Exercises a string of fixed capacity: text that does not fit is cut, and the last byte of the
 * buffer is a guard kept apart from the text. The plain tests cover assigning, appending,
 * formatting, lower-casing and indexing. The death tests run a bad index or a raw overwrite in a
 * child process and match the message it stops with.
 */
#include "base/Strings/bString.hpp"
#include "base/tests/support/recordingAppFrame.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

TEST(BString, CopiesAreCutToCapacityAndKeepTheGuard)
{
  std::string long300(300, 'c');
  BString<256> text(long300.c_str());
  EXPECT_EQ(std::string(text), std::string(255, 'c'));
  EXPECT_TRUE(text.IsValid());

  BString<7> small;
  EXPECT_TRUE(small.IsEmpty());
  small = "123456789";
  EXPECT_STREQ(small, "123456");
  small = "ab";
  EXPECT_STREQ(small, "ab");
  // Source and destination are the same buffer here, so the copy must cope with full overlap.
  small = small.CStr();
  EXPECT_STREQ(small, "ab") << "assigning its own text changes nothing";
}

TEST(BString, AppendKeepsWhatFitsBeforeTheGuard)
{
  // 29 characters leave two places before the guard at index 31, so "abc" adds "ab" and the next
  // append adds nothing.
  BString<32> text(std::string(29, 'x').c_str());
  text.Append("abc");
  EXPECT_EQ(std::string(text), std::string(29, 'x') + "ab");
  text.Append("more");
  EXPECT_EQ(text.GetLength(), 31u);
  EXPECT_TRUE(text.IsValid());

  BString<16> parts;
  parts += "one";
  parts += " two";
  EXPECT_STREQ(parts, "one two");
}

TEST(BString, PrintFCutsTheResultToCapacity)
{
  BString<512> text;
  text.PrintF("%s", std::string(600, 'p').c_str());
  EXPECT_EQ(text.GetLength(), 511u);
  EXPECT_TRUE(text.IsValid());

  BString<16> number;
  number.PrintF("%d-%s", 42, "x");
  EXPECT_STREQ(number, "42-x");
}

TEST(BString, LowerCasesAsciiOnly)
{
  // The full stop ends the hex escape, so \xC4 is one byte outside ASCII and must come through
  // unchanged.
  BString<32> text("Data\\MODEL\xC4.P3D");
  text.StrLwr();
  EXPECT_STREQ(text, "data\\model\xC4.p3d");
}

TEST(BString, IndexesUpToTheLastCharacterBeforeTheGuard)
{
  BString<256> text;
  text[254] = 'z';
  EXPECT_EQ(text[254], 'z');
  text[254] = 0;
}

TEST(BStringDeathTest, IndexingTheGuardStops)
{
  EXPECT_DEATH(
      {
        RecordingAppFrame recorder(true);
        BString<256> text;
        text[255] = 'x';
      },
      testing::HasSubstr("Assertion failed 'i<sizeof(_data)-1'"));
  EXPECT_DEATH(
      {
        RecordingAppFrame recorder(true);
        BString<16> text;
        volatile int before = -1;
        text[before] = 'x';
      },
      testing::HasSubstr("Assertion failed 'i>=0'"));
}

TEST(BStringDeathTest, ARawWritePastTheEndStopsAtTheNextCheck)
{
  // Sixteen bytes written through Data() pass no index check and cover the guard at index 15.
  EXPECT_DEATH(
      {
        RecordingAppFrame recorder(true);
        BString<16> text;
        std::memset(text.Data(), 'o', 16);
        text.CheckOverflow();
      },
      testing::AllOf(testing::HasSubstr("bString.hpp("), testing::HasSubstr(") : BString overflow.")));
  EXPECT_DEATH(
      {
        RecordingAppFrame recorder(true);
        BString<16> text;
        std::memset(text.Data(), 'o', 16);
      },
      testing::HasSubstr(") : BString overflow."))
      << "the destructor checks too";
}
