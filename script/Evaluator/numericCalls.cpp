#include "script/Evaluator/numericCalls.hpp"

#include "script/Evaluator/gameDataKinds.hpp"
#include "script/Evaluator/gameState.hpp"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
// The operations above in the order of the form's own, from CodeOpAdd on.
constexpr NumericOpCode BinaryOf[] = {NumericAdd,  NumericSubtract, NumericMultiply,       NumericDivide,
                                      NumericLess, NumericGreater,  NumericLessOrEqual,    NumericGreaterOrEqual,
                                      NumericEqual, NumericNotEqual};
} // namespace

class NumericTranslator
{
public:
  explicit NumericTranslator(GameState &state) : _state(state) {}

  bool Body(const NumericSource &source, bool argumentFirst);
  std::vector<uint8_t> Bytes() const;

private:
  // What a value on the form's operand stack is: a number, a truth, the "if" of a truth,
  // the mark of an "if" (its group), or the code a free name holds (its index).
  enum Kind : uint8_t
  {
    KindNumber,
    KindTruth,
    KindIf,
    KindMark,
    KindCode,
  };
  struct Operand
  {
    Kind _kind;
    uint32_t _argument;
  };
  struct Name
  {
    std::string _text;
    uint32_t _hash;
  };

  bool Statements(const NumericSource &source, int32_t ip, int32_t blocks);
  bool Expression(const NumericSource &source, int32_t &ip, int32_t blocks);
  bool Block(const GameValue &code, int32_t blocks);
  int32_t Declared(const RString &text, uint32_t hash) const;
  int32_t FreeName(const RString &text, uint32_t hash, bool code);
  bool Emit(NumericOpCode code, uint32_t slot = 0, float number = 0);
  bool Push(Kind kind, uint32_t argument = 0);
  bool Pop(Kind kind);
  bool IsIf(uint32_t group) const
  {
    const GameDispatch &dispatch = _state.FunctionsById(int32_t(group)).Dispatch(GameKindBool);
    return dispatch._overload >= 0 && dispatch._core == InlineIf;
  }

  GameState &_state;
  std::vector<NumericStep> _steps;
  // Where the last jump lands: another road reaches that step, so a literal just before
  // it is not the right operand of what follows.
  size_t _label = 0;
  std::vector<Name> _declared;
  std::vector<Name> _numbers;
  std::vector<Name> _codes;
  std::vector<Operand> _stack;
  int32_t _depth = 0;
  int32_t _maxBlocks = 0;
};

int32_t NumericTranslator::Declared(const RString &text, uint32_t hash) const
{
  for (size_t i = 0; i < _declared.size(); ++i)
    if (_declared[i]._hash == hash && _declared[i]._text == text.Data()) return int32_t(i);
  return -1;
}

int32_t NumericTranslator::FreeName(const RString &text, uint32_t hash, bool code)
{
  std::vector<Name> &names = code ? _codes : _numbers;
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i]._hash == hash && names[i]._text == text.Data()) return int32_t(i);
  if (_numbers.size() + _codes.size() >= size_t(NumericProgram::MaxFree)) return -1;
  names.push_back({text.Data(), hash});
  return int32_t(names.size() - 1);
}

bool NumericTranslator::Emit(NumericOpCode code, uint32_t slot, float number)
{
  // A literal right before a binary operation becomes its right operand.
  if (code >= NumericAdd && code <= NumericNotEqual && code != NumericDivide && _steps.size() > _label &&
      _steps.back()._code == NumericNumber)
  {
    static_assert(NumericMultiplyNumber - NumericAddNumber == NumericMultiply - NumericAdd &&
                      NumericNotEqualNumber - NumericLessNumber == NumericNotEqual - NumericLess,
                  "the operations with a literal follow the plain ones");
    NumericStep &last = _steps.back();
    last._code = uint8_t(code <= NumericMultiply ? NumericAddNumber + (code - NumericAdd)
                                                 : NumericLessNumber + (code - NumericLess));
    return true;
  }
  if (_steps.size() >= size_t(NumericProgram::MaxSteps)) return false;
  _steps.push_back({uint8_t(code), uint8_t(slot), 0, number});
  return true;
}

