// Runs the compiled form of a code block (compiledCode.hpp) in the current context: the
// operand values live on the context's operand stack, as the reader's do, so that a run
// can hand its statement to the reader at any word when what the names mean has changed.
// The operators of the core that values of the engine's kinds choose are found once per
// pair of kinds and group (GameDispatch), and the simplest of them run in place; the
// arithmetic and comparisons the form marks for two numbers (with a number literal as
// right operand fused in) skip even that while what names mean holds.
#include "script/Evaluator/codeScope.hpp"
#include "script/Evaluator/compiledCode.hpp"
#include "script/Evaluator/coreHandlers.hpp"
#include "script/Evaluator/gameState.hpp"
#include "script/Evaluator/numericCalls.hpp"
#include "script/Evaluator/scriptDebugger.hpp"
#include "script/Evaluator/whileLoop.hpp"

#include <cmath>
#include <cstring>
#include <optional>
#include <type_traits>

namespace
{
// What an operand slot holds (GameEvaluator::CodeSlot): a reference of its own (or no
// value), a value a variable holds (borrowed: nothing can drop it before the next call out
// of the interpreter, when the slot takes a reference of its own), a constant of the code
// (the run holds the code), or a number not made a value yet (the in-place operators'
// results, made a value only where a handler or the reader meets it).
// The blocks running in their calling contexts on this thread (of the state named), the
// innermost last: each stands for a context the stack would hold, so that a block within
// them has its operands in the next context's stacks and meets the stack's bound where
// it would.
struct BlocksHere
{
  const GameState *state;
  int32_t count;
};
thread_local BlocksHere GBlocksHere{nullptr, 0};

// RunCall with a number, in line in the run's own call of it (defined with the roads of
// code run in a context of its own, below). From within a run, whose state's pool is the
// current one, the pool needs no look.
template <bool FromRun>
[[gnu::always_inline]] inline GameValue CallFresh(GameState &state, float argument, const GameValue &code);
// The same from a run, with a number the code ends with given bare (CodeRunner::RunCodeBare).
[[gnu::always_inline]] inline bool CallFreshBare(GameState &state, float argument, const GameValue &code,
                                                 GameValue &result, float &number);

// RemainderByWhole for the divisor of a number literal (above 0, below 2^24), in line: a
// left operand that is a whole number of 32 bits takes the remainder of 32 bits, which
// equals the one of 64 bits.
[[gnu::always_inline]] inline float RemainderBySmall(float left, int32_t divisor)
{
  if (left > -2147483648.0f && left < 2147483648.0f)
  {
    const int32_t a = int32_t(left);
    if (float(a) == left)
    {
      const int32_t r = a % divisor;
      if (r == 0) return std::signbit(left) ? -0.0f : 0.0f;
      return float(double(r));
    }
  }
  return RemainderByWhole(left, divisor);
}

enum : uint8_t
{
  SlotOwned,
  SlotVariable,
  SlotConstant,
  SlotNumber,
};
} // namespace

class CodeRunner
{
public:
  [[gnu::always_inline]] CodeRunner(GameState &state, const CompiledCode &code)
      : _state(state), _code(code), _e(state._e), _text(code.GetText().Data()), _slots(state._e->_codeSlots),
        _operands(state._e->_operands), _names(code.GetNameTexts()), _hashes(code.GetNameHashes()),
        _constants(code.GetConstants())
  {
  }
  // A run of a block in the calling context (CompiledCode::IsInline), its operands kept
  // in the given context's stacks, which no run uses meanwhile.
  CodeRunner(GameState &state, const CompiledCode &code, GameEvaluator &storage)
      : _state(state), _code(code), _e(state._e), _text(code.GetText().Data()), _slots(storage._codeSlots),
        _operands(storage._operands), _names(code.GetNameTexts()), _hashes(code.GetNameHashes()),
        _constants(code.GetConstants()), _runsInline(true)
  {
  }

  // A run of a loop's body in the loop's context, whose reads of local variables from
  // the loop's scope go through the loop's sites.
  CodeRunner(GameState &state, const CompiledCode &code, LoopSites &sites)
      : _state(state), _code(code), _e(state._e), _text(sites._text), _slots(state._e->_codeSlots),
        _operands(state._e->_operands), _names(sites._names), _hashes(sites._hashes), _constants(sites._constants),
        _sites(&sites)
  {
  }

  // A block of a loop run in the calling context (as with the storage above), whose reads
  // of local variables from the calling scope go through the loop's sites.
  CodeRunner(GameState &state, const CompiledCode &code, GameEvaluator &storage, LoopSites &sites)
      : _state(state), _code(code), _e(state._e), _text(sites._text), _slots(storage._codeSlots),
        _operands(storage._operands), _names(sites._names), _hashes(sites._hashes), _constants(sites._constants),
        _sites(&sites), _runsInline(true)
  {
  }

  // In line: a run of a block ends at every pass of a loop, most without a scope made.
  [[gnu::always_inline]] ~CodeRunner()
  {
    if (_blockScope) [[unlikely]]
      EndBlockScope();
  }

  // The statement list; the result is the value of the last statement.
  void Run(GameValue &result)
  {
    if (_code.IsNarrow()) RunOps<true>(result, 0, 0);
    else RunOps<false>(result, 0, 0);
  }

  // Run again after a run that ended as a statement list ends (no operand left held).
  void RunAgain(GameValue &result)
  {
    _borrowed = 0;
    _looseFind = false;
    Run(result);
  }

  // RunBlock (compiledCode.hpp).
  static inline GameValue Block(GameState &state, const GameValue &code, bool *mustStop);

private:
  friend class BlockLoop;
  // The form of the code when the block may run in the calling context, else null; here
  // tells how many blocks of the state run here around it, -1 when the stack has no room
  // for its context.
  static const CompiledCode *FormHere(GameState &state, const GameValue &code, int32_t &here);
  // Block past a form known to need a context of its own.
  [[gnu::noinline]] static GameValue BlockChecked(GameState &state, const GameValue &code, bool *mustStop);
  // The context whose stacks a block run here at the depth keeps its operands in.
  static inline GameEvaluator *StorageFor(GameState &state, int32_t here);
  // The block in a scope and context of its own.
  [[gnu::noinline]] static GameValue BlockOfItsOwn(GameState &state, const GameValue &code, bool *mustStop);
  // After an error of a block run in the calling context: what the end of its own
  // context would have done.
  // Answers the error the calling context takes on (EvalOK for none), with its text.
  [[gnu::noinline]] static int32_t LeaveFailedBlock(GameState &state, RString &text);
  // A block's form run in the calling context with its operands in the storage given (its
  // reads of local variables from the calling scope through the sites, when given): the
  // context then has the caller's place back, and of what an error of the block leaves in
  // it, what the calling one keeps of its own. False after an error.
  [[gnu::always_inline]] static inline bool RunInCaller(GameState &state, const CompiledCode &form,
                                                        GameEvaluator &storage, const CallerPlace &caller,
                                                        GameValue &result, LoopSites *sites = nullptr);

public:

private:
  using Slot = GameEvaluator::CodeSlot;

  // Lets go of what a slot holding a number holds; the slot is left as it is, to be
  // written over or left above the stack's top.
  [[gnu::always_inline]] void LetGoNumber(const Slot &slot)
  {
    if (slot._kind == SlotVariable) --_borrowed;
    else if (slot._kind == SlotOwned) slot._data->Release();
  }
  // A result of the in-place operators: a bare number, or one of the state's truths.
  static void PutNumber(Slot &slot, float number)
  {
    slot._number = number;
    slot._kind = SlotNumber;
  }
  void PutTruth(Slot &slot, bool truth) { slot = Slot{(truth ? _state._true : _state._false).GetData(), 0, SlotConstant}; }
  // The number a slot holds, made a value or not; false when it holds anything else.
  static bool NumberIn(const Slot &slot, float &number)
  {
    if (slot._kind == SlotNumber)
    {
      number = slot._number;
      return true;
    }
    if (!slot._data || slot._data->GetKind() != GameKindScalar) return false;
    number = static_cast<const GameDataScalar *>(slot._data)->Value();
    return true;
  }

  // Run for a form of narrow operations or of wide ones: the steps read the operations
  // without asking which they are. The run begins at the operation ip, within the
  // statement whose first operation is statement.
  template <bool Narrow> void RunOps(GameValue &result, int32_t ip, int32_t statement);

  // Ends a run after an error: the operands are dropped, as the reader drops them.
  void Fail(int32_t sp);
  // Gives the rest of the text to the reader: at a statement, before or after the
  // debugger's hook, or within the statement at the operation.
  void HandOver(GameValue &result, ReaderEntry entry, uint32_t position);
  // False when the statement could not be read again (the tables changed what its read
  // part means): the run then goes on to the statement's end.
  // The operations are numbered from the start of the form.
  bool HandOverWithin(GameValue &result, int32_t statement, int32_t at, int32_t sp);

  // Clears the context's error at the start of an expression, as the reader does.
  void ClearError()
  {
    if (_e->_error != EvalOK || _e->_errorShown || !_e->_errorText.IsEmpty()) _state.SetError(EvalOK);
  }
  template <class Op> void At(const Op &op) { _e->_pos = _text + op.Position(); }

  // The kind of a slot's value; GameKindOther for an empty slot.
  static GameKind KindOf(const Slot &slot)
  {
    if (slot._kind == SlotNumber) return GameKindScalar;
    return slot._data ? slot._data->GetKind() : GameKindOther;
  }
  static float NumberOf(const Slot &slot)
  {
    return slot._kind == SlotNumber ? slot._number : static_cast<const GameDataScalar *>(slot._data)->Value();
  }
  static bool TruthOf(const Slot &slot) { return static_cast<const GameDataBool *>(slot._data)->Value(); }
  // Drops what the slot holds; in line everywhere, since it is mostly one test.
  [[gnu::always_inline]] void Drop(Slot &slot)
  {
    if (slot._kind == SlotOwned)
    {
      if (slot._data) slot._data->Release();
    }
    else if (slot._kind == SlotVariable)
    {
      --_borrowed;
    }
    slot = Slot{nullptr, 0, SlotOwned};
  }
  // The slot's value as a handle; the slot is left empty.
  [[gnu::always_inline]] GameValue Take(Slot &slot)
  {
    GameValue value;
    switch (slot._kind)
    {
    case SlotOwned: value._data.Adopt(slot._data); break;
    case SlotNumber: value = GameValue(slot._number); break;
    case SlotVariable: --_borrowed; [[fallthrough]];
    default: value = GameValue(slot._data); break;
    }
    slot = Slot{nullptr, 0, SlotOwned};
    return value;
  }
  void PutOwned(Slot &slot, GameValue &&value) { slot = Slot{value._data.Detach(), 0, SlotOwned}; }
  // A constant slot's value in a handle without a count of its own (the form or the state
  // holds it for the run); the slot is left empty. EndLoan empties the handle again.
  static void Lend(GameValue &into, Slot &slot)
  {
    into._data.Adopt(slot._data);
    slot = Slot{nullptr, 0, SlotOwned};
  }
  static void EndLoan(GameValue &lent) { lent._data.Detach(); }
  // Before a call out of the interpreter: every borrowed value gets a reference of its own,
  // as the reader's operand stack holds one.
  void KeepBorrowed(int32_t sp)
  {
    if (_borrowed == 0) return;
    for (int32_t i = 0; i < sp; ++i)
    {
      Slot &slot = _slots[i];
      if (slot._kind != SlotVariable) continue;
      if (slot._data) slot._data->AddRef();
      slot._kind = SlotOwned;
    }
    _borrowed = 0;
  }

  // The same for the slots below the index only; those above stay borrowed.
  void KeepBorrowedBelow(int32_t below)
  {
    for (int32_t i = 0; _borrowed > 0 && i < below; ++i)
    {
      Slot &slot = _slots[i];
      if (slot._kind != SlotVariable) continue;
      if (slot._data) slot._data->AddRef();
      slot._kind = SlotOwned;
      --_borrowed;
    }
  }

