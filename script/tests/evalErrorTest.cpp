/*
 * Checks how the evaluator state records, words and reports script errors, and how a thrown value
 * unwinds scopes to its try block. No script is run: each fixture test sets the state up by hand,
 * by placing a text and reading position or by linking scopes, then raises the error and inspects
 * what is left. The reports are read back through a recording frame, as messages and as warnings.
 * Codes are cleared with EvalOK between cases, because a pending error keeps later ones out.
 */
#include "script/Evaluator/gameState.hpp"
#include "script/Evaluator/scriptDebugger.hpp"
#include "base/tests/support/recordingAppFrame.hpp"
#include "script/tests/scriptTestSupport.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The state with a text placed in its current context as the reader leaves it when it
// meets an error: the statement offset and the reading position.
class Errors : public testing::Test
{
protected:
  // Declared before the state, so it is constructed first and destroyed last.
  RecordingAppFrame frame;
  GameState state;

  // Both offsets count from the start of the text. The context keeps the bare pointer, so the text
  // must outlive its use, and the position must be set before SetError, which notes it as the
  // place of the error.
  void Read(const char *text, int32_t statementOffset, int32_t position)
  {
    GameEvaluator *e = state.GetContext();
    e->_pos0 = text;
    e->_pos = text + position;
    e->_statementOffset = statementOffset;
  }
  // A text that was a local of the test body is already destroyed here while the state still
  // lives, so the context must not keep pointing into it.
  void TearDown() override
  {
    GameEvaluator *e = state.GetContext();
    e->_pos0 = e->_pos = nullptr;
  }
  std::vector<std::string> Shown() const { return frame.Texts(RecordingAppFrame::Kind::Message); }
  std::vector<std::string> Warnings() const { return frame.Texts(RecordingAppFrame::Kind::Warning); }
};

// Meddles with the state from inside the callback, replacing the error being reported with
// another, so that a test can tell whether ReportError puts the original back.
class ErrorDebugger : public IScriptDebugger
{
public:
  bool answer = true;
  std::vector<std::string> messages;
  bool OnStatement(GameState *) override { return true; }
  bool OnMessage(GameState *, const char *) override { return true; }
  bool OnBreak(GameState *) override { return true; }
  bool OnError(GameState *state, const char *message) override
  {
    messages.push_back(message);
    // Without this clearing, the pending error would win and EvalDim would never be stored.
    state->SetError(EvalOK);
    state->SetError(EvalDim);
    return answer;
  }
  bool OnAssignment(GameState *, const char *, const GameValue &, bool) override { return true; }
};
} // namespace

TEST(EvalErrorNames, EveryCodeHasItsNameAndOthersReadError)
{
  // The index is the code, so the order matters: 0 gives OK and 31 gives STACK OVERFLOW. The codes
  // just outside, 32 and -1, read ERROR.
  const char *names[] = {"OK", "GEN", "EXPO", "NUM", "VAR", "BAD_VAR", "DIV_ZERO", "TG90", "OPENB", "CLOSEB",
                         "OPEN_BRACKETS", "CLOSE_BRACKETS", "OPEN_BRACES", "CLOSE_BRACES", "EQU", "SEMICOLON",
                         "QUOTE", "SINGLE_QUOTE", "OPER", "LINE_LONG", "TYPE", "NAMESPACE", "DIM",
                         "UNEXPECTED_CLOSEB", "ASSERTATION_FAILED", "HALT_FUNCTION", "FOREIGN",
                         "SCOPE_NAME_DEFINED_TWICE", "SCOPE_NOT_FOUND", "INVALID_TRY_BLOCK", "UNHANDLED_EXCEPTION",
                         "STACK OVERFLOW"};
  for (int32_t code = 0; code < 32; ++code) EXPECT_STREQ(GetEvalErrorName(code), names[code]) << code;
  EXPECT_STREQ(GetEvalErrorName(32), "ERROR");
  EXPECT_STREQ(GetEvalErrorName(-1), "ERROR");
}

TEST_F(Errors, TheFirstErrorOfAContextWins)
{
  Read("abc", 0, 1);
  state.SetError(EvalVar, "_x");
  // Moves the reader from 1 to 3, so a second error that wrongly took over would also show in the
  // position.
  state.GetContext()->_pos += 2;
  state.SetError(EvalDivZero);
  EXPECT_EQ(state.GetLastError(), EvalVar);
  EXPECT_STREQ(state.GetLastErrorText(), "STR_EVAL_VAR");
  EXPECT_EQ(state.GetErrorPosition(), 1);
  state.SetError(EvalOK);
  EXPECT_EQ(state.GetLastError(), EvalOK);
  EXPECT_STREQ(state.GetLastErrorText(), "");
  state.SetError(99);
  EXPECT_STREQ(state.GetLastErrorText(), "STR_EVAL_ERROR");
}

