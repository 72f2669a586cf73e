// The material editor host's file name from its command text.
#include "materialhost/hostFileName.hpp"

#include <gtest/gtest.h>

namespace
{
// Runs the file name functions on literal strings, with lambdas in place of the system's code page
// and path lookups, so no real file or current folder matters. Quote handling is checked on narrow
// and wide text first, then the order in which the short, full and long forms are tried and what
// is returned when one is not available.
struct NameCase
{
  // May be null, which the function treats like empty text.
  const char *commandText;
  const char *name;
};

TEST(PigmoraFileName, FollowsTheQuoteRule)
{
  const NameCase cases[] = {
      {nullptr, ""},
      {"", ""},
      {"a.qvmat", "a.qvmat"},
      {"\"a b.qvmat\"", "a b.qvmat"},
      {"\"C:\\mats\\a b.qvmat\"", "C:\\mats\\a b.qvmat"},
      // A lone leading quote: the last character goes whatever it is.
      {"\"a b.qvmat", "a b.qvma"},
      {"\"", ""},
      {"\"\"", ""},
      // Only a leading quote counts.
      {"a.qvmat\"", "a.qvmat\""},
  };
  for (const NameCase &c : cases)
    EXPECT_EQ(PigmoraFileName(c.commandText), c.name) << (c.commandText ? c.commandText : "(null)");
}

TEST(PigmoraFileName, TheWideRuleIsTheSameAndTheProgramNameIsSkipped)
{
  EXPECT_EQ(PigmoraFileNameWide(u"\"C:\\mats\\\u041c\u0430 b.qvmat\""), u"C:\\mats\\\u041c\u0430 b.qvmat");
  EXPECT_EQ(PigmoraFileNameWide(u"\"a b.qvmat"), u"a b.qvma");
  EXPECT_EQ(PigmoraFileNameWide(nullptr), u"");
  // Both blanks after the program's closing quote are skipped, but the file name keeps its own
  // quotes; stripping them is left to PigmoraFileNameWide.
  EXPECT_EQ(CommandTextAfterProgram(u"\"C:\\Program Files\\Pigmora.exe\"  \"x y.qvmat\""), u"\"x y.qvmat\"");
  EXPECT_EQ(CommandTextAfterProgram(u"Pigmora.exe\tx.qvmat"), u"x.qvmat");
  EXPECT_EQ(CommandTextAfterProgram(u"Pigmora.exe"), u"");
  // No closing quote: the program's name runs to the end and nothing is left.
  EXPECT_EQ(CommandTextAfterProgram(u"\"Pigmora.exe"), u"");
}

TEST(PigmoraFileName, ANameTheCodePageCannotSayGoesByItsShortForm)
{
  // A code page of ASCII only; '?' for the rest.
  const ToCodePage ascii = [](const std::u16string &text, std::string &out) {
    // Characters are appended below, so earlier content has to go first.
    out.clear();
    bool whole = true;
    for (char16_t c : text)
    {
      // Conversion goes on after the first character that does not fit, so out holds the complete
      // text with '?' in the gaps even when the answer is false.
      whole = whole && c < 0x80;
      out += c < 0x80 ? char(c) : '?';
    }
    return whole;
  };
  // Counts the lookups, to show that a name converted whole never gets as far as the short form.
  int shortAsked = 0;
  const ShortPathOf shortPath = [&](const std::u16string &path, std::u16string &out) {
    ++shortAsked;
    if (path == u"C:\\Materials\\\u041c\u0430\u0442.qvmat")
    {
      out = u"C:\\MATERI~1\\AD5F~1.QVM";
      return true;
    }
    return false;
  };
  EXPECT_EQ(PigmoraPluginFileName(u"C:\\Materials\\plain.qvmat", ascii, shortPath), "C:\\Materials\\plain.qvmat");
  EXPECT_EQ(shortAsked, 0) << "a name the code page says whole is handed on as it is";
  EXPECT_EQ(PigmoraPluginFileName(u"C:\\Materials\\\u041c\u0430\u0442.qvmat", ascii, shortPath), "C:\\MATERI~1\\AD5F~1.QVM");
  // The lookup knows only the one path above, so the text of the first conversion comes back.
  EXPECT_EQ(PigmoraPluginFileName(u"C:\\New\\\u041c.qvmat", ascii, shortPath), "C:\\New\\?.qvmat")
    << "without a short form, the code page's own";
}

TEST(PigmoraFileName, ARelativeOrShortNameBecomesTheFullLongPathOfTheFile)
{
  // The current folder is C:\Other; C:\Other\plain.qvmat and C:\Materials\Mat.qvmat exist.
  const PathOf full = [](const std::u16string &path, std::u16string &out) {
    // A path with a drive stays as it is, one starting at the root gains the drive, and any other
    // goes under the current folder.
    if (path.size() > 1 && path[1] == u':')
      out = path;
    else if (!path.empty() && path[0] == u'\\')
      out = u"C:" + path;
    else
      out = u"C:\\Other\\" + path;
    return true;
  };
  const PathOf longForm = [](const std::u16string &path, std::u16string &out) {
    if (path == u"C:\\Other\\plain.qvmat")
      out = path;
    else if (path == u"C:\\MATE~OXJ\\____~HJ0.QVM")
      out = u"C:\\Materials\\\u041c\u0430\u0442.qvmat";
    else
      return false;
    return true;
  };
  const struct
  {
    const char16_t *name;
    const char16_t *full;
  } cases[] = {
      {u"", u""},
      {u"plain.qvmat", u"C:\\Other\\plain.qvmat"},
      {u"\\Materials\\new.qvmat", u"C:\\Materials\\new.qvmat"},
      // A file that does not exist has no long form: its full path goes.
      {u"new.qvmat", u"C:\\Other\\new.qvmat"},
      {u"C:\\MATE~OXJ\\____~HJ0.QVM", u"C:\\Materials\\\u041c\u0430\u0442.qvmat"},
  };
  // "\Materials\new.qvmat" gains its drive in the full step, finds no long form and so stays
  // "C:\Materials\new.qvmat".
  for (const auto &c : cases)
    EXPECT_EQ(PigmoraFullFileName(c.name, full, longForm), c.full);

  const PathOf none = [](const std::u16string &, std::u16string &) { return false; };
  EXPECT_EQ(PigmoraFullFileName(u"plain.qvmat", none, none), u"plain.qvmat") << "no full form: the name as it came";
}
} // namespace
