// Reads a code block's text once into its compiled form, step by step as the one-pass
// reader reads it (gameReader.cpp): the same words, the same decisions, the same order of
// reductions on an operand stack that here holds only the operators, and the reading
// position of every step. It also reads a statement again under the decisions of a form,
// to give the reader the operand stack a run has built (ReplayStatement).
#include "base/Strings/asciiCase.hpp"
#include "base/Strings/leadingDecimal.hpp"
#include "script/Evaluator/compiledCode.hpp"
#include "script/Evaluator/coreHandlers.hpp"
#include "script/Evaluator/gameDataKinds.hpp"
#include "script/Evaluator/gameState.hpp"
#include "script/Evaluator/numericCalls.hpp"
#include "script/Evaluator/scriptLexing.hpp"
#include "script/Evaluator/valuePool.hpp"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

using namespace ScriptLexing;

namespace
{
std::atomic<int64_t> GFormBytes{0};
std::atomic<int64_t> GTextBytes{0};
std::atomic<int64_t> GPeakFormBytes{0};
std::atomic<int64_t> GPeakTextBytes{0};

void CountForm(int64_t form, int64_t text)
{
  int64_t forms = GFormBytes.fetch_add(form, std::memory_order_relaxed) + form;
  int64_t texts = GTextBytes.fetch_add(text, std::memory_order_relaxed) + text;
  if (form > 0 && forms > GPeakFormBytes.load(std::memory_order_relaxed))
  {
    GPeakFormBytes.store(forms, std::memory_order_relaxed);
    GPeakTextBytes.store(texts, std::memory_order_relaxed);
  }
}

// The handlers that look at nothing of the context they run in but its error (and the
// values' budget): a block that calls no others shows nothing of whether it has a
// context of its own.
bool LooksAtNoContext(UnaryFunction function)
{
  return IsContextBlind(function);
}

bool LooksAtNoContext(BinaryFunction function)
{
  return IsContextBlind(function);
}

// Whether every overload of the group is one of the functions.
template <class Group, class Function, size_t N>
bool OnlyOverloads(const Group &group, const Function (&functions)[N])
{
  for (int32_t i = 0; i < group._overloads.Size(); ++i)
  {
    bool known = false;
    for (Function function : functions) known = known || group._overloads[i]._operator->GetFunction() == function;
    if (!known) return false;
  }
  return group._overloads.Size() > 0;
}

// How deep the literal blocks of "then" are being read for whether they may run in the
// calling context; deeper ones are left to run in contexts of their own, so that a text
// of blocks nested without end is not read to its end on this thread's stack.
thread_local int32_t GLiteralDepth = 0;
constexpr int32_t MaxLiteralDepth = 8;

// The bytes a value block of the size takes: its class's in the value pool.
size_t ValueBlockSize(size_t size)
{
  size_t sizeClass = ValuePool::ClassOf(size);
  return sizeClass < ValuePool::ClassCount ? ValuePool::ClassSizes[sizeClass] : size;
}
} // namespace

CompiledCodeStats GetCompiledCodeStats()
{
  return {GFormBytes.load(), GTextBytes.load(), GPeakFormBytes.load(), GPeakTextBytes.load()};
}

void ResetCompiledCodePeaks()
{
  GPeakFormBytes.store(GFormBytes.load());
  GPeakTextBytes.store(GTextBytes.load());
}

CompiledCode::~CompiledCode()
{
  for (int32_t i = 0; i < _nameCount; ++i) Names()[i].~RString();
  for (int32_t i = 0; i < _constantCount; ++i) Constants()[i].~GameValue();
}

void CompiledRun::End()
{
  _form->Destroy();
}

void CompiledCode::Destroy() const
{
  CompiledRun *outermost = nullptr;
  for (CompiledRun *run = CompiledRun::_innermost; run; run = run->_outer)
    if (run->_form == this) outermost = run;
  if (outermost)
  {
    outermost->_ending = true;
    return;
  }
  CountForm(-int64_t(_size), -int64_t(_text.GetLength()));
  void *block = const_cast<CompiledCode *>(this);
  this->~CompiledCode();
  std::free(block);
}

bool CompiledCode::WasGlobal(const char *key) const
{
  for (int32_t i = 0; i < _globalCount; ++i)
    if (std::strcmp(Names()[Globals()[i]], key) == 0) return true;
  return false;
}

// The reading of one text: to make its form, or to read one statement again.
class CodeCompiler
{
public:
  // Making a form.
  CodeCompiler(GameState &state, const RString &text) : _state(state), _text(text.Data()) {}
  // Reading a statement of the form again.
  CodeCompiler(GameState &state, const CompiledCode &form) : _state(state), _text(form.GetText().Data()), _replay(&form) {}

  CompiledCode *Compile(const RString &text);
  bool Replay(int32_t statementOffset, int32_t statementOp, int32_t stopAt, CodeReaderState &into);

private:
  // The form as read so far, for its numeric program.
  class CompilerSource final : public NumericSource
  {
  public:
    explicit CompilerSource(const CodeCompiler &compiler) : _compiler(compiler) {}
    int32_t Count() const override { return int32_t(_compiler._ops.size()); }
    CodeOp Op(int32_t index) const override { return _compiler._ops[size_t(index)]; }
    const RString &NameText(uint32_t index) const override { return _compiler._names[index]._key; }
    uint32_t NameHash(uint32_t index) const override { return _compiler._names[index]._hash; }
    const GameValue &Constant(uint32_t index) const override { return _compiler._constants[index]; }

  private:
    const CodeCompiler &_compiler;
  };

private:
  // How a step of the reading ended: on, or the statement list ends there (an error the
  // text shows, or a form past its limits), or the replay reached its word.
  enum Status
  {
    Go,
    End,
    Stop,
  };

  struct Entry
  {
    int32_t _kind;
    int32_t _priority;
    int32_t _group;
  };

  Status CompileStatements();
  Status CompileAssignment(bool &empty, uint32_t &name);
  // One expression; empty tells that it had nothing.
  Status CompileExpression(bool &empty);
  Status CompileOperand();
  Status Reduce(int32_t priority, const char *at);
  // The reader stands before a word: a replay that has reached its operation stops here.
  Status BeginWord(bool operatorPosition);