TEST_F(Errors, ArgumentsFillTheLocalisedTextAsData)
{
  // Only %s takes an argument: %d stays as written and %% becomes one percent sign. An inserted
  // argument is not scanned again, so "%s%n" comes out unchanged, and the two missing arguments
  // leave just the two spaces between them. A text of 2000 characters is cut to 1023.
  TableLocalization texts({{"STR_EVAL_VAR", "Undefined variable %s (%d%%)"},
                           {"STR_EVAL_OPER", "Unknown operator %s %s %s"},
                           {"STR_EVAL_FOREIGN", "%s"}});
  std::string longText(2000, 'z');
  struct Case
  {
    int32_t code;
    const char *a, *b;
    std::string message;
  } cases[] = {
      {EvalVar, "_x", nullptr, "Undefined variable _x (%d%)"},
      {EvalOper, "%s%n", nullptr, "Unknown operator %s%n  "},
      {EvalForeign, longText.c_str(), nullptr, std::string(1023, 'z')},
  };
  for (const Case &c : cases)
  {
    state.SetError(EvalOK);
    state.SetError(c.code, c.a, c.b);
    EXPECT_EQ(std::string(state.GetLastErrorText()), c.message);
  }
}

TEST_F(Errors, ATypeErrorNamesReceivedThenExpectedAndItsPrefixJoinsAPendingMessage)
{
  TableLocalization texts({{"STR_EVAL_TYPE", "Type %s, expected %s"}, {"STR_EVAL_TYPESCALAR", "Number"},
                           {"STR_EVAL_TYPESTRING", "String"}, {"STR_EVAL_TYPEARRAY", "Array"}});
  // The arguments are expected types first, then the received one, while the message names them
  // the other way round. A mask of several types is listed with commas.
  state.TypeError(GameScalar | GameArray, GameString);
  EXPECT_EQ(state.GetLastError(), EvalType);
  EXPECT_STREQ(state.GetLastErrorText(), "Type String, expected Number,Array");
  state.SetError(EvalOK);
  state.TypeError(GameScalar, GameString, "select");
  EXPECT_STREQ(state.GetLastErrorText(), "select: Type String, expected Number");

  state.SetError(EvalOK);
  // With a division error already pending, TypeError keeps its code and text and only puts
  // "select: " in front.
  state.SetError(EvalDivZero);
  state.TypeError(GameScalar, GameString, "select");
  EXPECT_EQ(state.GetLastError(), EvalDivZero);
  EXPECT_STREQ(state.GetLastErrorText(), "select: STR_EVAL_DIV_ZERO");
}

TEST_F(Errors, TheReportMarksTheErrorInItsStatement)
{
  const char *text = "a = 1 + _q";
  // The text is 10 characters long, so the error lies at its very end: the mark comes last and the
  // position warning is empty.
  Read(text, 0, 10);
  state.SetError(EvalVar, "_q");
  state.ReportError();
  EXPECT_EQ(Shown(), std::vector<std::string>{"'a = 1 + _q|#|': Error STR_EVAL_VAR"});
  EXPECT_EQ(Warnings(), (std::vector<std::string>{"Error in expression <a = 1 + _q>", "  Error position: <>",
                                                  "  Error STR_EVAL_VAR"}));
}

TEST_F(Errors, TheReportStartsAtTheFailingStatementAndShowsAtMost256CharactersAfterTheMark)
{
  std::string tail;
  for (int i = 0; tail.size() < 400; ++i) tail += " + " + std::to_string(i);
  std::string text = "x = 1; y = _v" + tail;
  // Offset 7 is the y that opens the second statement and 13 is just past _v, so "x = 1; " must be
  // missing from the report.
  Read(text.c_str(), 7, 13);
  state.SetError(EvalVar, "_v");
  state.ReportError();
  std::string after = tail.substr(0, 256);
  std::vector<std::string> warnings = Warnings();
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_EQ(warnings[0], "Error in expression <y = _v" + after + ">");
  EXPECT_EQ(warnings[1], "  Error position: <" + after + ">");
  std::vector<std::string> shown = Shown();
  ASSERT_GT(shown.size(), 1u) << "a long report is wrapped";
  EXPECT_EQ(shown[0].rfind("'y = _v|#| + 0 + 1", 0), 0u) << shown[0];
  // Only the shown message is wrapped, to lines of at most 80 characters; the warnings above stay
  // whole.
  for (const std::string &line : shown) EXPECT_LE(line.size(), 80u);
  EXPECT_NE(shown.back().find("': Error STR_EVAL_VAR"), std::string::npos);
}

