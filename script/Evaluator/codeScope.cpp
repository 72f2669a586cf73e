// Running script code in a fresh scope and context.
#include "script/Evaluator/codeScope.hpp"

void CodeScope::End()
{
  if (!_entered) return;
  _entered = false;
  // An error that ends the whole run (a stack overflow, the values' budget) is the
  // caller's error too.
  const GameEvaluator *called = _state->GetContext();
  int32_t error = called->_error;
  bool passOn = called->ErrorEndsRun();
  RString text = passOn ? called->_errorText : RString();
  if (passOn && !called->_errorShown) _state->ReportError();
  _state->EndContext();
  if (passOn) _state->PassOnError(error, text);
}

GameValue RunCode(GameState *state, const GameValue &code)
{
  CodeScope run(state);
  return run.Run(code);
}

GameValue RunCall(GameState *state, GameValue &&argument, const GameValue &code)
{
  CodeScope call(state);
  if (!call.Entered()) return GameValue();
  // The state's text of the name, which the code's own lookups of it match by address.
  call.Scope().VarDeclareSet(state->GetThisName(), state->GetThisHash(), std::move(argument), true);
  return call.Run(code);
}

GameValue RunCall(GameState *state, float argument, const GameValue &code)
{
  CodeScope call(state);
  if (!call.Entered()) return GameValue();
  call.Scope().VarDeclareNumber(state->GetThisName(), state->GetThisHash(), argument, true);
  return call.Run(code);
}

bool HasStatement(const GameValue &code)
{
  RString text = code.GetString();
  for (const char *c = text.Data(); *c; ++c)
    if (!(*c == ' ' || (*c >= '\t' && *c <= '\r'))) return true;
  return false;
}
