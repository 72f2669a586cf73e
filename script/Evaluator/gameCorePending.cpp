// The array, string, control-flow and remaining built-ins: registered with their final
// signatures, each failing with a script error that names it until it is filled.
#include "script/Evaluator/coreHandlers.hpp"
#include "script/Evaluator/gameState.hpp"

#include <string>

namespace
{
// Answers a call to a built-in with a script error in place of a result. Each handler below leaves
// its operands unread, passes in the spelling that scripts use for it, and returns the empty value
// made here, so the one effect is the error set on the state. Handlers take the state plus one
// operand for a unary function or two for a binary operator, the shape their rows in the operator
// tables need. Filling one in means replacing its body while leaving that signature alone.
GameValue NotAvailable(GameState *state, const char *name)
{
  // For select this gives: "select" is not available in this build, with the quotes around the
  // name. The name must not be null, since it is appended to a std::string.
  std::string text = std::string("\"") + name + "\" is not available in this build";
  // The text is a local string, so this pointer is good only until the function returns.
  state->SetError(EvalForeign, text.c_str());
  // The empty value is a filler: the error on the state, not this value, tells a failure from a
  // handler that rightly gives nothing.
  return GameValue();
}
} // namespace

namespace CoreOperators
{
// Its row takes two strings; numbers go to Add and two arrays to ArrayAdd. The message holds just
// the spelling, so it reads the same here as in ArrayAdd.
GameValue StringAdd(GameState *state, const GameValue &, const GameValue &)
{
  return NotAvailable(state, "+");
}

GameValue ArrayAdd(GameState *state, const GameValue &, const GameValue &)
{
  return NotAvailable(state, "+");
}

GameValue ArraySubtract(GameState *state, const GameValue &, const GameValue &)
{
  return NotAvailable(state, "-");
}

// Serves two rows of the binary table, with a number or a Boolean to the right of the array, so a
// real body has to tell them apart by the type of the right value.
GameValue Select(GameState *state, const GameValue &, const GameValue &)
{
  return NotAvailable(state, "select");
}

GameValue Set(GameState *state, const GameValue &, const GameValue &)
{
  return NotAvailable(state, "set");
}

GameValue Resize(GameState *state, const GameValue &, const GameValue &)
{
  return NotAvailable(state, "resize");
}

// The two-operand count, with a string on the left and the array on the right. Count has the same
// spelling but takes the array alone.
GameValue CountIf(GameState *state, const GameValue &, const GameValue &)
{
  return NotAvailable(state, "count");
}

GameValue ForEach(GameState *state, const GameValue &, const GameValue &)
{
  return NotAvailable(state, "forEach");
}

// The array is the right operand here but the left one in Find, so the two can't swap bodies.
GameValue In(GameState *state, const GameValue &, const GameValue &)
{
  return NotAvailable(state, "in");
}

GameValue Find(GameState *state, const GameValue &, const GameValue &)
{
  return NotAvailable(state, "find");
}

GameValue ThenCode(GameState *state, const GameValue &, const GameValue &)
{
  return NotAvailable(state, "then");
}

GameValue ThenElse(GameState *state, const GameValue &, const GameValue &)
{
  return NotAvailable(state, "then");
}

GameValue Else(GameState *state, const GameValue &, const GameValue &)
{
  return NotAvailable(state, "else");
}

GameValue WhileDo(GameState *state, const GameValue &, const GameValue &)
{
  return NotAvailable(state, "do");
}

GameValue ExitWith(GameState *state, const GameValue &, const GameValue &)
{
  return NotAvailable(state, "exitWith");
}

GameValue CallWith(GameState *state, const GameValue &, const GameValue &)
{
  return NotAvailable(state, "call");
}

GameValue ForFrom(GameState *state, const GameValue &, const GameValue &)
{
  return NotAvailable(state, "from");
}

GameValue ForTo(GameState *state, const GameValue &, const GameValue &)
{
  return NotAvailable(state, "to");
}

GameValue ForStep(GameState *state, const GameValue &, const GameValue &)
{
  return NotAvailable(state, "step");
}

GameValue ForDo(GameState *state, const GameValue &, const GameValue &)
{
  return NotAvailable(state, "do");
}

GameValue CaseCode(GameState *state, const GameValue &, const GameValue &)
{
  return NotAvailable(state, ":");
}

// While and for values have "do" rows of their own. The switch type on the left picks this
// handler, which the message does not show.
GameValue SwitchDo(GameState *state, const GameValue &, const GameValue &)
{
  return NotAvailable(state, "do");
}

GameValue Catch(GameState *state, const GameValue &, const GameValue &)
{
  return NotAvailable(state, "catch");
}

GameValue Count(GameState *state, const GameValue &)
{
  return NotAvailable(state, "count");
}

GameValue Call(GameState *state, const GameValue &)
{
  return NotAvailable(state, "call");
}

GameValue Comment(GameState *state, const GameValue &)
{
  return NotAvailable(state, "comment");
}

// Its row accepts an array or a string, so one body receives both and has to check which came.
GameValue Private(GameState *state, const GameValue &)
{
  return NotAvailable(state, "private");
}

GameValue If(GameState *state, const GameValue &)
{
  return NotAvailable(state, "if");
}

GameValue While(GameState *state, const GameValue &)
{
  return NotAvailable(state, "while");
}

GameValue TypeName(GameState *state, const GameValue &)
{
  return NotAvailable(state, "typeName");
}

GameValue Assert(GameState *state, const GameValue &)
{
  return NotAvailable(state, "assert");
}

GameValue Echo(GameState *state, const GameValue &)
{
  return NotAvailable(state, "echo");
}

GameValue Str(GameState *state, const GameValue &)
{
  return NotAvailable(state, "str");
}

GameValue IsNil(GameState *state, const GameValue &)
{
  return NotAvailable(state, "isNil");
}

GameValue SupportInfo(GameState *state, const GameValue &)
{
  return NotAvailable(state, "supportInfo");
}

GameValue ForVariable(GameState *state, const GameValue &)
{
  return NotAvailable(state, "for");
}

GameValue ForCodes(GameState *state, const GameValue &)
{
  return NotAvailable(state, "for");
}

GameValue Switch(GameState *state, const GameValue &)
{
  return NotAvailable(state, "switch");
}

GameValue Case(GameState *state, const GameValue &)
{
  return NotAvailable(state, "case");
}

GameValue Default(GameState *state, const GameValue &)
{
  return NotAvailable(state, "default");
}

GameValue ScopeName(GameState *state, const GameValue &)
{
  return NotAvailable(state, "scopeName");
}

GameValue BreakTo(GameState *state, const GameValue &)
{
  return NotAvailable(state, "breakTo");
}

GameValue BreakOut(GameState *state, const GameValue &)
{
  return NotAvailable(state, "breakOut");
}

GameValue Try(GameState *state, const GameValue &)
{
  return NotAvailable(state, "try");
}

GameValue Throw(GameState *state, const GameValue &)
{
  return NotAvailable(state, "throw");
}

GameValue Compile(GameState *state, const GameValue &)
{
  return NotAvailable(state, "compile");
}

GameValue WaitUntil(GameState *state, const GameValue &)
{
  return NotAvailable(state, "waitUntil");
}

// The row promises a number, but the stub gives an empty value, so C++ callers have to check the
// error before reading a scalar.
GameValue ParseNumber(GameState *state, const GameValue &)
{
  return NotAvailable(state, "parseNumber");
}

} // namespace CoreOperators
