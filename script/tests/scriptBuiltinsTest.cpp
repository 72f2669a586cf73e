// The built-ins of arrays and strings, conditionals, loops and calls, switch, exceptions
// and named scopes, and the others: the corpus of testdata/script, and what a result
// text cannot show (warnings, the debugger, the log).
#include "base/tests/support/recordingAppFrame.hpp"
#include "base/tests/support/testFiles.hpp"
#include "script/Evaluator/coreHandlers.hpp"
#include "script/Evaluator/gameState.hpp"
#include "script/Evaluator/scriptDebugger.hpp"
#include "script/Evaluator/scriptDebuggerBase.hpp"
#include "script/Evaluator/valuePool.hpp"
#include "script/tests/scriptTestSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace
{
class Builtins : public testing::Test
{
protected:
  RecordingAppFrame frame{true};
};
} // namespace

TEST_F(Builtins, TheCorpusGivesItsResultsErrorsAndOffsets)
{
  ExpectCorpus(TestDataPath("script/builtins-corpus.txt").c_str());
}

namespace
{
// A state running in a local scope of its own, as a host runs scripts.
class ScopedState
{
public:
  GameState state;
  GameVarSpace scope;
  ScopedState() { state.BeginContext(&scope); }
  ~ScopedState() { state.EndContext(); }
  GameValue Run(const char *text) { return state.EvaluateMultiple(text); }
};

// Stops every statement list once it has let `limit` statements through, as an abort
// requested from the run window does.
class AbortAfter : public IScriptDebugger
{
public:
  int statements = 0;
  int limit = 0;
  std::vector<std::string> messages;
  int breaks = 0;
  bool OnStatement(GameState *) override { return ++statements <= limit; }
  bool OnMessage(GameState *, const char *text) override
  {
    messages.push_back(text);
    return true;
  }
  bool OnBreak(GameState *) override
  {
    ++breaks;
    return true;
  }
  bool OnError(GameState *, const char *) override { return true; }
  bool OnAssignment(GameState *, const char *, const GameValue &, bool) override { return true; }
};

bool Contains(const std::vector<std::string> &texts, const std::string &wanted)
{
  for (const std::string &text : texts)
    if (text.find(wanted) != std::string::npos) return true;
  return false;
}
} // namespace

TEST_F(Builtins, ARecursiveStoreIsReportedAfterTheArrayGrew)
{
  ScopedState s;
  s.Run("_a = [1]; _a set [2, [[_a]]]");
  EXPECT_EQ(s.state.GetLastError(), EvalDim);
  EXPECT_TRUE(Contains(frame.Texts(RecordingAppFrame::Kind::Error), "Recursive array"));
  s.state.SetError(EvalOK);
  EXPECT_STREQ(s.Run("_a").GetText(), "[1,<null>,<null>]") << "the growth stays, nothing is stored";
}

TEST_F(Builtins, AnArrayNestedDeeplyIsCheckedWithoutRecursion)
{
  ScopedState s;
  // 100000 levels: a walk that recursed would overflow the stack.
  s.Run("_a = []; _d = []; for \"_i\" from 1 to 100000 do {_d = [_d]}; _a set [0, _d]; _b = [1]; _b set [0, _a]");
  EXPECT_EQ(s.state.GetLastError(), EvalOK);
  EXPECT_EQ(s.Run("count (_b select 0)").GetScalar(), 1.0f);
}

TEST_F(Builtins, TheWhileLimitWarnsAndReportsGeneralError)
{
  ScopedState s;
  s.Run("_n = 0; while {true} do {_n = _n + 1}");
  EXPECT_EQ(s.state.GetLastError(), EvalGen);
  EXPECT_TRUE(Contains(frame.Texts(RecordingAppFrame::Kind::Warning), "Max iteration count exceeded in while loop"));
  s.state.SetError(EvalOK);
  EXPECT_EQ(s.Run("_n").GetScalar(), 10000.0f) << "the check comes before the condition";
}