  Status Emit(CodeOpCode code, uint32_t argument, const char *at);
  // Whether the operations may run in the calling context (CompiledCode::IsInline).
  bool MayRunInline() const;
  // Whether a block of the operations may leave its scope unmade until it makes a local
  // variable (CompiledCode::RunsWithoutScope).
  bool MayRunWithoutScope() const;
  // Of a nular operation or the end of an assignment, whether it leaves the context and
  // what names mean alone; of a unary one, whether every overload of its group looks at
  // no context (or is alsoAllowed).
  bool LeavesNamesAndContext(const CodeOp &op) const;
  bool UnaryLooksAtNoContext(const CodeOp &op, UnaryFunction alsoAllowed = nullptr) const;
  // Marks the binary operators whose overload for two numbers the run does in place.
  void SpecialiseNumbers();
  // Marks the declarations of one local name by "private" (CodeOpPrivateName), their names
  // made names of the form.
  void SpecialisePrivates();
  // Whether the form's operations begin as called code that takes its argument into a
  // private variable does (CompiledCode::TakesArgumentFirst of a narrow form, and its
  // numeric program).
  bool TakesArgumentFirst() const;
  // Marks "switch v do {block}", "try {...} catch {...}" and "find" on an array literal
  // (CodeOpSwitch, CodeOpTry, CodeOpArrayFind), whose runs take roads of their own where
  // the operands allow.
  void SpecialiseConstructs();
  // Marks the local variables that an in-place operation takes at once (CodeOpLocalWith).
  void SpecialiseLocals();
  // Marks the searches of array literals of constants for a plain operand
  // (CodeOpConstantFind) and the steps of an array's element by a number literal
  // (CodeOpLocalElementStep).
  void SpecialiseElements();
  // Marks the numbers' floors and negations (CodeOpUnaryNumber), and the additions and
  // subtractions whose result an assignment takes at once (CodeOpAddAssigned,
  // CodeOpSubtractAssigned).
  void SpecialiseAssignments();
  // Marks the marks of "if" on a local compared with a number literal (CodeOpIfMark).
  void SpecialiseConditions();
  // Whether the operation pushes a code literal whose own form may run in the calling
  // context (made now and kept with the literal's value, which the run finds).
  bool IsInlineLiteral(const CodeOp &op) const;
  // A number literal read up to _pos.
  Status EmitNumber(float value);
  Status Error(int32_t code, const char *at)
  {
    Emit(CodeOpError, uint32_t(code), at);
    return End;
  }
  bool Push(int32_t kind, int32_t priority, int32_t group)
  {
    if (_sp >= GameEvaluator::MaxOperands) return false;
    _stack[_sp++] = Entry{kind, priority, group};
    return true;
  }

  // Whether the word names a global variable; asked only where the answer changes what
  // the word means. A replay answers as the state answered when the form was made.
  bool IsGlobal(const Word &word);
  uint32_t NameIndex(const char *key, uint32_t hash);
  uint32_t ConstantIndex(const GameValue &value, const std::string &key);
  uint32_t NumberIndex(float value);
  uint32_t TextIndex(const char *from, int32_t length);

  GameState &_state;
  const char *_text;
  const char *_pos = nullptr;

  // Replaying: the form, the operation to stop before, where the stack goes, and whether
  // the statement still reads as the form read it.
  const CompiledCode *_replay = nullptr;
  int32_t _stopAt = -1;
  CodeReaderState *_into = nullptr;
  int32_t _opCount = 0;
  bool _same = true;

  std::vector<CodeOp> _ops;
  bool _wordStart = false;
  // An argument or a count past what a form holds: the text is left to the reader.
  bool _overflow = false;
  struct Name
  {
    RString _key;
    uint32_t _hash;
  };
  std::vector<Name> _names;
  std::unordered_map<std::string, uint32_t> _nameIndexes;
  std::vector<GameValue> _constants;
  std::unordered_map<std::string, uint32_t> _constantIndexes;
  std::vector<uint32_t> _globals;

  Entry _stack[GameEvaluator::MaxOperands];
  int32_t _sp = 0;
  int32_t _parenLevel = 0;
  int32_t _bracketLevel = 0;
};

CodeCompiler::Status CodeCompiler::Emit(CodeOpCode code, uint32_t argument, const char *at)
{
  if (argument > CodeOp::MaxArgument)
  {
    _overflow = true;
    return End;
  }
  CodeOp op{uint32_t(code) | (_wordStart ? CodeOp::WordMark : 0) | (argument << 8), uint32_t(at - _text)};
  _wordStart = false;
  if (_replay)
  {
    // The statement reads as the form read it while each step has the same operation at
    // the same position; names and constants are numbered anew and are not compared.
    bool numbered = code == CodeOpConstant || code == CodeOpLocal || code == CodeOpName || code == CodeOpErrorName ||
                    code == CodeOpAssignBegin || code == CodeOpAssignEnd;
    if (_opCount >= _replay->GetOpCount()) _same = false;
    else
    {
      const CodeOp was = _replay->GetOp(_opCount);
      // A declaration's mark keeps its name; its group is the one the operation after the
      // literal applies.
      uint32_t wasArgument = was.Argument();
      if ((was.Code() == CodeOpPrivateName || was.Code() == CodeOpPrivateAssigned) &&
          _opCount + 2 < _replay->GetOpCount())
        wasArgument = _replay->GetOp(_opCount + 2).Argument();
      if (ReadAs(was.Code()) != code || was._position != op._position || (!numbered && wasArgument != argument))
        _same = false;
    }
    ++_opCount;
    return Go;
  }
  _ops.push_back(op);
  return Go;
}

CodeCompiler::Status CodeCompiler::BeginWord(bool operatorPosition)
{
  _wordStart = true;
  if (!_replay || _opCount != _stopAt) return Go;
  CodeReaderState &into = *_into;
  into._count = _sp;
  for (int32_t i = 0; i < _sp; ++i) into._entries[i] = {_stack[i]._kind, _stack[i]._priority, _stack[i]._group};
  into._parenLevel = _parenLevel;
  into._bracketLevel = _bracketLevel;
  into._position = int32_t(_pos - _text);
  into._operatorPosition = operatorPosition;
  return Stop;
}

bool CodeCompiler::IsGlobal(const Word &word)
{
  if (_replay) return _replay->WasGlobal(word._text);
  if (!_state.FindHere(word._text, word._hash)) return false;
  uint32_t index = NameIndex(word._text, word._hash);
  for (uint32_t known : _globals)
    if (known == index) return true;
  _globals.push_back(index);
  return true;
}