  // Whether the slot holds a number (made a value or not).
  static bool IsNumber(const Slot &slot)
  {
    return slot._kind == SlotNumber || (slot._data && slot._data->GetKind() == GameKindScalar);
  }
  // The operator on two numbers when its overload for two numbers is one the run does in
  // place: the result replaces the left operand. Answers 1 when it did, 0 when the
  // operator takes the long way, -1 after an error.
  [[gnu::always_inline]] inline int NumberBinary(const GameOperators &group, Slot &left, Slot &right);
  // "select" of an array (below) and a number (on top) where the group chooses the core's
  // for them: what ApplyBinary does for it. Answers 1 when it did, 0 when the group
  // chooses another, -1 after an error.
  [[gnu::always_inline]] inline int SelectNumber(const GameOperators &group, int32_t sp);
  // An element of the array the slot holds, as "select" gives it: the element's own
  // data, borrowed as the array is (nothing changes the array before the next call out,
  // which takes references), else held.
  [[gnu::always_inline]] Slot ElementOf(const Slot &array, GameData *element)
  {
    if (array._kind == SlotVariable)
    {
      ++_borrowed;
      return {element, 0, SlotVariable};
    }
    if (element) element->AddRef();
    return {element, 0, SlotOwned};
  }
  // The arithmetic and comparisons done in line on two numbers, into result: 1 when the
  // core is one of them, 0 when it is not, -1 after a division by zero.
  [[gnu::always_inline]] inline int NumberResult(int32_t core, const Slot &left, const Slot &right, Slot &result);
  // The local variable of the name (the form's index) as a lookup from the scope finds
  // it, through the loop's sites where they hold for the scope.
  [[gnu::always_inline]] const GameVariable *FindLocal(const GameVarSpace &local, uint32_t index)
  {
    LoopSites *sites = _sites;
    if (!sites || sites->_scope != &local || index >= LoopSites::Count)
      return local.LookupQuick(_names[index], _hashes[index]);
    uint64_t edits = local.GetEdits();
    if (edits != sites->_edits) sites->Forget(edits);
    else if (const GameVariable *found = sites->_variables[index]) return found;
    const GameVariable *found = local.Lookup(_names[index], _hashes[index]);
    sites->_variables[index] = found;
    return found;
  }
  // Drops a slot that holds a number.
  [[gnu::always_inline]] void DropNumber(Slot &slot)
  {
    if (slot._kind == SlotVariable) --_borrowed;
    else if (slot._kind == SlotOwned) slot._data->Release();
    slot = Slot{nullptr, 0, SlotOwned};
  }
  // A handler that keeps nothing it is given and drops nothing (GameDispatch::_pure) gets
  // the operands lent: handles that hold them without counts of their own, given back
  // after the call, so that neither the operands nor the values below them are counted.
  bool CallLent(const BinaryOperatorEntry &entry, int32_t sp);
  bool CallLent(const UnaryOperatorEntry &entry, int32_t sp);
  // The slot's value in a handle without a count of its own, the slot keeping it; EndLoan
  // empties the handle again.
  void LendInPlace(Slot &slot, GameValue &value)
  {
    // A number not made a value yet becomes one, which the slot holds.
    if (slot._kind == SlotNumber) PutOwned(slot, GameValue(slot._number));
    value._data.Adopt(slot._data);
  }
  // Applies the operator to the top operands; false after an error.
  bool ApplyBinary(const GameOperators &group, int32_t sp);
  bool ApplyUnary(const GameFunctions &group, int32_t sp);
  // The long way: the handler (or the state's overload choice) on handles, the operand
  // stack's entries of the reader holding them meanwhile.
  bool CallBinary(const GameOperators &group, const BinaryOperatorEntry *entry, int32_t sp);
  // "call" with a number: `_this` takes the number as it is, in a value of its own, which
  // nothing else can reach, as the copy the assignment of a number would make.
  bool CallWithNumber(int32_t sp);
  // The call of code whose form has a numeric program, run as the program where it can
  // be (numericCalls.hpp): true with the value, false when the form must run as always.
  bool CallNumeric(const GameValue &code, float argument, float &value);
  // The same for a code held by its slot (not a variable's nor the form's).
  [[gnu::noinline]] bool CallWithNumberHeld(int32_t sp);
  bool CallUnary(const GameFunctions &group, const UnaryOperatorEntry *entry, int32_t sp);
  // An assignment of a number to a variable holding a number no one else holds: the
  // number changes in place. False when the assignment takes the long way.
  bool AssignInPlace(const CodeName &name, float number);
  // The same for the variable the assignment stores into, already found.
  [[gnu::always_inline]] inline bool ResetNumber(GameVariable &found, const CodeName &name, float number);
  // The variable an assignment to the name stores into (a global, or a local name's in
  // the local scopes); null when there is none yet or no local scope.
  GameVariable *AssignedVariable(const CodeName &name);
  // An assignment of the value the variable holds, which no one else holds (as after
  // "_v = _v + text" grew it in place): the private copy the assignment would make and
  // store in place of it is left out. False when the assignment takes the long way.
  [[gnu::always_inline]] inline bool AssignSame(GameVariable &found, const CodeName &name, Slot &slot);
  // A number that a variable or the form holds (as "_n = _this") into a variable that
  // exists: the variable's own unshared number takes it, or a new value is stored, without
  // the copy and the search of the long way. The slot is dropped when it answers true.
  [[gnu::always_inline]] inline bool AssignHeldNumber(GameVariable &found, const CodeName &name, Slot &slot);
  // A text held elsewhere too (the source), assigned to a variable whose own text no one
  // else holds: the variable's value becomes the private copy the assignment would make
  // and store in its place (GameDataString::BecomeCopyOf), so that no value is made or
  // dropped; the count of the values' memory ends as the copy leaves it. False, with
  // nothing done, where the two are not such texts.
  [[gnu::always_inline]] static bool CopyTextInPlace(GameVariable &found, const GameData *source)
  {
    GameData *held = found._value.GetData();
    if (!held || held == source || held->GetKind() != GameKindString || source->GetKind() != GameKindString ||
        held->GetRefCount() != 1)
      return false;
    static_cast<GameDataString *>(held)->BecomeCopyOf(*static_cast<const GameDataString *>(source));
    found._readOnly = false;
    return true;
  }
  // The same for a text that a variable or the form holds, with no debugger to tell; the
  // slot is dropped when it answers true.
  [[gnu::always_inline]] inline bool AssignHeldText(GameVariable &found, Slot &slot);
  // The assignment of what a variable or the form holds by one of the three above, with
  // the variable it stores into found once for all.
  bool AssignHeld(const CodeName &name, Slot &slot);
  // A value the run made into a variable there is, with no debugger to tell: what the
  // reader's assignment does (a private copy of a value held elsewhere too but an array),
  // the slot left empty. False, with nothing done, where the reader's road must be taken.
  bool AssignOwned(const CodeName &name, Slot &slot);
  // "c then a else b", where "else" is followed by "then": the code the truth chooses runs
  // without the pair "else" would make for "then". Answers 0 when it does not apply, 1
  // when the code ran, -1 after an error.
  int ThenElse(const GameOperators &elseGroup, const CodeOp &thenOp, int32_t sp);
  // "_v = _v + text", where no one but the variable (and the operand) holds its text:
  // the text grows in place instead of being copied whole at every pass. Answers whether
  // it did; the assignment that follows then stores the same value again.
  bool AppendInPlace(const GameOperators &plus, const CodeOp &assignOp, int32_t sp);
  // "array set [i, v]", where the pair is the literal just made of the top two operands:
  // the handler gets the two elements without the pair. Answers 0 when it does not
  // apply, 1 when the store ran, -1 after an error.
  int SetPair(const CodeOp &setOp, int32_t sp);
  // For SetPair: a number (the top operand, not made a value yet) stored at a valid index
  // of a writable array over a number element that only the array holds (as in "a set
  // [i, (a select i) + 1]"): the element takes the new number in place of a new value
  // replacing it. Nothing could tell them apart, and the values' budget holds the same.
  // Answers whether it did; the operands are dropped then.
  [[gnu::noinline]] bool StoreNumberInPlace(int32_t sp, float index);
  // An array of the slots from first up to end, which are left empty.
  GameValue MakeArray(int32_t first, int32_t end)
  {
    GameValue array = _state.CreateGameValue(GameArray);
    GameArrayType &elements = array.GetArray();
    elements.Realloc(end - first);
    for (int32_t i = first; i < end; ++i) elements.Add(Take(_slots[i]));
    return array;
  }
  // The operations are taken by value here, so that the run's own stays in a register.
  // "find" (the operation, CodeOpFindIn) on the elements of an array literal from first,
  // the operand sought on top (at sp - 1): where the group chooses the core's search for
  // an array and the operand, its index (a bare number) replaces them all. False, with
  // nothing changed, where it does not.
  [[gnu::noinline]] bool FindAmong(CodeOp findOp, int32_t first, int32_t sp);
  // The operand of a form that is one statement of one operand, the text ending there (as
  // "{\"fizz\"}" or "{1}"); an operation of the code CodeOpCount for any other form.
  [[gnu::always_inline]] static inline CodeOp OneOperandOf(const CompiledCode &form);
  // "switch v do {block}" (the operations of the switch, of the block and of "do"), the
  // value on top: where the groups choose the core's own for the operands and the block's
  // choice is found from its form (CoreOperators::ChooseSwitchCode), the chosen code runs
  // as "do" would run it, with the operands held as they would be, and its value replaces
  // the switch's place. Answers 0 when it does not apply (nothing done), 1 when the code
  // ran, -1 after an error.
  [[gnu::noinline]] int SwitchDo(CodeOp switchOp, CodeOp blockOp, CodeOp doOp, int32_t sp);
  // "try {code} catch {handler}" (the operations of the handler, of "catch" and of "try"),
  // the code on top: where the groups choose the core's own for the operands, the two run
  // as "catch" on the try value would run them (CoreOperators::TryCatch), the code held
  // as that value would hold it, and the value replaces the try's place. Answers as
  // SwitchDo.
  [[gnu::noinline]] int TryCatch(CodeOp handlerOp, CodeOp catchOp, CodeOp tryOp, int32_t sp);
  // What CoreOperators::TryCatch does for the code and the handler, with the code's run
  // (RunCode's) in line.
  GameValue RunTry(const GameValue &code, const GameValue &handler);
  // "a set [i, (a select i) + n]" or "- n" from the operation of the first a
  // (CodeOpLocalElementStep), the variables read from the scope: where the groups choose
  // the core's select and set for an array and a number, i is a valid index and the
  // element is a number that only the array holds once the operands below are kept as the
  // store keeps them, the element takes the number the steps would store, in place, as
  // StoreNumberInPlace does, the set's nothing is put at the top (sp) and the answer is
  // true; false with nothing changed where the steps would do anything else.
  template <class Op> [[gnu::always_inline]] inline bool ElementStep(const GameVarSpace &local, const Op *steps, int32_t sp);
  // "find" on the array literal of constants from first (CodeOpConstantFind), the operand
  // sought after them, the stack's top at sp: where the operand is a text and the group
  // chooses the core's search for an array and a text, the index FindAmong would find
  // (a bare number) is put at the top, the context's place is the search's, and the
  // answer is the count of operations passed over after the first; 0, with nothing
  // changed, where the steps must be taken.
  template <class Op> [[gnu::always_inline]] inline int32_t FindConstant(const Op *first, int32_t sp);
  // One of the two above from its first operation, the stack's top at sp: the count of
  // operations passed over after the first, 0 where the steps must be taken.
  template <class Op> [[gnu::noinline]] int32_t FusedStep(const Op *first, int32_t sp)
  {
    if (first->Code() == CodeOpConstantFind) return FindConstant<Op>(first, sp);
    const GameVarSpace *local = _e->_local;
    return local && ElementStep<Op>(*local, first, sp) ? 8 : 0;
  }
  // "then" with a code on a true IF: the code runs as a block while the operands stay
  // held, a literal one lent from the form. False after an error.
  bool ThenCode(int32_t sp);
  // The chosen code of "then" run as a block while the operands stay held: a literal one
  // lent from the form, any other held by holder (its entry of the reader's operand stack)
  // until it ends. False after an error.
  // With into given, a number the code ends with in a context of its own (RunsOwn) comes
  // bare: it replaces what into holds, and result stays empty.
  bool RunChosenBlock(Slot &chosen, GameValue &holder, GameValue &result, Slot *into = nullptr);
  // The form of the chosen code when RunBlock would run it in the calling context with
  // nothing to make first: its form current, the stack with room for the context it
  // stands for, the state's value pool in use. Null when the code takes the common road;
  // here is the count of the blocks of the state running here around it.
  const CompiledCode *ReadyHere(const Slot &chosen, int32_t &here) const;
  // ReadyHere for a text value's form.
  [[gnu::always_inline]] inline const CompiledCode *ReadyHereOf(const GameDataString &string, int32_t &here) const;
  // Whether a narrow form of three operations is one statement of one operand, which
  // operand then takes.
  [[gnu::always_inline]] static inline bool IsNarrowOperand(const CompiledCode &form, NarrowCodeOp &operand);
  // A form ready to run here whose one statement is one operand (a local variable, a
  // number or a constant, as in "then {_n} else {0}"): result takes the value its run
  // would give, which sets nothing else that outlives it (its reading positions are
  // given back, no error is pending, no debugger watches). False when the form is another
  // or the run would fail (the variable is missing): the run then takes place.
  // With into given, a number the operand holds replaces what into holds instead, bare.
  bool OperandBlock(const CompiledCode &form, GameValue &result, Slot *into = nullptr);
  // A literal block that "then" or "else" chose (code, a text the form holds) whose form,
  // ready to run here as ReadyHere finds it, is one narrow statement of one operand: what
  // RunChosenBlock does for it with into, at once (into takes the operand's value, a
  // number bare), answering true. False, with nothing done, for any other block or where
  // the block's run must take place (the variable is missing).
  [[gnu::noinline]] bool ChosenOperand(const GameData *code, Slot &into);
  // What BlockChecked does for such a form (a BlockLoop frame and its RunForm), without
  // the look-ups that found it; result takes the value.
  [[gnu::always_inline]] inline void RunHere(const CompiledCode &form, int32_t here, GameValue &result);
  // Whether Block takes the code to a scope and context of its own at once (its form runs
  // code, as a block that calls does), with the state's pool current.
  bool RunsOwn(const Slot &chosen) const
  {
    const GameData *data = chosen._data;
    if (chosen._kind == SlotNumber || !data || data->GetKind() != GameKindString) return false;
    const CompiledCode *form = static_cast<const GameDataString *>(data)->GetCompiled();
    return form && !form->IsInline() && ValuePool::Current() == &_state.GetValuePool();
  }

public:
  // RunCodeValueHere, but where the code's form runs and ends with a number, the number
  // is given bare in number (answering true) instead of made a value in result: a caller
  // that keeps it in an operand slot makes no value of it.
  [[gnu::always_inline]] static inline bool RunCodeBare(GameState &state, const GameValue &code, GameValue &result,
                                                        float &number);
  // A run of the code in a scope and context of its own, as CodeScope and RunCodeBare
  // make and end them (with `_this` declared first holding the argument when WithThis),
  // for a code whose form is made for what names mean now and a context slot the push
  // finds as the last pop left it: the fresh context's checks, its reading place kept
  // and given back, and its error cleared first are left out, since a context that
  // begins clean has nothing to keep or clear. Answers -1 with nothing done where that
  // does not hold, else what RunCodeBare answers. Without Bare the run makes its value
  // as RunCodeValueHere does and the answer is 0.
  // With Scopeless, a block of "then" or "else" whose form RunsWithoutScope, run where no
  // debugger watches from a calling scope that has no name and no leave flag set, leaves
  // its scope unmade until it makes a local variable (MakeLazyScope): its context's scope
  // is the calling one meanwhile, which its lookups, its calls and its leave flag meet as
  // they would meet an empty scope of its own between.
  template <bool WithThis, bool Bare = true, bool Scopeless = false>
  [[gnu::always_inline]] static inline int RunFrame(GameState &state, float argument, const GameValue &code,
                                                    GameValue &result, float &number);
  // The end of such a run's context after an error: what CodeScope::End does.
  [[gnu::noinline]] static void EndFailedFrame(GameState &state);

private:
  // "private" of one local name (the operation at ip - 1, of the name's index) that this
  // scope does not hold yet, followed by the statement "name = _x" (from ip + 3) where _x
  // is another local variable holding a number, as called code takes its argument (the
  // form found the statements so: CodeOpPrivateAssigned): where no debugger watches, what
  // the two statements do (the name declared here, its value the number) is done at once,
  // the variable made holding the number without the nil between; the context is left
  // where the assignment leaves it. False, with nothing done, where the statements would
  // do anything else.
  template <class Op>
  [[gnu::noinline]] bool DeclareAssigned(const Op *ops, int32_t ip, uint32_t nameIndex, uint64_t meaning);
  // For a run of called code in a frame whose new scope holds nothing yet, where the form
  // begins "private "_x"; _x = _this" (CodeOpPrivateAssigned reading `_this`) and goes on
  // after it: `_this` declared holding the argument, then what DeclareAssigned does for
  // those two statements, done before the run; RunPastArgument then runs the rest, as
  // the run would have gone on after them. False, with nothing done (`_this` not declared
  // either), where the run must take them.
  [[gnu::always_inline]] inline bool BeginPastArgument(float argument);
  // The operations of those two statements: the first statement, the name's mark, its
  // text, "private", the end; the assignment's statement, its begin, `_this`, its end.
  static constexpr int32_t PastMark = 1, PastStatement = 5, PastSource = 7, PastEnd = 8, PastNext = 9;
  void RunPastArgument(GameValue &result) { RunOps<true>(result, PastNext, PastStatement); }

  // Ends the run with the number the slot holds, given bare (_bare).
  void GiveNumber(Slot &slot)
  {
    _bareNumber = NumberOf(slot);
    _gaveNumber = true;
    DropNumber(slot);
  }

  // The value an assignment stores from the slot, which is left empty: a variable's value
  // or a constant, held elsewhere too, gets the private copy the assignment would make of
  // it (but an array, which is shared), made from the slot without taking a count first.
  GameValue AssignedValue(Slot &slot)
  {
    if ((slot._kind != SlotVariable && slot._kind != SlotConstant) || !slot._data || _e->_error || _e->_checking ||
        slot._data->GetType() == GameArray)
      return Take(slot);
    GameValue lent;
    lent._data.Adopt(slot._data);
    GameValue copy;
    copy.Duplicate(lent);
    EndLoan(lent);
    Drop(slot);
    return copy;
  }

  // Whether the statement list stops here: the text ends, or the leave flag of the
  // list's own scope is set (a block run in the calling context has none that can be).
  [[gnu::always_inline]] bool Ends(uint32_t argument) const
  {
    return (argument & CodeOpAtEnd) || (!_runsInline && _e->_local && _e->_local->GetLeave());
  }
  // Before an assignment of a block run in the calling context: a local variable that no
  // scope holds is made in the block's own scope, made now (it was empty until now, so
  // that every name read so far was found as it would have been through it). The same for
  // a block whose scope is left unmade (RunFrame's Scopeless).
  [[gnu::always_inline]] void KeepLocalsInBlock(const CodeName &name)
  {
    if ((!_runsInline || _blockScope) && !_lazyScope) return;
    if (name._key.Data()[0] != '_') return;
    if (_lazyScope) MakeLazyScope(&name);
    else MakeBlockScope(name);
  }
  // The scope a block run without one (RunFrame's Scopeless) would have had, made now
  // under the calling scope and made its context's: for the local variable of the name
  // when no scope holds it, or for the reader (no name) that the rest of the block is
  // handed to. The frame gives it back once its context has ended.
  [[gnu::noinline]] void MakeLazyScope(const CodeName *name)
  {
    if (name && _e->_local->Lookup(name->_key, name->_hash)) return;
    _lazyMade = _state.TakeScope(_e->_local);
    _e->_local = _lazyMade;
    _lazyScope = false;
  }
  // The rest of KeepLocalsInBlock, for a block run in the calling context.
  [[gnu::noinline]] void MakeBlockScope(const CodeName &name)
  {
    if (_e->_local->Lookup(name._key, name._hash)) return;
    _blockScope = ::new (static_cast<void *>(_blockScopeRoom)) GameVarSpace(_e->_local);
    _e->_local = _blockScope;
  }

  GameState &_state;
  const CompiledCode &_code;
  GameEvaluator *_e;
  const char *_text;
  Slot *_slots;
  GameEvaluator::Operand *_operands;
  // Slots that borrow a variable's value.
  int32_t _borrowed = 0;
  // The form's lists, found once per run.
  const RString *_names;
  const uint32_t *_hashes;
  const GameValue *_constants;
  // The sites of a loop's body (null for any other run).
  LoopSites *_sites = nullptr;
  // A block run in the calling context, and the scope it made for its locals.
  bool _runsInline = false;
  // Set while the elements of an array literal wait on the stack for "find"
  // (CodeOpArrayFind): a member, so that the run's own steps keep their registers.
  bool _looseFind = false;
  // Set by a caller that takes a number the run ends with as it is, not made a value
  // (RunCodeBare): the run then gives it in _bareNumber and sets _gaveNumber.
  bool _bare = false;
  bool _gaveNumber = false;
  float _bareNumber;
  // A block whose scope is left unmade until needed (RunFrame's Scopeless), and the
  // scope made for it then, taken from the state's.
  bool _lazyScope = false;
  GameVarSpace *_lazyMade = nullptr;
  // Made in the room when first needed, ended with the run.
  GameVarSpace *_blockScope = nullptr;
  alignas(GameVarSpace) unsigned char _blockScopeRoom[sizeof(GameVarSpace)];
  [[gnu::noinline]] void EndBlockScope() { _blockScope->~GameVarSpace(); }

  CodeName Name(uint32_t index) const { return {_names[index], _hashes[index]}; }
};

