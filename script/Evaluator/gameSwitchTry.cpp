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

// The groups of "case", ":" and "default" of the state under its meaning now, found once
// per meaning (a meaning stamp is never given twice, by any state).
struct SwitchWords
{
  uint64_t meaning;
  bool known;
  const GameFunctions *caseGroup;
  const GameOperators *codeGroup;
  const GameFunctions *defaultGroup;
};
thread_local SwitchWords GSwitchWords{0, false, nullptr, nullptr, nullptr};

const SwitchWords &WordsOf(GameState *state)
{
  SwitchWords &words = GSwitchWords;
  if (words.known && words.meaning == state->GetMeaning()) return words;
  words = {state->GetMeaning(), true, state->FindFunctions("case"), state->FindOperators(":"),
           state->FindFunctions("default")};
  return words;
}

// Whether the group is there, has the id, and chooses the handler for an operand of the
// kind.
bool Chooses(const GameFunctions *group, uint32_t id, GameKind kind, UnaryFunction handler)
{
  if (!group || uint32_t(group->_id) != id || kind <= GameKindNothing) return false;
  return group->DispatchesTo(kind, handler);
}

bool Chooses(const GameOperators *group, uint32_t id, GameKind left, GameKind right, BinaryFunction handler)
{
  if (!group || uint32_t(group->_id) != id || left <= GameKindNothing || right <= GameKindNothing) return false;
  return group->DispatchesTo(left, right, handler);
}

// Whether a number equals the value, as the number made a value would answer.
bool SameNumber(float number, const GameValue &value)
{
  const GameData *data = value.GetData();
  if (data && data->GetKind() == GameKindScalar) return static_cast<const GameDataScalar *>(data)->Value() == number;
  return GameValue(number).IsEqualTo(value);
}

// The statements of a switch block's form as ChooseFrom reads them: "case x" (x a
// literal: a whole number the form holds bare, or a constant), "case x: code" and
// "default v" (constants), in order, with the empty ones left out. Whole when the list
// ends where the form ends; else the statement after the last one read is of another
// kind, and a choice that reaches it cannot be found from the form.
struct SwitchStatement
{
  enum Kind : uint8_t
  {
    Case,
    CaseCode,
    Default,
  };
  Kind kind;
  bool bare;
  uint32_t operand;
  uint32_t code;
};

struct SwitchTable
{
  static constexpr int32_t MaxStatements = 16;
  // The text of the form, held so that no other text takes its block while the table is
  // kept, and what names meant: a form's reading follows from the two.
  RString text;
  uint64_t meaning = 0;
  bool read = false;
  int32_t count = 0;
  bool whole = false;
  SwitchStatement statements[MaxStatements];
};

// The tables of the switch blocks met last on this thread, and the one met last of all
// (asked first: a switch in a loop meets its block again and again).
constexpr int32_t SwitchTableCount = 4;
thread_local SwitchTable GSwitchTables[SwitchTableCount];
thread_local int32_t GNextSwitchTable = 0;
thread_local const SwitchTable *GLastSwitchTable = nullptr;

void ReadSwitchTable(GameState *state, const CompiledCode &form, SwitchTable &table)
{
  const SwitchWords &words = WordsOf(state);
  const int32_t count = form.GetOpCount();
  const void *ops = form.GetOps();
  const bool narrow = form.IsNarrow();
  int32_t at = 0;
  CodeOp op;
  table.count = 0;
  table.whole = false;
  auto next = [&]() __attribute__((always_inline)) {
    if (at >= count) return false;
    op = CompiledCode::OpAt(ops, narrow, at++);
    return true;
  };
  while (next())
  {
    if (op.Code() == CodeOpEnd) break;
    if (op.Code() != CodeOpStatement) return;
    if (op.Argument() == CodeStatementEmpty)
    {
      if (!next() || op.Code() != CodeOpEmptyEnd) return;
      if (op.Argument() & CodeOpAtEnd) break;
      continue;
    }
    if (table.count >= SwitchTable::MaxStatements) return;
    // A unary operator on a literal.
    if (op.Argument() != CodeStatementExpression || !next() || op.Code() != CodeOpUnaryMark) return;
    const uint32_t group = op.Argument();
    if (!next()) return;
    const CodeOp operand = op;
    GameKind kind;
    const GameValue *value = nullptr;
    if (operand.Code() == CodeOpNumber) kind = GameKindScalar;
    else if (operand.Code() == CodeOpConstant)
    {
      value = &form.GetConstant(operand.Argument());
      kind = value->GetData() ? value->GetData()->GetKind() : GameKindOther;
    }
    else
      return;
    if (!next() || op.Code() != CodeOpUnary || op.Argument() != group || !next()) return;
    SwitchStatement statement{SwitchStatement::Case, !value, operand.Argument(), 0};
    if (Chooses(words.caseGroup, group, kind, CoreOperators::Case))
    {
      if (op.Code() == CodeOpConstant)
      {
        // ": code" on the switch "case" gives.
        const GameValue &chosen = form.GetConstant(op.Argument());
        GameKind codeKind = chosen.GetData() ? chosen.GetData()->GetKind() : GameKindOther;
        statement.kind = SwitchStatement::CaseCode;
        statement.code = op.Argument();
        if (!next() || op.Code() != CodeOpBinary ||
            !Chooses(words.codeGroup, op.Argument(), GameKindSwitch, codeKind, CoreOperators::CaseCode) || !next())
          return;
      }
    }
    else if (value && Chooses(words.defaultGroup, group, kind, CoreOperators::Default))
      statement.kind = SwitchStatement::Default;
    else
      return;
    if (op.Code() != CodeOpExpressionEnd) return;
    table.statements[table.count++] = statement;
    if (op.Argument() & CodeOpAtEnd) break;
  }
  table.whole = true;
}

