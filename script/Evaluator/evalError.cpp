// Recording and showing evaluation errors, and the script exceptions built on scopes.
#include "base/Common/configServices.hpp"
#include "script/Evaluator/gameState.hpp"
#include "script/Evaluator/scriptDebugger.hpp"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

namespace
{
constexpr const char *ErrorNames[] = {
    "OK",        "GEN",           "EXPO",           "NUM",      "VAR",       "BAD_VAR",           "DIV_ZERO",
    "TG90",      "OPENB",         "CLOSEB",         "OPEN_BRACKETS",         "CLOSE_BRACKETS",    "OPEN_BRACES",
    "CLOSE_BRACES",               "EQU",            "SEMICOLON",             "QUOTE",             "SINGLE_QUOTE",
    "OPER",      "LINE_LONG",     "TYPE",           "NAMESPACE",             "DIM",               "UNEXPECTED_CLOSEB",
    "ASSERTATION_FAILED",         "HALT_FUNCTION",  "FOREIGN",               "SCOPE_NAME_DEFINED_TWICE",
    "SCOPE_NOT_FOUND",            "INVALID_TRY_BLOCK",                       "UNHANDLED_EXCEPTION",
    "STACK OVERFLOW",
};
static_assert(std::size(ErrorNames) == EvalStackOverflow + 1);

constexpr size_t MaxMessage = 1023;
// The marked source shows at most this many characters after the mark.
constexpr size_t MaxAfterMark = 256;

// Fills each "%s" of the localised text with the next argument (none left: nothing) and
// "%%" with "%"; every other character stays as it is. The text is a translation, not
// code: it never decides how the arguments are read.
std::string FillArguments(const char *text, const char *const *arguments, int32_t count)
{
  std::string message;
  int32_t next = 0;
  for (const char *c = text; *c && message.size() < MaxMessage; ++c)
  {
    if (c[0] == '%' && c[1] == 's')
    {
      if (next < count && arguments[next]) message += arguments[next];
      ++next;
      ++c;
    }
    else if (c[0] == '%' && c[1] == '%')
    {
      message += '%';
      ++c;
    }
    else
    {
      message += *c;
    }
  }
  if (message.size() > MaxMessage) message.resize(MaxMessage);
  return message;
}
} // namespace

const char *GetEvalErrorName(int32_t code)
{
  if (code < 0 || code >= int32_t(std::size(ErrorNames))) return "ERROR";
  return ErrorNames[code];
}

void GameState::SetError(int32_t code, const char *argument1, const char *argument2)
{
  GameEvaluator *e = _e;
  if (code == EvalOK)
  {
    e->_error = EvalOK;
    e->_errorText = RString();
    e->_errorShown = false;
    e->_endsRun = false;
    return;
  }
  if (e->_error != EvalOK) return;
  RString text = GScriptLocalizeStringFunctions->Localize(RString("STR_EVAL_", GetEvalErrorName(code)));
  const char *arguments[] = {argument1, argument2};
  e->_error = code;
  e->_errorText = RString(FillArguments(text, arguments, 2).c_str());
  e->_errorPosition = e->_pos && e->_pos0 ? int32_t(e->_pos - e->_pos0) : 0;
}

void GameState::TypeError(GameType expected, GameType received, const char *prefix)
{
  SetError(EvalType, GetTypeName(received), GetTypeName(expected));
  if (!prefix) return;
  std::string message = std::string(prefix) + ": " + _e->_errorText.Data();
  if (message.size() > MaxMessage) message.resize(MaxMessage);
  _e->_errorText = RString(message.c_str());
}

void GameState::PassOnError(int32_t code)
{
  if (_e->_error != EvalOK) return;
  SetError(code);
  _e->_errorShown = true;
}

void GameState::PassOnError(int32_t code, const RString &text)
{
  GameEvaluator *e = _e;
  if (e->_error != EvalOK || code == EvalOK) return;
  e->_error = code;
  e->_errorText = text;
  e->_errorPosition = e->_pos && e->_pos0 ? int32_t(e->_pos - e->_pos0) : 0;
  e->_errorShown = true;
  e->_endsRun = true;
}

void GameState::ReportError()
{
  GameEvaluator *e = _e;
  if (e->_error == EvalOK || e->_errorShown) return;
  e->_errorShown = true;
  const char *text = e->_pos0 ? e->_pos0 : "";
  size_t length = std::strlen(text);
  size_t mark = e->_errorPosition > 0 ? std::min(size_t(e->_errorPosition), length) : 0;
  size_t start = e->_statementOffset > 0 ? std::min(size_t(e->_statementOffset), mark) : 0;
  size_t end = std::min(length, mark + MaxAfterMark);

  std::string marked(text + start, mark - start);
  marked += "|#|";
  marked.append(text + mark, end - mark);
  std::string shown = "'" + marked + "': Error " + e->_errorText.Data();
  DiagWrapLines(shown.c_str());

  if (_debugger)
  {
    // A debugger may clear or replace the error while it handles it; what the state
    // reports afterwards is the error it was shown: its place and whether it ends the run
    // as well as its code and text.
    int32_t code = e->_error;
    RString message = e->_errorText;
    int32_t position = e->_errorPosition;
    bool endsRun = e->_endsRun;
    if (!_debugger->OnError(this, message) && e->_pos0) e->_pos = e->_pos0 + length;
    e->_error = code;
    e->_errorText = message;
    e->_errorPosition = position;
    e->_endsRun = endsRun;
  }

  std::string source(text + start, end - start);
  std::string fromMark(text + mark, end - mark);
  DiagWarning("Error in expression <%s>", source.c_str());
  DiagWarning("  Error position: <%s>", fromMark.c_str());
  DiagWarning("  Error %s", e->_errorText.Data());
}

bool GameState::RaiseException(const GameValue &value)
{
  GameDataException *tryBlock = _pendingTry.GetRef();
  if (!tryBlock) return false;
  tryBlock->_value = value;
  GameVarSpace *scope = GetLocalSpace();
  for (; scope && scope->GetId() != tryBlock->_scopeId; scope = scope->GetParent()) scope->SetLeave(true);
  if (!scope) return false;
  tryBlock->_raised = true;
  return true;
}

