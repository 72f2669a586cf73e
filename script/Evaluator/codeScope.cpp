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

bool HasStatement(const GameValue &code)
{
  RString text = code.GetString();
  for (const char *c = text.Data(); *c; ++c)
    if (!(*c == ' ' || (*c >= '\t' && *c <= '\r'))) return true;
  return false;
}