TEST_F(Builtins, ACountThatADebuggerStopsGivesTheCountSoFar)
{
  ScopedState s;
  AbortAfter debugger;
  // The statement of the count, then the code of the first element; every later
  // statement list is stopped before its first statement.
  debugger.limit = 2;
  s.state.SetDebugger(&debugger);
  GameValue counted = s.Run("{_x > 0} count [1,2,3]");
  s.state.SetDebugger(nullptr);
  EXPECT_EQ(s.state.GetLastError(), EvalOK);
  ASSERT_EQ(counted.GetType(), GameScalar);
  EXPECT_EQ(counted.GetScalar(), 1.0f);
}

TEST_F(Builtins, EchoHandsItsTextToTheDebuggerAndTheLogAsData)
{
  ScopedState s;
  AbortAfter debugger;
  debugger.limit = 1000;
  s.state.SetDebugger(&debugger);
  s.Run("echo \"50% done %s\"; assert false; assert true; halt");
  s.state.SetDebugger(nullptr);
  ASSERT_EQ(debugger.messages.size(), 1u);
  EXPECT_EQ(debugger.messages[0], "50% done %s");
  EXPECT_TRUE(Contains(frame.Texts(RecordingAppFrame::Kind::Log), "50% done %s"));
  EXPECT_EQ(debugger.breaks, 2) << "assert false and halt break; assert true does not";
  EXPECT_EQ(s.state.GetLastError(), EvalOK);
}

TEST_F(Builtins, PrivateDeclaresTheNamesBeforeAFailingElement)
{
  ScopedState s;
  s.Run("private [\"_a\", 1, \"_b\"]");
  EXPECT_EQ(s.state.GetLastError(), EvalType);
  EXPECT_NE(s.scope.FindHere("_a"), nullptr);
  EXPECT_EQ(s.scope.FindHere("_b"), nullptr);
  GameState bare;
  bare.Evaluate("private \"_c\"");
  EXPECT_EQ(bare.GetLastError(), EvalNamespace) << "the outermost level of a bare state has no local scope";
}

TEST_F(Builtins, PrivateDeclaresEachTextItIsGivenAsItsOwnName)
{
  // Every pass makes a new text for a new name and drops it again, so that a text's
  // place may serve the next one; the compiled form and the reader agree on each.
  const char *script = "_r = []; for \"_i\" from 0 to 40 do { _r set [_i, call { private (\"_V\" + str _i); "
                       "call compile (\"_v\" + str _i + \" = _i * 2\"); call compile (\"_v\" + str _i) }] }; "
                       "private \"_Upper\"; _upper = 7; [_r select 0, _r select 17, _r select 40, count _r, _upper]";
  for (bool compiled : {true, false})
  {
    ScopedState s;
    s.state.SetCompiledCode(compiled);
    GameValue result = s.Run(script);
    ASSERT_EQ(s.state.GetLastError(), EvalOK) << compiled;
    EXPECT_STREQ(result.GetText(), "[0,34,80,41,7]") << compiled;
    EXPECT_NE(s.scope.FindHere("_upper"), nullptr) << "the name is declared in lower case";
  }
}

TEST_F(Builtins, CatchInAnotherScopeThanItsTryIsRefused)
{
  ScopedState s;
  s.Run("_t = try {1}");
  GameVarSpace other(&s.scope);
  s.state.BeginContext(&other);
  EXPECT_TRUE(s.state.EvaluateMultiple("_t catch {2}").IsNull());
  EXPECT_EQ(s.state.GetLastError(), EvalInvalidTryBlock);
  s.state.EndContext();
}

TEST_F(Builtins, AThrowOutsideAnyTryNamesTheValue)
{
  TableLocalization texts({{"STR_EVAL_UNHANDLED_EXCEPTION", "Unhandled: %s"}});
  ScopedState s;
  s.Run("throw [1,\"a\"]");
  EXPECT_EQ(s.state.GetLastError(), EvalUnhandledException);
  EXPECT_STREQ(s.state.GetLastErrorText(), "Unhandled: [1,\"a\"]");
}

