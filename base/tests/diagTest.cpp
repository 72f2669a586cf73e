/*
 * Follows a report from the Diag call to the object that GAppFrameFunctions points at, and checks
 * what arrives there. Most tests put a RecordingAppFrame in place for one scope, issue reports and
 * compare the recorded kind, level, text or handle. Two further routes are covered: a subclass
 * that overrides just Log, and the default object, whose output is read back through a
 * DebugOutputCapture. The current object is a process-wide pointer, so a test that expects the
 * default object depends on earlier ones having been taken down. Failed assertions stop the
 * program, so those tests run in a child process and match its error output.
 */
#include "base/Debugging/diag.hpp"
#include "base/tests/support/debugOutputCapture.hpp"
#include "base/tests/support/recordingAppFrame.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using Kind = RecordingAppFrame::Kind;
using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

TEST(DiagReports, EachReportFunctionReachesItsOperationOfTheCurrentObject)
{
  RecordingAppFrame recorder;
  DiagLog("log %d", 1);
  DiagWarning("warning %s", "two");
  DiagError("error %c", '3');
  DiagLogAlternate("alternate");
  DiagUserError("Cannot open file '%s'", "a.cfg");
  DiagErrorLevel(3, "No entry '%s'.", "x");
  DiagDataError("Bad version %d in ParamFile %s", 9, "f");
  DiagTextLevel(2, "text %d", 5);

  std::vector<RecordingAppFrame::Report> reports = recorder.Reports();
  // A different count has to end the test here, because the loop below uses the report number as
  // an index into the eight expected entries.
  ASSERT_EQ(reports.size(), 8u);
  struct Expected
  {
    Kind kind;
    // Stays 0 for the kinds whose call takes no level, so a stray level in such a report fails
    // too.
    int32_t level;
    const char *text;
  };
  const Expected expected[] = {
      {Kind::Log, 0, "log 1"},
      {Kind::Warning, 0, "warning two"},
      {Kind::Error, 0, "error 3"},
      {Kind::LogAlternate, 0, "alternate"},
      {Kind::UserError, 0, "Cannot open file 'a.cfg'"},
      {Kind::ErrorLevel, 3, "No entry 'x'."},
      {Kind::DataError, 0, "Bad version 9 in ParamFile f"},
      {Kind::TextLevel, 2, "text 5"},
  };
  for (size_t i = 0; i < reports.size(); ++i)
  {
    EXPECT_EQ(reports[i].kind, expected[i].kind) << "report " << i;
    EXPECT_EQ(reports[i].level, expected[i].level) << "report " << i;
    EXPECT_EQ(reports[i].text, expected[i].text) << "report " << i;
  }
}

// A program's object that overrides only Log must still receive every kind of report.
class LogOnlyAppFrame : public AppFrameFunctions
{
public:
  std::vector<std::string> lines;
  AppFrameFunctions *previous = GAppFrameFunctions;

  // Installs the object for the reports that follow. The class has no destructor, so the hand-back
  // that the test checks has to come from the base class.
  LogOnlyAppFrame() { GAppFrameFunctions = this; }
  void Log(const char *format, va_list args) override
  {
    // Texts longer than 255 characters would be cut here, because vsnprintf keeps the last byte
    // for the terminator.
    char text[256];
    std::vsnprintf(text, sizeof(text), format, args);
    lines.push_back(text);
  }
};

TEST(DiagReports, DefaultOperationsEndInTheLogOfTheInstalledObject)
{
  AppFrameFunctions *before = GAppFrameFunctions;
  {
    LogOnlyAppFrame frame;
    DiagWarning("w%d", 1);
    DiagError("e%d", 2);
    DiagLogAlternate("a%d", 3);
    DiagUserError("u%d", 4);
    DiagErrorLevel(3, "l%d", 5);
    DiagDataError("d%d", 6);
    // The level 3 of the fifth report is absent: Log receives just the format and its arguments,
    // so the line is "l5".
    EXPECT_EQ(frame.lines, (std::vector<std::string>{"w1", "e2", "a3", "u4", "l5", "d6"}));
    EXPECT_EQ(DiagGetTickValue(), 0);
  }
  // Tearing the program's object down hands later reports back to the default object.
  EXPECT_EQ(GAppFrameFunctions, before);
  EXPECT_EQ(GAppFrameFunctions, DefaultAppFrameFunctions());
}