uint32_t CodeCompiler::NameIndex(const char *key, uint32_t hash)
{
  if (_replay) return 0;
  auto found = _nameIndexes.find(key);
  if (found != _nameIndexes.end()) return found->second;
  uint32_t index = uint32_t(_names.size());
  _names.push_back(Name{*key ? _state.Intern(key, hash) : RString(), hash});
  _nameIndexes.emplace(key, index);
  return index;
}

uint32_t CodeCompiler::ConstantIndex(const GameValue &value, const std::string &key)
{
  if (_replay) return 0;
  auto found = _constantIndexes.find(key);
  if (found != _constantIndexes.end()) return found->second;
  uint32_t index = uint32_t(_constants.size());
  _constants.push_back(value);
  _constantIndexes.emplace(key, index);
  return index;
}

uint32_t CodeCompiler::NumberIndex(float value)
{
  if (_replay) return 0;
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  std::string key(1, 'n');
  key.append(reinterpret_cast<const char *>(&bits), sizeof bits);
  auto found = _constantIndexes.find(key);
  if (found != _constantIndexes.end()) return found->second;
  return ConstantIndex(GameValue(value), key);
}

uint32_t CodeCompiler::TextIndex(const char *from, int32_t length)
{
  if (_replay) return 0;
  std::string key(1, 's');
  key.append(from, size_t(length));
  auto found = _constantIndexes.find(key);
  if (found != _constantIndexes.end()) return found->second;
  return ConstantIndex(GameValue(RString(from, length)), key);
}

CodeCompiler::Status CodeCompiler::CompileStatements()
{
  _pos = _text;
  while (*_pos)
  {
    _pos = SkipBlanks(_pos);
    // An assignment: a run of word characters, blanks, then "=" but not "==".
    const char *p = _pos;
    while (IsWordChar(*p)) ++p;
    p = SkipBlanks(p);
    bool assignment = p[0] == '=' && p[1] != '=';
    bool empty = false;
    uint32_t name = 0;
    Status status;
    if (assignment)
    {
      if ((status = Emit(CodeOpStatement, CodeStatementAssignment, _pos)) != Go) return status;
      status = CompileAssignment(empty, name);
    }
    else
    {
      bool nothing = *_pos == ';' || !*_pos;
      status = Emit(CodeOpStatement, nothing ? CodeStatementEmpty : CodeStatementExpression, _pos);
      if (status == Go) status = CompileExpression(empty);
    }
    if (status != Go) return status;
    const char *end = _pos;
    _pos = SkipBlanks(_pos);
    uint32_t atEnd = *_pos ? 0 : CodeOpAtEnd;
    if (assignment) status = Emit(CodeOpAssignEnd, name << 2 | (empty ? 2u : 0u) | atEnd, end);
    else status = Emit(empty ? CodeOpEmptyEnd : CodeOpExpressionEnd, atEnd, end);
    if (status != Go || atEnd) return status;
    if (*_pos == ';' || *_pos == ',')
    {
      ++_pos;
      continue;
    }
    return Error(EvalSemicolon, _pos);
  }
  return Go;
}

CodeCompiler::Status CodeCompiler::CompileAssignment(bool &empty, uint32_t &name)
{
  Word word;
  if (IsLetter(*_pos) || *_pos == '_') _pos = word.Read(_pos);
  if (word._length == 0) return Error(EvalBadVar, _pos);
  _pos = SkipBlanks(_pos);
  if (*_pos != '=') return Error(EvalEqu, _pos);
  name = NameIndex(word._text, word._hash);
  if (Status status = Emit(CodeOpAssignBegin, name, _pos); status != Go) return status;
  _pos = SkipBlanks(_pos + 1);
  return CompileExpression(empty);
}

CodeCompiler::Status CodeCompiler::Reduce(int32_t priority, const char *at)
{
  while (_sp >= 2)
  {
    Entry &top = _stack[_sp - 1];
    Entry &below = _stack[_sp - 2];
    if (top._kind == GameEvaluator::OperList) break;
    if (below._kind == GameEvaluator::OperNone || below._kind == GameEvaluator::OperList) break;
    if (below._priority < priority) break;
    CodeOpCode code = below._kind == GameEvaluator::OperBinary ? CodeOpBinary : CodeOpUnary;
    if (Status status = Emit(code, uint32_t(below._group), at); status != Go) return status;
    below = Entry{GameEvaluator::OperNone, -1, -1};
    --_sp;
  }
  return Go;
}

CodeCompiler::Status CodeCompiler::CompileOperand()
{
  const char *p = _pos;
  char c = *p;

  if (IsLetter(c) || c == '_')
  {
    Word name;
    _pos = name.Read(p);
    if (name._text[0] == '_') return Emit(CodeOpLocal, NameIndex(name._text, name._hash), _pos);
    const GameNular *nular = _state.FindNularItem(name._text, name._hash);
    if (nular && !IsGlobal(name))
    {
      // The core's truths never change: the state's own values stand for them.
      NularFunction function = nular->_entry._operator->GetFunction();
      if (function == CoreOperators::True) return Emit(CodeOpConstant, ConstantIndex(_state._true, "t"), _pos);
      if (function == CoreOperators::False) return Emit(CodeOpConstant, ConstantIndex(_state._false, "f"), _pos);
      return Emit(CodeOpNular, uint32_t(nular->_id), _pos);
    }
    return Emit(CodeOpName, NameIndex(name._text, name._hash), _pos);
  }

  if (c == '"' || c == '\'')
  {
    std::string text;
    const char *end = ReadQuoted(p + 1, c, text);
    _pos = end;
    if (!*end) return Error(c == '"' ? EvalQuote : EvalSingleQuote, _pos);
    _pos = end + 1;
    return Emit(CodeOpConstant, TextIndex(text.data(), int32_t(text.size())), _pos);
  }

  if (c == '{')
  {
    const char *from = p + 1;
    const char *end = CodeBlockEnd(from);
    _pos = end;
    if (!*end) return Error(EvalCloseBraces, _pos);
    _pos = end + 1;
    return Emit(CodeOpConstant, TextIndex(from, int32_t(end - from)), _pos);
  }

  if ((c == '0' && p[1] == 'x') || c == '$')
  {
    p += c == '$' ? 1 : 2;
    bool any;
    float value = HexValue(p, any);
    _pos = p;
    if (!any) return Error(EvalNum, _pos);
    return EmitNumber(value);
  }

  const char *end;
  double value = LeadingDecimal(p, &end);
  if (end == p) return Error(EvalNum, _pos);
  _pos = end;
  return EmitNumber(float(value));
}

