// The interpreter state: construction, variables, contexts and the entry points.
#include "script/Evaluator/gameState.hpp"

#include "script/Evaluator/compiledCode.hpp"
#include "script/Evaluator/coreHandlers.hpp"
#include "script/Evaluator/scriptDebugger.hpp"
#include "script/Evaluator/scriptDebuggerBase.hpp"

#include <atomic>
#include <cstring>
#include <string>
#include <string_view>

namespace
{
// Meaning stamps of every state of the process, so that no two states share one.
std::atomic<uint64_t> GNextMeaning{1};

// A name with its ASCII capitals lowered; the text itself when it has none.
class LowerName
{
  // Filled only when a capital is found. _text then points into it, so the object must not be
  // copied and its key must not be used after it ends.
  std::string _copy;
  const char *_text;

public:
  // A null name reads as the empty one. "abc" is used as it stands without a copy, while "aBc"
  // stops the scan at "B" and is copied and lowered as a whole.
  explicit LowerName(const char *name) : _text(name ? name : "")
  {
    for (const char *c = _text; *c; ++c)
    {
      if (*c < 'A' || *c > 'Z') continue;
      _copy.assign(_text);
      for (char &d : _copy) d = ToLowerAscii(d);
      _text = _copy.c_str();
      break;
    }
  }
  LowerName(const LowerName &) = delete;
  operator const char *() const { return _text; }
};

// The name must not be null; the empty name counts as global.
bool IsLocalName(const char *name)
{
  return name[0] == '_';
}

bool IsLetter(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
} // namespace

// Empties the entries as well as lowering the height, because a context stays in its slot after
// the pop and would keep the values alive.
void GameEvaluator::ClearOperands()
{
  for (int32_t i = 0; i < _sp; ++i) _operands[i] = Operand();
  _sp = 0;
}

GameState::GameState()
    : _meaning(GNextMeaning.fetch_add(1, std::memory_order_relaxed)), _true(true), _false(false),
      _ifTrue(new GameDataIf(true)), _ifFalse(new GameDataIf(false)), _nil(CreateNil(GameAnyButNothing))
{
  _vars.SetObserver(&GameState::GlobalsChanged, this);
  const GameTypeEntry *types = CoreTypes();
  for (int32_t i = 0; i < CoreTypeCount; ++i) AddType(types[i]);
  AddCoreOperators(*this);
  _vars.Clear();
  GameVarSpace::VarSet("this", GameValue(false), true);
  _thisHash = HashName("_this");
  // Found once here, so that calls can declare "_this" without hashing or searching for it.
  _thisName = Intern("_this", _thisHash);
  // Until this call _e is null, and GetLocalSpace and IsReadOnlyLower read through it without a
  // test. The steps above must therefore do without a context.
  BeginContext(nullptr);
}

GameState::~GameState()
{
  ValuePool::Use use(_pool);
  // Goes through every slot, not only those up to _top, since popped slots keep their contexts.
  for (int32_t i = MaxContexts - 1; i >= 0; --i) _contexts[i].Free();
  _e = nullptr;
  _top = -1;
  while (_spareCount > 0) delete _spareScopes[--_spareCount];
  _pendingTry.Free();
  ClearRegistrations();
  // Taken off before the variables go, because GlobalsChanged looks names up in the registrations
  // that were just cleared.
  _vars.SetObserver(nullptr, nullptr);
  _vars.Clear();
}

// The answer refers into the table, and a later call that grows the table moves the texts. Callers
// use it at once or copy the handle. An empty name marks a free slot, so the key must not be
// empty.
const RString &GameState::Intern(const char *key, uint32_t hash)
{
  // Keeps the table at most half full: with 64 slots and 32 names, 2 * 33 = 66 exceeds 64 and it
  // grows to 128. The size stays a power of two, which the masks below need.
  if (2 * (_internedCount + 1) > int32_t(_interned.size()))
  {
    std::vector<InternedName> old = std::move(_interned);
    _interned.assign(old.empty() ? 64 : 2 * old.size(), InternedName{RString(), 0});
    size_t mask = _interned.size() - 1;
    for (InternedName &name : old)
    {
      if (name._name.IsEmpty()) continue;
      // The old names are all different, so each goes to the first free slot without being
      // compared.
      size_t i = name._hash & mask;
      while (!_interned[i]._name.IsEmpty()) i = (i + 1) & mask;
      _interned[i] = std::move(name);
    }
  }
  size_t mask = _interned.size() - 1;
  // Ends without a counter, since a table at most half full has a free slot on every probe path.
  for (size_t i = hash & mask;; i = (i + 1) & mask)
  {
    InternedName &slot = _interned[i];
    if (slot._name.IsEmpty())
    {
      slot = InternedName{RString(key), hash};
      ++_internedCount;
      return slot._name;
    }
    if (slot._hash == hash && std::strcmp(slot._name, key) == 0) return slot._name;
  }
}

void GameState::Renew()
{
  // Relaxed order is enough, because only the uniqueness of the number matters.
  _meaning = GNextMeaning.fetch_add(1, std::memory_order_relaxed);
}

// A null key names no single variable and renews the stamp without a lookup. A global that shares
// no operator's name leaves the stamp as it is, so ordinary variables come and go without a new
// meaning.
void GameState::GlobalsChanged(void *context, const char *key, uint32_t hash)
{
  GameState *state = static_cast<GameState *>(context);
  GameVarSpace::Changed(static_cast<GameVarSpace *>(state), key, hash);
  // A global named like an operator turns the operator's word into the variable.
  if (!key || state->IsOperatorName(key, hash)) state->Renew();
}

GameValue GameState::VarGet(const char *name)
{
  LowerName key(name);
  return GetLower(key, HashName(key));
}

// A local name never falls through to the globals. Missing from an existing scope it is just nil;
// only the lack of any local scope is an error.
GameValue GameState::GetLower(const char *key, uint32_t hash)
{
  GameVarSpace *local = GetLocalSpace();
  if (local)
    if (const GameVariable *found = local->Lookup(key, hash)) return found->_value;
  if (IsLocalName(key))
  {
    if (!local) SetError(EvalNamespace);
    return GameValue(CreateNil(GameAnyButNothing));
  }
  if (const GameVariable *found = FindHere(key, hash)) return found->_value;
  return GameValue(CreateNil(GameAnyButNothing));
}

void GameState::VarSet(const char *name, const GameValue &value, bool readOnly)
{
  LowerName key(name);
  SetLower(key, HashName(key), name, value, readOnly);
}

void GameState::SetLower(const char *key, uint32_t hash, const char *name, GameValue value, bool readOnly,
                         const RString *sharedKey)
{
  bool created;
  // The state is itself the scope of the global names.
  GameVarSpace *scope = this;
  if (IsLocalName(key))
  {
    scope = GetLocalSpace();
    if (!scope)
    {
      SetError(EvalNamespace);
      return;
    }
  }
  // The variable takes the value over; with a debugger to tell, the value told stays
  // here, since the debugger may change the scope's variables.
  if (GameVariable *found = scope->Lookup(key, hash))
  {
    if (_debugger) found->_value = value;
    else found->_value = std::move(value);
    found->_readOnly = readOnly;
    created = false;
  }
  else
  {
    // Only a new variable needs the shared text, so an assignment to an existing one skips the
    // interning.
    const RString &shared = sharedKey ? *sharedKey : Intern(key, hash);
    if (_debugger) scope->VarDeclareSet(shared, hash, value, readOnly);
    else scope->VarDeclareSet(shared, hash, std::move(value), readOnly);
    created = true;
  }
  // Comes last, so that the debugger finds the variable already assigned.
  if (_debugger) _debugger->OnAssignment(this, name, value, created);
}

// Sets the variable in the current scope even when an outer scope has one of that name, where
// VarSet would assign the outer one.
void GameState::VarLocal(const char *name, const GameValue &value, bool readOnly)
{
  LowerName key(name);
  if (!IsLocalName(key))
  {
    SetError(EvalBadVar);
    return;
  }
  GameVarSpace *local = GetLocalSpace();
  if (!local)
  {
    SetError(EvalNamespace);
    return;
  }
  const char *text = key;
  uint32_t hash = HashName(text);
  local->VarDeclareSet(Intern(text, hash), hash, value, readOnly);
}

void GameState::VarDeclare(const char *name)
{
  LowerName key(name);
  GameVarSpace *local = GetLocalSpace();
  if (!local)
  {
    SetError(EvalNamespace);
    return;
  }
  const char *text = key;
  uint32_t hash = HashName(text);
  // Looks at this scope only, so a variable of an outer scope is hidden by the new one, not
  // reused. It also makes sure the name is absent, as AddAbsent expects.
  if (local->FindHere(text, hash)) return;
  local->GetVariables().AddAbsent(Intern(text, hash), GameValue(_nil), false, hash);
}

void GameState::VarDeclare(const RString &name)
{
  CompactBuffer *block = name.GetRef();
  GameVarSpace *local = GetLocalSpace();
  // Without a block there is no address to look up by, and without a scope the plain form sets the
  // error.
  if (!block || !local)
  {
    VarDeclare(name.Data());
    return;
  }
  // The block's address picks one of 16 places: 0x1000 gives place 0 and 0x1010 place 1, while
  // 0x1100 gives 0 again and replaces what was kept there.
  DeclaredName &kept = _declaredNames[(reinterpret_cast<uintptr_t>(block) >> 4) % DeclaredNameCount];
  // Compares addresses, not letters; a match spares the lowering, the hash and the interning.
  if (kept._text.GetRef() != block)
  {
    // Longer texts are not kept, since an entry holds its text alive until another takes its
    // place.
    if (name.GetLength() > DeclaredNameLength)
    {
      VarDeclare(name.Data());
      return;
    }
    LowerName key(name);
    uint32_t hash = HashName(key);
    kept._name = Intern(key, hash);
    kept._hash = hash;
    kept._text = name;
  }
  if (local->FindHere(kept._name, kept._hash)) return;
  local->GetVariables().AddAbsent(kept._name, GameValue(_nil), false, kept._hash);
}

void GameState::VarDelete(const char *name)
{
  if (!IsLocalName(name))
  {
    // The class name is needed: a plain call would come back to this method.
    GameVarSpace::VarDelete(name);
    return;
  }
  GameVarSpace *local = GetLocalSpace();
  if (!local)
  {
    SetError(EvalNamespace);
    return;
  }
  local->VarDelete(name);
}

bool GameState::IsReadOnly(const char *name) const
{
  LowerName key(name);
  return IsReadOnlyLower(key, HashName(key));
}

bool GameState::IsReadOnlyLower(const char *key, uint32_t hash) const
{
  if (_e->_checking) return std::string_view(key) == "this" || std::string_view(key) == "player";
  const GameVariable *found = FindHere(key, hash);
  return found && found->_readOnly;
}

bool GameState::IsVariableName(const char *text)
{
  // The empty text fails here, as its first character is the terminator. "_" alone passes and "1a"
  // does not.
  if (!text || !(IsLetter(text[0]) || text[0] == '_')) return false;
  for (const char *c = text; *c; ++c)
    if (!(IsLetter(*c) || (*c >= '0' && *c <= '9') || *c == '_')) return false;
  return true;
}

void GameState::ImportVariables(const VarBankType &variables)
{
  // Walks the bank once; stops when an assignment changed the bank's count (the bank may
  // be one this state assigns into), and the walk starts again.
  for (;;)
  {
    int32_t count = variables.NItems();
    bool whole = variables.ForEachWhile([&](const GameVariable &item) {
      // A copy: the assignment may move the variable it comes from.
      GameVariable variable = item;
      VarSet(variable._name, variable._value, variable._readOnly);
      return variables.NItems() == count;
    });
    if (whole) break;
  }
}

void GameState::PushContext(GameVarSpace *local)
{
  if (_top + 1 >= MaxContexts)
  {
    // Counted so that pushes and pops stay paired. After two refused pushes the next two pops only
    // bring this back to 0, and the third ends a real context.
    ++_refusedContexts;
    SetError(EvalStackOverflow);
    ReportError();
    return;
  }
  ++_top;
  // A slot keeps its context after the pop, so that code run in a loop does not make a
  // new operand stack for every pass.
  GameEvaluator *slot = _contexts[_top].GetRef();
  // A context that someone else still refers to is left as it is, and the slot gets a new one.
  if (!slot || slot->GetRefCount() > 1) _contexts[_top] = slot = new GameEvaluator(local);
  else if (slot->_clean) slot->_local = local;
  else slot->Reset(local);
  slot->_clean = false;
  _e = slot;
}

void GameState::PopContext()
{
  if (_refusedContexts > 0)
  {
    --_refusedContexts;
    return;
  }
  if (_top <= 0)
  {
    DiagUserError("GameState context stack underflow");
    return;
  }
  // The reset also clears the error, so whoever ran this context must read its error before the
  // pop. BeginContext relies on the clean mark and sets nothing but the scope.
  _contexts[_top]->Reset(nullptr);
  _contexts[_top]->_clean = true;
  --_top;
  _e = _contexts[_top].GetRef();
}

GameVarSpace *GameState::GetLocalSpaceAt(int32_t index) const
{
  if (index < 0 || index > _top || _contexts[index].IsNull()) return nullptr;
  return _contexts[index]->_local;
}

int32_t GameState::FindScopeByName(const char *name) const
{
  // Searches from the top, so the innermost of several scopes with the same name wins.
  for (int32_t i = _top; i >= 0; --i)
  {
    GameVarSpace *local = _contexts[i]->_local;
    if (local && local->GetScopeName() == name) return i;
  }
  return -1;
}

bool GameState::ValuesFit(int64_t bytes)
{
  if (ValueMemory::Fits(bytes)) return true;
  ValuesPassed();
  return false;
}

void GameState::ValuesPassed()
{
  // An error already pending keeps its place and is not turned into one that ends the run.
  if (_e->_error != EvalOK) return;
  SetError(EvalForeign, ValueMemory::BudgetError);
  // Makes ErrorEndsRun true, by which the calling contexts take the error on.
  _e->_endsRun = true;
}

bool GameState::AbortRequested() const
{
  // With no debugger, or one of another class, the cast gives null and the answer is false.
  auto *control = dynamic_cast<const ScriptDebuggerBase *>(_debugger);
  return control && control->GetRunMode() == ScriptDebuggerBase::ModeAbort;
}

GameValue GameState::Evaluate(const char *text)
{
  ValuePool::Use use(_pool);
  // A context without a local scope, such as the outermost, starts afresh after an earlier error.
  // Within a local scope a pending error stays and the evaluation gives an empty value.
  if (!_e->_local) SetError(EvalOK);
  if (_e->_error) return GameValue();
  if (!text || !*text) return GameValue(0.0f);
  GameEvaluator *e = _e;
  ReadingScope reading(e, text, -1);
  GameValue result = ReadExpression();
  // A failed expression can leave operands waiting, and they must not be there for the next one.
  e->ClearOperands();
  if (!e->_checking && e->_error) ReportError();
  return result;
}

GameValue GameState::EvaluateMultiple(const char *text, const EvalOptions &options)
{
  ValuePool::Use use(_pool);
  if (!_e->_local) SetError(EvalOK);
  if (_e->_error) return GameValue();
  GameEvaluator *e = _e;
  ReadingScope reading(e, text ? text : "", 0);
  SetError(EvalOK);
  GameValue result = ReadStatements(options);
  if (!e->_checking && e->_error) ReportError();
  return result;
}

bool GameState::EvaluateBool(const char *text, const EvalOptions &options)
{
  GameValue result = EvaluateMultiple(text, options);
  // Types are sets of bits, so a result whose set contains BOOL passes, not only a plain BOOL.
  if (result.GetType() & GameBool) return result.GetBool();
  // Set after the evaluation has done its reporting, so this error stays pending in the context
  // and is not shown here.
  TypeError(GameBool, result.GetType());
  return false;
}

void GameState::Execute(const char *text)
{
  GameValue result = EvaluateMultiple(text);
  // Only a check insists that a statement list gives NOTHING; in a real run any other result is
  // dropped.
  if (_e->_checking && !(result.GetType() & GameNothing)) TypeError(GameNothing, result.GetType());
}

GameValue GameState::EvaluateCode(const GameValue &code)
{
  ValuePool::Use use(_pool);
  // The same rule as for texts: only a context without a local scope forgets its old error.
  if (!_e->_local) SetError(EvalOK);
  if (_e->_error) return GameValue();
  return RunCodeValue(code);
}

bool GameState::EvaluateCodeBool(const GameValue &code)
{
  GameValue result = EvaluateCode(code);
  if (result.GetType() & GameBool) return result.GetBool();
  TypeError(GameBool, result.GetType());
  return false;
}

void GameState::ExecuteCode(const GameValue &code)
{
  GameValue result = EvaluateCode(code);
  if (_e->_checking && !(result.GetType() & GameNothing)) TypeError(GameNothing, result.GetType());
}

namespace
{
// Runs one entry point in checking mode; true when it set no error.
template <class Run>
bool CheckRun(GameState &state, Run run)
{
  GameEvaluator *e = state.GetContext();
  // An old error would make the entry point return before it has checked anything.
  state.SetError(EvalOK);
  e->_checking = true;
  run();
  e->_checking = false;
  // The error stays in the context, where GetLastError and GetErrorPosition can still give it
  // after a failed check.
  return e->_error == EvalOK;
}
} // namespace

bool GameState::CheckEvaluate(const char *text)
{
  return CheckRun(*this, [&] { Evaluate(text); });
}

bool GameState::CheckEvaluateBool(const char *text)
{
  return CheckRun(*this, [&] { EvaluateBool(text); });
}

bool GameState::CheckExecute(const char *text)
{
  return CheckRun(*this, [&] { Execute(text); });
}

void GameState::ShowMessage(const char *text) const
{
  DiagLog("%s", text);
}

IScriptDebugger *GameState::SetDebugger(IScriptDebugger *debugger)
{
  IScriptDebugger *previous = _debugger;
  _debugger = debugger;
  return previous;
}

void GameState::Break()
{
  if (_debugger) _debugger->OnBreak(this);
}
