// The compiler of regular expressions: one recursive descent over the pattern, run twice.
// The first pass only counts the bytes the program will take; the second writes them.
// Each parse step answers the offset of the node it made and reports three flags: can
// match a non-empty text, is exactly one byte wide, may start with a repetition.
#include "script/Services/regExp.hpp"

#include <cstring>
#include <iterator>

namespace
{
constexpr int32_t HasWidth = 1;
constexpr int32_t Simple = 2;
constexpr int32_t StartsRepeated = 4;

// Node offsets besides real ones (which start at 1, after the magic byte): no node, the
// node of the counting pass (where nothing is written), and a step that failed.
constexpr int32_t NoNode = 0;
constexpr int32_t Counting = -1;
constexpr int32_t Failed = -2;

// The bytes that end a run of ordinary bytes.
constexpr char Specials[] = "^$.[()|?+*\\_";
// The "_" class, in the order the program holds it.
constexpr unsigned char BlankBytes[] = {'\t', '\v', ' ', '\a', '\b', '\f', '\r'};
// The "\s" class of sets.
constexpr unsigned char SpaceBytes[] = {'\n', '\r', '\t', '\v', ' ', '\a', '\b', '\f'};

bool IsQuantifier(unsigned char c)
{
  return c == '*' || c == '+' || c == '?';
}

constexpr const char *Messages[] = {
    "Invalid argument",      "Insufficient expression", "Parse overload",
    "Mismatched () or []",   "Extraneous characters",   "Illegal use of * or +",
    "Illegal nesting",       "Illegal [] range",        "Illegal ?, +, or * usage",
    "Illegal backslashes",   "Expression too complex",
};
} // namespace

const char *RegExpErrorMessage(int32_t error)
{
  if (error < 1 || error > int32_t(std::size(Messages))) return "";
  return Messages[error - 1];
}

int32_t RegExpProgram::CaptureSlotOf(unsigned char code)
{
  if (code > 20 && code < 30) return code - 20;
  if (code > 30 && code < 40) return MaxCaptures + code - 30;
  if (code >= 40 && code < 50) return code - 30;
  if (code >= 50 && code < 60) return MaxCaptures + code - 40;
  return -1;
}

class RegExpCompiler
{
  RegExpProgram &_target;
  const unsigned char *_pattern;
  const unsigned char *_parse = nullptr;
  // The number the next group gets.
  int32_t _nextGroup = 1;
  bool _writing = false;
  // Bytes counted (first pass), or the write position (second pass).
  int32_t _size = 0;
  int32_t _error = RegExpOk;

public:
  RegExpCompiler(RegExpProgram &target, const char *pattern)
      : _target(target), _pattern(reinterpret_cast<const unsigned char *>(pattern))
  {
  }

  void Run()
  {
    int32_t flags = 0;
    if (!Pass(false, flags)) return Finish(_error);
    // A program that does not fit is refused rather than cut.
    if (_size > RegExpProgram::ProgramSize) return Finish(RegExpInsufficient);
    if (!Pass(true, flags)) return Finish(_error);
    _target._size = _size;
    _target._groups = _nextGroup - 1;
    Optimise(flags);
    _target.BuildTables();
  }

private:
  void Finish(int32_t error)
  {
    _target._error = error;
    _target._size = 0;
    std::memset(_target._program, 0, sizeof _target._program);
  }

  bool Pass(bool writing, int32_t &flags)
  {
    _parse = _pattern;
    _nextGroup = 1;
    _writing = writing;
    _size = 0;
    Emit(RegExpProgram::Magic);
    return Expression(false, flags) != Failed;
  }

  unsigned char *Code() { return _target._program; }

  int32_t Fail(int32_t error)
  {
    if (_error == RegExpOk) _error = error;
    return Failed;
  }

  void Emit(unsigned char byte)
  {
    if (_writing && _size < RegExpProgram::ProgramSize) Code()[_size] = byte;
    ++_size;
  }

  int32_t AddNode(unsigned char op)
  {
    int32_t at = _size;
    Emit(op);
    Emit(0);
    Emit(0);
    return _writing ? at : Counting;
  }