CodeCompiler::Status CodeCompiler::EmitNumber(float value)
{
  if (value >= 0 && value <= float(CodeOp::MaxArgument) && !std::signbit(value) && float(uint32_t(value)) == value)
    return Emit(CodeOpNumber, uint32_t(value), _pos);
  return Emit(CodeOpConstant, NumberIndex(value), _pos);
}

CodeCompiler::Status CodeCompiler::CompileExpression(bool &empty)
{
  _parenLevel = 0;
  _bracketLevel = 0;
  _sp = 0;
  empty = *_pos == ';' || !*_pos;
  if (empty) return Go;

  // Opens a bracket level; a level past the bound ends the expression.
  auto open = [&](int32_t &level) {
    if (level >= GameEvaluator::MaxBracketLevel) return false;
    level += 10;
    return true;
  };
  Status status;

  for (;;)
  {
    // Operand position.
    if ((status = BeginWord(false)) != Go) return status;
    _pos = SkipBlanks(_pos);
    const char *p = _pos;
    char c = *p;
    if (c == '(')
    {
      if (!open(_parenLevel)) return Error(EvalLineLong, _pos);
      ++_pos;
      continue;
    }
    if (c == '[')
    {
      const char *q = SkipBlanks(p + 1);
      if (*q == ']')
      {
        _pos = q + 1;
        if (_sp >= GameEvaluator::MaxOperands) return Error(EvalLineLong, _pos);
        if ((status = Emit(CodeOpEmptyArray, 0, _pos)) != Go) return status;
        Push(GameEvaluator::OperNone, -1, -1);
      }
      else
      {
        if (!open(_bracketLevel)) return Error(EvalLineLong, _pos);
        _pos = q;
        continue;
      }
    }
    else
    {
      const GameFunctions *unary = nullptr;
      int32_t length = 0;
      Word word;
      if (IsLetter(c))
      {
        const char *after = word.Read(p);
        unary = _state.FindFunctions(word._text, word._hash);
        // A global variable of the name is an operand, whatever operator has the name.
        if (unary && IsGlobal(word)) unary = nullptr;
        length = int32_t(after - p);
      }
      else if (_state._unaryStarts[static_cast<unsigned char>(c)])
      {
        if (c && p[1] && (unary = _state.FindFunctions(Symbol(p, 2)._text))) length = 2;
        else if ((unary = _state.FindFunctions(Symbol(p, 1)._text))) length = 1;
      }
      if (unary)
      {
        if (_sp >= GameEvaluator::MaxOperands) return Error(EvalLineLong, _pos);
        _pos = p + length;
        if ((status = Emit(CodeOpUnaryMark, uint32_t(unary->_id), _pos)) != Go) return status;
        Push(GameEvaluator::OperUnary, UnaryPriority + _parenLevel + _bracketLevel, unary->_id);
        continue;
      }
      if (_sp >= GameEvaluator::MaxOperands) return Error(EvalLineLong, _pos);
      if ((status = CompileOperand()) != Go) return status;
      Push(GameEvaluator::OperNone, -1, -1);
    }

    // Operator position.
    for (;;)
    {
      if ((status = BeginWord(true)) != Go) return status;
      _pos = SkipBlanks(_pos);
      p = _pos;
      c = *p;
      int32_t levels = _parenLevel + _bracketLevel;
      // The end of the expression: the text's end, ";", or "," outside brackets.
      if (!c || c == ';' || (c == ',' && _bracketLevel == 0))
      {
        if (_parenLevel != 0) return Error(EvalCloseB, _pos);
        if (_bracketLevel != 0) return Error(EvalCloseBrackets, _pos);
        if ((status = Reduce(0, _pos)) != Go) return status;
        if (_sp != 1) return Error(EvalGen, _pos);
        return Go;
      }
      if (c == ')')
      {
        ++_pos;
        _parenLevel -= 10;
        if (_parenLevel < 0) return Error(EvalOpenB, _pos);
        continue;
      }
      if (c == ',' || c == ']')
      {
        // The element before the separator is complete: it becomes a list entry.
        ++_pos;
        if ((status = Reduce(levels, _pos)) != Go) return status;
        Entry &last = _stack[_sp - 1];
        last._kind = GameEvaluator::OperList;
        last._priority = levels;
        if (c == ',') break;
        _bracketLevel -= 10;
        if (_bracketLevel < 0) return Error(EvalOpenBrackets, _pos);
        int32_t inside = _bracketLevel + _parenLevel + 10;
        int32_t first = _sp;
        while (first > 0 && _stack[first - 1]._priority >= inside) --first;
        if ((status = Emit(CodeOpArray, uint32_t(_sp - first), _pos)) != Go) return status;
        _sp = first;
        if (!Push(GameEvaluator::OperNone, -1, -1)) return Error(EvalLineLong, _pos);
        continue;
      }

      // A binary operator.
      const GameOperators *binary = nullptr;
      Word word;
      int32_t length = 0;
      if (IsLetter(c) || c == '_')
      {
        const char *after = word.Read(p);
        length = int32_t(after - p);
        binary = _state.FindOperators(word._text, word._hash);
        // A word that names a global variable is never an operator.
        if (binary && IsGlobal(word)) binary = nullptr;
        if (!binary)
        {
          if ((status = Emit(CodeOpErrorName, NameIndex(word._text, word._hash), _pos)) != Go) return status;
          return End;
        }
      }
      else
      {
        if (_state._binaryStarts[static_cast<unsigned char>(c)])
        {
          if (p[1] && (binary = _state.FindOperators(Symbol(p, 2)._text))) length = 2;
          else if ((binary = _state.FindOperators(Symbol(p, 1)._text))) length = 1;
        }
        if (!binary)
        {
          if ((status = Emit(CodeOpErrorName, NameIndex("", 0), _pos)) != Go) return status;
          return End;
        }
      }
      _pos = p + length;
      int32_t priority = binary->_priority + levels;
      if ((status = Reduce(priority, _pos)) != Go) return status;
      Entry &top = _stack[_sp - 1];
      top._kind = GameEvaluator::OperBinary;
      top._priority = priority;
      top._group = binary->_id;
      break;
    }
  }
}