bool CodeRunner::CallBinary(const GameOperators &group, const BinaryOperatorEntry *entry, int32_t sp)
{
  bool call = entry && entry->_operator->GetFunction() == &CoreOperators::CallWith;
  if (call && IsNumber(_slots[sp - 2])) return CallWithNumber(sp);
  // The code of a call is lent even when a variable holds it: its run keeps what it reads
  // of it (the form, or the text the reader reads), so code that drops the variable meets
  // nothing gone.
  if (call && _slots[sp - 1]._kind == SlotVariable)
  {
    _slots[sp - 1]._kind = SlotConstant;
    --_borrowed;
  }
  KeepBorrowed(sp);
  GameValue &left = _operands[sp - 2]._value;
  GameValue &right = _operands[sp - 1]._value;
  // A constant is lent to the handler as it stands: the form or the state holds it for
  // the whole run, so it needs no count of its own.
  GameValue lentLeft, lentRight;
  bool lendLeft = _slots[sp - 2]._kind == SlotConstant;
  bool lendRight = _slots[sp - 1]._kind == SlotConstant;
  if (lendLeft) Lend(lentLeft, _slots[sp - 2]);
  else left = Take(_slots[sp - 2]);
  if (lendRight) Lend(lentRight, _slots[sp - 1]);
  else right = Take(_slots[sp - 1]);
  const GameValue &leftValue = lendLeft ? lentLeft : left;
  const GameValue &rightValue = lendRight ? lentRight : right;
  GameValue result;
  if (!entry) result = _state.CallBinary(group, leftValue, rightValue);
  else if (call && !lendLeft)
    // A call's argument goes over to the called code's `_this` instead of being copied
    // there and dropped here.
    result = RunCall(&_state, std::move(left), rightValue);
  else result = entry->_operator->GetFunction()(&_state, leftValue, rightValue);
  EndLoan(lentLeft);
  EndLoan(lentRight);
  if (_e->_error)
  {
    // As the reader leaves them: dropped with the operand stack.
    left.Free();
    right.Free();
    return false;
  }
  PutOwned(_slots[sp - 2], std::move(result));
  left.Free();
  right.Free();
  return true;
}

bool CodeRunner::CallWithNumber(int32_t sp)
{
  // As CallBinary takes a call: the code is lent, even from a variable, and what the
  // slots below borrow is held while it runs. The number is read before anything runs.
  Slot &code = _slots[sp - 1];
  if (code._kind != SlotVariable && code._kind != SlotConstant) [[unlikely]]
    return CallWithNumberHeld(sp);
  if (code._kind == SlotVariable) --_borrowed;
  GameValue lent;
  Lend(lent, code);
  Slot &argument = _slots[sp - 2];
  float number = NumberOf(argument);
  DropNumber(argument);
  float bareNumber;
  // Such a run changes no variable: what the slots below borrow stays as it is.
  if (CallNumeric(lent, number, bareNumber))
  {
    EndLoan(lent);
    PutNumber(_slots[sp - 2], bareNumber);
    return true;
  }
  KeepBorrowed(sp);
  GameValue result;
  int ran = RunFrame<true>(_state, number, lent, result, bareNumber);
  bool bare = ran >= 0 ? ran > 0 : CallFreshBare(_state, number, lent, result, bareNumber);
  EndLoan(lent);
  if (_e->_error) return false;
  if (bare) PutNumber(_slots[sp - 2], bareNumber);
  else PutOwned(_slots[sp - 2], std::move(result));
  return true;
}

inline bool CodeRunner::CallNumeric(const GameValue &code, float argument, float &value)
{
  const GameData *data = code.GetData();
  if (!data || data->GetKind() != GameKindString) return false;
  const GameDataString &string = *static_cast<const GameDataString *>(data);
  const CompiledCode *form = FormMadeFor(string, _state._meaning);
  if (!form || !form->GetNumeric()) return false;
  // What RunFrame asks before its push, and no debugger to tell of the statements.
  const GameVarSpace *caller = _e->_local;
  if (!_state._compiledCode || _state._debugger || _state._refusedContexts > 0 || !caller) return false;
  // The contexts a run of the forms may push from here on; blocks running here count as
  // pushed.
  const int32_t here = GBlocksHere.state == &_state ? GBlocksHere.count : 0;
  const int32_t contextsFree = GameState::MaxContexts - 1 - _state._top - here;
  return RunNumeric(_state, *form->GetNumeric(), *caller, contextsFree, argument, value);
}

bool CodeRunner::CallWithNumberHeld(int32_t sp)
{
  // A code the run made: its entry of the reader's operand stack holds it while it runs,
  // and the call lends it from there as from the form.
  GameValue &right = _operands[sp - 1]._value;
  right = Take(_slots[sp - 1]);
  _slots[sp - 1] = Slot{right.GetData(), 0, SlotConstant};
  const bool done = CallWithNumber(sp);
  right.Free();
  return done;
}

bool CodeRunner::CallUnary(const GameFunctions &group, const UnaryOperatorEntry *entry, int32_t sp)
{
  KeepBorrowed(sp);
  GameValue &argument = _operands[sp - 1]._value;
  GameValue lent;
  bool lend = _slots[sp - 1]._kind == SlotConstant;
  if (lend) Lend(lent, _slots[sp - 1]);
  else argument = Take(_slots[sp - 1]);
  const GameValue &value = lend ? lent : argument;
  GameValue result = entry ? entry->_operator->GetFunction()(&_state, value) : _state.CallUnary(group, value);
  EndLoan(lent);
  if (_e->_error)
  {
    argument.Free();
    return false;
  }
  PutOwned(_slots[sp - 2], std::move(result));
  argument.Free();
  return true;
}

bool CodeRunner::CallLent(const BinaryOperatorEntry &entry, int32_t sp)
{
  Slot &leftSlot = _slots[sp - 2];
  Slot &rightSlot = _slots[sp - 1];
  GameValue left, right;
  LendInPlace(leftSlot, left);
  LendInPlace(rightSlot, right);
  GameValue result = entry._operator->GetFunction()(&_state, left, right);
  EndLoan(left);
  EndLoan(right);
  if (_e->_error) return false;
  Drop(leftSlot);
  Drop(rightSlot);
  PutOwned(leftSlot, std::move(result));
  return true;
}

bool CodeRunner::CallLent(const UnaryOperatorEntry &entry, int32_t sp)
{
  Slot &argumentSlot = _slots[sp - 1];
  GameValue argument;
  LendInPlace(argumentSlot, argument);
  GameValue result = entry._operator->GetFunction()(&_state, argument);
  EndLoan(argument);
  if (_e->_error) return false;
  Drop(argumentSlot);
  PutOwned(_slots[sp - 2], std::move(result));
  return true;
}

inline int CodeRunner::NumberResult(int32_t core, const Slot &left, const Slot &right, Slot &result)
{
  switch (core)
  {
  case InlineAdd: result._number = NumberOf(left) + NumberOf(right); return 1;
  case InlineSubtract: result._number = NumberOf(left) - NumberOf(right); return 1;
  case InlineMultiply: result._number = NumberOf(left) * NumberOf(right); return 1;
  case InlineDivide:
  case InlineModulo:
  {
    float divisor = NumberOf(right);
    if (divisor == 0)
    {
      _state.SetError(EvalDivZero);
      return -1;
    }
    result._number = core == InlineDivide ? NumberOf(left) / divisor : Remainder(NumberOf(left), divisor);
    return 1;
  }
  case InlineLess: result = {(NumberOf(left) < NumberOf(right) ? _state._true : _state._false).GetData(), 0, SlotConstant}; return 1;
  case InlineGreater: result = {(NumberOf(left) > NumberOf(right) ? _state._true : _state._false).GetData(), 0, SlotConstant}; return 1;
  case InlineLessOrEqual: result = {(NumberOf(left) <= NumberOf(right) ? _state._true : _state._false).GetData(), 0, SlotConstant}; return 1;
  case InlineGreaterOrEqual: result = {(NumberOf(left) >= NumberOf(right) ? _state._true : _state._false).GetData(), 0, SlotConstant}; return 1;
  case InlineEqual: result = {(NumberOf(left) == NumberOf(right) ? _state._true : _state._false).GetData(), 0, SlotConstant}; return 1;
  case InlineNotEqual: result = {(NumberOf(left) != NumberOf(right) ? _state._true : _state._false).GetData(), 0, SlotConstant}; return 1;
  default: return 0;
  }
}

bool CodeRunner::ApplyBinary(const GameOperators &group, int32_t sp)
{
  Slot &left = _slots[sp - 2];
  Slot &right = _slots[sp - 1];
  GameKind lk = KindOf(left);
  GameKind rk = KindOf(right);
  // Nil, empty values and other modules' kinds take the long way, which also reports the
  // type errors.
  if (lk < GameKindNothing || rk < GameKindNothing) return CallBinary(group, nullptr, sp);
  const GameDispatch &dispatch = group.Dispatch(lk, rk);
  if (dispatch._overload < 0) return CallBinary(group, nullptr, sp);
  Slot result{nullptr, 0, SlotNumber};
  if (int done = NumberResult(dispatch._core, left, right, result))
  {
    if (done < 0) return false;
  }
  else
    switch (dispatch._core)
    {
    case InlineAnd: result = {(TruthOf(left) && TruthOf(right) ? _state._true : _state._false).GetData(), 0, SlotConstant}; break;
    case InlineOr: result = {(TruthOf(left) || TruthOf(right) ? _state._true : _state._false).GetData(), 0, SlotConstant}; break;
    case InlineThenCode:
      if (TruthOf(left)) return ThenCode(sp);
      result = Slot{nullptr, 0, SlotOwned};
      break;
    case InlineStringEqual:
    case InlineStringNotEqual:
    {
      bool same = CompareNoCaseAscii(static_cast<const GameDataString *>(left._data)->Value().Data(),
                                     static_cast<const GameDataString *>(right._data)->Value().Data()) == 0;
      result = {(same == (dispatch._core == InlineStringEqual) ? _state._true : _state._false).GetData(), 0, SlotConstant};
      break;
    }
    case InlineSelect:
    {
      const GameArrayType &elements = static_cast<const GameDataArray *>(left._data)->GetArray();
      int64_t index = rk == GameKindBool ? (TruthOf(right) ? 1 : 0) : ArrayIndexOf(NumberOf(right));
      if (index < 0 || index > elements.Size())
      {
        _state.SetError(EvalDivZero);
        return false;
      }
      result = ElementOf(left, index == elements.Size() ? nullptr : elements[int32_t(index)].GetData());
      break;
    }
    default:
      if (dispatch._pure) return CallLent(group._overloads[dispatch._overload], sp);
      return CallBinary(group, &group._overloads[dispatch._overload], sp);
    }
  Drop(left);
  Drop(right);
  left = result;
  return true;
}

inline int CodeRunner::SelectNumber(const GameOperators &group, int32_t sp)
{
  const GameDispatch &dispatch = group.Dispatch(GameKindArray, GameKindScalar);
  if (dispatch._overload < 0 || dispatch._core != InlineSelect) return 0;
  Slot &left = _slots[sp - 2];
  Slot &right = _slots[sp - 1];
  const GameArrayType &elements = static_cast<const GameDataArray *>(left._data)->GetArray();
  int64_t index = ArrayIndexOf(NumberOf(right));
  if (index < 0 || index > elements.Size())
  {
    _state.SetError(EvalDivZero);
    return -1;
  }
  Slot result = ElementOf(left, index == elements.Size() ? nullptr : elements[int32_t(index)].GetData());
  DropNumber(right);
  Drop(left);
  left = result;
  return 1;
}

inline int CodeRunner::NumberBinary(const GameOperators &group, Slot &left, Slot &right)
{
  const GameDispatch &dispatch = group.Dispatch(GameKindScalar, GameKindScalar);
  if (dispatch._overload < 0) return 0;
  Slot result{nullptr, 0, SlotNumber};
  int done = NumberResult(dispatch._core, left, right, result);
  if (done <= 0) return done;
  DropNumber(left);
  DropNumber(right);
  left = result;
  return 1;
}

bool CodeRunner::ApplyUnary(const GameFunctions &group, int32_t sp)
{
  Slot &argument = _slots[sp - 1];
  GameKind kind = KindOf(argument);
  if (kind < GameKindNothing) return CallUnary(group, nullptr, sp);
  const GameDispatch &dispatch = group.Dispatch(kind);
  if (dispatch._overload < 0) return CallUnary(group, nullptr, sp);
  Slot result{nullptr, 0, SlotNumber};
  switch (dispatch._core)
  {
  case InlineNegate: result._number = -NumberOf(argument); break;
  case InlineFloor: result._number = std::floor(NumberOf(argument)); break;
  case InlineNot: result = {(TruthOf(argument) ? _state._false : _state._true).GetData(), 0, SlotConstant}; break;
  case InlineIf: result = {(TruthOf(argument) ? _state._ifTrue : _state._ifFalse).GetData(), 0, SlotConstant}; break;
  default:
  {
    // private keeps nothing it is given and drops no value (it only adds nil variables to
    // the current scope), so its names are lent like a pure handler's operand; one local
    // name declared in a scope there is goes to the declaration itself, as the handler
    // would send it.
    const UnaryOperatorEntry &entry = group._overloads[dispatch._overload];
    if (entry._operator->GetFunction() == &CoreOperators::Private)
    {
      if (kind != GameKindString || !_e->_local) return CallLent(entry, sp);
      const RString &name = static_cast<const GameDataString *>(argument._data)->Value();
      if (name.Data()[0] != '_') return CallLent(entry, sp);
      _state.VarDeclare(name);
      if (_e->_error) return false;
      // It gives nothing.
      result = Slot{nullptr, 0, SlotOwned};
      break;
    }
    if (dispatch._pure) return CallLent(entry, sp);
    return CallUnary(group, &entry, sp);
  }
  }
  Drop(argument);
  _slots[sp - 2] = result;
  return true;
}

GameVariable *CodeRunner::AssignedVariable(const CodeName &name)
{
  GameVarSpace *scope = &_state;
  if (name._key.Data()[0] == '_')
  {
    scope = _e->_local;
    if (!scope) return nullptr;
  }
  return scope->Lookup(name._key, name._hash);
}

inline bool CodeRunner::AssignSame(GameVariable &found, const CodeName &name, Slot &slot)
{
  if (!slot._data || found._value.GetData() != slot._data || slot._data->GetRefCount() != 1) return false;
  Drop(slot);
  found._readOnly = false;
  if (IScriptDebugger *debugger = _state._debugger) debugger->OnAssignment(&_state, name._key, found._value, false);
  return true;
}

inline bool CodeRunner::AssignHeldNumber(GameVariable &variable, const CodeName &name, Slot &slot)
{
  if ((slot._kind != SlotVariable && slot._kind != SlotConstant) || !slot._data ||
      slot._data->GetKind() != GameKindScalar || _e->_error || _e->_checking)
    return false;
  GameVariable *found = &variable;
  float number = NumberOf(slot);
  GameData *data = found->_value.GetData();
  if (data && data->GetKind() == GameKindScalar && data->GetRefCount() == 1)
    static_cast<GameDataScalar *>(data)->Reset(number);
  else if (_e->_local && _e->_local->GetVariables().HasSpareNumber())
    // The number a declaration put aside in this scope (the same scope's last use kept
    // it), rather than a new one.
    found->_value = _e->_local->GetVariables().TakeSpareNumber(number);
  else
    found->_value = GameValue(number);
  // The slot only borrowed the number: dropped without Drop's count.
  if (slot._kind == SlotVariable) --_borrowed;
  slot = Slot{nullptr, 0, SlotOwned};
  found->_readOnly = false;
  if (IScriptDebugger *debugger = _state._debugger)
  {
    // The value told stays here, since the debugger may change the scope's variables.
    GameValue told = found->_value;
    debugger->OnAssignment(&_state, name._key, told, false);
  }
  return true;
}

inline bool CodeRunner::AssignHeldText(GameVariable &found, Slot &slot)
{
  if (!slot._data || _state._debugger || _e->_error || _e->_checking || !CopyTextInPlace(found, slot._data))
    return false;
  // Held elsewhere: the slot's hold (borrowed, or the form's constant) ends without a
  // release.
  if (slot._kind == SlotVariable) --_borrowed;
  slot = Slot{nullptr, 0, SlotOwned};
  return true;
}

bool CodeRunner::AssignHeld(const CodeName &name, Slot &slot)
{
  GameVariable *found = AssignedVariable(name);
  if (!found) return false;
  return (slot._kind == SlotVariable && AssignSame(*found, name, slot)) || AssignHeldNumber(*found, name, slot) ||
         AssignHeldText(*found, slot);
}

bool CodeRunner::AssignOwned(const CodeName &name, Slot &slot)
{
  if (!slot._data || _state._debugger || _e->_error || _e->_checking) return false;
  GameVariable *found = AssignedVariable(name);
  if (!found) return false;
  // A text someone else holds too: the copy goes into the variable's own text.
  if (slot._data->GetRefCount() > 1 && CopyTextInPlace(*found, slot._data))
  {
    Drop(slot);
    return true;
  }
  GameValue value = Take(slot);
  if (value.GetData()->GetRefCount() > 1 && value.GetType() != GameArray)
  {
    GameValue copy;
    copy.Duplicate(value);
    value = std::move(copy);
  }
  found->_value = std::move(value);
  found->_readOnly = false;
  return true;
}

bool CodeRunner::AssignInPlace(const CodeName &name, float number)
{
  GameVariable *found = AssignedVariable(name);
  return found && ResetNumber(*found, name, number);
}

bool CodeRunner::ResetNumber(GameVariable &found, const CodeName &name, float number)
{
  GameData *data = found._value.GetData();
  if (!data || data->GetKind() != GameKindScalar || data->GetRefCount() != 1) return false;
  static_cast<GameDataScalar *>(data)->Reset(number);
  found._readOnly = false;
  if (IScriptDebugger *debugger = _state._debugger) debugger->OnAssignment(&_state, name._key, found._value, false);
  return true;
}

