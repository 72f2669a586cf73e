// Running script code in a fresh scope and context.
#include "script/Evaluator/codeScope.hpp"

CodeScope::CodeScope(GameState *state) : _state(state), _scope(state->GetLocalSpace())
{
  int32_t before = state->GetContextIndex();
  state->BeginContext(&_scope);
  _entered = state->GetContextIndex() != before;
  // The pop that matches a refused push only balances it.
  if (!_entered) state->EndContext();
}

CodeScope::~CodeScope()
{
  End();
}

void CodeScope::End()
{
  if (!_entered) return;
  _entered = false;
  bool overflow = _state->GetLastError() == EvalStackOverflow;
  _state->EndContext();
  if (overflow) _state->PassOnError(EvalStackOverflow);
}

GameValue CodeScope::Run(const GameValue &code)
{
  if (!_entered) return GameValue();
  return _state->EvaluateCode(code);
}

GameValue RunCode(GameState *state, const GameValue &code)
{
  CodeScope run(state);
  return run.Run(code);
}

bool HasStatement(const GameValue &code)
{
  RString text = code.GetString();
  for (const char *c = text.Data(); *c; ++c)
    if (!(*c == ' ' || (*c >= '\t' && *c <= '\r'))) return true;
  return false;
}
