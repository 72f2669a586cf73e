#pragma once
// The compiled form of a code block: its statement list read once, with the reader's own
// rules, into a list of operations that later runs execute without reading the text.
//
// The form records what the one-pass reader decides while it reads (gameReader.cpp):
// which words are operators and which are variables, the overload groups, the order in
// which the operand stack is reduced, the literals (built once), the lower-case names
// with their hashes, and the reading position at every step that can report an error or
// call out of the interpreter. A run (codeRunner.cpp) therefore sets the same errors at
// the same positions, calls the same operators in the same order and tells the debugger
// of the same statements as the reader would.
//
// What the reader decides depends on the state's tables and on which global variables
// are named like operators; both are summed up in the state's meaning stamp
// (GameState::GetMeaning), which every change of a table and every creation or removal
// of such a global renews. A form is used only while the stamp it was made under holds;
// when the stamp changes during a run, the run hands the rest of its text to the reader
// at the next word it would read (after the debugger's statement hook, at a statement's
// start, or within a statement with the reader's operand stack rebuilt), so the new
// meaning takes effect exactly where the reader would see it.

#include "base/Strings/rString.hpp"
#include "script/Evaluator/gameDataKinds.hpp"
#include "script/Evaluator/gameValue.hpp"
#include "script/Evaluator/valuePool.hpp"

#include <atomic>
#include <cstdint>

class GameState;
class CodeScope;
struct NumericProgram;