  // Puts a node in front of the operand, moving the operand and what follows it.
  void Insert(unsigned char op, int32_t operand)
  {
    if (!_writing)
    {
      _size += 3;
      return;
    }
    unsigned char *code = Code();
    std::memmove(code + operand + 3, code + operand, size_t(_size - operand));
    _size += 3;
    code[operand] = op;
    code[operand + 1] = 0;
    code[operand + 2] = 0;
  }

  // Points the last node of the chain that starts at the node at the target.
  void Tail(int32_t node, int32_t target)
  {
    if (node == Counting || target == Counting) return;
    unsigned char *code = Code();
    int32_t last = node;
    for (int32_t next; (next = RegExpProgram::NextOf(code, last)) != 0;) last = next;
    int32_t offset = code[last] == RegExpProgram::Back ? last - target : target - last;
    code[last + 1] = static_cast<unsigned char>((offset >> 8) & 0xFF);
    code[last + 2] = static_cast<unsigned char>(offset & 0xFF);
  }

  // Tail on the operand of a Branch node; nothing for other nodes.
  void OperandTail(int32_t node, int32_t target)
  {
    if (node == Counting || Code()[node] != RegExpProgram::Branch) return;
    Tail(node + 3, target);
  }

  // Alternatives, at the top level or inside a group.
  int32_t Expression(bool group, int32_t &flags)
  {
    flags = HasWidth;
    int32_t first = NoNode;
    int32_t number = 0;
    if (group)
    {
      if (_nextGroup >= RegExpProgram::MaxCaptures) return Fail(RegExpMismatched);
      number = _nextGroup++;
      first = AddNode(RegExpProgram::OpenCode(number));
    }
    int32_t branchFlags = 0;
    int32_t branch = Sequence(branchFlags);
    if (branch == Failed) return Failed;
    if (first != NoNode) Tail(first, branch);
    else first = branch;
    if (!(branchFlags & HasWidth)) flags &= ~HasWidth;
    flags |= branchFlags & StartsRepeated;
    while (*_parse == '|')
    {
      ++_parse;
      branch = Sequence(branchFlags);
      if (branch == Failed) return Failed;
      Tail(first, branch);
      if (!(branchFlags & HasWidth)) flags &= ~HasWidth;
      flags |= branchFlags & StartsRepeated;
    }
    int32_t ender = AddNode(group ? RegExpProgram::CloseCode(number) : static_cast<unsigned char>(RegExpProgram::End));
    Tail(first, ender);
    // Every alternative ends at the closing node.
    if (_writing)
      for (int32_t node = first; node != 0; node = RegExpProgram::NextOf(Code(), node)) OperandTail(node, ender);
    if (group)
    {
      if (*_parse != ')') return Fail(RegExpMismatched);
      ++_parse;
    }
    else if (*_parse != 0)
    {
      return Fail(*_parse == ')' ? RegExpMismatched : RegExpExtraneous);
    }
    return first;
  }

  // One alternative: a sequence of pieces, or NOTHING when it is empty.
  int32_t Sequence(int32_t &flags)
  {
    flags = 0;
    int32_t first = AddNode(RegExpProgram::Branch);
    bool empty = true;
    int32_t chain = NoNode;
    while (*_parse != 0 && *_parse != '|' && *_parse != ')')
    {
      int32_t pieceFlags = 0;
      int32_t latest = Piece(pieceFlags);
      if (latest == Failed) return Failed;
      flags |= pieceFlags & HasWidth;
      if (empty) flags |= pieceFlags & StartsRepeated;
      else Tail(chain, latest);
      chain = latest;
      empty = false;
    }
    if (empty) AddNode(RegExpProgram::Nothing);
    return first;
  }