bool CodeRunner::AppendInPlace(const GameOperators &plus, const CodeOp &assignOp, int32_t sp)
{
  // The whole expression of the assignment is the sum of two texts.
  if (sp != 2 || assignOp.Code() != CodeOpAssignEnd || (assignOp.Argument() & 2)) return false;
  Slot &left = _slots[0];
  Slot &right = _slots[1];
  if (KindOf(left) != GameKindString || KindOf(right) != GameKindString || left._data == right._data) return false;
  if (plus.Dispatch(GameKindString, GameKindString)._core != InlineStringAdd) return false;
  // The variable assigned holds the left text, and nothing else does but the operand.
  const CodeName name = Name(assignOp.Argument() >> 2);
  if (name._key.Data()[0] != '_' || !_e->_local) return false;
  const GameVariable *found = _e->_local->Lookup(name._key, name._hash);
  if (!found || found->_value.GetData() != left._data) return false;
  if (left._kind == SlotConstant || left._data->GetRefCount() != (left._kind == SlotOwned ? 2 : 1)) return false;
  const RString &tail = static_cast<const GameDataString *>(right._data)->Value();
  // Past the longest text the handler reports the error.
  if (!static_cast<GameDataString *>(left._data)->AppendInPlace(tail.Data(), tail.GetLength(), MaxStringLength))
    return false;
  Drop(right);
  return true;
}

int CodeRunner::ThenElse(const GameOperators &elseGroup, const CodeOp &thenOp, int32_t sp)
{
  if (sp < 3 || thenOp.Code() != CodeOpBinary || thenOp.WordStart()) return 0;
  Slot &condition = _slots[sp - 3];
  if (KindOf(condition) != GameKindIf || KindOf(_slots[sp - 2]) != GameKindString ||
      KindOf(_slots[sp - 1]) != GameKindString)
    return 0;
  if (elseGroup.Dispatch(GameKindString, GameKindString)._core != InlineElse) return 0;
  if (_state.OperatorsById(int32_t(thenOp.Argument())).Dispatch(GameKindIf, GameKindArray)._core != InlineThenElse)
    return 0;
  // Both codes are texts, as "then" checks of the pair; the chosen one runs while the
  // operands stay held, as they do on the reader's operand stack.
  KeepBorrowed(sp);
  At(thenOp);
  Slot &chosen = _slots[TruthOf(condition) ? sp - 2 : sp - 1];
  GameValue result;
  if (!RunChosenBlock(chosen, _operands[sp - 2]._value, result)) return -1;
  Drop(condition);
  PutOwned(condition, std::move(result));
  Drop(_slots[sp - 2]);
  Drop(_slots[sp - 1]);
  return 1;
}

bool CodeRunner::OperandBlock(const CompiledCode &form, GameValue &result, Slot *into)
{
  // A narrow form's three operations are read in place, without their wide forms.
  CodeOp operand;
  if (form.IsNarrow() && form.GetOpCount() == 3)
  {
    NarrowCodeOp narrow;
    if (!IsNarrowOperand(form, narrow)) return false;
    operand = narrow.Wide();
  }
  else operand = OneOperandOf(form);
  switch (operand.Code())
  {
  case CodeOpNumber:
    if (into)
    {
      Drop(*into);
      PutNumber(*into, float(operand.Argument()));
      return true;
    }
    result = GameValue(float(operand.Argument()));
    return true;
  case CodeOpConstant: result = GameValue(form.GetConstant(operand.Argument()).GetData()); return true;
  case CodeOpLocal:
  {
    // Read from the calling scope, as the block's run reads it (the block has no variable
    // of its own); a name no scope holds is the run's error to set.
    const CodeName name = form.GetName(operand.Argument());
    const GameVariable *found = _e->_local->LookupQuick(name._key, name._hash);
    if (!found) return false;
    const GameData *data = found->_value.GetData();
    if (into && data && data->GetKind() == GameKindScalar)
    {
      Drop(*into);
      PutNumber(*into, static_cast<const GameDataScalar *>(data)->Value());
      return true;
    }
    result = GameValue(found->_value.GetData());
    return true;
  }
  default: return false;
  }
}

bool CodeRunner::ChosenOperand(const GameData *code, Slot &into)
{
  const GameDataString &string = *static_cast<const GameDataString *>(code);
  int32_t here;
  const CompiledCode *form = ReadyHereOf(string, here);
  NarrowCodeOp operand;
  if (!form || form->GetOpCount() != 3 || !form->IsNarrow() || !IsNarrowOperand(*form, operand)) return false;
  const GameEvaluator *e = _e;
  // What OperandBlock gives with into.
  switch (operand.Code())
  {
  case CodeOpNumber:
    Drop(into);
    PutNumber(into, float(operand.Argument()));
    return true;
  case CodeOpConstant:
  {
    GameValue value(form->GetConstant(operand.Argument()).GetData());
    Drop(into);
    PutOwned(into, std::move(value));
    return true;
  }
  case CodeOpLocal:
  {
    const CodeName name = form->GetName(operand.Argument());
    const GameVariable *found = e->_local->LookupQuick(name._key, name._hash);
    if (!found) return false;
    GameData *data = found->_value.GetData();
    if (data && data->GetKind() == GameKindScalar)
    {
      const float number = static_cast<const GameDataScalar *>(data)->Value();
      Drop(into);
      PutNumber(into, number);
      return true;
    }
    GameValue value(data);
    Drop(into);
    PutOwned(into, std::move(value));
    return true;
  }
  default: return false;
  }
}

bool CodeRunner::RunChosenBlock(Slot &chosen, GameValue &holder, GameValue &result, Slot *into)
{
  int32_t here;
  if (const CompiledCode *form = ReadyHere(chosen, here))
  {
    if (form->GetOpCount() == 3 && OperandBlock(*form, result, into)) return true;
    // A literal block needs no handle: the form it belongs to holds it. Any other is held
    // as on the common road, since the block may drop the variable that holds it.
    const bool held = chosen._kind != SlotConstant;
    if (held) holder = Take(chosen);
    RunHere(*form, here, result);
    if (held) holder.Free();
    return !_e->_error;
  }
  if (chosen._kind == SlotConstant)
  {
    // A literal block: the form holds it until its outermost run ends, so it runs lent,
    // without a count of its own.
    GameValue code;
    LendInPlace(chosen, code);
    if (!into || !RunsOwn(chosen)) result = Block(_state, code, nullptr);
    else
    {
      // What Block does for it, its scope, context and run in line, with a number the
      // code ends with given bare.
      float number;
      bool bare;
      if (int ran = RunFrame<false, true, true>(_state, 0, code, result, number); ran >= 0) bare = ran > 0;
      else
      {
        CodeScope block(&_state);
        bare = block.Entered() && RunCodeBare(_state, code, result, number);
      }
      if (bare)
      {
        Drop(*into);
        PutNumber(*into, number);
      }
    }
    EndLoan(code);
  }
  else
  {
    holder = Take(chosen);
    result = Block(_state, holder, nullptr);
    holder.Free();
  }
  return !_e->_error;
}

bool CodeRunner::ThenCode(int32_t sp)
{
  KeepBorrowed(sp);
  Slot &condition = _slots[sp - 2];
  Slot &chosen = _slots[sp - 1];
  GameValue result;
  if (!RunChosenBlock(chosen, _operands[sp - 1]._value, result)) return false;
  Drop(condition);
  Drop(chosen);
  PutOwned(condition, std::move(result));
  return true;
}

int CodeRunner::SetPair(const CodeOp &setOp, int32_t sp)
{
  if (sp < 3 || setOp.Code() != CodeOpBinary) return 0;
  Slot &array = _slots[sp - 3];
  if (KindOf(array) != GameKindArray ||
      _state.OperatorsById(int32_t(setOp.Argument())).Dispatch(GameKindArray, GameKindArray)._core != InlineSet)
    return 0;
  At(setOp);
  // What the pair's elements answer: a number not made a value yet is a SCALAR.
  // A number value answers without the calls through its kind's table.
  const Slot &index = _slots[sp - 2];
  GameType indexType = GameScalar;
  float number = 0;
  if (index._kind == SlotNumber) number = index._number;
  else if (!index._data) indexType = GameAny;
  else if (index._data->GetKind() == GameKindScalar) number = static_cast<const GameDataScalar *>(index._data)->Value();
  else if ((indexType = index._data->GetType()) == GameScalar)
    number = index._data->GetScalar();
  // The store calls nothing that runs code, but the element it replaces may be the last
  // hold on a value an operand below borrows (an element of it, read by "select").
  KeepBorrowedBelow(sp - 3);
  if (_slots[sp - 1]._kind == SlotNumber && indexType == GameScalar && StoreNumberInPlace(sp, number)) return 1;
  CoreOperators::SetElement(&_state, *array._data, indexType, number, Take(_slots[sp - 1]));
  if (_e->_error) return -1;
  Drop(_slots[sp - 2]);
  Drop(array);
  return 1;
}

inline CodeOp CodeRunner::OneOperandOf(const CompiledCode &form)
{
  if (form.GetOpCount() != 3) return CodeOp{CodeOpCount, 0};
  const void *ops = form.GetOps();
  const bool narrow = form.IsNarrow();
  const CodeOp statement = CompiledCode::OpAt(ops, narrow, 0);
  const CodeOp operand = CompiledCode::OpAt(ops, narrow, 1);
  const CodeOp end = CompiledCode::OpAt(ops, narrow, 2);
  if (statement.Code() != CodeOpStatement || statement.Argument() != CodeStatementExpression ||
      end.Code() != CodeOpExpressionEnd || !(end.Argument() & CodeOpAtEnd))
    return CodeOp{CodeOpCount, 0};
  return operand;
}

bool CodeRunner::FindAmong(CodeOp findOp, int32_t first, int32_t sp)
{
  Slot &sought = _slots[sp - 1];
  GameKind kind = KindOf(sought);
  // Nil, empty values and other modules' kinds take the long way, as ApplyBinary sends
  // them.
  if (kind < GameKindNothing) return false;
  if (!_state.OperatorsById(int32_t(findOp.Argument())).DispatchesTo(GameKindArray, kind, &CoreOperators::Find))
    return false;
  GameValue value;
  LendInPlace(sought, value);
  int32_t found = -1;
  if (kind == GameKindString)
  {
    // Two texts compare as SameElement compares them (as RString's equality: the same
    // text, or the same characters, told apart at the first one mostly); anything else
    // asks it.
    const RString &soughtText = static_cast<const GameDataString *>(value.GetData())->Value();
    const CompactBuffer *soughtBlock = soughtText.GetRef();
    const char *b = soughtText.Data();
    for (int32_t i = first; i < sp - 1; ++i)
    {
      Slot &element = _slots[i];
      const GameData *data = element._data;
      if (element._kind != SlotNumber && data && data->GetKind() == GameKindString)
      {
        const RString &text = static_cast<const GameDataString *>(data)->Value();
        const char *a = text.Data();
        if (text.GetRef() == soughtBlock || (a[0] == b[0] && (a[0] == 0 || std::strcmp(a + 1, b + 1) == 0)))
        {
          found = i - first;
          break;
        }
        continue;
      }
      GameValue item;
      LendInPlace(element, item);
      bool same = CoreOperators::SameElement(item, value);
      EndLoan(item);
      if (same)
      {
        found = i - first;
        break;
      }
    }
  }
  else
    for (int32_t i = first; i < sp - 1 && found < 0; ++i)
    {
      GameValue item;
      LendInPlace(_slots[i], item);
      if (CoreOperators::SameElement(item, value)) found = i - first;
      EndLoan(item);
    }
  EndLoan(value);
  // The operands let go of what they hold; the slots above the index's are left as they
  // are, above the stack's top.
  for (int32_t i = first; i < sp; ++i)
  {
    const Slot &slot = _slots[i];
    if (slot._kind == SlotOwned)
    {
      if (slot._data) slot._data->Release();
    }
    else if (slot._kind == SlotVariable)
      --_borrowed;
  }
  PutNumber(_slots[first], float(found));
  return true;
}

template <class Op> bool CodeRunner::ElementStep(const GameVarSpace &local, const Op *steps, int32_t sp)
{
  const GameVariable *arrayVariable = FindLocal(local, steps[0].Argument());
  if (!arrayVariable) return false;
  const GameVariable *indexVariable = FindLocal(local, steps[1].Argument());
  if (!indexVariable) return false;
  GameData *arrayData = arrayVariable->_value.GetData();
  const GameData *indexData = indexVariable->_value.GetData();
  if (!arrayData || arrayData->GetKind() != GameKindArray || !indexData || indexData->GetKind() != GameKindScalar)
    return false;
  // The select, as SelectNumber takes it: an index past the end gives no number to step.
  const GameDispatch &select =
      _state.OperatorsById(int32_t(steps[4].Argument())).Dispatch(GameKindArray, GameKindScalar);
  if (select._overload < 0 || select._core != InlineSelect) return false;
  GameDataArray &array = *static_cast<GameDataArray *>(arrayData);
  GameArrayType &elements = array.GetArray();
  const float index = static_cast<const GameDataScalar *>(indexData)->Value();
  const int64_t at = ArrayIndexOf(index);
  if (at < 0 || at >= elements.Size()) return false;
  GameData *element = elements[int32_t(at)].GetData();
  if (!element || element->GetKind() != GameKindScalar) return false;
  // The literal's step, then the pair's store as SetPair and StoreNumberInPlace take it.
  const float b = float(steps[5].Argument());
  const float a = static_cast<const GameDataScalar *>(element)->Value();
  const float number = steps[5].Code() == CodeOpNumberAdd ? a + b : a - b;
  if (_state.OperatorsById(int32_t(steps[8].Argument())).Dispatch(GameKindArray, GameKindArray)._core != InlineSet ||
      array.IsReadOnly())
    return false;
  // The store keeps what the operands below borrow first; the steps one by one would come
  // to it with nothing else changed, and store as a new value where the element is held
  // elsewhere then.
  KeepBorrowedBelow(sp);
  if (element->GetRefCount() != 1) return false;
  At(steps[8]);
  static_cast<GameDataScalar *>(element)->Reset(number);
  // The set gives nothing.
  _slots[sp] = Slot{nullptr, 0, SlotOwned};
  return true;
}

template <class Op> int32_t CodeRunner::FindConstant(const Op *first, int32_t sp)
{
  int32_t count = 1;
  while (first[count].Code() == CodeOpConstant) ++count;
  // Where the elements would fill the stack, the steps meet its bound.
  if (sp + count >= GameEvaluator::MaxOperands) return 0;
  const Op soughtOp = first[count + 1];
  const GameData *sought;
  if (soughtOp.Code() == CodeOpConstant) sought = _constants[soughtOp.Argument()].GetData();
  else
  {
    const GameVarSpace *local = _e->_local;
    if (!local) return 0;
    const GameVariable *variable = FindLocal(*local, soughtOp.Argument());
    if (!variable) return 0;
    sought = variable->_value.GetData();
  }
  const Op findOp = first[count + 2];
  if (!sought || sought->GetKind() != GameKindString ||
      !_state.OperatorsById(int32_t(findOp.Argument())).DispatchesTo(GameKindArray, GameKindString, &CoreOperators::Find))
    return 0;
  // As FindAmong compares a text with the elements.
  const RString &soughtText = static_cast<const GameDataString *>(sought)->Value();
  const CompactBuffer *soughtBlock = soughtText.GetRef();
  const char *b = soughtText.Data();
  int32_t found = -1;
  for (int32_t i = 0; i < count && found < 0; ++i)
  {
    const GameValue &element = _constants[first[i].Argument()];
    const GameData *data = element.GetData();
    if (data && data->GetKind() == GameKindString)
    {
      const RString &text = static_cast<const GameDataString *>(data)->Value();
      const char *a = text.Data();
      if (text.GetRef() == soughtBlock || (a[0] == b[0] && (a[0] == 0 || std::strcmp(a + 1, b + 1) == 0))) found = i;
      continue;
    }
    GameValue value;
    value._data.Adopt(const_cast<GameData *>(sought));
    if (CoreOperators::SameElement(element, value)) found = i;
    EndLoan(value);
  }
  At(findOp);
  PutNumber(_slots[sp], float(found));
  return count + 2;
}