// The operations. Each carries the reading position of the step (the offset from the
// start of the text), an argument, and a mark when a word of the text is read just
// before it (where a run can hand over to the reader).
enum CodeOpCode : uint8_t
{
  // A statement begins: argument CodeStatementExpression, CodeStatementAssignment or
  // CodeStatementEmpty; the position is the statement's offset.
  CodeOpStatement,
  // An assignment's target is checked (read-only), then its expression begins; argument:
  // the name.
  CodeOpAssignBegin,
  // The end of an expression statement, of an assignment (argument: the name), of an
  // empty statement; each with the mark CodeOpAtEnd when the text ends after it.
  CodeOpExpressionEnd,
  CodeOpAssignEnd,
  CodeOpEmptyEnd,
  // The statement list ends.
  CodeOpEnd,
  // Operands: a literal (argument: the constant), a local variable, a name read as the
  // reader reads a global name (local scopes first, then the globals), a nular operator
  // (argument: its id), an empty array, a placeholder for a unary operator (argument: its
  // group's id; the operator applies to the operand pushed after it).
  CodeOpConstant,
  // A number literal that is a whole number up to MaxArgument (argument: the number): it
  // needs no constant, and stays a bare number until something other than the in-place
  // operators meets it.
  CodeOpNumber,
  CodeOpLocal,
  CodeOpName,
  CodeOpNular,
  CodeOpEmptyArray,
  CodeOpUnaryMark,
  // Applies a unary or binary operator group (argument: its id) to the top operands.
  CodeOpUnary,
  CodeOpBinary,
  // Makes an array of the top operands (argument: how many).
  CodeOpArray,
  // An error the reader finds in the text (argument: the code), and the unknown operator
  // (error OPER; argument: the word, a name of the form).
  CodeOpError,
  CodeOpErrorName,
  // A binary operator group (argument: its id) whose overload for two numbers is one of
  // the core's arithmetic or comparisons, as the tables chose it when the form was made:
  // two numbers meet it in place while what names mean holds, anything else takes the
  // group as CodeOpBinary does. In the order of the core's own (GameInline).
  CodeOpAdd,
  CodeOpSubtract,
  CodeOpMultiply,
  CodeOpDivide,
  CodeOpLess,
  CodeOpGreater,
  CodeOpLessOrEqual,
  CodeOpGreaterOrEqual,
  CodeOpEqual,
  CodeOpNotEqual,
  CodeOpModulo,
  // A number literal (argument: the number, as CodeOpNumber) followed by one of the
  // operations above, which takes it as its right operand: a number on the left meets
  // both at once, anything else takes them one by one. Division and remainder by zero are
  // left to the two.
  CodeOpNumberAdd,
  CodeOpNumberSubtract,
  CodeOpNumberMultiply,
  CodeOpNumberDivide,
  CodeOpNumberLess,
  CodeOpNumberGreater,
  CodeOpNumberLessOrEqual,
  CodeOpNumberGreaterOrEqual,
  CodeOpNumberEqual,
  CodeOpNumberNotEqual,
  CodeOpNumberModulo,
  // A binary operator group (argument: its id) whose overload for a number and a code is
  // the core's "call", as the tables chose it when the form was made: a number and a code
  // meet it at once while what names mean holds, anything else takes the group as
  // CodeOpBinary does.
  CodeOpCallNumber,
  // A unary mark of a group whose overload for a text is the core's "private", followed by
  // a text literal of one local name and the group's operation (argument: the name, lower
  // case, a name of the form): while what names mean holds, the name is declared in the
  // local scope and the two operations after it are passed over; else the mark is pushed.
  CodeOpPrivateName,
  // A code literal (argument: the constant, as CodeOpConstant) that a "then" takes, alone
  // (CodeOpThenCode: the literal, then the group) or paired by "else" with the literal
  // after it (CodeOpThenCodes: the two literals, the "else" group, the "then" group), as
  // the tables chose the core's for them when the form was made: on an IF while what
  // names mean holds, the code the truth chooses runs and the operations up to the "then"
  // are passed over; else the constant is pushed.
  CodeOpThenCode,
  CodeOpThenCodes,
  // A number literal followed by a comparison that takes it as its right operand and by
  // the core's "if" of the truth (argument: the number): a number on the left meets all
  // three at once, anything else takes them one by one. In the order of the comparisons.
  CodeOpNumberLessIf,
  CodeOpNumberGreaterIf,
  CodeOpNumberLessOrEqualIf,
  CodeOpNumberGreaterOrEqualIf,
  CodeOpNumberEqualIf,
  CodeOpNumberNotEqualIf,
  // A unary operator group (argument: its id) with the core's "switch" among its
  // overloads, followed by a literal block and a binary group with the core's "do" of a
  // switch: where both choose those for the operands met, the block's choice is found
  // from its form and the chosen code runs, with no switch made between; else it is
  // taken as CodeOpUnary.
  CodeOpSwitch,
  // An array literal (argument: how many elements) followed by a plain operand (a
  // literal or a local variable) and a binary group with the core's "find" among its
  // overloads (CodeOpFindIn, argument: its id): the elements stay on the stack until
  // the search, which reads them there; anything else the search does not take makes
  // the array then, as CodeOpArray would have, and takes the group as CodeOpBinary.
  CodeOpArrayFind,
  CodeOpFindIn,
  // A unary operator group (argument: its id) with the core's "try" among its overloads,
  // followed by a literal handler and a binary group with the core's "catch": where both
  // choose those for the operands met, the code and the handler run as the two would run
  // them, with no try value made between; else it is taken as CodeOpUnary.
  CodeOpTry,
  // CodeOpPrivateName whose statement is followed by the statement "name = _x" (the
  // operations from the mark on: the mark, the literal, the unary, the end of the
  // statement within the text, the assignment's statement, its begin with the name, a
  // local variable of another name and its end with the name, the value kept), as called
  // code takes its argument: the run may make the two statements one step.
  CodeOpPrivateAssigned,
  // A local variable (argument: its name, as CodeOpLocal) followed by one of the in-place
  // operations above that takes it as its right operand (CodeOpAdd to CodeOpModulo), or
  // by a number literal with its operation (CodeOpNumberAdd to CodeOpNumberModulo), or
  // with its comparison and "if" (CodeOpNumberLessIf to CodeOpNumberNotEqualIf): while
  // what names mean holds, a variable holding a number meets the operation at once, with
  // a number on the left for the first; anything else takes them one by one.
  CodeOpLocalWith,
  // The first element (argument: the constant, as CodeOpConstant) of an array literal of
  // constants only that CodeOpArrayFind marks, whose sought operand is a text: while what
  // names mean holds, where the group chooses the core's search for an array and a text,
  // the constants are searched where the form keeps them, none pushed, and the index (a
  // bare number) takes the array's place; anything else pushes the constant and takes the
  // operations one by one.
  CodeOpConstantFind,
  // A local variable (argument: its name, as CodeOpLocal) that begins "a set [i, (a
  // select i) + n]" or "- n" (a and i local variables, n a number literal: the operations
  // a, i, a, i, the select group, the literal's operation, the pair and the set group):
  // while what names mean holds, where the groups choose the core's select and set for an
  // array and a number, i a valid index and the element a number only the array holds, the
  // element takes its new number in place and the set's place holds nothing; anything
  // else takes the operations one by one.
  CodeOpLocalElementStep,
  // CodeOpAdd or CodeOpSubtract (argument: the group, as CodeOpBinary) that the end of an
  // assignment with a value follows, and no operation before it passes over: while what
  // names mean holds, where the two operands are numbers and the statement read the
  // variable it assigns with nothing but in-place steps since, the variable's own unshared
  // number takes the result at once, as the operation and the assignment's end would give
  // it; anything else takes the two one by one.
  CodeOpAddAssigned,
  CodeOpSubtractAssigned,
  // CodeOpUnary (argument: the group) whose group chooses the core's floor or negation for
  // a number: while what names mean holds, a number's floor or negation is put in place of
  // the mark at once, nothing called out; anything else is taken as CodeOpUnary.
  CodeOpUnaryNumber,
  // CodeOpUnaryMark (argument: the group) of the core's "if" whose operand is a local
  // variable compared with a number literal (CodeOpLocalWith and CodeOpNumberLessIf to
  // CodeOpNumberNotEqualIf, the comparison and the group's operation after them): while
  // what names mean holds, a variable holding a number puts the IF of the comparison in
  // the mark's place at once and the four operations after it are passed over; anything
  // else pushes the mark and takes them one by one.
  CodeOpIfMark,
  CodeOpCount
};

