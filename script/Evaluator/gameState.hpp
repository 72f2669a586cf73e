#pragma once
// The interpreter state: registered types and operators, the global variables, and the
// stack of evaluation contexts with their local scopes and error states.

#include "script/Evaluator/evalError.hpp"
#include "script/Evaluator/gameDataKinds.hpp"
#include "script/Evaluator/gameOperators.hpp"
#include "script/Evaluator/gameVarSpace.hpp"
#include "script/Evaluator/valuePool.hpp"

#include <memory>
#include <vector>

class IScriptDebugger;
class CompiledCode;
class CodeCompiler;
class CodeRunner;

// One evaluation context: what the reader of one text needs, and the error state of
// that text. Members are public for the reader and the operators.
class GameEvaluator : public RefCount
{
public:
  static constexpr int32_t MaxOperands = 256;

  // Operator kinds on the operand stack.
  static constexpr int32_t OperNone = -1;
  static constexpr int32_t OperUnary = 1;
  static constexpr int32_t OperBinary = 2;
  static constexpr int32_t OperList = 3;

  // One entry of the operand stack. A plain operand awaiting a binary operator has kind
  // OperNone and priority -1 ("<bin>"); an element of an array literal has kind OperList
  // ("<lst>"). An entry that carries an operator holds its group, whose name is the
  // operator's key; a unary entry holds no value, since its operator applies to the entry
  // above.
  struct Operand
  {
    GameValue _value;
    int32_t _kind = OperNone;
    int32_t _priority = -1;
    const GameFunctions *_unary = nullptr;
    const GameOperators *_binary = nullptr;
    // The operator's key, "<bin>" or "<lst>".
    const char *GetName() const;
  };

  // Not owned.
  GameVarSpace *_local;
  // Set while a text is only checked.
  bool _checking = false;
  int32_t _error = EvalOK;
  RString _errorText;
  // Set once the pending error has been shown, so that it is shown only once.
  bool _errorShown = false;
  // Set when the debugger stopped a statement list of this context.
  bool _stopped = false;
  // Set with an error that ends the whole run, not only this context's statement list
  // (the values' budget, a stack overflow): the context that called this one takes it on.
  bool _endsRun = false;
  // Whether the pending error ends the whole run, so that the calling context takes it on.
  bool ErrorEndsRun() const { return _error == EvalStackOverflow || (_error != EvalOK && _endsRun); }
  // The reading position and the start of the text, both null when no text is read.
  const char *_pos = nullptr;
  const char *_pos0 = nullptr;
  // Offset of the current statement from the start; -1 when none.
  int32_t _statementOffset = -1;
  // Offset of the reading position from the start when the error was set.
  int32_t _errorPosition = 0;
  // The operand stack's height and the bracket levels come before the stack itself, so
  // that a context's state that every run sets and resets shares its first cache lines.
  int32_t _sp = 0;
  // Each opening bracket adds 10; a level never passes MaxBracketLevel, so that an
  // operator's priority plus both levels always fits.
  static constexpr int32_t MaxBracketLevel = 1000000000;
  int32_t _parenLevel = 0;
  int32_t _bracketLevel = 0;
  bool _codeRunning = false;
  // Set by the reset that ends a context, cleared when a context begins: a context that
  // begins where one ended needs no reset of its own.
  bool _clean = false;
  Operand _operands[MaxOperands];

  // The operand slots of a run of compiled code (codeRunner.cpp): a value the slot holds a
  // reference to, or borrows from a variable or the code's constants, or a number not yet
  // made a value. Used by one run at a time.
  struct CodeSlot
  {
    GameData *_data;
    float _number;
    uint8_t _kind;
  };
  CodeSlot _codeSlots[MaxOperands];

  explicit GameEvaluator(GameVarSpace *local) : _local(local) {}
  void ClearOperands();
  // The state of a new context for the local scope.
  [[gnu::always_inline]] void Reset(GameVarSpace *local)
  {
    if (_sp > 0) ClearOperands();
    _local = local;
    _checking = false;
    _error = EvalOK;
    if (!_errorText.IsEmpty()) _errorText = RString();
    _errorShown = false;
    _stopped = false;
    _endsRun = false;
    _pos = _pos0 = nullptr;
    _statementOffset = -1;
    _errorPosition = 0;
    _parenLevel = _bracketLevel = 0;
  }
};

