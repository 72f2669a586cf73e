// The remaining built-ins: typeName, str, isNil, supportInfo, compile, parseNumber,
// echo, assert, comment, private and waitUntil.
#include "base/Strings/asciiCase.hpp"
#include "base/Strings/leadingDecimal.hpp"
#include "script/Evaluator/codeScope.hpp"
#include "script/Evaluator/coreHandlers.hpp"
#include "script/Evaluator/gameDataKinds.hpp"
#include "script/Evaluator/gameState.hpp"
#include "script/Evaluator/scriptDebugger.hpp"

#include <string>

namespace
{
// Declares one underscore name in the current local scope unless it holds it already.
bool DeclarePrivate(GameState *state, const RString &name)
{
  if (name.Data()[0] != '_' || !state->GetLocalSpace())
  {
    state->SetError(EvalNamespace);
    return false;
  }
  state->VarDeclare(name);
  return true;
}

// The text of a STRING, read in place when the value is the engine's own text (a
// private runs at every call of the code that declares it); any other kind's text is
// kept in keep.
const RString &TextOf(const GameValue &value, RString &keep)
{
  const GameData *data = value.GetData();
  if (data && data->GetKind() == GameKindString) return static_cast<const GameDataString *>(data)->Value();
  keep = value.GetString();
  return keep;
}

// The lines of supportInfo are cut to this many characters.
constexpr size_t MaxInfoLength = 511;

std::string Joined(const char *prefix, const char *text)
{
  std::string line(prefix);
  line += text;
  return line;
}

bool SameNoCase(const std::string &a, const char *b)
{
  return CompareNoCaseAscii(a.c_str(), b) == 0;
}

// What a supportInfo mask asks for: the kinds, the name part, and its stem without a
// final "*".
struct InfoMask
{
  bool _types = false;
  bool _binary = false;
  bool _unary = false;
  bool _nular = false;
  std::string _name;
  std::string _stem;
  bool _wild = false;
};

class InfoLines
{
  GameState *_state;
  const InfoMask &_mask;
  GameValue _result;

public:
  InfoLines(GameState *state, const InfoMask &mask)
      : _state(state), _mask(mask), _result(state->CreateGameValue(GameArray))
  {
  }

  void Add(std::string line)
  {
    if (line.size() > MaxInfoLength) line.resize(MaxInfoLength);
    _result.GetArray().Add(GameValue(RString(line.c_str(), int32_t(line.size()))));
  }

  // An operator's overload line: listed by its group's name when the mask ends with
  // "*", else by the whole line after the prefix.
  void AddOverload(const char *prefix, const char *key, const std::string &text)
  {
    bool listed = _mask._wild ? (_mask._stem.empty() || SameNoCase(_mask._stem, key)) : SameNoCase(_mask._name, text.c_str());
    if (listed) Add(Joined(prefix, text.c_str()));
  }

  void AddTypes()
  {
    for (int32_t i = 0; i < _state->GetTypeCount(); ++i)
    {
      const GameTypeEntry &type = _state->GetTypeEntry(i);
      if (_mask._name.starts_with('*') || SameNoCase(_mask._name, type._localizedName))
        Add(Joined("t:", type._type._name.Data()));
    }
  }

  void AddBinary()
  {
    for (const RString &name : Names(&GameState::CollectBinaryNames))
    {
      const GameOperators *group = _state->FindOperators(MakeOperatorKey(name));
      for (int32_t i = 0; group && i < group->_overloads.Size(); ++i)
      {
        const BinaryOperatorOld &op = *group->_overloads[i]._operator;
        std::string text = std::string(_state->GetTypeNameRaw(op.GetLeftType())) + " " + group->GetKey() + " " +
                           _state->GetTypeNameRaw(op.GetRightType()).Data();
        AddOverload("b:", group->GetKey(), text);
      }
    }
  }

  void AddUnary()
  {
    for (const RString &name : Names(&GameState::CollectUnaryNames))
    {
      const GameFunctions *group = _state->FindFunctions(MakeOperatorKey(name));
      for (int32_t i = 0; group && i < group->_overloads.Size(); ++i)
      {
        const UnaryOperatorOld &op = *group->_overloads[i]._operator;
        std::string text = std::string(group->GetKey()) + " " + _state->GetTypeNameRaw(op.GetArgumentType()).Data();
        AddOverload("u:", group->GetKey(), text);
      }
    }
  }