bool CodeCompiler::IsInlineLiteral(const CodeOp &op) const
{
  if (op.Code() != CodeOpConstant) return false;
  const GameValue &value = _constants[op.Argument()];
  const GameData *data = value.GetData();
  if (!data || data->GetKind() != GameKindString || GLiteralDepth >= MaxLiteralDepth) return false;
  const GameDataString &string = *static_cast<const GameDataString *>(data);
  ++GLiteralDepth;
  CompiledCode *form = CompiledCode::Compile(_state, string.Value());
  --GLiteralDepth;
  string.KeepCompiled(form);
  return form && form->IsInline();
}

bool CodeCompiler::LeavesNamesAndContext(const CodeOp &op) const
{
  if (op.Code() == CodeOpNular)
  {
    NularFunction function = _state.NularById(int32_t(op.Argument()))._entry._operator->GetFunction();
    return function == CoreOperators::Nil || function == CoreOperators::Pi;
  }
  // A global named like an operator changes what names mean.
  const Name &name = _names[op.Argument() >> 2];
  return name._key.Data()[0] == '_' || !_state.IsOperatorName(name._key, name._hash);
}

bool CodeCompiler::UnaryLooksAtNoContext(const CodeOp &op, UnaryFunction alsoAllowed) const
{
  const GameFunctions &group = _state.FunctionsById(int32_t(op.Argument()));
  for (int32_t k = 0; k < group._overloads.Size(); ++k)
  {
    UnaryFunction function = group._overloads[k]._operator->GetFunction();
    if (function != alsoAllowed && !LooksAtNoContext(function)) return false;
  }
  return true;
}

bool CodeCompiler::MayRunInline() const
{
  static const BinaryFunction thens[] = {CoreOperators::ThenCode, CoreOperators::ThenElse};
  static const BinaryFunction elses[] = {CoreOperators::Else};
  for (size_t i = 0; i < _ops.size(); ++i)
  {
    const CodeOp &op = _ops[i];
    switch (op.Code())
    {
    case CodeOpUnary:
    case CodeOpUnaryMark:
      if (!UnaryLooksAtNoContext(op)) return false;
      break;
    case CodeOpBinary:
    {
      const GameOperators &group = _state.OperatorsById(int32_t(op.Argument()));
      bool blind = true;
      for (int32_t k = 0; blind && k < group._overloads.Size(); ++k)
        blind = LooksAtNoContext(group._overloads[k]._operator->GetFunction());
      if (blind) break;
      // "then" with a literal block, or with the pair of two that "else" makes of two
      // literals: blocks that run in the calling context in their turn.
      if (!OnlyOverloads(group, thens)) return false;
      if (i >= 1 && IsInlineLiteral(_ops[i - 1])) break;
      if (i >= 3 && _ops[i - 1].Code() == CodeOpBinary &&
          OnlyOverloads(_state.OperatorsById(int32_t(_ops[i - 1].Argument())), elses) &&
          IsInlineLiteral(_ops[i - 3]) && IsInlineLiteral(_ops[i - 2]))
        break;
      return false;
    }
    case CodeOpNular:
    case CodeOpAssignEnd:
      if (!LeavesNamesAndContext(op)) return false;
      break;
    default: break;
    }
  }
  return true;
}

bool CodeCompiler::MayRunWithoutScope() const
{
  // Code run by "call" and blocks run by "then" take scopes of their own under the calling
  // one, which an empty scope between would leave as they are; the rest is what runs in
  // the calling context.
  static const BinaryFunction binaries[] = {CoreOperators::ThenCode, CoreOperators::ThenElse, CoreOperators::CallWith};
  for (const CodeOp &op : _ops)
    switch (op.Code())
    {
    case CodeOpUnary:
    case CodeOpUnaryMark:
      if (!UnaryLooksAtNoContext(op, CoreOperators::Call)) return false;
      break;
    case CodeOpBinary:
    {
      const GameOperators &group = _state.OperatorsById(int32_t(op.Argument()));
      for (int32_t k = 0; k < group._overloads.Size(); ++k)
      {
        BinaryFunction function = group._overloads[k]._operator->GetFunction();
        bool known = LooksAtNoContext(function);
        for (BinaryFunction allowed : binaries) known = known || function == allowed;
        if (!known) return false;
      }
      break;
    }
    case CodeOpNular:
    case CodeOpAssignEnd:
      if (!LeavesNamesAndContext(op)) return false;
      break;
    default: break;
    }
  return true;
}

namespace
{
// Whether the group's overload for a number and a code is the core's "call", which the run
// takes without the way through the other operators.
bool IsCallOfCode(const GameOperators &group)
{
  const GameDispatch &call = group.Dispatch(GameKindScalar, GameKindString);
  return call._overload >= 0 && call._core == InlineNone && !call._pure &&
         group._overloads[call._overload]._operator->GetFunction() == &CoreOperators::CallWith;
}
} // namespace

void CodeCompiler::SpecialisePrivates()
{
  for (size_t i = 0; i + 2 < _ops.size(); ++i)
  {
    CodeOp &mark = _ops[i];
    const CodeOp &literal = _ops[i + 1];
    const CodeOp &apply = _ops[i + 2];
    if (mark.Code() != CodeOpUnaryMark || literal.Code() != CodeOpConstant || apply.Code() != CodeOpUnary ||
        apply.Argument() != mark.Argument())
      continue;
    const GameData *data = _constants[literal.Argument()].GetData();
    if (!data || data->GetKind() != GameKindString) continue;
    const RString &text = static_cast<const GameDataString *>(data)->Value();
    if (text.Data()[0] != '_' || text.GetLength() != int32_t(std::strlen(text.Data()))) continue;
    const GameFunctions &group = _state.FunctionsById(int32_t(mark.Argument()));
    if (group.Dispatch(GameKindString)._core != InlineNone ||
        !group.DispatchesTo(GameKindString, &CoreOperators::Private))
      continue;
    // The name as a declaration stores it: its ASCII capitals lowered.
    std::string key(text.Data());
    for (char &c : key) c = ToLowerAscii(c);
    uint32_t name = NameIndex(key.c_str(), HashName(key.c_str()));
    if (name > CodeOp::MaxArgument) continue;
    // Followed by "name = _x", as called code takes its argument.
    bool assigned = false;
    if (i + 7 < _ops.size())
    {
      const CodeOp &end = _ops[i + 3], &statement = _ops[i + 4], &begin = _ops[i + 5], &source = _ops[i + 6],
                   &assign = _ops[i + 7];
      assigned = end.Code() == CodeOpExpressionEnd && !(end.Argument() & CodeOpAtEnd) &&
                 statement.Code() == CodeOpStatement && statement.Argument() == CodeStatementAssignment &&
                 begin.Code() == CodeOpAssignBegin && begin.Argument() == name && source.Code() == CodeOpLocal &&
                 source.Argument() != name && assign.Code() == CodeOpAssignEnd && (assign.Argument() >> 2) == name &&
                 !(assign.Argument() & 2);
    }
    mark._word = (mark._word & CodeOp::WordMark) | uint32_t(assigned ? CodeOpPrivateAssigned : CodeOpPrivateName) |
                 name << 8;
  }
}

