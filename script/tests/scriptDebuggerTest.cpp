// The debugger bridge: stepping, breaking, aborting and watches with a stepping
// debugger of our own over the base, and the debugger's views of values, variables and
// scopes.
#include "base/tests/support/recordingAppFrame.hpp"
#include "script/Evaluator/debugViews.hpp"
#include "script/Evaluator/scriptDebuggerBase.hpp"
#include "script/tests/scriptTestSupport.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

using Kind = RecordingAppFrame::Kind;

namespace
{
// Stands in for the outside debugger: each stop records the line and the depth, then
// takes the next mode from its plan (remembering the position first, as a stepping
// command does); with an empty plan it runs on.
class SteppingDebugger : public ScriptDebuggerBase
{
public:
  // Each stop consumes one entry from the front, so a plan of three modes steers the first three
  // stops and the fourth falls back to ModeRun.
  std::deque<int32_t> plan;
  std::vector<int32_t> lines;
  std::vector<int32_t> depths;
  std::vector<std::string> watched;

  void Stop() override
  {
    lines.push_back(GetLine());
    depths.push_back(GetRecordedPosition()._contextIndex);
    int32_t mode = ModeRun;
    if (!plan.empty())
    {
      mode = plan.front();
      plan.pop_front();
    }
    RememberRecordedPosition();
    SetRunMode(mode);
  }
  // Keeps name and value as text, so a test can compare the reports in order, for example
  // "_count=1".
  void StopOnWatch(const char *name, const GameValue &value) override
  {
    watched.push_back(std::string(name) + "=" + value.GetText().Data());
  }
};

class Debugger : public testing::Test
{
protected:
  // Declared first, so it is constructed before the state and the debugger and destroyed after
  // both.
  RecordingAppFrame frame{false};
  GameState state;
  GameVarSpace scope;
  SteppingDebugger debugger;

  Debugger()
  {
    state.BeginContext(&scope);
    state.SetDebugger(&debugger);
  }
  ~Debugger() override
  {
    // The debugger is declared after the state and so destroyed before it. Detaching here keeps
    // the state from holding a pointer to a destroyed debugger.
    state.SetDebugger(nullptr);
    state.EndContext();
  }
};

const char *const Script = "_a = 1;\n"            // line 1
                           "_b = call {\n"        // line 2
                           "  _c = 1;\n"          // line 3
                           "  _d = 2};\n"         // line 4
                           "_e = 3;\n"            // line 5
                           "_f = 4";              // line 6
} // namespace

TEST_F(Debugger, HaltStopsAtTheNextStatement)
{
  state.EvaluateMultiple("_a = 1;\nhalt;\n\n  _b = 2");
  ASSERT_EQ(debugger.lines.size(), 1u);
  EXPECT_EQ(debugger.lines[0], 4) << "white space before the statement is skipped";
}

TEST_F(Debugger, SteppingModesStopWhereTheyShould)
{
  using D = ScriptDebuggerBase;
  struct Case
  {
    const char *name;
    std::deque<int32_t> plan;
    std::vector<int32_t> lines;
  };
  const Case cases[] = {
      {"step over passes the called code", {D::ModeStepOver, D::ModeStepOver, D::ModeStepOver}, {1, 2, 5, 6}},
      {"step within the text stays in it", {D::ModeStepWithin, D::ModeStepWithin}, {1, 2, 5}},
      {"one step, then the run goes on", {D::ModeStepOver}, {1, 2}},
  };
  for (const Case &c : cases)
  {
    SteppingDebugger stepper;
    stepper.plan = c.plan;
    // Set before the evaluation, so the very first statement stops although the script has no
    // halt.
    stepper.SetRunMode(D::ModeBreak);
    state.SetDebugger(&stepper);
    state.EvaluateMultiple(Script);
    EXPECT_EQ(stepper.lines, c.lines) << c.name;
  }
}

TEST_F(Debugger, StepOutStopsAfterTheCallReturns)
{
  // Break inside the called code, then step out of it.
  SteppingDebugger stepper;
  stepper.plan = {ScriptDebuggerBase::ModeStepOut};
  state.SetDebugger(&stepper);
  state.EvaluateMultiple("_a = 1;\n_b = call {\n  halt;\n  _c = 1;\n  _d = 2};\n_e = 3");
  EXPECT_EQ(stepper.lines, (std::vector<int32_t>{3, 6})) << "lines count in the text being read: the code's own, then the script's";
  ASSERT_EQ(stepper.depths.size(), 2u);
  EXPECT_GT(stepper.depths[0], stepper.depths[1]);
}

TEST_F(Debugger, AbortEndsEveryStatementListOfTheRun)
{
  // Abort set inside nested calls: each level stops at its next statement.
  SteppingDebugger aborting;
  aborting.plan = {ScriptDebuggerBase::ModeAbort};
  state.SetDebugger(&aborting);
  // Only the innermost "+ 1" runs. The stop after the halt comes before "+ 10" and sets the abort,
  // and the additions of 100 and 1000 in the two outer lists are skipped too, so _m stays 1.
  state.EvaluateMultiple("_m = 0; call {call {_m = _m + 1; halt; _m = _m + 10}; _m = _m + 100}; _m = _m + 1000");
  // Detached first, so that reading _m back is touched by neither a stop nor the abort mode.
  state.SetDebugger(nullptr);
  EXPECT_EQ(state.EvaluateMultiple("_m").GetScalar(), 1.0f);
  EXPECT_EQ(state.GetLastError(), EvalOK) << "an abort is no script error";
}

