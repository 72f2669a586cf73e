// The compiled form of code blocks against the one-pass reader: every corpus and program
// runs through both and must show the same (differentialRun.hpp); the cases where a form
// must be dropped or handed back to the reader give what the reader gives; a form is
// made once per code value and kept with it.
#include "base/tests/support/testFiles.hpp"
#include "script/Evaluator/compiledCode.hpp"
#include "script/Evaluator/gameDataKinds.hpp"
#include "script/Host/vxScriptHost.hpp"
#include "script/Model/modelTables.hpp"
#include "script/Services/scriptServices.hpp"
#include "script/tests/differentialRun.hpp"
#include "script/tests/scriptTestSupport.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

using Differential::RunOptions;
using Differential::Transcript;

namespace
{
// Both paths, each run twice in its state; the transcripts must be equal.
void ExpectSameRuns(const std::string &text, const RunOptions &options, const std::string &where)
{
  std::string compiled = Transcript(text, true, options);
  std::string reader = Transcript(text, false, options);
  EXPECT_EQ(compiled, reader) << where << ": " << text;
}

// ExpectSameRuns as given, without a debugger, and with one that cancels the run after
// budget statements.
void ExpectSameRunsEveryWay(const std::string &text, RunOptions options, const std::string &where, int budget = 2)
{
  ExpectSameRuns(text, options, where);
  options.debugger = false;
  ExpectSameRuns(text, options, where + " (no debugger)");
  options.debugger = true;
  options.budget = budget;
  ExpectSameRuns(text, options, where + " (cancelled)");
}

void ExpectSameCorpus(const char *file)
{
  std::vector<CorpusCase> cases = ReadCorpus(TestDataPath(file).c_str());
  ASSERT_GE(cases.size(), 100u) << file << " holds the corpus";
  for (const CorpusCase &c : cases)
  {
    std::string where = std::string(file) + " line " + std::to_string(c.line);
    RunOptions options;
    options.checking = c.mode == "check";
    ExpectSameRunsEveryWay(c.text, options, where);
  }
}

// The text of a program as the console runner preprocesses it.
std::string ProgramText(const std::string &path)
{
  VxScriptClass host;
  std::string windows = path;
  for (char &c : windows)
    if (c == '/') c = '\\';
  EXPECT_TRUE(host.LoadScriptFile(windows.c_str())) << path;
  return host.GetScriptText();
}

// The state's value for a text run as a code value, as "result|error".
std::string RunCode(GameState &state, const char *text)
{
  GameValue code{RString(text)};
  GameValue result = state.EvaluateCode(code);
  std::string answer = std::string(result.GetText().Data()) + "|" + std::to_string(state.GetLastError());
  state.SetError(EvalOK);
  return answer;
}

// The text runs alike through both paths, with and without a debugger, and answers as
// expected ("result|error") through each.
void ExpectAlikeAnswering(const char *text, const char *expected, const std::string &what,
                          const std::function<void(GameState &)> &setup = {})
{
  RunOptions options;
  options.setup = setup;
  ExpectSameRuns(text, options, what);
  options.debugger = false;
  ExpectSameRuns(text, options, what + " (no debugger)");
  for (bool compiled : {true, false})
  {
    GameState state;
    state.SetCompiledCode(compiled);
    if (setup) setup(state);
    GameVarSpace host;
    state.BeginContext(&host);
    EXPECT_EQ(RunCode(state, text), expected) << text << (compiled ? " (compiled)" : " (reader)");
    state.EndContext();
  }
}

// A text and what it answers ("result|error").
struct AlikeCase
{
  const char *text;
  const char *expected;
};

// Every text of the table runs alike and answers as expected (ExpectAlikeAnswering).
void ExpectAllAlikeAnswering(std::span<const AlikeCase> cases, const std::string &what,
                             const std::function<void(GameState &)> &setup = {})
{
  for (const AlikeCase &c : cases) ExpectAlikeAnswering(c.text, c.expected, what, setup);
}

// The same, and the values' memory count ends where it began: what the runs made is
// given back, whichever road each took.
void ExpectAllAlikeCountedBack(std::span<const AlikeCase> cases, const std::string &what)
{
  int64_t before = ValueMemory::Held();
  ExpectAllAlikeAnswering(cases, what);
  EXPECT_EQ(ValueMemory::Held(), before) << what;
}

// A nular operator that registers the unary "twice" while a statement runs.
GameValue RegisterTwice(GameState *state)
{
  static const UnaryOperatorEntry twice[] = {
      {GameScalar, "twice", [](GameState *, const GameValue &x) { return GameValue(2 * x.GetScalar()); }, GameScalar}};
  state->AddUnaryOperators(1, twice);
  return GameValue(0.0f);
}

void AddRegisterTwice(GameState &state)
{
  static const NularOperatorEntry entry[] = {{GameScalar, "registerTwice", RegisterTwice}};
  state.AddNularOperators(1, entry);
}
} // namespace

TEST(CompiledCode, TheReaderCorpusRunsAlikeThroughBothPaths)
{
  ExpectSameCorpus("script/reader-corpus.txt");
}

TEST(CompiledCode, TheControlFlowCorpusRunsAlikeThroughBothPaths)
{
  ExpectSameCorpus("script/builtins-corpus.txt");
}

TEST(CompiledCode, TheRunnersProgramsRunAlikeThroughBothPaths)
{
  std::vector<std::string> files;
  for (const auto &entry : std::filesystem::directory_iterator(TestDataPath("script/programs")))
    if (entry.path().extension() == ".qzvxs") files.push_back(entry.path().string());
  ASSERT_GE(files.size(), 8u);
  for (const std::string &file : files)
  {
    std::string text = ProgramText(file);
    RunOptions options;
    options.repeat = 1;
    // The tables the console runner registers; the model's files stay unwritten.
    options.setup = [](GameState &state) {
      RegisterModelTables(state, ModelFileAccess::Refused);
      RegisterMatrixTables(state);
      RegisterModelImportTables(state, ModelFileAccess::Refused);
      RegisterStringCommands(state);
      RegisterPreprocCommands(state);
    };
    ExpectSameRunsEveryWay(text, options, file, 200);
  }
}

// The conformance programs of the language at the sizes of the benchmark's smallest runs.
TEST(CompiledCode, TheConformanceProgramsRunAlikeThroughBothPaths)
{
  const char *programs[] = {
      "private [\"_s\",\"_i\"]; _s = 0; for \"_i\" from 1 to 500 do { _s = _s + (_i mod 97) + floor (_i / 1000) }; _s",
      "private [\"_n\",\"_v\",\"_k\",\"_t\"]; _t = 0; for \"_n\" from 1 to 30 do { _v = _n; _k = 0; while {_v != 1} do "
      "{ if (_v mod 2 == 0) then {_v = _v / 2} else {_v = 3 * _v + 1}; _k = _k + 1 }; _t = _t + _k }; _t",
      "private [\"_n\",\"_s\",\"_i\",\"_j\",\"_c\"]; _n = 200; _s = []; _s resize (_n + 1); for \"_i\" from 2 to _n do "
      "{ _s set [_i, true] }; for \"_i\" from 2 to sqrt _n do { if (_s select _i) then { for \"_j\" from (_i * _i) to "
      "_n step _i do { _s set [_j, false] } } }; _c = 0; for \"_i\" from 2 to _n do { if (_s select _i) then { _c = _c "
      "+ 1 } }; _c",
      "_fib = { private \"_n\"; _n = _this; if (_n < 2) then {_n} else { ((_n - 1) call _fib) + ((_n - 2) call _fib) "
      "} }; 10 call _fib",
      "private [\"_cl\",\"_cnt\",\"_i\",\"_k\",\"_x2\"]; _cl = { switch (_this mod 3) do { case 0: {\"fizz\"}; case "
      "1: {\"one\"}; default {\"other\"}; } }; _cnt = [0,0,0,0]; for \"_i\" from 0 to 29 do { _k = try { if (_i == "
      "17) then { throw [\"bad\", _i] }; _i call _cl } catch { \"caught\" }; _x2 = "
      "[\"fizz\",\"one\",\"other\",\"caught\"] find _k; _cnt set [_x2, (_cnt select _x2) + 1] }; _cnt",
      "_a = [[1,2],[3,4]]; _b = _a; _c = + _a; (_a select 0) set [0, 99]; [_b select 0 select 0, _c select 0 select 0]",
      "private [\"_d\",\"_i\",\"_sum\",\"_u\"]; _d = []; for \"_i\" from 0 to 199 do { _d set [_i, (_i * 7) mod 101] "
      "}; _sum = 0; {_sum = _sum + _x} forEach _d; _u = []; { if !(_x in _u) then { _u set [count _u, _x] } } forEach "
      "_d; [{_x > 50} count _d, _sum, count _u]",
  };
  for (const char *program : programs)
  {
    ExpectSameRuns(program, RunOptions(), "program");
    RunOptions alone;
    alone.debugger = false;
    ExpectSameRuns(program, alone, "program (no debugger)");
    RunOptions cancelled;
    cancelled.budget = 57;
    ExpectSameRuns(program, cancelled, "program (cancelled)");
  }
}

// Each case where a form no longer says what the text means: the run gives what the
// reader gives, at the same place.
TEST(CompiledCode, FormsAreDroppedOrHandedToTheReaderWhereTheMeaningChanges)
{
  struct Case
  {
    const char *what;
    const char *text;
    const char *expected;
  };
  // Past the length whose forms take narrow operations.
  static const std::string wide = "_pad = \"" + std::string(4100, 'x') + "\"; (call {select = 1; 0}) + ([1,2] select 0)";
  const Case cases[] = {
      {"the same within the statement of a long text", wide.c_str(), "<null>"},
      {"a variable holding code reassigned", "_f = {1}; _a = call _f; _f = {2}; [_a, call _f]", "[1,2]"},
      {"code that reassigns its own variable", "_f = {_f = {2}; 1}; [call _f, call _f]", "[1,2]"},
      {"a code value built from a string at run time",
       "_r = []; for \"_i\" from 0 to 3 do { _r set [_i, call (\"1+\" + str _i)] }; _r", "[1,2,3,4]"},
      {"recursion through call", "_f = {if (_this < 1) then {0} else {1 + ((_this - 1) call _f)}}; 20 call _f", "20"},
      {"recursion that replaces its code on the way",
       "_f = {if (_this < 1) then {0} else {_f = {100}; 1 + ((_this - 1) call _f)}}; 5 call _f", "101"},
      {"a form replaced while runs of it are open below",
       "_f = {if (_this < 1) then {0} else {if (_this == 2) then {registerTwice}; 1 + ((_this - 1) call _f)}}; "
       "4 call _f",
       "4"},
      {"a global named like a unary operator made by an earlier statement", "call {floor = 5}; floor", "5"},
      {"the same global made within the statement", "(call {floor = 5; 0}) + floor", "5"},
      {"a global named like a nular operator", "call {pi = 3}; pi", "3"},
      {"a global named like a binary operator ends reading it", "call {select = 1}; [1,2] select 0", "<null>"},
      {"the same within the statement", "(call {select = 1; 0}) + ([1,2] select 0)", "<null>"},
      {"a global named like an operator inside a loop body",
       "_r = []; for \"_i\" from 0 to 2 do { _r set [_i, pi]; if (_i == 0) then {pi = 7} }; _r", "[3.14159,7,7]"},
      {"a table registered by a statement", "registerTwice; twice 4", "8"},
      {"a table registered within the statement", "registerTwice + twice 4", "8"},
      {"a table registered within the statement, in a loop",
       "_r = []; for \"_i\" from 0 to 1 do { _r set [_i, (registerTwice) + (twice 3)] }; _r", "[6,6]"},
  };
  RunOptions options;
  options.setup = AddRegisterTwice;
  for (const Case &c : cases)
  {
    ExpectSameRuns(c.text, options, c.what);
    for (bool compiled : {true, false})
    {
      Differential::DeterministicState state;
      AddRegisterTwice(state);
      state.SetCompiledCode(compiled);
      GameVarSpace host;
      state.BeginContext(&host);
      std::string answer = RunCode(state, c.text);
      state.EndContext();
      EXPECT_EQ(answer.substr(0, answer.find('|')), c.expected) << c.what << (compiled ? " (compiled)" : " (reader)");
    }
  }
}

TEST(CompiledCode, AFormIsMadeAtTheFirstRunAndKeptWithItsValue)
{
  GameState state;
  GameVarSpace host;
  state.BeginContext(&host);
  GameValue code{RString("_a = 1; _a + 1")};
  const auto *string = static_cast<const GameDataString *>(code.GetData());
  EXPECT_EQ(string->GetCompiled(), nullptr);
  EXPECT_EQ(state.EvaluateCode(code).GetScalar(), 2.0f);
  CompiledCode *form = string->GetCompiled();
  ASSERT_NE(form, nullptr) << "the first run makes the form";
  EXPECT_EQ(state.EvaluateCode(code).GetScalar(), 2.0f);
  EXPECT_EQ(string->GetCompiled(), form) << "a later run uses it";

  GameValue copy;
  copy.Duplicate(code);
  EXPECT_EQ(static_cast<const GameDataString *>(copy.GetData())->GetCompiled(), form) << "a copy shares it";

  static const UnaryOperatorEntry twice[] = {
      {GameScalar, "twice", [](GameState *, const GameValue &x) { return GameValue(2 * x.GetScalar()); }, GameScalar}};
  state.AddUnaryOperators(1, twice);
  EXPECT_NE(state.GetMeaning(), form->GetMeaning()) << "a table registered renews the meaning";
  EXPECT_EQ(state.EvaluateCode(code).GetScalar(), 2.0f);
  EXPECT_NE(string->GetCompiled(), form) << "the run makes a new form";

  state.SetCompiledCode(false);
  GameValue fresh{RString("1 + 1")};
  EXPECT_EQ(state.EvaluateCode(fresh).GetScalar(), 2.0f);
  EXPECT_EQ(static_cast<const GameDataString *>(fresh.GetData())->GetCompiled(), nullptr)
      << "with compiled code off the reader runs the text";
  state.EndContext();
}

TEST(CompiledCode, OnlyGlobalsNamedLikeOperatorsRenewTheMeaning)
{
  GameState state;
  uint64_t meaning = state.GetMeaning();
  state.VarSet("anything", GameValue(1.0f));
  state.VarSet("anything", GameValue(2.0f));
  EXPECT_EQ(state.GetMeaning(), meaning) << "an ordinary global means nothing to the reader";
  state.VarSet("floor", GameValue(1.0f));
  EXPECT_NE(state.GetMeaning(), meaning) << "a global named like an operator does";
  meaning = state.GetMeaning();
  state.VarDelete("floor");
  EXPECT_NE(state.GetMeaning(), meaning) << "and so does its removal";
}

TEST(CompiledCode, ChecksAndLocalDeclarationsAreLeftToTheReader)
{
  GameState state;
  GameVarSpace host;
  state.BeginContext(&host);
  GameValue code{RString("1 + 1")};
  state.GetContext()->_checking = true;
  state.EvaluateCode(code);
  state.GetContext()->_checking = false;
  EXPECT_EQ(static_cast<const GameDataString *>(code.GetData())->GetCompiled(), nullptr);
  state.EndContext();
}

TEST(CompiledCode, TextsWithMoreNamesOrConstantsThanAFormCountsAreLeftToTheReader)
{
  struct Case
  {
    const char *what;
    std::string text;
    bool formed;
  };
  // A statement per name or literal: 65535 of them still fit, one more does not.
  auto statements = [](const char *before, const char *after, int count) {
    std::string text = "_s = 0; ";
    for (int i = 0; i < count; ++i) text += std::string(before) + std::to_string(i) + after + "; ";
    return text + "_s";
  };
  const Case cases[] = {
      {"names that fit", statements("_n", " = 1", 65534), true},
      {"one name too many", statements("_n", " = 1", 65535), false},
      {"texts that fit", statements("_s = \"t", "\"", 65535), true},
      {"one text too many", statements("_s = \"t", "\"", 65536), false},
  };
  for (const Case &c : cases)
  {
    std::string answers[2];
    for (bool compiled : {true, false})
    {
      GameState state;
      GameVarSpace host;
      state.BeginContext(&host);
      state.SetCompiledCode(compiled);
      GameValue code{RString(c.text.c_str())};
      answers[compiled] = RunCode(state, c.text.c_str());
      state.EvaluateCode(code);
      bool formed = static_cast<const GameDataString *>(code.GetData())->GetCompiled() != nullptr;
      EXPECT_EQ(formed, compiled && c.formed) << c.what;
      state.EndContext();
    }
    EXPECT_EQ(answers[1], answers[0]) << c.what;
  }
}

TEST(CompiledCode, ALoopBodyWithoutLiteralsTakesAtMostFourTimesItsText)
{
  // The header, the operations, the names' hashes and texts: what every form pays is
  // small enough that loop bodies like these keep within four times their text (the
  // shortest ones pay the header above that).
  const char *texts[] = {
      " _s = _s + str (_i mod 10) ",
      " _d set [_i, (_i * 7) mod 101] ",
      " _s = _s + (_i mod 97) + floor (_i / 1000) ",
      " _ct set [_k, (_ct select _k) + 1] ",
  };
  GameState state;
  GameVarSpace host;
  state.BeginContext(&host);
  for (const char *text : texts)
  {
    GameValue code{RString(text)};
    state.EvaluateCode(code);
    state.SetError(EvalOK);
    const CompiledCode *form = static_cast<const GameDataString *>(code.GetData())->GetCompiled();
    ASSERT_NE(form, nullptr) << text;
    EXPECT_LE(form->GetSize(), 4 * std::strlen(text)) << text;
  }
  state.EndContext();
}

TEST(CompiledCode, ATextAppendedToItsOwnVariableGrowsInPlaceWhereNoOneElseSeesIt)
{
  struct Case
  {
    const char *what;
    const char *text;
    const char *expected;
  };
  const Case cases[] = {
      {"built by appends", "_s = \"\"; for \"_i\" from 1 to 40 do { _s = _s + str (_i mod 10) }; _s",
       "\"1234567890123456789012345678901234567890\""},
      {"a second variable keeps the old text", "_s = \"ab\"; _t = _s; for \"_i\" from 1 to 3 do { _s = _s + \"x\" }; [_s, _t]",
       "[\"abxxx\",\"ab\"]"},
      {"an array keeps the old text", "_s = \"ab\"; _a = [_s]; _s = _s + \"x\"; _s = _s + \"y\"; [_s, _a]",
       "[\"abxy\",[\"ab\"]]"},
      {"a text kept before each append", "_s = \"a\"; _k = []; for \"_i\" from 1 to 3 do { _k set [count _k, _s]; _s = _s + \"b\" }; [_s, _k]",
       "[\"abbb\",[\"a\",\"ab\",\"abb\"]]"},
      {"the text added to itself", "_s = \"ab\"; _s = _s + _s; _s = _s + _s; _s", "\"abababab\""},
      {"code with its form", "_c = \"_x = 1\"; call _c; _c = _c + \"; _x + 1\"; [call _c, _c]", "[2,\"_x = 1; _x + 1\"]"},
      {"the variable of an outer scope", "_s = \"a\"; call { _s = _s + \"b\"; _s = _s + \"c\" }; _s", "\"abc\""},
      {"a private variable of the same name", "_s = \"a\"; call { private \"_s\"; _s = \"q\"; _s = _s + \"b\" }; _s", "\"a\""},
      {"an assignment to another variable", "_s = \"a\"; _t = _s + \"b\"; _t = _t + \"c\"; [_s, _t]", "[\"a\",\"abc\"]"},
      {"more than the sum", "_s = \"a\"; _s = _s + \"b\" + \"c\"; _s = (_s + \"d\"); _s", "\"abcd\""},
      {"a number added", "_s = \"a\"; _s = _s + 1; _s", "\"a\""},
  };
  for (const Case &c : cases)
  {
    GameState state;
    GameVarSpace host;
    state.BeginContext(&host);
    std::string answer = RunCode(state, c.text);
    if (&c == &cases[0])
    {
      // The text grew in place: its block has room past its end.
      GameValue built;
      ASSERT_TRUE(host.VarGet("_s", built));
      EXPECT_GT(built.GetString().GetRef()->Size(), built.GetString().GetLength() + 1);
    }
    state.EndContext();
    if (std::string(c.what) == "a number added") EXPECT_NE(answer.substr(answer.find('|')), "|0") << c.what;
    else EXPECT_EQ(answer, std::string(c.expected) + "|0") << c.what;
    ExpectSameRuns(c.text, RunOptions(), c.what);
  }
}

TEST(CompiledCode, AppendingInPlaceKeepsToTheLimitAndToUnsharedTexts)
{
  GameValue value{RString("abc")};
  auto *text = const_cast<GameDataString *>(static_cast<const GameDataString *>(value.GetData()));
  EXPECT_FALSE(text->AppendInPlace("defg", 4, 6)) << "past the limit";
  EXPECT_STREQ(text->Value().Data(), "abc");
  EXPECT_TRUE(text->AppendInPlace("def", 3, 6));
  EXPECT_STREQ(text->Value().Data(), "abcdef");
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(text->AppendInPlace("x", 1, 1000));
  EXPECT_EQ(text->Value().GetLength(), 106);
  RString shared = text->Value();
  EXPECT_FALSE(text->AppendInPlace("y", 1, 1000)) << "the block has another holder";
  EXPECT_EQ(shared.GetLength(), 106);
  shared = RString();
  EXPECT_TRUE(text->AppendInPlace("y", 1, 1000));
  EXPECT_EQ(text->Value().GetLength(), 107);
  text->SetValue(RString("new"));
  EXPECT_TRUE(text->AppendInPlace("er", 2, 1000)) << "the length is measured again after a new text";
  EXPECT_STREQ(text->Value().Data(), "newer");
}