bool NumericTranslator::Push(Kind kind, uint32_t argument)
{
  _stack.push_back({kind, argument});
  if (kind == KindMark || kind == KindCode) return true;
  return ++_depth <= NumericProgram::MaxStack;
}

bool NumericTranslator::Pop(Kind kind)
{
  if (_stack.empty() || _stack.back()._kind != kind) return false;
  _stack.pop_back();
  if (kind != KindMark && kind != KindCode) --_depth;
  return true;
}

bool NumericTranslator::Body(const NumericSource &source, bool argumentFirst)
{
  _declared.push_back({_state.GetThisName().Data(), _state.GetThisHash()});
  // "private "_x"; _x = _this" first, as a call takes its argument: the private's slot
  // starts with it. Its operations: the statement, the mark with the name, the text,
  // "private", the end; the assignment's statement, its begin, `_this`, its end.
  int32_t ip = 0;
  const int32_t count = source.Count();
  if (argumentFirst)
  {
    const uint32_t name = source.Op(1).Argument();
    _declared.push_back({source.NameText(name).Data(), source.NameHash(name)});
    if (!Emit(NumericLocal, 0) || !Emit(NumericStore, 1)) return false;
    ip = 9;
  }
  else
  {
    // Only code that reads its argument is called: other forms keep no program.
    bool readsThis = false;
    for (int32_t i = 0; i < count && !readsThis; ++i)
    {
      const CodeOpCode code = source.Op(i).Code();
      readsThis = (code == CodeOpLocal || code == CodeOpLocalWith) &&
                  source.NameText(source.Op(i).Argument()).GetRef() == _state.GetThisName().GetRef();
    }
    if (!readsThis) return false;
  }
  return Statements(source, ip, 0) && Emit(NumericReturn);
}

bool NumericTranslator::Statements(const NumericSource &source, int32_t ip, int32_t blocks)
{
  _maxBlocks = std::max(_maxBlocks, blocks);
  const int32_t count = source.Count();
  // A block's statements run above what the expression around it has pushed.
  const size_t base = _stack.size();
  while (ip < count)
  {
    const CodeOp statement = source.Op(ip++);
    if (statement.Code() != CodeOpStatement || ip >= count) return false;
    if (statement.Argument() == CodeStatementExpression)
    {
      if (!Expression(source, ip, blocks)) return false;
      const CodeOp end = source.Op(ip - 1);
      if (end.Code() != CodeOpExpressionEnd) return false;
      // The last statement's number is the value; the others' are dropped.
      if (end.Argument() & CodeOpAtEnd) return ip == count && _stack.size() == base + 1 && Pop(KindNumber);
      if (_stack.size() != base + 1 || _stack.back()._kind == KindMark || _stack.back()._kind == KindCode) return false;
      Pop(_stack.back()._kind);
      if (!Emit(NumericPop)) return false;
      continue;
    }
    if (statement.Argument() != CodeStatementAssignment) return false;
    // An assignment only to a private of the frame (`_this` is read-only).
    const CodeOp begin = source.Op(ip++);
    if (begin.Code() != CodeOpAssignBegin) return false;
    const int32_t slot = Declared(source.NameText(begin.Argument()), source.NameHash(begin.Argument()));
    if (slot < 1 || !Expression(source, ip, blocks)) return false;
    const CodeOp end = source.Op(ip - 1);
    if (end.Code() != CodeOpAssignEnd || (end.Argument() & CodeOpAtEnd) || _stack.size() != base + 1 || !Pop(KindNumber) ||
        !Emit(NumericStore, uint32_t(slot)))
      return false;
  }
  return false;
}