TEST_F(Builtins, BareStateTryRecordsNoScopeAndItsThrowIsUnhandled)
{
  GameState bare;
  GameValue result = bare.Evaluate("try {throw 1} catch {2}");
  EXPECT_TRUE(result.IsNull());
  EXPECT_TRUE(bare.Evaluate("if true exitWith {1}").IsNull());
  EXPECT_EQ(bare.GetLastError(), EvalNamespace) << "no scope to leave at the outermost level";
  // A case or default outside a switch at that level finds no local scope to look in.
  for (const char *outside : {"case 1", "default {1}"})
  {
    EXPECT_TRUE(bare.Evaluate(outside).IsNull()) << outside;
    EXPECT_EQ(bare.GetLastError(), EvalNamespace) << outside;
  }
}

// An abort from the debugger (the run window's Cancel) stops every statement list; each
// kind of loop must then end at once rather than spin idle to its bound.
TEST_F(Builtins, AnAbortEndsEveryKindOfLoop)
{
  const char *loops[] = {
      "for \"_i\" from 0 to 1e9 do {_n = _n + 1}",
      "for [{_j = 0}, {_j < 1e9}, {_j = _j + 1}] do {_n = _n + 1}",
      "while {true} do {_n = _n + 1}",
      "_a = []; _a resize 1000000; {_n = _n + 1} forEach _a",
      "_a = []; _a resize 1000000; {_n = _n + 1; true} count _a",
      "_f = {_n = _n + 1; call _f}; call _f",
  };
  for (const char *loop : loops)
  {
    ScopedState s;
    AbortAfter debugger;
    debugger.limit = 50;
    s.Run("_n = 0");
    s.state.SetDebugger(&debugger);
    s.Run(loop);
    s.state.SetDebugger(nullptr);
    EXPECT_LT(debugger.statements, 200) << loop;
  }
}

TEST_F(Builtins, RunawayRecursionThroughCallEndsWithOneStackOverflow)
{
  ScopedState s;
  // Two calls per level: without the overflow reaching every level on the way back,
  // this would make 2^63 calls.
  s.Run("_f = {call _f; call _f}; call _f");
  EXPECT_EQ(s.state.GetLastError(), EvalStackOverflow);
  EXPECT_EQ(s.state.GetContextIndex(), 1);
  EXPECT_EQ(frame.Texts(RecordingAppFrame::Kind::Warning).size(), 3u) << "shown once, in three warning lines";
}

TEST_F(Builtins, SearchesOfArraysCompareAsTheValuesThemselvesDo)
{
  // "in", "find" and the array "-" take a short way for numbers and texts; the values'
  // own comparison (GameValue::IsEqualTo) is the oracle, over pairs of every kind.
  const char *values[] = {"0", "-0", "1", "1.5", "\"a\"", "\"A\"", "\"\"", "\"ab\"", "true", "false", "[]", "[1]"};
  ScopedState s;
  for (const char *a : values)
    for (const char *b : values)
    {
      GameValue left = s.Run((std::string("_l = ") + a + "; _l").c_str());
      GameValue right = s.Run((std::string("_r = ") + b + "; _r").c_str());
      bool equal = right.IsEqualTo(left);
      std::string pair = std::string(a) + " and " + b;
      EXPECT_EQ(s.Run("_l in [_r]").GetBool(), equal) << pair;
      EXPECT_EQ(s.Run("[_r] find _l").GetScalar(), equal ? 0.0f : -1.0f) << pair;
      EXPECT_EQ(s.Run("count ([_r] - [_l])").GetScalar(), right.IsEqualTo(left) ? 0.0f : 1.0f) << pair;
      s.state.SetError(EvalOK);
    }
}

namespace
{
// Arrays whose two halves are one array: 41 levels write a text of 2^41 elements.
const char *SharedHalves = "_a = [1]; for \"_i\" from 0 to 40 do {_a = [_a, _a]}";
constexpr int64_t SmallBudget = int64_t(64) << 20;
} // namespace

