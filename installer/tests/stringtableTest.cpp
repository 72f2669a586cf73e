// Localisation tables: the comma-separated reader, priorities, lookups and loading through
// the installer's preprocessor.
#include "installer/Stringtable/stringtable.hpp"

#include "base/tests/support/recordingAppFrame.hpp"
#include "installer/PreprocC/setupPreproc.hpp"
#include "installer/tests/support/memoryFileSystem.hpp"

#include <gtest/gtest.h>

namespace
{
// Feeds small tables held in strings to the process-wide stringtables and compares what lookups
// return and what gets reported. Load fills a table, Text reads an entry back, and `reports`
// collects the warnings and errors raised on the way. The tables and the language are global
// state, so SetUp resets both and TearDown drops the tables. A test that needs another language
// must set it before calling Load, because the column is chosen while the table is read.
class StringtableTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ClearStringtables();
    SetStringtableLanguage("English");
  }
  void TearDown() override { ClearStringtables(); }

  void Load(const std::string &text, const char *table = "global", float priority = 0, bool clear = true)
  {
    QIStrStream in(text.data(), QFileSize(text.size()));
    GetStringtable().Load(table, in, priority, clear);
  }
  std::string Text(const char *id)
  {
    RString text;
    return FindLocalizedString(id, text) ? std::string(text.Data()) : std::string("<none>");
  }

  RecordingAppFrame reports;
};
} // namespace

// Each row is loaded into a freshly cleared "global" table with a line feed added after it. That
// is why the unterminated quote yields "unterminated\n": the open field runs on through the line
// feed to the end of the input. In the last case the lone carriage return ends the row, so X
// starts a row of its own.
TEST_F(StringtableTest, FieldsOfTheCommaSeparatedForm)
{
  struct Case
  {
    const char *row;
    const char *text;
  } cases[] = {
    {"ID,plain", "plain"},
    {"ID,   leading blanks go", "leading blanks go"},
    {"ID,trailing blanks stay  ", "trailing blanks stay  "},
    {"ID,\"a, \"\"quoted\"\" text\"", "a, \"quoted\" text"},
    {"ID,\"closed\" dropped after,next", "closed"},
    {"ID,\"two\nlines\"", "two\nlines"},
    {"ID,", ""},
    {"ID", ""},
    {"ID,\"unterminated", "unterminated\n"},
    {"ID,a\rX,b", "a"},
  };
  for (const Case &c : cases)
  {
    Load(std::string("LANGUAGE,English\n") + c.row + "\n");
    EXPECT_EQ(Text("ID"), c.text) << c.row;
  }
}

TEST_F(StringtableTest, LineEndsOfEveryKindEndRows)
{
  Load("LANGUAGE,English\rA,1\r\nB,2\nC,3");
  EXPECT_EQ(Text("A"), "1");
  EXPECT_EQ(Text("B"), "2");
  EXPECT_EQ(Text("C"), "3");
}

// The language name matches without regard to case: "german" selects the second text column, so A
// gives "eins". Row B has only one text, and its identifier still exists with an empty text.
TEST_F(StringtableTest, TheLanguageRowPicksTheColumn)
{
  SetStringtableLanguage("german");
  Load("title row,ignored\nX,1,2\nLANGUAGE,English,German\nA,one,eins\nB,two\n");
  EXPECT_EQ(Text("A"), "eins");
  EXPECT_EQ(Text("B"), "") << "a row shorter than the column gives the empty text";
  EXPECT_EQ(Text("X"), "<none>") << "rows above the LANGUAGE row load nothing";
}

TEST_F(StringtableTest, AShortRowGivesTheEmptyTextInTheFifthColumn)
{
  SetStringtableLanguage("Polish");
  Load("LANGUAGE,English,German,Czech,French,Polish\nA,one,eins\nB,1,2,3,4,5\n");
  EXPECT_EQ(Text("A"), "");
  EXPECT_EQ(Text("B"), "5");
}

// The skipped row is written "comment" and looked up as "COMMENT"; lookups ignore case, so the
// spelling cannot hide an entry that was loaded by mistake.
TEST_F(StringtableTest, CommentAndEmptyRowsAreSkipped)
{
  Load("LANGUAGE,English\ncomment,not a text\n,empty id\n\nA,a\n");
  EXPECT_EQ(Text("COMMENT"), "<none>");
  EXPECT_EQ(Text(""), "<none>");
  EXPECT_EQ(Text("A"), "a");
}