int CodeRunner::SwitchDo(CodeOp switchOp, CodeOp blockOp, CodeOp doOp, int32_t sp)
{
  Slot &value = _slots[sp - 1];
  GameKind kind = KindOf(value);
  if (kind != GameKindScalar && kind != GameKindString && kind != GameKindBool) return 0;
  if (!_state.FunctionsById(int32_t(switchOp.Argument())).DispatchesTo(kind, &CoreOperators::Switch)) return 0;
  const GameValue &block = _constants[blockOp.Argument()];
  if (!_state.OperatorsById(int32_t(doOp.Argument()))
           .DispatchesTo(GameKindSwitch, block.GetData()->GetKind(), &CoreOperators::SwitchDo))
    return 0;
  const GameValue *chosen = nullptr;
  bool found;
  if (value._kind == SlotNumber) found = CoreOperators::ChooseSwitchCode(&_state, nullptr, value._number, block, chosen);
  else
  {
    GameValue switched;
    LendInPlace(value, switched);
    found = CoreOperators::ChooseSwitchCode(&_state, &switched, 0, block, chosen);
    EndLoan(switched);
  }
  if (!found) return 0;
  // Where "do" runs it: its operands held, the code held apart from the form it came
  // from, as the switch would hold it.
  At(doOp);
  KeepBorrowed(sp);
  int32_t here;
  // A block of one literal run in the calling context gives the literal and changes
  // nothing: its statement clears no error (there is none) and tells no debugger. Asked
  // of the code where the block's form holds it, since nothing runs meanwhile. The
  // literal takes the switch's place at once: a constant with a count of its own (the
  // block's form may go before the statement ends), a whole number bare.
  const Slot held{chosen ? chosen->GetData() : nullptr, 0, SlotConstant};
  const CompiledCode *form = ReadyHere(held, here);
  const CodeOp operand = form ? OneOperandOf(*form) : CodeOp{CodeOpCount, 0};
  if (operand.Code() == CodeOpConstant)
  {
    GameData *literal = form->GetConstant(operand.Argument()).GetData();
    if (literal) literal->AddRef();
    Drop(value);
    Drop(_slots[sp - 2]);
    _slots[sp - 2] = Slot{literal, 0, SlotOwned};
    return 1;
  }
  if (operand.Code() == CodeOpNumber)
  {
    Drop(value);
    Drop(_slots[sp - 2]);
    PutNumber(_slots[sp - 2], float(operand.Argument()));
    return 1;
  }
  GameValue result;
  {
    Slot code{nullptr, 0, SlotOwned};
    if (held._data)
    {
      code._data = held._data;
      code._data->AddRef();
    }
    const bool ran = RunChosenBlock(code, _operands[sp - 1]._value, result);
    // The roads that run the code take it; the one that reads a block of one operand
    // at once leaves it held here.
    Drop(code);
    if (!ran) return -1;
  }
  Drop(value);
  Drop(_slots[sp - 2]);
  PutOwned(_slots[sp - 2], std::move(result));
  return 1;
}

int CodeRunner::TryCatch(CodeOp handlerOp, CodeOp catchOp, CodeOp tryOp, int32_t sp)
{
  Slot &code = _slots[sp - 1];
  if (KindOf(code) != GameKindString) return 0;
  if (!_state.FunctionsById(int32_t(tryOp.Argument())).DispatchesTo(GameKindString, &CoreOperators::Try)) return 0;
  const GameValue &handler = _constants[handlerOp.Argument()];
  if (!_state.OperatorsById(int32_t(catchOp.Argument()))
           .DispatchesTo(GameKindException, handler.GetData()->GetKind(), &CoreOperators::Catch))
    return 0;
  // Where "catch" runs them: the operands held, the code by the reader's entry of it as
  // the try value would hold it.
  At(catchOp);
  KeepBorrowed(sp);
  // A literal code is lent: the form it belongs to holds it for the whole run.
  GameValue &held = _operands[sp - 1]._value;
  GameValue lent;
  const bool lend = code._kind == SlotConstant;
  if (lend) Lend(lent, code);
  else held = Take(code);
  GameValue result = RunTry(lend ? lent : held, handler);
  EndLoan(lent);
  held.Free();
  if (_e->_error) return -1;
  Drop(_slots[sp - 2]);
  PutOwned(_slots[sp - 2], std::move(result));
  return 1;
}

GameValue CodeRunner::RunTry(const GameValue &code, const GameValue &handler)
{
  // The try value that "try" would make, caught at once in the scope it was made in:
  // nothing but the pending try holds it, and only while the code runs, so it lives here.
  // Only a raise reads it (its scope, flag and value); its code is held by the caller.
  GameDataException tryBlock{GameDataException::OffHeap{}};
  GameVarSpace *scope = _e->_local;
  tryBlock._scopeId = scope ? scope->GetId() : 0;
  {
    // The previous pending try comes back however the code's run ends.
    Ref<GameDataException> previous = _state.SetPendingTry(&tryBlock);
    GameValue result;
    // RunCode, from a run: its code in a scope and context of its own, the lean frame
    // where it holds.
    float unused;
    if (ValuePool::Current() != &_state.GetValuePool() ||
        RunFrame<false, false>(_state, 0, code, result, unused) < 0) [[unlikely]]
    {
      CodeScope run(&_state);
      if (run.Entered())
      {
        std::optional<ValuePool::Use> use;
        if (ValuePool::Current() != &_state.GetValuePool()) [[unlikely]]
          use.emplace(_state.GetValuePool());
        result = _state.RunCodeValueHere(code);
      }
    }
    if (!tryBlock._raised)
    {
      _state.SetPendingTry(previous.GetRef());
      return result;
    }
    result.Free();
    _state.SetPendingTry(previous.GetRef());
  }
  return CoreOperators::RunCatchHandler(&_state, tryBlock, handler);
}

bool CodeRunner::StoreNumberInPlace(int32_t sp, float index)
{
  // An array (SetPair has seen its kind): asked without the calls through its kind's table.
  Slot &array = _slots[sp - 3];
  GameDataArray &data = *static_cast<GameDataArray *>(array._data);
  if (data.IsReadOnly()) return false;
  GameArrayType &elements = data.GetArray();
  int64_t at = ArrayIndexOf(index);
  GameData *element = at >= 0 && at < elements.Size() ? elements[int32_t(at)].GetData() : nullptr;
  if (!element || element->GetKind() != GameKindScalar || element->GetRefCount() != 1) return false;
  static_cast<GameDataScalar *>(element)->Reset(_slots[sp - 1]._number);
  Drop(_slots[sp - 1]);
  Drop(_slots[sp - 2]);
  Drop(array);
  return true;
}

template <class Op>
bool CodeRunner::DeclareAssigned(const Op *ops, int32_t ip, uint32_t nameIndex, uint64_t meaning)
{
  // The statements read so (CodeOpPrivateAssigned); the list goes on after the first unless
  // its scope is left.
  if (_state._debugger || _state._meaning != meaning || Ends(0)) return false;
  const Op statement = ops[ip + 3], source = ops[ip + 5], end = ops[ip + 6];
  GameEvaluator *e = _e;
  const CodeName name = Name(nameIndex);
  // The assignment's own checks: a read-only global of the name, an error pending.
  if (e->_checking || e->_error != EvalOK || e->_errorShown || !e->_errorText.IsEmpty()) return false;
  if (static_cast<const GameVarSpace &>(_state).GetVariables().MayHold(name._hash))
    if (const GameVariable *global = _state.FindHere(name._key, name._hash); global && global->_readOnly) return false;
  const GameVariable *found = FindLocal(*e->_local, source.Argument());
  const GameData *data = found ? found->_value.GetData() : nullptr;
  if (!data || data->GetKind() != GameKindScalar) return false;
  float number = static_cast<const GameDataScalar *>(data)->Value();
  e->_local->GetVariables().AddAbsentNumber(name._key, number, false, name._hash);
  e->_statementOffset = int32_t(statement.Position());
  At(end);
  return true;
}

inline bool CodeRunner::BeginPastArgument(float argument)
{
  // The shape of the first two statements, `_this` read by the second, was found when
  // the form was made.
  if (!_code.TakesArgumentFirst()) return false;
  const NarrowCodeOp *ops = static_cast<const NarrowCodeOp *>(_code.GetOps());
  const NarrowCodeOp mark = ops[PastMark], end = ops[PastEnd];
  // What the statement step, the declaration's step and DeclareAssigned check: the
  // context began clean (RunFrame), so it checks nothing and holds no error, and the new
  // scope neither holds the name nor has its leave flag set.
  GameEvaluator *e = _e;
  if (_state._debugger) return false;
  const CodeName name = Name(mark.Argument());
  // The globals' filter first, in line: most names are no global's.
  if (static_cast<const GameVarSpace &>(_state).GetVariables().MayHold(name._hash))
    if (const GameVariable *global = _state.FindHere(name._key, name._hash); global && global->_readOnly) return false;
  e->_local->DeclareTwoNumbersInNew(_state.GetThisName(), argument, true, _state.GetThisHash(), name._key, argument,
                                    false, name._hash);
  e->_statementOffset = int32_t(ops[PastStatement].Position());
  At(end);
  return true;
}

void CodeRunner::Fail(int32_t sp)
{
  // As the reader empties its operand stack after a failed expression.
  for (int32_t i = 0; i < sp; ++i) Drop(_slots[i]);
}

void CodeRunner::HandOver(GameValue &result, ReaderEntry entry, uint32_t position)
{
  if (_lazyScope) MakeLazyScope(nullptr);
  _e->_pos = _text + position;
  _state.ReadStatementsFrom(result, EvalOptions(), entry);
}

bool CodeRunner::HandOverWithin(GameValue &result, int32_t statement, int32_t at, int32_t sp)
{
  const CodeOp begins = _code.GetOp(statement);
  CodeReaderState reader;
  if (!ReplayStatement(_state, _code, int32_t(begins._position), statement, at, reader))
    return false;
  if (reader._count != sp) return false;
  if (_lazyScope) MakeLazyScope(nullptr);
  // The reader's operand stack: the run's values with the operators read again.
  for (int32_t i = 0; i < sp; ++i)
  {
    GameEvaluator::Operand &entry = _e->_operands[i];
    const CodeReaderState::Entry &read = reader._entries[i];
    entry._value = Take(_slots[i]);
    entry._kind = read._kind;
    entry._priority = read._priority;
    entry._unary = read._kind == GameEvaluator::OperUnary ? &_state.FunctionsById(read._group) : nullptr;
    entry._binary = read._kind == GameEvaluator::OperBinary ? &_state.OperatorsById(read._group) : nullptr;
  }
  _e->_sp = sp;
  _e->_parenLevel = reader._parenLevel;
  _e->_bracketLevel = reader._bracketLevel;
  _e->_pos = _text + reader._position;
  _e->_codeRunning = false;
  GameValue value = _state.ContinueExpression(reader._operatorPosition);
  _e->ClearOperands();
  if (begins.Argument() == CodeStatementAssignment)
  {
    const CodeName &name = Name(_code.GetOp(statement + 1).Argument());
    if (!_state.FinishAssignment(name._key, name._hash, &name._key, std::move(value), EvalOptions())) return true;
    result = GameValue();
  }
  else
  {
    if (_e->_error) return true;
    result = std::move(value);
  }
  if (_state.NextStatement()) _state.ReadStatementsFrom(result, EvalOptions(), ReaderEntry::Loop);
  return true;
}

