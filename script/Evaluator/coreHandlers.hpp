#pragma once
// The handlers of the core vocabulary that every interpreter state registers, and the
// registration itself. The arithmetic, comparison, logic and math handlers are in
// gameArithmetic.cpp, the array and string handlers in gameArrays.cpp, conditionals,
// loops and calls in gameControlFlow.cpp, switch, exceptions and named scopes in
// gameSwitchTry.cpp, and the others in gameOtherBuiltins.cpp.

#include "script/Evaluator/gameOperators.hpp"

#include <cmath>
#include <limits>

class GameDataException;

// Limits that keep one script from exhausting the process: the elements of an array
// ("set", "resize" and "+" beyond them report a bad index) and the bytes of a string
// ("+" beyond them reports FOREIGN "String too long").
inline constexpr int32_t MaxArrayElements = 1 << 24;
inline constexpr int32_t MaxStringLength = 1 << 28;

// An element index from a number: rounded to the nearest integer, halves to the even
// neighbour. Numbers too large to be an index in memory (and NaN) give -1, so that a
// huge index can never alias a real element.
inline int64_t ArrayIndexOf(float value)
{
  if (!(std::fabs(value) < float(MaxArrayElements) * 2)) return -1;
  return int64_t(std::nearbyint(value));
}

// Adds the core unary, binary and nular tables to the state, in that order.
void AddCoreOperators(GameState &state);

// A result of the C library's math functions as a 32-bit float. The libraries of the
// two builds give NaNs of different signs for the same domain error; every NaN becomes
// the one the processor itself makes (as for inf - inf), so scripts print the same text
// in both builds.
inline float FromLibrary(double value)
{
  if (std::isnan(value)) return -std::numeric_limits<float>::quiet_NaN();
  return float(value);
}

// The remainder of "%" and "mod" for a divisor that is a whole number below 2^62, not 0:
// whole numbers left take the integer remainder, which is exactly what fmod gives for
// them (fmod is exact), without its library call; a zero remainder keeps the left
// operand's sign as fmod's does.
inline float RemainderByWhole(float left, int64_t divisor)
{
  constexpr float limit = 4611686018427387904.0f; // 2^62
  if (left > -limit && left < limit)
  {
    int64_t a = int64_t(left);
    if (float(a) == left)
    {
      int64_t r = a % divisor;
      if (r == 0) return std::signbit(left) ? -0.0f : 0.0f;
      return float(double(r));
    }
  }
  return FromLibrary(std::fmod(double(left), double(divisor)));
}

// The same for any divisor that is not 0: the sign of the left operand.
inline float Remainder(float left, float divisor)
{
  constexpr float limit = 4611686018427387904.0f; // 2^62
  if (divisor > -limit && divisor < limit)
  {
    int64_t b = int64_t(divisor);
    if (float(b) == divisor && b != 0) return RemainderByWhole(left, b);
  }
  return FromLibrary(std::fmod(double(left), double(divisor)));
}