// Slovak does stand in the row, but behind an empty name. The search ends at that gap, so the
// language counts as unsupported and A takes "one" from the first text column.
TEST_F(StringtableTest, AnUnknownLanguageWarnsAndReadsTheFirstColumn)
{
  SetStringtableLanguage("Slovak");
  Load("LANGUAGE,English,German,,Slovak\nA,one,eins,x,y\n");
  EXPECT_EQ(Text("A"), "one") << "the search stops at the first empty language name";
  EXPECT_EQ(reports.Texts(RecordingAppFrame::Kind::Warning),
            std::vector<std::string>{"Unsupported language Slovak in stringtable"});
}

// The table itself is still registered, only without items, so a table count of 1 does not prove
// that texts were loaded.
TEST_F(StringtableTest, WithoutALanguageRowTheTableIsEmpty)
{
  Load("A,one\nB,two\n");
  ASSERT_EQ(GetStringtable().TableCount(), 1);
  EXPECT_EQ(GetStringtable().Table(0).Items().NItems(), 0);
}

// Identifiers are compared without case, so "a" is a twin of "A". The warning names the later
// spelling, the one that is dropped.
TEST_F(StringtableTest, TheFirstOfTwinIdentifiersWins)
{
  Load("LANGUAGE,English\nA,first\na,second\n");
  EXPECT_EQ(Text("A"), "first");
  EXPECT_EQ(reports.Texts(RecordingAppFrame::Kind::Warning), std::vector<std::string>{"Item a listed twice"});
}

TEST_F(StringtableTest, AFieldKeepsItsFirst4095Bytes)
{
  std::string longText(5000, 'x');
  // Index 4094 is the 4095th byte, so the 'y' must be the last one kept; a limit one byte higher
  // or lower would change the size or the last character. The remaining 905 bytes are discarded up
  // to the comma, and row B is read normally.
  longText[4094] = 'y';
  Load("LANGUAGE,English\nA," + longText + ",more\nB,after\n");
  std::string text = Text("A");
  EXPECT_EQ(text.size(), 4095u);
  EXPECT_EQ(text.back(), 'y');
  EXPECT_EQ(Text("B"), "after");
}

TEST_F(StringtableTest, TablesAreSearchedByPriority)
{
  Load("LANGUAGE,English\nA,low\nL,only low\n", "low", 0);
  Load("LANGUAGE,English\nA,high\n", "high", 1);
  EXPECT_EQ(Text("a"), "high");
  EXPECT_EQ(Text("L"), "only low");
  RString table;
  // A leading "@" marks an identifier to look up, and the second argument receives the name of the
  // table that supplied the text. Text without the mark is returned as it is and empties that
  // name, even though the previous call had filled it.
  EXPECT_EQ(std::string(LocalizeText("@A", &table).Data()), "high");
  EXPECT_EQ(std::string(table.Data()), "high");
  EXPECT_EQ(std::string(LocalizeText("plain", &table).Data()), "plain");
  EXPECT_TRUE(table.IsEmpty());

  // Table names ignore case too. Once the table of priority 1 is gone, the entry it was covering
  // in "low" becomes visible again.
  UnloadStringtable("HIGH");
  EXPECT_EQ(Text("A"), "low");
}

TEST_F(StringtableTest, ReloadingATableClearsOrAddsAndChecksThePriority)
{
  Load("LANGUAGE,English\nA,1\n", "t", 0);
  // Without clearing, new identifiers are added but existing ones keep their text: A stays "1"
  // while B arrives.
  Load("LANGUAGE,English\nA,2\nB,2\n", "t", 0, false);
  EXPECT_EQ(Text("A"), "1");
  EXPECT_EQ(Text("B"), "2");
  Load("LANGUAGE,English\nC,3\n", "t", 0, true);
  EXPECT_EQ(Text("A"), "<none>");
  // Earlier reports are dropped so that the single error counted below can only come from the load
  // with the changed priority. That load reports the mismatch and still adds D.
  reports.Clear();
  Load("LANGUAGE,English\nD,4\n", "t", 5, false);
  EXPECT_EQ(Text("D"), "4");
  ASSERT_EQ(reports.Texts(RecordingAppFrame::Kind::Error).size(), 1u);
  EXPECT_NE(reports.Texts(RecordingAppFrame::Kind::Error)[0].find("table.GetPriority() == priority"), std::string::npos);
}