  // An atom and its quantifier.
  int32_t Piece(int32_t &flags)
  {
    int32_t atomFlags = 0;
    int32_t atom = Atom(atomFlags);
    if (atom == Failed) return Failed;
    unsigned char op = *_parse;
    if (!IsQuantifier(op))
    {
      flags = atomFlags;
      return atom;
    }
    if (!(atomFlags & HasWidth) && op != '?') return Fail(RegExpIllegalRepeat);
    flags = op != '+' ? StartsRepeated : HasWidth;
    if (op == '*' && (atomFlags & Simple))
    {
      Insert(RegExpProgram::Star, atom);
    }
    else if (op == '*')
    {
      // x* as a choice: x, then back to the choice; or nothing.
      Insert(RegExpProgram::Branch, atom);
      OperandTail(atom, AddNode(RegExpProgram::Back));
      OperandTail(atom, atom);
      Tail(atom, AddNode(RegExpProgram::Branch));
      Tail(atom, AddNode(RegExpProgram::Nothing));
    }
    else if (op == '+' && (atomFlags & Simple))
    {
      Insert(RegExpProgram::Plus, atom);
    }
    else if (op == '+')
    {
      // x+ as x, then a choice: back to x, or nothing.
      int32_t choice = AddNode(RegExpProgram::Branch);
      Tail(atom, choice);
      Tail(AddNode(RegExpProgram::Back), atom);
      Tail(choice, AddNode(RegExpProgram::Branch));
      Tail(atom, AddNode(RegExpProgram::Nothing));
    }
    else
    {
      // x? as a choice: x, or nothing.
      Insert(RegExpProgram::Branch, atom);
      Tail(atom, AddNode(RegExpProgram::Branch));
      int32_t nothing = AddNode(RegExpProgram::Nothing);
      Tail(atom, nothing);
      OperandTail(atom, nothing);
    }
    ++_parse;
    if (IsQuantifier(*_parse)) return Fail(RegExpIllegalNesting);
    return atom;
  }

  int32_t Atom(int32_t &flags)
  {
    flags = 0;
    int32_t node = NoNode;
    unsigned char c = *_parse++;
    switch (c)
    {
    case '^':
      node = AddNode(RegExpProgram::Bol);
      break;
    case '$':
      node = AddNode(RegExpProgram::Eol);
      break;
    case '.':
      node = AddNode(RegExpProgram::Any);
      flags |= HasWidth | Simple;
      break;
    case '_':
      node = AddNode(RegExpProgram::AnyOf);
      for (unsigned char b : BlankBytes) Emit(b);
      Emit(0);
      flags |= HasWidth | Simple;
      break;
    case '[':
      node = Set();
      if (node == Failed) return Failed;
      flags |= HasWidth | Simple;
      break;
    case '(':
    {
      int32_t groupFlags = 0;
      node = Expression(true, groupFlags);
      if (node == Failed) return Failed;
      flags |= groupFlags & (HasWidth | StartsRepeated);
      break;
    }
    case 0:
    case '|':
    case ')':
      // The sequence never asks for an atom here.
      return Fail(RegExpInsufficient);
    case '?':
    case '+':
    case '*':
      return Fail(RegExpIllegalQuantifier);
    case '\\':
      if (*_parse == 0) return Fail(RegExpIllegalBackslash);
      node = AddNode(RegExpProgram::Exactly);
      Emit(*_parse++);
      Emit(0);
      flags |= HasWidth | Simple;
      break;
    default:
    {
      --_parse;
      size_t length = std::strcspn(reinterpret_cast<const char *>(_parse), Specials);
      // The last byte of a run that a quantifier follows is a node of its own.
      if (length > 1 && IsQuantifier(_parse[length])) --length;
      flags |= HasWidth;
      if (length == 1) flags |= Simple;
      node = AddNode(RegExpProgram::Exactly);
      for (; length > 0; --length) Emit(*_parse++);
      Emit(0);
      break;
    }
    }
    return node;
  }