// What the reader did at an operation: a unary or binary operator, an array or a number
// whatever its kind.
inline CodeOpCode ReadAs(CodeOpCode code)
{
  if ((code >= CodeOpAdd && code <= CodeOpModulo) || code == CodeOpCallNumber || code == CodeOpFindIn ||
      code == CodeOpAddAssigned || code == CodeOpSubtractAssigned)
    return CodeOpBinary;
  if (code == CodeOpPrivateName || code == CodeOpPrivateAssigned || code == CodeOpIfMark) return CodeOpUnaryMark;
  if (code == CodeOpThenCode || code == CodeOpThenCodes) return CodeOpConstant;
  if ((code >= CodeOpNumberAdd && code <= CodeOpNumberModulo) ||
      (code >= CodeOpNumberLessIf && code <= CodeOpNumberNotEqualIf))
    return CodeOpNumber;
  if (code == CodeOpSwitch || code == CodeOpTry || code == CodeOpUnaryNumber) return CodeOpUnary;
  if (code == CodeOpArrayFind) return CodeOpArray;
  if (code == CodeOpLocalWith || code == CodeOpLocalElementStep) return CodeOpLocal;
  if (code == CodeOpConstantFind) return CodeOpConstant;
  return code;
}

// The statement kinds of CodeOpStatement.
enum : uint32_t
{
  CodeStatementExpression = 0,
  CodeStatementAssignment = 1,
  CodeStatementEmpty = 2,
};

struct CodeOp
{
  // The code (low 7 bits), the word mark (bit 7) and the argument (the high 24 bits).
  uint32_t _word;
  uint32_t _position;

  static constexpr uint32_t WordMark = 0x80;
  static constexpr uint32_t MaxArgument = 0xFFFFFF;

  CodeOpCode Code() const { return CodeOpCode(_word & 0x7F); }
  bool WordStart() const { return (_word & WordMark) != 0; }
  uint32_t Argument() const { return _word >> 8; }
  uint32_t Position() const { return _position; }
};

// An operation of a form whose text and arguments are short (both below NarrowLimit): the
// code and mark (low 8 bits), the argument (the next 12) and the position (the high 12)
// in one word.
struct NarrowCodeOp
{
  uint32_t _word;

  static constexpr uint32_t NarrowLimit = 0x1000;