// Numbers meeting the operators the run does in place, from every kind of operand slot
// (a variable's, a constant, a handler's result, a number not made a value), errors
// among them; counters named with capitals and loops within loops of one counter name;
// assignments to read-only globals. Both paths must agree, and give these values.
TEST(CompiledCode, NumbersAndCountersRunAlikeThroughBothPathsWithTheirValues)
{
  const AlikeCase cases[] = {
      {"_a = 7; _b = -7; [_a mod 3, _b mod 3, _a mod -3, -6 mod 3, 7.5 mod 2, _a / 2, _a * _b, _a - _b, _a + 0.5]",
       "[1,-1,1,-0,1.5,3.5,-49,14,7.5]|0"},
      {"_a = 1; _b = 0; _c = _a / _b; _c", "<null>|6"},
      {"_a = 5; _b = 0; _a mod _b", "<null>|6"},
      {"_s = 0; for \"_I\" from 1 to 4 do { _s = _s + _i }; _s", "10|0"},
      {"_s = 0; for \"_i\" from 1 to 3 do { private \"_i\"; _i = 5; _s = _s + 1 }; _s", "1|0"},
      {"_s = 0; for \"_i\" from 1 to 3 do { for \"_i\" from 1 to 2 do { _s = _s + _i } }; _s", "9|0"},
      {"[1 < 2, 2 <= 2, 3 > 4, 4 >= 5, 1 == 1, 1 != 1]", "[true,true,false,false,true,false]|0"},
      {"_v = 3; _v = _v * 2 + (_v mod 2); _v", "7|0"},
      {"_v = 10; 100 - _v / 4", "97.5|0"},
      {"_v = 2; ((abs -_v) * (sqrt 16)) mod 3", "2|0"},
      {"_a = 1e30; [_a mod 7, _a mod 1e29, -_a mod 1e29]", "[1,0,-0]|0"},
      {"_z = -6; _f = -2.5; _h = 3e20; _n = sqrt -1; _s = 0; for \"_i\" from -3 to 3 do { _s = _s + (_i mod 2) }; [_z mod "
       "3, _f mod 2, _h mod 7, (_n mod 3) == (_n mod 3), -7 mod 4, _s, 16777215 mod 16777215, 1e10 mod 16777215]",
       "[-0,-0.5,2,false,-3,0,0,779860]|0"},
      // Whole numbers at the border of 32 bits, by a literal.
      {"_a = -2147483648; _b = 2147483520; _c = 2147483392; [_a mod 7, _b mod 7, -_b mod 7, (_b * 2) mod 7, _c mod 7, "
       "-_c mod 7, 2147483647 mod 16777215]",
       "[-2,0,-0,0,5,-5,128]|0"},
      {"_a = 1; _a == \"1\"", "<null>|1"},
      {"this = 5; this", "<null>|5"},
      {"_k = 0; while {_k < 5} do { _k = _k + 1; if (_k mod 2 == 0) then {_k = _k + 0.5} else {_k = _k * 1} }; _k",
       "5.5|0"},
  };
  for (const auto &c : cases)
  {
    RunOptions options;
    ExpectSameRuns(c.text, options, "numbers");
    options.debugger = false;
    ExpectSameRuns(c.text, options, "numbers (no debugger)");
    GameState state;
    GameVarSpace host;
    state.BeginContext(&host);
    EXPECT_EQ(RunCode(state, c.text), c.expected) << c.text;
    state.EndContext();
  }
}

// A local variable taken at once by the in-place operation after it: on the right of a
// binary one, or with a literal and its operation; the variable holding anything but a
// number, missing, zero under a division, assigned by the statement, changed by a loop's
// body, made in it. Both paths agree, with and without a debugger and cancelled, and give
// these values where given.
TEST(CompiledCode, LocalsMeetingInPlaceOperationsRunAlike)
{
  const AlikeCase valued[] = {
      {"_a = 7; _b = 2; [_a + _b, _a - _b, _a * _b, _a / _b, _a mod _b, _a < _b, _a > _b, _a <= _b, _a >= _b, "
       "_a == _b, _a != _b]",
       "[9,5,14,3.5,1,false,true,false,true,false,true]|0"},
      {"_v = 9; [_v + 1, _v - 1, _v * 2, _v / 2, _v mod 4, _v < 1, _v > 1, _v <= 9, _v >= 10, _v == 9, _v != 9]",
       "[10,8,18,4.5,1,false,true,true,false,true,false]|0"},
      {"_b = 2; _l = [3]; [(3 + 4) * _b, 10 - _b, (_l select 0) + _b, (sqrt 16) / _b, -_b mod 3]", "[14,8,5,2,-2]|0"},
      {"_a = 5; _z = 0; _a / _z", "<null>|6"},
      {"_a = 5; _z = -0; _a mod _z", "<null>|6"},
      {"_v = 4; _v = _v + 1; _v", "5|0"},
      {"_v = 4; _w = _v; _v = _v * 3; [_v, _w]", "[12,4]|0"},
      {"_v = 4; _v = 10 - _v; _v", "6|0"},
      {"_s = 0; for \"_i\" from 1 to 5 do { _s = _s + _i * 2 }; _s", "30|0"},
      {"_s = 0; for \"_i\" from 1 to 5 do { private \"_k\"; _k = _i mod 2; _s = _s + _k }; _s", "3|0"},
      {"_s = 0; for \"_i\" from 1 to 6 do { _i = _i + 1; _s = _s + _i }; _s", "12|0"},
      {"_v = 27; _k = 0; while {_v != 1} do { if (_v mod 2 == 0) then {_v = _v / 2} else {_v = 3 * _v + 1}; "
       "_k = _k + 1 }; _k",
       "111|0"},
  };
  ExpectAllAlikeAnswering(valued, "locals in place");
  const char *const texts[] = {
      "_a = 1; _s = \"x\"; _a + _s",
      "_a = 1; _s = \"x\"; [_s + _a, _s == _a, _a < _s]",
      "_a = [1]; _b = 2; [_a + _b, _b + _a]",
      "_a = 1; _a + _missing",
      "_a = 1; private \"_n\"; [_a + _n, _n + 1, _n < 2]",
      "_v = \"a\"; [_v + 1, _v == 1]",
      "_s = 0; _x = 1; for \"_i\" from 1 to 4 do { _s = _s + _x; if (_i == 2) then { _x = \"a\" } }; _s",
      "_s = 0; _x = 1; for \"_i\" from 1 to 4 do { _s = _s + _x; if (_i == 2) then { _x = nil } }; _s",
      "_s = 0; for \"_i\" from 1 to 4 do { _s = _s + (_i mod _i - 1) }; _s",
      "_s = 0; for \"_i\" from 1 to 3 do { for \"_j\" from 1 to 3 do { _s = _s + ((_i * _j) mod 7) } }; _s",
      "_z = 0; _s = 0; for \"_i\" from 1 to 3 do { _s = _s + 1 / _z }; _s",
  };
  for (const char *text : texts) ExpectSameRunsEveryWay(text, RunOptions(), "locals in place");
}

// A sum or difference that the statement assigns to the variable it read, taken with the
// assignment at once: the variable on either side or deeper, numbers shared with another
// variable or an operand, values that are not numbers, nil and missing variables, the
// variable changed by a call within the operand, loops, the statement ending the code.
// Both paths agree, with and without a debugger and cancelled, and give these values.
TEST(CompiledCode, SumsAssignedToTheVariableReadRunAlike)
{
  const AlikeCase valued[] = {
      {"_s = 1; _s = _s + (2 + 3); _s", "6|0"},
      {"_s = 10; _s = _s - (_s * 2); _s", "-10|0"},
      {"_s = 1; _s = _s + (_s + 1); _s", "3|0"},
      {"_s = 1; _s = 2 + (_s + 3); _s", "6|0"},
      {"_s = 1; _t = 5; _s = (_t - 1) - (_s + 1); _s", "2|0"},
      {"_s = 1; _t = _s; _s = _s + (2 + 3); [_s, _t]", "[6,1]|0"},
      {"_s = 1; _l = [_s]; _s = _s + (2 + 3); [_s, _l]", "[6,[1]]|0"},
      {"_s = 16777216; _s = _s + (0 + 1); _s", "1.67772e+07|0"},
      {"_s = 5; _s = _s - (1 + 1)", "<null>|0"},
      {"_s = \"a\"; _s = _s + (\"b\" + \"c\"); _s", "\"abc\"|0"},
      {"_s = [1]; _s = _s + ([2] + [3]); _s", "[1,2,3]|0"},
      {"_s = 1; _s = _s + ([2] call {_s = 10; _this select 0}); _s", "3|0"},
      {"_s = 0; for \"_i\" from 1 to 5 do { _s = _s + (_i * 2) }; _s", "30|0"},
      {"_s = 0; for \"_i\" from 1 to 5 do { _s = _s - ((_i * _i) mod 3) }; _s", "-4|0"},
      {"_s = 0; for \"_i\" from 1 to 3 do { for \"_j\" from 1 to 3 do { _s = _s + ((_i * _j) mod 7) } }; _s",
       "29|0"},
      {"_s = 7; _s = _s + floor (_s / 2); _s", "10|0"},
      {"_s = 7; _s = _s - -(_s * 2); _s", "21|0"},
      {"_s = 7; _t = _s; _s = _s + floor (_t / 2); [_s, _t]", "[10,7]|0"},
      {"_s = 0; for \"_i\" from 1 to 2000 do { _s = _s + (_i mod 97) + floor (_i / 1000) }; _s", "95952|0"},
      {"_z = 0; [floor -0.5, floor 2.5, -_z, -(-3), floor -(2.5), floor _z]", "[-1,2,-0,3,-3,0]|0"},
      {"_s = 1; _s = _s + floor ([2] select 0); _s", "3|0"},
      {"_t = 0; _s = 0; for \"_i\" from 1 to 4 do { _t = _s; _s = _s + (_i * 1) }; [_s, _t]", "[10,6]|0"},
  };
  ExpectAllAlikeAnswering(valued, "sums assigned");
  const char *const texts[] = {
      "_s = 1; _s = _s + (1 + \"x\"); _s",
      "_s = true; _s = _s + (1 + 1); _s",
      "_s = \"a\"; _s = _s - (1 + 1); _s",
      "private \"_s\"; _s = _s + (1 + 2); _s",
      "_zz = _zz + (1 + 2); _zz",
      "_s = 1; _s = _s + (1 / 0); _s",
      "_s = 0; _x = 1; for \"_i\" from 1 to 4 do { _s = _s + (_x * 1); if (_i == 2) then { _x = \"a\" } }; _s",
      "_s = 0; for \"_i\" from 1 to 4 do { _s = _s + (_i * 1); if (_i == 2) then { _s = nil } }; _s",
      "_s = 0; for \"_i\" from 1 to 4 do { _s = _s + (_i * 1); if (_i == 2) then { _s = [1] } }; _s",
      "_s = 1; _s = _s + floor \"x\"; _s",
      "_s = 1; _s = _s + floor _zz; _s",
      "private \"_n\"; _s = 1; _s = _s - -_n; _s",
      "_s = 1; _s = _s + -[1]; _s",
      "_s = true; _s = _s + floor 1.5; _s",
      "_s = 1; floor = 2; _s = _s + floor 1.5; _s",
  };
  for (const char *text : texts) ExpectSameRunsEveryWay(text, RunOptions(), "sums assigned");
}

// The same steps in a form of wide operations (a text too long for narrow ones).
TEST(CompiledCode, FusedStepsOfLongTextsRunAlike)
{
  const std::string pad = "_pad = \"" + std::string(5000, 'x') + "\"; ";
  const std::string texts[] = {
      pad + "_a = [1,2]; _i = 1; _a set [_i, (_a select _i) + 3]; _k = \"b\"; [[\"a\", \"b\"] find _k, _a, "
            "if (_i < 2) then {1} else {0}]",
      pad + "_a = [\"x\"]; _i = 0; _a set [_i, (_a select _i) + 3]; _a",
      pad + "_k = 2; [\"a\", 2] find _k",
      pad + "_s = 1; _t = _s; _s = _s + (2 + 3); _s = _s - (_s * 2); [_s, _t]",
      pad + "_s = 7; _s = _s + floor (_s / 2); _s = _s - -_s; _s",
      pad + "_s = 7; _s = _s + floor \"x\"; _s",
      pad + "_u = 5; [if (_u >= 5) then {_u} else {0}, if (_u != 5) then {1} else {_u + 1}]",
      pad + "_v = \"a\"; if (_v < 1) then {1} else {0}",
  };
  const char *const expected[] = {"[1,[1,5],1]|0", "<null>|1", "1|0",       "[-6,1]|0",
                                  "20|0",          "<null>|20", "[5,6]|0", "<null>|20"};
  for (size_t i = 0; i < std::size(texts); ++i)
    ExpectAlikeAnswering(texts[i].c_str(), expected[i], "fused steps of long texts");
}

// A local variable compared with a number literal for "if", taken at once: every
// comparison both ways, and variables that hold no number, are nil or missing, names
// that change meaning within the statement, called code and loops.
TEST(CompiledCode, LocalsComparedForIfRunAlike)
{
  const AlikeCase cases[] = {
      {"_n = 1; [if (_n < 2) then {1} else {0}, if (_n > 2) then {1} else {0}, if (_n <= 1) then {1} else {0}, "
       "if (_n >= 2) then {1} else {0}, if (_n == 1) then {1} else {0}, if (_n != 1) then {1} else {0}]",
       "[1,0,1,0,1,0]|0"},
      {"_n = sqrt -1; [if (_n < 2) then {1} else {0}, if (_n != 2) then {1} else {0}]", "[0,1]|0"},
      {"_n = \"x\"; if (_n < 2) then {1} else {0}", "<null>|20"},
      {"_n = true; if (_n == 1) then {1} else {0}", "<null>|20"},
      {"_n = [1]; if (_n != 1) then {1} else {0}", "<null>|20"},
      {"private \"_n\"; if (_n == 0) then {1} else {0}", "scalar bool array string nothing 0xe0ffffff|0"},
      {"if (_zz > 0) then {1} else {0}", "<null>|4"},
      {"_n = 3; _r = if (_n >= 3) then {_n}; _q = if (_n < 3) then {_n}; [_r, isNil \"_q\"]", "[3,true]|0"},
      {"_n = 3; if (_n > 2) exitWith {7}; 8", "7|0"},
      {"_n = 1; [registerTwice, if (_n < 2) then {twice 1} else {0}]", "[0,2]|0"},
      {"_fib = { private \"_n\"; _n = _this; if (_n < 2) then {_n} else { ((_n - 1) call _fib) + ((_n - 2) call _fib) } "
       "}; 10 call _fib",
       "55|0"},
      {"_c = 0; for \"_i\" from 1 to 6 do { if (_i >= 4) then { _c = _c + 1 } }; _c", "3|0"},
      {"_c = 0; for \"_i\" from 1 to 4 do { if (_i == 3) then { _i = \"x\" }; if (_i != 9) then { _c = _c + 1 } }; _c",
       "2|0"},
  };
  ExpectAllAlikeAnswering(cases, "locals compared for if", AddRegisterTwice);
}

// The blocks of "then", "else", "while" and a switch's chosen code run in the calling
// context where their forms call nothing that could tell: locals they make, errors shown
// with the block's text and position, exits of the calling block meanwhile, the stack's
// last contexts, and the near forms that must keep a context of their own (exits, scope
// names, calls, globals named like operators). Both paths must agree, with the debugger
// (which keeps every block in a context of its own) and without it.
TEST(CompiledCode, BlocksRunInTheCallingContextAlikeThroughBothPaths)
{
  const AlikeCase cases[] = {
      {"_v = 4; if (_v > 2) then {_v = _v / 2} else {_v = 0}; _v", "2|0"},
      {"_v = 1; _r = if true then {_n = 5; _v = _n + 1; _n}; [_r, _v, isNil \"_n\"]", "[5,6,true]|0"},
      {"_v = 1; _r = if true then {_v = 2; _v / 0}; [isNil \"_r\", _v]", "[true,2]|0"},
      {"if true then {_n = 1; _n / 0}; [isNil \"_n\", 5]", "[true,5]|0"},
      {"if true then {_zz + 1}; 5", "5|0"},
      {"if true then {_a = (1 + 2}; 3", "3|0"},
      {"if true then {this = 1}; 2", "2|0"},
      {"_x = 0; call {_x = (if true exitWith {1}) + (if true then {_q = 2; _q + 1}); 9}; _x", "4|0"},
      {"_i = 0; while {_i < 5} do {_i = _i + 1}; _i", "5|0"},
      {"_i = 0; while {_i < 5} do {_i = _i + 1; _i / 0}; _i", "1|0"},
      {"_i = 0; while {_i + 1} do {_i = 1}; _i", "<null>|20"},
      {"_i = 0; while {(_i / 0) < 1} do {_i = 1}; _i", "0|0"},
      {"_i = 0; while {_t = _i; _i = _i + 1; _t < 3} do {}; [_i, isNil \"_t\"]", "[4,true]|0"},
      {"_i = 0; while {true} do {_i = _i + 1}; _i", "<null>|1"},
      {"if true then {gv = 5}; gv", "5|0"},
      {"if true then {count = 3}; count", "3|0"},
      {"_r = switch (2) do {case 1: {0}; case 2: {_k = 9; _k * 2}}; [_r, isNil \"_k\"]", "[18,true]|0"},
      {"_s = \"a\"; if true then {_s = _s + \"b\"}; _s", "\"ab\"|0"},
      {"_a = [1,2,3]; if true then {_a set [1, 7]; _a select 1}", "7|0"},
      {"_a = [1]; if true then {_a select 5}; 1", "1|0"},
      {"[if true then {}, if true then {;}, if false then {1} else {}]", "[<null>,<null>,<null>]|0"},
      {"[4,5] call {if true then {_this select 1}}", "5|0"},
      {"private \"_p\"; if true then {_p = 3}; _p", "3|0"},
      {"if true then {_n = 1}; if true then {_n = _n + 1}; isNil \"_n\"", "true|0"},
      {"_f = {if (_this > 0) then {(_this - 1) call _f} else {_this + 1}}; [29 call _f, 30 call _f]", "[1,1]|0"},
      {"_f = {if (_this > 0) then {(_this - 1) call _f} else {_this + 1}}; 31 call _f", "<null>|31"},
      {"_f = {if (_this > 0) then {(_this - 1) call _f} else {_this + 1}}; [31 call _f, 32 call _f]", "<null>|31"},
      {"_s = 0; for \"_i\" from 1 to 3 do { if true then { private \"_i\"; _i = 10 }; _s = _s + _i }; _s", "6|0"},
      {"_s = 0; scopeName \"top\"; while {_s < 3} do { _s = _s + 1; if (_s == 2) then { breakOut \"top\" } }; _s",
       "<null>|0"},
      {"_r = try { if true then { throw 5 }; 1 } catch { _exception + 1 }; _r", "6|0"},
      {"_v = 6; _k = 0; while {_v != 1} do { if (_v mod 2 == 0) then {_v = _v / 2} else {_v = 3 * _v + 1}; _k = _k + "
       "1 }; _k",
       "8|0"},
      {"_r = if true then {if true then {_a / 0}; 5}; _r", "5|0"},
      {"_r = if true then { _n = 2; 1 + (if (_n > 1) then {_m = 3; [1] select _m} else {0}) }; [isNil \"_r\", "
       "isNil \"_n\"]",
       "[true,true]|0"},
      {"_r = if true then { _n = 2; if true then {_n = _n + 1}; _n }; _r", "3|0"},
      {"_f = {if (_this > 0) then {(_this - 1) call _f} else {if true then {if true then {_this + 1}}}}; [28 call _f, "
       "29 call _f]",
       "[1,1]|0"},
      {"_f = {if (_this > 0) then {(_this - 1) call _f} else {if true then {if true then {_this + 1}}}}; 30 call _f",
       "<null>|31"},
      {"_f = {if (_this > 0) then {(_this - 1) call _f} else {if true then {if true then {_this + 1}}}}; 31 call _f",
       "<null>|31"},
      {"_f = {if (_this > 0) then {(_this - 1) call _f} else {if true then {if true then {_this + 1} else {2}}}}; "
       "[29 call _f, 30 call _f, 31 call _f]",
       "<null>|31"},
      {"_c = {_x}; _x = 1; if true then {if true then _c}", "1|0"},
      {"if true then {if true exitWith {1}; 2}", "1|0"},
      {"_f = {if (_this > 0) then {(_this - 1) call _f} else {_k = 0; while {_k < 2} do {_k = _k + 1}; _k}}; [28 "
       "call _f, 29 call _f]",
       "[2,2]|0"},
      {"_f = {if (_this > 0) then {(_this - 1) call _f} else {_k = 0; while {_k < 2} do {_k = _k + 1}; _k}}; 30 call _f",
       "<null>|31"},
      {"_f = {if (_this > 0) then {(_this - 1) call _f} else {_k = 0; while {_k < 2} do {_k = _k + 1}; _k}}; 31 call _f",
       "<null>|31"},
      {"_f = {if (_this > 0) then {(_this - 1) call _f} else {_k = 0; while {_k < 2} do {if true then {_k = _k + "
       "1}}; _k}}; [29 call _f, 30 call _f]",
       "<null>|31"},
      {"_k = 0; _n = 0; while {_k < 3} do {_k = _k + 1; if (_k == 2) then {_n = _n + 10} else {_m = 1}}; [_k, _n, isNil "
       "\"_m\"]",
       "[3,10,true]|0"},
      {"_k = 0; while {_k < 3} do {_k = _k + 1; if (_k == 2) then {[] select 4}}; _k", "3|0"},
      {"_k = 0; while {_k = _k + 1; _k < 3} do {}; _k", "3|0"},
  };
  ExpectAllAlikeAnswering(cases, "blocks");
}

// Blocks of "then" and "else" taken straight from the run that meets them: literal blocks
// and blocks held by variables (one that drops its own variable while it runs), a private
// name inside, exitWith and breakOut inside, errors at their positions in nested blocks,
// nesting deeper than the literals a form reads ahead, a text that grows between two runs,
// a meaning that changes between two runs of the same block. Both paths must agree, with
// the debugger and without it, and give these values.
TEST(CompiledCode, BlocksOfThenAndElseRunAlikeThroughBothPaths)
{
  const AlikeCase cases[] = {
      {"_a = {_v = 1; 2}; _b = {3}; _v = 0; _r = if true then _a else _b; [_r, _v]", "[2,1]|0"},
      {"_a = {_v = 1; 2}; _b = {_v = 4; 3}; _v = 0; _r = if false then _a else _b; [_r, _v]", "[3,4]|0"},
      {"_a = {_a = nil; 7}; [if true then _a, isNil \"_a\"]", "[7,true]|0"},
      {"_a = {_a = 0; 8}; _r = if false then {1} else _a; [_r, _a]", "[8,0]|0"},
      {"_c = {_n = 4; _n * 2}; _r = if true then _c; [_r, isNil \"_n\"]", "[8,true]|0"},
      {"_s = 1; _r = if (_s > 0) then { private \"_s\"; _s = 5; _s } else {0}; [_r, _s]", "[5,1]|0"},
      {"_s = 1; _r = if (_s < 0) then {0} else { private [\"_s\", \"_t\"]; _s = 6; _t = _s; _t }; [_r, _s]", "[6,1]|0"},
      {"_r = call { if true then { if true exitWith {3}; 4 } else {5}; 6 }; _r", "6|0"},
      {"_r = call { if false then {5} else { if true exitWith {3}; 4 }; 6 }; _r", "6|0"},
      {"scopeName \"top\"; _k = 0; while {_k < 5} do { _k = _k + 1; if (_k < 3) then {} else { breakOut \"top\" } }; _k",
       "<null>|0"},
      {"_r = if true then { _x = 1; if (_x > 0) then { _x = 2; [] select 3 } else { 0 } }; _r", "<null>|0"},
      {"_r = if true then { _x = 1; if (_x > 0) then { 1 } else { _x / 0 }; if (_x < 0) then {0} else {_x / 0} }; _r",
       "<null>|0"},
      {"if true then {if true then {if true then {if true then {if true then {if true then {if true then {if true then "
       "{if true then {if true then {if true then {_q = 1; [] select 9; 7}}}}}}}}}}}",
       "<null>|0"},
      {"_n = 0; if true then {if true then {if true then {if true then {if true then {if true then {if true then {if "
       "true then {if true then {if true then {if true then {_n = _n + 1} else {0}} else {0}} else {0}}}}}}}}}}; _n",
       "<null>|18"},
      {"_r = if true then { _n = 1; if (_n == 1) then { _m = 2; _n + _m } else { 0 } } else { -1 }; [_r, isNil "
       "\"_n\", isNil \"_m\"]",
       "[3,true,true]|0"},
      {"_t = \"_v = _v + 1\"; _v = 0; if true then _t; _t = _t + \"; _v = _v * 10\"; if true then _t; _v", "20|0"},
      {"_c = {_v + 1}; _v = 1; _a = if true then _c; count = 3; _b = if true then _c; [_a, _b, count]", "[2,2,3]|0"},
      {"_c = {_v + 1}; _v = 1; _a = if true then _c else {0}; if false then {1} else {count = 2}; _b = if true then "
       "_c else {0}; [_a, _b, count]",
       "[2,2,2]|0"},
      {"_c = {_i = _i + 1}; _i = 0; while {_i < 3} do {if true then _c}; _i", "3|0"},
      {"_c = {_i = _i + 1}; _d = {_i = _i + 2}; _i = 0; while {_i < 9} do {if (_i mod 2 == 0) then _c else _d}; _i",
       "9|0"},
      {"_v = 2; if (_v > 1) then {_v = _v / 0} else {_v = 0}; if (_v > 1) then {_w = 1; _v = 3} else {_v = 0}; [_v, "
       "isNil \"_w\"]",
       "[3,true]|0"},
      {"_v = 2; _r = if true then {_v = _v + 1; _v} else {0} + 10; [_r, _v]", "<null>|1"},
      {"_r = [if true then {1} else {2}, if false then {1} else {2}, if true then {3}, if false then {4}]; _r", "[1,2,3,<null>]|0"},
      {"_r = if true then {if true then {_u = 1; _u} else {2}} else {3}; [_r, isNil \"_u\"]", "[1,true]|0"},
      {"_i = 0; while {_i = _i + 1; if (_i < 3)} do {}; _i", "<null>|20"},
      {"_i = 0; while {_i = _i + 1; if (_i < 3) then {true}} do {}; _i", "3|0"},
      {"_i = 0; while {_i = _i + 1; if (_i < 3) then {true} else {false}} do {}; _i", "3|0"},
  };
  ExpectAllAlikeAnswering(cases, "then and else");
  // What names mean changes between the blocks and within them (registerTwice adds an
  // operator): a block's form made before is not taken.
  const AlikeCase changing[] = {
      {"_a = if true then {registerTwice; 1}; _b = if true then {twice 3} else {0}; [_a, _b]", "[1,6]|0"},
      {"_b = if true then {registerTwice; if true then {twice 3} else {0}} else {0}; _b", "6|0"},
      {"_c = {(twice 2) + 1}; _a = if false then {0} else {registerTwice; 5}; _b = if true then _c; [_a, _b]", "[5,5]|0"},
      {"_c = {1}; _a = if true then _c; _r = []; for \"_i\" from 0 to 1 do {_r set [_i, if (_i == 0) then "
       "{registerTwice} else {twice 4}]}; [_a, _r]",
       "[1,[0,8]]|0"},
  };
  ExpectAllAlikeAnswering(changing, "then and else, meaning", AddRegisterTwice);
}