TEST_F(StringtableTest, MissingTextsWarnAndGiveTheEmptyText)
{
  EXPECT_TRUE(LocalizeString("NOPE").IsEmpty());
  EXPECT_EQ(reports.Texts(RecordingAppFrame::Kind::Warning), std::vector<std::string>{"String NOPE not found"});
}

// Numbers follow the order of registration, not of the rows: B gets 0 and "a" gets 1. Registering
// needs the "global" table, so the first call fails with -1 before any load.
TEST_F(StringtableTest, RegisteredIdentifiersAreNumbered)
{
  EXPECT_EQ(RegisterString("A"), -1);
  Load("LANGUAGE,English\nA,a\nB,b\n", "Global");
  EXPECT_EQ(RegisterString("B"), 0);
  EXPECT_EQ(RegisterString("a"), 1);
  EXPECT_EQ(RegisterString("C"), -1);
  EXPECT_EQ(std::string(LocalizeStringById(1).Data()), "a");
  EXPECT_TRUE(LocalizeStringById(7).IsEmpty());
  EXPECT_EQ(reports.Texts(RecordingAppFrame::Kind::Warning),
            (std::vector<std::string>{"Cannot register string A - global stringtable not found",
                                      "Cannot register unknown string C"}));
  EXPECT_EQ(reports.Texts(RecordingAppFrame::Kind::Error), std::vector<std::string>{"String id 7 is not registered"});
}

TEST_F(StringtableTest, FormattingTakesArgumentsForEachS)
{
  // The unquoted comma ends the field, so FMT holds just "%s and %s"; the rest of the row belongs
  // to the next column and never reaches the formatter.
  Load("LANGUAGE,English\nFMT,%s and %s, 100%% %x\nNAME,Anna\n");
  RString out;
  // The first entry is the format and the others fill its %s in order. The flag says whether an
  // entry is an identifier to look up (true) or literal text (false).
  ASSERT_TRUE(FormatLocalized({{"FMT", true}, {"NAME", true}, {"plain", false}}, out));
  EXPECT_EQ(std::string(out.Data()), "Anna and plain");
  // The second %s has no argument left and becomes empty, %% becomes one percent sign, and the
  // unsupported %d loses its percent sign but keeps the letter.
  ASSERT_TRUE(FormatLocalized({{"%s|%s|100%%|%d", false}, {"x", false}}, out));
  EXPECT_EQ(std::string(out.Data()), "x||100%|d");
  EXPECT_FALSE(FormatLocalized({}, out));
  ASSERT_EQ(reports.Texts(RecordingAppFrame::Kind::Error).size(), 1u);
  EXPECT_NE(reports.Texts(RecordingAppFrame::Kind::Error)[0].find("No localization format string"), std::string::npos);
}

TEST_F(StringtableTest, LoadingAFileRunsThePreprocessor)
{
  MemoryFileSystem files(u"C:\\Setup");
  files.AddFile(u"C:\\Setup\\setup.csv", "#define GREETING Hello\nLANGUAGE,English\n#include \"more.csv\"\nA,GREETING\n");
  files.AddFile(u"C:\\Setup\\more.csv", "B,from include\n");
  // The preprocessor hook is global and is put back by hand below. Keep ASSERT macros out of the
  // lines between, since a failing one would return early and leave the hook changed for later
  // tests.
  PreprocessorFunctions *previous = GPreprocessorFunctions;
  GPreprocessorFunctions = &GSetupPreprocessorFunctions;
  LoadStringtable("global", ".\\setup.csv", 0, true);
  LoadStringtable("other", "missing.csv", 0, true);
  EXPECT_EQ(Text("A"), "Hello");
  EXPECT_EQ(Text("B"), "from include");
  EXPECT_EQ(GetStringtable().TableCount(), 1) << "a missing file loads nothing";

  files.AddFile(u"C:\\Setup\\bad.csv", "LANGUAGE,English\n#include \"nowhere.csv\"\n");
  LoadStringtable("bad", "bad.csv", 0, true);
  GPreprocessorFunctions = previous;
  EXPECT_EQ(GetStringtable().TableCount(), 1);
  std::vector<std::string> errors = reports.Texts(RecordingAppFrame::Kind::Error);
  ASSERT_FALSE(errors.empty());
  // Only the last error is compared, which leaves room for the preprocessor to report its own
  // before it. The failed load must not leave a "bad" table behind either.
  EXPECT_EQ(errors.back(), "Stringtable bad.csv: preprocessor error");
}