  static NarrowCodeOp From(const CodeOp &op)
  {
    return {(op._word & 0xFF) | (op.Argument() << 8) | (op._position << 20)};
  }
  CodeOp Wide() const { return {(_word & 0xFF) | ((_word >> 8) & 0xFFF) << 8, _word >> 20}; }
  // Its parts read in place, as a run reads them, without the wide form between.
  CodeOpCode Code() const { return CodeOpCode(_word & 0x7F); }
  bool WordStart() const { return (_word & CodeOp::WordMark) != 0; }
  uint32_t Argument() const { return (_word >> 8) & 0xFFF; }
  uint32_t Position() const { return _word >> 20; }
};

// The mark of the statement ends: the text ends after the statement.
inline constexpr uint32_t CodeOpAtEnd = 1;

// A name of the form: lower case, with its hash (HashName). The form keeps the texts and
// the hashes in two lists (no padding beside each hash); a name is read as the pair.
struct CodeName
{
  const RString &_key;
  uint32_t _hash;
};

// One compiled statement list. Counted (interlocked, since a code value is counted so);
// its contents never change after it is made.
class CompiledCode
{
public:
  // Makes the form of the text for the state as it is now; null when the text holds more
  // than a form can (then the reader runs it).
  static CompiledCode *Compile(GameState &state, const RString &text);

  int32_t AddRef() const { return _refs.fetch_add(1, std::memory_order_relaxed) + 1; }
  int32_t Release() const
  {
    int32_t count = _refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0) Destroy();
    return count;
  }

  // The state's meaning stamp the form was made under.
  uint64_t GetMeaning() const { return _meaning; }
  // Whether a run of the form as a block of its own (RunBlock) may take place in the
  // calling context: the form calls only operators that look at nothing of a context
  // but its error, makes no global named like an operator and holds no operator that
  // runs code, ends a scope or names one.
  bool IsInline() const { return _runsInline != 0; }
  // Whether a run of the form as a block of a "then" or "else" of its own (a context of
  // its own) may leave its scope unmade until it makes a local variable: the form calls
  // only what IsInline allows, code ("call") and blocks of "then" and "else", so that
  // nothing but its own assignments puts a variable into its scope, nothing names the
  // scope or sets its leave flag, and nothing that runs within it can tell an empty scope
  // of its own from the calling scope.
  bool RunsWithoutScope() const { return _runsScopeless != 0; }
  // Whether the form begins "private "_x"; _x = _this" as called code takes its argument
  // (CodeOpPrivateAssigned at its second operation, the assignment's statement not the
  // last, `_this` the state's own text of the name), so that a call's run needs to ask
  // only what the state holds.
  bool TakesArgumentFirst() const { return _argumentFirst != 0; }
  // The form's program on numbers alone (numericCalls.hpp), kept after its constants; null
  // when a call of it must run as always.
  const NumericProgram *GetNumeric() const
  {
    return _numeric ? reinterpret_cast<const NumericProgram *>(Constants() + _constantCount) : nullptr;
  }
  const RString &GetText() const { return _text; }
  // The operation at the index (below GetOpCount).
  CodeOp GetOp(int32_t index) const
  {
    if (_narrow) return reinterpret_cast<const NarrowCodeOp *>(this + 1)[index].Wide();
    return reinterpret_cast<const CodeOp *>(this + 1)[index];
  }
  // The same for a run that read IsNarrow once: what it names never changes.
  bool IsNarrow() const { return _narrow != 0; }
  static CodeOp OpAt(const void *ops, bool narrow, int32_t index)
  {
    if (narrow) return static_cast<const NarrowCodeOp *>(ops)[index].Wide();
    return static_cast<const CodeOp *>(ops)[index];
  }
  const void *GetOps() const { return this + 1; }
  int32_t GetOpCount() const { return int32_t(_opCount); }
  CodeName GetName(uint32_t index) const { return {Names()[index], Hashes()[index]}; }
  // The names' texts and hashes and the constants as lists, for a run that reads them at
  // every step.
  const RString *GetNameTexts() const { return Names(); }
  const uint32_t *GetNameHashes() const { return Hashes(); }
  const GameValue *GetConstants() const { return Constants(); }
  const GameValue &GetConstant(uint32_t index) const { return Constants()[index]; }
  // Whether the word named a global variable when the form was made; only words whose
  // meaning depends on it are asked.
  bool WasGlobal(const char *key) const;
  // The bytes the form takes, its constants' own blocks included.
  size_t GetSize() const { return _size; }

  CompiledCode(const CompiledCode &) = delete;
  CompiledCode &operator=(const CompiledCode &) = delete;