// TableOf past the table met last.
[[gnu::noinline]] const SwitchTable &FindTable(GameState *state, const CompiledCode &form)
{
  const RString &text = form.GetText();
  for (SwitchTable &table : GSwitchTables)
    if (table.read && table.text.GetRef() == text.GetRef() && table.meaning == form.GetMeaning())
    {
      GLastSwitchTable = &table;
      return table;
    }
  SwitchTable &table = GSwitchTables[GNextSwitchTable];
  GNextSwitchTable = (GNextSwitchTable + 1) % SwitchTableCount;
  table.text = text;
  table.meaning = form.GetMeaning();
  table.read = true;
  ReadSwitchTable(state, form, table);
  GLastSwitchTable = &table;
  return table;
}

// The table of a form made for what names mean now (which ChooseFrom has checked).
[[gnu::always_inline]] inline const SwitchTable &TableOf(GameState *state, const CompiledCode &form)
{
  if (const SwitchTable *last = GLastSwitchTable;
      last && last->text.GetRef() == form.GetText().GetRef() && last->meaning == form.GetMeaning())
    return *last;
  return FindTable(state, form);
}

// A switch block that holds only statements "case x: {code}", "case x" and "default
// {code}" with literal values and codes (and empty statements), as most do: what its run
// would leave in the switch is found from its compiled form, without the scope and
// context of the run. The run could show nothing else: the operators it would call are
// the core's own, which report no error on such operands, nothing else is evaluated, and
// no debugger is told of its statements. Its `___switch` would land in the block's own
// scope, which ends with it, unless an enclosing scope holds one (then the run takes
// place). False, with the switch unchanged, when the block is not of that form or the
// run could show more; the statements after the one that chose the code are not looked
// at, since the run leaves the block there. The block's statements are read once into
// a table (TableOf); matches(value, number) tells whether a case's literal (its
// constant, or null for a whole number the form holds bare) equals the value switched
// on; switchState, code and defaultCode are what the switch holds before and after.
template <class Matches>
bool ChooseFrom(GameState *state, const GameValue &block, const Matches &matches, int32_t &switchState,
                const GameValue *&code, const GameValue *&defaultCode)
{
  const GameData *data = block.GetData();
  if (!data || data->GetKind() != GameKindString || !state->GetCompiledCode() || state->GetDebugger()) return false;
  const GameDataString &text = *static_cast<const GameDataString *>(data);
  const CompiledCode *form = FormMadeFor(text, state->GetMeaning());
  if (!form) return false;
  GameVarSpace *local = state->GetLocalSpace();
  if (!local || state->GetContext()->_checking || state->GetContextIndex() + 1 >= GameState::MaxContexts ||
      local->Lookup(SwitchName(), SwitchHash()))
    return false;
  const SwitchTable &table = TableOf(state, *form);
  for (int32_t i = 0; i < table.count; ++i)
  {
    const SwitchStatement &statement = table.statements[i];
    if (statement.kind == SwitchStatement::Default)
    {
      defaultCode = &form->GetConstant(statement.operand);
      continue;
    }
    if (switchState == 0 && matches(statement.bare ? nullptr : &form->GetConstant(statement.operand),
                                    float(statement.operand)))
      switchState = 1;
    if (statement.kind == SwitchStatement::CaseCode && switchState == 1)
    {
      code = &form->GetConstant(statement.code);
      switchState = 2;
      // The run leaves the block here.
      return true;
    }
  }
  return table.whole;
}