// Options of a statement list. With _declareLocal, every assignment first declares its
// variable in the current local scope.
struct EvalOptions
{
  bool _declareLocal = false;
};

// Filters of the name collections.
using OperatorNameFilter = bool (*)(const RString &name, void *context);

// A nular operator as a state keeps it: the record and its number in the state.
struct GameNular
{
  NularOperatorEntry _entry;
  int32_t _id = -1;
  const char *GetKey() const { return _entry.GetKey(); }
};

// Where a run of compiled code hands its text to the reader (gameReader.cpp): at a
// statement before the debugger's hook, at a statement after it, or within a statement
// (the reader's operand stack and position then come from CodeReaderState).
enum class ReaderEntry
{
  Loop,
  Statement,
  AfterHook,
};

class GameState : public GameVarSpace
{
public:
  static constexpr int32_t MaxContexts = 64;

private:
  AutoArray<GameTypeEntry> _types;
  // The names in the order of their map's buckets; the items themselves stay where they
  // were made (in the lists below, by their ids) until the state ends, so that what
  // holds their addresses (an operand stack, compiled code) never holds a dead one.
  MapStringToClass<StableSlot<GameNular>> _nulars;
  MapStringToClass<StableSlot<GameFunctions>> _functions;
  MapStringToClass<StableSlot<GameOperators>> _operators;
  std::vector<std::unique_ptr<GameNular>> _nularItems;
  std::vector<std::unique_ptr<GameFunctions>> _functionItems;
  std::vector<std::unique_ptr<GameOperators>> _operatorItems;
  mutable NameIndex<GameNular> _nularIndex;
  mutable NameIndex<GameFunctions> _functionIndex;
  mutable NameIndex<GameOperators> _operatorIndex;
  // What the names of a text mean here (CompiledCode): renewed by every change of a
  // table and every creation or removal of a global variable named like an operator.
  uint64_t _meaning;
  // Whether code values run in their compiled form.
  bool _compiledCode = true;
  // The blocks of the values this state's runs make and drop.
  ValuePool _pool;
  // The names of the variables the state makes and of its compiled forms, one text per
  // name, so that lookups match names by address (open addressing, at most half full).
  struct InternedName
  {
    RString _name;
    uint32_t _hash;
  };
  std::vector<InternedName> _interned;
  int32_t _internedCount = 0;
  // Values of the core operators that never change, shared by the compiled runs.
  GameValue _true;
  GameValue _false;
  GameValue _ifTrue;
  GameValue _ifFalse;
  // The nil that private declares its names with: a nil has nothing to change, so every
  // declaration shares this one instead of making its own.
  GameValue _nil;
  // The names VarDeclare found for texts: each keeps its text, so that the text's block
  // cannot change or be made again for another text while the name is kept.
  struct DeclaredName
  {
    RString _text;
    RString _name;
    uint32_t _hash = 0;
  };
  static constexpr int32_t DeclaredNameCount = 16;
  static constexpr int32_t DeclaredNameLength = 64;
  DeclaredName _declaredNames[DeclaredNameCount];
  // The state's text of "_this", which every call with an argument declares.
  RString _thisName;
  uint32_t _thisHash;

  // Scopes that ended, ready to be made again for the next code run (TakeScope): a call
  // makes and ends one at every run. Past the deepest nesting of runs a state meets, an
  // ended scope is not kept, so a fixed room holds them.
  static constexpr int32_t SpareScopeRoom = 4 * MaxContexts;
  GameVarSpace *_spareScopes[SpareScopeRoom];
  int32_t _spareCount = 0;

  Ref<GameEvaluator> _contexts[MaxContexts];
  int32_t _top = -1;
  GameEvaluator *_e = nullptr;
  // Pushes refused because the stack was full; each matching pop does nothing.
  int32_t _refusedContexts = 0;

  // The innermost running try block.
  Ref<GameDataException> _pendingTry;
  IScriptDebugger *_debugger = nullptr;

public:
  // Registers the engine's types, makes `this` a read-only false, and pushes the
  // outermost context, which stays until the state is destroyed.
  GameState();
  ~GameState() override;
  GameState(const GameState &) = delete;
  GameState &operator=(const GameState &) = delete;

  // --- Registration (the modules' tables) ---