template <bool Narrow> void CodeRunner::RunOps(GameValue &result, int32_t ip, int32_t statement)
{
  const uint64_t meaning = _code.GetMeaning();
  const void *ops = _code.GetOps();
  constexpr bool narrow = Narrow;
  // The variable the statement assigns, as a read of it within the expression found it;
  // null once anything but the in-place steps ran after that read (a call out may add or
  // remove variables).
  uint32_t assigned = UINT32_MAX;
  GameVariable *target = nullptr;
  Slot *slots = _slots;
  GameEvaluator *e = _e;
  int32_t sp = 0;
  // The word mark while the meaning has changed within a statement: the run hands over
  // at the next word.
  uint32_t handOver = 0;

  // Every operation ends with the step to the next one of its own (VX_NEXT_OP), so that
  // the processor learns which operation tends to follow which.
  static const void *const steps[CodeOpCount] = {
      &&CodeOpStatement, &&CodeOpAssignBegin, &&CodeOpExpressionEnd, &&CodeOpAssignEnd, &&CodeOpEmptyEnd,
      &&CodeOpEnd,       &&CodeOpConstant,    &&CodeOpNumber,        &&CodeOpLocal,     &&CodeOpName,
      &&CodeOpNular,     &&CodeOpEmptyArray,  &&CodeOpUnaryMark,     &&CodeOpUnary,     &&CodeOpBinary,
      &&CodeOpArray,     &&CodeOpError,       &&CodeOpErrorName,   &&CodeOpAdd,       &&CodeOpSubtract,
      &&CodeOpMultiply,  &&CodeOpDivide,      &&CodeOpLess,          &&CodeOpGreater,   &&CodeOpLessOrEqual,
      &&CodeOpGreaterOrEqual, &&CodeOpEqual,  &&CodeOpNotEqual,      &&CodeOpModulo,
      &&CodeOpNumberAdd, &&CodeOpNumberSubtract, &&CodeOpNumberMultiply, &&CodeOpNumberDivide,
      &&CodeOpNumberLess, &&CodeOpNumberGreater, &&CodeOpNumberLessOrEqual, &&CodeOpNumberGreaterOrEqual,
      &&CodeOpNumberEqual, &&CodeOpNumberNotEqual, &&CodeOpNumberModulo, &&CodeOpCallNumber,
      &&CodeOpPrivateName, &&CodeOpThenCode, &&CodeOpThenCodes, &&CodeOpNumberLessIf, &&CodeOpNumberGreaterIf,
      &&CodeOpNumberLessOrEqualIf, &&CodeOpNumberGreaterOrEqualIf, &&CodeOpNumberEqualIf, &&CodeOpNumberNotEqualIf,
      &&CodeOpSwitch,    &&CodeOpArrayFind,   &&CodeOpFindIn,         &&CodeOpTry,
      &&CodeOpPrivateAssigned,
      &&CodeOpLocalWith,
      &&CodeOpConstantFind, &&CodeOpLocalElementStep,
      &&CodeOpAddAssigned, &&CodeOpSubtractAssigned, &&CodeOpUnaryNumber,
      &&CodeOpIfMark,
  };
  static_assert(CodeOpCount == 62, "a step for every operation");
  // A narrow operation is read in place: its parts cost a shift and a mask each.
  using Op = std::conditional_t<Narrow, NarrowCodeOp, CodeOp>;
  Op op;
#define VX_NEXT_OP()                                                                                                   \
  do                                                                                                                   \
  {                                                                                                                    \
    op = static_cast<const Op *>(ops)[ip];                                                                             \
    if (op._word & handOver)                                                                                           \
    {                                                                                                                  \
      if (HandOverWithin(result, statement, ip, sp)) return;                                                           \
      handOver = 0;                                                                                                    \
    }                                                                                                                  \
    ++ip;                                                                                                              \
    goto *steps[op.Code()];                                                                                            \
  } while (false)

  VX_NEXT_OP();
  {
    {
    CodeOpStatement:
      statement = ip - 1;
      assigned = UINT32_MAX;
      target = nullptr;
      if (_state._meaning != meaning) return HandOver(result, ReaderEntry::Statement, op.Position());
      At(op);
      if (IScriptDebugger *debugger = _state._debugger)
      {
        if (!debugger->OnStatement(&_state))
        {
          e->_stopped = true;
          return;
        }
        if (_state._meaning != meaning) return HandOver(result, ReaderEntry::AfterHook, op.Position());
      }
      e->_statementOffset = int32_t(op.Position());
      if (op.Argument() != CodeStatementAssignment) ClearError();
      VX_NEXT_OP();

    CodeOpAssignBegin:
    {
      const CodeName &name = Name(op.Argument());
      // What IsReadOnlyLower answers, with the globals' lookup in line, its filter first:
      // most names are no global's.
      const GameVariable *global =
          e->_checking || !static_cast<const GameVarSpace &>(_state).GetVariables().MayHold(name._hash)
              ? nullptr
              : _state.FindHere(name._key, name._hash);
      if (e->_checking ? _state.IsReadOnlyLower(name._key, name._hash) : global && global->_readOnly)
      {
        At(op);
        _state.SetError(EvalBadVar);
        return;
      }
      ClearError();
      assigned = op.Argument();
      VX_NEXT_OP();
    }

    CodeOpConstant:
      slots[sp++] = Slot{_constants[op.Argument()].GetData(), 0, SlotConstant};
      VX_NEXT_OP();

    CodeOpNumber:
      slots[sp++] = Slot{nullptr, float(op.Argument()), SlotNumber};
      VX_NEXT_OP();

    CodeOpLocal:
    {
      GameVarSpace *local = e->_local;
      if (!local)
      {
        At(op);
        _state.SetError(EvalNamespace);
        return Fail(sp);
      }
      const GameVariable *found = FindLocal(*local, op.Argument());
      if (!found)
      {
        At(op);
        _state.SetError(EvalVar, Name(op.Argument())._key);
        return Fail(sp);
      }
      // A borrowed value's slot holds no number: that part is left as it was.
      slots[sp]._data = found->_value.GetData();
      slots[sp++]._kind = SlotVariable;
      ++_borrowed;
      if (op.Argument() == assigned) target = const_cast<GameVariable *>(found);
      VX_NEXT_OP();
    }

    // A local variable holding a number and the in-place operation that takes it as its
    // right operand, or the literal and operation after it, at once: the variable's value
    // is never pushed. Anything else, a division by zero among it, takes the steps, the
    // variable pushed as its own step pushes it.
    CodeOpLocalWith:
    {
      GameVarSpace *local = e->_local;
      if (handOver || !local) goto CodeOpLocal;
      const GameVariable *found = FindLocal(*local, op.Argument());
      if (!found) goto CodeOpLocal;
      const GameData *data = found->_value.GetData();
      if (op.Argument() == assigned) target = const_cast<GameVariable *>(found);
      if (!data || data->GetKind() != GameKindScalar)
      {
      Pushed:
        // What the variable's own step does with it.
        slots[sp]._data = found->_value.GetData();
        slots[sp++]._kind = SlotVariable;
        ++_borrowed;
        VX_NEXT_OP();
      }
      const float value = static_cast<const GameDataScalar *>(data)->Value();
      const Op with = static_cast<const Op *>(ops)[ip];
      if (with.Code() >= CodeOpNumberAdd)
      {
        // The literal's operation: its result is pushed in the variable's place.
        const float a = value, b = float(with.Argument());
        bool truth;
        switch (with.Code())
        {
        case CodeOpNumberAdd: PutNumber(slots[sp], a + b); break;
        case CodeOpNumberSubtract: PutNumber(slots[sp], a - b); break;
        case CodeOpNumberMultiply: PutNumber(slots[sp], a * b); break;
        case CodeOpNumberDivide: PutNumber(slots[sp], a / b); break;
        case CodeOpNumberModulo: PutNumber(slots[sp], RemainderBySmall(a, int32_t(with.Argument()))); break;
        case CodeOpNumberLess: PutTruth(slots[sp], a < b); break;
        case CodeOpNumberGreater: PutTruth(slots[sp], a > b); break;
        case CodeOpNumberLessOrEqual: PutTruth(slots[sp], a <= b); break;
        case CodeOpNumberGreaterOrEqual: PutTruth(slots[sp], a >= b); break;
        case CodeOpNumberEqual: PutTruth(slots[sp], a == b); break;
        case CodeOpNumberNotEqual: PutTruth(slots[sp], a != b); break;
        // The literal's comparison and the core's "if" of its truth: the IF takes the place
        // of the unary's mark, on top now, as the literal's own step puts it there.
        case CodeOpNumberLessIf: truth = a < b; goto IfOfLocal;
        case CodeOpNumberGreaterIf: truth = a > b; goto IfOfLocal;
        case CodeOpNumberLessOrEqualIf: truth = a <= b; goto IfOfLocal;
        case CodeOpNumberGreaterOrEqualIf: truth = a >= b; goto IfOfLocal;
        case CodeOpNumberEqualIf: truth = a == b; goto IfOfLocal;
        default:
          truth = a != b;
        IfOfLocal:
          slots[sp - 1] = Slot{(truth ? _state._ifTrue : _state._ifFalse).GetData(), 0, SlotConstant};
          target = nullptr;
          At(static_cast<const Op *>(ops)[ip + 2]);
          ip += 3;
          VX_NEXT_OP();
        }
        ++sp;
        ip += 2;
      }
      else
      {
        // The variable on the right of the operand below.
        Slot &left = slots[sp - 1];
        float a;
        const float b = value;
        if (!NumberIn(left, a) || ((with.Code() == CodeOpDivide || with.Code() == CodeOpModulo) && b == 0))
          goto Pushed;
        LetGoNumber(left);
        switch (with.Code())
        {
        case CodeOpAdd: PutNumber(left, a + b); break;
        case CodeOpSubtract: PutNumber(left, a - b); break;
        case CodeOpMultiply: PutNumber(left, a * b); break;
        case CodeOpDivide: PutNumber(left, a / b); break;
        case CodeOpModulo: PutNumber(left, Remainder(a, b)); break;
        case CodeOpLess: PutTruth(left, a < b); break;
        case CodeOpGreater: PutTruth(left, a > b); break;
        case CodeOpLessOrEqual: PutTruth(left, a <= b); break;
        case CodeOpGreaterOrEqual: PutTruth(left, a >= b); break;
        case CodeOpEqual: PutTruth(left, a == b); break;
        default: PutTruth(left, a != b); break;
        }
        ++ip;
      }
      VX_NEXT_OP();
    }

    // "a set [i, (a select i) + n]" and "find" on an array literal of constants whose
    // operand sought is a text, each at once where the steps one by one would leave
    // nothing else changed (FusedStep); else they are taken one by one. The variable the
    // statement assigns is kept by neither: the select and the array literal's step drop
    // it, and a sought variable holds a text, which the assignment's in-place roads leave
    // alone.
    CodeOpLocalElementStep:
    CodeOpConstantFind:
    {
      const int32_t past = handOver ? 0 : FusedStep<Op>(static_cast<const Op *>(ops) + ip - 1, sp);
      if (!past)
      {
        if (op.Code() == CodeOpConstantFind) goto CodeOpConstant;
        goto CodeOpLocal;
      }
      target = nullptr;
      ++sp;
      ip += past;
      VX_NEXT_OP();
    }

    CodeOpName:
    {
      // As the reader reads a global name: the local scopes first, then the globals.
      const CodeName &name = Name(op.Argument());
      const GameVariable *found = e->_local ? e->_local->LookupQuick(name._key, name._hash) : nullptr;
      if (!found) found = _state.FindHere(name._key, name._hash);
      if (found)
      {
        slots[sp++] = Slot{found->_value.GetData(), 0, SlotVariable};
        ++_borrowed;
      }
      else
      {
        slots[sp++] = Slot{CreateNil(GameAnyButNothing), 0, SlotOwned};
        slots[sp - 1]._data->AddRef();
      }
      VX_NEXT_OP();
    }

    CodeOpNular:
    {
      target = nullptr;
      At(op);
      KeepBorrowed(sp);
      {
        // Ended before the step to the next operation, which leaves the scope.
        GameValue value = _state.CallNular(_state.NularById(int32_t(op.Argument()))._entry);
        if (e->_error) return Fail(sp);
        PutOwned(slots[sp++], std::move(value));
      }
      if (_state._meaning != meaning) handOver = CodeOp::WordMark;
      VX_NEXT_OP();
    }

    CodeOpEmptyArray:
      At(op);
      PutOwned(slots[sp++], _state.CreateGameValue(GameArray));
      VX_NEXT_OP();

    CodeOpUnaryMark:
      slots[sp++] = Slot{nullptr, 0, SlotOwned};
      VX_NEXT_OP();

    // "if" on a local compared with a number literal: the IF in the mark's place at once,
    // as the local's fused step would put it there after the mark's own.
    CodeOpIfMark:
    {
      GameVarSpace *local = e->_local;
      if (handOver || !local) goto CodeOpUnaryMark;
      const GameVariable *found = FindLocal(*local, static_cast<const Op *>(ops)[ip].Argument());
      const GameData *data = found ? found->_value.GetData() : nullptr;
      if (!data || data->GetKind() != GameKindScalar) goto CodeOpUnaryMark;
      const float a = static_cast<const GameDataScalar *>(data)->Value();
      const Op with = static_cast<const Op *>(ops)[ip + 1];
      const float b = float(with.Argument());
      bool truth;
      switch (with.Code())
      {
      case CodeOpNumberLessIf: truth = a < b; break;
      case CodeOpNumberGreaterIf: truth = a > b; break;
      case CodeOpNumberLessOrEqualIf: truth = a <= b; break;
      case CodeOpNumberGreaterOrEqualIf: truth = a >= b; break;
      case CodeOpNumberEqualIf: truth = a == b; break;
      default: truth = a != b; break;
      }
      slots[sp++] = Slot{(truth ? _state._ifTrue : _state._ifFalse).GetData(), 0, SlotConstant};
      target = nullptr;
      At(static_cast<const Op *>(ops)[ip + 3]);
      ip += 4;
      VX_NEXT_OP();
    }

    // A number's floor or negation, as ApplyUnary gives it: nothing is called out, so the
    // variable the statement read stays found.
    CodeOpUnaryNumber:
    {
      float a;
      if (handOver || !NumberIn(slots[sp - 1], a)) goto CodeOpUnary;
      const GameDispatch &dispatch = _state.FunctionsById(int32_t(op.Argument())).Dispatch(GameKindScalar);
      if (dispatch._overload < 0 || (dispatch._core != InlineFloor && dispatch._core != InlineNegate)) goto CodeOpUnary;
      At(op);
      LetGoNumber(slots[sp - 1]);
      slots[sp - 2] = Slot{nullptr, dispatch._core == InlineFloor ? std::floor(a) : -a, SlotNumber};
      --sp;
      VX_NEXT_OP();
    }

    CodeOpUnary:
    {
      target = nullptr;
      At(op);
      const GameFunctions &group = _state.FunctionsById(int32_t(op.Argument()));
      // "if" on a truth, which heads nearly every condition and every called code's test,
      // takes its value here, as ApplyUnary would give it.
      if (Slot &argument = slots[sp - 1]; KindOf(argument) == GameKindBool)
      {
        if (const GameDispatch &dispatch = group.Dispatch(GameKindBool);
            dispatch._overload >= 0 && dispatch._core == InlineIf)
        {
          Slot chosen{(TruthOf(argument) ? _state._ifTrue : _state._ifFalse).GetData(), 0, SlotConstant};
          Drop(argument);
          slots[sp - 2] = chosen;
          --sp;
          VX_NEXT_OP();
        }
      }
      // A private of one local name, as a called code's first statement declares its own:
      // what ApplyUnary does for it, without its way through the other operators.
      else if (argument._kind == SlotConstant && KindOf(argument) == GameKindString && e->_local)
      {
        if (const GameDispatch &dispatch = group.Dispatch(GameKindString);
            dispatch._overload >= 0 && dispatch._core == InlineNone &&
            group._overloads[dispatch._overload]._operator->GetFunction() == &CoreOperators::Private)
          if (const RString &name = static_cast<const GameDataString *>(argument._data)->Value(); name.Data()[0] == '_')
          {
            _state.VarDeclare(name);
            if (e->_error) return Fail(sp);
            // It gives nothing; the name is the form's constant.
            slots[sp - 2] = Slot{nullptr, 0, SlotOwned};
            slots[sp - 1] = Slot{nullptr, 0, SlotOwned};
            --sp;
            if (_state._meaning != meaning) handOver = CodeOp::WordMark;
            VX_NEXT_OP();
          }
      }
      if (!ApplyUnary(group, sp)) return Fail(sp);
      --sp;
      if (_state._meaning != meaning) handOver = CodeOp::WordMark;
      VX_NEXT_OP();
    }

    CodeOpBinary:
    {
      target = nullptr;
      At(op);
      const GameOperators &group = _state.OperatorsById(int32_t(op.Argument()));
      // Two numbers: neither "then"/"else" nor a text's append applies.
      if (int done = IsNumber(slots[sp - 2]) && IsNumber(slots[sp - 1]) ? NumberBinary(group, slots[sp - 2], slots[sp - 1]) : 0)
      {
        if (done < 0) return Fail(sp);
        --sp;
      }
      // An array and a number: "select" as ApplyBinary takes it, without its way through
      // the other operators.
      else if (int selected = KindOf(slots[sp - 2]) == GameKindArray && IsNumber(slots[sp - 1]) ? SelectNumber(group, sp) : 0)
      {
        if (selected < 0) return Fail(sp);
        --sp;
      }
      // "then" with the pair of "else" needs an IF below the two operands: asked here, so
      // that the other operators do not pay for the call.
      else if (int fused = sp >= 3 && KindOf(slots[sp - 3]) == GameKindIf ? ThenElse(group, _code.GetOp(ip), sp) : 0)
      {
        if (fused < 0) return Fail(sp);
        ++ip;
        sp -= 2;
      }
      else if (sp == 2 && KindOf(slots[0]) == GameKindString && AppendInPlace(group, _code.GetOp(ip), sp))
      {
        --sp;
      }
      else
      {
        if (!ApplyBinary(group, sp)) return Fail(sp);
        --sp;
      }
      if (_state._meaning != meaning) handOver = CodeOp::WordMark;
      VX_NEXT_OP();
    }

    CodeOpArray:
    {
      target = nullptr;
      At(op);
      int32_t count = int32_t(op.Argument());
      // A pair that only "set" takes, as the next operation: no array is made for it.
      if (count == 2 && !handOver)
        if (int done = SetPair(CompiledCode::OpAt(ops, narrow, ip), sp))
        {
          if (done < 0) return Fail(sp);
          ++ip;
          sp -= 2;
          if (_state._meaning != meaning) handOver = CodeOp::WordMark;
          VX_NEXT_OP();
        }
      int32_t first = sp - count;
      {
        GameValue array = MakeArray(first, sp);
        sp = first;
        // A full stack has no room for the array: the error that follows ends the run.
        if (sp < GameEvaluator::MaxOperands) PutOwned(slots[sp++], std::move(array));
      }
      VX_NEXT_OP();
    }

    // Two numbers while what names mean holds: the core's arithmetic in place, the result a
    // bare number in the left slot; no call out, so nothing need be held or checked after.
#define VX_NUMBER_OP(label, store)                                                                                     \
  label:                                                                                                               \
  {                                                                                                                    \
    Slot &left = slots[sp - 2];                                                                                        \
    Slot &right = slots[sp - 1];                                                                                       \
    float a, b;                                                                                                        \
    if (handOver || !NumberIn(left, a) || !NumberIn(right, b)) goto CodeOpBinary;                                      \
    LetGoNumber(left);                                                                                                 \
    LetGoNumber(right);                                                                                                \
    store;                                                                                                             \
    --sp;                                                                                                              \
    VX_NEXT_OP();                                                                                                      \
  }
    VX_NUMBER_OP(CodeOpAdd, PutNumber(left, a + b))
    VX_NUMBER_OP(CodeOpSubtract, PutNumber(left, a - b))
    VX_NUMBER_OP(CodeOpMultiply, PutNumber(left, a * b))
    VX_NUMBER_OP(CodeOpLess, PutTruth(left, a < b))
    VX_NUMBER_OP(CodeOpGreater, PutTruth(left, a > b))
    VX_NUMBER_OP(CodeOpLessOrEqual, PutTruth(left, a <= b))
    VX_NUMBER_OP(CodeOpGreaterOrEqual, PutTruth(left, a >= b))
    VX_NUMBER_OP(CodeOpEqual, PutTruth(left, a == b))
    VX_NUMBER_OP(CodeOpNotEqual, PutTruth(left, a != b))
#undef VX_NUMBER_OP

    // A number literal and the operation that takes it as its right operand, at once: the
    // operation is passed over (it reads no word of its own that a run could hand over at
    // while the meaning holds). Anything else pushes the number and goes on to it.
#define VX_NUMBER_WITH(label, store)                                                                                   \
  label:                                                                                                               \
  {                                                                                                                    \
    Slot &left = slots[sp - 1];                                                                                        \
    float a;                                                                                                           \
    [[maybe_unused]] const float b = float(op.Argument());                                                             \
    if (handOver || !NumberIn(left, a)) goto CodeOpNumber;                                                             \
    LetGoNumber(left);                                                                                                 \
    store;                                                                                                             \
    ++ip;                                                                                                              \
    VX_NEXT_OP();                                                                                                      \
  }
    VX_NUMBER_WITH(CodeOpNumberAdd, PutNumber(left, a + b))
    VX_NUMBER_WITH(CodeOpNumberSubtract, PutNumber(left, a - b))
    VX_NUMBER_WITH(CodeOpNumberMultiply, PutNumber(left, a * b))
    VX_NUMBER_WITH(CodeOpNumberDivide, PutNumber(left, a / b))
    VX_NUMBER_WITH(CodeOpNumberModulo, PutNumber(left, RemainderBySmall(a, int32_t(op.Argument()))))
    VX_NUMBER_WITH(CodeOpNumberLess, PutTruth(left, a < b))
    VX_NUMBER_WITH(CodeOpNumberGreater, PutTruth(left, a > b))
    VX_NUMBER_WITH(CodeOpNumberLessOrEqual, PutTruth(left, a <= b))
    VX_NUMBER_WITH(CodeOpNumberGreaterOrEqual, PutTruth(left, a >= b))
    VX_NUMBER_WITH(CodeOpNumberEqual, PutTruth(left, a == b))
    VX_NUMBER_WITH(CodeOpNumberNotEqual, PutTruth(left, a != b))
#undef VX_NUMBER_WITH

    // The same with the core's "if" of the truth after the comparison: the IF takes the
    // place of the unary's mark below, as the unary would put it there.
#define VX_NUMBER_IF(label, test)                                                                                      \
  label:                                                                                                               \
  {                                                                                                                    \
    Slot &left = slots[sp - 1];                                                                                        \
    float a;                                                                                                           \
    const float b = float(op.Argument());                                                                              \
    if (handOver || !NumberIn(left, a)) goto CodeOpNumber;                                                             \
    LetGoNumber(left);                                                                                                 \
    left = Slot{nullptr, 0, SlotOwned};                                                                                \
    slots[sp - 2] = Slot{((test) ? _state._ifTrue : _state._ifFalse).GetData(), 0, SlotConstant};                     \
    --sp;                                                                                                              \
    target = nullptr;                                                                                                  \
    At(static_cast<const Op *>(ops)[ip + 1]);                                                                          \
    ip += 2;                                                                                                           \
    VX_NEXT_OP();                                                                                                      \
  }
    VX_NUMBER_IF(CodeOpNumberLessIf, a < b)
    VX_NUMBER_IF(CodeOpNumberGreaterIf, a > b)
    VX_NUMBER_IF(CodeOpNumberLessOrEqualIf, a <= b)
    VX_NUMBER_IF(CodeOpNumberGreaterOrEqualIf, a >= b)
    VX_NUMBER_IF(CodeOpNumberEqualIf, a == b)
    VX_NUMBER_IF(CodeOpNumberNotEqualIf, a != b)
#undef VX_NUMBER_IF

    CodeOpDivide:
    CodeOpModulo:
    {
      Slot &left = slots[sp - 2];
      Slot &right = slots[sp - 1];
      float a, b;
      if (handOver || !NumberIn(left, a) || !NumberIn(right, b)) goto CodeOpBinary;
      if (b == 0)
      {
        At(op);
        _state.SetError(EvalDivZero);
        return Fail(sp);
      }
      LetGoNumber(left);
      LetGoNumber(right);
      PutNumber(left, op.Code() == CodeOpDivide ? a / b : Remainder(a, b));
      --sp;
      VX_NEXT_OP();
    }

    // A number and a code while what names mean holds: the call ApplyBinary and
    // CallBinary come to for them, at once.
    CodeOpCallNumber:
    {
      if (handOver || !IsNumber(slots[sp - 2]) || KindOf(slots[sp - 1]) != GameKindString) goto CodeOpBinary;
      target = nullptr;
      At(op);
      if (!CallWithNumber(sp)) return Fail(sp);
      --sp;
      if (_state._meaning != meaning) handOver = CodeOp::WordMark;
      VX_NEXT_OP();
    }

    // "private" of one local name while what names mean holds: what the unary's way for it
    // does (the declaration, at the unary's position, giving nothing), at once.
    CodeOpPrivateName:
    CodeOpPrivateAssigned:
    {
      GameVarSpace *local = e->_local;
      if (handOver || !local) goto CodeOpUnaryMark;
      const CodeName name = Name(op.Argument());
      if (!local->FindHere(name._key, name._hash))
      {
        // Forms of wide operations (long texts) take the statements one by one.
        if (Narrow && op.Code() == CodeOpPrivateAssigned &&
            DeclareAssigned(static_cast<const NarrowCodeOp *>(ops), ip, op.Argument(), meaning))
        {
          // Where the assignment ends: its statement's value is none.
          statement = ip + 3;
          assigned = UINT32_MAX;
          target = nullptr;
          result = GameValue();
          const Op end = static_cast<const Op *>(ops)[ip + 6];
          if (Ends(end.Argument())) return;
          ip += 7;
          VX_NEXT_OP();
        }
        local->GetVariables().AddAbsent(name._key, _state._nil, false, name._hash);
      }
      At(static_cast<const Op *>(ops)[ip + 1]);
      slots[sp++] = Slot{nullptr, 0, SlotOwned};
      ip += 2;
      VX_NEXT_OP();
    }

    // "then" on an IF with a literal code, or with the pair "else" makes of two: what
    // ThenCode and ThenElse do for them, without pushing the codes or making the pair.
    CodeOpThenCode:
    CodeOpThenCodes:
    {
      if (handOver || sp < 1 || KindOf(slots[sp - 1]) != GameKindIf) goto CodeOpConstant;
      const bool pair = op.Code() == CodeOpThenCodes;
      const Op thenOp = static_cast<const Op *>(ops)[pair ? ip + 2 : ip];
      target = nullptr;
      At(thenOp);
      Slot &condition = slots[sp - 1];
      const bool truth = TruthOf(condition);
      if (truth || pair)
      {
        // The chosen literal: this one, or the one after it.
        Slot chosen{_constants[truth ? op.Argument() : static_cast<const Op *>(ops)[ip].Argument()].GetData(), 0,
                    SlotConstant};
        // A block of one operand is read in place: nothing is called out.
        if (const CompiledCode *form = static_cast<const GameDataString *>(chosen._data)->GetCompiled();
            form && form->GetOpCount() == 3 && ChosenOperand(chosen._data, condition))
        {
          ip += pair ? 3 : 1;
          VX_NEXT_OP();
        }
        KeepBorrowed(sp);
        GameValue holder;
        GameValue value;
        if (!RunChosenBlock(chosen, holder, value, &condition)) return Fail(sp);
        // A number given bare is in place already.
        if (condition._kind != SlotNumber)
        {
          Drop(condition);
          PutOwned(condition, std::move(value));
        }
      }
      else
      {
        // "then" alone on a false IF gives nothing.
        Drop(condition);
      }
      ip += pair ? 3 : 1;
      if (_state._meaning != meaning) handOver = CodeOp::WordMark;
      VX_NEXT_OP();
    }

    // A unary with a literal block and a binary after it, taken as one where both choose
    // the core's switch and do, or try and catch; 0 when they do not.
    CodeOpSwitch:
    CodeOpTry:
    {
      if (handOver) goto CodeOpUnary;
      const CodeOp unary = CompiledCode::OpAt(ops, narrow, ip - 1), block = CompiledCode::OpAt(ops, narrow, ip),
                   binary = CompiledCode::OpAt(ops, narrow, ip + 1);
      int done = op.Code() == CodeOpSwitch ? SwitchDo(unary, block, binary, sp) : TryCatch(block, binary, unary, sp);
      if (done == 0) goto CodeOpUnary;
      target = nullptr;
      if (done < 0) return Fail(sp);
      ip += 2;
      --sp;
      if (_state._meaning != meaning) handOver = CodeOp::WordMark;
      VX_NEXT_OP();
    }

    CodeOpArrayFind:
      // The elements wait where they are; the operand pushed next reads no word that a run
      // could hand over at, since nothing has changed what names mean (handOver is clear).
      if (handOver || sp >= GameEvaluator::MaxOperands) goto CodeOpArray;
      target = nullptr;
      _looseFind = true;
      VX_NEXT_OP();

    CodeOpFindIn:
    {
      if (!_looseFind) goto CodeOpBinary;
      _looseFind = false;
      At(op);
      int32_t count = int32_t(CompiledCode::OpAt(ops, narrow, ip - 3).Argument());
      int32_t first = sp - 1 - count;
      if (!FindAmong(CompiledCode::OpAt(ops, narrow, ip - 1), first, sp))
      {
        // The array the literal would have made, below the operand: then the long way.
        GameValue array = MakeArray(first, sp - 1);
        slots[first + 1] = slots[sp - 1];
        PutOwned(slots[first], std::move(array));
        sp = first + 2;
        goto CodeOpBinary;
      }
      sp = first + 1;
      VX_NEXT_OP();
    }

    CodeOpError:
      At(op);
      _state.SetError(int32_t(op.Argument()));
      return Fail(sp);

    CodeOpErrorName:
      At(op);
      _state.SetError(EvalOper, Name(op.Argument())._key);
      return Fail(sp);

    CodeOpExpressionEnd:
      if (Ends(op.Argument()))
      {
        if (_bare && IsNumber(slots[0])) return GiveNumber(slots[0]);
        result = Take(slots[0]);
        return;
      }
      result = Take(slots[0]);
      sp = 0;
      VX_NEXT_OP();

    CodeOpEmptyEnd:
      result = GameValue();
      if (Ends(op.Argument())) return;
      VX_NEXT_OP();

    CodeOpAssignEnd:
    {
      uint32_t argument = op.Argument();
      const CodeName &name = Name(argument >> 2);
      At(op);
      // A number into the variable the expression read, found then: as AssignInPlace.
      if (target && !(argument & 2) && slots[0]._kind == SlotNumber && ResetNumber(*target, name, slots[0]._number))
      {
        sp = 0;
        if (e->_error) return;
        result = GameValue();
        if (Ends(argument)) return;
        VX_NEXT_OP();
      }
      if (!(argument & 2) && (slots[0]._kind == SlotNumber ? AssignInPlace(name, slots[0]._number)
                              : slots[0]._kind != SlotOwned && AssignHeld(name, slots[0])))
      {
        sp = 0;
        // The debugger, told of the assignment, may have set an error.
        if (e->_error) return;
      }
      else if (!(argument & 2) && slots[0]._kind == SlotOwned && AssignOwned(name, slots[0]))
        sp = 0;
      else
      {
        GameValue value;
        if (!(argument & 2)) value = AssignedValue(slots[0]);
        sp = 0;
        KeepLocalsInBlock(name);
        if (!_state.FinishAssignment(name._key, name._hash, &name._key, std::move(value), EvalOptions())) return;
      }
      result = GameValue();
      if (Ends(argument)) return;
      VX_NEXT_OP();
    }

    // The sum or difference of two numbers that the assignment after it stores into the
    // variable the statement read (target, still found: nothing but in-place steps ran
    // since), whose own number no one else holds, not even an operand: the operation's and
    // the assignment's end steps at once. Anything else takes the operation's own step.
    CodeOpAddAssigned:
    CodeOpSubtractAssigned:
    {
      Slot &left = slots[sp - 2];
      Slot &right = slots[sp - 1];
      float a, b;
      GameData *held;
      if (handOver || !target || sp != 2 || !NumberIn(left, a) || !NumberIn(right, b) ||
          !(held = target->_value.GetData()) || held->GetKind() != GameKindScalar || held->GetRefCount() != 1)
      {
        if (op.Code() == CodeOpAddAssigned) goto CodeOpAdd;
        goto CodeOpSubtract;
      }
      // Neither operand holds a reference of the variable's number: letting them go leaves
      // it unshared, as the assignment's end finds it after the operation's step.
      LetGoNumber(left);
      LetGoNumber(right);
      const float number = op.Code() == CodeOpAddAssigned ? a + b : a - b;
      sp = 0;
      const Op end = static_cast<const Op *>(ops)[ip++];
      const uint32_t argument = end.Argument();
      At(end);
      static_cast<GameDataScalar *>(held)->Reset(number);
      target->_readOnly = false;
      if (IScriptDebugger *debugger = _state._debugger)
        debugger->OnAssignment(&_state, Name(argument >> 2)._key, target->_value, false);
      // The debugger, told of the assignment, may have set an error.
      if (e->_error) return;
      result = GameValue();
      if (Ends(argument)) return;
      VX_NEXT_OP();
    }

    CodeOpEnd:
      return;
    }
  }
}
#undef VX_NEXT_OP