namespace CoreOperators
{
// Binary: numbers.
GameValue Power(GameState *state, const GameValue &left, const GameValue &right);
GameValue Multiply(GameState *state, const GameValue &left, const GameValue &right);
GameValue Divide(GameState *state, const GameValue &left, const GameValue &right);
GameValue Modulo(GameState *state, const GameValue &left, const GameValue &right);
GameValue Atan2(GameState *state, const GameValue &left, const GameValue &right);
GameValue Add(GameState *state, const GameValue &left, const GameValue &right);
GameValue Subtract(GameState *state, const GameValue &left, const GameValue &right);
GameValue Min(GameState *state, const GameValue &left, const GameValue &right);
GameValue Max(GameState *state, const GameValue &left, const GameValue &right);
GameValue GreaterOrEqual(GameState *state, const GameValue &left, const GameValue &right);
GameValue LessOrEqual(GameState *state, const GameValue &left, const GameValue &right);
GameValue Greater(GameState *state, const GameValue &left, const GameValue &right);
GameValue Less(GameState *state, const GameValue &left, const GameValue &right);
GameValue Equal(GameState *state, const GameValue &left, const GameValue &right);
GameValue NotEqual(GameState *state, const GameValue &left, const GameValue &right);
GameValue StringEqual(GameState *state, const GameValue &left, const GameValue &right);
GameValue StringNotEqual(GameState *state, const GameValue &left, const GameValue &right);
GameValue And(GameState *state, const GameValue &left, const GameValue &right);
GameValue Or(GameState *state, const GameValue &left, const GameValue &right);

// Unary: numbers and truth.
GameValue Sin(GameState *state, const GameValue &argument);
GameValue Random(GameState *state, const GameValue &argument);
GameValue Cos(GameState *state, const GameValue &argument);
GameValue Tan(GameState *state, const GameValue &argument);
GameValue Asin(GameState *state, const GameValue &argument);
GameValue Acos(GameState *state, const GameValue &argument);
GameValue Atan(GameState *state, const GameValue &argument);
GameValue Deg(GameState *state, const GameValue &argument);
GameValue Rad(GameState *state, const GameValue &argument);
GameValue Log(GameState *state, const GameValue &argument);
GameValue Ln(GameState *state, const GameValue &argument);
GameValue Exp(GameState *state, const GameValue &argument);
GameValue Sqrt(GameState *state, const GameValue &argument);
GameValue Abs(GameState *state, const GameValue &argument);
GameValue Floor(GameState *state, const GameValue &argument);
GameValue Ceil(GameState *state, const GameValue &argument);
GameValue Round(GameState *state, const GameValue &argument);
GameValue Finite(GameState *state, const GameValue &argument);
// Unary "+": a private copy of a number or (deep) of an array.
GameValue Copy(GameState *state, const GameValue &argument);
GameValue Negate(GameState *state, const GameValue &argument);
GameValue Not(GameState *state, const GameValue &argument);

// Nular values.
GameValue Nil(GameState *state);
GameValue True(GameState *state);
GameValue False(GameState *state);
GameValue Pi(GameState *state);
GameValue Halt(GameState *state);

// Binary: arrays, strings, control flow.
GameValue StringAdd(GameState *state, const GameValue &left, const GameValue &right);
GameValue ArrayAdd(GameState *state, const GameValue &left, const GameValue &right);
GameValue ArraySubtract(GameState *state, const GameValue &left, const GameValue &right);
GameValue Select(GameState *state, const GameValue &left, const GameValue &right);
GameValue Set(GameState *state, const GameValue &left, const GameValue &right);
// What "set" does once its pair holds two elements, with the index element given by its
// type and number and the value apart: the compiled form's road for "array set [i, v]"
// with a literal pair, which makes no array for the pair.
void SetElement(GameState *state, GameData &left, GameType indexType, float indexNumber, GameValue value);
GameValue Resize(GameState *state, const GameValue &left, const GameValue &right);
GameValue CountIf(GameState *state, const GameValue &left, const GameValue &right);
GameValue ForEach(GameState *state, const GameValue &left, const GameValue &right);
GameValue In(GameState *state, const GameValue &left, const GameValue &right);
GameValue Find(GameState *state, const GameValue &left, const GameValue &right);
// Whether an element equals the value as "find" and "in" ask it: the compiled form's
// road for "find" on an array literal, whose elements it reads where they stand.
bool SameElement(const GameValue &item, const GameValue &value);
GameValue ThenCode(GameState *state, const GameValue &left, const GameValue &right);
GameValue ThenElse(GameState *state, const GameValue &left, const GameValue &right);
GameValue Else(GameState *state, const GameValue &left, const GameValue &right);
GameValue WhileDo(GameState *state, const GameValue &left, const GameValue &right);
GameValue ExitWith(GameState *state, const GameValue &left, const GameValue &right);
GameValue CallWith(GameState *state, const GameValue &left, const GameValue &right);
GameValue ForFrom(GameState *state, const GameValue &left, const GameValue &right);
GameValue ForTo(GameState *state, const GameValue &left, const GameValue &right);
GameValue ForStep(GameState *state, const GameValue &left, const GameValue &right);
GameValue ForDo(GameState *state, const GameValue &left, const GameValue &right);
GameValue CaseCode(GameState *state, const GameValue &left, const GameValue &right);
GameValue SwitchDo(GameState *state, const GameValue &left, const GameValue &right);
// What "do" on a new switch of the value (null: the bare number given) and the block
// would choose, where its choice can be found from the block's form as SwitchDo finds
// it: the chosen code, else the default code, else null. False when the block must run
// (the compiled form's road for "switch v do {...}" then makes the switch).
bool ChooseSwitchCode(GameState *state, const GameValue *switched, float number, const GameValue &block,
                      const GameValue *&chosen);
GameValue Catch(GameState *state, const GameValue &left, const GameValue &right);
// What "try code" and "catch handler" on its value do together (the compiled form's road
// for "try {...} catch {...}", which makes no try value between).
GameValue TryCatch(GameState *state, const GameValue &code, const GameValue &handler);
// What a try does once its code raised a value (the try value's flag): the handler runs
// in a scope and context of its own, with `_exception` holding the value.
GameValue RunCatchHandler(GameState *state, GameDataException &tryBlock, const GameValue &handler);

// Unary: arrays, control flow and the others.
GameValue Count(GameState *state, const GameValue &argument);
GameValue Call(GameState *state, const GameValue &argument);
GameValue Comment(GameState *state, const GameValue &argument);
GameValue Private(GameState *state, const GameValue &argument);
GameValue If(GameState *state, const GameValue &argument);
GameValue While(GameState *state, const GameValue &argument);
GameValue TypeName(GameState *state, const GameValue &argument);
GameValue Assert(GameState *state, const GameValue &argument);
GameValue Echo(GameState *state, const GameValue &argument);
GameValue Str(GameState *state, const GameValue &argument);
GameValue IsNil(GameState *state, const GameValue &argument);
GameValue SupportInfo(GameState *state, const GameValue &argument);
GameValue ForVariable(GameState *state, const GameValue &argument);
GameValue ForCodes(GameState *state, const GameValue &argument);
GameValue Switch(GameState *state, const GameValue &argument);
GameValue Case(GameState *state, const GameValue &argument);
GameValue Default(GameState *state, const GameValue &argument);
GameValue ScopeName(GameState *state, const GameValue &argument);
GameValue BreakTo(GameState *state, const GameValue &argument);
GameValue BreakOut(GameState *state, const GameValue &argument);
GameValue Try(GameState *state, const GameValue &argument);
GameValue Throw(GameState *state, const GameValue &argument);
GameValue Compile(GameState *state, const GameValue &argument);
GameValue WaitUntil(GameState *state, const GameValue &argument);
GameValue ParseNumber(GameState *state, const GameValue &argument);
} // namespace CoreOperators