private:
  friend class CodeCompiler;
  friend class CompiledRun;
  CompiledCode() = default;
  ~CompiledCode();
  void Destroy() const;

  // The parts follow the form in its one block, each right after the one before: the
  // operations (narrow ones when they fit), the hashes of the names and the names
  // (indexes) that were global variables at compile time (all three of 32-bit words),
  // then, from the next multiple of 8, the names' texts, the constants and the numeric
  // program when there is one. Only their counts are kept, so that a small form's header
  // stays small; a form with more names, constants or such globals than the counts hold
  // is not made (the reader runs it).
  static constexpr size_t MaxNames = 0xFFFF;
  static constexpr size_t MaxConstants = 0xFFFF;
  static constexpr size_t MaxGlobals = 0xFF;
  static constexpr size_t MaxOps = (size_t(1) << 27) - 1;
  static constexpr size_t MaxSize = 0xFFFFFF;
  static size_t OpBytes(uint32_t count, bool narrow)
  {
    return narrow ? size_t(count) * sizeof(NarrowCodeOp) : size_t(count) * sizeof(CodeOp);
  }
  char *Ops() const { return reinterpret_cast<char *>(const_cast<CompiledCode *>(this + 1)); }
  uint32_t *Hashes() const { return reinterpret_cast<uint32_t *>(Ops() + OpBytes(_opCount, _narrow)); }
  uint32_t *Globals() const { return Hashes() + _nameCount; }
  RString *Names() const
  {
    size_t words = size_t(_nameCount) + _globalCount;
    return reinterpret_cast<RString *>(Ops() + (OpBytes(_opCount, _narrow) + words * sizeof(uint32_t) + 7) / 8 * 8);
  }
  GameValue *Constants() const { return reinterpret_cast<GameValue *>(Names() + _nameCount); }
  // The bytes of the block with the counts given.
  static size_t BlockSize(size_t ops, bool narrow, size_t names, size_t constants, size_t globals, size_t program)
  {
    size_t words = OpBytes(uint32_t(ops), narrow) + (names + globals) * sizeof(uint32_t);
    return sizeof(CompiledCode) + (words + 7) / 8 * 8 + names * sizeof(RString) + constants * sizeof(GameValue) +
           program;
  }

  // 32 bytes on a 64-bit target.
  mutable std::atomic<int32_t> _refs{0};
  uint32_t _opCount : 27 = 0;
  uint32_t _numeric : 1 = 0;
  uint32_t _narrow : 1 = 0;
  uint32_t _argumentFirst : 1 = 0;
  uint32_t _runsInline : 1 = 0;
  uint32_t _runsScopeless : 1 = 0;
  uint64_t _meaning = 0;
  RString _text;
  uint16_t _nameCount = 0;
  uint16_t _constantCount = 0;
  uint32_t _globalCount : 8 = 0;
  uint32_t _size : 24 = 0;
};
static_assert(sizeof(void *) != 8 || sizeof(CompiledCode) == 32, "a form's header stays at 32 bytes");
static_assert(sizeof(CompiledCode) % alignof(RString) == 0 && alignof(CodeOp) == alignof(uint32_t) &&
                  alignof(NarrowCodeOp) == alignof(uint32_t) && sizeof(RString) == sizeof(GameValue) &&
                  alignof(RString) >= alignof(GameValue),
              "the parts of a form follow each other without gaps");

// The form the text value keeps, when it was made under the meaning stamp given and from
// the text the value holds now; null otherwise (made under other meanings, or none kept).
inline CompiledCode *FormMadeFor(const GameDataString &string, uint64_t meaning)
{
  CompiledCode *form = string.GetCompiled();
  return form && form->GetMeaning() == meaning && form->GetText().GetRef() == string.Value().GetRef() ? form
                                                                                                       : nullptr;
}