[[gnu::always_inline]] inline GameValue GameState::RunCodeValueHere(const GameValue &code)
{
  GameEvaluator *e = _e;
  const GameData *data = code.GetData();
  if (_compiledCode && !e->_checking && data && data->GetKind() == GameKindString)
  {
    const GameDataString &string = *static_cast<const GameDataString *>(data);
    CompiledCode *form = FormMadeFor(string, _meaning);
    if (!form)
    {
      form = CompiledCode::Compile(*this, string.Value());
      string.KeepCompiled(form);
    }
    // One run at a time uses a context's slots; a run within a run of the same context
    // (a handler that runs code without a context of its own) is left to the reader.
    if (form && !e->_codeRunning)
    {
      // The code may replace or drop the value that keeps the form: the form then
      // stays until its run ends.
      CompiledRun run(*form);
      ReadingScope reading(e, form->GetText().Data(), 0);
      if (e->_error != EvalOK || e->_errorShown || !e->_errorText.IsEmpty()) SetError(EvalOK);
      GameValue result;
      e->_codeRunning = true;
      CodeRunner(*this, *form).Run(result);
      e->_codeRunning = false;
      if (!e->_checking && e->_error) ReportError();
      return result;
    }
  }
  RString text = code.GetString();
  ReadingScope reading(e, text, 0);
  SetError(EvalOK);
  GameValue result = ReadStatements(EvalOptions());
  if (!e->_checking && e->_error) ReportError();
  return result;
}

GameValue GameState::RunCodeValue(const GameValue &code)
{
  return RunCodeValueHere(code);
}

// The roads of code run in a scope and context of its own (codeScope.hpp): a call's and a
// block's, from the scope's making to its end, with the run of the code in line, so that
// they pass through one function on their way to the code's statements.
namespace
{
[[gnu::always_inline]] inline GameValue RunFresh(GameState &state, const GameValue &code)
{
  if (ValuePool::Current() == &state.GetValuePool()) return state.RunCodeValueHere(code);
  ValuePool::Use use(state.GetValuePool());
  return state.RunCodeValueHere(code);
}

// What RunCall does with a number: `_this` goes into the scope, which is new (TakeScope),
// so that nothing in it needs to be looked for first.
template <bool FromRun>
[[gnu::always_inline]] inline GameValue CallFresh(GameState &state, float argument, const GameValue &code)
{
  CodeScope call(&state);
  if (!call.Entered()) return GameValue();
  call.Scope().GetVariables().AddAbsentNumber(state.GetThisName(), argument, true, state.GetThisHash());
  if (FromRun) return state.RunCodeValueHere(code);
  return RunFresh(state, code);
}

[[gnu::always_inline]] inline bool CallFreshBare(GameState &state, float argument, const GameValue &code,
                                                 GameValue &result, float &number)
{
  CodeScope call(&state);
  if (!call.Entered()) return false;
  call.Scope().GetVariables().AddAbsentNumber(state.GetThisName(), argument, true, state.GetThisHash());
  return CodeRunner::RunCodeBare(state, code, result, number);
}
} // namespace

inline bool CodeRunner::RunCodeBare(GameState &state, const GameValue &code, GameValue &result, float &number)
{
  // RunCodeValueHere for a form made for what names mean now, with the run asked for the
  // number bare; anything else takes RunCodeValueHere itself.
  GameEvaluator *e = state._e;
  const GameData *data = code.GetData();
  if (!state._compiledCode || e->_checking || e->_codeRunning || !data || data->GetKind() != GameKindString)
  {
    result = state.RunCodeValueHere(code);
    return false;
  }
  const GameDataString &string = *static_cast<const GameDataString *>(data);
  const CompiledCode *form = FormMadeFor(string, state._meaning);
  if (!form)
  {
    result = state.RunCodeValueHere(code);
    return false;
  }
  CompiledRun run(*form);
  GameState::ReadingScope reading(e, form->GetText().Data(), 0);
  if (e->_error != EvalOK || e->_errorShown || !e->_errorText.IsEmpty()) state.SetError(EvalOK);
  e->_codeRunning = true;
  CodeRunner runner(state, *form);
  runner._bare = true;
  runner.Run(result);
  e->_codeRunning = false;
  if (!e->_checking && e->_error) state.ReportError();
  if (!runner._gaveNumber) return false;
  number = runner._bareNumber;
  return true;
}

template <bool WithThis, bool Bare, bool Scopeless>
inline int CodeRunner::RunFrame(GameState &state, float argument, const GameValue &code, GameValue &result,
                                float &number)
{
  const GameData *data = code.GetData();
  if (!state._compiledCode || !data || data->GetKind() != GameKindString) return -1;
  const GameDataString &string = *static_cast<const GameDataString *>(data);
  const CompiledCode *form = FormMadeFor(string, state._meaning);
  if (!form) return -1;
  // The push as BeginContext takes it for a slot the last pop left clean: such a context
  // checks nothing, runs nothing, holds no error and reads no text.
  const int32_t next = state._top + 1;
  if (next >= GameState::MaxContexts || state._refusedContexts > 0) return -1;
  GameEvaluator *e = state._contexts[next].GetRef();
  if (!e || !e->_clean || e->GetRefCount() != 1) return -1;
  GameVarSpace *const caller = state._e->_local;
  const bool lazy = Scopeless && form->RunsWithoutScope() && caller && !caller->GetLeave() &&
                    caller->GetScopeName().IsEmpty() && !state._debugger;
  GameVarSpace *scope = lazy ? nullptr : state.TakeScope(caller);
  e->_local = lazy ? caller : scope;
  e->_clean = false;
  state._top = next;
  state._e = e;
  bool gave;
  {
    CompiledRun run(*form);
    e->_pos = e->_pos0 = form->GetText().Data();
    e->_statementOffset = 0;
    e->_codeRunning = true;
    CodeRunner runner(state, *form);
    runner._bare = Bare;
    if (Scopeless) runner._lazyScope = lazy;
    if (WithThis && runner.BeginPastArgument(argument)) runner.RunPastArgument(result);
    else
    {
      // `_this` first, as the scope's first variable; nothing before reads the scope.
      if (WithThis) scope->DeclareAbsentNumber(state.GetThisName(), argument, true, state.GetThisHash());
      runner.Run(result);
    }
    e->_codeRunning = false;
    if (e->_error) state.ReportError();
    gave = Bare && runner._gaveNumber;
    if (gave) number = runner._bareNumber;
    if (lazy) scope = runner._lazyMade;
  }
  // The reading place the end of the context clears is the one the run found. The pop is
  // EndContext's for the context on top of a stack that refused no push.
  if (e->_error != EvalOK) EndFailedFrame(state);
  else if (state._refusedContexts > 0 || state._top != next) [[unlikely]]
    state.EndContext();
  else
  {
    e->Reset(nullptr);
    e->_clean = true;
    state._top = next - 1;
    state._e = state._contexts[next - 1].GetRef();
  }
  if (!Scopeless || scope) state.GiveBackScope(scope);
  return gave ? 1 : 0;
}

void CodeRunner::EndFailedFrame(GameState &state)
{
  const GameEvaluator *called = state._e;
  int32_t error = called->_error;
  bool passOn = called->ErrorEndsRun();
  RString text = passOn ? called->_errorText : RString();
  if (passOn && !called->_errorShown) state.ReportError();
  state.EndContext();
  if (passOn) state.PassOnError(error, text);
}

GameValue GameState::EvaluateFreshCode(const GameValue &code)
{
  return RunFresh(*this, code);
}