  // Appends the record, also when its bits are registered already (lookups take the
  // first).
  void AddType(const GameTypeEntry &entry);
  void AddType(GameType type, const char *name, CreateGameDataFunction createFunction, const char *localizedName);
  // The first registration of a nular name wins; later ones are dropped.
  void AddNularOperators(int32_t count, const NularOperatorEntry *table);
  // Each record joins the group of its key (made with the record's name when new).
  void AddUnaryOperators(int32_t count, const UnaryOperatorEntry *table);
  // As for unary; a group keeps the priority of its first record.
  void AddBinaryOperators(int32_t count, const BinaryOperatorEntry *table);
  void ClearRegistrations();

  // Lookups by lower-case key; null when absent. The answers stay valid while the state
  // lives.
  const NularOperatorEntry *FindNular(const char *key) const;
  const GameFunctions *FindFunctions(const char *key) const;
  const GameOperators *FindOperators(const char *key) const;
  // The same with the key's HashName ready.
  const NularOperatorEntry *FindNular(const char *key, uint32_t hash) const;
  const GameFunctions *FindFunctions(const char *key, uint32_t hash) const;
  const GameOperators *FindOperators(const char *key, uint32_t hash) const;
  // The first type whose bits equal the given bits exactly.
  const GameTypeEntry *FindType(GameType type) const;
  int32_t GetTypeCount() const { return _types.Size(); }
  const GameTypeEntry &GetTypeEntry(int32_t i) const { return _types[i]; }

  // Append the names (as first registered) that the filter accepts, bucket by bucket.
  void CollectNularNames(OperatorNameFilter filter, void *context, AutoArray<RString> &names) const;
  void CollectUnaryNames(OperatorNameFilter filter, void *context, AutoArray<RString> &names) const;
  void CollectBinaryNames(OperatorNameFilter filter, void *context, AutoArray<RString> &names) const;

  // --- Applying operators (the reader calls these) ---

  // The first overload that fits the operand types runs; a nil or empty operand gives a
  // nil of that overload's result type without running it. No fitting overload is a
  // type error (or error GEN when each operand fits some overload). In checking mode
  // nothing runs: the result is a nil of the union of the fitting overloads' results.
  GameValue CallNular(const NularOperatorEntry &entry);
  GameValue CallUnary(const GameFunctions &group, const GameValue &argument);
  GameValue CallBinary(const GameOperators &group, const GameValue &left, const GameValue &right);

  // --- Variables (names are lower-cased; "_" begins a local name) ---

  // The local scope chain first; then, for global names, the globals. A miss gives the
  // nil of ANY but NOTHING; a local name without local scope is error NAMESPACE.
  GameValue VarGet(const char *name);
  // Local names into the current local scope, global names into the globals; the
  // debugger is told.
  void VarSet(const char *name, const GameValue &value, bool readOnly = false);
  // Declares the local in the current local scope and assigns it there.
  void VarLocal(const char *name, const GameValue &value, bool readOnly = false);
  // Declares the variable (nil) in the current local scope unless it holds it.
  void VarDeclare(const char *name);
  // The same for a name held as a text (a script's private runs at every call of the code
  // that declares it): the lower-case name, its hash and the state's shared text are found
  // once for a short text and kept while the text lives.
  void VarDeclare(const RString &name);
  // Takes the stored (lower-case) name.
  void VarDelete(const char *name);
  // Checking mode: true for "this" and "player". Otherwise the read-only flag of the
  // global variable; locals are never read-only here.
  bool IsReadOnly(const char *name) const;
  bool IsWritable(const char *name) const { return !IsReadOnly(name); }
  // A letter or "_", then letters, digits and "_".
  static bool IsVariableName(const char *text);
  // Assigns every variable of the map into this state, in bucket order.
  void ImportVariables(const VarBankType &variables);

  // The state's one text of a lower-case name: variables made under it match the names of
  // compiled code by address, without comparing their texts.
  const RString &SharedName(const char *key, uint32_t hash) { return Intern(key, hash); }
  // The shared text of "_this" and its hash.
  const RString &GetThisName() const { return _thisName; }
  uint32_t GetThisHash() const { return _thisHash; }

  // --- Scopes of code runs ---

