// The preprocessor of scripts: its file hooks run the script's control expression, and
// the record of the last failure.
#include "script/Services/scriptPreproc.hpp"

#include <iterator>

namespace
{
constexpr const char *FailureMessages[] = {
    "No error",
    "Unable to read specified file",
    "#include syntax error ",
    "Include - max recursions reached",
    "#define syntax error",
    "#define syntax parameters error",
    "Unexcepted exit",
    "Invalid preprocessor command",
    "Unexcepted end of file",
    "Too many parameters",
    "Too few parameters",
    "Symbol is not excepted",
    "Missing EndIF",
};
} // namespace

const char *PreprocFailureMessage(int32_t code)
{
  if (code >= 0 && code < int32_t(std::size(FailureMessages))) return FailureMessages[code];
  return "Error has no description (undetermined error)";
}

ScriptPreproc::StrStream::StrStream(const RString &text) : _text(text)
{
  Init(_text.Data(), QFileSize(_text.GetLength()));
}

ScriptPreproc::ScriptPreproc(GameState *state, const RString &expression)
    : GameVarSpace(state->GetLocalSpace()), _state(state), _expression(expression)
{
}

ScriptPreproc::~ScriptPreproc() = default;

QIStream *ScriptPreproc::OpenFile(const char *name)
{
  VarLocal("_this");
  FindHere("_this")->_value = GameValue(name);
  int32_t before = _state->GetContextIndex();
  _state->BeginContext(this);
  if (_state->GetContextIndex() == before)
  {
    // The pop that matches a refused push only balances it.
    _state->EndContext();
    return nullptr;
  }
  GameValue text = _state->EvaluateMultiple(_expression);
  bool overflow = _state->GetLastError() == EvalStackOverflow;
  _state->EndContext();
  // Runaway nesting unwinds every level at once, as code run by the built-ins does.
  if (overflow) _state->PassOnError(EvalStackOverflow);
  if (text.IsNil()) return nullptr;
  ++_includeLevel;
  return new StrStream(text.GetString());
}

void ScriptPreproc::CloseFile(QIStream *stream)
{
  --_includeLevel;
  delete static_cast<StrStream *>(stream);
}

void PreprocFailure::Set(const Record &record)
{
  std::lock_guard<std::mutex> hold(_lock);
  _record = record;
}

PreprocFailure::Record PreprocFailure::Get()
{
  std::lock_guard<std::mutex> hold(_lock);
  return _record;
}