// Calls: locals made on some calls and not on others, in different orders and past the
// variables a scope keeps in place; errors in called code; recursion up to the stack's
// last context; a thrown value leaving a call; an argument handed over to `_this`; code
// that drops the variable it came from while it runs; names of outer scopes hidden by a
// later private. Both paths must agree, with the debugger and without it, and give these
// values.
TEST(CompiledCode, CallsRunAlikeThroughBothPathsWithTheirValues)
{
  const AlikeCase cases[] = {
      {"_f = {private (_this select 0); _x = _this select 1; _y = _x + 1; [_x, _y]}; [[\"_y\", 1] call _f, [\"_x\", 5] call _f, [\"_z\", 7] call _f, [\"_y\", 2] call _f]",
       "[[1,2],[5,6],[7,8],[2,3]]|0"},
      {"_p = 1; _q = 1; _g = {private _this; _q = 5; _p = 5; 0}; [\"_p\", \"_q\"] call _g; [\"_q\", \"_p\"] call _g; "
       "[_p, _q]",
       "[1,1]|0"},
      {"_f = {_a1 = 1; _a2 = 2; _a3 = 3; _a4 = 4; _a5 = 5; _a6 = 6; _a7 = 7; _a8 = 8; _a9 = 9; _a10 = _this; _a1 + _a9 + _a10}; [1 call _f, 2 call _f, 3 call _f]",
       "[11,12,13]|0"},
      {"_f = {if (_this > 1) then {_t = _this}; if (_this > 2) exitWith {_this * 10}; _u = _this; _u + 1}; [1 call _f, 2 call _f, 3 call _f, 1 call _f]",
       "[2,3,30,2]|0"},
      {"_f = {_this / 0}; _r = 4 call _f; [isNil \"_r\", 1]",
       "[true,1]|0"},
      {"_f = {if (_this > 0) then {(_this - 1) call _f} else {[1] select 3}}; _r = 5 call _f; [isNil \"_r\", 2]",
       "[true,2]|0"},
      {"_f = {if (_this > 0) then {_k = (_this - 1) call _f; _k} else {_zz + 1}}; _r = [3 call _f, 1]; _r",
       "[<null>,1]|0"},
      {"_f = {private \"_n\"; _n = _this; if (_n > 0) then {(_n - 1) call _f} else {_n}}; [29 call _f, 30 call _f]",
       "[0,0]|0"},
      {"_f = {private \"_n\"; _n = _this; if (_n > 0) then {(_n - 1) call _f} else {_n}}; 31 call _f",
       "<null>|31"},
      {"_f = {private \"_n\"; _n = _this; if (_n > 0) then {(_n - 1) call _f} else {_n}}; 32 call _f",
       "<null>|31"},
      {"_f = {private \"_n\"; _n = _this; if (_n < 2) then {_n} else {((_n - 1) call _f) + ((_n - 2) call _f)}}; [10 call _f, 1 call _f]",
       "[55,1]|0"},
      // The argument taken into a private as the first two statements: alone, with the
      // name written otherwise, read from code called within, past an outer variable of
      // the name, and followed by a change of `_this`.
      {"_n = 3; _f = {private \"_n\"; _n = _this}; [1 call _f, _n, isNil {2 call _f}]",
       "[<null>,3,true]|0"},
      {"_n = 3; _f = {private \"_N\"; _n = _this; _n = _n + 1; [_n, call {_n * 2}, _this]}; [1 call _f, 2 call _f, _n]",
       "[[2,4,1],[3,6,2],3]|0"},
      {"_f = { private \"_n\" ; _n = _this ; _this = 9; [_n, _this, _n call {_this}]}; [1 call _f, 2 call _f]",
       "[[1,9,1],[2,9,2]]|0"},
      {"_f = {if (_this == 2) then {throw _this}; _this}; _r = []; {_r set [count _r, try { _x call _f } catch { _exception * 10 }]} forEach [1,2,3]; _r",
       "[1,20,3]|0"},
      {"_f = {_s = \"ab\"; _s = _s + _this; _s}; [\"c\" call _f, \"d\" call _f]",
       "[\"abc\",\"abd\"]|0"},
      {"_a = 1; _f = {_b = _a; _b = _b + _this; [_a, _b]}; [1 call _f, 2 call _f, _a]",
       "[[1,2],[1,3],1]|0"},
      {"_v = [1]; _f = {_this set [0, 5]; _this}; _w = _v call _f; [_v, _w]",
       "[[5],[5]]|0"},
      {"_v = 3; _f = {_this + 1}; [_v call _f, _v, 7 call _f]",
       "[4,3,8]|0"},
      {"_f = {_f = 0; _this}; [3 call _f, _f]",
       "[3,0]|0"},
      {"_x = 1; _g = {_x}; _f = {_a = call _g; private \"_x\"; _x = 2; [_a, call _g]}; [call _f, call _f, call _g]",
       "[[1,2],[1,2],1]|0"},
      {"_x = 1; _g = {_x}; _f = {private \"_x\"; _x = _this; call _g}; [5 call _f, call _g, 6 call _f]",
       "[5,1,6]|0"},
      {"_f = {_this}; [\"t\" call _f, [1,2] call _f, call {_this}]",
       "[\"t\",[1,2],<null>]|0"},
      // A called code's `_this` hides its caller's, whatever the argument and however deep.
      {"1 call {[0 call {_this}, _this, \"s\" call {_this}, [2] call {_this}, _this]}",
       "[0,1,\"s\",[2],1]|0"},
      {"1 call {call {[_this, 0 call {_this}, (_this + 1) call {call {_this}}]}}",
       "[1,0,2]|0"},
      {"_f = {if (_this > 0) then {[_this, (_this - 1) call _f]} else {[_this]}}; 3 call _f",
       "[3,[2,[1,[0]]]]|0"},
      {"_f = {[_this, call {_this}]}; 4 call _f",
       "[4,4]|0"},
      {"_c = 0; _f = {_c = _c + _this; _c}; [1 call _f, 2 call _f, _c]",
       "[1,3,3]|0"},
      {"_f = {scopeName \"s\"; _this}; [1 call _f, 2 call _f]",
       "[1,2]|0"},
      {"_f = {_q = _this; _g = {_q * 2}; call _g}; [2 call _f, 3 call _f]",
       "[4,6]|0"},
      {"_f = {private [\"_a\", \"_b\"]; _a = _this; _b = _a * 2; _b}; _g = {private [\"_b\", \"_a\"]; _b = _this; _a = _b + 1; _a}; [1 call _f, 1 call _g, 2 call _f, 2 call _g]",
       "[2,2,4,3]|0"},
      // Recursion through a block of its own at every level, to the stack's limit and past it.
      {"_f = {if (_this > 0) then {private \"_m\"; _m = _this - 1; _m call _f} else {7}}; [14 call _f, 15 call _f]",
       "[7,7]|0"},
      {"_f = {if (_this > 0) then {private \"_m\"; _m = _this - 1; _m call _f} else {7}}; _r = 40 call _f; [isNil \"_r\", 3]",
       "<null>|31"},
      {"_f = {call _f}; call _f", "<null>|31"},
      {"_k = 0; _f = {_k = _k + 1; if (_k < 100) then {call _f}; _k}; [call _f, _k]", "<null>|31"},
      // A private after a read of the outer name, from a call deep in others.
      {"_x = 1; _f = {if (_this > 0) then {(_this - 1) call _f} else {_a = _x; private \"_x\"; _x = 9; [_a, _x, _x call {_x + _this}]}}; [3 call _f, _x, 0 call _f]",
       "[[1,9,18],1,[1,9,18]]|0"},
      {"_x = 1; _g = {_x}; _f = {_a = [call _g, _this call {call _g}]; private \"_x\"; _x = _this; _a + [call _g]}; [4 call _f, 5 call _f, call _g]",
       "[[1,1,4],[1,1,5],1]|0"},
      // Code that drops or replaces the variable that holds it while it runs.
      {"_f = {_f = {_this * 2}; (_this + 1) call _f}; [3 call _f, 3 call _f]", "[8,6]|0"},
      {"_f = {_f = nil; [_this, isNil \"_f\"]}; [1 call _f, isNil \"_f\"]", "[[1,true],true]|0"},
      {"_h = {_h = 0; private \"_n\"; _n = _this; if (_n > 0) then {_n * 2} else {-1}}; _h2 = _h; [3 call _h, 4 call _h2, _h]",
       "[6,8,0]|0"},
      // Errors inside calls, at their positions, through blocks of their own.
      {"_f = {if (_this > 0) then {(_this - 1) call _f} else {_this + \"a\"}}; _r = 3 call _f; [isNil \"_r\", 4]",
       "[true,4]|0"},
      {"_f = {private \"_n\"; _n = _this; _n + _undefined}; _r = 2 call _f; [isNil \"_r\", 5]",
       "[true,5]|0"},
      {"_f = {if (_this > 1) then {((_this - 1) call _f) + ((_this - 2) call _f)} else {[_this] select 2}}; _r = 4 call _f; [isNil \"_r\", 6]",
       "[true,6]|0"},
      // Numbers of every origin given to a call: the called code's changes of _this stay
      // its own.
      {"_a = [5]; _v = 7; _f = {_this = _this + 1; _this}; [(_a select 0) call _f, _a, 2.5 call _f, _v call _f, _v, (-_v) call _f]",
       "[6,[5],3.5,8,7,-6]|0"},
      {"_f = {_this}; _r = 0; for \"_i\" from 1 to 3 do {_r = _r + (_i call _f) + ((_i * 2) call _f)}; [_r, 1e9 call _f]",
       "[18,1e+09]|0"},
      // Values thrown through calls.
      {"_f = {if (_this > 2) then {throw [_this, \"deep\"]}; (_this + 1) call _f}; try {0 call _f} catch {_exception}",
       "[3,\"deep\"]|0"},
      {"_f = {private \"_n\"; _n = _this; try {if (_n == 3) then {throw _n}; if (_n < 5) then {(_n + 1) call _f} else {_n}} catch {_exception * 100}}; [0 call _f, 4 call _f]",
       "[300,5]|0"},
      {"_f = {throw _this}; _r = [try {7 call _f} catch {_exception + 1}, try {call {8 call _f}} catch {_exception + 2}]; _r",
       "[8,10]|0"},
  };
  ExpectAllAlikeAnswering(cases, "calls");
}

// Blocks of "then" and "else" that call code: variables made in them before and after a
// call, a value thrown through them, a break to a named scope from code they call (the
// calling scope named or not, the block's own statements after it), a leave flag set
// earlier in the same statement, what names mean changed by a call before a new local,
// errors after a call, privates and `_this` of the called code, nested blocks.
TEST(CompiledCode, BlocksThatCallRunAlikeThroughBothPathsWithTheirValues)
{
  const AlikeCase cases[] = {
      {"_f = {_this * 2}; _r = if false then {0} else { _a = 1 call _f; _b = _a + 1; [_a, _b] }; [_r, isNil \"_a\", "
       "isNil \"_b\"]",
       "[[2,3],true,true]|0"},
      {"_r = if false then {0} else { _m = 4; 1 call {_m + _this} }; [_r, isNil \"_m\"]", "[5,true]|0"},
      {"_r = if true then { 1 call {_m = 3}; _m = 4; 2 call {[_m, _this]} } else {0}; [_r, isNil \"_m\"]",
       "[[4,2],true]|0"},
      {"_c = 0; if false then {} else { 1 call {_c = _c + _this}; 2 call {_c = _c + _this} }; _c", "3|0"},
      {"_x = 1; _r = if false then {0} else { [_x call {private \"_x\"; _x = 5; _x}, _x] }; [_r, _x]", "[[5,1],1]|0"},
      {"5 call { if false then {0} else { [_this, (_this + 1) call {_this}, call {_this}] } }", "[5,6,5]|0"},
      {"_r = if false then {} else { if false then {} else { _z = 1 call {_this}; _z }; [isNil \"_z\"] }; [_r, isNil "
       "\"_z\"]",
       "[[true],true]|0"},
      {"_r = if false then {0} else { 1 call {_this}; _u = nil; [isNil \"_u\"] }; _r", "[true]|0"},
      {"_f = {throw _this}; _v = 0; _r = try { if false then {} else { 3 call _f; _v = 1 }; _v = 2 } catch { "
       "_exception + _v }; [_r, _v]",
       "[3,0]|0"},
      {"_f = {if (_this > 1) then {throw _this}; _this}; _v = 0; _r = try { if true then { _w = 1 call _f; _v = _w; "
       "2 call _f; _v = 9 } else {} } catch { _exception * 10 + _v }; [_r, _v]",
       "[21,1]|0"},
      {"scopeName \"top\"; _g = {breakOut \"top\"}; _k = 0; if false then {} else { call _g; _k = 1 }; _k = _k + 10; _k",
       "<null>|0"},
      {"_r = call { scopeName \"outer\"; _v = 0; _h = {breakOut \"outer\"}; call { if false then {} else { call _h; "
       "_v = 5 }; _v = _v + 1 }; _v = _v + 100; _v }; _r",
       "<null>|0"},
      {"_r = call { _v = 0; _h = {breakTo \"outer\"}; call { scopeName \"outer\"; if false then {} else { call _h; "
       "_v = 5 }; _v = _v + 1 }; _v = _v + 100; _v }; _r",
       "101|0"},
      {"_r = call { scopeName \"in\"; _v = 0; call { if false then {} else { call {breakOut \"in\"}; _v = 5 }; _v = "
       "_v + 1 }; _v = _v + 100; _v }; _r",
       "<null>|0"},
      {"_r = call { _v = 0; [if true exitWith {1}, if false then {0} else { 0 call {0}; _v = 1; _v = _v + 1 }]; 9 }; _r",
       "[1,<null>]|0"},
      {"_r = call { _v = 0; _q = [if true exitWith {1}, if false then {0} else { 0 call {0}; _v = 1; _v = _v + 1 }]; "
       "9 }; _r",
       "<null>|0"},
      {"_r = if false then {0} else { _a = 1 call {_this}; _a / 0 }; [isNil \"_r\", 1]", "[true,1]|0"},
      {"_r = if false then {0} else { 1 call {_this / 0}; 7 }; _r", "7|0"},
      {"_f = {if (_this > 0) then {_k = _this; ((_this - 1) call _f) + _k} else {_zz + 1}}; _r = 3 call _f; [isNil "
       "\"_r\", 2]",
       "[true,2]|0"},
      {"_f = {if (_this < 1) then {0} else { _d = _this; (_this - 1) call _f; _d }}; [40 call _f, 20 call _f]",
       "<null>|31"},
      {"_f = {if (_this < 1) then {0} else { _d = _this; ((_this - 1) call _f) + _d }}; [10 call _f, 20 call _f]",
       "[10,20]|0"},
      {"_f = {if (_this < 1) then {\"e\"} else { _k = (_this - 1) call _f; _k + \"x\" }}; [0 call _f, 2 call _f, "
       "isNil \"_k\"]",
       "[\"e\",\"exx\",true]|0"},
      {"_f = {if (_this < 1) then {[]} else { [(_this - 1) call _f] }}; 2 call _f", "[[[]]]|0"},
      {"_f = {if (_this < 1) then {0} else { ((_this - 1) call _f) + \"a\" }}; _r = 2 call _f; [isNil \"_r\", 3]",
       "[true,3]|0"},
  };
  ExpectAllAlikeAnswering(cases, "blocks that call");
  // What names mean changes in code a block calls, before the block makes a local.
  const AlikeCase changing[] = {
      {"_r = if false then {0} else { call {registerTwice}; _q = twice 3; _q }; [_r, isNil \"_q\"]", "[6,true]|0"},
      {"_r = if false then {0} else { _p = 1; call {registerTwice}; _q = twice _p; [_p, _q] }; [_r, isNil \"_p\"]",
       "[[1,2],true]|0"},
      {"_r = if false then {0} else { _p = call {registerTwice; 3}; twice _p }; [_r, isNil \"_p\"]", "[6,true]|0"},
      // The block's form made before the change, which a call within it makes: the rest of
      // the block, handed to the reader, makes its locals in a scope of the block's own.
      {"_k = 0; _g = {_k = _k + 1; if (_k == 2) then {registerTwice}}; _b = {if false then {0} else { call _g; _q = "
       "5; _q }; isNil \"_q\"}; [call _b, call _b, call _b]",
       "[true,true,true]|0"},
      {"_k = 0; _g = {_k = _k + 1; if (_k == 2) then {registerTwice}; _k}; _b = {if false then {0} else { _t = [call "
       "_g, 1]; _q = 5; _q }; [isNil \"_q\", isNil \"_t\"]}; [call _b, call _b, call _b]",
       "[[true,true],[true,true],[true,true]]|0"},
  };
  ExpectAllAlikeAnswering(changing, "blocks that call, meaning", AddRegisterTwice);
}

// A call with a number gives `_this` the number in the value its place kept from the last
// call: the kept values count nowhere, the values' count ends where it began, and what the
// calls give is what new values would give.
TEST(CompiledCode, NumbersKeptForTheNextCallCountNowhere)
{
  int64_t before = ValueMemory::Held();
  {
    GameState state;
    GameVarSpace host;
    state.BeginContext(&host);
    EXPECT_EQ(RunCode(state, "_f = {_this}; _r = []; for \"_i\" from 1 to 40 do {_r set [count _r, (_i + 0.5) call _f]}; "
                             "[count _r, _r select 0, _r select 39]"),
              "[40,1.5,40.5]|0");
    EXPECT_EQ(RunCode(state, "_g = {_this = _this + 1; _this}; [2 call _g, 2 call _g, (2 call _g) + (3 call _g)]"),
              "[3,3,7]|0");
    state.EndContext();
  }
  EXPECT_EQ(ValueMemory::Held(), before);
}

// A private declared where the scope's last use kept a number puts the number aside for
// the next number assigned: what each call gives stays its own (results held past the
// call, the variable handed out, changed, shared or given another kind), the values'
// count ends where it began, and both paths agree with the debugger and without it.
TEST(CompiledCode, NumbersPutAsideByPrivatesCountNowhereAndStayTheirOwn)
{
  const AlikeCase cases[] = {
      {"_f = {private \"_n\"; _n = _this; _n + 0}; _r = []; for \"_i\" from 1 to 4 do {_r set [count _r, _i call _f]}; _r",
       "[1,2,3,4]|0"},
      {"_f = {private \"_n\"; _n = _this; _n}; _r = []; for \"_i\" from 1 to 4 do {_r set [count _r, _i call _f]}; _r",
       "[1,2,3,4]|0"},
      {"_f = {private [\"_a\", \"_b\"]; _a = _this; _b = _a; _b = _b + 1; [_a, _b]}; [1 call _f, 5 call _f, 2 call _f]",
       "[[1,2],[5,6],[2,3]]|0"},
      {"_f = {private \"_n\"; _n = _this; _n = str _n; _n}; _g = {private \"_n\"; _n = _this; _n * 2}; "
       "[1 call _f, 2 call _g, 3 call _f, 4 call _g]",
       "[\"1\",4,\"3\",8]|0"},
      {"_v = 6; _f = {private \"_n\"; _n = _v; _v = _v + 1; _n + _this}; [0 call _f, 0 call _f, _v]", "[6,7,8]|0"},
      {"_f = {private \"_n\"; _n = _this; if (_n > 0) then {[_n, (_n - 1) call _f]} else {[_n]}}; [2 call _f, 1 call _f]",
       "[[2,[1,[0]]],[1,[0]]]|0"},
      {"_f = {private \"_n\"; _n = _this; if (_n > 1) then {((_n - 1) call _f) + ((_n - 2) call _f)} else {_n + 0}}; "
       "[12 call _f, 3 call _f]",
       "[144,2]|0"},
      {"_f = {private \"_n\"; _n = _this; private \"_m\"; _m = _n + 1; _m + _undefined}; _r = [2 call _f, 3 call _f]; "
       "[isNil \"_r\", 1]",
       "[false,1]|0"},
      {"_f = {private \"_n\"; _n = _this; if (_n > 2) exitWith {_n * 10}; _n + 0}; [1 call _f, 3 call _f, 2 call _f]",
       "[1,30,2]|0"},
  };
  ExpectAllAlikeCountedBack(cases, "numbers put aside");
}

