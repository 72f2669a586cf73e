// The installer's preprocessing front ends: include names, marks, UTF-16, line
// directives, banks and the failure reports of the service.
#include "installer/PreprocC/setupPreproc.hpp"

#include "base/QStream/qfBank.hpp"
#include "base/tests/support/bankWriter.hpp"
#include "base/tests/support/recordingAppFrame.hpp"
#include "base/tests/support/testFiles.hpp"
#include "installer/tests/support/memoryFileSystem.hpp"

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace
{
// Runs the global front end over one named file and returns what it wrote. The string is built
// from the stream's size, not up to a terminator, so zero bytes in the output would show. The text
// comes back even when the call fails; callers that care pass done.
std::string Preprocess(const char *name, bool lines, bool *done = nullptr)
{
  QOStrStream out;
  bool ok = GSetupPreprocessorFunctions.PreprocessFromFile(out, name, lines ? 1 : 0);
  if (done) *done = ok;
  return std::string(out.GetData(), out.GetWrittenSize());
}

// Writes each code unit low byte first, so U+00E9 becomes E9 00. A character beyond U+FFFF is
// already two units in the u16string and needs no special care.
std::string Utf16(const std::u16string &text, bool mark = true)
{
  std::string bytes = mark ? "\xFF\xFE" : "";
  for (char16_t c : text)
  {
    bytes += char(c & 0xFF);
    bytes += char(c >> 8);
  }
  return bytes;
}
} // namespace

TEST(SetupPreprocTest, MarksAndUtf16AreReadAsUtf8)
{
  RecordingAppFrame reports;
  MemoryFileSystem files;
  files.AddFile(u"plain.csv", "A,\xC3\xA9\n");
  files.AddFile(u"utf8.csv", "\xEF\xBB\xBF" "A,\xC3\xA9\n");
  files.AddFile(u"utf16.csv", Utf16(u"A,\u00E9\U0001F600\n"));
  // The mark says big-endian but the body is written low byte first, so the expected text only
  // appears if the reader warns and then carries on as little-endian.
  files.AddFile(u"big.csv", "\xFE\xFF" + Utf16(u"A,b\n", false));
  // Two of the three bytes of a UTF-8 mark are no mark: they must come back as content.
  files.AddFile(u"short.csv", "\xEF\xBB");
  EXPECT_EQ(Preprocess("plain.csv", false), "A,\xC3\xA9\n");
  EXPECT_EQ(Preprocess("utf8.csv", false), "A,\xC3\xA9\n");
  // The emoji lies in the file as a surrogate pair and must come out as one four-byte sequence,
  // not as two encoded halves.
  EXPECT_EQ(Preprocess("utf16.csv", false), "A,\xC3\xA9\xF0\x9F\x98\x80\n");
  // Checked before big.csv is read, so it covers the three files above and the one warning below
  // can come from big.csv alone.
  EXPECT_TRUE(reports.Texts(RecordingAppFrame::Kind::Warning).empty());
  EXPECT_EQ(Preprocess("big.csv", false), "A,b\n") << "read as little-endian after the warning";
  EXPECT_EQ(reports.Texts(RecordingAppFrame::Kind::Warning), std::vector<std::string>{"Big-endian unicode not supported"});
  EXPECT_EQ(Preprocess("short.csv", false), "\xEF\xBB");
}

TEST(SetupPreprocTest, IncludeNamesResolveAgainstTheIncludingFile)
{
  // The current folder and the folder of main.csv differ on purpose, so each include shows which
  // of the two it was resolved against.
  MemoryFileSystem files(u"C:\\Setup");
  files.AddFile(u"C:\\Setup\\lang\\main.csv", "#include \"part.csv\"\n#include \"\\top.csv\"\n#include \"/top.csv\"\n");
  files.AddFile(u"C:\\Setup\\lang\\part.csv", "part\n");
  files.AddFile(u"C:\\Setup\\top.csv", "top\n");
  // A decoy that is picked up only if a leading slash is resolved against the including file's
  // folder.
  files.AddFile(u"C:\\Setup\\lang\\top.csv", "wrong\n");
  bool done;
  std::string text = Preprocess("lang\\main.csv", false, &done);
  EXPECT_TRUE(done);
  EXPECT_NE(text.find("part"), std::string::npos);
  EXPECT_EQ(text.find("wrong"), std::string::npos) << "a leading backslash names the current folder";
  // The two searches give different positions only when the word occurs twice, once for each slash
  // form.
  EXPECT_NE(text.find("top"), text.rfind("top")) << "both forms name the same file";
}