TEST_F(Builtins, TheTextOfSharedArraysStopsAtTheLimit)
{
  TableLocalization texts({{"STR_EVAL_FOREIGN", "%s"}});
  ScopedState s;
  s.state.SetValueBudget(int64_t(4) << 20);
  s.Run(SharedHalves);
  ASSERT_EQ(s.state.GetLastError(), EvalOK);
  s.Run("_t = str _a");
  EXPECT_EQ(s.state.GetLastError(), EvalForeign);
  EXPECT_STREQ(s.state.GetLastErrorText(), ValueMemory::BudgetError) << "the text would pass what the values may hold";
  s.state.SetError(EvalOK);
  EXPECT_TRUE(s.Run("isNil \"_t\"").GetBool());

  // The debugger's view makes no more of the text than it shows.
  GameValue shared = s.Run("_a");
  char shown[16];
  shared.GetData()->GetValueText(shown, sizeof shown);
  EXPECT_STREQ(shown, "[[[[[[[[[[[[[[[");
  {
    ValueTextLimit limit(100);
    EXPECT_EQ(shared.GetText().GetLength(), 100);
    EXPECT_TRUE(limit.Cut());
  }
  ValueTextLimit whole(1000);
  EXPECT_STREQ(s.Run("[1,[2,\"x\"]]").GetText(), "[1,[2,\"x\"]]");
  EXPECT_FALSE(whole.Cut());
}

TEST_F(Builtins, TheCopyOfSharedArraysStopsAtTheBudget)
{
  TableLocalization texts({{"STR_EVAL_FOREIGN", "%s"}});
  const int64_t before = ValueMemory::Held();
  {
    ScopedState s;
    s.state.SetValueBudget(int64_t(4) << 20);
    s.Run(SharedHalves);
    ASSERT_EQ(s.state.GetLastError(), EvalOK);
    s.Run("_b = + _a");
    EXPECT_EQ(s.state.GetLastError(), EvalForeign);
    EXPECT_STREQ(s.state.GetLastErrorText(), ValueMemory::BudgetError) << "a copy of 2^41 elements";
    s.state.SetError(EvalOK);
    EXPECT_TRUE(s.Run("isNil \"_b\"").GetBool());
    EXPECT_LE(ValueMemory::Held() - before, int64_t(4) << 20);

    // Under the budget the copy is whole and deep: every share is a copy of its own.
    s.Run("_a = [1, \"x\"]; for \"_i\" from 0 to 3 do {_a = [_a, _a]}; _b = + _a");
    ASSERT_EQ(s.state.GetLastError(), EvalOK);
    EXPECT_EQ(std::string(s.Run("str _b").GetString()), std::string(s.Run("str _a").GetString()));
    s.Run("((_b select 0) select 0) set [0, 7]");
    EXPECT_STREQ(s.Run("str ((_b select 1) select 0)").GetString(), "[[[1,\"x\"],[1,\"x\"]],[[1,\"x\"],[1,\"x\"]]]");
    EXPECT_STREQ(s.Run("str ((_a select 0) select 0)").GetString(), "[[[1,\"x\"],[1,\"x\"]],[[1,\"x\"],[1,\"x\"]]]");
    EXPECT_STREQ(s.Run("str ((_b select 0) select 0)").GetString(), "[7,[[1,\"x\"],[1,\"x\"]]]");
  }
  EXPECT_EQ(ValueMemory::Held(), before) << "the stopped copy was given back whole";
}

TEST_F(Builtins, OtherThreadsSeeTheValuesOfARunOnceItsEntryPointReturns)
{
  const int64_t before = ValueMemory::Held();
  std::promise<void> made;
  std::promise<void> released;
  std::future<void> release = released.get_future();
  std::thread run([&] {
    {
      GameState state;
      // A text of 16384 characters, kept in a global after the run.
      state.EvaluateMultiple("t = \"x\"; for \"_i\" from 1 to 14 do {t = t + t}");
      made.set_value();
      release.wait();
    }
    // What the state held went back with it, on this thread.
  });
  made.get_future().wait();
  EXPECT_GE(ValueMemory::Held() - before, 16384) << "the run's text is counted when its entry point has returned";
  released.set_value();
  run.join();
  EXPECT_EQ(ValueMemory::Held(), before) << "a thread whose state ended leaves nothing counted";
}