bool NumericTranslator::Expression(const NumericSource &source, int32_t &ip, int32_t blocks)
{
  const int32_t count = source.Count();
  while (ip < count)
  {
    const CodeOp op = source.Op(ip++);
    const CodeOpCode code = op.Code();
    switch (code)
    {
    case CodeOpExpressionEnd:
    case CodeOpAssignEnd: return true;
    case CodeOpNumber:
      if (!Emit(NumericNumber, 0, float(op.Argument())) || !Push(KindNumber)) return false;
      break;
    case CodeOpNumberAdd:
    case CodeOpNumberSubtract:
    case CodeOpNumberMultiply:
    case CodeOpNumberDivide:
    case CodeOpNumberLess:
    case CodeOpNumberGreater:
    case CodeOpNumberLessOrEqual:
    case CodeOpNumberGreaterOrEqual:
    case CodeOpNumberEqual:
    case CodeOpNumberNotEqual:
    case CodeOpNumberLessIf:
    case CodeOpNumberGreaterIf:
    case CodeOpNumberLessOrEqualIf:
    case CodeOpNumberGreaterOrEqualIf:
    case CodeOpNumberEqualIf:
    case CodeOpNumberNotEqualIf:
      // The literal alone: the operations it was fused with follow as operations.
      if (!Emit(NumericNumber, 0, float(op.Argument())) || !Push(KindNumber)) return false;
      break;
    case CodeOpConstant:
    {
      const GameData *data = source.Constant(op.Argument()).GetData();
      if (!data || data->GetKind() != GameKindScalar) return false;
      if (!Emit(NumericNumber, 0, static_cast<const GameDataScalar *>(data)->Value()) || !Push(KindNumber))
        return false;
      break;
    }
    case CodeOpLocal:
    case CodeOpLocalWith:
    {
      const RString &text = source.NameText(op.Argument());
      const uint32_t hash = source.NameHash(op.Argument());
      if (int32_t slot = Declared(text, hash); slot >= 0)
      {
        if (!Emit(NumericLocal, uint32_t(slot)) || !Push(KindNumber)) return false;
        break;
      }
      // A name of the calling scopes: the code of the call right after it, else a number.
      const bool called = ip < count && source.Op(ip).Code() == CodeOpCallNumber;
      const int32_t index = FreeName(text, hash, called);
      if (index < 0) return false;
      if (called)
      {
        if (!Push(KindCode, uint32_t(index))) return false;
      }
      else if (!Emit(NumericFree, uint32_t(index)) || !Push(KindNumber))
        return false;
      break;
    }
    case CodeOpAdd:
    case CodeOpSubtract:
    case CodeOpMultiply:
    case CodeOpDivide:
    case CodeOpAddAssigned:
    case CodeOpSubtractAssigned:
    case CodeOpLess:
    case CodeOpGreater:
    case CodeOpLessOrEqual:
    case CodeOpGreaterOrEqual:
    case CodeOpEqual:
    case CodeOpNotEqual:
    {
      const CodeOpCode plain = code == CodeOpAddAssigned ? CodeOpAdd : code == CodeOpSubtractAssigned ? CodeOpSubtract : code;
      if (!Pop(KindNumber) || !Pop(KindNumber)) return false;
      if (!Emit(BinaryOf[plain - CodeOpAdd]) || !Push(plain >= CodeOpLess ? KindTruth : KindNumber)) return false;
      break;
    }
    case CodeOpUnaryMark:
    case CodeOpIfMark:
      if (!IsIf(op.Argument()) || !Push(KindMark, op.Argument())) return false;
      break;
    case CodeOpUnary:
      if (!Pop(KindTruth) || _stack.empty() || _stack.back()._kind != KindMark ||
          _stack.back()._argument != op.Argument() || !Pop(KindMark) || !Push(KindIf))
        return false;
      break;
    case CodeOpThenCodes:
    {
      // The two literals, "else" and "then" (as the compiler found them): the block the
      // truth chooses gives the value.
      if (ip + 2 >= count || source.Op(ip).Code() != CodeOpConstant || !Pop(KindIf)) return false;
      const GameValue &chosen = source.Constant(op.Argument());
      const GameValue &other = source.Constant(source.Op(ip).Argument());
      ip += 3;
      if (!Emit(NumericJumpUnless)) return false;
      const size_t unless = _steps.size() - 1;
      const size_t below = _stack.size();
      // Each block gives a number where the other would have given its own.
      if (!Block(chosen, blocks + 1) || !Pop(KindNumber) || !Emit(NumericJump)) return false;
      const size_t jump = _steps.size() - 1;
      _steps[unless]._target = uint16_t(_steps.size());
      _label = _steps.size();
      if (!Block(other, blocks + 1)) return false;
      _steps[jump]._target = uint16_t(_steps.size());
      _label = _steps.size();
      if (_stack.size() != below + 1) return false;
      break;
    }
    case CodeOpCallNumber:
    {
      if (_stack.size() < 2 || _stack.back()._kind != KindCode) return false;
      const uint32_t index = _stack.back()._argument;
      if (!Pop(KindCode) || !Pop(KindNumber) || !Emit(NumericCall, index) || !Push(KindNumber)) return false;
      break;
    }
    default: return false;
    }
  }
  return false;
}