// A run of a form on this thread, open for the object's lifetime. A run takes no
// reference of its own: a form whose last reference goes while it runs (the code drops
// or replaces the value that kept it) ends with the outermost of its runs instead.
class CompiledRun
{
public:
  // In line: every call and block of a run opens one.
  explicit CompiledRun(const CompiledCode &form) : _form(&form), _outer(_innermost) { _innermost = this; }
  ~CompiledRun()
  {
    _innermost = _outer;
    if (_ending) [[unlikely]]
      End();
  }
  CompiledRun(const CompiledRun &) = delete;
  CompiledRun &operator=(const CompiledRun &) = delete;

private:
  friend class CompiledCode;
  // The runs of forms on this thread, the innermost first. A plain pointer: nothing to
  // destroy at the thread's end.
  static inline constinit thread_local CompiledRun *_innermost = nullptr;
  // Ends the form that lost its last reference during this run.
  void End();
  const CompiledCode *_form;
  CompiledRun *_outer;
  // Set on the outermost run of a form that lost its last reference during it.
  bool _ending = false;
};

// What the reader holds at a word of a statement: the operand stack's operators and
// priorities (their values are those of the run), the bracket levels, the reading
// position and whether the reader stands where an operator is expected. Made by reading
// the statement again under the decisions of a form, up to the word that precedes an
// operation (CodeCompiler::Replay).
struct CodeReaderState
{
  struct Entry
  {
    int32_t _kind;
    int32_t _priority;
    int32_t _group;
  };
  Entry _entries[256];
  int32_t _count = 0;
  int32_t _parenLevel = 0;
  int32_t _bracketLevel = 0;
  int32_t _position = 0;
  bool _operatorPosition = false;
};

// Reads the statement that begins at the offset (its first operation at statementOp)
// again, as the form read it, and stops before the word that precedes the operation
// opIndex; false when the state's tables no longer read the statement as the form did up
// to there.
bool ReplayStatement(GameState &state, const CompiledCode &code, int32_t statementOffset, int32_t statementOp,
                     int32_t opIndex, CodeReaderState &into);

// Runs the code as the built-ins run a block (the body of "then", "else", "while" and
// "do" of a while, the code a switch chose): in a fresh scope under the calling scope
// and a fresh context, and gives its value; mustStop, when given, tells whether a loop
// must end after it (an error, the debugger's stop, the scope's leave flag). A form
// that IsInline, run without a debugger, runs in the calling context instead, with the
// block's text as its reading position: its scope is made only when it makes a local
// variable, and an error is shown as the block's context would show it and then leaves
// the calling context as the end of that context would.
GameValue RunBlock(GameState &state, const GameValue &code, bool *mustStop = nullptr);

class GameEvaluator;
class GameVarSpace;
struct GameVariable;

// What a block run in the calling context gives back to it when it ends: the context's
// scope and reading positions.
struct CallerPlace
{
  GameVarSpace *_local;
  const char *_pos;
  const char *_pos0;
  int32_t _statementOffset;
  int32_t _errorPosition;
};

// Blocks run one after another in the calling context, as a loop runs its condition and
// body: what each such run needs beside its own reading position is made once for them
// all. Only blocks that RunsHere run through it, and nothing else runs in the context
// while it lives.
class BlockLoop
{
public:
  explicit BlockLoop(GameState &state);
  ~BlockLoop();
  BlockLoop(const BlockLoop &) = delete;
  BlockLoop &operator=(const BlockLoop &) = delete;

  // Whether RunBlock would run the code in the calling context now; makes its form when
  // it has none for what names mean now.
  static bool RunsHere(GameState &state, const GameValue &code);
  // What RunBlock does for such a code.
  GameValue Run(const GameValue &code, bool *mustStop = nullptr);
  // The passes of "while" with the condition and the body run as Run runs them.
  void RunWhile(const GameValue &condition, const GameValue &body);

private:
  friend class CodeRunner;
  BlockLoop(GameState &state, int32_t here);
  // Run and RunForm, in line where a loop of blocks runs them.
  // With sites, the form's reads of local variables from the calling scope go through
  // them (a loop's blocks, run again and again).
  [[gnu::always_inline]] inline GameValue RunHere(const GameValue &code, bool *mustStop,
                                                  struct LoopSites *sites = nullptr);
  [[gnu::always_inline]] inline GameValue RunFormHere(const CompiledCode &form, bool *mustStop,
                                                      struct LoopSites *sites = nullptr);
  GameValue RunForm(const CompiledCode &form, bool *mustStop);

