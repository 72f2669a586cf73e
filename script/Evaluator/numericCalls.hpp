#pragma once
// Calls of code that works on numbers alone, run without contexts or scopes.
//
// A called code whose every step is a number read from its own locals (`_this` and the
// private it takes the argument into), a number literal, arithmetic or a comparison of
// two numbers, an "if ... then {...} else {...}" of literal blocks of the same kind, an
// assignment to its own private, or a call of a number into code held by a variable of
// the calling scopes, gives its value without side effects: nothing it does can be seen
// but its result. Such a form carries, beside its operations, a numeric program: the same
// steps on floats in slots of a frame, the names of the calling scopes it reads resolved
// once when a run of the program begins (they cannot change while it runs, as nothing in
// it assigns them).
//
// A run either gives the value the form's own run would give, or stops having changed
// nothing (a division by zero, or calls deeper than the contexts a run of the forms
// themselves could push): the caller then runs the form as always, which meets whatever
// stopped the numeric run as the reader would.

#include "script/Evaluator/compiledCode.hpp"

#include <cstdint>
#include <vector>

class GameState;
class GameVarSpace;

// The operations of a numeric program, on a stack of floats (truths as 0 and 1).
enum NumericOpCode : uint8_t
{
  NumericLocal,        // push the frame's slot
  NumericNumber,       // push the number
  NumericFree,         // push the number the name (its index) held when the run began
  NumericAdd,          // the two numbers on top, as the core's operators on two numbers
  NumericSubtract,
  NumericMultiply,
  NumericDivide,       // stops the run at a division by zero
  NumericLess,
  NumericGreater,
  NumericLessOrEqual,
  NumericGreaterOrEqual,
  NumericEqual,
  NumericNotEqual,
  NumericAddNumber,    // the top and the step's number, as the two above with a literal
  NumericSubtractNumber,
  NumericMultiplyNumber,
  NumericLessNumber,
  NumericGreaterNumber,
  NumericLessOrEqualNumber,
  NumericGreaterOrEqualNumber,
  NumericEqualNumber,
  NumericNotEqualNumber,
  NumericJumpUnless,   // pop a truth; when false, go to the step's target
  NumericJump,
  NumericStore,        // pop into the frame's slot
  NumericPop,
  NumericCall,         // the top is the argument of the code the name (its index) held
  NumericReturn,       // the top is the value
};

struct NumericStep
{
  uint8_t _code;
  uint8_t _slot;
  uint16_t _target;
  float _number;
};

// A name the program reads from the calling scopes, or one it declares in its frame: the
// hash and the offset of the lower-case text among the program's texts.
struct NumericName
{
  uint32_t _hash;
  uint32_t _text;
};

// The program as the form keeps it, in one block: this header, the steps, the names read
// from the calling scopes (numbers, then codes), the names the frame declares (`_this`
// first), then the texts of the names.
struct NumericProgram
{
  // `_this` and the private that takes the argument.
  static constexpr int32_t MaxSlots = 2;
  static constexpr int32_t MaxStack = 32;
  static constexpr int32_t MaxFree = 8;
  static constexpr int32_t MaxSteps = 0xFFFF;
  // Blocks within blocks, and forms translated while another is.
  static constexpr int32_t MaxNesting = 16;

  uint16_t _stepCount;
  uint8_t _freeCount;
  uint8_t _codeCount;    // of the free names, the last ones are codes that are called
  uint8_t _declaredCount;
  // The contexts a run of the form itself could hold at once: its call's own and those of
  // the blocks nested within it.
  uint8_t _contexts;
  uint16_t _unused = 0;

  const NumericStep *Steps() const { return reinterpret_cast<const NumericStep *>(this + 1); }
  const NumericName *Free() const { return reinterpret_cast<const NumericName *>(Steps() + _stepCount); }
  const NumericName *Declared() const { return Free() + _freeCount; }
  const char *Text(const NumericName &name) const
  {
    return reinterpret_cast<const char *>(Declared() + _declaredCount) + name._text;
  }
};
static_assert(sizeof(NumericProgram) == 8 && sizeof(NumericStep) == 8 && sizeof(NumericName) == 8,
              "a program's parts follow each other aligned");

// What the compiler reads a form through: its operations, names and constants, whether
// still in the compiler or already made.
class NumericSource
{
public:
  virtual ~NumericSource() = default;
  virtual int32_t Count() const = 0;
  virtual CodeOp Op(int32_t index) const = 0;
  virtual const RString &NameText(uint32_t index) const = 0;
  virtual uint32_t NameHash(uint32_t index) const = 0;
  virtual const GameValue &Constant(uint32_t index) const = 0;
};

// The program of a called form read through source, as the bytes the form keeps after its
// constants (empty when the form is not of the kind above); argumentFirst when the form
// begins "private "_x"; _x = _this" (its first nine operations). The literal blocks of its
// "then" and "else" are compiled on the way, as their first run would compile them.
std::vector<uint8_t> TranslateNumeric(GameState &state, const NumericSource &source, bool argumentFirst);

// Runs the form's program for the argument, called from the context on top of the state
// whose local scope is caller (the caller has checked that the form is made for what
// names mean now, that no debugger watches and that no push was refused). True with the
// value when the run gave it; false, nothing changed, when the form must run as always.
bool RunNumeric(GameState &state, const NumericProgram &program, const GameVarSpace &caller, int32_t contextsFree,
                float argument, float &value);