TEST_F(Builtins, ValuesPastTheBudgetEndTheRunWithAnError)
{
  TableLocalization texts({{"STR_EVAL_FOREIGN", "%s"}});
  const int64_t before = ValueMemory::Held();
  const char *scripts[] = {
      "_s = \"x\"; while {true} do {_s = _s + _s}",
      "_s = \"x\"; for \"_i\" from 1 to 23 do {_s = _s + _s}; _a = []; for \"_i\" from 0 to 9 do {_a set [_i, _s + str _i]}",
      "_a = []; _a set [16777215, 0]",
      "_a = []; _a resize 16777216",
      "_a = []; _a resize 4000000; _b = _a + _a + _a",
  };
  for (const char *script : scripts)
  {
    {
      ScopedState s;
      s.state.SetValueBudget(SmallBudget);
      frame.Clear();
      s.Run(script);
      // Inside a loop the error is shown in the loop's context and ends the run there.
      EXPECT_TRUE(Contains(frame.Texts(RecordingAppFrame::Kind::Warning), ValueMemory::BudgetError)) << script;
      EXPECT_LE(ValueMemory::Held() - before, SmallBudget) << script;
    }
    EXPECT_EQ(ValueMemory::Held(), before) << "what the values held is given back with them: " << script;
  }
  ScopedState s;
  s.Run("_a = []; _a resize 4000000; _b = _a + _a + _a");
  EXPECT_EQ(s.state.GetLastError(), EvalOK) << "the default budget holds what the tests above may not";
}

TEST_F(Builtins, AnArrayFilledOneElementAtATimeTakesSpareRoomOnlyWhereTheBudgetHasIt)
{
  TableLocalization texts({{"STR_EVAL_FOREIGN", "%s"}});
  constexpr int64_t budget = int64_t(4) << 20;
  // Slots for four fifths of the budget: growing by half again past that would not fit.
  const int64_t elements = budget * 4 / 5 / int64_t(sizeof(GameValue));
  ScopedState s;
  s.state.SetValueBudget(budget);
  const int64_t before = ValueMemory::Held();
  s.Run(("_z = 0; _a = []; for \"_i\" from 0 to " + std::to_string(elements - 1) + " do {_a set [count _a, _z]}").c_str());
  ASSERT_EQ(s.state.GetLastError(), EvalOK) << "the last growth takes exactly what fits";
  EXPECT_EQ(s.Run("count _a").GetScalar(), float(elements));
  EXPECT_LE(ValueMemory::Held() - before, budget);
  s.Run(("_a set [count _a + " + std::to_string(budget / int64_t(sizeof(GameValue))) + ", _z]").c_str());
  EXPECT_STREQ(s.state.GetLastErrorText(), ValueMemory::BudgetError) << "past the budget, spare room or not";
}

TEST_F(Builtins, TheBudgetsErrorIsTheRunsErrorFromInsideLoopsAndCalls)
{
  TableLocalization texts({{"STR_EVAL_FOREIGN", "%s"}});
  auto shownLines = [this] {
    int lines = 0;
    for (const std::string &text : frame.Texts(RecordingAppFrame::Kind::Warning))
      lines += text == std::string("  Error ") + ValueMemory::BudgetError;
    return lines;
  };
  // Where the error happens in the run's own statement list: the lines it shows.
  int flatLines = 0;
  {
    ScopedState s;
    s.state.SetValueBudget(SmallBudget);
    frame.Clear();
    s.Run("_a = []; _a resize 16777216; _after = 1");
    ASSERT_EQ(s.state.GetLastError(), EvalForeign);
    flatLines = shownLines();
    ASSERT_GT(flatLines, 0);
  }
  const char *scripts[] = {
      "_s = \"x\"; while {true} do {_s = _s + _s}",
      "_s = \"x\"; for \"_i\" from 0 to 100 do {_s = _s + _s}",
      "_s = \"x\"; for [{_i = 0}, {_i < 100}, {_i = _i + 1}] do {_s = _s + _s}",
      "_s = \"x\"; {_s = _s + _s; _s = _s + _s} forEach [1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28]",
      "_s = \"x\"; _n = {_s = _s + _s; true} count [1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30]",
      "_s = \"x\"; _f = {while {true} do {_s = _s + _s}}; if (true) then {[] call _f}",
      "_s = \"x\"; while {true} do {_s = _s + _s; _t = str [_s, _s, _s, _s]}",
      "_b = [1]; for \"_i\" from 0 to 40 do {_b = [_b, _b]}; {_c = + _b} forEach [1]",
  };
  for (const char *script : scripts)
  {
    ScopedState s;
    s.state.SetValueBudget(SmallBudget);
    frame.Clear();
    s.Run((std::string(script) + "; _after = 1").c_str());
    EXPECT_EQ(s.state.GetLastError(), EvalForeign) << script;
    EXPECT_STREQ(s.state.GetLastErrorText(), ValueMemory::BudgetError) << script;
    EXPECT_EQ(shownLines(), flatLines) << "shown once, where it happened: " << script;
    s.state.SetError(EvalOK);
    EXPECT_TRUE(s.Run("isNil \"_after\"").GetBool()) << "the run ended with the loop: " << script;
  }
  // Any other error inside a loop ends only the loop, as before.
  ScopedState s;
  s.Run("_i = 0; while {_i < 3} do {_i = _i + 1; [1] select 5}; _after = 1");
  EXPECT_EQ(s.state.GetLastError(), EvalOK);
  EXPECT_EQ(s.Run("_after").GetScalar(), 1.0f);
}