  void AddNular()
  {
    for (const RString &name : Names(&GameState::CollectNularNames))
    {
      RString key = MakeOperatorKey(name);
      if (_mask._stem.empty() || SameNoCase(_mask._stem, key)) Add(Joined("n:", key.Data()));
    }
  }

  GameValue Take() { return std::move(_result); }

private:
  using Collect = void (GameState::*)(OperatorNameFilter, void *, AutoArray<RString> &) const;
  AutoArray<RString> Names(Collect collect) const
  {
    AutoArray<RString> names;
    (_state->*collect)([](const RString &, void *) { return true; }, nullptr, names);
    return names;
  }
};
} // namespace

namespace CoreOperators
{
GameValue TypeName(GameState *state, const GameValue &argument)
{
  return GameValue(state->GetTypeNameRaw(argument.GetType()));
}

GameValue Str(GameState *state, const GameValue &argument)
{
  // The text is made no longer than the values may still hold.
  int64_t room = ValueMemory::Room();
  bool byBudget = room <= MaxStringLength;
  RString text;
  {
    ValueTextLimit limit(byBudget ? room : MaxStringLength, state);
    // An array's text that would pass the limit is never written.
    const auto *array = dynamic_cast<const GameDataArray *>(argument.GetData());
    text = array ? array->GetWholeText() : argument.GetText();
    // Stopped by the run window: the next statement ends the run.
    if (state->AbortRequested()) return GameValue();
    if (limit.Cut())
    {
      if (byBudget)
        state->ValuesPassed();
      else
        state->SetError(EvalForeign, "String too long");
      return GameValue();
    }
  }
  if (!state->ValuesFit(int64_t(text.GetLength()) + 1)) return GameValue();
  return GameValue(text);
}

GameValue IsNil(GameState *state, const GameValue &argument)
{
  return GameValue(RunCode(state, argument).IsNil());
}

GameValue SupportInfo(GameState *state, const GameValue &argument)
{
  std::string mask(argument.GetString().Data());
  InfoMask asked;
  if (mask.empty())
  {
    asked._types = asked._binary = asked._unary = asked._nular = true;
    asked._name.assign(1, '*');
    asked._wild = true;
  }
  else
  {
    if (mask.size() < 3 || mask[1] != ':')
    {
      state->SetError(EvalForeign, "Bad mask format");
      return GameValue();
    }
    char kind = mask[0];
    asked._types = kind == 't' || kind == '*';
    asked._binary = kind == 'b' || kind == '*';
    asked._unary = kind == 'u' || kind == '*';
    asked._nular = kind == 'n' || kind == '*';
    asked._name = mask.substr(2);
    asked._wild = asked._name.back() == '*';
  }
  asked._stem = asked._wild ? asked._name.substr(0, asked._name.size() - 1) : asked._name;

  InfoLines lines(state, asked);
  if (asked._types) lines.AddTypes();
  if (asked._binary) lines.AddBinary();
  if (asked._unary) lines.AddUnary();
  if (asked._nular) lines.AddNular();
  return lines.Take();
}

GameValue Compile(GameState *, const GameValue &argument)
{
  return argument;
}

GameValue ParseNumber(GameState *, const GameValue &argument)
{
  return GameValue(float(LeadingDecimal(argument.GetString())));
}

GameValue Echo(GameState *state, const GameValue &argument)
{
  RString text = argument.GetString();
  if (IScriptDebugger *debugger = state->GetDebugger()) debugger->OnMessage(state, text);
  state->ShowMessage(text);
  return GameValue();
}

GameValue Assert(GameState *state, const GameValue &argument)
{
  bool holds = argument.GetBool();
  if (!holds) state->Break();
  return GameValue(holds);
}

GameValue Comment(GameState *, const GameValue &)
{
  return GameValue();
}

GameValue Private(GameState *state, const GameValue &argument)
{
  RString keep;
  if (argument.GetType() == GameString)
  {
    DeclarePrivate(state, TextOf(argument, keep));
    return GameValue();
  }
  const GameArrayType &names = argument.GetArray();
  for (int32_t i = 0; i < names.Size(); ++i)
  {
    if (names[i].GetType() != GameString)
    {
      state->TypeError(GameString, names[i].GetType());
      break;
    }
    if (!DeclarePrivate(state, TextOf(names[i], keep))) break;
  }
  return GameValue();
}

GameValue WaitUntil(GameState *, const GameValue &)
{
  return GameValue();
}
} // namespace CoreOperators