namespace
{
// Reads a block's own form, compiled as its first run compiles it; it runs in the frame.
class FormSource final : public NumericSource
{
public:
  explicit FormSource(const CompiledCode &form) : _form(form) {}
  int32_t Count() const override { return _form.GetOpCount(); }
  CodeOp Op(int32_t index) const override { return _form.GetOp(index); }
  const RString &NameText(uint32_t index) const override { return _form.GetNameTexts()[index]; }
  uint32_t NameHash(uint32_t index) const override { return _form.GetNameHashes()[index]; }
  const GameValue &Constant(uint32_t index) const override { return _form.GetConstant(index); }

private:
  const CompiledCode &_form;
};
} // namespace

bool NumericTranslator::Block(const GameValue &code, int32_t blocks)
{
  const GameData *data = code.GetData();
  if (blocks >= NumericProgram::MaxNesting || !data || data->GetKind() != GameKindString) return false;
  const GameDataString &string = *static_cast<const GameDataString *>(data);
  CompiledCode *form = FormMadeFor(string, _state.GetMeaning());
  if (!form)
  {
    form = CompiledCode::Compile(_state, string.Value());
    string.KeepCompiled(form);
  }
  if (!form) return false;
  const size_t below = _stack.size();
  if (!Statements(FormSource(*form), 0, blocks)) return false;
  // The block's value stays on the stack for the "if" (Statements took it off).
  return _stack.size() == below && Push(KindNumber);
}

std::vector<uint8_t> NumericTranslator::Bytes() const
{
  NumericProgram header{};
  header._stepCount = uint16_t(_steps.size());
  header._freeCount = uint8_t(_numbers.size() + _codes.size());
  header._codeCount = uint8_t(_codes.size());
  header._declaredCount = uint8_t(_declared.size());
  header._contexts = uint8_t(1 + _maxBlocks);
  std::vector<NumericName> names;
  std::string texts;
  for (const std::vector<Name> *list : {&_numbers, &_codes, &_declared})
    for (const Name &name : *list)
    {
      names.push_back({name._hash, uint32_t(texts.size())});
      texts.append(name._text).push_back('\0');
    }
  std::vector<uint8_t> bytes(sizeof(header) + _steps.size() * sizeof(NumericStep) + names.size() * sizeof(NumericName) +
                             (texts.size() + 7) / 8 * 8);
  uint8_t *at = bytes.data();
  std::memcpy(at, &header, sizeof(header));
  at += sizeof(header);
  std::memcpy(at, _steps.data(), _steps.size() * sizeof(NumericStep));
  at += _steps.size() * sizeof(NumericStep);
  std::memcpy(at, names.data(), names.size() * sizeof(NumericName));
  at += names.size() * sizeof(NumericName);
  std::memcpy(at, texts.data(), texts.size());
  return bytes;
}