TEST(DiagDefaultObject, WritesTheLineWithALineFeedToTheDebuggerOutput)
{
  // An object left installed by another test would swallow the reports and leave the capture
  // empty, so this is checked first.
  ASSERT_EQ(GAppFrameFunctions, DefaultAppFrameFunctions());
  DebugOutputCapture capture;
  DiagLog("Load bank %s", "data.pbo");
  DiagErrorLevel(3, "'%s' is not a class ('%s' accessed)", "cfg", "x");
  EXPECT_EQ(capture.Finish(), "Load bank data.pbo\n'cfg' is not a class ('x' accessed)\n");
}

TEST(DiagDefaultObject, CutsLongTextsAt511CharactersWithoutALineFeed)
{
  struct Case
  {
    // The text and its line feed share room for 511 characters. A text of 510 leaves one place for
    // the line feed, 511 fills the room exactly, and 600 loses its last 89 characters as well.
    size_t length;
    std::string expected;
  };
  const Case cases[] = {
      {510, std::string(510, 'x') + "\n"},
      {511, std::string(511, 'x')},
      {600, std::string(511, 'x')},
  };
  for (const Case &c : cases)
  {
    DebugOutputCapture capture;
    // The temporary string lives until the end of the full expression, so the pointer from c_str()
    // stays valid throughout the call.
    DiagLog("%s", std::string(c.length, 'x').c_str());
    EXPECT_EQ(capture.Finish(), c.expected) << "text of " << c.length << " characters";
  }
}

TEST(DiagDefaultObject, ShowsNoMessagesAndAnswersNeutralValues)
{
  AppFrameFunctions *frame = DefaultAppFrameFunctions();
  // Starts at a value other than zero so that any write through the pointer would show.
  int32_t handle = -1;
  DiagShowMessage(&handle, "hello");
  EXPECT_EQ(handle, -1);
  EXPECT_EQ(frame->GetTickValue(), 0);
  EXPECT_TRUE(frame->GetContextValue().IsNull());
  EXPECT_EQ(frame->QueryPair(1, 2), 0);
  EXPECT_EQ(frame->QueryFlag(), 0);
}

// What DiagWrapLines shows: each piece with the index of its handle (0 to 24).
struct WrappedPiece
{
  int handle;
  std::string text;
  bool operator==(const WrappedPiece &) const = default;
};

// Lets a failed comparison print readable pieces. It has to stand in the namespace of
// WrappedPiece, where argument-dependent lookup finds it.
std::ostream &operator<<(std::ostream &out, const WrappedPiece &piece)
{
  return out << "{handle " << piece.handle << ", \"" << piece.text << "\"}";
}

static std::vector<WrappedPiece> Wrap(const std::string &text)
{
  RecordingAppFrame recorder;
  DiagWrapLines(text.c_str());
  std::vector<RecordingAppFrame::Report> reports = recorder.Reports();
  std::vector<WrappedPiece> pieces;
  // back() on an empty vector is undefined, so a text that showed nothing has to leave before it.
  if (reports.empty()) return pieces;
  // The handles are one table; the last piece always uses its 25th cell.
  int32_t *last = reports.back().handle;
  // Counts cells back from the last one: a handle 24 cells before it gives 24 - 24 = 0, and the
  // last itself gives 24 - 0 = 24.
  for (const RecordingAppFrame::Report &report : reports)
    pieces.push_back({24 - int(last - report.handle), report.text});
  return pieces;
}