// A number that a called code or a block of its own ends with goes to the caller as it
// is: whatever its origin (a variable of the ended scope, `_this`, a literal, a sum, a
// block's own value), what the caller does with it afterwards (keep it, change it in
// place, hand it on, store it) is what a value of its own would give, the values' count
// ends where it began, and the errors and exits on the way stay where they were.
TEST(CompiledCode, NumbersThatCallsAndBlocksEndWithRunAlike)
{
  const AlikeCase cases[] = {
      {"_f = {private \"_n\"; _n = _this; _n}; _a = 1 call _f; _b = 2 call _f; _a = _a + 10; [_a, _b, 3 call _f]",
       "[11,2,3]|0"},
      {"_f = {_this}; _g = {1.5}; _h = {_this * 2}; [4 call _f, call _g, 3 call _h, (2 call _h) + (1 call _f)]",
       "[4,1.5,6,5]|0"},
      {"_f = {if (_this > 0) then {_this - 1} else {(_this + 5) call {_this + 0.25}}}; [3 call _f, 0 call _f, -1 call _f]",
       "[2,5.25,4.25]|0"},
      {"_f = {private \"_n\"; _n = _this; if (_n < 2) then {_n} else {((_n - 1) call _f) + ((_n - 2) call _f)}}; "
       "_r = []; for \"_i\" from 0 to 8 do {_r set [count _r, _i call _f]}; _r",
       "[0,1,1,2,3,5,8,13,21]|0"},
      {"_v = []; _f = {_v = _v + [_this]; _this}; _x = (2 call _f) + (3 call _f); [_x, _v]", "[5,[2,3]]|0"},
      {"_f = {if (_this > 1) exitWith {_this * 100}; 7}; [1 call _f, 2 call _f]", "[7,200]|0"},
      {"_f = {_this; 9}; _g = {8; _this}; [1 call _f, 2 call _g, call {private \"_q\"; _q = 4; _q}]", "[9,2,4]|0"},
      {"_f = {if (_this > 0) then {((_this - 1) call _f) + 1} else {_nothere + 1}}; _r = 3 call _f; [isNil \"_r\", 1]",
       "[true,1]|0"},
      {"_f = {if (_this > 0) then {((_this - 1) call _f) + 1} else {0}}; _r = 35 call _f; [isNil \"_r\", 2]",
       "<null>|31"},
      {"_f = {_x = 5; _x}; _s = \"\"; {_s = _s + str (_x call _f)} forEach [1, 2]; [_s, 1 call {_this} == 1]",
       "[\"55\",true]|0"},
      {"_f = {if (_this > 0) then {private \"_k\"; _k = _this * 3; _k} else {-1}}; [2 call _f, 0 call _f, 4 call _f]",
       "[6,-1,12]|0"},
      // A call and a block of its own at every level, up to the stack's limit and past it.
      {"_f = {private \"_n\"; _n = _this; if (_n < 1) then {0} else {((_n - 1) call _f) + 1}}; 29 call _f", "29|0"},
      {"_f = {private \"_n\"; _n = _this; if (_n < 1) then {0} else {((_n - 1) call _f) + 1}}; 30 call _f", "30|0"},
      {"_f = {private \"_n\"; _n = _this; if (_n < 1) then {0} else {((_n - 1) call _f) + 1}}; 31 call _f", "<null>|31"},
      // Blocks of one operand chosen by "then": a variable's number, a literal, a text.
      {"_f = {private \"_n\"; _n = _this; if (_n > 1) then {_n} else {7}}; _a = 5 call _f; _a = _a + 1; [_a, 0 call _f, "
       "3 call _f]",
       "[6,7,3]|0"},
      {"_s = \"x\"; _f = {if (_this > 1) then {_s} else {_this}}; _t = 2 call _f; _t = _t + \"y\"; [_t, _s, 1 call _f]",
       "[\"xy\",\"x\",1]|0"},
      {"_f = {private \"_n\"; _n = _this; if (_n < 1) then {_n} else {_m}}; _r = [0 call _f, 1 call _f]; _r",
       "[0,<null>]|0"},
  };
  ExpectAllAlikeCountedBack(cases, "numbers given bare");
}

// A private of one name followed by the name's assignment from another local variable,
// as called code takes its argument: whatever the source holds (a number, `_this`, a
// text, an array, nothing), wherever the name stood before (nowhere, in this scope, in
// a scope outside), and however the statements end (the text's end, an exit, an error
// later), both paths give the same values, errors and debugger records.
TEST(CompiledCode, PrivatesAssignedAtOnceRunAlikeThroughBothPaths)
{
  const AlikeCase cases[] = {
      {"_f = {private \"_n\"; _n = _this; _n * 2}; [3 call _f, 4.5 call _f, -1 call _f]", "[6,9,-2]|0"},
      {"_f = {private \"_n\"; _n = _this; _n}; [\"t\" call _f, [1,2] call _f, 5 call _f]", "[\"t\",[1,2],5]|0"},
      {"_f = {private \"_n\"; _n = _this}; _r = 2 call _f; isNil \"_r\"", "true|0"},
      {"_a = 7; _f = {private \"_n\"; _n = _a; _a = 1; _n}; [call _f, _a, call _f]", "[7,1,1]|0"},
      {"_n = 3; _f = {private \"_n\"; _n = _this; _n}; [5 call _f, _n]", "[5,3]|0"},
      {"_f = {private \"_n\"; _n = 2; private \"_n\"; _n = _this; _n}; 9 call _f", "9|0"},
      {"_f = {private \"_n\"; _n = _n; isNil \"_n\"}; 4 call _f", "true|0"},
      {"_f = {private \"_n\"; _n = _nothere; _n}; _r = 4 call _f; isNil \"_r\"", "true|0"},
      {"_f = {private \"_n\"; _n = _this; if (_n > 1) exitWith {_n + 100}; _n}; [1 call _f, 2 call _f]", "[1,102]|0"},
      {"_f = {private \"_n\"; _n = _this; _n + \"a\"}; _r = 4 call _f; isNil \"_r\"", "true|0"},
      {"_f = {private \"_a\"; _a = _this; private \"_b\"; _b = _a; _b = _b + 1; [_a, _b]}; [1 call _f, 2 call _f]",
       "[[1,2],[2,3]]|0"},
      {"_f = {private \"_n\"; _n = _this; _g = {_n = _n + 1; _n}; [call _g, _n]}; [1 call _f, 5 call _f]",
       "[[2,2],[6,6]]|0"},
      {"_f = {private \"_n\"; _n = _this; if (_n < 2) then {_n} else {((_n - 1) call _f) + ((_n - 2) call _f)}}; "
       "[15 call _f, 0 call _f]",
       "[610,0]|0"},
      {"_f = {private \"_n\"; _n = _this; if (_n > 0) then {(_n - 1) call _f} else {_n}}; 40 call _f", "<null>|31"},
      {"private \"_q\"; _q = _this", "<null>|4"},
      {"_s = 0; for \"_i\" from 1 to 3 do {private \"_k\"; _k = _i; _s = _s + _k}; _s", "6|0"},
      // Code that drops or replaces the variable holding it, in its own statements and in
      // a block of its own that calls.
      {"_f = {private \"_n\"; _n = _this; _f = nil; _n}; [2 call _f, isNil \"_f\"]", "[2,true]|0"},
      {"_f = {private \"_n\"; _n = _this; if (_n < 1) then {_n} else {_f = {_this + 100}; (_n - 1) call _f}}; "
       "[3 call _f, 5 call _f]",
       "[102,105]|0"},
      {"_g = {private \"_n\"; _n = _this; if (_n > 0) then {_g = {private \"_n\"; _n = _this; _n * 2}; ((_n - 1) call "
       "_g) + 1} else {0}}; [4 call _g, 4 call _g]",
       "[7,8]|0"},
      // Names written in capitals, a global as the source, the statements apart.
      {"_f = {private \"_N\"; _n = _this; _N * 2}; [3 call _f, 4 call _f]", "[6,8]|0"},
      {"g = 4; _f = {private \"_n\"; _n = g; _n}; [call _f, call _f]", "[4,4]|0"},
      {"_f = {private \"_n\"; 1; _n = _this; _n}; [3 call _f, 4 call _f]", "[3,4]|0"},
      {"_f = {private \"_n\"; _m = _this; _n = _m; _n}; [3 call _f, 4 call _f]", "[3,4]|0"},
  };
  ExpectAllAlikeAnswering(cases, "privates assigned at once");
  // Called code of wide operations (a long text) takes the two statements one by one.
  const std::string wide =
      "_f = {private \"_n\"; _n = _this;" + std::string(5000, ' ') + "_n * 2}; [3 call _f, 4 call _f, 5 call _f]";
  ExpectAlikeAnswering(wide.c_str(), "[6,8,10]|0", "privates assigned at once, wide");
}

// Calls of code on numbers alone run as its numeric program where nothing can tell: with
// names of the calling scopes read as numbers and codes, recursion within one form and
// between two, privates assigned again in blocks, values dropped between statements; and
// as always where something could tell (a name a caller's frame declares, a division by
// zero, a code changed between calls, a name holding no number or code, too deep a
// recursion).
TEST(CompiledCode, CallsOfCodeOnNumbersRunAlikeThroughBothPaths)
{
  const AlikeCase cases[] = {
      {"_k = 3; _f = {_this * _k}; [2 call _f, 2.5 call _f]", "[6,7.5]|0"},
      {"_f = {_this / 3}; [1 call _f, 2 call _f]", "[0.333333,0.666667]|0"},
      {"_k = 2; _f = {private \"_n\"; _n = _this; if (_n < 1) then {_k} else {((_n - 1) call _f) + _k}}; "
       "[3 call _f, 0 call _f, 3 call _f]",
       "[8,2,8]|0"},
      {"_f = {_this + 1; _this * 2}; [4 call _f, 5 call _f]", "[8,10]|0"},
      {"_f = {private \"_n\"; _n = _this; _n = _n * 2; if (_n > 4) then {_n = _n - 1; _n} else {_n + 100}}; "
       "[1 call _f, 3 call _f]",
       "[102,5]|0"},
      {"_f = {if (_this > 0) then {if (_this > 5) then {2} else {1}} else {0}}; [-1 call _f, 1 call _f, 6 call _f]",
       "[0,1,2]|0"},
      {"_f = {if (_this == 2) then {1} else {0}}; [2 call _f, 3 call _f]", "[1,0]|0"},
      {"_even = {private \"_n\"; _n = _this; if (_n == 0) then {1} else {(_n - 1) call _odd}}; "
       "_odd = {private \"_n\"; _n = _this; if (_n == 0) then {0} else {(_n - 1) call _even}}; "
       "[10 call _even, 7 call _even, 7 call _odd]",
       "[1,0,1]|0"},
      {"_f = {private \"_n\"; _n = _this; if (_n < 2) then {_n} else {((_n - 1) call _f) + ((_n - 2) call _f)}}; "
       "[20 call _f, 2.5 call _f]",
       "[6765,2]|0"},
      // Read from a frame of the caller (dynamic scope): as always.
      {"_g = {_n + _this}; _f = {private \"_n\"; _n = _this; (_n call _g) + 1}; [3 call _f, 4 call _f]", "[7,9]|0"},
      {"_k = 1; _f = {_this + _k}; _s = 0; for \"_i\" from 1 to 3 do {private \"_k\"; _k = 10; _s = _s + (_i call _f)}; "
       "[_s, 1 call _f]",
       "[36,2]|0"},
      // Stopped within, and run as always.
      {"_f = {private \"_n\"; _n = _this; if (_n < 1) then {1 / _n} else {(_n - 1) call _f}}; _r = 3 call _f; "
       "[isNil \"_r\", 1]",
       "[true,1]|0"},
      {"_f = {private \"_n\"; _n = _this; if (_n < 1) then {_n} else {(_n - 1) call _f}}; [5 call _f, 30 call _f]",
       "[0,0]|0"},
      {"_f = {private \"_n\"; _n = _this; if (_n < 1) then {_n} else {(_n - 1) call _f}}; 33 call _f", "<null>|31"},
      {"_f = {_this + 1}; _a = 1 call _f; _f = {_this + 2}; [_a, 1 call _f]", "[2,3]|0"},
      {"_g = 5; _f = {_this call _g}; _r = 1 call _f; [isNil \"_r\"]", "[true]|0"},
      {"_k = \"a\"; _f = {_this + _k}; _r = 1 call _f; [isNil \"_r\"]", "[true]|0"},
      {"_f = {_this + _nothere}; _r = 1 call _f; [isNil \"_r\"]", "[true]|0"},
      {"_f = {(_this > 1) + 1}; _r = 2 call _f; [isNil \"_r\"]", "[true]|0"},
      {"_f = {if (_this > 1) then {1}}; [2 call _f, isNil {0 call _f}]", "[1,true]|0"},
      {"_f = {private \"_n\"; _n = _this; _n * 2}; [\"t\" call _f, 4 call _f]", "[<null>,8]|0"},
  };
  ExpectAllAlikeAnswering(cases, "calls of code on numbers");
}

// Which forms carry a program on numbers: called code (it reads `_this` or takes it into
// a private first) whose every step the program can take.
TEST(CompiledCode, OnlyCalledCodeOnNumbersCarriesANumericProgram)
{
  GameState state;
  GameVarSpace host;
  state.BeginContext(&host);
  std::vector<std::pair<std::string, bool>> forms = {
      {"private \"_n\"; _n = _this; if (_n < 2) then {_n} else {((_n - 1) call _fib) + ((_n - 2) call _fib)}", true},
      {"_this * _k", true},
      {"if (_this > 0) then {1} else {_this - 1}", true},
      {"_n * 2", false},
      {"_this + \"a\"", false},
      {"_s = _this", false},
      {"if (_this > 0) then {1}", false},
      {"_this call {_this}", false},
      {"_this select 0", false},
      {"private \"_n\"; _n = _this; _n = _n + 1; _m = _n", false},
  };
  // Blocks nested a few deep, and too deep for a program to be made at all.
  auto nested = [](int depth) {
    std::string text = "_this";
    for (int i = 0; i < depth; ++i) text = "if (_this > " + std::to_string(i) + ") then {" + text + "} else {0}";
    return text;
  };
  const std::string shallow = nested(3);
  forms.push_back({shallow, true});
  forms.push_back({nested(40), false});
  for (const auto &[text, numeric] : forms)
  {
    CompiledCode *form = CompiledCode::Compile(state, RString(text.c_str()));
    ASSERT_NE(form, nullptr) << text;
    form->AddRef();
    EXPECT_EQ(form->GetNumeric() != nullptr, numeric) << text.substr(0, 80);
    form->Release();
  }
  EXPECT_EQ(RunCode(state, ("_f = {" + shallow + "}; [5 call _f, 1 call _f, 0 call _f]").c_str()), "[5,0,0]|0");
  state.EndContext();
}

// Which forms may run in the calling context: those that call only what looks at no
// context; not those that declare, exit, name or leave scopes, run code, draw numbers or
// make a global named like an operator.
TEST(CompiledCode, OnlyFormsThatCallNothingContextBoundRunInTheCallingContext)
{
  GameState state;
  const char *inlineForms[] = {
      "_v = _v / 2", "_v != 1", "_a select 1; _a set [0, 2]", "gv = 5", "\"fizz\"", "_s = _s + \"x\"",
      "[count _a, floor 2.5, str 1, nil, pi]", "", "_x = (1 + 2", "if _c then {1}", "if _c then {1} else {_a}",
      "{1} else {2}", "if _c then {if _d then {1} else {2}}",
  };
  for (const char *text : inlineForms)
  {
    CompiledCode *form = CompiledCode::Compile(state, RString(text));
    ASSERT_NE(form, nullptr) << text;
    form->AddRef();
    EXPECT_TRUE(form->IsInline()) << text;
    form->Release();
  }
  const char *ownContext[] = {
      "private \"_x\"; _x = 1", "if true exitWith {1}", "_x call _f", "if _c then _b", "count = 3",
      "if _c then {_x call _f}", "if _c then {1} else _b", "if _c then {if _d then {private \"_x\"}}",
      "{_x} forEach _a", "throw 1", "scopeName \"a\"", "breakOut \"a\"", "random 5", "halt", "call {1}",
      "switch (1) do {}", "case 1: {2}", "try {1} catch {2}", "while {true} do {}", "echo \"x\"",
  };
  for (const char *text : ownContext)
  {
    CompiledCode *form = CompiledCode::Compile(state, RString(text));
    ASSERT_NE(form, nullptr) << text;
    form->AddRef();
    EXPECT_FALSE(form->IsInline()) << text;
    form->Release();
  }
}

// Values past the budget end the whole run from a block run in the calling context, nested
// or in a loop, as from a block of its own: shown once, and the run's last error.
TEST(CompiledCode, TheBudgetEndsTheRunFromBlocksInTheCallingContextAlike)
{
  const char *texts[] = {
      "_s = \"x\"; while {true} do {_s = _s + _s}; 5",
      "_s = \"x\"; _k = 0; while {_k < 40} do {_k = _k + 1; if true then {_s = _s + _s}}; [_k, count _s]",
      "_s = \"x\"; _k = 0; while {_k < 40} do {_k = _k + 1; if true then {if true then {_s = _s + _s}}}; _k",
      "_s = \"x\"; for \"_i\" from 1 to 40 do {if (_i > 0) then {_s = _s + _s} else {0}}; count _s",
  };
  for (const char *text : texts)
  {
    RunOptions options;
    options.setup = [](GameState &state) { state.SetValueBudget(int64_t(1) << 20); };
    options.valueText = 64;
    ExpectSameRuns(text, options, "budget");
    options.debugger = false;
    ExpectSameRuns(text, options, "budget (no debugger)");
    GameState state;
    state.SetValueBudget(int64_t(1) << 20);
    GameVarSpace host;
    state.BeginContext(&host);
    EXPECT_EQ(RunCode(state, text), "<null>|26") << text;
    state.EndContext();
  }
}

// A counting loop runs its body's form pass after pass: a pass that changes what names
// mean, that fails, or that drops the value holding the body's text runs on as the reader
// runs it.
TEST(CompiledCode, ALoopBodyRunPassAfterPassMeetsNewMeaningsAndErrorsAsTheReader)
{
  const char *texts[] = {
      "_r = []; for \"_i\" from 1 to 4 do { if (_i == 2) then { registerTwice }; if (_i >= 2) then { _r set [count "
      "_r, twice _i] } }; _r",
      "_r = 0; for \"_i\" from 1 to 4 do { _r = _r + 1 / (_i - 2) }; _r",
      "_b = {_r = _r + 1; _b = 0; _r}; _r = 0; for \"_i\" from 1 to 3 do _b; _r",
      "_r = 0; for \"_i\" from 1 to 3 do { _r = _r + _i; if (_i == 2) then { _i = nil } }; _r",
      "_r = 0; for \"_i\" from 1 to 3 do { for \"_j\" from 1 to 3 do { _r = _r + _i * _j } }; _r",
  };
  for (const char *text : texts)
  {
    RunOptions options;
    options.setup = AddRegisterTwice;
    ExpectSameRuns(text, options, "loop body");
    options.debugger = false;
    ExpectSameRuns(text, options, "loop body (no debugger)");
  }
  RunOptions options;
  options.setup = AddRegisterTwice;
  options.debugger = false;
  options.repeat = 1;
  EXPECT_NE(Transcript(texts[0], true, options).find("result array [4,6,8]"), std::string::npos)
      << "the passes after the new operator use it";
}

// A counting loop keeps its counter and the variables its body reads, found once, for as
// long as no scope makes or removes a variable: every way a body can move what a name
// finds (the counter changed, removed or made private, a variable made or dropped beside
// the one read, scopes past the places kept in line, more names than the run keeps),
// exits, steps of every sign and bounds that are not numbers, and new meanings must
// read as the reader reads them, with the debugger and without.
TEST(CompiledCode, CountingLoopsFindingTheirVariablesOnceRunAlikeThroughBothPaths)
{
  const AlikeCase cases[] = {
      {"_s = 0; for \"_i\" from 1 to 10 do { _s = _s + _i; _i = _i + 2 }; _s", "22|0"},
      {"_s = 0; for \"_i\" from 1 to 3 do { for \"_j\" from 1 to 2 do { private \"_i\"; _i = 10; _s = _s + _i + _j "
       "}; _s = _s + _i }; _s",
       "75|0"},
      {"_s = 0; for \"_i\" from 1 to 3 do { for \"_j\" from 1 to 2 do { _s = _s + _i; _i = _i + 0.25 } }; _s", "7.5|0"},
      {"_t = 1; _s = 0; for \"_i\" from 1 to 4 do { _s = _s + _t; private \"_t\"; _t = 100; _s = _s + _t }; _s", "404|0"},
      {"_t = 1; _s = 0; for \"_i\" from 1 to 4 do { _s = _s + _t; _t = _i * 10; _s = _s + _t }; [_s, _t]", "[161,40]|0"},
      {"_x = 1; _s = 0; for \"_i\" from 1 to 3 do { _s = _s + _x; if (_i == 2) then { _x = nil } }; _s", "scalar|0"},
      {"_x = 1; _s = 0; for \"_i\" from 1 to 4 do { _s = _s + _x; _x = nil; _x = _i * 10 }; _s", "61|0"},
      {"_s = 0; for \"_i\" from 1 to 4 do { for \"_j\" from 1 to 3 do { _s = _s + _j; if (_j == 2) then { _i = nil "
       "} } }; _s",
       "6|0"},
      {"_s = 0; for \"_i\" from 1 to 5 do { _s = _s + _i; _i = nil }; _s", "1|0"},
      {"_s = 0; for \"_i\" from 1 to 5 step 10 do { _s = _s + _i; _i = \"x\" }; _s", "1|0"},
      {"_s = 0; for \"_i\" from 1 to 10 do { if (_i == 4) exitWith { _s = _s + 100 }; _s = _s + _i }; _s", "106|0"},
      {"_s = 0; for \"_i\" from 1 to 3 do { for \"_j\" from 1 to 10 do { if (_j > _i) exitWith {}; _s = _s + _j } }; "
       "_s",
       "10|0"},
      {"_s = 0; for \"_i\" from 5 to 3 step 0 do { _s = _s + 1 }; for \"_i\" from 1 to 3 step 0 do { _s = _s + 1; if "
       "(_s >= 5) then { _i = 10 } }; _s",
       "5|0"},
      {"_s = 0; for \"_i\" from 5 to 1 step -2 do { _s = _s + _i }; for \"_i\" from 1 to 2 step 0.5 do { _s = _s + "
       "_i }; _s",
       "13.5|0"},
      {"_n = sqrt -1; _s = 0; for \"_i\" from 1 to _n do { _s = _s + 1 }; for \"_i\" from _n to 3 do { _s = _s + 1 }; "
       "for \"_i\" from 1 to 3 step _n do { _s = _s + 1 }; for \"_i\" from 1 to 3 do { _s = _s + 1; _i = _n }; _s",
       "1|0"},
      {"_s = 0; for \"_i\" from 1 to 3 do { _a1 = 1; _a2 = 2; _a3 = 3; _a4 = 4; _a5 = 5; _a6 = 6; _a7 = 7; _a8 = 8; "
       "_a9 = 9; _s = _s + _i + _a9 + _a1 }; _s",
       "36|0"},
      {"_a = 1; _b = 2; _c = 3; _d = 4; _e = 5; _f = 6; _g = 7; _h = 8; _k = 9; _s = 0; for \"_i\" from 1 to 3 do { _s "
       "= _s + _a + _b + _c + _d + _e + _f + _g + _h + _k + _i; _k = _k + 1 }; _s",
       "144|0"},
      {"_s = 0; for \"_i\" from 1 to 3 do { _s = _s + _i; _s = _s + (call { _s = _s + 1; _i }) }; _s", "12|0"},
      {"_s = 0; for \"_i\" from 1 to 3 do { _s = _s + _i + _q }; _s", "0|0"},
      {"_s = 0; for \"_i\" from 1 to 3 do { if (_i == 2) then { _q = 5 }; _s = _s + _i }; [_s, isNil \"_q\"]", "[6,true]|0"},
      {"_s = 0; for \"_i\" from 1 to 3 do { _s = _s + _i; if (_i == 2) then { floor = 7 } }; _s", "6|0"},
      // Bodies that make and remove variables in other scopes (calls) pass after pass,
      // with the counter changed, removed, or joined by a variable of the loop's scope.
      {"_f = {_this + 1}; _s = 0; for \"_i\" from 1 to 6 do { _s = _s + (_i call _f); if (_i == 3) then { _i = 5 } }; "
       "_s",
       "16|0"},
      {"_f = {_this}; _s = 0; for \"_i\" from 1 to 4 do { _s = _s + (_i call _f); private \"_q\"; _q = 1; _s = _s + "
       "_q }; _s",
       "14|0"},
      {"_f = {_this}; _s = 0; _i = 100; for \"_i\" from 1 to 4 do { _s = _s + (_i call _f); if (_i == 2) then { call "
       "{ _i = nil } } }; [_s, _i]",
       "[3,100]|0"},
      {"_f = {_this}; _s = 0; for \"_i\" from 1 to 4 do { _s = _s + (_i call _f); _i = _i + 0.5 }; _s", "7.5|0"},
      // Calls in the body make variables in scopes of their own, which the body's kept
      // lookups never pass; what the body makes in the loop's scope after them still counts.
      {"_f = { private \"_t\"; _t = _this; _t * 2 }; _s = 0; for \"_i\" from 1 to 4 do { _s = _s + (_i call _f); "
       "_s = _s + _i }; _s",
       "30|0"},
      {"_f = { private \"_t\"; _t = _this; _t }; _s = 0; for \"_i\" from 1 to 3 do { _s = _s + (_i call _f); _q = _i "
       "* 10; _s = _s + _q }; [_s, isNil \"_q\"]",
       "[66,true]|0"},
      {"_f = { _s = _s + _this; 0 }; _s = 0; for \"_i\" from 1 to 4 do { _i call _f; _s = _s + 1 }; _s", "14|0"},
      {"_f = { private \"_i\"; _i = 100; _i }; _s = 0; for \"_i\" from 1 to 3 do { _s = _s + (call _f) + _i }; _s",
       "306|0"},
  };
  ExpectAllAlikeAnswering(cases, "counting loop");
  const char *renewed = "_r = 0; for \"_i\" from 1 to 3 do { for \"_j\" from 1 to 3 do { if (_i == 2 && _j == 2) then "
                        "{ registerTwice }; if (_i >= 2) then { _r = _r + twice _j } } }; _r";
  ExpectAlikeAnswering(renewed, "22|0", "counting loop, new meaning", AddRegisterTwice);
}