namespace
{
// The programs of one run, each with what its free names held when the run began.
struct Bound
{
  const NumericProgram *_program;
  float _numbers[NumericProgram::MaxFree];
  const Bound *_callees[NumericProgram::MaxFree];
};

constexpr int32_t MaxBound = 8;

bool SameName(const NumericProgram &a, const NumericName &x, const NumericProgram &b, const NumericName &y)
{
  return x._hash == y._hash && std::strcmp(a.Text(x), b.Text(y)) == 0;
}

// The program of the code a variable holds, when the form is made for what names mean now.
const NumericProgram *ProgramOf(const GameState &state, const GameValue &value)
{
  const GameData *data = value.GetData();
  if (!data || data->GetKind() != GameKindString) return nullptr;
  const GameDataString &string = *static_cast<const GameDataString *>(data);
  const CompiledCode *form = FormMadeFor(string, state.GetMeaning());
  return form ? form->GetNumeric() : nullptr;
}

int32_t Bind(const GameState &state, const GameVarSpace &caller, const NumericProgram &program, Bound *bound,
             int32_t &count)
{
  for (int32_t i = 0; i < count; ++i)
    if (bound[i]._program == &program) return i;
  if (count >= MaxBound) return -1;
  const int32_t at = count++;
  bound[at]._program = &program;
  const int32_t numbers = program._freeCount - program._codeCount;
  for (int32_t k = 0; k < program._freeCount; ++k)
  {
    const NumericName &name = program.Free()[k];
    const GameVariable *found = caller.Lookup(program.Text(name), name._hash);
    if (!found) return -1;
    const GameData *data = found->_value.GetData();
    if (k < numbers)
    {
      if (!data || data->GetKind() != GameKindScalar) return -1;
      bound[at]._numbers[k] = static_cast<const GameDataScalar *>(data)->Value();
      continue;
    }
    const NumericProgram *callee = ProgramOf(state, found->_value);
    if (!callee) return -1;
    const int32_t index = Bind(state, caller, *callee, bound, count);
    if (index < 0) return -1;
    bound[at]._callees[k - numbers] = &bound[index];
  }
  return at;
}

float Truth(bool value) { return value ? 1.0f : 0.0f; }

bool Run(const Bound &bound, float argument, float &value, int32_t contextsFree)
{
  const NumericProgram &program = *bound._program;
  if (contextsFree < program._contexts) return false;
  contextsFree -= program._contexts;
  float slots[NumericProgram::MaxSlots];
  slots[0] = argument;
  float stack[NumericProgram::MaxStack];
  int32_t sp = 0;
  const NumericStep *const steps = program.Steps();
  for (const NumericStep *step = steps;; ++step)
  {
    switch (step->_code)
    {
    case NumericLocal: stack[sp++] = slots[step->_slot]; break;
    case NumericNumber: stack[sp++] = step->_number; break;
    case NumericFree: stack[sp++] = bound._numbers[step->_slot]; break;
    case NumericAdd: --sp, stack[sp - 1] = stack[sp - 1] + stack[sp]; break;
    case NumericSubtract: --sp, stack[sp - 1] = stack[sp - 1] - stack[sp]; break;
    case NumericMultiply: --sp, stack[sp - 1] = stack[sp - 1] * stack[sp]; break;
    case NumericDivide:
      if (stack[--sp] == 0) return false;
      stack[sp - 1] = stack[sp - 1] / stack[sp];
      break;
    case NumericLess: --sp, stack[sp - 1] = Truth(stack[sp - 1] < stack[sp]); break;
    case NumericGreater: --sp, stack[sp - 1] = Truth(stack[sp - 1] > stack[sp]); break;
    case NumericLessOrEqual: --sp, stack[sp - 1] = Truth(stack[sp - 1] <= stack[sp]); break;
    case NumericGreaterOrEqual: --sp, stack[sp - 1] = Truth(stack[sp - 1] >= stack[sp]); break;
    case NumericEqual: --sp, stack[sp - 1] = Truth(stack[sp - 1] == stack[sp]); break;
    case NumericNotEqual: --sp, stack[sp - 1] = Truth(stack[sp - 1] != stack[sp]); break;
    case NumericAddNumber: stack[sp - 1] = stack[sp - 1] + step->_number; break;
    case NumericSubtractNumber: stack[sp - 1] = stack[sp - 1] - step->_number; break;
    case NumericMultiplyNumber: stack[sp - 1] = stack[sp - 1] * step->_number; break;
    case NumericLessNumber: stack[sp - 1] = Truth(stack[sp - 1] < step->_number); break;
    case NumericGreaterNumber: stack[sp - 1] = Truth(stack[sp - 1] > step->_number); break;
    case NumericLessOrEqualNumber: stack[sp - 1] = Truth(stack[sp - 1] <= step->_number); break;
    case NumericGreaterOrEqualNumber: stack[sp - 1] = Truth(stack[sp - 1] >= step->_number); break;
    case NumericEqualNumber: stack[sp - 1] = Truth(stack[sp - 1] == step->_number); break;
    case NumericNotEqualNumber: stack[sp - 1] = Truth(stack[sp - 1] != step->_number); break;
    case NumericJumpUnless:
      if (stack[--sp] == 0) step = steps + step->_target - 1;
      break;
    case NumericJump: step = steps + step->_target - 1; break;
    case NumericStore: slots[step->_slot] = stack[--sp]; break;
    case NumericPop: --sp; break;
    case NumericCall:
      if (!Run(*bound._callees[step->_slot], stack[sp - 1], stack[sp - 1], contextsFree)) return false;
      break;
    case NumericReturn: value = stack[sp - 1]; return true;
    }
  }
}
} // namespace

