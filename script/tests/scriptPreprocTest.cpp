// The preprocessing commands: a tree of files supplied by the control expression, the
// include level it sees, the last failure, and reading files whole.
#include "base/tests/support/recordingAppFrame.hpp"
#include "base/tests/support/testFiles.hpp"
#include "script/Evaluator/coreHandlers.hpp"
#include "script/Services/scriptFileAccess.hpp"
#include "script/Services/scriptPreproc.hpp"
#include "script/tests/scriptTestSupport.hpp"
#include "script/tests/servicesTestSupport.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
// A folder of files that include each other: main.h includes a.h, which includes b.h.
std::string IncludeTree(const char *name)
{
  // The folder is returned with its trailing slash, because the control expressions build a path
  // as _dir + _this from a bare include name.
  std::string folder = TestFolder(name);
  // WORD stands below the include, so the finished text must hold b.h's line, then a.h's, then
  // main.
  WriteWholeFile(folder + "/main.h", "#define WORD main\n#include \"a.h\"\nWORD\n");
  WriteWholeFile(folder + "/a.h", "#include \"b.h\"\nfrom a\n");
  WriteWholeFile(folder + "/b.h", "from b\n");
  return folder + "/";
}

// A script text holding the text as a string literal.
std::string Quoted(const std::string &text)
{
  std::string quoted = "\"";
  // Doubles each quote inside the text, as script literals need: a"b becomes "a""b".
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// Runs the text and checks that every road of the open hook gave the caller's context
// and scope back.
std::string RunAndReturn(ServicesState &s, const std::string &text)
{
  // Taken before the run, so a context that is opened and not closed shows up as a different index
  // afterwards.
  int32_t contexts = s.state.GetContextIndex();
  std::string result = s.Run(text);
  EXPECT_EQ(s.state.GetContextIndex(), contexts) << text;
  EXPECT_EQ(s.state.GetLocalSpace(), &s.scope) << text;
  return result;
}
} // namespace

TEST(ScriptPreproc, PreprocessesAFileWhoseIncludesTheControlExpressionReads)
{
  RecordingAppFrame frame;
  std::string folder = IncludeTree("vx_preproc_tree");
  ServicesState s;
  // The control expression runs with a file name in _this, appends the name and level to _levels
  // (index count _levels is one past the end), and its last value is the file's text. _dir and
  // _levels are the caller's locals, so it reads and changes the caller's scope.
  std::string result = RunAndReturn(s, "_dir = " + Quoted(folder) +
                             "; _levels = []; \"main.h\" preprocFile "
                             "\"_levels set [count _levels, [_this, preprocCurLevel]]; readTextFile (_dir + _this)\"");
  EXPECT_EQ(result.substr(result.size() - 2), "|0");
  size_t b = result.find("from b");
  size_t a = result.find("from a");
  size_t main = result.find("main");
  // These must stop the test: npos is the largest size_t, so a missing "from a" would still
  // satisfy b < a.
  ASSERT_NE(b, std::string::npos) << result;
  ASSERT_NE(a, std::string::npos) << result;
  ASSERT_NE(main, std::string::npos) << result;
  EXPECT_LT(b, a);
  EXPECT_LT(a, main);
  EXPECT_EQ(result.find("WORD"), std::string::npos) << "the macro is expanded: " << result;
  EXPECT_EQ(s.Local("_levels"), "[[\"main.h\",0],[\"a.h\",1],[\"b.h\",2]]");
}

TEST(ScriptPreproc, AnIncludeWithoutTextFailsTheRunWithItsName)
{
  RecordingAppFrame frame;
  std::string folder = IncludeTree("vx_preproc_missing");
  ServicesState s;
  // Only b.h, two includes down, gets nil. That alone makes the whole result nil, while the script
  // itself ends without an error.
  EXPECT_EQ(s.Run("_dir = " + Quoted(folder) +
                  "; _v = \"main.h\" preprocFile \"if (_this == \"\"b.h\"\") then {nil} else {readTextFile (_dir + "
                  "_this)}\"; isNil \"_v\""),
            "true|0");
  // The third element is the name as the include wrote it, without the folder; the fourth is the
  // message.
  EXPECT_EQ(s.Run("preprocError"), "[1,0,\"b.h\",\"Unable to read specified file\"]|0");
  // A later success does not clear the last failure.
  EXPECT_NE(s.Run("\"main.h\" preprocFile \"readTextFile (_dir + _this)\"").find("from b"), std::string::npos);
  EXPECT_EQ(s.Run("preprocError"), "[1,0,\"b.h\",\"Unable to read specified file\"]|0");
  // Other failures carry the preprocessor's code and this table's message.
  WriteWholeFile(folder + "bad.h", "#ifdef X\n");
  // _dir is still set from the first Run, since runs on one state share their locals.
  EXPECT_EQ(s.Run("_v = \"bad.h\" preprocFile \"readTextFile (_dir + _this)\"; preprocError select 3"),
            "\"Missing EndIF\"|0");
  // The trailing space belongs to the message, as the comparison is exact.
  EXPECT_STREQ(PreprocFailureMessage(2), "#include syntax error ");
  EXPECT_STREQ(PreprocFailureMessage(13), "Error has no description (undetermined error)");
  EXPECT_STREQ(PreprocFailureMessage(-1), "Error has no description (undetermined error)");
}

