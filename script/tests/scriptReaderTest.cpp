// The reader and the core vocabulary: the conformance corpus of testdata/script, the
// limits that keep a script from crashing or exhausting the process, and the handlers
// of the arithmetic built-ins where the reader hides their own result.
#include "base/Math/randomTables.hpp"
#include "base/tests/support/recordingAppFrame.hpp"
#include "script/Evaluator/gameState.hpp"
#include "script/tests/scriptTestSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// One row of the corpus: how the text runs ("run" or "check"), the text, the text of
// its result ("<null>" for an empty value), the error code and the error offset ("-"
// when there is no error).
struct CorpusCase
{
  int line = 0;
  std::string mode;
  std::string text;
  std::string expected;
  int code = 0;
  std::string offset;
};

std::vector<CorpusCase> ReadCorpus(const char *path)
{
  std::vector<CorpusCase> cases;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  int number = 0;
  while (std::getline(in, line))
  {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream split(line);
    std::string field;
    while (std::getline(split, field, '\t')) fields.push_back(field);
    CorpusCase c;
    c.line = number;
    if (fields.size() == 5)
    {
      c.mode = fields[0];
      c.text = fields[1];
      c.expected = fields[2];
      c.code = std::atoi(fields[3].c_str());
      c.offset = fields[4];
    }
    cases.push_back(c);
  }
  return cases;
}

// Runs the statement list in a new state's local scope, as a host runs it (so local
// names work at the top), and answers "result|code|offset".
std::string RunText(const std::string &text, bool checking = false)
{
  GameState state;
  GameVarSpace scope;
  state.BeginContext(&scope);
  state.GetContext()->_checking = checking;
  GameValue result = state.EvaluateMultiple(text.c_str());
  int code = state.GetLastError();
  std::string offset = code ? std::to_string(state.GetErrorPosition()) : "-";
  state.EndContext();
  return std::string(result.GetText().Data()) + "|" + std::to_string(code) + "|" + offset;
}

class Reader : public testing::Test
{
protected:
  RecordingAppFrame frame{true};
};
} // namespace

TEST_F(Reader, TheConformanceCorpusGivesItsResultsErrorsAndOffsets)
{
  std::vector<CorpusCase> cases = ReadCorpus(VX_TESTDATA_DIR "/script/reader-corpus.txt");
  ASSERT_GE(cases.size(), 100u) << "testdata/script/reader-corpus.txt holds the corpus";
  bool dump = std::getenv("VX_DUMP_CORPUS") != nullptr;
  for (const CorpusCase &c : cases)
  {
    ASSERT_TRUE(c.mode == "run" || c.mode == "check") << "line " << c.line << " has five tab-separated fields";
    std::string actual = RunText(c.text, c.mode == "check");
    if (dump) std::printf("%s\t%s\n", c.text.c_str(), actual.c_str());
    EXPECT_EQ(actual, c.expected + "|" + std::to_string(c.code) + "|" + c.offset)
        << "line " << c.line << ": " << c.text;
  }
}

TEST_F(Reader, LongAndDeepInputEndsWithAScriptErrorNotACrash)
{
  std::string list300 = "[1";
  for (int i = 1; i < 300; ++i) list300 += ",1";
  list300 += "]";
  std::string deepArray = std::string(20000, '[') + "1" + std::string(20000, ']');
  std::string longName(5000, 'n');
  std::string longLocal = "_" + std::string(5000, 'v');
  struct Case
  {
    std::string text;
    std::string expected;
    const char *why;
  };
  const Case cases[] = {
      {std::string(256, '-') + "1", "<null>|19|256", "the number finds no free entry"},
      {std::string(255, '-') + "1", "-1|0|-", "255 operators and the number fit"},
      {list300, "<null>|19|513", "each element takes an entry until its bracket closes"},
      {std::string(20000, '(') + "1" + std::string(20000, ')'), "1|0|-", "brackets only raise priorities"},
      {deepArray, deepArray + "|0|-", "nesting takes no stack entries"},
      {std::string(20000, '(') + "1", "<null>|9|20001", "unclosed brackets at any depth"},
      {std::string(20000, '[') + "1", "<null>|11|20001", "unclosed brackets at any depth"},
      {std::string(100000, '{') + "1", "<null>|13|100001", "braces are counted, not recursed"},
      {std::string(100000, '1'), "inf|0|-", "a number too large for a float is infinite"},
      {"0." + std::string(100000, '1'), "0.111111|0|-", "long fractions read in one pass"},
      {"$" + std::string(100000, '1'), "2.86331e+08|0|-", "hexadecimal digits wrap in 32 bits"},
      {"\"" + std::string(1 << 20, 'q') + "\" == \"\"", "false|0|-", "a long string is copied once"},
      {longName + " = 3; " + longName.substr(0, 1023) + "x", "3|0|-", "only 1023 characters of a name count"},
      {longLocal + " = 2; " + longLocal, "2|0|-", "the same for a local name"},
  };
  for (const Case &c : cases) EXPECT_EQ(RunText(c.text), c.expected) << c.why;
}