namespace
{
// The run window's control: Cancel pressed while a single statement runs.
class CancelledRun final : public ScriptDebuggerBase
{
public:
  bool OnStatement(GameState *) override { return true; }
  void Stop() override {}
  void StopOnWatch(const char *, const GameValue &) override {}
};
} // namespace

TEST_F(Builtins, CancelEndsALongSingleStatement)
{
  ScopedState s;
  CancelledRun control;
  control.SetRunMode(ScriptDebuggerBase::ModeAbort);
  s.state.SetDebugger(&control);
  s.Run("_a = []; _a set [16777215, 0]");
  s.Run("_b = [1]; for \"_i\" from 0 to 40 do {_b = [_b, _b]}; _t = str _b");
  // Only the Cancel can stop this copy before it passes a budget this large.
  s.state.SetValueBudget(int64_t(256) << 20);
  s.Run("_c = + _b");
  EXPECT_NE(s.state.GetLastError(), EvalForeign) << "the copy stopped at the Cancel, not at the budget";
  s.state.SetDebugger(nullptr);
  EXPECT_LT(s.Run("count _a").GetScalar(), 1000000.0f) << "the array stopped growing at the Cancel";
  EXPECT_TRUE(s.Run("isNil \"_t\"").GetBool()) << "the text stopped at the Cancel";
  EXPECT_TRUE(s.Run("isNil \"_c\"").GetBool()) << "the copy stopped at the Cancel";
}

TEST_F(Builtins, TheRemainderOfWholeNumbersIsTheLibrarysToTheBit)
{
  // The whole-number road of "mod" against the library's remainder, signs of zero
  // included, and the numbers it leaves to the library.
  const float values[] = {0.0f,    -0.0f,    1.0f,      -1.0f,     2.0f,      -2.0f,     3.0f,        7.0f,
                          -7.0f,   97.0f,    1000.0f,   -1000.0f,  16777216.0f, -16777217.0f, 3.5f, -7.5f,
                          0.25f,   1e10f,    -1e10f,    4.6e18f,   -4.6e18f,  9.3e18f,   1e30f,       -1e30f,
                          std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
  for (float left : values)
    for (float divisor : values)
    {
      if (divisor == 0) continue;
      float want = FromLibrary(std::fmod(double(left), double(divisor)));
      float got = Remainder(left, divisor);
      if (std::isnan(want))
      {
        EXPECT_TRUE(std::isnan(got)) << left << " mod " << divisor;
        EXPECT_EQ(std::signbit(want), std::signbit(got)) << left << " mod " << divisor;
        continue;
      }
      EXPECT_EQ(want, got) << left << " mod " << divisor;
      EXPECT_EQ(std::signbit(want), std::signbit(got)) << left << " mod " << divisor;
    }
}
