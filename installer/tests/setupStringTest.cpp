// The installer's wide text: conversions at the boundaries and the path and number rules.
#include "installer/setupString.hpp"

#include <gtest/gtest.h>

TEST(SetupStringTest, Utf8RoundTripsThroughUtf16IncludingPairs)
{
  // The sample has characters of one, two, three and four bytes, 11 bytes in all. In UTF-16 they
  // take 6 units, because only the last, U+1F600, needs a pair (D83D DE00).
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z"; // a é € 😀 z
  WString wide = Utf8ToWide(text);
  EXPECT_EQ(wide, WString(u"a\u00E9\u20AC\U0001F600z"));
  EXPECT_EQ(WideToUtf8(wide), text);
}

TEST(SetupStringTest, MalformedBytesBecomeReplacementCharacters)
{
  struct Case
  {
    std::string bytes;
    WString wide;
  } cases[] = {
    {"\xFF", u"\uFFFD"},
    {"\xC3", u"\uFFFD"},             // cut short at the end
    {"\xC0\xAF", u"\uFFFD\uFFFD"},   // overlong form
    {"\xED\xA0\x80", u"\uFFFD"}, // a surrogate written in UTF-8
    {"a\xE2\x82z", u"a\uFFFDz"},
  };
  // One bad sequence gives one U+FFFD, however many bytes it has: E2 82 before z gives one, and so
  // does ED A0 80. C0 AF gives two, as C0 can start nothing and AF is then a stray byte.
  for (const Case &c : cases) EXPECT_EQ(Utf8ToWide(c.bytes), c.wide) << c.bytes;
  // A high surrogate without its partner has no UTF-8 form, so it becomes U+FFFD, the bytes EF BF
  // BD.
  EXPECT_EQ(WideToUtf8(WString(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(SetupStringTest, Utf16LittleEndianBytesDropAnOddLastByte)
{
  // The low byte comes first: 3D D8 is the unit D83D and 00 DE is DE00, together U+1F600. The
  // ninth byte is half a unit and is dropped.
  const char bytes[] = {'h', 0, 'i', 0, char(0x3D), char(0xD8), char(0x00), char(0xDE), 'x'};
  EXPECT_EQ(Utf16LeBytesToUtf8(bytes, sizeof(bytes)), "hi\xF0\x9F\x98\x80");
}

TEST(SetupStringTest, ContainedPathsStayInsideTheirFolder)
{
  struct Case
  {
    const char16_t *path;
    bool contained;
  } cases[] = {
    {u"data\\a.txt", true},      {u"", true},
    {u"a\\.\\b", true},          {u"a..b\\c", true},
    {u"..\\x", false},           {u"a\\..\\..\\x", false},
    {u"a/../b", false},          {u"\\Windows\\x", false},
    {u"/etc/x", false},          {u"C:\\x", false},
    {u"C:x", false},             {u"\\\\server\\share", false},
    {u"a\\. .\\b", false},       {u"a\\...\\b", false},
  };
  // Any ".." part is refused, even where the path would end inside, as in a/../b. Parts made only
  // of dots and blanks are refused too, while a..b is an ordinary name.
  for (const Case &c : cases) EXPECT_EQ(IsContainedRelativePath(c.path), c.contained) << WideToUtf8(c.path);
}

TEST(SetupStringTest, IntegersInCNotation)
{
  struct Case
  {
    const char16_t *text;
    bool ok;
    int64_t value;
  } cases[] = {
    {u"256", true, 256},          {u"0x100", true, 256},      {u"0100", true, 64},
    {u" -12abc", true, -12},      {u"0", true, 0},            {u"09", true, 0},
    {u"0x", true, 0},             {u"", false, 0},            {u"abc", false, 0},
    {u"9223372036854775807", true, INT64_MAX},
    {u"9223372036854775808", false, 0},
    {u"-9223372036854775808", true, INT64_MIN},
  };
  // Reading stops at the first character that does not fit: 09 is octal and stops after the 0, 0x
  // gives its 0. Text without a digit fails, and so does a number past the 64-bit range, which is
  // not clamped.
  for (const Case &c : cases)
  {
    int64_t value = 0;
    EXPECT_EQ(ParseCInteger64(c.text, value), c.ok) << WideToUtf8(c.text);
    if (c.ok)
    {
      EXPECT_EQ(value, c.value) << WideToUtf8(c.text);
    }
  }
}

TEST(SetupStringTest, NameAndPathRules)
{
  EXPECT_EQ(RemoveGzExtension(u"a\\b.txt.GZ"), u"a\\b.txt");
  EXPECT_EQ(RemoveGzExtension(u"a.gzip"), u"a.gzip");
  // A drive root keeps its backslash, since C: alone means the current folder of that drive.
  EXPECT_EQ(RemoveTrailingSeparator(u"C:\\"), u"C:\\");
  EXPECT_EQ(RemoveTrailingSeparator(u"C:\\a\\"), u"C:\\a");
  EXPECT_EQ(AddTrailingBackslash(u"C:\\a"), u"C:\\a\\");
  // An empty path stays empty, because a lone backslash would name the root of the current drive.
  EXPECT_EQ(AddTrailingBackslash(u""), u"");
  EXPECT_EQ(ParseLeadingFloat(u" 2.5x"), 2.5);
  EXPECT_EQ(ParseLeadingFloat(u"nan"), 0.0);
  EXPECT_EQ(ParseLeadingFloat(u"0x10"), 0.0);
}
