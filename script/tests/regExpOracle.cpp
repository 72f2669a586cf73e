// The literal recursive node walk of regular expressions, for the tests.
#include "script/tests/regExpOracle.hpp"

#include <cstring>

// A node is a kind byte, a two-byte offset with the high byte first, and its operand from byte 3
// on. Offset 0 means there is no next node, and Back alone counts backwards. Bytes 6, 0, 9 at node
// 1 lead to node 10.
int32_t RegExpOracle::Next(int32_t node) const
{
  int32_t offset = (_code[node + 1] << 8) | _code[node + 2];
  if (offset == 0) return 0;
  return _code[node] == RegExpProgram::Back ? node - offset : node + offset;
}

// Rules out what it can by the program's hints, then tries start positions from left to right. The
// first one that succeeds is the match.
bool RegExpOracle::Match(const RegExpProgram &program, int64_t start, RegExpSource &source)
{
  _code = program.GetProgram();
  _source = &source;
  _damaged = false;
  for (int32_t i = 0; i < RegExpProgram::MaxCaptures; ++i) _start[i] = _end[i] = -1;
  if (_code[0] != RegExpProgram::Magic) return false;
  // A required literal: search for its first byte, then compare.
  if (const char *must = program.GetRequired())
  {
    // This only shows that the literal occurs somewhere from start on. The tries below still begin
    // at start, not at s.
    int64_t s = start;
    for (;;)
    {
      while (source.At(s) != 0 && source.At(s) != static_cast<unsigned char>(must[0])) ++s;
      if (source.At(s) == 0) return false;
      int32_t i = 0;
      while (i < program.GetRequiredLength() && source.At(s + i) == static_cast<unsigned char>(must[i])) ++i;
      if (i == program.GetRequiredLength()) break;
      ++s;
    }
  }
  // "^" holds where the search starts, which need not be the beginning of the text.
  _bol = start;
  if (program.IsAnchored()) return Try(start);
  int64_t s = start;
  if (unsigned char first = program.GetFirstByte())
  {
    for (;;)
    {
      while (source.At(s) != 0 && source.At(s) != first) ++s;
      if (source.At(s) == 0) return false;
      if (Try(s)) return true;
      ++s;
    }
  }
  // The position of the final zero byte is tried too, so "$" matches "abc" at 3 and "x*" matches
  // an empty text.
  do
  {
    if (Try(s)) return true;
  } while (source.At(s++) != 0);
  return false;
}

// One attempt at a fixed position. Captures are cleared so that nothing from a failed attempt
// remains, and the walk starts at node 1, behind the magic byte.
bool RegExpOracle::Try(int64_t at)
{
  _input = at;
  for (int32_t i = 0; i < RegExpProgram::MaxCaptures; ++i) _start[i] = _end[i] = -1;
  if (!Walk(1)) return false;
  _start[0] = at;
  _end[0] = _input;
  return true;
}

// Takes as many bytes as the single-byte node allows, moves _input past them and returns their
// number, so that the caller can give them back one at a time.
int64_t RegExpOracle::Repeat(int32_t node)
{
  int64_t count = 0;
  int64_t scan = _input;
  const char *operand = reinterpret_cast<const char *>(_code + node + 3);
  switch (_code[node])
  {
  case RegExpProgram::Any:
    while (_source->At(scan) != 0) ++count, ++scan;
    break;
  case RegExpProgram::Exactly:
    while (static_cast<unsigned char>(operand[0]) == _source->At(scan)) ++count, ++scan;
    break;
  case RegExpProgram::AnyOf:
    while (_source->At(scan) != 0 && std::strchr(operand, _source->At(scan)) != nullptr) ++count, ++scan;
    break;
  case RegExpProgram::AnyBut:
    while (_source->At(scan) != 0 && std::strchr(operand, _source->At(scan)) == nullptr) ++count, ++scan;
    break;
  default:
    _damaged = true;
    count = 0;
    break;
  }
  _input = scan;
  return count;
}