GameValue RunCode(GameState *state, const GameValue &code)
{
  CodeScope run(state);
  if (!run.Entered()) return GameValue();
  return RunFresh(*state, code);
}

GameValue RunCall(GameState *state, GameValue &&argument, const GameValue &code)
{
  CodeScope call(state);
  if (!call.Entered()) return GameValue();
  // The state's text of the name, which the code's own lookups of it match by address.
  call.Scope().GetVariables().AddAbsent(state->GetThisName(), std::move(argument), true, state->GetThisHash());
  return RunFresh(*state, code);
}

GameValue RunCall(GameState *state, float argument, const GameValue &code)
{
  return CallFresh<false>(*state, argument, code);
}

GameValue CodeRunner::Block(GameState &state, const GameValue &code, bool *mustStop)
{
  // A form that must have a context of its own takes it at once (a newer form of the text
  // would be made on that road too).
  const GameData *data = code.GetData();
  if (data && data->GetKind() == GameKindString)
    if (const CompiledCode *form = static_cast<const GameDataString *>(data)->GetCompiled(); form && !form->IsInline())
      return BlockOfItsOwn(state, code, mustStop);
  return BlockChecked(state, code, mustStop);
}

GameValue CodeRunner::BlockChecked(GameState &state, const GameValue &code, bool *mustStop)
{
  int32_t here;
  const CompiledCode *form = FormHere(state, code, here);
  if (here < 0)
  {
    // The stack has no room for the block's context: what the refused push does.
    state.SetError(EvalStackOverflow);
    state.ReportError();
    if (mustStop) *mustStop = true;
    return GameValue();
  }
  if (form)
  {
    BlockLoop frame(state, here);
    return frame.RunForm(*form, mustStop);
  }
  return BlockOfItsOwn(state, code, mustStop);
}

const CompiledCode *CodeRunner::FormHere(GameState &state, const GameValue &code, int32_t &here)
{
  GameEvaluator *e = state._e;
  const GameData *data = code.GetData();
  here = 0;
  if (!data || data->GetKind() != GameKindString) return nullptr;
  const GameDataString &string = *static_cast<const GameDataString *>(data);
  CompiledCode *form = string.GetCompiled();
  // A form that must have a context of its own takes it at once (a newer form of the text
  // would be made on that road too).
  if (form && !form->IsInline()) return nullptr;
  // The blocks of this state already running here stand for contexts of their own.
  here = GBlocksHere.state == &state ? GBlocksHere.count : 0;
  if (here > 0 && state._top + 1 + here >= GameState::MaxContexts)
  {
    here = -1;
    return nullptr;
  }
  // Where nothing can tell the calling context from a context of the block's own: no
  // debugger to ask where the run stands, a local scope to be the parent, no error the
  // block's own context would not have, and room on the stack for the context it would
  // have had. A block within a block run here meets only these (its form was found to
  // run here when the outer form was made).
  if (!state._compiledCode || state._debugger || !e->_local || e->_checking || e->_error != EvalOK ||
      e->_errorShown || !e->_errorText.IsEmpty() || state._top + 1 + here >= GameState::MaxContexts)
    return nullptr;
  if (!FormMadeFor(string, state._meaning))
  {
    form = CompiledCode::Compile(state, string.Value());
    string.KeepCompiled(form);
  }
  return form && form->IsInline() ? form : nullptr;
}

bool BlockLoop::RunsHere(GameState &state, const GameValue &code)
{
  int32_t here;
  return CodeRunner::FormHere(state, code, here) != nullptr;
}

BlockLoop::BlockLoop(GameState &state) : BlockLoop(state, GBlocksHere.state == &state ? GBlocksHere.count : 0) {}

BlockLoop::BlockLoop(GameState &state, int32_t here)
    : _state(state), _e(state.GetContext()), _outerState(GBlocksHere.state), _outerCount(GBlocksHere.count),
      _use(state.GetValuePool()),
      _caller{_e->_local, _e->_pos, _e->_pos0, _e->_statementOffset, _e->_errorPosition}
{
  _storage = CodeRunner::StorageFor(state, here);
  _storage->AddRef();
  GBlocksHere = {&state, here + 1};
}

inline GameEvaluator *CodeRunner::StorageFor(GameState &state, int32_t here)
{
  // The operands go to the stacks of the context the block would have had, which no run
  // uses while it is not pushed; held meanwhile, so that a context pushed into the slot
  // (which no block run here makes) would be a new one, as for any context still held.
  Ref<GameEvaluator> &slot = state._contexts[state._top + 1 + here];
  GameEvaluator *storage = slot.GetRef();
  if (!storage || storage->GetRefCount() > 1)
  {
    storage = new GameEvaluator(nullptr);
    slot = storage;
  }
  return storage;
}

BlockLoop::~BlockLoop()
{
  GBlocksHere = {_outerState, _outerCount};
  _storage->Release();
}

GameValue BlockLoop::Run(const GameValue &code, bool *mustStop)
{
  return RunHere(code, mustStop);
}

void BlockLoop::RunWhile(const GameValue &condition, const GameValue &body)
{
  // The condition and the body read the same variables pass after pass: each keeps its
  // sites for the loop (WhileLoop runs the condition without a stop flag, the body with).
  LoopSites conditionSites;
  LoopSites bodySites;
  WhileLoop(&_state, condition, body, [&](const GameValue &code, bool *stop) __attribute__((always_inline)) {
    return RunHere(code, stop, stop ? &bodySites : &conditionSites);
  });
}

GameValue BlockLoop::RunForm(const CompiledCode &form, bool *mustStop)
{
  return RunFormHere(form, mustStop);
}

inline GameValue BlockLoop::RunHere(const GameValue &code, bool *mustStop, LoopSites *sites)
{
  const GameData *data = code.GetData();
  const CompiledCode *form = data && data->GetKind() == GameKindString
                                 ? static_cast<const GameDataString *>(data)->GetCompiled()
                                 : nullptr;
  if (form && form->IsInline() && form->GetMeaning() == _state.GetMeaning())
    return RunFormHere(*form, mustStop, sites);
  // Not as RunsHere found it: the block takes the common road, with the blocks around
  // it counted as they are.
  GBlocksHere = {_outerState, _outerCount};
  GameValue result = CodeRunner::Block(_state, code, mustStop);
  GBlocksHere = {&_state, (_outerState == &_state ? _outerCount : 0) + 1};
  return result;
}

inline bool CodeRunner::RunInCaller(GameState &state, const CompiledCode &form, GameEvaluator &storage,
                                    const CallerPlace &caller, GameValue &result, LoopSites *sites)
{
  GameEvaluator *e = state._e;
  CompiledRun run(form);
  e->_pos = e->_pos0 = form.GetText().Data();
  e->_statementOffset = 0;
  if (sites && caller._local)
  {
    if (sites->_form != &form || sites->_meaning != form.GetMeaning() || sites->_scope != caller._local)
      sites->Take(form, caller._local, caller._local->GetEdits());
    CodeRunner runner(state, form, storage, *sites);
    runner.Run(result);
    e->_local = caller._local;
  }
  else
  {
    CodeRunner runner(state, form, storage);
    runner.Run(result);
    e->_local = caller._local;
  }
  auto giveBack = [&] {
    e->_pos = caller._pos;
    e->_pos0 = caller._pos0;
    e->_statementOffset = caller._statementOffset;
    e->_errorPosition = caller._errorPosition;
  };
  if (e->_error == EvalOK)
  {
    giveBack();
    return true;
  }
  RString text;
  int32_t passOn = LeaveFailedBlock(state, text);
  giveBack();
  if (passOn != EvalOK) state.PassOnError(passOn, text);
  return false;
}

inline GameValue BlockLoop::RunFormHere(const CompiledCode &form, bool *mustStop, LoopSites *sites)
{
  GameValue result;
  bool ran = CodeRunner::RunInCaller(_state, form, *_storage, _caller, result, sites);
  if (mustStop) *mustStop = !ran;
  return result;
}

const CompiledCode *CodeRunner::ReadyHere(const Slot &chosen, int32_t &here) const
{
  // What FormHere asks, for a form already made for what names mean now.
  const GameData *data = chosen._data;
  if (chosen._kind == SlotNumber || !data || data->GetKind() != GameKindString) return nullptr;
  return ReadyHereOf(*static_cast<const GameDataString *>(data), here);
}

inline const CompiledCode *CodeRunner::ReadyHereOf(const GameDataString &string, int32_t &here) const
{
  const CompiledCode *form = FormMadeFor(string, _state._meaning);
  if (!form || !form->IsInline()) return nullptr;
  const GameEvaluator *e = _e;
  if (!_state._compiledCode || _state._debugger || !e->_local || e->_checking || e->_error != EvalOK ||
      e->_errorShown || !e->_errorText.IsEmpty())
    return nullptr;
  here = GBlocksHere.state == &_state ? GBlocksHere.count : 0;
  if (_state._top + 1 + here >= GameState::MaxContexts || ValuePool::Current() != &_state.GetValuePool())
    return nullptr;
  return form;
}

inline bool CodeRunner::IsNarrowOperand(const CompiledCode &form, NarrowCodeOp &operand)
{
  const NarrowCodeOp *ops = static_cast<const NarrowCodeOp *>(form.GetOps());
  operand = ops[1];
  return ops[0].Code() == CodeOpStatement && ops[0].Argument() == CodeStatementExpression &&
         ops[2].Code() == CodeOpExpressionEnd && (ops[2].Argument() & CodeOpAtEnd);
}

inline void CodeRunner::RunHere(const CompiledCode &form, int32_t here, GameValue &result)
{
  // A BlockLoop's frame (the pool it would make current is current already) and RunForm.
  const CallerPlace caller{_e->_local, _e->_pos, _e->_pos0, _e->_statementOffset, _e->_errorPosition};
  GameEvaluator *storage = StorageFor(_state, here);
  storage->AddRef();
  const BlocksHere outer = GBlocksHere;
  GBlocksHere = {&_state, here + 1};
  RunInCaller(_state, form, *storage, caller, result);
  GBlocksHere = outer;
  storage->Release();
}

int32_t CodeRunner::LeaveFailedBlock(GameState &state, RString &text)
{
  // Shown with the block's text, as its own context shows it; then gone with that
  // context, but for an error that ends the whole run, which the calling context takes
  // on once its reading position is back.
  GameEvaluator *e = state._e;
  state.ReportError();
  int32_t error = e->_error;
  bool passOn = e->ErrorEndsRun();
  if (passOn) text = e->_errorText;
  state.SetError(EvalOK);
  return passOn ? error : EvalOK;
}

GameValue CodeRunner::BlockOfItsOwn(GameState &state, const GameValue &code, bool *mustStop)
{
  if (!mustStop) return RunCode(&state, code);
  CodeScope block(&state);
  GameValue result = block.Run(code);
  if (mustStop) *mustStop = block.MustStop();
  return result;
}

GameValue RunBlock(GameState &state, const GameValue &code, bool *mustStop)
{
  return CodeRunner::Block(state, code, mustStop);
}

LoopBody::LoopBody(GameState &state, const GameValue &code, const GameVarSpace &scope)
    : _state(state), _code(code), _use(state.GetValuePool())
{
  _sites._scope = &scope;
  _sites.Forget(scope.GetEdits());
}

LoopBody::~LoopBody()
{
  if (_form) reinterpret_cast<CompiledRun *>(_run)->~CompiledRun();
}

namespace
{
// Where the passes left the context's reading place at the code's (moved), the place
// kept in from is given back.
[[gnu::always_inline]] inline void GiveBackPlace(GameEvaluator *e, bool &moved, const CallerPlace &from)
{
  if (!moved) return;
  e->_pos = from._pos;
  e->_pos0 = from._pos0;
  e->_statementOffset = from._statementOffset;
  moved = false;
}
} // namespace

template <class Runner>
inline GameValue LoopBody::RunPass(GameEvaluator *e, bool &moved, const CallerPlace &from, Runner &runner)
{
  const GameData *data = _code.GetData();
  // What EvaluateCode and the compiled run of the code do, but for the form found and
  // held once: anything else takes EvaluateCode itself, from the caller's place.
  auto common = [&]() {
    GiveBackPlace(e, moved, from);
    return _state.EvaluateCode(_code);
  };
  // With a runner kept, the last pass ran here and no error ended the loop: the context
  // is as that pass found it but for the switch of compiled runs, which the host may turn.
  if ((!runner && (!e->_local || e->_error != EvalOK || e->_checking || e->_codeRunning || !data ||
                   data->GetKind() != GameKindString)) ||
      !_state.GetCompiledCode())
    return common();
  const GameDataString &string = *static_cast<const GameDataString *>(data);
  const CompiledCode *form = FormMadeFor(string, _state.GetMeaning());
  if (!form) return common();
  if (form != _form)
  {
    // No run of this thread began since the held one: the runs stay nested.
    if (_form) reinterpret_cast<CompiledRun *>(_run)->~CompiledRun();
    ::new (_run) CompiledRun(*form);
    _form = form;
    // The sites are those of the names of the form.
    _sites.Take(*form, _sites._scope, _sites._edits);
    runner.reset();
  }
  e->_pos = e->_pos0 = _sites._text;
  e->_statementOffset = 0;
  moved = true;
  if (e->_errorShown || !e->_errorText.IsEmpty()) _state.SetError(EvalOK);
  GameValue result;
  e->_codeRunning = true;
  if (runner) runner->RunAgain(result);
  else runner.emplace(_state, *form, _sites).Run(result);
  e->_codeRunning = false;
  if (e->_error) _state.ReportError();
  return result;
}

GameValue LoopBody::Run()
{
  GameEvaluator *e = _state.GetContext();
  const CallerPlace from{e->_local, e->_pos, e->_pos0, e->_statementOffset, e->_errorPosition};
  bool moved = false;
  std::optional<CodeRunner> runner;
  GameValue result = RunPass(e, moved, from, runner);
  GiveBackPlace(e, moved, from);
  return result;
}

GameValue LoopBody::Count(CodeScope &loop, const RString &name, uint32_t hash, float from, float to, float step)
{
  GameValue result;
  GameVarSpace &scope = loop.Scope();
  VarBankType &variables = scope.GetVariables();
  GameEvaluator *e = _state.GetContext();
  // The context's reading place: the passes leave it at the code's, and it is given back
  // once the loop ends (nothing between two passes reads it).
  const CallerPlace caller{e->_local, e->_pos, e->_pos0, e->_statementOffset, e->_errorPosition};
  bool moved = false;
  // The runner of the form the passes run, kept from pass to pass: it holds only what
  // the form and the context give, which stay while the form does.
  std::optional<CodeRunner> runner;
  // The counter as the last pass left it, while no scope made or removed a variable
  // since it was found (the edits of the scopes' tree): the scope still holds it alone.
  GameVariable *counter = nullptr;
  uint64_t edits = 0;
  // Whether the edits were those kept when the last pass ended (nothing runs between two
  // passes that could make or remove a variable).
  bool same = false;
  for (float c = from; step >= 0 ? to > c : to < c;)
  {
    // Each pass starts with a scope that holds only the counter: one that holds nothing
    // else from the last pass is kept as it is.
    if (!counter || !same)
    {
      counter = variables.NItems() == 1 ? scope.FindHere(name, hash) : nullptr;
      if (!counter)
      {
        variables.Empty();
        scope.VarLocal(name);
        counter = scope.FindHere(name, hash);
      }
      edits = scope.GetEdits();
    }
    // A number held by the counter alone takes the next value in place.
    GameData *held = counter->_value.GetData();
    if (held && held->GetKind() == GameKindScalar && held->GetRefCount() == 1)
      static_cast<GameDataScalar *>(held)->Reset(c);
    else
      counter->_value = GameValue(c);
    counter->_readOnly = false;
    result = RunPass(e, moved, caller, runner);
    if (loop.MustStop())
    {
      // An error or a debugger's stop ends the passes here rather than letting the loop
      // run on idle to its bound. Each idle pass would have had its body refused and
      // given an empty value, so the loop gives that whenever another pass would come.
      if (!scope.GetLeave())
        if (const GameVariable *left = scope.Lookup(name, hash); left && !left->_value.IsNil())
          if (float next = left->_value.GetScalar() + step; step >= 0 ? to > next : to < next) result = GameValue();
      break;
    }
    // Read back as the body left it; the body may have changed it. With no variable made
    // or removed, the scope's own counter is what the lookup finds.
    GameVariable *now = counter;
    same = scope.GetEdits() == edits;
    if (!same)
    {
      // The scope's own variable is what the lookup finds first. The counter found there
      // alone (the body made or removed variables elsewhere) is the one the next pass
      // would find again: it is kept for the next pass's edits.
      now = scope.FindHere(name, hash);
      if (!now) now = scope.Lookup(name, hash);
      else if (now == counter && variables.NItems() == 1)
      {
        edits = scope.GetEdits();
        same = true;
      }
    }
    if (!now) break;
    if (now != counter) counter = nullptr;
    // A number (no nil) is read without asking the value.
    const GameData *value = now->_value.GetData();
    if (value && value->GetKind() == GameKindScalar)
    {
      c = static_cast<const GameDataScalar *>(value)->Value() + step;
      continue;
    }
    if (now->_value.IsNil()) break;
    c = now->_value.GetScalar() + step;
  }
  GiveBackPlace(e, moved, caller);
  return result;
}
