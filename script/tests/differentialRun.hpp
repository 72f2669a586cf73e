#pragma once
// Runs a script text twice, once with code values in their compiled form and once with
// the one-pass reader alone, and writes down everything each run shows: the result, the
// error with its code, position and text, every report to the application, every call of
// the debugger with the position the state gives it, and the variables at the end. The
// two transcripts must be equal (the compiled form's contract, compiledCode.hpp). Used by
// the engine's tests and by scriptFuzz; needs no test framework.

#include "base/Debugging/diag.hpp"
#include "base/Math/randomTables.hpp"
#include "script/Evaluator/coreHandlers.hpp"
#include "script/Evaluator/gameState.hpp"
#include "script/Evaluator/scriptDebugger.hpp"

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>

namespace Differential
{
// Writes every report to the application into a transcript; installed for its lifetime.
class TranscriptFrame final : public AppFrameFunctions
{
  std::string &_into;
  AppFrameFunctions *_previous;

  void Add(const char *kind, const char *format, va_list args)
  {
    char text[2048];
    std::vsnprintf(text, sizeof text, format, args);
    _into += kind;
    _into += text;
    _into += '\n';
  }

public:
  explicit TranscriptFrame(std::string &into) : _into(into), _previous(GAppFrameFunctions) { GAppFrameFunctions = this; }
  ~TranscriptFrame() override { GAppFrameFunctions = _previous; }
  void Log(const char *format, va_list args) override { Add("log: ", format, args); }
  void Warning(const char *format, va_list args) override { Add("warning: ", format, args); }
  void Error(const char *format, va_list args) override { Add("error: ", format, args); }
  void LogAlternate(const char *format, va_list args) override { Add("log2: ", format, args); }
  void UserError(const char *format, va_list args) override { Add("user error: ", format, args); }
  void ErrorLevel(int32_t, const char *format, va_list args) override { Add("error level: ", format, args); }
  void DataError(const char *format, va_list args) override { Add("data error: ", format, args); }
  void ShowTextLevel(int32_t, const char *text) override { _into += std::string("shown: ") + text + "\n"; }
  void ShowMessageTimed(int32_t *, int32_t, const char *text) override
  {
    _into += std::string("message: ") + text + "\n";
  }
};

// Where the state stands, as a debugger reads it: the depth, the offset in the text and
// the text's first characters (texts are told apart by their contents, not addresses).
inline std::string PositionOf(GameState &state)
{
  GameEvaluator *e = state.GetContext();
  std::string text = e->_pos0 ? std::string(e->_pos0).substr(0, 24) : std::string("<none>");
  long offset = e->_pos && e->_pos0 ? long(e->_pos - e->_pos0) : -1;
  return "@" + std::to_string(state.GetContextIndex()) + ":" + std::to_string(offset) + ":" +
         std::to_string(e->_statementOffset) + "[" + text + "]";
}

// The debug text of a value as the transcript writes it: whole, or with a limit (-1 for
// none) the first bytes and the length the text would have, so that a huge value (shared
// halves, a text of many MiB) costs the transcript what it writes, not the value's size.
inline std::string DebugTextOf(const GameValue &value, int64_t limit)
{
  if (limit < 0) return value.GetDebugText().Data();
  ValueTextLimit shortText(limit);
  std::string text = value.GetDebugText().Data();
  if (shortText.Cut()) text += "... (cut)";
  return text;
}

// Records every call; after the budget of statements it answers false at every statement,
// as the run window's Cancel does.
class TranscriptDebugger final : public IScriptDebugger
{
  std::string &_into;
  int32_t _budget;
  int32_t _statements = 0;
  int64_t _valueText;

public:
  TranscriptDebugger(std::string &into, int32_t budget, int64_t valueText = -1)
      : _into(into), _budget(budget), _valueText(valueText)
  {
  }
  bool OnStatement(GameState *state) override
  {
    _into += "statement " + PositionOf(*state) + "\n";
    return _budget < 0 || ++_statements <= _budget;
  }
  // Whether the run met the end of its budget.
  bool Spent() const { return _budget >= 0 && _statements > _budget; }
  bool OnMessage(GameState *state, const char *text) override
  {
    _into += "echo " + PositionOf(*state) + " " + text + "\n";
    return true;
  }
  bool OnBreak(GameState *state) override
  {
    _into += "break " + PositionOf(*state) + "\n";
    return true;
  }
  bool OnError(GameState *state, const char *message) override
  {
    _into += "error " + PositionOf(*state) + " " + message + "\n";
    return true;
  }
  bool OnAssignment(GameState *state, const char *name, const GameValue &value, bool created) override
  {
    _into += std::string("assign ") + PositionOf(*state) + " " + name + "=" + DebugTextOf(value, _valueText) +
             (created ? " new" : "") + "\n";
    return true;
  }
};

// A state whose "random" draws from a counter of its own, so that two runs draw alike.
class DeterministicState : public GameState
{
  int32_t _draws = 0;

