// Switch, exceptions and named scopes: switch, case, default, ":", try, catch, throw,
// scopeName, breakTo and breakOut. All of them end blocks through the leave flags of
// variable scopes.
#include "script/Evaluator/codeScope.hpp"
#include "script/Evaluator/compiledCode.hpp"
#include "script/Evaluator/coreHandlers.hpp"
#include "script/Evaluator/gameState.hpp"

namespace
{
// The variable that holds the running switch inside its block.
constexpr const char *SwitchVariable = "___switch";

// Names made once and shared by every variable that takes them.
const RString &SwitchName()
{
  static const RString name(SwitchVariable);
  return name;
}

uint32_t SwitchHash()
{
  static const uint32_t hash = HashName(SwitchVariable);
  return hash;
}

const RString &ExceptionName()
{
  static const RString name("_exception");
  return name;
}

// The switch of the block being evaluated; null, with error FOREIGN, when the variable
// holds none.
GameDataSwitch *RunningSwitch(GameState *state)
{
  // Looked up as VarGet looks up a local name, by the name the block's variable shares.
  GameVarSpace *local = state->GetLocalSpace();
  if (!local)
  {
    state->VarGet(SwitchVariable);
    state->SetError(EvalForeign, "Invalid switch block");
    return nullptr;
  }
  const GameVariable *found = local->Lookup(SwitchName(), SwitchHash());
  if (!found || found->_value.GetType() != GameSwitch || found->_value.IsNil())
  {
    state->SetError(EvalForeign, "Invalid switch block");
    return nullptr;
  }
  // The variable keeps the switch.
  return static_cast<GameDataSwitch *>(found->_value.GetData());
}

// The local scope current now; error NAMESPACE at the outermost level of a bare state,
// which has none.
GameVarSpace *CurrentScope(GameState *state)
{
  GameVarSpace *scope = state->GetLocalSpace();
  if (!scope) state->SetError(EvalNamespace);
  return scope;
}

// Sets the leave flag of the scopes of the contexts above the innermost one whose scope
// has the name, up to the current one, and of that scope too when `including`.
void BreakFrom(GameState *state, const GameValue &name, bool including)
{
  int32_t found = state->FindScopeByName(name.GetString());
  if (found < 0)
  {
    state->SetError(EvalScopeNotFound);
    return;
  }
  for (int32_t i = including ? found : found + 1; i <= state->GetContextIndex(); ++i)
  {
    GameVarSpace *scope = state->GetLocalSpaceAt(i);
    if (!scope) break;
    scope->SetLeave(true);
  }
}
} // namespace

namespace CoreOperators
{
GameValue Switch(GameState *, const GameValue &argument)
{
  GameDataSwitch *data = new GameDataSwitch;
  data->_value = argument;
  return GameValue(data);
}

GameValue SwitchDo(GameState *state, const GameValue &left, const GameValue &right)
{
  GameValue chosen;
  {
    CodeScope block(state);
    if (!block.Entered()) return GameValue();
    block.Scope().VarSet(SwitchName(), SwitchHash(), left, false);
    block.Run(right);
    block.End();
    GameValue running;
    block.Scope().VarGet(SwitchVariable, running);
    if (running.IsNil())
    {
      state->SetError(EvalForeign, "Invalid switch block");
      return GameValue();
    }
    if (running.GetType() != GameSwitch)
    {
      state->SetError(EvalForeign, "Unable to evaluate switch block");
      return GameValue();
    }
    const GameDataSwitch *data = static_cast<const GameDataSwitch *>(running.GetData());
    chosen = data->_state == 2 ? data->_code : data->_defaultCode;
  }
  return RunBlock(*state, chosen);
}

GameValue Case(GameState *state, const GameValue &argument)
{
  GameDataSwitch *data = RunningSwitch(state);
  if (!data) return GameValue();
  if (data->_state == 0 && argument.IsEqualTo(data->_value)) data->_state = 1;
  return GameValue(data);
}

GameValue CaseCode(GameState *state, const GameValue &left, const GameValue &right)
{
  GameDataSwitch *data = static_cast<GameDataSwitch *>(left.GetData());
  if (data->_state != 1) return GameValue();
  GameVarSpace *scope = CurrentScope(state);
  if (!scope) return GameValue();
  data->_code = right;
  data->_state = 2;
  scope->SetLeave(true);
  return GameValue();
}

GameValue Default(GameState *state, const GameValue &argument)
{
  GameDataSwitch *data = RunningSwitch(state);
  if (!data) return GameValue();
  data->_defaultCode = argument;
  return argument;
}

GameValue Try(GameState *state, const GameValue &argument)
{
  GameDataException *data = new GameDataException;
  data->_tryCode = argument;
  GameVarSpace *scope = state->GetLocalSpace();
  data->_scopeId = scope ? scope->GetId() : 0;
  return GameValue(data);
}

GameValue Catch(GameState *state, const GameValue &left, const GameValue &right)
{
  GameDataException *tryBlock = static_cast<GameDataException *>(left.GetData());
  GameVarSpace *scope = state->GetLocalSpace();
  if ((scope ? scope->GetId() : 0) != tryBlock->_scopeId)
  {
    state->SetError(EvalInvalidTryBlock);
    return GameValue();
  }
  // A try value kept in a variable may be caught again: each run starts unraised.
  tryBlock->_raised = false;
  tryBlock->_value = GameValue();
  Ref<GameDataException> previous = state->SetPendingTry(tryBlock);
  GameValue result = RunCode(state, tryBlock->_tryCode);
  state->SetPendingTry(previous.GetRef());
  if (!tryBlock->_raised) return result;
  CodeScope handler(state);
  if (!handler.Entered()) return GameValue();
  handler.Scope().VarSet(ExceptionName(), HashName("_exception"), tryBlock->_value, false);
  return handler.Run(right);
}

GameValue Throw(GameState *state, const GameValue &argument)
{
  if (!state->RaiseException(argument)) state->SetError(EvalUnhandledException, argument.GetText());
  return GameValue();
}

GameValue ScopeName(GameState *state, const GameValue &argument)
{
  GameVarSpace *scope = CurrentScope(state);
  if (!scope) return GameValue();
  RString name = argument.GetString();
  const RString &old = scope->GetScopeName();
  if (old.GetLength() > 0 && old != name)
  {
    state->SetError(EvalScopeNameDefinedTwice);
    return GameValue();
  }
  scope->SetScopeName(name);
  return GameValue();
}

GameValue BreakTo(GameState *state, const GameValue &argument)
{
  BreakFrom(state, argument, false);
  return GameValue();
}

GameValue BreakOut(GameState *state, const GameValue &argument)
{
  BreakFrom(state, argument, true);
  return GameValue();
}
} // namespace CoreOperators