void CodeCompiler::SpecialiseNumbers()
{
  static_assert(CodeOpNotEqual - CodeOpAdd == InlineNotEqual - InlineAdd, "the operations follow the core's order");
  for (CodeOp &op : _ops)
  {
    if (op.Code() != CodeOpBinary) continue;
    const GameDispatch &dispatch =
        _state.OperatorsById(int32_t(op.Argument())).Dispatch(GameKindScalar, GameKindScalar);
    CodeOpCode special;
    if (dispatch._overload >= 0 && dispatch._core >= InlineAdd && dispatch._core <= InlineNotEqual)
      special = CodeOpCode(CodeOpAdd + (dispatch._core - InlineAdd));
    else if (dispatch._overload >= 0 && dispatch._core == InlineModulo)
      special = CodeOpModulo;
    else if (IsCallOfCode(_state.OperatorsById(int32_t(op.Argument()))))
      special = CodeOpCallNumber;
    else
      continue;
    op._word = (op._word & ~uint32_t(0x7F)) | special;
  }
  // The code literals of "then", alone or paired by "else".
  auto isCode = [&](const CodeOp &op) {
    if (op.Code() != CodeOpConstant) return false;
    const GameData *data = _constants[op.Argument()].GetData();
    return data && data->GetKind() == GameKindString;
  };
  auto core = [&](const CodeOp &op, GameKind left, GameKind right) {
    if (op.Code() != CodeOpBinary) return -1;
    const GameDispatch &dispatch = _state.OperatorsById(int32_t(op.Argument())).Dispatch(left, right);
    return dispatch._overload < 0 ? -1 : int(dispatch._core);
  };
  for (size_t i = 0; i + 1 < _ops.size(); ++i)
  {
    CodeOp &op = _ops[i];
    if (!isCode(op)) continue;
    if (i + 3 < _ops.size() && isCode(_ops[i + 1]) && core(_ops[i + 2], GameKindString, GameKindString) == InlineElse &&
        core(_ops[i + 3], GameKindIf, GameKindArray) == InlineThenElse && !_ops[i + 3].WordStart())
      op._word = (op._word & ~uint32_t(0x7F)) | CodeOpThenCodes;
    else if (core(_ops[i + 1], GameKindIf, GameKindString) == InlineThenCode)
      op._word = (op._word & ~uint32_t(0x7F)) | CodeOpThenCode;
  }
  // A number right before such an operation is its right operand.
  static_assert(CodeOpNumberModulo - CodeOpNumberAdd == CodeOpModulo - CodeOpAdd, "the fused operations follow");
  for (size_t i = 0; i + 1 < _ops.size(); ++i)
  {
    CodeOp &op = _ops[i];
    CodeOpCode next = _ops[i + 1].Code();
    if (op.Code() != CodeOpNumber || next < CodeOpAdd || next > CodeOpModulo) continue;
    if ((next == CodeOpDivide || next == CodeOpModulo) && op.Argument() == 0) continue;
    // A comparison whose truth goes straight to the core's "if", as a condition's does.
    static_assert(CodeOpNumberNotEqualIf - CodeOpNumberLessIf == CodeOpNotEqual - CodeOpLess, "the tests follow");
    if (next >= CodeOpLess && next <= CodeOpNotEqual && i + 2 < _ops.size() && _ops[i + 2].Code() == CodeOpUnary)
    {
      const GameDispatch &dispatch = _state.FunctionsById(int32_t(_ops[i + 2].Argument())).Dispatch(GameKindBool);
      if (dispatch._overload >= 0 && dispatch._core == InlineIf)
      {
        op._word = (op._word & ~uint32_t(0x7F)) | uint32_t(CodeOpNumberLessIf + (next - CodeOpLess));
        continue;
      }
    }
    op._word = (op._word & ~uint32_t(0x7F)) | uint32_t(CodeOpNumberAdd + (next - CodeOpAdd));
  }
}

void CodeCompiler::SpecialiseConstructs()
{
  auto hasUnary = [&](uint32_t id, UnaryFunction function) {
    const GameFunctions &group = _state.FunctionsById(int32_t(id));
    for (int32_t k = 0; k < group._overloads.Size(); ++k)
      if (group._overloads[k]._operator->GetFunction() == function) return true;
    return false;
  };
  auto hasBinary = [&](uint32_t id, BinaryFunction function) {
    const GameOperators &group = _state.OperatorsById(int32_t(id));
    for (int32_t k = 0; k < group._overloads.Size(); ++k)
      if (group._overloads[k]._operator->GetFunction() == function) return true;
    return false;
  };
  for (size_t i = 0; i + 2 < _ops.size(); ++i)
  {
    CodeOp &op = _ops[i];
    const CodeOp &operand = _ops[i + 1];
    const CodeOp &binary = _ops[i + 2];
    if (binary.Code() != CodeOpBinary) continue;
    if (op.Code() == CodeOpUnary && operand.Code() == CodeOpConstant &&
        _constants[operand.Argument()].GetData()->GetKind() == GameKindString &&
        hasUnary(op.Argument(), CoreOperators::Switch) && hasBinary(binary.Argument(), CoreOperators::SwitchDo))
      op._word = (op._word & ~uint32_t(0x7F)) | CodeOpSwitch;
    else if (op.Code() == CodeOpUnary && operand.Code() == CodeOpConstant &&
             _constants[operand.Argument()].GetData()->GetKind() == GameKindString &&
             hasUnary(op.Argument(), CoreOperators::Try) && hasBinary(binary.Argument(), CoreOperators::Catch))
      op._word = (op._word & ~uint32_t(0x7F)) | CodeOpTry;
    else if (op.Code() == CodeOpArray && op.Argument() > 0 &&
             (operand.Code() == CodeOpConstant || operand.Code() == CodeOpNumber || operand.Code() == CodeOpLocal) &&
             hasBinary(binary.Argument(), CoreOperators::Find))
    {
      op._word = (op._word & ~uint32_t(0x7F)) | CodeOpArrayFind;
      _ops[i + 2]._word = (binary._word & ~uint32_t(0x7F)) | CodeOpFindIn;
    }
  }
}