  // A new scope under the parent, made from one that ended when there is one; ends with
  // GiveBackScope.
  GameVarSpace *TakeScope(GameVarSpace *parent)
  {
    if (_spareCount == 0) [[unlikely]]
      return MakeScope(parent);
    GameVarSpace *scope = _spareScopes[--_spareCount];
    scope->Renew(parent);
    return scope;
  }
  // The scope TakeScope makes when none waits; apart, so that the taking of one that
  // waits saves no registers.
  [[gnu::noinline]] static GameVarSpace *MakeScope(GameVarSpace *parent) { return new GameVarSpace(parent); }
  // Ends the scope as its destruction would; it waits for the next TakeScope.
  void GiveBackScope(GameVarSpace *scope)
  {
    // A call's scope of a number or two that only it held needs no call to end.
    if (_spareCount < SpareScopeRoom && scope->VacateKeptNumbers())
    {
      _spareScopes[_spareCount++] = scope;
      return;
    }
    GiveBackScopeFully(scope);
  }
  // GiveBackScope of any scope.
  [[gnu::noinline]] void GiveBackScopeFully(GameVarSpace *scope)
  {
    scope->Vacate();
    if (_spareCount >= SpareScopeRoom) [[unlikely]]
      delete scope;
    else _spareScopes[_spareCount++] = scope;
  }

  // --- Contexts ---

  // Pushes a context for the local scope (or none). When all 64 are in use, sets error
  // STACK OVERFLOW in the current context, shows it, and pushes nothing.
  void BeginContext(GameVarSpace *local)
  {
    // Most pushes find the slot's context as the last pop left it, which a run of code
    // meets at every call and every block.
    int32_t next = _top + 1;
    if (next < MaxContexts)
      if (GameEvaluator *slot = _contexts[next].GetRef(); slot && slot->_clean && slot->GetRefCount() == 1)
      {
        slot->_local = local;
        slot->_clean = false;
        _top = next;
        _e = slot;
        return;
      }
    PushContext(local);
  }
  // Pops the top context; the pop that matches a refused push does nothing, and the
  // outermost context is never popped.
  void EndContext()
  {
    if (_refusedContexts > 0 || _top <= 0) return PopContext();
    _e->Reset(nullptr);
    _e->_clean = true;
    --_top;
    _e = _contexts[_top].GetRef();
  }
  GameVarSpace *GetLocalSpace() const { return _e->_local; }
  GameEvaluator *GetContext() const { return _e; }
  // The stack of contexts, for a debugger's record of where a script stopped.
  const Ref<GameEvaluator> *GetContextStack() const { return _contexts; }
  int32_t GetContextIndex() const { return _top; }
  int32_t GetLastError() const { return _e->_error; }
  const RString &GetLastErrorText() const { return _e->_errorText; }
  int32_t GetErrorPosition() const { return _e->_errorPosition; }
  // The start of the text the current context reads; "" when none.
  const char *GetCurrentText() const { return _e->_pos0 ? _e->_pos0 : ""; }
  // The local scope of the context at an index; null outside 0 to 63 or for an empty
  // slot.
  GameVarSpace *GetLocalSpaceAt(int32_t index) const;
  // The index of the topmost context whose local scope has the name; -1 when none.
  int32_t FindScopeByName(const char *name) const;

  // --- Entry points (all in the current context) ---

  GameValue Evaluate(const char *text);
  GameValue EvaluateMultiple(const char *text, const EvalOptions &options = EvalOptions());
  bool EvaluateBool(const char *text, const EvalOptions &options = EvalOptions());
  void Execute(const char *text);
  // The same for a code value (a STRING): its compiled form runs (made at the first run
  // and kept with the value) unless the context only checks or compiled code is off;
  // what the run gives, reports and calls is what the reader of its text would.
  GameValue EvaluateCode(const GameValue &code);
  // The same in a context just begun for a scope of its own (CodeScope), where no error is
  // pending yet.
  GameValue EvaluateFreshCode(const GameValue &code);
  bool EvaluateCodeBool(const GameValue &code);
  void ExecuteCode(const GameValue &code);

  // --- Compiled code (compiledCode.hpp) ---

  // The stamp of what names mean in this state; no two states and no two meanings of one
  // state share a stamp.
  uint64_t GetMeaning() const { return _meaning; }
  // Off, every text is read by the one-pass reader (the reference the compiled form is
  // tested against); on by default.
  void SetCompiledCode(bool on) { _compiledCode = on; }
  bool GetCompiledCode() const { return _compiledCode; }
  ValuePool &GetValuePool() { return _pool; }
  bool CheckEvaluate(const char *text);
  bool CheckEvaluateBool(const char *text);
  bool CheckExecute(const char *text);

