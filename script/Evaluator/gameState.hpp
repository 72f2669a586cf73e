#pragma once
// The interpreter state: registered types and operators, the global variables, and the
// stack of evaluation contexts with their local scopes and error states.

#include "script/Evaluator/evalError.hpp"
#include "script/Evaluator/gameDataKinds.hpp"
#include "script/Evaluator/gameOperators.hpp"
#include "script/Evaluator/gameVarSpace.hpp"

class IScriptDebugger;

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
  // The reading position and the start of the text, both null when no text is read.
  const char *_pos = nullptr;
  const char *_pos0 = nullptr;
  // Offset of the current statement from the start; -1 when none.
  int32_t _statementOffset = -1;
  // Offset of the reading position from the start when the error was set.
  int32_t _errorPosition = 0;
  Operand _operands[MaxOperands];
  int32_t _sp = 0;
  // Each opening bracket adds 10; a level never passes MaxBracketLevel, so that an
  // operator's priority plus both levels always fits.
  static constexpr int32_t MaxBracketLevel = 1000000000;
  int32_t _parenLevel = 0;
  int32_t _bracketLevel = 0;

  explicit GameEvaluator(GameVarSpace *local) : _local(local) {}
  void ClearOperands();
  // The state of a new context for the local scope.
  void Reset(GameVarSpace *local);
};

// Options of a statement list. With _declareLocal, every assignment first declares its
// variable in the current local scope.
struct EvalOptions
{
  bool _declareLocal = false;
};

// Filters of the name collections.
using OperatorNameFilter = bool (*)(const RString &name, void *context);

class GameState : public GameVarSpace
{
public:
  static constexpr int32_t MaxContexts = 64;

private:
  AutoArray<GameTypeEntry> _types;
  MapStringToClass<NularOperatorEntry> _nulars;
  MapStringToClass<GameFunctions> _functions;
  MapStringToClass<GameOperators> _operators;
  mutable NameIndex<NularOperatorEntry> _nularIndex;
  mutable NameIndex<GameFunctions> _functionIndex;
  mutable NameIndex<GameOperators> _operatorIndex;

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

  // Lookups by lower-case key; null when absent.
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

  // --- Contexts ---

  // Pushes a context for the local scope (or none). When all 64 are in use, sets error
  // STACK OVERFLOW in the current context, shows it, and pushes nothing.
  void BeginContext(GameVarSpace *local);
  // Pops the top context; the pop that matches a refused push does nothing, and the
  // outermost context is never popped.
  void EndContext();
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
  // Shows the pending error of the current context with the source marked "|#|" at the
  // error position, tells the debugger, and writes three warning lines to the log; an
  // error already shown is not shown again.
  void ReportError();
  // Hands a thrown value to the pending try block: flags every scope from the current
  // one out to the try block's scope; false when there is no try block or its scope is
  // not on the chain.
  bool RaiseException(const GameValue &value);
  GameDataException *GetPendingTry() const { return _pendingTry.GetRef(); }
  // Makes the block pending; answers the previous one.
  Ref<GameDataException> SetPendingTry(GameDataException *tryBlock);

private:
  // The reader of the language, working on the current context from its reading
  // position (gameReader.cpp).
  GameValue ReadStatements(const EvalOptions &options);
  GameValue ReadExpression();
  // One assignment statement from the reading position; false when it failed.
  bool ReadAssignment(const EvalOptions &options);
  // One operand at the reading position (after white space); an error leaves it empty.
  GameValue ReadOperand();
  // Applies the waiting operators that bind at least as tightly as the priority; false
  // when one of them set an error.
  bool Reduce(int32_t priority);
  // VarGet, VarSet and IsReadOnly for a lower-case key with its HashName; the debugger
  // is told the name as the caller wrote it.
  GameValue GetLower(const char *key, uint32_t hash);
  void SetLower(const char *key, uint32_t hash, const char *name, const GameValue &value, bool readOnly);
  bool IsReadOnlyLower(const char *key, uint32_t hash) const;
  // Pushes an entry; error LINE_LONG when the stack is full.
  bool PushOperand(GameValue &&value);

  // Whether a registered unary or binary name begins with the byte: most bytes (digits,
  // quotes, blanks) begin none, so the reader spares their lookups.
  bool _unaryStarts[256] = {};
  bool _binaryStarts[256] = {};

  void BinaryTypeError(const GameOperators &group, GameType left, GameType right);
  void UnaryTypeError(const GameFunctions &group, GameType argument);
};