TEST(ScriptPreproc, AFailingControlExpressionLeavesTheCallerUntouched)
{
  RecordingAppFrame frame;
  ServicesState s;
  // The incomplete "1 +" ends as a preprocessing failure with code 1, as a nil include does, and
  // the caller's error code stays 0.
  EXPECT_EQ(RunAndReturn(s, "_v = \"x.h\" preprocFile \"1 +\"; [isNil \"_v\", preprocError select 0]"), "[true,1]|0");
}

TEST(ScriptPreproc, NestedPreprocessingStopsAtTheContextLimit)
{
  RecordingAppFrame frame;
  ServicesState s;
  // _control names itself and passes "x" on unchanged, so no file is read and only the limit ends
  // the nesting. Here the error does reach the caller, and every nested context must still be
  // closed.
  EXPECT_EQ(RunAndReturn(s, "_control = \"_this preprocFile _control\"; \"x\" preprocFile _control"), "<null>|31");
}

TEST(ScriptPreproc, TheIncludeLevelIsForeignOutsideAControlExpression)
{
  RecordingAppFrame frame;
  // With "%s" as the whole format, the error text is the bare message. Declared before the state,
  // the table also outlives it.
  TableLocalization texts{{"STR_EVAL_FOREIGN", "%s"}};
  ServicesState s;
  // The error ends the list, so the last _v is not reached and the 1 does not come back.
  EXPECT_EQ(s.Run("_v = 1; _v = preprocCurLevel; _v"), "<null>|26");
  EXPECT_STREQ(s.state.GetLastErrorText().Data(), "Function 'preprocCurLevel' is useful only inside control script");
}

TEST(ScriptPreproc, ReadsAWholeFileUpToItsFirstZeroByte)
{
  RecordingAppFrame frame;
  std::string folder = TestFolder("vx_read_text");
  // The length is needed to get past the zero byte: 8 + 6 characters, the zero and "rest" make 19.
  WriteWholeFile(folder + "/text.txt", std::string("line 1\r\nline 2\0rest", 19));
  WriteWholeFile(folder + "/empty.txt", "");
  ServicesState s;
  EXPECT_EQ(s.Run("readTextFile " + Quoted(folder + "/text.txt")), "\"line 1\r\nline 2\"|0");
  // An empty file is an empty string, not nil; nil is left for a missing file or a folder.
  EXPECT_EQ(s.Run("readTextFile " + Quoted(folder + "/empty.txt")), "\"\"|0");
  EXPECT_EQ(s.Run("_v = readTextFile " + Quoted(folder + "/missing.txt") + "; isNil \"_v\""), "true|0");
  EXPECT_EQ(s.Run("_v = readTextFile " + Quoted(folder) + "; isNil \"_v\""), "true|0");
}

TEST(ScriptPreproc, AFileAboveTheStringCapGivesNilAndALogLine)
{
  RecordingAppFrame frame;
  std::string name = TestFolder("vx_read_big") + "/big.txt";
  // The file must exist before it can be resized. The cap is widened to 64 bits before 1 is added,
  // so the sum cannot overflow.
  WriteWholeFile(name, "x");
  // Sparse where the file system allows: nothing is read.
  std::filesystem::resize_file(name, uint64_t(MaxStringLength) + 1);
  RString text;
  // Called directly rather than from a script, to see both the false and the text left empty.
  EXPECT_FALSE(GScriptFileFunctions->ReadTextFile(name.c_str(), text));
  EXPECT_TRUE(text.IsEmpty());
  bool logged = false;
  for (const std::string &line : frame.Texts(RecordingAppFrame::Kind::Log))
    logged = logged || line.find("big.txt") != std::string::npos;
  EXPECT_TRUE(logged);
  std::filesystem::remove(name);
}