  // --- Types ---

  // A nil for ANY and for ANY but NOTHING, else a value of the first type registered
  // with exactly these bits. Bits that no type has are internal misuse and stop the
  // program: values whose type comes from outside are checked with CanCreateGameData
  // first.
  virtual GameData *CreateGameData(GameType type) const;
  // CreateGameData in a handle.
  virtual GameValue CreateGameValue(GameType type) const;
  bool CanCreateGameData(GameType type) const;
  // The localised names of the types of the set, joined by ",".
  virtual RString GetTypeName(GameType type) const;
  // The plain name of the set ("SCALAR", "ANY", "NOTHING"); empty for a set that is no
  // single type.
  RString GetTypeNameRaw(GameType type) const;
  // The limit on the passes of a while loop.
  virtual int32_t GetMaxWhileIterations() const { return 10000; }
  // The most, in bytes, that the values may hold while this state runs (ValueMemory);
  // an operation that would pass it ends the run with an error.
  int64_t GetValueBudget() const { return _pool.GetBudget(); }
  void SetValueBudget(int64_t bytes) { _pool.SetBudget(bytes); }
  // Whether the values may hold bytes more; when not, sets the error that ends the run.
  bool ValuesFit(int64_t bytes);
  // Sets the error of values past the budget (ValueMemory::BudgetError), which ends the
  // whole run however deep in loops and calls it happens.
  void ValuesPassed();
  // Whether the run was asked to stop (the run window's Cancel): checked inside the long
  // loops of single operations, which never reach the next statement's check.
  bool AbortRequested() const;
  // One line in the program's log, the text taken as data.
  virtual void ShowMessage(const char *text) const;

  // --- Serialisation (gameSerialize.cpp) ---

  // The global variables as the member class "Variables", with the archive's parameter
  // set to this state meanwhile. Loading clears them in the first pass; the second pass
  // checks the count and names against what the first pass read.
  int32_t Serialize(ParamArchive &ar);

  // --- Debugger ---

  // Installs the debugger (not owned); answers the previous one.
  IScriptDebugger *SetDebugger(IScriptDebugger *debugger);
  IScriptDebugger *GetDebugger() const { return _debugger; }
  void Break();

  // --- Errors and script exceptions (evalError.cpp) ---

  // Code 0 clears the error. Otherwise the first error of a context wins: the code,
  // the message (the localised "STR_EVAL_" + name with each "%s" filled by the next
  // argument, cut to 1023 characters) and the error position are kept until cleared.
  void SetError(int32_t code, const char *argument1 = nullptr, const char *argument2 = nullptr);
  // Error TYPE with the received and the expected type names; a prefix goes before the
  // context's message, also before a message already pending.
  void TypeError(GameType expected, GameType received, const char *prefix = nullptr);
  // Sets an error that a called context has shown already: it stops the current
  // statement list like any error but is not shown again.
  void PassOnError(int32_t code);
  // The same with the called context's message, for an error that ends the whole run: this
  // context ends its run as well and passes it on in turn.
  void PassOnError(int32_t code, const RString &text);
  // Shows the pending error of the current context with the source marked "|#|" at the
  // error position, tells the debugger, and writes three warning lines to the log; an
  // error already shown is not shown again.
  void ReportError();
  // Hands a thrown value to the pending try block: flags every scope from the current
  // one out to the try block's scope; false when there is no try block or its scope is
  // not on the chain.
  bool RaiseException(const GameValue &value);
  GameDataException *GetPendingTry() const { return _pendingTry.GetRef(); }
  // Makes the block pending; answers the previous one. In line: every try of a run sets
  // one and gives the previous one back.
  Ref<GameDataException> SetPendingTry(GameDataException *tryBlock)
  {
    Ref<GameDataException> previous = std::move(_pendingTry);
    _pendingTry = tryBlock;
    return previous;
  }

private:
  friend class CodeCompiler;
  friend class CodeRunner;
  friend class NumericTranslator;

  // Keeps the reading state of a context across an entry point, so that an entry point
  // called while the context reads another text gives it back where it was.
  class ReadingScope
  {
    GameEvaluator *_e;
    const char *_pos;
    const char *_pos0;
    int32_t _statementOffset;