// Follows the chain of nodes and calls itself only where it may have to come back: at
// alternatives, repetitions and groups. On success _input is the end of the match; on failure it
// may have moved, and the caller restores it.
bool RegExpOracle::Walk(int32_t scan)
{
  while (scan != 0)
  {
    int32_t next = Next(scan);
    unsigned char op = _code[scan];
    const char *operand = reinterpret_cast<const char *>(_code + scan + 3);
    switch (op)
    {
    case RegExpProgram::Bol:
      if (_input != _bol) return false;
      break;
    case RegExpProgram::Eol:
      if (_source->At(_input) != 0) return false;
      break;
    case RegExpProgram::Any:
      if (_source->At(_input) == 0) return false;
      ++_input;
      break;
    case RegExpProgram::Exactly:
    {
      if (static_cast<unsigned char>(operand[0]) != _source->At(_input)) return false;
      int64_t length = int64_t(std::strlen(operand));
      for (int64_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(operand[i]) != _source->At(_input + i)) return false;
      _input += length;
      break;
    }
    case RegExpProgram::AnyOf:
      // Zero is tested first because strchr would find the operand's own terminator.
      if (_source->At(_input) == 0 || std::strchr(operand, _source->At(_input)) == nullptr) return false;
      ++_input;
      break;
    case RegExpProgram::AnyBut:
      if (_source->At(_input) == 0 || std::strchr(operand, _source->At(_input)) != nullptr) return false;
      ++_input;
      break;
    case RegExpProgram::Nothing:
    case RegExpProgram::Back:
      break;
    case RegExpProgram::Branch:
      // A single alternative leaves nothing to choose, so the walk goes on inside it without a
      // call.
      if (_code[next] != RegExpProgram::Branch)
      {
        next = scan + 3;
      }
      else
      {
        do
        {
          int64_t save = _input;
          // Each alternative is walked together with all that follows it, so a failure later on
          // comes back here for the next one.
          if (Walk(scan + 3)) return true;
          _input = save;
          scan = Next(scan);
        } while (scan != 0 && _code[scan] == RegExpProgram::Branch);
        return false;
      }
      break;
    case RegExpProgram::Star:
    case RegExpProgram::Plus:
    {
      // If a literal must follow, its first byte rules out most counts without a call; 0 means no
      // such hint.
      unsigned char nextByte = _code[next] == RegExpProgram::Exactly ? _code[next + 3] : 0;
      int64_t minimum = op == RegExpProgram::Star ? 0 : 1;
      int64_t save = _input;
      int64_t count = Repeat(scan + 3);
      // Longest first. For "a*ab" on "aaab" the star takes 3, finds b instead of a, gives one back
      // and matches "ab" from 2.
      while (count >= minimum)
      {
        if (nextByte == 0 || _source->At(_input) == nextByte)
          if (Walk(next)) return true;
        --count;
        _input = save + count;
      }
      return false;
    }
    case RegExpProgram::End:
      return true;
    default:
    {
      // Groups 1 to 9 open at 21 to 29 and close at 31 to 39; groups 10 to 19 open at
      // 40 to 49 and close at 50 to 59.
      int32_t group = 0;
      bool opening = false;
      if (op > 20 && op < 30) group = op - 20, opening = true;
      else if (op > 30 && op < 40) group = op - 30;
      else if (op >= 40 && op < 50) group = op - 30, opening = true;
      else if (op >= 50 && op < 60) group = op - 40;
      if (group == 0)
      {
        _damaged = true;
        return false;
      }
      int64_t save = _input;
      // The rest is walked before the capture is stored. In a repeated group the last pass
      // therefore stores first, and earlier passes find the slot taken.
      if (!Walk(next)) return false;
      int64_t &slot = opening ? _start[group] : _end[group];
      if (slot < 0) slot = save;
      return true;
    }
    }
    scan = next;
  }
  // The chain ended without an End node.
  _damaged = true;
  return false;
}