  GameState &_state;
  GameEvaluator *_e;
  // The stacks the blocks' operands go to (held), and the blocks running here around.
  GameEvaluator *_storage;
  const GameState *_outerState;
  int32_t _outerCount;
  ValuePool::Use _use;
  // The calling context's own, given back after every block.
  CallerPlace _caller;
};

// The local variables a run reads, found once from one scope and kept while no scope of
// its tree makes, removes or moves a variable (GameVarSpace::GetEdits): a read of the
// name from that scope then finds what the lookup would find, without walking the
// scopes. Kept for the first Count names of a form.
struct LoopSites
{
  static constexpr uint32_t Count = 8;
  // The form's text and lists, found once per form.
  const char *_text;
  const RString *_names;
  const uint32_t *_hashes;
  const GameValue *_constants;
  const GameVarSpace *_scope;
  // The stamp the variables were found under; a site found under another holds nothing.
  uint64_t _edits;
  const GameVariable *_variables[Count];
  // The form the sites are of, with what names meant when it was made (no two forms of a
  // state's meanings share both), for a holder that does not keep the form open.
  const CompiledCode *_form = nullptr;
  uint64_t _meaning = 0;

  void Forget(uint64_t edits)
  {
    _edits = edits;
    for (const GameVariable *&variable : _variables) variable = nullptr;
  }
  // The sites of the form's names, read from the scope, holding nothing yet.
  void Take(const CompiledCode &form, const GameVarSpace *scope, uint64_t edits)
  {
    _form = &form;
    _meaning = form.GetMeaning();
    _scope = scope;
    _text = form.GetText().Data();
    _names = form.GetNameTexts();
    _hashes = form.GetNameHashes();
    _constants = form.GetConstants();
    Forget(edits);
  }
};

// A code run again and again in the current context, as a counting loop runs its body:
// EvaluateCode at every pass, with what stays the same from pass to pass made once. The
// local variables the body reads from the loop's scope are found once for as long as no
// scope makes, removes or moves one.
class LoopBody
{
public:
  LoopBody(GameState &state, const GameValue &code, const GameVarSpace &scope);
  ~LoopBody();
  LoopBody(const LoopBody &) = delete;
  LoopBody &operator=(const LoopBody &) = delete;

  // One pass: what EvaluateCode gives.
  GameValue Run();
  // The passes of a counting loop in the loop's scope and context (loop): at each pass
  // the scope holds only the counter, the variable of the name, which takes from, then
  // what the last pass left in it plus step, while below to (above it for a negative or
  // NaN step); each pass is one Run. The loop ends early when the loop must stop after a
  // pass, or the counter is gone or nil. Gives the last pass's value.
  GameValue Count(CodeScope &loop, const RString &name, uint32_t hash, float from, float to, float step);

private:
  // Run, in line in the passes of Count; moved tells whether the context's reading place
  // was left at the code's (a pass that runs the form leaves it there, for the next one
  // to set again), so that the caller gives it back (to the place kept in from). The
  // runner of the form is made at the first pass that runs it and kept for the next.
  template <class Runner>
  [[gnu::always_inline]] inline GameValue RunPass(GameEvaluator *e, bool &moved, const CallerPlace &from,
                                                  Runner &runner);

  GameState &_state;
  const GameValue &_code;
  ValuePool::Use _use;
  // The form the passes run, held open (CompiledRun) from its first pass to the loop's
  // end or the next form; a pass never holds two.
  const CompiledCode *_form = nullptr;
  alignas(CompiledRun) unsigned char _run[sizeof(CompiledRun)];
  LoopSites _sites;
};

// The sizes of the live compiled forms and of their texts, and the highest ratio seen,
// for the benchmarks.
struct CompiledCodeStats
{
  int64_t formBytes;
  int64_t textBytes;
  int64_t peakFormBytes;
  int64_t peakTextBytes;
};
CompiledCodeStats GetCompiledCodeStats();
void ResetCompiledCodePeaks();