  public:
    ReadingScope(GameEvaluator *e, const char *text, int32_t statementOffset)
        : _e(e), _pos(e->_pos), _pos0(e->_pos0), _statementOffset(e->_statementOffset)
    {
      e->_pos = e->_pos0 = text;
      e->_statementOffset = statementOffset;
    }
    ~ReadingScope()
    {
      _e->_pos = _pos;
      _e->_pos0 = _pos0;
      _e->_statementOffset = _statementOffset;
    }
    ReadingScope(const ReadingScope &) = delete;
    ReadingScope &operator=(const ReadingScope &) = delete;
  };

  // BeginContext and EndContext for the rarer cases: a new or shared slot, a full stack,
  // the pop of a refused push or of the outermost context.
  void PushContext(GameVarSpace *local);
  void PopContext();

  // The reader of the language, working on the current context from its reading
  // position (gameReader.cpp).
  GameValue ReadStatements(const EvalOptions &options);
  // The statement loop from the reading position, with the value so far; the entry says
  // whether the loop's test or the debugger's hook of the first statement are passed.
  void ReadStatementsFrom(GameValue &result, const EvalOptions &options, ReaderEntry entry);
  // One statement after the hook: an assignment or an expression; false when it failed.
  bool ReadStatement(GameValue &result, const EvalOptions &options);
  // After a statement: true when the loop goes on to another one.
  bool NextStatement();
  GameValue ReadExpression();
  // The expression from the reading position with the operand stack and the bracket
  // levels as they are, in the operand or the operator position.
  GameValue ContinueExpression(bool operatorPosition);
  // One assignment statement from the reading position; false when it failed.
  bool ReadAssignment(const EvalOptions &options);
  // What follows an assignment's expression: the copy, the declaration and the
  // assignment; false when it failed.
  bool FinishAssignment(const char *key, uint32_t hash, const RString *sharedKey, GameValue value,
                        const EvalOptions &options);
  // One operand at the reading position (after white space); an error leaves it empty.
  GameValue ReadOperand();
  // Applies the waiting operators that bind at least as tightly as the priority; false
  // when one of them set an error.
  bool Reduce(int32_t priority);
  // VarGet, VarSet and IsReadOnly for a lower-case key with its HashName; the debugger
  // is told the name as the caller wrote it. A shared key, when given, is the key's text
  // held already, which a new variable shares.
  GameValue GetLower(const char *key, uint32_t hash);
  void SetLower(const char *key, uint32_t hash, const char *name, GameValue value, bool readOnly,
                const RString *sharedKey = nullptr);
  bool IsReadOnlyLower(const char *key, uint32_t hash) const;
  // Pushes an entry; error LINE_LONG when the stack is full.
  bool PushOperand(GameValue &&value);

  // Whether a registered unary or binary name begins with the byte: most bytes (digits,
  // quotes, blanks) begin none, so the reader spares their lookups.
  bool _unaryStarts[256] = {};
  bool _binaryStarts[256] = {};

  void BinaryTypeError(const GameOperators &group, GameType left, GameType right);
  void UnaryTypeError(const GameFunctions &group, GameType argument);

  // The compiled run of a code value's text, or the reader's when it has no form.
  GameValue RunCodeValue(const GameValue &code);

public:
  // The same in line, for the roads of codeRunner.cpp that run code in a context of its
  // own; only that file calls it.
  GameValue RunCodeValueHere(const GameValue &code);

private:
  const GameNular *FindNularItem(const char *key, uint32_t hash) const;
  const GameNular &NularById(int32_t id) const { return *_nularItems[size_t(id)]; }
  const GameFunctions &FunctionsById(int32_t id) const { return *_functionItems[size_t(id)]; }
  const GameOperators &OperatorsById(int32_t id) const { return *_operatorItems[size_t(id)]; }
  // Whether the key names an operator of any kind.
  bool IsOperatorName(const char *key, uint32_t hash) const;
  // The state's one text of a lower-case name (not empty), whose hash is HashName(key).
  const RString &Intern(const char *key, uint32_t hash);
  // A new meaning stamp.
  void Renew();
  // Told of every global variable made or removed.
  static void GlobalsChanged(void *state, const char *key, uint32_t hash);
};