std::vector<uint8_t> TranslateNumeric(GameState &state, const NumericSource &source, bool argumentFirst)
{
  // The blocks compiled on the way translate their own forms in turn: a text of literals
  // nested deeper than that keeps no program, so that the compilers' stack stays bounded
  // whatever the text.
  static constinit thread_local int32_t nesting = 0;
  if (nesting >= NumericProgram::MaxNesting) return {};
  ++nesting;
  NumericTranslator translator(state);
  const bool made = translator.Body(source, argumentFirst);
  --nesting;
  if (!made) return {};
  return translator.Bytes();
}

bool RunNumeric(GameState &state, const NumericProgram &program, const GameVarSpace &caller, int32_t contextsFree,
                float argument, float &value)
{
  Bound bound[MaxBound];
  int32_t count = 0;
  if (Bind(state, caller, program, bound, count) < 0) return false;
  // A free name of one program must mean the same in the frames of all: none declares it
  // (a frame's variable would hide the calling scopes' from the calls it makes). A private
  // named like a global is left to the run as always, which checks the global.
  for (int32_t i = 0; i < count; ++i)
  {
    const NumericProgram &a = *bound[i]._program;
    for (int32_t j = 0; j < count; ++j)
    {
      const NumericProgram &b = *bound[j]._program;
      for (int32_t k = 0; k < a._freeCount; ++k)
        for (int32_t d = 0; d < b._declaredCount; ++d)
          if (SameName(a, a.Free()[k], b, b.Declared()[d])) return false;
    }
    for (int32_t d = 1; d < a._declaredCount; ++d)
    {
      const NumericName &name = a.Declared()[d];
      if (state.GetVariables().MayHold(name._hash) && state.FindHere(a.Text(name), name._hash)) return false;
    }
  }
  return Run(bound[0], argument, value, contextsFree);
}
