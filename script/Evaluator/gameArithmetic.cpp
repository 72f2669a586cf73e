// The arithmetic, comparison, logic and math built-ins, and the nular values. Each
// handler reads its operands as 32-bit floats and rounds its result to a 32-bit float;
// the library functions run in double so that both builds round the same value.
#include "base/Math/randomTables.hpp"
#include "base/Strings/asciiCase.hpp"
#include "script/Evaluator/coreHandlers.hpp"
#include "script/Evaluator/gameState.hpp"

#include <cmath>
#include <limits>

namespace
{
// Two pi to ten decimals: the scripts' conversion between degrees and radians.
constexpr double TwoPi = 6.2831853072;


GameValue Number(double value)
{
  return GameValue(FromLibrary(value));
}

// Multiplies in double and rounds once, at the return: 90 gives 90 * 6.2831853072 / 360 =
// 1.5707963268 before rounding.
float ToRadians(float degrees)
{
  return float(double(degrees) * TwoPi / 360);
}

float ToDegrees(float radians)
{
  return float(double(radians) * 360 / TwoPi);
}
} // namespace

namespace CoreOperators
{
GameValue Power(GameState *, const GameValue &left, const GameValue &right)
{
  // Operands outside the domain set no error: for -8 and 0.5 std::pow gives NaN.
  return Number(std::pow(double(left.GetScalar()), double(right.GetScalar())));
}

GameValue Multiply(GameState *, const GameValue &left, const GameValue &right)
{
  // A product beyond the float range becomes infinity without an error, as 1e30 * 1e10 does.
  return GameValue(left.GetScalar() * right.GetScalar());
}

GameValue Divide(GameState *state, const GameValue &left, const GameValue &right)
{
  float divisor = right.GetScalar();
  // A divisor of -0 compares equal to 0 and is caught as well; a NaN divisor is not, and goes on
  // to the division.
  if (divisor == 0)
  {
    state->SetError(EvalDivZero);
    // SetError only records the error and returns, so the handler has to leave by itself before it
    // divides.
    return GameValue(0.0f);
  }
  return GameValue(left.GetScalar() / divisor);
}

GameValue Modulo(GameState *state, const GameValue &left, const GameValue &right)
{
  float divisor = right.GetScalar();
  if (divisor == 0)
  {
    state->SetError(EvalDivZero);
    return GameValue(0.0f);
  }
  return GameValue(Remainder(left.GetScalar(), divisor));
}

GameValue Atan2(GameState *, const GameValue &left, const GameValue &right)
{
  // The left operand is y and the right one x, so 1 and 0 give 90 degrees and 0 and -1 give 180.
  // The angle is narrowed to a float before it is converted to degrees.
  return GameValue(ToDegrees(FromLibrary(std::atan2(double(left.GetScalar()), double(right.GetScalar())))));
}

GameValue Add(GameState *, const GameValue &left, const GameValue &right)
{
  // Above 2^24 a float no longer holds every whole number: 16777216 + 1 gives 16777216.
  return GameValue(left.GetScalar() + right.GetScalar());
}

GameValue Subtract(GameState *, const GameValue &left, const GameValue &right)
{
  return GameValue(left.GetScalar() - right.GetScalar());
}

// Both compare once and answer the right operand when the comparison fails, so a NaN
// operand gives the right one.
GameValue Min(GameState *, const GameValue &left, const GameValue &right)
{
  // Equal operands also give the right one, which shows only for zeros of opposite sign.
  return right.GetScalar() > left.GetScalar() ? left : right;
}

GameValue Max(GameState *, const GameValue &left, const GameValue &right)
{
  return right.GetScalar() < left.GetScalar() ? left : right;
}

GameValue GreaterOrEqual(GameState *, const GameValue &left, const GameValue &right)
{
  // With a NaN operand this and Less are both false, so neither can stand in for the negation of
  // the other.
  return GameValue(left.GetScalar() >= right.GetScalar());
}

GameValue LessOrEqual(GameState *, const GameValue &left, const GameValue &right)
{
  return GameValue(left.GetScalar() <= right.GetScalar());
}

GameValue Greater(GameState *, const GameValue &left, const GameValue &right)
{
  return GameValue(left.GetScalar() > right.GetScalar());
}

GameValue Less(GameState *, const GameValue &left, const GameValue &right)
{
  return GameValue(left.GetScalar() < right.GetScalar());
}

GameValue Equal(GameState *, const GameValue &left, const GameValue &right)
{
  // The comparison is exact, with no tolerance, and a NaN is not equal even to itself.
  return GameValue(left.GetScalar() == right.GetScalar());
}

GameValue NotEqual(GameState *, const GameValue &left, const GameValue &right)
{
  return GameValue(left.GetScalar() != right.GetScalar());
}

GameValue StringEqual(GameState *, const GameValue &left, const GameValue &right)
{
  // Letter case is ignored, so "Abc" equals "abc".
  return GameValue(CompareNoCaseAscii(left.GetString(), right.GetString()) == 0);
}

GameValue StringNotEqual(GameState *, const GameValue &left, const GameValue &right)
{
  return GameValue(CompareNoCaseAscii(left.GetString(), right.GetString()) != 0);
}

GameValue And(GameState *, const GameValue &left, const GameValue &right)
{
  // The right operand arrives as a value already, so the conditional spares only its GetBool, not
  // the work that produced it.
  return GameValue(left.GetBool() ? right.GetBool() : false);
}

GameValue Or(GameState *, const GameValue &left, const GameValue &right)
{
  return GameValue(left.GetBool() ? true : right.GetBool());
}

GameValue Sin(GameState *, const GameValue &argument)
{
  // The angle is in degrees and is rounded to a float in radians first: 180 becomes about
  // 3.1415927, whose sine is about -8.7e-8 rather than 0.
  return Number(std::sin(double(ToRadians(argument.GetScalar()))));
}

// Every call takes the next draw of the process's table, whatever the argument.
GameValue Random(GameState *, const GameValue &argument)
{
  float draw = GRandomTables.Next();
  // The argument scales the draw unchecked, so a negative one reverses its sign.
  return GameValue(argument.GetScalar() * draw);
}

GameValue Cos(GameState *, const GameValue &argument)
{
  return Number(std::cos(double(ToRadians(argument.GetScalar()))));
}

GameValue Tan(GameState *, const GameValue &argument)
{
  // At 90 the rounded angle lies just past a quarter turn, so std::tan gives about -2.3e7 instead
  // of infinity, and no error is set.
  return Number(std::tan(double(ToRadians(argument.GetScalar()))));
}

GameValue Asin(GameState *, const GameValue &argument)
{
  // Outside -1 to 1 std::asin gives NaN without an error; inside, the angle runs from -90 to 90
  // degrees.
  return GameValue(ToDegrees(FromLibrary(std::asin(double(argument.GetScalar())))));
}

GameValue Acos(GameState *, const GameValue &argument)
{
  // The angle runs from 0 to 180 degrees: 1 gives 0 and -1 gives 180.
  return GameValue(ToDegrees(FromLibrary(std::acos(double(argument.GetScalar())))));
}

GameValue Atan(GameState *, const GameValue &argument)
{
  // One ratio cannot tell opposite quadrants apart, so the angle stays within -90 to 90; Atan2
  // covers the full circle.
  return GameValue(ToDegrees(FromLibrary(std::atan(double(argument.GetScalar())))));
}

GameValue Deg(GameState *, const GameValue &argument)
{
  return GameValue(ToDegrees(argument.GetScalar()));
}

GameValue Rad(GameState *, const GameValue &argument)
{
  return GameValue(ToRadians(argument.GetScalar()));
}

GameValue Log(GameState *, const GameValue &argument)
{
  // Base 10, so 1000 gives 3. For 0 std::log10 gives minus infinity and for a negative number NaN,
  // neither with an error.
  return Number(std::log10(double(argument.GetScalar())));
}

GameValue Ln(GameState *, const GameValue &argument)
{
  return Number(std::log(double(argument.GetScalar())));
}

GameValue Exp(GameState *, const GameValue &argument)
{
  return Number(std::exp(double(argument.GetScalar())));
}

GameValue Sqrt(GameState *, const GameValue &argument)
{
  // A negative argument makes std::sqrt give NaN, and no error is set.
  return Number(std::sqrt(double(argument.GetScalar())));
}

GameValue Abs(GameState *, const GameValue &argument)
{
  return GameValue(std::fabs(argument.GetScalar()));
}

GameValue Floor(GameState *, const GameValue &argument)
{
  // Rounds toward minus infinity, not toward zero: -1.5 gives -2, where Ceil gives -1.
  return GameValue(std::floor(argument.GetScalar()));
}

GameValue Ceil(GameState *, const GameValue &argument)
{
  return GameValue(std::ceil(argument.GetScalar()));
}

// The sum is rounded to 32 bits before the floor: halves go upward.
GameValue Round(GameState *, const GameValue &argument)
{
  // 2.5 gives 3 and -2.5 gives -2. The rounding of the sum can carry: 0.49999997 + 0.5 becomes 1,
  // so the result is 1 and not 0.
  float sum = argument.GetScalar() + 0.5f;
  return GameValue(std::floor(sum));
}

GameValue Finite(GameState *, const GameValue &argument)
{
  // False for both infinities and for NaN, which the handlers above can produce without setting an
  // error.
  return GameValue(bool(std::isfinite(argument.GetScalar())));
}

GameValue Copy(GameState *state, const GameValue &argument)
{
  GameValue copy;
  copy.Duplicate(argument, state);
  return copy;
}

GameValue Negate(GameState *, const GameValue &argument)
{
  return GameValue(-argument.GetScalar());
}

GameValue Not(GameState *, const GameValue &argument)
{
  return GameValue(!argument.GetBool());
}

GameValue Nil(GameState *)
{
  // The nil is a value with data of its own that carries the type GameAnyButNothing, not an empty
  // GameValue.
  return GameValue(CreateNil(GameAnyButNothing));
}

GameValue True(GameState *)
{
  return GameValue(true);
}

GameValue False(GameState *)
{
  return GameValue(false);
}

GameValue Pi(GameState *)
{
  // Rounded to a float this is about 3.1415927, which Deg turns back into 180.
  return GameValue(3.14159265358979323846f);
}

// Gives false although the table declares NOTHING.
GameValue Halt(GameState *state)
{
  state->Break();
  return GameValue(false);
}
} // namespace CoreOperators