void CodeCompiler::SpecialiseLocals()
{
  for (size_t i = 0; i + 1 < _ops.size(); ++i)
  {
    CodeOp &op = _ops[i];
    const CodeOpCode next = _ops[i + 1].Code();
    if (op.Code() != CodeOpLocal ||
        !((next >= CodeOpAdd && next <= CodeOpModulo) || (next >= CodeOpNumberAdd && next <= CodeOpNumberModulo) ||
          (next >= CodeOpNumberLessIf && next <= CodeOpNumberNotEqualIf)))
      continue;
    op._word = (op._word & ~uint32_t(0x7F)) | CodeOpLocalWith;
  }
}

void CodeCompiler::SpecialiseElements()
{
  const size_t count = _ops.size();
  for (size_t i = 0; i < count; ++i)
  {
    CodeOp &op = _ops[i];
    if (op.Code() == CodeOpConstant)
    {
      // The first of the constants an array literal marked for "find" holds.
      size_t end = i;
      while (end < count && _ops[end].Code() == CodeOpConstant) ++end;
      if (end + 2 >= count || _ops[end].Code() != CodeOpArrayFind || _ops[end].Argument() != end - i ||
          (_ops[end + 1].Code() != CodeOpLocal && _ops[end + 1].Code() != CodeOpConstant) ||
          _ops[end + 2].Code() != CodeOpFindIn)
        continue;
      op._word = (op._word & ~uint32_t(0x7F)) | CodeOpConstantFind;
      i = end;
      continue;
    }
    // The literal's operation is followed by the operation it takes (passed over with it).
    if (op.Code() != CodeOpLocal || i + 8 >= count) continue;
    const CodeOp *steps = &_ops[i];
    const uint32_t array = op.Argument(), index = steps[1].Argument();
    if (steps[1].Code() != CodeOpLocal || steps[2].Code() != CodeOpLocal || steps[2].Argument() != array ||
        steps[3].Code() != CodeOpLocal || steps[3].Argument() != index || steps[4].Code() != CodeOpBinary ||
        !((steps[5].Code() == CodeOpNumberAdd && steps[6].Code() == CodeOpAdd) ||
          (steps[5].Code() == CodeOpNumberSubtract && steps[6].Code() == CodeOpSubtract)) ||
        steps[7].Code() != CodeOpArray || steps[7].Argument() != 2 || steps[8].Code() != CodeOpBinary)
      continue;
    op._word = (op._word & ~uint32_t(0x7F)) | CodeOpLocalElementStep;
  }
}

void CodeCompiler::SpecialiseConditions()
{
  // The mark of "if" whose operand is a local compared with a number literal (the
  // comparison's "if" is the mark's own operation: nothing stands between them).
  for (size_t i = 0; i + 4 < _ops.size(); ++i)
  {
    CodeOp &mark = _ops[i];
    const CodeOpCode test = _ops[i + 2].Code();
    if (mark.Code() != CodeOpUnaryMark || _ops[i + 1].Code() != CodeOpLocalWith || test < CodeOpNumberLessIf ||
        test > CodeOpNumberNotEqualIf || _ops[i + 4].Code() != CodeOpUnary || _ops[i + 4].Argument() != mark.Argument())
      continue;
    mark._word = (mark._word & ~uint32_t(0x7F)) | CodeOpIfMark;
  }
}

void CodeCompiler::SpecialiseAssignments()
{
  // A unary whose group takes a number's floor or negation in the core.
  for (CodeOp &op : _ops)
  {
    if (op.Code() != CodeOpUnary) continue;
    const GameDispatch &dispatch = _state.FunctionsById(int32_t(op.Argument())).Dispatch(GameKindScalar);
    if (dispatch._overload >= 0 && (dispatch._core == InlineFloor || dispatch._core == InlineNegate))
      op._word = (op._word & ~uint32_t(0x7F)) | CodeOpUnaryNumber;
  }
  for (size_t i = 1; i + 1 < _ops.size(); ++i)
  {
    CodeOp &op = _ops[i];
    const CodeOp &end = _ops[i + 1];
    if ((op.Code() != CodeOpAdd && op.Code() != CodeOpSubtract) || end.Code() != CodeOpAssignEnd ||
        (end.Argument() & 2))
      continue;
    // A local variable's step reads the operation after it as its own (an operation passed
    // over with a literal's is never reached, and stays as it is either way).
    if (_ops[i - 1].Code() == CodeOpLocalWith) continue;
    // The run finds the assigned variable by a read of it with only steps in place after
    // it (constants, numbers, variables, the numbers' operations, their floor and
    // negation): any other step, a call out among them, lets it go, and the step would
    // take the long way every time.
    const uint32_t name = end.Argument() >> 2;
    bool read = false;
    for (size_t j = i; j-- > 0 && !read;)
    {
      const CodeOp &before = _ops[j];
      const CodeOpCode code = before.Code();
      if ((code == CodeOpLocal || code == CodeOpLocalWith) && before.Argument() == name) read = true;
      else if (code == CodeOpLocalWith && j + 1 < i && _ops[j + 1].Code() >= CodeOpNumberLessIf &&
               _ops[j + 1].Code() <= CodeOpNumberNotEqualIf)
        break;
      // A number's floor or negation (CodeOpUnaryNumber, marked above) the run takes in place.
      else if (code != CodeOpConstant && code != CodeOpNumber && code != CodeOpLocal && code != CodeOpLocalWith &&
               code != CodeOpUnaryNumber &&
               code != CodeOpName && code != CodeOpUnaryMark && !(code >= CodeOpAdd && code <= CodeOpModulo) &&
               !(code >= CodeOpNumberAdd && code <= CodeOpNumberModulo))
        break;
    }
    if (!read) continue;
    op._word = (op._word & ~uint32_t(0x7F)) | uint32_t(op.Code() == CodeOpAdd ? CodeOpAddAssigned : CodeOpSubtractAssigned);
  }
}

