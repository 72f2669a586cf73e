#pragma once
// Regular expressions of the script services: a compiler that turns a pattern into a
// byte program of nodes, and a backtracking matcher that walks the program over a byte
// source without consuming it. The stream tests match against a stream's look-ahead; the
// source here is an interface so that any reader of bytes can serve.
//
// Pattern syntax: alternatives with "|", groups "(...)" numbered 1 to 19 by their
// opening parenthesis, "^" (only where the attempt started), "$" (only at the end of the
// input), "." (any byte), "_" (tab, vertical tab, space, bell, backspace, form feed,
// carriage return), "\x" (the byte x itself), sets "[...]" and "[^...]" with ranges and
// backslash classes, and the greedy quantifiers "*", "+" and "?". Nothing else is
// special; there are no counted repetitions, back-references or case folding.

#include "base/Types/refCount.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

// Error numbers: the index of the message plus 1; 0 is no error.
enum RegExpError : int32_t
{
  RegExpOk = 0,
  RegExpInvalidArgument = 1,   // no pattern, or no source to match
  RegExpInsufficient = 2,      // a compilation that fails without a message of its own
  RegExpParseOverload = 3,     // a program without its magic byte, an unknown node
  RegExpMismatched = 4,        // a missing ")" or "]", a ")" without "(", a 20th group
  RegExpExtraneous = 5,        // text left after the top-level expression
  RegExpIllegalRepeat = 6,     // "*" or "+" after an operand that can match nothing
  RegExpIllegalNesting = 7,    // a quantifier right after a quantifier
  RegExpIllegalRange = 8,      // a set range whose end is below its start
  RegExpIllegalQuantifier = 9, // a quantifier with nothing before it
  RegExpIllegalBackslash = 10, // a backslash at the end of the pattern
  RegExpTooComplex = 11,       // the match ran out of its step or backtracking budget
};

// The message of an error number ("Invalid argument", ...); "" for 0 or an unknown one.
const char *RegExpErrorMessage(int32_t error);

// Where the matcher reads: the byte at an index from the front (0), without consuming
// it. A zero byte stands for the end of the input, so a zero in the data ends every
// match there. The bytes [0, _count) are at _bytes; reading past them asks Fetch, which
// may read more of the input and move _bytes. Every read raises the looked-at count.
class RegExpSource
{
public:
  virtual ~RegExpSource() = default;

  unsigned char At(int64_t index)
  {
    if (index >= _looked) _looked = index + 1;
    if (index < _count) [[likely]]
      return _bytes[index];
    return Fetch(index);
  }
  // One more than the highest index read since the last reset (0 when none).
  int64_t GetLooked() const { return _looked; }
  void ResetLooked() { _looked = 0; }

protected:
  // Makes the byte at the index readable and answers it; 0 when the input ends before
  // it. Sources that hold all their bytes answer 0.
  virtual unsigned char Fetch(int64_t index) = 0;

  const unsigned char *_bytes = nullptr;
  int64_t _count = 0;

private:
  int64_t _looked = 0;
};

// A text in memory: its bytes up to the given length (or its zero), then the end.
class RegExpTextSource final : public RegExpSource
{
public:
  explicit RegExpTextSource(const char *text);
  RegExpTextSource(const char *text, int64_t length);

protected:
  unsigned char Fetch(int64_t) override { return 0; }
};

// A compiled expression. The program lives in a fixed buffer of ProgramSize bytes: the
// magic byte, then nodes of one operation byte, a 16-bit big-endian offset to the next
// node (0 for none; for Back it counts backwards) and the operand. Immutable once
// compiled, so one program serves every match of its pattern.
class RegExpProgram : public RefCount
{
public:
  static constexpr int32_t ProgramSize = 2056;
  static constexpr unsigned char Magic = 0x9C;
  // Capture slots: 0 is the whole match, 1 to 19 the groups.
  static constexpr int32_t MaxCaptures = 20;

  enum Node : unsigned char
  {
    End = 0,
    Bol = 1,
    Eol = 2,
    Any = 3,
    AnyOf = 4,
    AnyBut = 5,
    Branch = 6,
    Back = 7,
    Exactly = 8,
    Nothing = 9,
    Star = 10,
    Plus = 11,
  };
  // The node codes of group n: groups 1 to 9 open with 20 + n and close with 30 + n;
  // groups 10 to 19 take codes of their own above those (open 30 + n, close 40 + n), so
  // that no code of one group is read as a code of another.
  static constexpr unsigned char OpenCode(int32_t group)
  {
    return static_cast<unsigned char>(group < 10 ? 20 + group : 30 + group);
  }
  static constexpr unsigned char CloseCode(int32_t group)
  {
    return static_cast<unsigned char>(group < 10 ? 30 + group : 40 + group);
  }
  // The capture slot a node code records: the group for an opening code, 20 + the group
  // for a closing one; -1 for a code of no group.
  static int32_t CaptureSlotOf(unsigned char code);

  // Compiles the pattern; a program that failed holds its error number and no nodes.
  static Ref<RegExpProgram> Compile(const char *pattern);

  int32_t GetError() const { return _error; }
  const char *GetErrorMessage() const { return RegExpErrorMessage(_error); }
  const unsigned char *GetProgram() const { return _program; }
  int32_t GetSize() const { return _size; }
  int32_t GetGroupCount() const { return _groups; }
  // The byte every match begins with, or 0.
  unsigned char GetFirstByte() const { return _firstByte; }
  bool IsAnchored() const { return _anchored; }
  // A literal every match contains (in the program), or null, and its length.
  const char *GetRequired() const
  {
    return _required < 0 ? nullptr : reinterpret_cast<const char *>(_program + _required);
  }
  int32_t GetRequiredLength() const { return _requiredLength; }