// A counting loop runs its passes in one place, the body's run kept from pass to pass:
// errors at a later pass, exits, breaks to named scopes, throws, arrays changed under
// the loop, counters that stop being numbers, bounds of every kind and new meanings must
// leave what the reader leaves, with the debugger, without it and cancelled by it.
TEST(CompiledCode, CountingLoopPassesRunInOnePlaceAsTheReader)
{
  const char *texts[] = {
      "_s = 0; for \"_i\" from 1 to 5 do { _s = _s + _i; if (_i == 3) then { _s = _s + \"x\" } }; _s",
      "_s = 0; for \"_i\" from 1 to 5 do { _s = _s + 10 / (_i - 4) }; _s",
      "_s = 0; for \"_i\" from 1 to 6 do { if (_i == 4) exitWith { _s = _s * 2 }; _s = _s + _i }; _s",
      "_s = 0; call { scopeName \"top\"; for \"_i\" from 1 to 3 do { for \"_j\" from 1 to 3 do { _s = _s + 1; if "
      "(_j == 2 && _i == 2) then { breakOut \"top\" } } }; _s = _s + 100 }; _s",
      "_s = 0; call { scopeName \"top\"; for \"_i\" from 1 to 3 do { for \"_j\" from 1 to 3 do { _s = _s + 1; if "
      "(_j == 2) then { breakTo \"top\" } } }; _s = _s + 100 }; _s",
      "_s = 0; _r = try { for \"_i\" from 1 to 5 do { _s = _s + _i; if (_i == 3) then { throw _s } } } catch { "
      "_exception * 10 }; [_s, _r]",
      "_a = [1, 2, 3, 4]; _s = 0; for \"_i\" from 0 to 9 do { if (_i < count _a) then { _s = _s + (_a select _i); "
      "_a set [count _a, _i] } }; [_s, count _a]",
      "_a = [1, 2, 3]; _s = 0; for \"_i\" from 0 to 2 do { _s = _s + (_a select _i); _a = [10, 20, 30] }; _s",
      "_s = 0; for \"_i\" from 1 to 4 do { if (_s > 20) exitWith {}; _s = _s + _i; if (_i == 2) then { _i = [1] "
      "} }; _s",
      "_s = 0; for \"_i\" from 1 to 4 do { if (_s > 20) exitWith {}; _s = _s + _i; _i = true }; _s",
      "_s = 0; for \"_i\" from 1 to 4 do { if (_s > 20) exitWith {}; _s = _s + _i; _i = \"2\" }; _s",
      "_n = sqrt -1; _s = 0; for \"_i\" from 1 to 3 step _n do { _s = _s + 1; if (_s > 5) exitWith {} }; _s",
      "_s = 0; for \"_i\" from 3 to 3 do { _s = _s + 1 }; for \"_i\" from 3 to 2.6 do { _s = _s + 1 }; for "
      "\"_i\" from -1 to -3 step -0.5 do { _s = _s + _i }; _s",
      "_s = 0; _f = for \"_i\" from 0 to 2; _f do { _s = _s + 1 }; _f do { _s = _s + 1 }; _f do { _s = _s + 1 }; _s",
      "_s = 0; _b = { _s = _s + _i }; for \"_i\" from 1 to 3 do _b; for \"_i\" from 1 to 3 do _b; _s",
      "_s = 0; for \"_i\" from 1 to 3 do { for \"_j\" from 1 to 3 do { _s = _s + (_j call { _this * _i }) } }; _s",
      "_s = 0; for \"_i\" from 1 to 3 do { for \"_j\" from 1 to 3 do { for \"_k\" from 1 to 2 do { _s = _s + "
      "_i * _j * _k } } }; _s",
      "_s = 0; for \"_i\" from 1 to 4 do { _s = _s + _i; if (_i == 2) then { registerTwice }; if (_i > 2) then { "
      "_s = _s + twice _i } }; _s",
      "_s = 0; for \"_i\" from 1 to 3 do { }; for \"_i\" from 1 to 3 do { ; }; for \"_i\" from 1 to 3 do { _s "
      "}; _s",
      "_s = 0; for \"_i\" from 1 to 3 do { _s = _s + _i; _x = _s }; [_s, isNil \"_x\"]",
      "_s = 0; for \"\" from 1 to 3 do { _s = _s + 1 }; for \"I\" from 1 to 3 do { _s = _s + i }; _s",
  };
  for (const char *text : texts)
  {
    RunOptions options;
    options.setup = AddRegisterTwice;
    ExpectSameRuns(text, options, "counting loop");
    options.debugger = false;
    ExpectSameRuns(text, options, "counting loop (no debugger)");
    options.debugger = true;
    for (int32_t budget : {3, 7, 20})
    {
      options.budget = budget;
      ExpectSameRuns(text, options, "counting loop (cancelled after " + std::to_string(budget) + ")");
    }
  }
}

// A while loop finds the variables its condition and body read from the calling scope
// once for as long as no scope makes, removes or moves one: variables dropped, made
// again or hidden between passes, more names than are kept, the scopes of a call around
// the loop, loops within loops and new meanings must read as the reader reads them, with
// the debugger and without.
TEST(CompiledCode, WhileLoopsFindingTheirVariablesOnceRunAlikeThroughBothPaths)
{
  const AlikeCase cases[] = {
      {"_v = 6; _k = 0; while {_v != 1} do { if (_v mod 2 == 0) then {_v = _v / 2} else {_v = 3 * _v + 1}; _k = _k + 1 "
       "}; [_v, _k]",
       "[1,8]|0"},
      {"_x = 1; _s = 0; _k = 0; while {_k < 4} do { _k = _k + 1; _s = _s + _x; if (_k == 2) then { _x = nil } }; _s",
       "scalar|0"},
      {"_x = 1; _s = 0; _k = 0; while {_k < 4} do { _k = _k + 1; _s = _s + _x; _x = nil; _x = _k * 10 }; _s", "61|0"},
      {"_t = 1; _s = 0; _k = 0; while {_k < 3} do { _k = _k + 1; _s = _s + _t; private \"_t\"; _t = 100; _s = _s + "
       "_t }; _s",
       "303|0"},
      {"_k = 0; while {_k < 3} do { _k = _k + 1; if (_k == 2) then { _k = nil } }; isNil \"_k\"", "true|0"},
      {"_k = 0; _n = 0; while {_n = _n + 1; _k < 3} do { _k = _k + 1; if (_k == 2) then { _n = nil; _n = 10 } }; [_k, "
       "_n]",
       "[3,12]|0"},
      {"_a = 1; _b = 2; _c = 3; _d = 4; _e = 5; _f = 6; _g = 7; _h = 8; _m = 9; _s = 0; _k = 0; while {_k < 3} do { _k "
       "= _k + 1; _s = _s + _a + _b + _c + _d + _e + _f + _g + _h + _m; _m = _m + 1 }; _s",
       "138|0"},
      {"_s = 0; _k = 0; call { while {_k < 3} do { _k = _k + 1; _s = _s + _k } }; [_s, _k]", "[6,3]|0"},
      {"_s = 0; _k = 0; call { private \"_s\"; _s = 5; while {_k < 3} do { _k = _k + 1; _s = _s + _k } }; [_s, _k]",
       "[0,3]|0"},
      {"_s = 0; _i = 0; while {_i < 3} do { _i = _i + 1; _j = 0; while {_j < _i} do { _j = _j + 1; _s = _s + _j } }; "
       "[_s, isNil \"_j\"]",
       "[10,true]|0"},
      {"_k = 0; while {_k = _k + 1; _q = _k; _k < 3} do { _s = _q }; [_k, isNil \"_q\", isNil \"_s\"]", "[1,true,true]|0"},
      {"_z = 0; _k = 0; while {_k < 3 + _z} do { _k = _k + 1; if (_k == 2) then { _z = nil; _z = 2 } }; _k", "5|0"},
  };
  ExpectAllAlikeAnswering(cases, "while loop");
  const char *renewed = "_r = 0; _k = 0; while {_k < 3} do { _k = _k + 1; if (_k == 2) then { registerTwice }; if (_k "
                        ">= 2) then { _r = _r + twice _k } }; _r";
  ExpectAlikeAnswering(renewed, "10|0", "while loop, new meaning", AddRegisterTwice);
}

// "set" with a literal pair and "select" on an array take a road of their own in a run
// (no pair made, the element itself given): every index that is out of range, negative,
// a half, huge, not a number or no value at all, read-only and recursive stores, values
// that are elements of the same array, the pair's value kept by a variable, meanings
// changed within the pair, and errors inside blocks run in the calling context must read
// as the reader reads them.
TEST(CompiledCode, SetWithALiteralPairAndSelectRunAlikeThroughBothPaths)
{
  const AlikeCase cases[] = {
      {"_a = [1,2]; _a set [5, 0]; _a", "[1,2,<null>,<null>,<null>,0]|0"},
      {"_a = [1,2]; _a set [0.5, 7]; _a set [1.5, 8]; _a set [2.5, 9]; _a", "[7,2,9]|0"},
      {"_a = [1]; _a set [-1, 1]; _a", "<null>|6"},
      {"_a = [1]; _a set [-0.5, 3]; _a", "[3]|0"},
      {"_a = [1]; _a set [1e9, 1]", "<null>|6"},
      {"_a = [1]; _a set [\"x\", 1]", "<null>|20"},
      {"_a = [1]; _a set [true, 1]", "<null>|20"},
      {"_a = [1]; _a set [nil, 1]", "<null>|20"},
      {"_a = [1]; _a set [[1] select 1, 1]", "<null>|20"},
      {"_a = [1]; _a set [_zz, 1]", "<null>|4"},
      {"_a = [1]; _a set [0 / 0, 1]", "<null>|6"},
      {"_a = [1,2]; _a set [0, _a]; _a", "<null>|22"},
      {"_a = [1,2]; _a set [3, [[_a]]]; count _a", "<null>|22"},
      {"_a = [1,2]; if true then {_a set [3, [[_a]]]}; [count _a, _a select 2]", "[4,<null>]|0"},
      {"_a = [[1],2]; _a set [5, _a select 0]; (_a select 0) set [0, 9]; _a", "[[9],2,<null>,<null>,<null>,[9]]|0"},
      {"_a = [1,2]; _a set [_a select 0, _a select 1]; _a set [count _a, 1 + 2]; _a", "[1,2,3]|0"},
      {"_a = [1,2]; _a set [1 + 0.5, 2 * 3]; _a", "[1,2,6]|0"},
      {"_a = [[1,2]]; (_a select 0) set [1, 9]; _a", "[[1,9]]|0"},
      {"_a = [1]; _r = _a set [0, 5]; [isNil \"_r\", _a]", "[true,[5]]|0"},
      {"_a = [1]; 5 set [0, 1]", "<null>|20"},
      {"_a = [1]; nil set [0, 1]; 2", "2|0"},
      {"_a = [1]; _a set [0, 1] foo", "<null>|18"},
      {"_a = [0,0]; _p = []; for \"_i\" from 0 to 1 do { _a set [_i, _i + 1]; _p set [_i, [_i, _i]] }; _q = _p "
       "select 0; _q set [0, 7]; [_a, _p]",
       "[[1,2],[[7,0],[1,1]]]|0"},
      {"_a = [0]; _s = [1,2]; _a set [0, _s]; _s set [0, 5]; _a", "[[5,2]]|0"},
      {"_a = [1,2,3]; [_a select 0, _a select true, _a select false, _a select 3, _a select 1.5, _a select 0.5]",
       "[1,2,1,<null>,3,1]|0"},
      {"_a = [[7]]; [(_a select 0) select 0, _a select 0, _a set [0, 5], _a]", "[7,[7],<null>,[5]]|0"},
      {"_a = [[7]]; [(_a select 0) select 0, _a set [0, 5], 1 + 2, 3 + 4, _a]", "[7,<null>,3,7,[5]]|0"},
      {"_a = [[[7]]]; [((_a select 0) select 0) select 0, (_a select 0) set [0, 1], _a set [0, 5], _a]",
       "[7,<null>,<null>,[5]]|0"},
      {"_a = [1,2,3]; _a set [1, (_a select 1) + 1]; _a set [2, 0.5 * 3]; _a", "[1,3,1.5]|0"},
      {"_a = [1,2]; _b = _a select 0; _a set [0, (_a select 0) + 4]; [_a, _b]", "[[5,2],1]|0"},
      {"_a = [1,2]; _b = +_a; _a set [0, 2 + 5]; [_a, _b]", "[[7,2],[1,2]]|0"},
      {"_a = [1,2]; _c = [_a select 0, _a set [0, 4 + 5], _a select 0]; [_a, _c]", "[[9,2],[1,<null>,9]]|0"},
      {"_a = [1,2]; [_a select 0, (_a select 0) + (_a set [0, 1 + 5]), _a]", "[1,scalar,[6,2]]|0"},
      {"_a = [\"x\", [1], true]; _a set [0, 1 + 1]; _a set [1, 1 + 2]; _a set [2, 1 + 3]; _a", "[2,3,4]|0"},
      {"_a = [1]; _a set [0.5, 1 + 1]; _a set [-0.5, (_a select 0) + 1]; _a", "[3]|0"},
      {"_a = [1]; _a set [-1, 1 + 1]", "<null>|6"},
      {"_a = [1]; _a set [sqrt -1, 1 + 1]", "<null>|6"},
      {"_a = [1]; _a set [2, 1 + 1]; _a set [1, (_a select 2) * 2]; _a", "[1,4,2]|0"},
      {"_a = [1]; _a set [_a select 0, 1 + 1]; _a set [0, _a select 1]; _a", "[2,2]|0"},
      {"[1,2] call {_this set [0, 1 + 4]; _this}", "[5,2]|0"},
      {"_a = [0,0]; for \"_i\" from 1 to 5 do {_a set [_i mod 2, (_a select (_i mod 2)) + _i]}; _a", "[6,9]|0"},
      {"_a = [1,2,3]; _a select 4", "<null>|6"},
      {"_a = [1,2,3]; _a select -1", "<null>|6"},
      {"_a = [1,2,3]; _a select (0 / 0)", "<null>|6"},
      {"_a = [[1,2],[3]]; (_a select 0) select 1", "2|0"},
      {"_a = [[1,2],[3]]; ([[5,6]] select 0) select 1", "6|0"},
      {"_a = [[1,2],[3]]; _a set [0, (_a select 0) select 1]; _a", "[2,[3]]|0"},
      {"_a = [1,2]; _v = _a select 0; _v = 5; _a", "[1,2]|0"},
      {"_a = [1,2]; _a set [0, _a select 0]; _v = _a select 0; _v = _v + 1; [_v, _a]", "[2,[1,2]]|0"},
      {"_a = [1,2]; if true then {_a set [-1, 0]}; _a", "[1,2]|0"},
      {"_a = [1,2]; _r = if true then {_a set [5, \"x\"]; _a select 9}; [isNil \"_r\", count _a]", "[true,6]|0"},
      {"_a = [1,2]; _k = 0; while {_k < 3} do {_k = _k + 1; _a set [_k, _a select (_k - 1)]}; _a", "[1,1,1,1]|0"},
      {"_a = [0,0]; _a set [registerTwice, 1]; _a set [1, twice 2]; _a", "[1,4]|0"},
      {"_a = [0,0]; _a set [1, registerTwice]; _a select twice 0", "0|0"},
      {"ro set [0, 5]; ro", "<null>|5"},
      {"if true then {ro set [0, 5]}; ro", "[1]|0"},
      {"ro set [\"x\", 5]; ro", "<null>|20"},
      {"_a = ro select 0; _a", "1|0"},
  };
  for (const auto &c : cases)
  {
    auto setup = [](GameState &state) {
      AddRegisterTwice(state);
      GameValue array = state.CreateGameValue(GameArray);
      array.GetArray().Add(GameValue(1.0f));
      state.VarSet("ro", array, false);
      array.GetData()->SetReadOnly(true);
    };
    ExpectAlikeAnswering(c.text, c.expected, "set and select", setup);
  }
}

// The string commands look at nothing of a context but its error: blocks that call them
// run in the calling context (but not sortBy, which runs code), with the same values and
// errors as the reader's; "==" and "!=" on texts and the length of a text read again and
// again answer as the handlers do.
TEST(CompiledCode, BlocksOfStringCommandsRunInTheCallingContextAlike)
{
  GameState state;
  RegisterStringCommands(state);
  const char *inlineForms[] = {
      "_c = _t @ _i", "count _w > 0", "_ws set [count _ws, _w]; _w = \"\"", "_k = _nm find _x",
      "if (_c == \" \") then {_w = _w + _c}", "[toupper _s, tolower _s, _s findi \"a\", chr 65, asc \"A\"]",
  };
  for (const char *text : inlineForms)
  {
    CompiledCode *form = CompiledCode::Compile(state, RString(text));
    ASSERT_NE(form, nullptr) << text;
    form->AddRef();
    EXPECT_TRUE(form->IsInline()) << text;
    form->Release();
  }
  CompiledCode *sorting = CompiledCode::Compile(state, RString("_a sortBy \"_x < _y\""));
  ASSERT_NE(sorting, nullptr);
  sorting->AddRef();
  EXPECT_FALSE(sorting->IsInline());
  sorting->Release();

  const AlikeCase cases[] = {
      {"_t = \"ab cd\"; _w = \"\"; _n = 0; for \"_i\" from 0 to (count _t) - 1 do { _c = _t @ _i; if (_c == \" \") "
       "then { if (count _w > 0) then { _n = _n + 1; _w = \"\" } } else { _w = _w + _c } }; [_n, _w]",
       "[1,\"cd\"]|0"},
      {"_t = \"abc\"; if true then {_t @ [1, \"x\"]}; 5", "5|0"},
      {"_t = \"abc\"; _r = if true then {_q = _t @ -1; _q + (_t @ 7)}; [_r, isNil \"_q\"]", "[\"c\",true]|0"},
      {"_t = \"abc\"; if (count _t > 2) then {_t @ [0, 2]} else {\"\"}", "\"ab\"|0"},
      {"_t = \"abc\"; _t = _t + \"def\"; [count _t, _t @ 5, _t @ 6, count (_t + \"g\")]", "[6,\"f\",\"\",7]|0"},
      {"[\"abc\" == \"ABC\", \"abc\" != \"ABC\", \"a\" == \"b\", \"a\" != \"b\", \"\" == \"\"]",
       "[true,false,false,true,true]|0"},
      {"_s = \"x\"; if (_s == \"X\") then {_s = _s + \"y\"}; _s", "\"xy\"|0"},
      {"_nm = [\"a\",\"b\"]; [_nm find \"b\", _nm find \"B\", \"abc\" find \"c\"]", "[1,-1,2]|0"},
      {"_a = [3,1,2]; if true then {_a = _a sortBy \"_x < _y\"}; _a", "[3,2,1]|0"},
      {"if true then {count 5}; 1", "1|0"},
  };
  ExpectAllAlikeAnswering(cases, "string blocks", [](GameState &s) { RegisterStringCommands(s); });
}