CompiledCode *CodeCompiler::Compile(const RString &text)
{
  Status status = CompileStatements();
  if (_overflow) return nullptr;
  // A list whose last statement ends the text returns there: it needs no end of its own.
  bool returned = !_ops.empty() && (_ops.back().Code() == CodeOpExpressionEnd || _ops.back().Code() == CodeOpEmptyEnd ||
                                    _ops.back().Code() == CodeOpAssignEnd) &&
                  (_ops.back().Argument() & CodeOpAtEnd);
  if (status == Go && !returned) Emit(CodeOpEnd, 0, _pos);
  if (_overflow || _ops.size() > CompiledCode::MaxOps) return nullptr;
  // Whether the form runs in the calling context is read from the operations as read.
  bool runsInline = MayRunInline();
  bool runsScopeless = !runsInline && MayRunWithoutScope();
  SpecialisePrivates();
  SpecialiseNumbers();
  SpecialiseConstructs();
  SpecialiseLocals();
  SpecialiseElements();
  SpecialiseAssignments();
  SpecialiseConditions();
  const bool argumentFirst = TakesArgumentFirst();
  const std::vector<uint8_t> program = TranslateNumeric(_state, CompilerSource(*this), argumentFirst);

  // One block: the form, its operations, the names' hashes, the names found global, the
  // names and the constants.
  if (_names.size() > CompiledCode::MaxNames || _constants.size() > CompiledCode::MaxConstants ||
      _globals.size() > CompiledCode::MaxGlobals)
    return nullptr;
  bool narrow = text.GetLength() < int32_t(NarrowCodeOp::NarrowLimit);
  for (size_t i = 0; narrow && i < _ops.size(); ++i) narrow = _ops[i].Argument() < NarrowCodeOp::NarrowLimit;
  size_t size =
      CompiledCode::BlockSize(_ops.size(), narrow, _names.size(), _constants.size(), _globals.size(), program.size());
  // The constants' own blocks count to the form too (a value block, and a text's shared
  // block; the state's shared values and names not: a constant held by the list alone is
  // the form's own).
  size_t owned = size;
  for (const GameValue &value : _constants)
  {
    const GameData *data = value.GetData();
    if (data->GetRefCount() > 1) continue;
    if (data->GetKind() == GameKindString)
      owned += ValueBlockSize(sizeof(GameDataString)) + sizeof(CompactBuffer) + size_t(value.GetString().GetLength()) + 1;
    else owned += ValueBlockSize(sizeof(GameDataScalar));
  }
  if (owned > CompiledCode::MaxSize) return nullptr;
  char *block = static_cast<char *>(std::malloc(size));
  if (!block) return nullptr;
  CompiledCode *code = ::new (block) CompiledCode;
  code->_meaning = _state.GetMeaning();
  code->_text = text;
  code->_opCount = uint32_t(_ops.size());
  code->_narrow = narrow;
  code->_runsInline = runsInline;
  code->_runsScopeless = runsScopeless;
  code->_nameCount = uint16_t(_names.size());
  code->_constantCount = uint16_t(_constants.size());
  code->_globalCount = uint32_t(_globals.size());
  if (narrow)
  {
    auto *ops = reinterpret_cast<NarrowCodeOp *>(code->Ops());
    for (size_t i = 0; i < _ops.size(); ++i) ops[i] = NarrowCodeOp::From(_ops[i]);
  }
  else if (!_ops.empty())
  {
    std::memcpy(code->Ops(), _ops.data(), _ops.size() * sizeof(CodeOp));
  }
  for (size_t i = 0; i < _names.size(); ++i)
  {
    ::new (&code->Names()[i]) RString(_names[i]._key);
    code->Hashes()[i] = _names[i]._hash;
  }
  for (size_t i = 0; i < _constants.size(); ++i) ::new (&code->Constants()[i]) GameValue(_constants[i]);
  if (!_globals.empty()) std::memcpy(code->Globals(), _globals.data(), _globals.size() * sizeof(uint32_t));
  if (!program.empty())
  {
    std::memcpy(reinterpret_cast<char *>(code->Constants() + _constants.size()), program.data(), program.size());
    code->_numeric = 1;
  }
  code->_size = uint32_t(owned);
  // A run of called code reads the operations as narrow ones (CodeRunner::BeginPastArgument).
  code->_argumentFirst = narrow && argumentFirst;
  CountForm(int64_t(owned), int64_t(text.GetLength()));
  return code;
}

bool CodeCompiler::TakesArgumentFirst() const
{
  // The operations of "private "_x"; _x = _this": the first statement, the name's mark,
  // its text, "private", the end; the assignment's statement, its begin, `_this`, its end;
  // and more after them. The names are the state's texts, which a form of the state keeps
  // for its whole life.
  if (_ops.size() <= 9) return false;
  const CodeOp first = _ops[0], mark = _ops[1], source = _ops[7], end = _ops[8];
  return first.Code() == CodeOpStatement && first.Argument() != CodeStatementAssignment &&
         mark.Code() == CodeOpPrivateAssigned && mark.Argument() != source.Argument() &&
         _names[source.Argument()]._key.GetRef() == _state.GetThisName().GetRef() && !(end.Argument() & CodeOpAtEnd);
}

bool CodeCompiler::Replay(int32_t statementOffset, int32_t statementOp, int32_t stopAt, CodeReaderState &into)
{
  _into = &into;
  _stopAt = stopAt;
  _opCount = statementOp;
  _pos = _text + statementOffset;
  // One statement of the loop: the reading stops at the word, or fails to.
  const char *p = _pos;
  while (IsWordChar(*p)) ++p;
  p = SkipBlanks(p);
  bool assignment = p[0] == '=' && p[1] != '=';
  bool empty = false;
  uint32_t name = 0;
  Status status;
  if (assignment)
  {
    Emit(CodeOpStatement, CodeStatementAssignment, _pos);
    status = CompileAssignment(empty, name);
  }
  else
  {
    bool nothing = *_pos == ';' || !*_pos;
    Emit(CodeOpStatement, nothing ? CodeStatementEmpty : CodeStatementExpression, _pos);
    status = CompileExpression(empty);
  }
  return status == Stop && _same;
}

CompiledCode *CompiledCode::Compile(GameState &state, const RString &text)
{
  CodeCompiler compiler(state, text);
  return compiler.Compile(text);
}

bool ReplayStatement(GameState &state, const CompiledCode &code, int32_t statementOffset, int32_t statementOp,
                     int32_t opIndex, CodeReaderState &into)
{
  CodeCompiler compiler(state, code);
  return compiler.Replay(statementOffset, statementOp, opIndex, into);
}