TEST_F(Errors, NothingIsReportedWithoutAnError)
{
  state.ReportError();
  EXPECT_TRUE(frame.Reports().empty());
}

TEST_F(Errors, TheDebuggerSeesTheErrorWhichStaysAsItWas)
{
  ErrorDebugger debugger;
  state.SetDebugger(&debugger);
  const char *text = "1 + _q; more";
  // Position 6 is just past _q, and the whole text has 12 characters, which is where a refusing
  // debugger sends the reader.
  Read(text, 0, 6);
  state.SetError(EvalVar, "_q");
  state.ReportError();
  EXPECT_EQ(debugger.messages, std::vector<std::string>{"STR_EVAL_VAR"});
  EXPECT_EQ(state.GetLastError(), EvalVar);
  EXPECT_STREQ(state.GetLastErrorText(), "STR_EVAL_VAR");
  EXPECT_EQ(state.GetContext()->_pos, text + 6);

  debugger.answer = false;
  // The reader has gone on to its next check when the statement list ends and shows it.
  state.GetContext()->_pos = text + 9;
  state.ReportError();
  EXPECT_EQ(state.GetContext()->_pos, text + 12) << "a debugger that answers false ends the statement list";
  EXPECT_EQ(state.GetLastError(), EvalVar);
  EXPECT_EQ(state.GetErrorPosition(), 6) << "the place of the error, not of the debugger's";
  // Three warnings for each of the two reports so far.
  EXPECT_EQ(Warnings().size(), 6u);

  state.SetError(EvalOK);
  // Raises EvalForeign in a form that ends the run. The debugger clears the error during the
  // report, so the run-ending mark has to be restored along with the code.
  state.ValuesPassed();
  ASSERT_TRUE(state.GetContext()->ErrorEndsRun());
  state.ReportError();
  EXPECT_EQ(state.GetLastError(), EvalForeign);
  EXPECT_TRUE(state.GetContext()->ErrorEndsRun()) << "the values' budget still ends the run";
  // The debugger is a local and is destroyed before the fixture's state.
  state.SetDebugger(nullptr);
}

TEST_F(Errors, AThrownValueFlagsEveryScopeOutToItsTryBlock)
{
  GameVarSpace tryScope;
  // The chain runs from body through call to tryScope; raising walks it outwards and stops at the
  // scope whose id the try block holds.
  GameVarSpace call(&tryScope), body(&call);
  EXPECT_FALSE(state.RaiseException(GameValue(5.0f))) << "no try block";

  GameDataException *tryBlock = new GameDataException;
  tryBlock->_scopeId = tryScope.GetId();
  EXPECT_TRUE(state.SetPendingTry(tryBlock).IsNull());
  EXPECT_EQ(state.GetPendingTry(), tryBlock);
  EXPECT_FALSE(state.RaiseException(GameValue(5.0f))) << "no local scope";

  state.BeginContext(&body);
  EXPECT_TRUE(state.RaiseException(GameValue(5.0f)));
  EXPECT_TRUE(tryBlock->_raised);
  EXPECT_EQ(tryBlock->_value.GetScalar(), 5.0f);
  EXPECT_TRUE(body.GetLeave());
  EXPECT_TRUE(call.GetLeave());
  EXPECT_FALSE(tryScope.GetLeave()) << "the try block's own scope is not flagged";
  state.EndContext();

  // The returned reference keeps the block alive, so the raw pointer can still be compared.
  Ref<GameDataException> previous = state.SetPendingTry(nullptr);
  EXPECT_EQ(previous.GetRef(), tryBlock);
  EXPECT_EQ(state.GetPendingTry(), nullptr);
}

TEST_F(Errors, ATryBlockWhoseScopeIsNotOnTheChainIsNotReached)
{
  GameVarSpace *ended = new GameVarSpace;
  uint64_t endedId = ended->GetId();
  delete ended;
  // A scope made after the try block's scope ended may take its address, never its id.
  GameVarSpace later;
  GameVarSpace inner(&later);
  EXPECT_NE(later.GetId(), endedId);
  Ref<GameDataException> tryBlock = new GameDataException;
  tryBlock->_scopeId = endedId;
  state.SetPendingTry(tryBlock.GetRef());
  state.BeginContext(&inner);
  // The walk passes inner and later without meeting the id, so nothing is raised, yet both were
  // flagged on the way.
  EXPECT_FALSE(state.RaiseException(GameValue(1.0f)));
  EXPECT_FALSE(tryBlock->_raised);
  EXPECT_TRUE(inner.GetLeave()) << "flags already set stay set";
  EXPECT_TRUE(later.GetLeave());
  state.EndContext();
  state.SetPendingTry(nullptr);
}