// Switch blocks of literal cases and codes (whose choice a run finds from their form)
// and of anything else, a switch kept in a variable and run again, `___switch` held by an
// enclosing scope, try blocks nested and thrown through switches, calls, loops and named
// scopes, and errors in case blocks: both paths must agree, with the debugger and without
// it, and give these values.
TEST(CompiledCode, SwitchesAndTryBlocksRunAlikeThroughBothPathsWithTheirValues)
{
  const AlikeCase cases[] = {
      {"[switch 2 do {case 1: {10}; case 2: {20}; default {30}}, switch 3 do {case 1: {10}; default {30}}]",
       "[20,30]|0"},
      {"_r = switch 3 do {case 1: {10}; case 2: {20}}; isNil \"_r\"", "true|0"},
      {"switch 1 do {case 1; case 2: {12}}", "12|0"},
      {"_r = switch 1 do {case 1}; isNil \"_r\"", "true|0"},
      {"switch 1 do {case 1; default {7}}", "7|0"},
      {"switch \"A\" do {case \"a\": {1}; default {2}}", "2|0"},
      {"switch \"a\" do {case \"a\": {1}; default {2}}", "1|0"},
      {"switch 1 do {case \"1\": {1}; default {2}}", "2|0"},
      {"switch 1 do {case 1: {2}; 1 / 0}", "2|0"},
      {"switch 1 do {case 1: {2}; default {3}; case 1: {4}}", "2|0"},
      {"switch 1 do {default {3}; default {4}}", "4|0"},
      {"switch 1 do {default {3}; case 1: {5};}", "5|0"},
      {"switch 1 do {;; case 1: {5};;}", "5|0"},
      {"switch 1 do {}", "<null>|0"},
      {"switch 2.5 do {case 2.5: {1}; default {2}}", "1|0"},
      {"switch 3 do {default 5}", "<null>|0"},
      {"switch 1 do {case 1: 5}", "<null>|0"},
      {"switch 1 do {case 1: {1 / 0}; default {2}}", "<null>|0"},
      {"_r = switch 1 do {case 1: {_a = 1 / 0; 4}}; isNil \"_r\"", "true|0"},
      {"switch 1 do {case (1 / 0): {1}; default {2}}", "<null>|0"},
      {"switch [1] do {case [1]: {1}; default {2}}", "2|0"},
      {"_v = 2; switch 2 do {case _v: {1}; default {2}}", "1|0"},
      {"_c = {9}; switch 1 do {case 1: _c}", "9|0"},
      {"_r = switch (1 / 0) do {case 1: {1}; default {2}}; isNil \"_r\"", "<null>|6"},
      {"_s = switch 1; _a = _s do {case 1: {\"a\"}}; _b = _s do {case 1: {\"b\"}; default {\"c\"}}; [_a, _b]",
       "[\"a\",\"a\"]|0"},
      {"_s = switch 5; _a = _s do {case 1: {\"a\"}; default {\"d\"}}; _b = _s do {case 5: {\"b\"}}; [_a, _b]",
       "[\"d\",\"b\"]|0"},
      {"_s = switch 1; _a = _s do {case 1}; [isNil \"_a\", _s do {case 2: {5}}]", "[true,5]|0"},
      {"switch 1 do {case (switch 2 do {case 2: {5}}): {\"x\"}; default {\"d\"}}", "5|0"},
      {"switch 1 do {case (switch 2 do {case 2: {5}}); case 1: {\"x\"}; default {\"d\"}}", "5|0"},
      {"___switch = 4; [switch 1 do {case 1: {2}}, ___switch]", "[2,1]|0"},
      {"_f = {switch (_this mod 3) do {case 0: {\"fizz\"}; case 1: {\"one\"}; default {\"other\"}}}; [0 call _f, 1 "
       "call _f, 2 call _f, 4 call _f]",
       "[\"fizz\",\"one\",\"other\",\"one\"]|0"},
      {"_r = []; for \"_i\" from 1 to 6 do {_r set [count _r, switch (_i mod 2) do {case 0: {_i}}]}; _r",
       "[<null>,2,<null>,4,<null>,6]|0"},
      {"_f = {switch (_this mod 2) do {case 0: {_this}}}; [0 call _f, 1 call _f, 2 call _f, 4 call _f]", "[0,<null>,2,4]|0"},
      {"case 1", "<null>|26"},
      {"default {1}", "<null>|26"},
      {"_r = call {_q = 1; switch 1 do {case 1: {_q = 2; _z = 3}}; [_q, isNil \"_z\"]}; _r", "[2,true]|0"},
      {"call {switch 1 do {case 1: {if true exitWith {5}; 6}}}", "5|0"},
      {"call {switch 1 do {case 1: {if true exitWith {5}; 6}}; 7}", "7|0"},
      {"call {scopeName \"s\"; _r = switch 1 do {case 1: {breakOut \"s\"; 3}}; 4}", "<null>|0"},
      {"call {scopeName \"s\"; switch 1 do {case 1: {breakTo \"s\"; 3}}; 4}", "4|0"},
      {"_n = 0; while {_n < 5} do {_n = _n + 1; switch _n do {case 3: {if true exitWith {}}}}; _n", "5|0"},
      {"try {switch 1 do {case 1: {throw \"t\"; 2}}; 3} catch {_exception + \"!\"}", "\"t!\"|0"},
      {"try {switch 1 do {case (throw 8): {2}; default {4}}; 3} catch {_exception + 1}", "9|0"},
      {"try {try {throw 1} catch {throw (_exception + 1)}} catch {_exception * 10}", "20|0"},
      {"try {try {2} catch {throw 1}} catch {5}", "2|0"},
      {"try {try {throw 1} catch {_exception + 1}} catch {5}", "2|0"},
      {"try {[1] call {_k = 0; while {true} do {_k = _k + 1; if (_k == 3) then {throw _k}}}} catch {_exception}",
       "3|0"},
      {"_r = try {if true then {throw [\"bad\", 1]}; 2} catch {\"caught\"}; _r", "\"caught\"|0"},
      {"_t = try {throw 1}; [call {_t catch {2}}, 3]", "[<null>,3]|0"},
      {"_t = try {1}; [_t catch {2}, _t catch {3}]", "[1,1]|0"},
      {"_t = try {throw 4}; [_t catch {_exception}, _t catch {_exception + 1}]", "[4,5]|0"},
      {"throw 5", "<null>|30"},
      {"try {1 / 0} catch {2}", "<null>|0"},
      {"try {throw 1} catch {1 / 0}", "<null>|0"},
      {"_cnt = [0,0,0,0]; for \"_i\" from 0 to 20 do {_k = try { if (_i == 17) then { throw [\"bad\", _i] }; _i call "
       "{switch (_this mod 3) do {case 0: {\"fizz\"}; case 1: {\"one\"}; default {\"other\"}}} } catch { \"caught\" "
       "}; _x2 = [\"fizz\",\"one\",\"other\",\"caught\"] find _k; _cnt set [_x2, (_cnt select _x2) + 1]}; _cnt",
       "[7,7,6,1]|0"},
  };
  ExpectAllAlikeAnswering(cases, "switch and try");
}

// "switch v do {...}" read as one step (no switch made between), with the value a bare
// number, a number, a text, a truth or anything else, cases of every literal kind, none
// matching, duplicates, defaults, a `___switch` held around it, "switch" and "do" given
// other meanings, errors and throws from the chosen code and from calls within it.
TEST(CompiledCode, SwitchesReadAsOneStepRunAlikeThroughBothPathsWithTheirValues)
{
  const AlikeCase cases[] = {
      {"[switch (1 + 1) do {case 1: {10}; case 2: {20}}, switch (5 / 2) do {case 2.5: {1}; default {2}}]",
       "[20,1]|0"},
      {"[switch (1 + 1) do {case \"2\": {1}; case true: {2}; default {3}}, switch (0 / 1) do {case -0: {4}}]",
       "[3,4]|0"},
      {"_v = 3; [switch _v do {case 3: {\"a\"}}, switch (_v) do {case 2: {\"b\"}; case 3; case 4: {\"c\"}}]",
       "[\"a\",\"c\"]|0"},
      {"_r = switch (1 + 2) do {case 1: {10}; case 2: {20}}; isNil \"_r\"", "true|0"},
      {"_r = switch (1 + 2) do {}; isNil \"_r\"", "true|0"},
      {"[switch (1 + 0) do {case 1: {1}; case 1: {2}}, switch (1 + 0) do {default {3}; default {4}}]", "[1,4]|0"},
      {"switch (1 + 0) do {case 2: {1}; default {5}; case 1: {6}}", "6|0"},
      {"[switch \"b\" do {case \"a\": {1}; case \"b\": {2}}, switch \"B\" do {case \"b\": {2}; default {3}}]",
       "[2,3]|0"},
      {"[switch (1 < 2) do {case true: {1}; default {2}}, switch (1 > 2) do {case true: {1}; case false: {3}}]",
       "[1,3]|0"},
      {"[switch [1] do {case [1]: {1}; default {2}}, switch nil do {default {2}}]", "[2,scalar bool array string nothing 0xe0ffffff]|0"},
      {"_n = 0; for \"_i\" from 1 to 6 do {_n = _n + (switch (_i mod 3) do {case 0: {100}; case 1: {1}; default "
       "{10}})}; _n",
       "222|0"},
      {"_c = {9}; [switch (1 + 0) do {case 1: _c}, switch (1 + 0) do {case 1: {7}; case _c: {8}}]", "[9,7]|0"},
      {"switch (1 + 0) do {case 1: {1 / 0}; default {2}}", "<null>|0"},
      {"_r = switch (2 + 0) do {case 1: {1}; case 2: {_a = 1 / 0; 4}}; [isNil \"_r\", isNil \"_a\"]",
       "[true,true]|0"},
      {"switch (1 / 0) do {case 1: {1}; default {2}}", "<null>|6"},
      {"___switch = 4; [switch (1 + 0) do {case 1: {2}}, ___switch]", "[2,1]|0"},
      {"call {private \"___switch\"; ___switch = 3; switch (1 + 0) do {case 1: {2}}}", "2|0"},
      {"try {switch (1 + 0) do {case 1: {throw \"t\"; 2}}; 3} catch {_exception + \"!\"}", "\"t!\"|0"},
      {"_f = {throw [_this]}; try {switch (2 + 0) do {case 2: {5 call _f}}} catch {_exception}", "[5]|0"},
      {"_c = {\"lit\"}; _d = {7}; [switch (1 + 0) do {case 1: _c}, switch (2 + 0) do {case 2: _d}, switch (3 + 0) do "
       "{default _c}, switch (4 + 0) do {case 4: {[1, 2]}}, switch (5 + 0) do {case 5: {}}]",
       "[\"lit\",7,\"lit\",[1,2],<null>]|0"},
      {"call {switch (1 + 0) do {case 1: {if true exitWith {5}; 6}}; 7}", "7|0"},
      {"call {scopeName \"s\"; switch (1 + 0) do {case 1: {breakTo \"s\"; 3}}; 4}", "4|0"},
      {"switch registerTwice do {case 0: {twice 3}}", "6|0"},
      {"_r = [switch (1 + 0) do {case 1: {registerTwice}}, twice 4]; _r", "[0,8]|0"},
      {"switch = 1; switch", "1|0"},
      {"[1, switch (2 + 1) do {case 3: {[2, 3]}}, 4]", "[1,[2,3],4]|0"},
  };
  ExpectAllAlikeAnswering(cases, "switch in one step", AddRegisterTwice);
}

// "try {...} catch {...}" read as one step (no try value made between): values of every
// kind thrown and read back through `_exception`, throws from nested blocks, calls, loops
// and switches, errors that are not thrown, nested and repeated tries, code held by a
// variable, and "try" and "catch" given other meanings.
TEST(CompiledCode, TryBlocksReadAsOneStepRunAlikeThroughBothPathsWithTheirValues)
{
  const AlikeCase cases[] = {
      {"[try {throw 1.5} catch {_exception}, try {throw \"t\"} catch {_exception}, try {throw true} catch "
       "{_exception}, try {throw [1, [2]]} catch {_exception}]",
       "[1.5,\"t\",true,[1,[2]]]|0"},
      {"[try {throw {1 + 1}} catch {call _exception}, try {throw nil} catch {isNil \"_exception\"}]", "[2,nothing]|0"},
      {"_r = try {throw (switch 1)} catch {_exception do {case 1: {\"s\"}}}; _r", "<null>|0"},
      {"[try {1 + 1} catch {5}, try {} catch {5}, try {throw 1; 2} catch {_exception + 10}]", "[2,<null>,11]|0"},
      {"_a = [1]; try {_a set [1, 2]; throw _a} catch {_exception set [2, 3]}; _a", "[1,2,3]|0"},
      {"try {if true then {if true then {throw 7}}; 1} catch {_exception * 2}", "14|0"},
      {"_f = {if (_this > 2) then {throw [_this]}; (_this + 1) call _f}; try {0 call _f} catch {_exception}", "[3]|0"},
      {"_k = 0; try {while {true} do {_k = _k + 1; if (_k == 4) then {throw _k}}} catch {_exception + 100}", "104|0"},
      {"_n = 0; for \"_i\" from 1 to 3 do {_n = _n + (try {if (_i == 2) then {throw 10}; _i} catch "
       "{_exception})}; _n",
       "14|0"},
      {"try {switch 2 do {case 2: {throw \"s\"}}} catch {_exception + \"!\"}", "\"s!\"|0"},
      {"try {try {throw 1} catch {throw (_exception + 1)}} catch {_exception * 10}", "20|0"},
      {"try {try {2} catch {throw 1}} catch {5}", "2|0"},
      {"try {1 / 0} catch {2}", "<null>|0"},
      {"_r = try {_z = 1 / 0; 3} catch {2}; [isNil \"_r\", isNil \"_z\"]", "[true,true]|0"},
      {"try {throw 1} catch {1 / 0}", "<null>|0"},
      {"_r = try {throw 1} catch {_q = 4; _exception}; [_r, isNil \"_q\", isNil \"_exception\"]",
       "[1,true,true]|0"},
      {"_c = {throw 3}; [try _c catch {_exception}, try (_c) catch {_exception + 1}]", "[3,4]|0"},
      {"_t = try {throw 4}; [_t catch {_exception}, try {5} catch {6}]", "[4,5]|0"},
      {"try 5 catch {1}", "<null>|20"},
      {"try {throw 1} catch 5", "<null>|20"},
      {"call {scopeName \"s\"; try {breakOut \"s\"; 1} catch {2}; 3}", "<null>|0"},
      {"try {registerTwice} catch {1}; twice 2", "4|0"},
      {"[try {throw registerTwice} catch {twice _exception}, 1]", "[0,1]|0"},
      {"try = 1; try", "1|0"},
      {"throw 5", "<null>|30"},
      // Once a try in one step has ended, a throw goes to the try around it, or to none.
      {"[try {1} catch {2}, try {throw 3} catch {4}]; throw 5", "[1,4]|30"},
      {"try {try {1} catch {2}; throw 3} catch {_exception + 1}", "4|0"},
      {"_t = try {_r = try {throw 1} catch {_exception}; throw (_r + 6)}; [_t catch {_exception}, _t catch {0}]",
       "[7,0]|0"},
      {"_t = try {try {throw 1} catch {throw (_exception + 2)}}; _t catch {_exception * 3}", "9|0"},
      {"_f = {try {_this} catch {0}}; _r = [1 call _f, 2 call _f]; try {throw _r} catch {_exception}", "[1,2]|0"},
      {"try {try {1 / 0} catch {2}} catch {3}; throw 4", "<null>|30"},
  };
  ExpectAllAlikeAnswering(cases, "try in one step", AddRegisterTwice);
}

// A value the run made, assigned to a variable there is: texts, arrays, codes and nil,
// values held elsewhere too, globals, variables of outer scopes and of blocks run in the
// calling context, and errors before and after.
TEST(CompiledCode, MadeValuesAssignedToVariablesThereAreRunAlikeThroughBothPaths)
{
  const AlikeCase cases[] = {
      {"_s = \"ab\"; _t = 0; _t = _s call {_this}; _t = _t + \"c\"; [_s, _t]", "[\"ab\",\"abc\"]|0"},
      {"_a = [1]; _b = 0; _b = [_a] select 0; _b set [1, 2]; [_a, _b]", "[[1,2],[1,2]]|0"},
      {"_c = 0; _c = {1 + 2}; _c = call _c; _c", "3|0"},
      {"_n = 1; _n = [] select 5; isNil \"_n\"", "<null>|6"},
      {"_n = 1; _n = [nil] select 0; isNil \"_n\"", "true|0"},
      {"g = 1; g = str 5; g = g + \"!\"; g", "\"5!\"|0"},
      {"_v = 0; if true then {_v = str 3}; call {_v = _v + \"4\"}; _v", "\"34\"|0"},
      {"_k = 1; _k = try {1 / 0} catch {2}; _k", "<null>|0"},
      {"_k = 1; _k = str (1 / 0); _k", "<null>|6"},
      {"_k = 1; _k = str 2; _k = str _k; _k = [_k, _k]; _k", "[\"\"2\"\",\"\"2\"\"]|0"},
      {"_w = str 4; _w", "\"4\"|0"},
      {"_h = \"x\"; _h = [\"fizz\", \"one\"] select 1; _h", "\"one\"|0"},
      {"_r = []; for \"_i\" from 1 to 3 do {_q = 0; _q = str _i; _r set [count _r, _q]}; _r", "[\"1\",\"2\",\"3\"]|0"},
  };
  ExpectAllAlikeAnswering(cases, "made value assigned");
}

// A text held elsewhere too (a literal, another variable, what a call or a switch gave),
// assigned to a variable whose own text no one else holds: the copy the assignment makes
// goes into the variable's own text, which must then read as a copy would (its text, its
// compiled form), stay apart from the source when either grows or changes, and leave the
// values' count where a copy leaves it.
TEST(CompiledCode, TextsCopiedIntoTheirVariablesOwnTextsRunAlikeAndCountAlike)
{
  const AlikeCase cases[] = {
      {"_k = \"a\"; _k = \"b\"; _k = \"\"; _k = \"cd\"; _k", "\"cd\"|0"},
      {"_a = \"x\"; _b = \"y\"; _b = _a; _a = _a + \"z\"; _b = _b + \"w\"; [_a, _b]", "[\"xz\",\"xw\"]|0"},
      {"_c = {1 + 2}; _d = \"q\"; _d = _c; [call _d, call _c, _d]", "[3,3,\"1 + 2\"]|0"},
      {"_d = {4}; _e = \"q\"; call _d; _d = \"5\"; _e = {6}; [call _d, call _e]", "[5,6]|0"},
      {"_s = \"\"; for \"_i\" from 1 to 3 do {_s = _s + \"ab\"}; _t = \"q\"; _t = _s; _s = _s + \"c\"; [_s, _t]",
       "[\"abababc\",\"ababab\"]|0"},
      {"_t = \"q\"; _t = _t; _t = _t + \"r\"; _t", "\"qr\"|0"},
      {"_k = \"x\"; _r = [_k]; _k = \"y\"; [_r, _k]", "[[\"x\"],\"y\"]|0"},
      {"_k = \"\"; _f = {\"fizz\"}; for \"_i\" from 1 to 3 do {_k = call _f; _k = _k + \"!\"}; [_k, call _f]",
       "[\"fizz!\",\"fizz\"]|0"},
      {"_k = \"a\"; _k = 5; _k = \"b\"; _k = [1]; _k = \"c\"; _k", "\"c\"|0"},
      {"g = \"a\"; g = call {\"b\"}; g = \"c\"; g", "\"c\"|0"},
      {"_k = \"a\"; _m = _k; _k = \"b\"; _m = \"c\"; [_k, _m]", "[\"b\",\"c\"]|0"},
      {"_f = {switch (_this mod 2) do {case 0: {\"even\"}; default {\"odd\"}}}; _k = \"\"; _r = []; "
       "for \"_i\" from 0 to 3 do {_k = try {_i call _f} catch {\"no\"}; _r set [count _r, _k]}; [_r, _k]",
       "[[\"even\",\"odd\",\"even\",\"odd\"],\"odd\"]|0"},
      {"_k = \"a\"; _k = str (1 / 0); _k", "<null>|6"},
  };
  ExpectAllAlikeCountedBack(cases, "texts copied in place");
}

// "find" on an array literal, whose elements wait on the stack for the search: elements
// and operands of every kind, bare numbers among them, nothing found, operands that take
// the long way or fail, and arrays changed after the search.
TEST(CompiledCode, FindOnArrayLiteralsRunsAlikeThroughBothPathsWithTheirValues)
{
  const AlikeCase cases[] = {
      {"_k = \"other\"; [[\"fizz\",\"one\",\"other\"] find _k, [\"fizz\",\"one\"] find _k, [\"A\"] find \"a\"]",
       "[2,-1,-1]|0"},
      {"_i = 2; [[1, _i, 1 + 2] find 3, [1, _i, 1 + 2] find _i, [_i * 2, 0] find 4, [0.5] find 0.5]", "[2,1,0,0]|0"},
      {"[[true, false] find false, [[1], 1] find 1, [[1]] find [1], [nil, 1] find 1]", "[1,1,-1,1]|0"},
      {"[1, 2] find nil", "scalar|0"},
      {"[1, 2] find _zz", "<null>|4"},
      {"_b = [1, 2, 3]; _i = [_b select 0, _b] find 1; _b set [0, 9]; [_i, _b, [_b select 0] find 1]", "[0,[9,2,3],-1]|0"},
      {"_b = [1]; _a = [_b, _b]; _i = [_b, 2] find 2; _b set [3, 1]; [_i, _a]",
       "[1,[[1,<null>,<null>,1],[1,<null>,<null>,1]]]|0"},
      {"_s = \"x\"; _i = [_s, \"y\"] find \"y\"; _s = _s + \"z\"; [_i, _s]", "[1,\"xz\"]|0"},
      {"_a = [1, 2]; _a set [5, [3] find 3]; _a set [-1, 0]", "<null>|6"},
      {"_a = [1, 2]; _a set [[3] find 4, 0]", "<null>|6"},
      {"_a = [0]; _a set [[\"x\"] find \"x\", [\"q\", 1] find 1]; _a", "[1]|0"},
      {"[registerTwice, 1] find 0", "0|0"},
      {"[1, 2] find registerTwice", "-1|0"},
      {"find = 1; [1] find 1", "<null>|18"},
      {"[[1, 2] find 2, [1, 2] find 2 + 1]", "[1,-1]|0"},
      {"_k = \"fizzy\"; [[\"fizz\", \"fizzy\", \"f\"] find _k, [\"\", \"a\"] find \"\", [\"ab\", \"a\"] find \"a\", "
       "[\"a\", \"\"] find \"\", [\"ba\", \"ab\"] find \"ab\"]",
       "[1,0,1,1,1]|0"},
      {"_e = \"\"; _t = \"one\"; [[_t, \"one\"] find \"one\", [\"x\", _e] find _e, [\"One\", \"one\"] find _t]",
       "[0,1,1]|0"},
  };
  ExpectAllAlikeAnswering(cases, "find on literals", AddRegisterTwice);
}