TEST(SetupPreprocTest, ResolvingNames)
{
  RecordingAppFrame reports;
  FilePreprocessor preproc(false);
  // A double leading backslash is a network name and stays whole, while a single leading slash is
  // dropped.
  EXPECT_EQ(std::string(preproc.ResolveName("\\\\server\\x").Data()), "\\\\server\\x");
  EXPECT_EQ(std::string(preproc.ResolveName("/x").Data()), "x");
  EXPECT_EQ(std::string(preproc.ResolveName("x").Data()), "x");
  // An empty name breaks a checked condition: the result is empty and the condition's own text is
  // reported as an error.
  EXPECT_TRUE(preproc.ResolveName("").IsEmpty());
  ASSERT_EQ(reports.Texts(RecordingAppFrame::Kind::Error).size(), 1u);
  EXPECT_NE(reports.Texts(RecordingAppFrame::Kind::Error)[0].find("filename.GetLength() > 0"), std::string::npos);
}

TEST(SetupPreprocTest, LineDirectivesMarkEachFileOnlyWhenAsked)
{
  MemoryFileSystem files(u"C:\\Setup");
  files.AddFile(u"a.csv", "one\ntwo\n#include \"b.csv\"\nfour\n");
  files.AddFile(u"b.csv", "bee\n");
  std::string with = Preprocess("a.csv", true);
  EXPECT_EQ(with.find("#line 1 \"a.csv\"\n"), 0u) << with;
  size_t b = with.find("#line 1 \"b.csv\"\n");
  ASSERT_NE(b, std::string::npos) << with;
  size_t back = with.find("#line 3 \"a.csv\"\n", b);
  EXPECT_NE(back, std::string::npos) << with;
  EXPECT_LT(with.find("bee"), back);
  EXPECT_GT(with.find("four"), back);

  std::string without = Preprocess("a.csv", false);
  EXPECT_EQ(without.find("#line"), std::string::npos);
}

TEST(SetupPreprocTest, FailuresNameTheInnermostOpenFile)
{
  RecordingAppFrame reports;
  MemoryFileSystem files(u"C:\\Setup");
  files.AddFile(u"a.csv", "one\n#include \"missing.csv\"\n");
  // Starts as true so that the false below must have been written by the call.
  bool done = true;
  Preprocess("a.csv", false, &done);
  EXPECT_FALSE(done);
  std::vector<std::string> errors = reports.Texts(RecordingAppFrame::Kind::Error);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "Include file missing.csv not found.");
  EXPECT_EQ(errors[1], "Preprocessor failed on file a.csv - error 1 (source a.csv, line 2).");

  reports.Clear();
  Preprocess("nothing.csv", false, &done);
  EXPECT_FALSE(done);
  // With no source open there is no position to give, so the second message lacks the "(source
  // ..., line ...)" part seen above.
  EXPECT_EQ(reports.Texts(RecordingAppFrame::Kind::Error),
            (std::vector<std::string>{"Include file nothing.csv not found.",
                                      "Preprocessor failed on file nothing.csv - error 1."}));
}

TEST(SetupPreprocTest, BankFilesIncludeOtherBankFiles)
{
  BankWriter writer;
  writer.Add("lang\\main.csv", "LANGUAGE,English\n#include \"more.csv\"\n");
  // The s suffix keeps the zero bytes, which would otherwise end the text after the A. The literal
  // is split because A is a hex digit and would be taken into the escape before it.
  writer.Add("lang\\more.csv", "\xFF\xFE" "A\0,\0b\0\n\0"s);
  std::string path = TempFileName("strings");
  WriteWholeFile(path + ".pbo", writer.Bytes());
  {
    QFBank bank;
    // The bank is opened without the .pbo extension the file was written with. The inner block
    // ends the bank's life before the file is removed.
    ASSERT_TRUE(bank.Open(path.c_str()));
    QOStrStream out;
    EXPECT_TRUE(GSetupPreprocessorFunctions.PreprocessFromBank(out, bank, "lang\\main.csv", 0));
    EXPECT_EQ(std::string(out.GetData(), out.GetWrittenSize()), "LANGUAGE,English\nA,b\n\n");
  }
  std::remove((path + ".pbo").c_str());
}