  // The node after the node: 0 for none; a Back node's offset counts backwards.
  static int32_t NextOf(const unsigned char *program, int32_t node)
  {
    int32_t offset = (program[node + 1] << 8) | program[node + 2];
    if (offset == 0) return 0;
    return program[node] == Back ? node - offset : node + offset;
  }
  // Helpers of the matcher, which tests of programs use too. For an Exactly node, the
  // length of its text; for a set node, its index in the sets.
  int32_t AuxOf(int32_t node) const { return _aux[node]; }
  bool InSet(int32_t set, unsigned char byte) const { return (_sets[size_t(set)].bits[byte >> 6] >> (byte & 63)) & 1; }

private:
  friend class RegExpCompiler;
  RegExpProgram() = default;
  // Reads the program once more to fill the tables the matcher looks up instead of
  // scanning operands.
  void BuildTables();

  struct ByteSet
  {
    uint64_t bits[4] = {};
  };

  int32_t _error = RegExpOk;
  int32_t _size = 0;
  int32_t _groups = 0;
  unsigned char _firstByte = 0;
  bool _anchored = false;
  int32_t _required = -1;
  int32_t _requiredLength = 0;
  unsigned char _program[ProgramSize] = {};
  uint16_t _aux[ProgramSize] = {};
  std::vector<ByteSet> _sets;
};

// The compiled program of a pattern through the calling thread's cache of recently used
// patterns, so that a pattern tested over and over compiles once. The same program as
// RegExpProgram::Compile gives, errors included.
Ref<RegExpProgram> RegExpCompileCached(const char *pattern);

// Match flags.
enum RegExpMatchFlags : uint32_t
{
  // Try only at the start index, whatever the pattern's alternatives: the whole pattern
  // is anchored there, not just its first alternative as a "^" in front would be.
  RegExpAnchored = 1,
};

// Matches programs against sources. The walk keeps its choice points on a stack of its
// own, never on the native stack, under a budget of steps (nodes walked, choices taken
// back, positions tried) and of stack entries; running out of either fails the match
// with RegExpTooComplex. Past a base of LinearBase steps a match may also take only
// StepsPerByte steps for each byte of the source it has looked at: a pattern that matches
// in time linear in the text stays far below that, while one that backtracks over the
// same bytes again and again (a*a*a*b) is stopped after tens of milliseconds instead of
// spending the whole budget on a few hundred bytes. One matcher is reused from match to
// match, so that its stacks keep their room.
class RegExpMatcher
{
public:
  static constexpr int64_t DefaultStepBudget = int64_t(1) << 25;
  static constexpr int64_t DefaultStackBudget = int64_t(1) << 22;
  static constexpr int64_t LinearBase = int64_t(1) << 20;
  static constexpr int64_t StepsPerByte = 64;

  // True when the program matches at or after the start index; the captures then hold
  // the match (capture 0 the whole of it). False when it does not match, or on an error
  // (no program or source, a program that failed to compile or is damaged, the budget
  // spent), which GetError tells; a plain miss sets no error.
  bool Match(const RegExpProgram *program, int64_t start, RegExpSource *source, uint32_t flags = 0);

  int32_t GetError() const { return _error; }
  // The start and end index of a capture of the last match; -1 when the group took no
  // part in it.
  int64_t GetStart(int32_t capture) const { return _captures[capture]; }
  int64_t GetEnd(int32_t capture) const { return _captures[RegExpProgram::MaxCaptures + capture]; }
  int64_t GetLength() const { return _captures[RegExpProgram::MaxCaptures] - _captures[0]; }
  // The steps the last match took.
  int64_t GetSteps() const { return _steps; }

  void SetBudget(int64_t steps, int64_t stackEntries)
  {
    _stepBudget = steps;
    _stackBudget = stackEntries;
  }

private:
  // One choice point: the next alternative of a choice, or the next shorter count of a
  // repetition.
  struct Frame
  {
    int64_t position; // where the choice was made
    int64_t count;    // a repetition's count being tried
    uint32_t trail;   // the undo entries kept when the choice was made
    uint16_t node;    // the next alternative's Branch, or the node after the repetition
    bool repeat;      // a repetition's counts rather than a choice's alternatives
    unsigned char minimum;  // a repetition's least count
    unsigned char nextByte; // the byte that must follow a repetition, or 0
  };
  // A capture value as it was before a group's node overwrote it.
  struct Undo
  {
    int64_t value;
    int32_t slot;
  };

  bool Try(int64_t at);
  bool Walk();
  bool Fail(int32_t error);
  int64_t Repeat(int32_t node, int64_t position);
  // From the count down to the minimum, the first count after which the repetition's
  // following byte may come; -1 when none is left.
  int64_t NextCount(int64_t save, int64_t count, int32_t minimum, unsigned char nextByte);
  void Record(int32_t slot, int64_t value);
  bool Spend();
  // Whether the node is a one-byte test that the byte at the position fails.
  bool FailsHere(int32_t node, int64_t position);

  const RegExpProgram *_program = nullptr;
  const unsigned char *_code = nullptr;
  RegExpSource *_source = nullptr;
  int64_t _bol = 0;
  int64_t _position = 0;
  int32_t _error = RegExpOk;
  int64_t _steps = 0;
  int64_t _stepBudget = DefaultStepBudget;
  int64_t _stackBudget = DefaultStackBudget;
  // Starts in slots 0 to 19, ends in 20 to 39.
  int64_t _captures[2 * RegExpProgram::MaxCaptures] = {};
  std::vector<Frame> _frames;
  std::vector<Undo> _trail;
};