// An element stepped by a number ("a set [i, (a select i) + n]") and "find" on literals of
// constants only, each taken at once where it can: kinds that are not arrays, numbers or
// texts, missing and nil variables, indexes out of range, read-only arrays, elements held
// elsewhere or borrowed below, names that change meaning within the statement, loops.
TEST(CompiledCode, ElementStepsAndFindsAmongConstantsRunAlikeThroughBothPaths)
{
  const AlikeCase cases[] = {
      {"_a = [1,2,3]; _i = 1; _a set [_i, (_a select _i) + 1]; _a set [_i, (_a select _i) - 5]; _a", "[1,-2,3]|0"},
      {"_a = [1,2]; _i = 0.5; _a set [_i, (_a select _i) + 1]; _i = -0.5; _a set [_i, (_a select _i) + 1]; _a",
       "[3,2]|0"},
      {"_a = [1,2]; _i = 2; _a set [_i, (_a select _i) + 1]; _a", "[1,2,scalar]|0"},
      {"_a = [1,2]; _i = 3; _a set [_i, (_a select _i) + 1]; _a", "<null>|6"},
      {"_a = [1,2]; _i = -1; _a set [_i, (_a select _i) + 1]; _a", "<null>|6"},
      {"_a = [1,2]; _i = 0 / 0; _a set [_i, (_a select _i) + 1]; _a", "<null>|6"},
      {"_a = [1,2]; _i = \"x\"; _a set [_i, (_a select _i) + 1]; _a", "<null>|20"},
      {"_a = [1,2]; _i = true; _a set [_i, (_a select _i) + 1]; _a", "<null>|20"},
      {"_a = 5; _i = 0; _a set [_i, (_a select _i) + 1]; _a", "<null>|20"},
      {"_a = \"xy\"; _i = 0; _a set [_i, (_a select _i) + 1]; _a", "<null>|20"},
      {"_a = [\"x\", [1], true, nil]; _i = 0; _a set [_i, (_a select _i) + 1]; _a", "<null>|1"},
      {"_a = [[1], 2]; _i = 0; _a set [_i, (_a select _i) + 1]; _a", "<null>|1"},
      {"_a = [true]; _i = 0; _a set [_i, (_a select _i) + 1]; _a", "<null>|20"},
      {"_a = [1]; _i = 0; _zz set [_i, (_zz select _i) + 1]; _a", "<null>|4"},
      {"_a = [1]; _a set [_zz, (_a select _zz) + 1]; _a", "<null>|4"},
      {"private [\"_a\", \"_i\"]; _i = 0; _a set [_i, (_a select _i) + 1]; _a", "scalar bool array string 0xe0ffffef|0"},
      {"_a = [1]; private \"_i\"; _a set [_i, (_a select _i) + 1]; _a", "<null>|20"},
      {"_a = [1]; _a set [_a, (_a select _a) + 1]; _a", "<null>|20"},
      {"_r = ro; _i = 0; _r set [_i, (_r select _i) + 1]; ro", "<null>|5"},
      {"_a = [1,2]; _i = 0; _b = _a select _i; _a set [_i, (_a select _i) + 4]; [_a, _b]", "[[5,2],1]|0"},
      {"_b = [7]; _a = [_b select 0]; _i = 0; _a set [_i, (_a select _i) + 1]; [_a, _b]", "[[8],[7]]|0"},
      {"_a = [1,2]; _i = 0; [_a select _i, _a set [_i, (_a select _i) + 1], _a]", "[1,<null>,[2,2]]|0"},
      {"_a = [1,2]; _i = 0; [_a select _i, (_a select _i) + (_a set [_i, (_a select _i) + 1]), _a]",
       "[1,scalar,[2,2]]|0"},
      {"_a = [0,0]; _i = 1; _a set [_i, (_a select _i) + 16777216]; _a set [_i, (_a select _i) + 1]; _a",
       "[0,1.67772e+07]|0"},
      {"_a = [0,0]; _i = 1; [registerTwice, _a set [_i, (_a select _i) + 1], twice 2, _a]", "[0,<null>,4,[0,1]]|0"},
      {"_a = [0,0]; _i = 1; _r = _a set [_i, (_a select _i) + 1]; [isNil \"_r\", _a]", "[true,[0,1]]|0"},
      {"_c = [0,0,0]; for \"_j\" from 0 to 8 do { _k = _j mod 3; _c set [_k, (_c select _k) + 1] }; _c", "[3,3,3]|0"},
      {"_c = [0,0]; _k = 0; while {_k < 4} do { _c set [_k mod 2, (_c select (_k mod 2)) + 1]; _k = _k + 1 }; _c",
       "[2,2]|0"},
      {"[5, 6] call {_i = 1; _this set [_i, (_this select _i) - 6]; _this}", "[5,0]|0"},
      {"_k = \"other\"; [[\"fizz\",\"one\",\"other\"] find _k, [\"fizz\",\"one\"] find _k, [\"A\"] find \"a\"]",
       "[2,-1,-1]|0"},
      {"_k = \"1\"; [[1, \"1\", [\"1\"]] find _k, [1, true, \"1\"] find \"1\", [\"\", \"a\"] find \"\"]", "[1,2,0]|0"},
      {"_k = 1; [[\"1\", 1] find _k, [\"a\"] find 1]", "[1,-1]|0"},
      {"[\"a\"] find _zz", "<null>|4"},
      {"private \"_k\"; [\"a\"] find _k", "scalar|0"},
      {"_k = [\"a\"]; [[\"a\"] find _k, [[\"a\"], \"a\"] find \"a\"]", "[-1,1]|0"},
      {"_k = \"b\"; _k = [\"a\", \"b\"] find _k; _k = _k + 1; _k", "2|0"},
      {"_k = \"b\"; [registerTwice, [\"a\", \"b\"] find _k, twice 2]", "[0,1,4]|0"},
      {"find = 1; [\"a\"] find \"a\"", "<null>|18"},
      {"_n = 0; for \"_j\" from 1 to 4 do { _k = [\"x\", \"y\"] select (_j mod 2); _n = _n + ([\"y\", \"x\"] find _k) }; "
       "_n",
       "2|0"},
  };
  ExpectAllAlikeAnswering(cases, "element steps and finds among constants", [](GameState &state) {
    AddRegisterTwice(state);
    GameValue array = state.CreateGameValue(GameArray);
    array.GetArray().Add(GameValue(1.0f));
    state.VarSet("ro", array, false);
    array.GetData()->SetReadOnly(true);
  });
}

// "@" on texts: indexes in and out of range, negative, NaN and huge, bytes of multi-byte
// characters, and one-byte elements changed after they were taken (the text they share
// with every element of that byte stays as it was).
TEST(CompiledCode, ElementsOfTextsRunAlikeThroughBothPathsWithTheirValues)
{
  const AlikeCase cases[] = {
      {"[\"abc\" @ 0, \"abc\" @ 2, \"abc\" @ 3, \"abc\" @ -1, \"abc\" @ -3, \"abc\" @ -4, \"\" @ 0]",
       "[\"a\",\"c\",\"\",\"c\",\"a\",\"\",\"\"]|0"},
      {"[\"abc\" @ 0.5, \"abc\" @ 1.5, \"abc\" @ -0.5, \"abc\" @ 1e20, \"abc\" @ -1e20]",
       "[\"a\",\"c\",\"a\",\"\",\"\"]|0"},
      {"[\"abc\" @ (sqrt -1), count (\"abc\" @ (sqrt -1))]", "[\"\",0]|0"},
      {"_t = \"a\" + (\"\xC3\xA9\" + \"z\"); [count _t, count (_t @ 1), (_t @ 1) + (_t @ 2) == \"\xC3\xA9\", _t @ 3, "
       "_t @ -2 == (_t @ 2)]",
       "[4,1,true,\"z\",true]|0"},
      {"_c = \"abc\" @ 1; _c = _c + \"x\"; [_c, \"abc\" @ 1, \"xbx\" @ 1]", "[\"bx\",\"b\",\"b\"]|0"},
      {"_s = \"\"; for \"_i\" from 0 to 2 do {_c = \"xyz\" @ _i; _c = _c + \"!\"; _s = _s + _c}; [_s, \"xyz\" @ 0]",
       "[\"x!y!z!\",\"x\"]|0"},
      {"_w = \"\"; _t = \"ab\"; for \"_i\" from 0 to 1 do {_w = _t @ _i; _w = _w + _w}; [_w, _t @ 1]",
       "[\"bb\",\"b\"]|0"},
      {"_c = \"q\" @ 0; _d = _c call {_this}; [_d, call (\"5\" @ 0), _c == _d]", "[\"q\",5,true]|0"},
      {"\"abc\" @ \"x\"", "<null>|20"},
  };
  ExpectAllAlikeAnswering(cases, "text elements", [](GameState &s) { RegisterStringCommands(s); });
}

// Handlers that keep and change nothing they are given get a run's operands lent: values
// of variables, numbers not made values yet, values made by the statement, and the
// handler's result sharing an operand must come out as the reader's, errors too.
TEST(CompiledCode, OperandsLentToHandlersThatKeepNothingRunAlikeThroughBothPaths)
{
  const AlikeCase cases[] = {
      {"_a = [1,[2]]; _b = + _a; (_b select 1) set [0, 5]; [_a, _b, str _a, count _a, typeName _a]",
       "[[1,[2]],[1,[5]],\"[1,[2]]\",2,\"ARRAY\"]|0"},
      {"_a = [1,2,2,3]; _r = _a - [2]; _r set [0, 9]; [_a, _r, 2 in _a, _a find 3]", "[[1,2,2,3],[9,3],true,3]|0"},
      {"_a = [1]; _b = _a + [_a select 0, 1 + 1]; _b set [0, 7]; [_a, _b]", "[[1],[7,1,2]]|0"},
      {"_s = \"ab\"; _t = _s + \"c\"; _u = {x} else {y}; [_s, _t, count _u, sqrt (3 + 1), - (2 * 3), _s min 1]",
       "<null>|20"},
      {"_s = \"ab\"; _t = _s + \"c\"; _u = {x} else {y}; [_s, _t, count _u, sqrt (3 + 1), - (2 * 3), 2 min 1, 2 ^ 3]",
       "[\"ab\",\"abc\",2,2,-6,1,8]|0"},
      {"_v = 5; _w = + _v; _w = _w + 1; [_v, _w, str (_v * 2), parseNumber \"7\" + _v]", "[5,6,\"10\",12]|0"},
      {"_a = [1,2]; _r = [_a select 0, str _a, _a select 9]; _r", "<null>|6"},
      {"_a = [1,2]; [count (_a + _a), count (_a - _a), _a - _a]", "[4,0,[]]|0"},
      {"_f = {if true then {_f = 0; 1} else {2}}; [call _f, _f]", "[1,0]|0"},
      {"_f = {if true then {_f = 0; 1}}; [call _f, _f, if false then {1}, if true then {}]", "[1,0,<null>,<null>]|0"},
      {"_s = \"a\"; _s = _s + \"b\"; _t = _s; _s = _s + \"c\"; _s = _s; _u = _s; _u = _u + \"d\"; [_s, _t, _u]",
       "[\"abc\",\"ab\",\"abcd\"]|0"},
      {"_a = [1]; _a = _a; _b = _a; _b = _b; _b set [0, 2]; _v = 5; _v = _v; _w = _v; _w = _w; [_a, _v, _w]",
       "[[2],5,5]|0"},
      {"_r = []; {_x = _x; _r set [count _r, _x]} forEach [1, \"a\"]; [5] call {_this = _this; _r set [2, _this]}; "
       "private \"_n\"; _n = _n; [_r, isNil \"_n\"]",
       "[[1,\"a\",[5]],true]|0"},
      {"gv = \"x\"; gv = gv + \"y\"; gv = gv; _k = 0; while {_k < 3} do {_k = _k + 1; gv = gv + \"z\"; gv = gv}; gv",
       "\"xyzzz\"|0"},
      {"_b = {_k = 5; _k}; _r = if true then _b; _s = if false then _b; [_r, isNil \"_s\", isNil \"_k\"]",
       "[5,true,true]|0"},
      {"_a = [1]; _r = if true then {_a set [0, 2]; _a select 3}; [_r, _a]", "[<null>,[2]]|0"},
      {"_a = [1]; _r = if true then {_a select 3}; _a", "[1]|0"},
      {"_f = {if true then {_f = nil; _k = 0; while {_k < 3} do {_k = _k + 1}; _k}}; [call _f, isNil \"_f\"]",
       "[3,true]|0"},
      {"_f = {if (_this > 0) then {_f = 0; _g = 0; _this} else {_f = 1; 0}}; _g = _f; [3 call _g, _f, _g]",
       "[3,0,0]|0"},
      {"_f = {if false then {1} else {_f = nil; _k = 0; while {_k < 3} do {_k = _k + 1}; _k}}; [call _f, isNil \"_f\"]",
       "[3,true]|0"},
  };
  ExpectAllAlikeAnswering(cases, "lent operands");
}

// The arithmetic and comparisons that two numbers meet in place, and everything that
// must take the operator's own road instead: operands that are not numbers (texts,
// arrays, truths, nil, values handlers made), NaN, the meaning changed before or within
// the statement, errors at every place of a statement, and assignments of the result to
// the variable the expression read, held elsewhere too or changed meanwhile.
TEST(CompiledCode, NumbersMetInPlaceRunAlikeThroughBothPathsWithTheirValues)
{
  const AlikeCase cases[] = {
      {"_a = 6; _b = 4; [_a + _b, _a - _b, _a * _b, _a / _b, _a mod _b, _a < _b, _a > _b, _a <= _b, _a >= _b, "
       "_a == _b, _a != _b]",
       "[10,2,24,1.5,2,false,true,false,true,false,true]|0"},
      {"[\"a\" + \"b\", [1] + [2], \"a\" == \"A\", \"a\" != \"b\"]", "[\"ab\",[1,2],true,true]|0"},
      {"_a = 1; _a + \"x\"", "<null>|1"},
      {"_a = 1; [_a] - _a", "<null>|1"},
      {"_a = true; _a * 2", "<null>|20"},
      {"_a = 1; _a < \"b\"", "<null>|20"},
      {"_u = nil; [_u + 1, 1 + _u, _u < 1]", "[scalar,scalar,bool]|0"},
      {"_n = sqrt -1; [_n == _n, _n != _n, _n < 1, _n >= 1, _n + 1 == _n + 1, (_n mod 2) != 0]",
       "[false,true,false,false,false,true]|0"},
      {"_a = abs -3; _b = _a + (abs -4) * (floor 2.5); [_a, _b, (count [1,2]) * 2]", "[3,11,4]|0"},
      {"_s = 0; _s = _s + 1 / 0; _s", "<null>|6"},
      {"_s = 2; _s = (_s mod 0) + 1", "<null>|6"},
      {"_s = 2; _s = 1 + (2 * (3 - (4 / (_s - 2))))", "<null>|6"},
      {"_t = 1; _t = _t + (_t < 2) + 1", "<null>|20"},
      {"_s = 1; _t = _s; _s = _s + 1; [_s, _t]", "[2,1]|0"},
      {"_s = 1; _r = [_s]; _s = _s * 5; [_s, _r]", "[5,[1]]|0"},
      {"_s = 1; _s = _s + (call {_s = 10; 1}); _s", "2|0"},
      {"_s = 1; _s = (call {_s = 10; 1}) + _s; _s", "11|0"},
      {"_s = 1; _s = _s + (call {_s = \"t\"; 1}); _s", "2|0"},
      {"_s = 1; call {private \"_s\"; _s = 2; _s = _s * 3}; _s", "1|0"},
      {"_s = 1; call {_s = _s * 3}; _s", "3|0"},
      {"_s = 1; _s = _t + 1; [_s, isNil \"_t\"]", "<null>|4"},
      {"_s = 0; for \"_i\" from 1 to 3 do { _s = _s + _i * (registerTwice) + _i }; _s", "6|0"},
      {"_s = 0; for \"_i\" from 1 to 3 do { _s = _s + (_i mod 2); if (_i == 2) then {call {mod = 1}} }; _s", "1|0"},
      {"_s = 0; _r = []; for \"_i\" from 1 to 3 do { _r set [count _r, (call {if (_i == 2) then {pi = 9}; 0}) + _i * 2 "
       "+ pi] }; _r",
       "[5.14159,13,15]|0"},
      {"_k = 7; _n = 0; while {_k != 1} do { if (_k mod 2 == 0) then {_k = _k / 2} else {_k = 3 * _k + 1}; _n = _n + "
       "1 }; _n",
       "16|0"},
      {"_v = 1; _v = _v - 1 - 1; _v = -_v * 2; _v", "2|0"},
      {"_a = 7; [_a + 1, _a - 1, _a * 2, _a / 2, _a mod 2, _a < 7, _a > 7, _a <= 7, _a >= 8, _a == 7, _a != 7, "
       "_a mod 2 == 1, 3 * _a + 1]",
       "[8,6,14,3.5,1,false,false,true,false,true,false,true,22]|0"},
      {"_a = 7; _a / 0", "<null>|6"},
      {"_a = 7; _b = _a + 1; _a mod 0", "<null>|6"},
      {"_a = \"x\"; _a + 1", "<null>|1"},
      {"_a = [1]; _a + 1", "<null>|1"},
      {"_a = true; [_a == 1, _a != 0]", "<null>|20"},
      {"_u = nil; [_u + 1, _u < 1, _u == 0]", "[scalar,bool,bool]|0"},
      {"_n = sqrt -1; [_n + 1 == _n, _n < 1, _n > 1, _n != 1, (_n mod 2) == 0, _n / 2 >= 0]",
       "[false,false,false,true,false,false]|0"},
      {"_a = -7; [_a mod 3, _a mod -3, -0 * 1, _a * 0, 0 / 2, (-_a) / 4]", "[-1,-1,-0,-0,0,1.75]|0"},
      {"_r = []; for \"_i\" from 1 to 3 do { _r set [count _r, (registerTwice) + _i * 2 + 1] }; _r", "[3,5,7]|0"},
      {"_r = []; for \"_i\" from 1 to 3 do { _r set [count _r, (call {if (_i == 2) then {call {mod = 1}}; 0}) + _i mod "
       "2] }; _r",
       "[1]|0"},
      {"_s = 16777215; _s = _s + 1; _s = _s + 1; _s", "1.67772e+07|0"},
  };
  ExpectAllAlikeAnswering(cases, "numbers in place", AddRegisterTwice);
}

// `private` runs with its names lent, and a number held by a variable or the form goes
// into a variable that exists without the long way: names in arrays, names that are not
// texts or not local, names declared twice or after a read of the outer variable, and
// numbers stored over numbers, texts, arrays, shared values, loop counters and `_this`.
// Both paths must agree, with the debugger and without it, and give these values.
TEST(CompiledCode, PrivateNamesAndHeldNumbersRunAlikeThroughBothPaths)
{
  const AlikeCase cases[] = {
      {"_f = {private [\"_a\",\"_b\"]; _a = _this; _b = _a; _a = 2; [_a, _b]}; [1 call _f, 3 call _f]",
       "[[2,1],[2,3]]|0"},
      {"private 5; 1", "<null>|20"},
      {"private [\"_a\", 3]; _a = 1; _a", "<null>|20"},
      {"private [\"_a\", \"b\"]; _a = 1; _a", "<null>|21"},
      {"private \"x\"; 1", "<null>|21"},
      {"private \"\"; 1", "<null>|21"},
      {"_f = {private \"_K\"; _k = _this; private \"_k\"; _K}; [2 call _f, 3 call _f]", "[2,3]|0"},
      {"private \"_a\"; private \"_a\"; _a = 1; private \"_a\"; private [\"_a\", \"_a\"]; _a", "1|0"},
      {"_x = 1; [call {_a = _x; private \"_x\"; _x = _a + 1; [_a, _x]}, _x]", "[[1,2],1]|0"},
      {"_x = 1; _f = {_a = _x; private \"_x\"; _x = _this; [_a, _x]}; [4 call _f, _x, 5 call _f]",
       "[[1,4],1,[1,5]]|0"},
      {"_c = 5; _d = _c; _c = 6; [_c, _d]", "[6,5]|0"},
      {"_a = [1]; _v = 3; _a = _v; _v = 4; [_a, _v]", "[3,4]|0"},
      {"_s = \"t\"; _v = 2; _s = _v; _s = 7; _v = _s; [_s, _v]", "[7,7]|0"},
      {"_a = 1; _b = [_a]; _c = 2; _a = _c; [_a, _b, _c]", "[2,[1],2]|0"},
      {"g = 0; 5 call {g = _this}; [g, 3 call {_this = 4; _this}, 6 call {_this = _this; _this}]", "[5,4,6]|0"},
      {"_r = []; for \"_i\" from 1 to 3 do {_j = _i; _i = _j; _r set [count _r, _i]}; _r", "[1,2,3]|0"},
      {"_n = 0; _f = {_n = _this; _n}; [3 call _f, _n, 4 call {private \"_n\"; _n = _this; _n}, _n]",
       "[3,3,4,3]|0"},
      {"_u = nil; _v = 8; _u = _v; _w = _u; _w = 9; [_u, _v, _w]", "[8,8,9]|0"},
      // A called code's own private: any case of the name, hiding the caller's, declared
      // again, refused for a global name, and in a block of its own down a recursion.
      {"_f = {private \"_N\"; _n = _this; if (_n > 0) then {[_N, (_n - 1) call _f]} else {[_N]}}; 2 call _f",
       "[2,[1,[0]]]|0"},
      {"_n = 7; _f = {private \"_n\"; [isNil \"_n\", _this]}; [1 call _f, _n]", "[[true,1],7]|0"},
      {"_f = {private \"_a\"; _a = _this; private \"_a\"; _a}; [1 call _f, 2 call _f]", "[1,2]|0"},
      {"_f = {private \"x\"; _this}; [1 call _f, 2]", "[<null>,2]|0"},
      {"_f = {if (_this > 0) then {private \"_q\"; _q = _this; [_q, (_this - 1) call _f]} else {[isNil \"_q\"]}}; "
       "2 call _f",
       "[2,[1,[false]]]|0"},
      {"if (true) then {private \"_z\"; _z = 3; [_z, call {private \"_z\"; isNil \"_z\"}, _z]}", "[3,true,3]|0"},
  };
  ExpectAllAlikeAnswering(cases, "private and held numbers");
}