  static GameValue Random(GameState *state, const GameValue &argument)
  {
    auto *self = static_cast<DeterministicState *>(state);
    return GameValue(argument.GetScalar() * GRandomTables.FloatAt(self->_draws++));
  }

public:
  DeterministicState()
  {
    ClearRegistrations();
    for (int32_t i = 0; i < CoreTypeCount; ++i) AddType(CoreTypes()[i]);
    static const UnaryOperatorEntry random[] = {{GameScalar, "random", Random, GameScalar}};
    AddUnaryOperators(1, random);
    AddCoreOperators(*this);
  }
};

struct RunOptions
{
  // Statements before the debugger stops every statement list; -1 for none.
  int32_t budget = -1;
  // Whether a debugger watches the run at all.
  bool debugger = true;
  // How many times the text runs in the one state (a second run finds the forms made).
  int32_t repeat = 2;
  // Checking mode for the host's context.
  bool checking = false;
  // Registers more tables or variables before the run.
  std::function<void(GameState &)> setup;
  // The most of a value's text the transcript writes (DebugTextOf); -1 for all of it.
  int64_t valueText = -1;
  // Set to whether the debugger's budget of statements ran out.
  bool *budgetSpent = nullptr;
};

// The variables of a scope, in the order the scope lists them.
inline std::string VariablesOf(const GameVarSpace &scope, int64_t valueText = -1)
{
  std::string text;
  scope.GetVariables().ForEach([&](const GameVariable &variable) {
    text += std::string(variable._name.Data()) + "=" + DebugTextOf(variable._value, valueText) +
            (variable._readOnly ? " (read-only)" : "") + "; ";
  });
  return text;
}

// Runs the text as a code value in a new state, inside a host's scope, and answers what
// the run showed.
inline std::string Transcript(const std::string &text, bool compiled, const RunOptions &options = RunOptions())
{
  std::string into;
  {
    TranscriptFrame frame(into);
    DeterministicState state;
    state.SetCompiledCode(compiled);
    TranscriptDebugger debugger(into, options.budget, options.valueText);
    if (options.debugger) state.SetDebugger(&debugger);
    if (options.setup) options.setup(state);
    GameVarSpace host;
    state.BeginContext(&host);
    GameValue code{RString(text.c_str())};
    for (int32_t run = 0; run < options.repeat; ++run)
    {
      into += "run " + std::to_string(run) + "\n";
      state.SetError(EvalOK);
      state.GetContext()->_stopped = false;
      state.GetContext()->_checking = options.checking;
      GameValue result = state.EvaluateCode(code);
      GameEvaluator *e = state.GetContext();
      into += "result " + DebugTextOf(result, options.valueText) + "\n";
      into += "error " + std::to_string(e->_error) + " at " + std::to_string(e->_errorPosition) + " " +
              e->_errorText.Data() + (e->_errorShown ? " shown" : "") + (e->_stopped ? " stopped" : "") + "\n";
      into += "depth " + std::to_string(state.GetContextIndex()) + "\n";
      into += "host " + VariablesOf(host, options.valueText) + "\n";
      into += "globals " + VariablesOf(state, options.valueText) + "\n";
    }
    state.EndContext();
    state.SetDebugger(nullptr);
    if (options.budgetSpent) *options.budgetSpent = debugger.Spent();
    into += "end depth " + std::to_string(state.GetContextIndex()) + "\n";
  }
  return into;
}
} // namespace Differential