TEST_F(Debugger, WatchesMatchInAnyCaseAndTheWarnFlagNamesNewLocals)
{
  // The same name is added twice in different case, yet each assignment below is expected to be
  // reported just once.
  debugger.AddWatch("_Count");
  debugger.AddWatch("_COUNT");
  debugger.AddWatch("total");
  debugger.RemoveWatch("TOTAL");
  EXPECT_TRUE(debugger.IsWatched("_count"));
  EXPECT_FALSE(debugger.IsWatched("total"));
  state.EvaluateMultiple("_count = 1; total = 2; _count = [3]");
  // The reported name has the script's spelling, not that of AddWatch, and a change of type from
  // number to array is reported like any other assignment.
  EXPECT_EQ(debugger.watched, (std::vector<std::string>{"_count=1", "_count=[3]"}));

  // Drops what the first evaluation logged, so the count below covers only the next one.
  frame.Clear();
  debugger.SetWarnUndeclared(true);
  // _count already exists in the scope from the evaluation above, so only _fresh is new.
  state.EvaluateMultiple("_count = 2; _fresh = 1");
  std::vector<std::string> logs = frame.Texts(Kind::Log);
  ASSERT_EQ(logs.size(), 1u) << "only the new variable is reported";
  EXPECT_EQ(logs[0], "Assignment to undeclared variable.");
}

TEST_F(Debugger, EchoAndErrorsGoToTheLogThroughTheBase)
{
  // The percent sign has to arrive unchanged, so the text must not be used as a format string on
  // its way to the log.
  state.EvaluateMultiple("echo \"100%\"");
  EXPECT_EQ(frame.Texts(Kind::Log), (std::vector<std::string>{"100%", "100%"})) << "the base's line and the state's";
}

TEST(DebugViews, ValuesVariablesAndScopesShowTheScriptState)
{
  RecordingAppFrame frame{false};
  GameState global;
  // The views take their game state from this global pointer, not from the state that ran the
  // script. Type names and expressions depend on it.
  GDebugGameState = &global;
  GameState state;
  GameVarSpace outer;
  GameVarSpace inner(&outer);
  inner.SetSourcePos("C:\\s\\a.qzvxs", 12);
  state.BeginContext(&outer);
  // The resize adds a third element without a value, which is the empty one looked up by index 2
  // below.
  state.EvaluateMultiple("_one = 1; _arr = [1, \"abc\"]; _arr resize 3");
  state.EndContext();
  state.BeginContext(&inner);
  state.EvaluateMultiple("_two = 2; _three = 3");
  state.EndContext();

  EXPECT_STREQ(outer.GetName(), "");
  EXPECT_STREQ(inner.GetName(), "Frame");
  EXPECT_EQ(inner.GetParent(), &outer);
  // Two variables of its own plus the two of the parent scope.
  EXPECT_EQ(inner.GetVariableCount(), 4);
  const IDebugVariable *table[8] = {};
  EXPECT_EQ(inner.GetVariables(table, 3), 3) << "a smaller capacity is filled exactly";
  EXPECT_EQ(inner.GetVariables(table, 8), 4);
  char buffer[64];
  // The line was set as 12 and is read back as 11, one less.
  EXPECT_EQ(inner.GetSourcePos(buffer, sizeof buffer), 11);
  EXPECT_STREQ(buffer, "C:\\s\\a.qzvxs");

  IDebugValue *array = nullptr;
  // The variables are searched by name, so the test doesn't rely on their order in the table.
  for (int i = 0; i < 4; ++i)
  {
    table[i]->GetName(buffer, sizeof buffer);
    if (std::string(buffer) == "_arr") array = table[i]->GetValue();
  }
  ASSERT_NE(array, nullptr);
  EXPECT_TRUE(array->IsArray());
  EXPECT_EQ(array->GetItemCount(), 3);
  // Six bytes leave room for five characters and the terminator.
  array->GetValueText(buffer, 6);
  EXPECT_STREQ(buffer, "[1,\"a") << "cut to length - 1";
  array->GetTypeName(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "STR_EVAL_TYPEARRAY") << "the localised name from the global state";
  EXPECT_EQ(array->GetItem(2), nullptr) << "an empty element has no view";
  IDebugValue *item = array->GetItem(1);
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(item->IsArray());
  EXPECT_EQ(item->GetItemCount(), 0);
  EXPECT_EQ(item->GetItem(0), nullptr);
  // GetItem hands out a counted reference that the caller must release. The returned 1 is the
  // array's own reference.
  EXPECT_EQ(item->Release(), 1) << "the array still holds the element";
  array->Release();

  // The expression is evaluated in the inner scope and still finds _one in the parent, so 1 + 2
  // gives 3.
  IDebugValue *sum = inner.EvaluateExpression("_one + _two");
  ASSERT_NE(sum, nullptr);
  sum->GetValueText(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "3");
  sum->Release();
  // Cleared before the local global state goes out of scope. Without a state an expression yields
  // null instead of a value.
  GDebugGameState = nullptr;
  EXPECT_EQ(inner.EvaluateExpression("1"), nullptr);
}