TEST(DiagWrapLines, CutsWordsAtEightyColumnsAndShowsTheRestOnTheLastHandle)
{
  std::string text(200, 'a');
  EXPECT_EQ(Wrap(text), (std::vector<WrappedPiece>{
                            {0, std::string(80, 'a')}, {1, std::string(80, 'a')}, {24, std::string(40, 'a')}}));
}

TEST(DiagWrapLines, BreaksAtLineFeedsAndAtTheLastSpaceBeforeColumnEighty)
{
  EXPECT_EQ(Wrap("a\nb"), (std::vector<WrappedPiece>{{0, "a"}, {24, "b"}}));
  // A line feed at the very end still opens a new line, so an empty piece follows on the last
  // handle.
  EXPECT_EQ(Wrap("abc\n"), (std::vector<WrappedPiece>{{0, "abc"}, {24, ""}}));
  // A carriage return before the line feed stays in the line.
  EXPECT_EQ(Wrap("dos\r\nline"), (std::vector<WrappedPiece>{{0, "dos\r"}, {24, "line"}}));

  // The line ends at the last white space before column 80, which is dropped.
  std::string words = std::string(40, 'a') + " " + std::string(30, 'b') + "\t" + std::string(30, 'c');
  // The tab is at index 71 (40 + 1 + 30) and the whole text has 102 characters. The break
  // therefore falls on the tab and not on the earlier space at index 40.
  EXPECT_EQ(Wrap(words), (std::vector<WrappedPiece>{{0, std::string(40, 'a') + " " + std::string(30, 'b')},
                                                    {24, std::string(30, 'c')}}));

  // A line feed more than 80 characters away does not end the line.
  std::string far = std::string(85, 'f') + "\nz";
  // The line feed is at index 85. The first 80 characters go out as a full line, the other 5 end
  // at the line feed, and "z" is the rest.
  EXPECT_EQ(Wrap(far), (std::vector<WrappedPiece>{{0, std::string(80, 'f')}, {1, "fffff"}, {24, "z"}}));
}

TEST(DiagWrapLines, UsesTwentyFourHandlesInTurnThenTheLast)
{
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "line" + std::to_string(i) + "\n";
  std::vector<WrappedPiece> pieces = Wrap(text);
  ASSERT_EQ(pieces.size(), 31u);
  for (int i = 0; i < 30; ++i)
  {
    EXPECT_EQ(pieces[i].text, "line" + std::to_string(i + 1));
    EXPECT_EQ(pieces[i].handle, i < 24 ? i : 24) << "line " << i + 1;
  }
  EXPECT_EQ(pieces[30], (WrappedPiece{24, ""}));
}

TEST(DiagAssert, APassingCheckEvaluatesItsExpressionOnceAndReportsNothing)
{
  RecordingAppFrame recorder;
  int evaluations = 0;
  // The side effect is deliberate: a macro that evaluated its argument twice would leave 2, and
  // one that skipped it would leave 0.
  DiagAssert(++evaluations == 1);
  EXPECT_EQ(evaluations, 1);
  EXPECT_TRUE(recorder.Reports().empty());
}

TEST(DiagAssertDeathTest, AFailedCheckReportsSourceLineAndExpressionThenStops)
{
  // The statement runs in a child process whose recorded reports are lost with it, so the match is
  // made against what the child wrote to stderr. The line after the assertion prints a marker that
  // must not appear there.
  EXPECT_DEATH(
      {
        RecordingAppFrame recorder(true);
        int value = 2;
        DiagAssert(value == 1);
        std::fprintf(stderr, "went on after the assertion\n");
      },
      AllOf(HasSubstr("diagTest.cpp("), HasSubstr(") : Assertion failed 'value == 1'"),
            Not(HasSubstr("went on"))));
}

TEST(DiagAssertDeathTest, FatalReportsSourceLineAndMessageThenStops)
{
  EXPECT_DEATH(
      {
        RecordingAppFrame recorder(true);
        DiagFatal("FastAlloc chunk header corrupted.");
      },
      AllOf(HasSubstr("diagTest.cpp("), HasSubstr(") : FastAlloc chunk header corrupted.")));
}