bool ChooseFromForm(GameState *state, GameDataSwitch &running, const GameValue &block)
{
  int32_t switchState = running._state;
  const GameValue *code = nullptr;
  const GameValue *defaultCode = nullptr;
  auto matches = [&](const GameValue *value, float number) {
    return value ? value->IsEqualTo(running._value) : SameNumber(number, running._value);
  };
  if (!ChooseFrom(state, block, matches, switchState, code, defaultCode)) return false;
  running._state = switchState;
  if (code) running._code = *code;
  if (defaultCode) running._defaultCode = *defaultCode;
  return true;
}

// Runs the try block's code as the pending try, then the handler when a value was thrown
// to it, with `_exception` holding the value.
GameValue RunTry(GameState *state, GameDataException &tryBlock, const GameValue &handler)
{
  {
    // The previous pending try comes back however the code's run ends.
    struct Pending
    {
      GameState *state;
      Ref<GameDataException> previous;
      ~Pending() { state->SetPendingTry(previous.GetRef()); }
    } pending{state, state->SetPendingTry(&tryBlock)};
    GameValue result = RunCode(state, tryBlock._tryCode);
    if (!tryBlock._raised) return result;
  }
  return CoreOperators::RunCatchHandler(state, tryBlock, handler);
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
  if (GameData *data = left.GetData(); data && data->GetKind() == GameKindSwitch && !data->IsNil() &&
                                       ChooseFromForm(state, *static_cast<GameDataSwitch *>(data), right))
  {
    // Held apart from the switch, which the code may run again and so change.
    const GameDataSwitch &running = *static_cast<const GameDataSwitch *>(data);
    chosen = running._state == 2 ? running._code : running._defaultCode;
    return RunBlock(*state, chosen);
  }
  {
    CodeScope block(state);
    if (!block.Entered()) return GameValue();
    block.Scope().VarSet(SwitchName(), SwitchHash(), left, false);
    block.Run(right);
    block.End();
    const GameVariable *kept = block.Scope().Lookup(SwitchName(), SwitchHash());
    GameValue running = kept ? kept->_value : GameValue(CreateNil(GameAnyButNothing));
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

bool ChooseSwitchCode(GameState *state, const GameValue *switched, float number, const GameValue &block,
                      const GameValue *&chosen)
{
  int32_t switchState = 0;
  const GameValue *code = nullptr;
  const GameValue *defaultCode = nullptr;
  bool found;
  if (switched)
  {
    auto matches = [&](const GameValue *value, float caseNumber) {
      return value ? value->IsEqualTo(*switched) : SameNumber(caseNumber, *switched);
    };
    found = ChooseFrom(state, block, matches, switchState, code, defaultCode);
  }
  else
  {
    // A bare number: what the value made of it would answer, a number's equality.
    auto matches = [&](const GameValue *value, float caseNumber) {
      if (!value) return caseNumber == number;
      const GameData *data = value->GetData();
      return data && !data->IsNil() && data->GetType() == GameScalar && data->GetScalar() == number;
    };
    found = ChooseFrom(state, block, matches, switchState, code, defaultCode);
  }
  if (!found) return false;
  chosen = switchState == 2 ? code : defaultCode;
  return true;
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
  return RunTry(state, *tryBlock, right);
}

GameValue TryCatch(GameState *state, const GameValue &code, const GameValue &handler)
{
  // What Try makes of the code, caught at once in the scope it was made in. Nothing but
  // the pending try holds it, and only while the code runs, so it lives here.
  GameDataException tryBlock{GameDataException::OffHeap{}};
  tryBlock._tryCode = code;
  GameVarSpace *scope = state->GetLocalSpace();
  tryBlock._scopeId = scope ? scope->GetId() : 0;
  return RunTry(state, tryBlock, handler);
}

GameValue RunCatchHandler(GameState *state, GameDataException &tryBlock, const GameValue &handler)
{
  CodeScope scope(state);
  if (!scope.Entered()) return GameValue();
  scope.Scope().VarSet(ExceptionName(), HashName("_exception"), tryBlock._value, false);
  return scope.Run(handler);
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