// A number given to a code by "call", literal codes of "then" alone or paired by "else", a
// block of "then" or "else" that is one operand, a comparison with a number literal whose
// truth goes to "if", and "private" of one literal local name, each taken at once while
// what names mean holds: other kinds of operands, missing and nil values, errors in and
// of the call and the blocks, code that replaces the variable it came from, recursion to
// the stack's last context and past it, names in any case and of any length, and what
// names mean changing within the statement. Both paths must agree, with the debugger and
// without it, and give these values.
TEST(CompiledCode, CallsBlocksOfOneOperandAndPrivatesTakenAtOnceRunAlike)
{
  const AlikeCase cases[] = {
      // "call" with a number and a code, and with anything else.
      {"_f = {_this * 2}; [3 call _f, 2.5 call _f, (1 + 1) call _f, -1 call _f, 5 call {_this}]", "[6,5,4,-2,5]|0"},
      {"_f = {_this}; [\"t\" call _f, [1] call _f, true call _f, nil call _f]", "[\"t\",[1],true,scalar bool array string nothing 0xe0ffffff]|0"},
      {"1 call 2", "<null>|20"},
      {"1 call nil", "scalar bool array string nothing 0xe0ffffff|0"},
      {"_r = 1 call _g; [isNil \"_r\", 1]", "<null>|4"},
      {"_f = {_this / 0}; [1 call _f, 2]", "[<null>,2]|0"},
      {"_f = {_f = {_this + 100}; _this}; [1 call _f, 1 call _f]", "[1,101]|0"},
      {"_f = {if (_this < 1) then {0} else {_this + ((_this - 1) call _f)}}; 10 call _f", "55|0"},
      {"_f = {(_this + 1) call _f}; 0 call _f", "<null>|31"},
      {"1 call {_this call {_this + 1}}", "2|0"},
      {"(registerTwice) + (1 call {twice _this})", "2|0"},
      {"_c = {_this + 1}; _r = []; for \"_i\" from 1 to 3 do {_r set [count _r, (_i call _c) + (registerTwice)]}; _r", "[2,3,4]|0"},
      // A block of one operand.
      {"_n = 3; [if true then {_n} else {0}, if false then {_n} else {5}, if true then {\"t\"}, if true then {1.5}, "
       "if (_n > 2) then {true} else {false}, if (_n < 2) then { _n }]",
       "[3,5,\"t\",1.5,true,<null>]|0"},
      {"_r = if true then {_missing} else {0}; [isNil \"_r\", 1]", "[true,1]|0"},
      {"_r = if false then {0} else {_this}; [isNil \"_r\", 2]", "[true,2]|0"},
      {"_n = nil; _r = if true then {_n} else {1}; [isNil \"_r\", 3]", "[true,3]|0"},
      {"x = 4; [if true then {x}, if false then {0} else {y}]", "[4,scalar bool array string 0xe0ffffef]|0"},
      {"_f = {private \"_n\"; _n = _this; if (_n < 2) then {_n} else {_n * 10}}; [1 call _f, 3 call _f]", "[1,30]|0"},
      {"_n = 2; [5 call {if true then {_n} else {0}}, 6 call {if false then {0} else {_this}}]", "[2,6]|0"},
      {"_v = [1, 2]; _w = if true then {_v}; _w set [0, 9]; [_v, _w]", "[[9,2],[9,2]]|0"},
      {"_a = {_n}; _n = 1; [if true then _a else {0}, if true then {registerTwice} else {1}, if true then {twice 2}]",
       "[1,0,4]|0"},
      // "then" with a literal code, alone or paired by "else".
      {"[if true then {1}, if false then {1}, if true then {1} else {2}, if false then {1} else {2}, 3]", "[1,<null>,1,2,3]|0"},
      {"_i = if false; _j = if true; [_i then {5} else {6}, _j then {7}, _i then {8}]", "[6,7,<null>]|0"},
      {"[true then {1}, 2]", "<null>|20"},
      {"_r = 1 then {1} else {2}; [isNil \"_r\", 4]", "<null>|20"},
      {"[if true then \"1 + 1\", if false then \"0\" else \"2 + 2\", if true then {}]", "[2,4,<null>]|0"},
      {"_r = if true then {[] select 5} else {0}; [isNil \"_r\", 5]", "[true,5]|0"},
      {"_r = if false then {0} else {_u + 1}; [isNil \"_r\", 6]", "[true,6]|0"},
      {"_x = 1; _r = if (_x > 0) then {_x = 2; registerTwice; twice _x} else {0}; [_r, twice 1, _x]", "[4,2,2]|0"},
      {"_r = if true then {if false then {1} else {if true then {2}}} else {3}; _r", "2|0"},
      {"_r = call {if true then {if true exitWith {4}; 5} else {6}; 7}; _r", "7|0"},
      {"_k = 0; while {_k < 4} do {if (_k mod 2 == 0) then {_k = _k + 1} else {_k = _k + 3}}; _k", "4|0"},
      {"_v = 0; for \"_i\" from 1 to 4 do {if (_i > 2) then {_v = _v + _i}}; _v", "7|0"},
      // A comparison with a number literal whose truth goes straight to "if".
      {"_a = 3; [if (_a < 4) then {1} else {0}, if (_a > 4) then {1} else {0}, if (_a <= 3) then {1} else {0}, "
       "if (_a >= 4) then {1} else {0}, if (_a == 3) then {1} else {0}, if (_a != 3) then {1} else {0}]",
       "[1,0,1,0,1,0]|0"},
      {"_n = sqrt -1; [if (_n < 1) then {1} else {0}, if (_n != 1) then {1} else {0}, if (_n == _n) then {1} else {0}]",
       "[0,1,0]|0"},
      {"_t = \"a\"; _r = if (_t < 2) then {1} else {0}; [isNil \"_r\", 7]", "<null>|20"},
      {"_u = nil; [if (_u < 2) then {1} else {0}, 8]", "[scalar bool array string nothing 0xe0ffffff,8]|0"},
      {"_b = [1]; _r = if ((_b select 0) == 1) then {2} else {3}; _x = if (5 - 5 == 0); [_r, _x then {4}]", "[2,4]|0"},
      {"_i = 0; _s = 0; while {_i < 6} do {_i = _i + 1; if (_i mod 2 == 0) then {_s = _s + _i}}; _s", "12|0"},
      {"_r = if ((registerTwice) + 2 < 3) then {twice 1} else {0}; _r", "2|0"},
      // "private" of one literal name.
      {"_f = {private \"_N\"; _n = _this; _N}; [1 call _f, 2 call _f]", "[1,2]|0"},
      {"_a = 1; [call {private \"_a\"; isNil \"_a\"}, _a]", "[true,1]|0"},
      {"_r = call {_r = private \"_b\"; [isNil \"_r\", isNil \"_b\"]}; _r", "[true,true]|0"},
      {"[call {private \"_b\"}, 1]", "[<null>,1]|0"},
      {"call {private \"_aVeryLongNameOfALocalVariablePastTheLengthThatDeclarationsKeepForTheirTexts\"; "
       "_averylongnameofalocalvariablepastthelengththatdeclarationskeepfortheirtexts = 4; "
       "_aVeryLongNameOfALocalVariablePastTheLengthThatDeclarationsKeepForTheirTexts}",
       "4|0"},
      {"call {private \"_a\"; _a = 1; private \"_a\"; private \"_A\"; _a}", "1|0"},
      {"call {private \"_a b\"; 1}", "1|0"},
      {"call {private \"_p\" + 1}", "scalar|0"},
      {"call {(registerTwice) + (private \"_q\"); _q = twice 2; _q}", "4|0"},
      {"_f = {private \"_q\"; _q = _this; if (_q > 0) then {(_q - 1) call _f} else {[isNil \"_q\", _q]}}; 3 call _f",
       "[false,0]|0"},
  };
  ExpectAllAlikeAnswering(cases, "taken at once", AddRegisterTwice);
}

// A block of one operand that "then" or "else" chooses, read where the step stands: below
// operands borrowed from variables, its value shared with the variable (arrays changed,
// texts grown afterwards), not numbers, missing and nil, in loops and recursion, at the
// last context the stack holds, with the block left by exitWith, breakOut and throw
// around it, and where what names mean changes.
TEST(CompiledCode, BlocksOfOneOperandReadInPlaceRunAlike)
{
  const AlikeCase cases[] = {
      {"_s = 1; _n = 2; _s = _s + (if true then {_n} else {0}); _s", "3|0"},
      {"_s = 1; _n = 2; _s = (if false then {0} else {_n}) + _s; [_s, _n]", "[3,2]|0"},
      {"_a = [1]; _r = if true then {_a} else {0}; _r set [0, 5]; [_a, _r]", "[[5],[5]]|0"},
      {"_t = \"x\"; _u = if true then {_t} else {\"\"}; _u = _u + \"y\"; [_t, _u]", "[\"x\",\"xy\"]|0"},
      {"_t = \"x\"; _u = if false then {0} else {_t}; _t = _t + \"z\"; [_t, _u]", "[\"xz\",\"x\"]|0"},
      {"_v = 4; _r = [if true then {_v}, if false then {_v} else {-1}, if true then {\"c\"} else {1}]; _v = 5; _r",
       "[4,-1,\"c\"]|0"},
      {"_s = 0; for \"_i\" from 1 to 4 do { _s = _s + (if (_i mod 2 == 0) then {_i} else {10}) }; _s", "26|0"},
      {"_fib = {private \"_n\"; _n = _this; if (_n < 2) then {_n} else {((_n - 1) call _fib) + ((_n - 2) call _fib)}}; "
       "[10 call _fib, 1 call _fib, 0 call _fib]",
       "[55,1,0]|0"},
      {"_r = call { if true then {_q} else {0}; 6 }; _r", "6|0"},
      {"_r = if false then {0} else {_q}; [isNil \"_r\", 9]", "[true,9]|0"},
      {"_n = nil; _r = if false then {0} else {_n}; [isNil \"_r\", 10]", "[true,10]|0"},
      {"_r = call { _v = 1; if (_v > 0) exitWith { if true then {_v} else {0} }; 2 }; _r", "1|0"},
      {"_r = try { _v = 3; if (_v > 0) then { throw (if true then {_v} else {0}) } else {1} } catch { _exception + 1 }; _r",
       "4|0"},
      {"scopeName \"top\"; _k = 0; while {_k < 5} do { _k = _k + 1; if (_k < 3) then {_k} else { breakOut \"top\" } }; _k",
       "<null>|0"},
      {"_a = if true then {registerTwice; 1} else {0}; _n = 3; _b = if true then {_n} else {0}; [_a, _b, twice _b]",
       "[1,3,6]|0"},
  };
  ExpectAllAlikeAnswering(cases, "one operand in place", AddRegisterTwice);
  // Recursion whose last frames end in a block of one operand, up to and past the
  // stack's last context.
  for (int depth = 20; depth <= 36; ++depth)
  {
    const std::string text = "_f = {if (_this > " + std::to_string(depth) + ") then {_this} else {(_this + 1) call _f}}; 0 call _f";
    ExpectSameRunsEveryWay(text, RunOptions(), "one operand at depth");
    const std::string local = "_f = {private \"_n\"; _n = _this; if (_n < " + std::to_string(depth) +
                              ") then {(_n + 1) call _f} else {_n}}; 0 call _f";
    ExpectSameRunsEveryWay(local, RunOptions(), "one operand at depth");
  }
}

// "if" on a local compared with a number literal, its IF put in place at once: every
// comparison, the local not a number (a text, an array, nil, missing, NaN), changed to
// one by a loop, assigned by the statement, within calls and recursion, with "if" or the
// comparison given another meaning meanwhile.
TEST(CompiledCode, IfOfALocalComparedWithANumberRunsAlike)
{
  const AlikeCase cases[] = {
      {"_a = 3; [if (_a < 4) then {1} else {0}, if (_a > 4) then {1} else {0}, if (_a <= 3) then {1} else {0}, "
       "if (_a >= 4) then {1} else {0}, if (_a == 3) then {1} else {0}, if (_a != 3) then {1} else {0}]",
       "[1,0,1,0,1,0]|0"},
      {"_a = -0; [if (_a == 0) then {1} else {0}, if (_a < 0) then {1} else {0}, if (_a >= 0) then {1}]", "[1,0,1]|0"},
      {"_n = sqrt -1; [if (_n < 1) then {1} else {0}, if (_n != 1) then {1} else {0}, if (_n >= 1) then {1} else {0}]",
       "[0,1,0]|0"},
      {"_t = \"a\"; _r = if (_t < 2) then {1} else {0}; [isNil \"_r\", 7]", "<null>|20"},
      {"_t = [1]; _r = if (_t == 1) then {1} else {0}; [isNil \"_r\", 7]", "<null>|20"},
      {"_u = nil; [if (_u < 2) then {1} else {0}, 8]", "[scalar bool array string nothing 0xe0ffffff,8]|0"},
      {"_r = if (_zz < 2) then {1} else {0}; [isNil \"_r\", 9]", "<null>|4"},
      {"_s = 0; _x = \"a\"; for \"_i\" from 1 to 4 do { if (_i == 3) then { _x = 1 }; if (_x == 1) then { _s = _s + 10 } "
       "else { _s = _s + 1 } }; _s",
       "0|0"},
      {"_s = 0; _x = 5; for \"_i\" from 1 to 4 do { if (_i == 3) then { _x = 1 }; if (_x == 1) then { _s = _s + 10 } "
       "else { _s = _s + 1 } }; _s",
       "22|0"},
      {"_s = 0; _x = 1; for \"_i\" from 1 to 4 do { if (_x == 1) then { _s = _s + 10 } else { _s = _s + 1 }; "
       "if (_i == 2) then { _x = nil } }; _s",
       "20|0"},
      {"_n = 1; _n = if (_n < 2) then {_n + 5} else {0}; _n", "6|0"},
      {"_n = 5; _r = if (_n > 2) then {_n = \"b\"; _n} else {0}; [_r, if (_n == 1) then {1} else {2}]", "<null>|1"},
      {"_f = {if (_this < 1) then {0} else {_this + ((_this - 1) call _f)}}; 10 call _f", "55|0"},
      {"_f = {private \"_k\"; _k = _this; if (_k <= 0) then {[]} else {((_k - 1) call _f) + [_k]}}; 4 call _f",
       "[1,2,3,4]|0"},
      {"_k = 0; _i = 0; while {_i < 6} do { _i = _i + 1; if (_i mod 2 == 0) then { _k = _k + 1 } }; [_i, _k]", "[6,3]|0"},
      {"_r = call { _v = 1; if (_v > 0) exitWith { 3 }; 4 }; _r", "3|0"},
      {"_a = 1; _c = if (_a < 2); _d = if (_a > 2); [_c then {1} else {0}, _d then {1} else {0}, _c then {2}]", "[1,0,2]|0"},
      {"_a = 1; [if (_a < 2) then \"3 + 4\", if (_a > 2) then {0} else \"5\", if (_a < 2) then {_a = 6; _a * 2}, _a]",
       "[7,5,12,6]|0"},
      {"_r = try { _v = 2; if (_v == 2) then { throw _v } else { 0 } } catch { _exception * 10 }; _r", "20|0"},
      {"scopeName \"top\"; _k = 0; while {_k < 5} do { _k = _k + 1; if (_k >= 3) then { breakOut \"top\" } }; _k",
       "<null>|0"},
      {"_a = 2; _b = if (_a < (registerTwice) + 3) then {twice _a} else {0}; _c = if (_a > 1) then {twice 3}; [_b, _c]",
       "[4,6]|0"},
  };
  ExpectAllAlikeAnswering(cases, "if of a local", AddRegisterTwice);
  const char *const texts[] = {
      "_a = 1; if = 3; [if (_a < 2) then {1} else {0}, if]",
      "_a = 1; _r = if (_a < 2) then {if = 2; 1} else {0}; _s = if (_a < 2) then {1} else {0}; [_r, _s]",
      "private \"_a\"; [if (_a < 2) then {1} else {0}, 1]",
      "_a = true; if (_a == 1) then {1} else {0}",
      "_a = 1; for \"_i\" from 1 to 3 do { if (_a < 2) then { _a = nil } else { _a = 1 } }; _a",
  };
  for (const char *text : texts) ExpectSameRunsEveryWay(text, RunOptions(), "if of a local");
}

// Calls whose new scope takes `_this` and the private assigned from it at once, where what
// the scopes under the caller remembered of the two names must be forgotten, where the
// kept places hold no numbers, and where the called frames fail, throw, leave named
// scopes, exit or change what names mean.
TEST(CompiledCode, CallsTakingTheirArgumentAtOnceRunAlikeAcrossFrames)
{
  const AlikeCase cases[] = {
      // A caller whose scope found `_n` or `_this` further out: the called scope hides them.
      // Again and again, so that the called scopes are ended ones made anew.
      {"_n = 3; _g = {_n}; _f = {private \"_n\"; _n = _this; call _g}; "
       "[call {_n; 5 call _f}, call {_n; 6 call _f}, call {_n; 7 call _f}]",
       "[5,6,7]|0"},
      {"_g = {_this}; _f = {private \"_n\"; _n = _this; call _g}; _r = []; "
       "for \"_i\" from 1 to 3 do {_r set [count _r, 7 call {call {_this; _i call _f}}]}; _r",
       "[1,2,3]|0"},
      {"_n = 3; _g = {[_n, _this]}; _f = {private \"_n\"; _n = _this * 2; call _g}; _r = []; "
       "for \"_i\" from 1 to 3 do {_r set [count _r, 7 call {call {[_n, _this]; _i call _f}}]}; _r",
       "[[2,1],[4,2],[6,3]]|0"},
      // Places of the last call left holding other values, or fewer of them.
      {"_f = {private \"_n\"; _n = _this; _n = str _n; _n}; [1 call _f, 2 call _f, 3 call _f]", "[\"1\",\"2\",\"3\"]|0"},
      {"_f = {private \"_n\"; _n = _this; _n}; [\"a\" call _f, 2 call _f, [1] call _f, 4 call _f, 5 call _f]",
       "[\"a\",2,[1],4,5]|0"},
      {"_f = {private \"_n\"; _n = _this; private \"_m\"; _m = [_n]; _m}; _g = {private \"_k\"; _k = _this; _k + 1}; "
       "[1 call _f, 2 call _g, 3 call _f, 4 call _g]",
       "[[1],3,[3],5]|0"},
      {"_f = {private \"_n\"; _n = _this; _this = 0; [_n, _this]}; [1 call _f, 2 call _f]", "[[1,0],[2,0]]|0"},
      // Scopes ended after holding more variables than fit in place, or other names, made
      // anew for the argument; the names outside stay found through them.
      {"_g = {_a1 = 1; _a2 = 2; _a3 = 3; _a4 = 4; _a5 = 5; _a6 = 6; _a7 = 7; _a8 = 8; _a9 = _this; _a9}; "
       "_k = 10; _f = {private \"_n\"; _n = _this; _n + _k}; [1 call _g, 1 call _f, 2 call _g, 2 call _f, 3 call _f]",
       "[1,11,2,12,13]|0"},
      {"_g = {_u = _this; _v = [_u]; _w = _v; _w}; _k = 10; _p = 7; _f = {private \"_n\"; _n = _this; [_n, _k, _p]}; "
       "[1 call _g, 1 call _f, 2 call _g, 2 call _f]",
       "[[1],[1,10,7],[2],[2,10,7]]|0"},
      // Errors, throws, named scopes and exits across frames.
      {"_f = {private \"_n\"; _n = _this; if (_n > 2) then {_n / 0} else {(_n + 1) call _f}}; [0 call _f, 1]",
       "[<null>,1]|0"},
      {"_f = {private \"_n\"; _n = _this; if (_n > 2) then {_n + \"a\"} else {((_n + 1) call _f) + 1}}; "
       "_r = 0 call _f; [isNil \"_r\", 2]",
       "[true,2]|0"},
      {"_f = {private \"_n\"; _n = _this; if (_n > 2) then {throw _n} else {(_n + 1) call _f}}; "
       "_r = try {0 call _f} catch {_exception + 10}; _r",
       "13|0"},
      {"_r = call {scopeName \"s\"; _f = {private \"_n\"; _n = _this; if (_n > 2) then {breakOut \"s\"} else "
       "{(_n + 1) call _f}}; 0 call _f; 99}; [isNil \"_r\", 3]",
       "[true,3]|0"},
      {"_k = 0; call {scopeName \"s\"; _f = {private \"_n\"; _n = _this; _k = _n; if (_n > 2) then {breakOut \"s\"} "
       "else {(_n + 1) call _f}; _k = _k + 10}; 0 call _f; _k = 99}; _k",
       "3|0"},
      {"_f = {private \"_n\"; _n = _this; if (_n > 2) exitWith {_n * 10}; ((_n + 1) call _f) + 1}; 0 call _f", "33|0"},
      {"_f = {private \"_n\"; _n = _this; (_n + 1) call _f}; _r = 0 call _f; [isNil \"_r\", 4]", "<null>|31"},
      {"_f = {private \"_n\"; _n = _this; if (_n > 1) then {registerTwice}; _n + 1}; "
       "[1 call _f, 2 call _f, 3 call _f, twice 2]",
       "[2,3,4,4]|0"},
      {"_f = {private \"_n\"; _n = _this; if (_n < 2) then {_n} else {_n = (_n - 1) call _f; _n + 1}}; "
       "[5 call _f, 6 call _f]",
       "[5,6]|0"},
  };
  ExpectAllAlikeAnswering(cases, "argument taken at once", AddRegisterTwice);
}

// Forms that begin almost as called code taking its argument into a private does: the
// source is not `_this`, the private is `_this` itself, the assignment ends the text, the
// first statement assigns, the text is too long for narrow operations, the name is a
// read-only global, or the same code is run as a block and from a loop.
TEST(CompiledCode, FormsBeginningLikeAnArgumentTakenRunAlike)
{
  const std::string pad(NarrowCodeOp::NarrowLimit, ' ');
  const std::string wide = "_f = {private \"_n\"; _n = _this; " + pad + "if (_n < 2) then {_n} else {((_n - 1) call _f) + "
                           "((_n - 2) call _f)}}; [6 call _f, 1 call _f]";
  const std::string wideSource = "_f = {private \"_n\"; _n = _k; " + pad + "_n + _this}; _k = 3; [1 call _f, 2 call _f]";
  const AlikeCase cases[] = {
      {"_k = 4; _f = {private \"_n\"; _n = _k; _n + _this}; [1 call _f, 2 call _f]", "[5,6]|0"},
      {"_f = {private \"_m\"; _m = _n; _m + _this}; _n = 2; [1 call _f, call {private \"_n\"; _n = 5; 1 call _f}]",
       "[3,6]|0"},
      {"_f = {private \"_this\"; _this = _this; _this}; [1 call _f, 2 call _f]", "[1,2]|0"},
      {"_f = {private \"_n\"; _n = _this}; [1 call _f, 2 call _f]", "[<null>,<null>]|0"},
      {"_f = {private \"_n\"; _n = _this;}; _r = 1 call _f; [isNil \"_r\", 1]", "[true,1]|0"},
      {"_f = {_m = private \"_n\"; _n = _this; _n}; [1 call _f, 2 call _f]", "[1,2]|0"},
      {"_f = {private \"_n\"; _n = _this + 1; _n}; [1 call _f, 2 call _f]", "[2,3]|0"},
      {"_f = {private \"_n\"; _n = _this; _n * 2}; [call _f, if true then _f, \"t\" call _f, [1] call _f]",
       "[<null>,<null>,<null>,<null>]|0"},
      {"_f = {private \"_n\"; _n = _this; _n * 2}; _r = []; for \"_i\" from 1 to 3 do {_r set [count _r, _i call _f]}; "
       "_r",
       "[2,4,6]|0"},
      {"_f = {private \"_n\"; _n = _this; _n * 2}; _r = []; _i = 0; while {_i < 3} do {_i = _i + 1; "
       "_r set [count _r, (_i call _f) + (registerTwice)]}; [_r, twice 1]",
       "[[2,4,6],2]|0"},
      // Codes the run made, held by their slots while they run.
      {"_a = [{_this + 1}]; [2 call ([{_this + 1}] select 0), 3 call (_a select 0), 4 call (\"_this\" + \" * 5\"), "
       "5 call (if true then {{_this - 1}}), 6 call (str 1)]",
       "[3,4,20,4,1]|0"},
      {"_f = {private \"_n\"; _n = _this; [_n] call (\"_this select 0\")}; [1 call _f, 2 call (_f + \"\")]",
       "[1,2]|0"},
      {"_f = {private \"_n\"; _n = _this; (_n + 1) call (_f + \"\")}; _r = 0 call _f; [isNil \"_r\", 2]", "<null>|31"},
      {"_f = {private \"_n\"; _n = _this; if (_n > 2) then {throw _n} else {(_n + 1) call (_f + \"\")}}; "
       "try {0 call _f} catch {_exception + 10}",
       "13|0"},
      {"_f = {private \"_n\"; _n = _this; if (_n > 2) exitWith {_n / 0}; ((_n + 1) call (_f + \"\")) + 1}; "
       "[0 call _f, 4]",
       "[scalar,4]|0"},
      {"_k = 0; call {scopeName \"s\"; _f = {private \"_n\"; _n = _this; _k = _n; if (_n > 2) then {breakOut \"s\"} "
       "else {(_n + 1) call (_f + \"\")}; _k = _k + 10}; 0 call _f; _k = 99}; _k",
       "3|0"},
      {wide.c_str(), "[8,1]|0"},
      {wideSource.c_str(), "[4,5]|0"},
  };
  ExpectAllAlikeAnswering(cases, "begins like an argument taken", AddRegisterTwice);
}