  // "[" set "]" or "[^" set "]", the opening bracket read.
  int32_t Set()
  {
    int32_t node;
    if (*_parse == '^')
    {
      node = AddNode(RegExpProgram::AnyBut);
      ++_parse;
    }
    else
    {
      node = AddNode(RegExpProgram::AnyOf);
    }
    if (*_parse == ']' || *_parse == '-') Emit(*_parse++);
    while (*_parse != 0 && *_parse != ']')
    {
      if (*_parse == '-')
      {
        ++_parse;
        if (*_parse == ']' || *_parse == 0)
        {
          Emit('-');
          continue;
        }
        // From the byte after the pattern byte before the "-" to the byte after it.
        int32_t from = _parse[-2] + 1;
        int32_t to = *_parse++;
        if (from > to + 1) return Fail(RegExpIllegalRange);
        for (; from <= to; ++from) Emit(static_cast<unsigned char>(from));
      }
      else if (*_parse == '\\')
      {
        unsigned char next = _parse[1];
        if (next == ']' || next == 0)
        {
          Emit('\\');
          ++_parse;
          continue;
        }
        EmitClass(next);
        _parse += 2;
      }
      else
      {
        Emit(*_parse++);
      }
    }
    Emit(0);
    if (*_parse != ']') return Fail(RegExpMismatched);
    ++_parse;
    return node;
  }

  // The bytes a backslash and the byte add to a set.
  void EmitClass(unsigned char c)
  {
    switch (c)
    {
    case 'c':
    case 'C':
      for (int32_t b = 1; b <= 30; ++b) Emit(static_cast<unsigned char>(b));
      break;
    case 'n':
    case 'N':
      Emit('\n');
      break;
    case 's':
    case 'S':
      for (unsigned char b : SpaceBytes) Emit(b);
      break;
    case 'f':
    case 'F':
      Emit('\f');
      break;
    case 't':
    case 'T':
      Emit('\t');
      break;
    case '_':
      for (unsigned char b : BlankBytes) Emit(b);
      break;
    case 'r':
    case 'R':
      Emit('\r');
      break;
    default:
      Emit(c);
      break;
    }
  }

  // With one top-level alternative: its first byte, its anchor, and when it starts with
  // a repetition the longest literal of its own sequence (the last of equally long ones).
  void Optimise(int32_t flags)
  {
    const unsigned char *code = Code();
    int32_t top = 1;
    int32_t after = RegExpProgram::NextOf(code, top);
    if (after == 0 || code[after] != RegExpProgram::End) return;
    int32_t scan = top + 3;
    if (code[scan] == RegExpProgram::Exactly) _target._firstByte = code[scan + 3];
    else if (code[scan] == RegExpProgram::Bol) _target._anchored = true;
    if (!(flags & StartsRepeated)) return;
    int32_t longest = -1;
    size_t length = 0;
    // The sequence never loops back; the count only guards against a damaged program.
    for (int32_t guard = 0; scan != 0 && guard < RegExpProgram::ProgramSize; scan = RegExpProgram::NextOf(code, scan), ++guard)
    {
      if (code[scan] != RegExpProgram::Exactly) continue;
      size_t here = std::strlen(reinterpret_cast<const char *>(code + scan + 3));
      if (here >= length)
      {
        longest = scan + 3;
        length = here;
      }
    }
    _target._required = longest;
    _target._requiredLength = int32_t(length);
  }
};

Ref<RegExpProgram> RegExpProgram::Compile(const char *pattern)
{
  Ref<RegExpProgram> program = new RegExpProgram;
  if (!pattern)
  {
    program->_error = RegExpInvalidArgument;
    return program;
  }
  RegExpCompiler(*program, pattern).Run();
  return program;
}

void RegExpProgram::BuildTables()
{
  // The nodes lie one after the other; the operand of a repetition or a choice is the
  // node that follows it, so one walk meets every node.
  for (int32_t node = 1; node + 3 <= _size;)
  {
    unsigned char op = _program[node];
    int32_t operand = node + 3;
    if (op == Exactly || op == AnyOf || op == AnyBut)
    {
      const char *text = reinterpret_cast<const char *>(_program + operand);
      size_t length = strnlen(text, size_t(_size - operand));
      if (op == Exactly)
      {
        _aux[node] = uint16_t(length);
      }
      else
      {
        ByteSet set;
        for (size_t i = 0; i < length; ++i)
        {
          unsigned char b = static_cast<unsigned char>(text[i]);
          set.bits[b >> 6] |= uint64_t(1) << (b & 63);
        }
        _aux[node] = uint16_t(_sets.size());
        _sets.push_back(set);
      }
      operand += int32_t(length) + 1;
    }
    node = operand;
  }
}
