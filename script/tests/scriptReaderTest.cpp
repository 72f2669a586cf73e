// The reader and the core vocabulary: the conformance corpus of testdata/script, the
// limits that keep a script from crashing or exhausting the process, and the handlers
// of the arithmetic built-ins where the reader hides their own result.
#include "base/Math/randomTables.hpp"
#include "base/Strings/leadingDecimal.hpp"
#include "base/tests/support/recordingAppFrame.hpp"
#include "base/tests/support/testFiles.hpp"
#include "script/Evaluator/gameState.hpp"
#include "script/Evaluator/scriptDebugger.hpp"
#include "script/tests/scriptTestSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The frame is a member, so each test starts with a fresh one that exists before the test's
// GameState and outlives it.
class Reader : public testing::Test
{
protected:
  RecordingAppFrame frame{true};
};
} // namespace

TEST_F(Reader, TheConformanceCorpusGivesItsResultsErrorsAndOffsets)
{
  // Fewer than 100 rows is a failure too, so a missing or emptied corpus cannot pass.
  ExpectCorpus(TestDataPath("script/reader-corpus.txt").c_str());
}

TEST_F(Reader, LongAndDeepInputEndsWithAScriptErrorNotACrash)
{
  // The ones stand at odd offsets, element n at 2n - 1. With 256 entries taken, the 257th element
  // fails at offset 513, which is the offset expected below.
  std::string list300 = "[1";
  for (int i = 1; i < 300; ++i) list300 += ",1";
  list300 += "]";
  // Also serves as its own expected result, because the array prints exactly as it was written.
  std::string deepArray = std::string(20000, '[') + "1" + std::string(20000, ']');
  // Assigned under 5000 letters and read back under 1023 of them plus "x": both are cut to the
  // same 1023 characters and so name one variable.
  std::string longName(5000, 'n');
  std::string longLocal = "_" + std::string(5000, 'v');
  // The expected text has the form RunText answers: result, error code and offset, with "-" as the
  // offset when there is no error.
  struct Case
  {
    std::string text;
    std::string expected;
    const char *why;
  };
  // Offsets count from 0. 256 minus signs fill the stack, so the digit at offset 256 fails, while
  // 255, an odd number, leave -1. Unclosed brackets are reported at the end of the text: 20000 of
  // them and one digit give 20001. The hexadecimal row keeps the last eight digits, 0x11111111 =
  // 286331153, printed as 2.86331e+08.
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

namespace
{
// Runs its code in a context and scope of its own, as the control-flow built-ins do:
// recursion through code values ends at the context limit.
GameValue RunCode(GameState *state, const GameValue &code)
{
  // Built on the caller's local space, which has to be fetched before BeginContext makes this
  // scope the current one.
  GameVarSpace scope(state->GetLocalSpace());
  state->BeginContext(&scope);
  GameValue result = state->EvaluateMultiple(code.GetString());
  // Read before the context closes and set again afterwards, so a failure inside the code also
  // stops the caller. Level by level, this unwinds a whole recursion. Without an error the
  // caller's state is left alone.
  int32_t error = state->GetLastError();
  state->EndContext();
  if (error) state->SetError(error);
  return result;
}
} // namespace

TEST_F(Reader, RunawayRecursionThroughCodeValuesEndsAtTheContextLimit)
{
  GameState state;
  GameVarSpace scope;
  state.BeginContext(&scope);
  // The argument type is GameString, the type under which a value in braces reaches the handler.
  // The count passed to AddUnaryOperators must match this array.
  const UnaryOperatorEntry run[] = {{GameAny, "runCode", RunCode, GameString}};
  state.AddUnaryOperators(1, run);
  // f has no leading underscore, so it is global and every nested level finds it and runs the same
  // text again.
  GameValue result = state.EvaluateMultiple("f = {runCode f}; runCode f");
  EXPECT_TRUE(result.IsNull());
  EXPECT_EQ(state.GetLastError(), EvalStackOverflow);
  EXPECT_EQ(state.GetContextIndex(), 1) << "every context the recursion opened is closed";
  state.EndContext();
}

TEST_F(Reader, TheDebuggerCanStopAStatementListAndChecksSeparateOnlyBySemicolons)
{
  GameState state;
  StopAfter debugger;
  // OnStatement answers true for statements 1 and 2 and false for the third. The list then ends
  // with the value of the second and without an error.
  debugger.limit = 2;
  state.SetDebugger(&debugger);
  GameValue result = state.EvaluateMultiple("1; 2; 3");
  EXPECT_EQ(result.GetScalar(), 2.0f) << "the third statement never runs";
  EXPECT_EQ(state.GetLastError(), EvalOK);
  // Detached because its limit is used up and it would refuse further statements. It is also
  // declared after the state and destroyed first, so the state must not keep the pointer.
  state.SetDebugger(nullptr);
  EXPECT_TRUE(state.CheckExecute("a = 1; comment \"x\""));
  EXPECT_FALSE(state.CheckExecute("a = 1, comment \"x\""));
  EXPECT_EQ(state.GetLastError(), EvalOpenB);
}

TEST_F(Reader, TheCoreVocabularyIsRegisteredInOrderWithItsPriorities)
{
  GameState state;
  // Entry i belongs to priorities[i], so both arrays must change together. A higher number binds
  // tighter: else has 5 and then has 4, so in "if c then {a} else {b}" the two blocks are joined
  // before then takes them.
  const char *binary[] = {"^", "*", "/", "%", "mod", "atan2", "+", "-", ">=", "<=", ">", "<", "==", "!=", "&&",
                          "and", "||", "or", "select", "set", "resize", "count", "forEach", "in", "find", "then",
                          "else", "do", "exitWith", "call", "from", "to", "step", ":", "catch", "min", "max"};
  const int priorities[] = {9, 7, 7, 7, 7, 7, 6, 6, 3, 3, 3, 3, 3, 3, 2, 2, 1, 1, 4,
                            4, 4, 4, 4, 4, 4, 4, 5, 4, 4, 4, 4, 4, 4, 4, 4, 6, 6};
  static_assert(std::size(binary) == std::size(priorities));
  for (size_t i = 0; i < std::size(binary); ++i)
  {
    // The list spells forEach and exitWith with capitals, and FindOperators does not fold case
    // itself, so the key is made first.
    const GameOperators *group = state.FindOperators(MakeOperatorKey(binary[i]));
    ASSERT_NE(group, nullptr) << binary[i];
    EXPECT_EQ(group->_priority, priorities[i]) << binary[i];
  }
  EXPECT_EQ(state.FindOperators("==")->_overloads.Size(), 2);
  EXPECT_EQ(state.FindOperators("+")->_overloads.Size(), 3);
  EXPECT_EQ(state.FindOperators("do")->_overloads.Size(), 3);
  EXPECT_EQ(state.FindOperators("forEach"), nullptr) << "lookups take the lower-case key";
  EXPECT_NE(state.FindOperators("foreach"), nullptr);

  // Written in lower case throughout, as these names go to the lookup without a key being made.
  const char *unary[] = {"sin", "random", "cos", "tg", "tan", "asin", "acos", "atg", "atan", "deg", "rad", "log",
                         "ln", "exp", "sqrt", "abs", "floor", "ceil", "round", "finite", "+", "-", "!", "not",
                         "count", "call", "comment", "private", "if", "while", "typename", "assert", "echo", "str",
                         "isnil", "supportinfo", "for", "switch", "case", "default", "scopename", "breakto",
                         "breakout", "try", "throw", "compile", "waituntil", "parsenumber"};
  int overloads = 0;
  for (const char *name : unary)
  {
    const GameFunctions *group = state.FindFunctions(name);
    ASSERT_NE(group, nullptr) << name;
    overloads += group->_overloads.Size();
  }
  // The 48 names give 50 overloads, so some have more than one; unary + is among them, as its
  // overload 1 is read next. Adding or dropping an overload changes this sum.
  EXPECT_EQ(overloads, 50);
  EXPECT_EQ(state.FindFunctions("+")->_overloads[1]._operator->GetArgumentType(), GameArray);
  for (const char *name : {"nil", "true", "false", "pi", "halt"}) EXPECT_NE(state.FindNular(name), nullptr) << name;

  // Names that share a handler give the same results.
  const char *pairs[][2] = {{"tan 30", "tg 30"},     {"atan 0.3", "atg 0.3"},     {"!true", "not true"},
                            {"-7.5 % 2", "-7.5 mod 2"}, {"true && false", "true and false"},
                            {"false || true", "false or true"}};
  // Comparing texts covers numbers and booleans with one check, though numbers only to the digits
  // printed.
  for (const auto &pair : pairs)
    EXPECT_STREQ(state.Evaluate(pair[0]).GetText(), state.Evaluate(pair[1]).GetText()) << pair[0];
}

TEST_F(Reader, HandlersGiveZeroWithErrorDivZeroWhereTheReaderShowsNoValue)
{
  GameState state;
  for (const char *name : {"/", "%", "mod"})
  {
    // The previous pass leaves EvalDivZero behind, which would make the error check below pass
    // without the handler setting it.
    state.SetError(EvalOK);
    GameValue result = state.CallBinary(*state.FindOperators(name), GameValue(7.0f), GameValue(0.0f));
    EXPECT_EQ(result.GetType(), GameScalar) << name;
    EXPECT_EQ(result.GetScalar(), 0.0f) << name;
    EXPECT_EQ(state.GetLastError(), EvalDivZero) << name;
  }
  state.SetError(EvalOK);
  GameValue nilSum = state.CallBinary(*state.FindOperators("+"), GameValue(1.0f), GameValue(CreateNil(GameAny)));
  EXPECT_TRUE(nilSum.IsNil()) << "1 + nil is a nil, the handler is not called";
  // The nil operand is of GameAny, yet the result is a nil of the operator's scalar type.
  EXPECT_EQ(nilSum.GetType(), GameScalar);
  // min and max answer the right operand when a comparison fails.
  GameValue nan(std::nanf(""));
  // Comparisons with a NaN are false, so min of 1 and NaN gives the NaN on the right, and max of
  // NaN and 1 gives the 1. isnan is needed because a NaN does not equal itself.
  EXPECT_TRUE(std::isnan(state.CallBinary(*state.FindOperators("min"), GameValue(1.0f), nan).GetScalar()));
  EXPECT_EQ(state.CallBinary(*state.FindOperators("max"), nan, GameValue(1.0f)).GetScalar(), 1.0f);
}

TEST_F(Reader, RandomTakesSuccessiveDrawsOfTheProcessTable)
{
  GameState state;
  for (int i = 0; i < 100; ++i)
  {
    float value = state.Evaluate("random 10").GetScalar();
    // Undoes the scaling to get the draw's whole number back: a value of 5 gives k = 16384.
    // Rounding k and scaling it again must reproduce the value exactly, which a value between two
    // steps would not do.
    float k = value * 32768 / 10;
    EXPECT_GE(value, 0.0f);
    EXPECT_LT(value, 10.0f);
    EXPECT_EQ(value, 10 * std::floor(k + 0.5f) / 32768) << "a draw is a multiple of 10/32768";
  }
  // Zero is allowed here because a draw may itself be 0.
  EXPECT_LE(state.Evaluate("random -4").GetScalar(), 0.0f);
  EXPECT_EQ(state.Evaluate("random 0").GetScalar(), 0.0f);
}

TEST_F(Reader, NoBuiltInOfTheCoreVocabularyIsLeftWithoutItsHandler)
{
  GameState state;
  GameVarSpace scope;
  state.BeginContext(&scope);
  // Covers a unary handler; the if statement below needs two, as the unary if hands its result to
  // the binary then.
  EXPECT_EQ(state.EvaluateMultiple("count [1]").GetScalar(), 1.0f);
  EXPECT_EQ(state.GetLastError(), EvalOK);
  EXPECT_EQ(state.EvaluateMultiple("if true then {2}").GetScalar(), 2.0f);
  EXPECT_EQ(state.GetLastError(), EvalOK);
  state.EndContext();
}

TEST_F(Reader, DecimalNumbersReadAsTheCLibraryReadsTheirDecimalForm)
{
  // 16777217 is 2^24 + 1, which a float cannot hold, and 2147483648 is one past a signed 32-bit
  // integer. In "1e" and "1e+" the exponent has no digits, so reading ends after the 1.
  const char *texts[] = {"0",        "-0",          "7",       "123456789012345", "1234567890123456", "16777217",
                         "99999999", "2147483648",  "1.5",     ".5",              "1.",               "1e3",
                         "1E-2",     "-12",         "+12",     "0001",            "1e",               "1e+",
                         "12abc",    "999999999999999"};
  for (const char *text : texts)
  {
    const char *end;
    double value = LeadingDecimal(text, &end);
    char *expectedEnd;
    double expected = std::strtod(text, &expectedEnd);
    // Checked apart from the value because -0 and 0 compare equal.
    EXPECT_EQ(std::signbit(value), std::signbit(expected)) << text;
    EXPECT_EQ(value, expected) << text;
    EXPECT_EQ(end, expectedEnd) << text;
  }
  // strtod is no reference here, since it accepts hexadecimal, inf and nan, reading 0x1F as 31.
  for (const char *notDecimal : {"0x1F", "0X1F", "inf", "nan", "-", "."})
  {
    const char *end;
    double value = LeadingDecimal(notDecimal, &end);
    EXPECT_EQ(value, 0.0) << notDecimal;
    // Nothing may be consumed from these texts. The two hexadecimal ones are left out because they
    // begin with a valid decimal 0.
    if (notDecimal[0] != '0') { EXPECT_EQ(end, notDecimal) << notDecimal; }
  }
}
