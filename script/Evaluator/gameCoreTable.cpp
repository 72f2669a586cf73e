// The core vocabulary in registration order: 50 unary functions, 46 binary operators
// and 5 nular values, built once and copied into every interpreter state.
#include "script/Evaluator/coreHandlers.hpp"
#include "script/Evaluator/gameState.hpp"

#include <iterator>

using namespace CoreOperators;

namespace
{
// Ties operator spellings and operand types to the C++ functions that carry them out, and hands
// them to an interpreter state. AddCoreOperators asks three table functions in turn for a static
// array and its length, then passes both on. One spelling may have several rows, told apart by
// operand types, as "+" is for numbers, strings and arrays. The short type names keep the rows
// readable and serve for results and operands alike.
constexpr GameType Scalar = GameScalar;
constexpr GameType Bool = GameBool;
constexpr GameType Array = GameArray;
// Code is declared with this type too: call, while and the right side of do all take it.
constexpr GameType String = GameString;
constexpr GameType Nothing = GameNothing;
// As a result type it marks rows whose value depends on the script: then gives an empty value for
// a false condition, otherwise whatever its block gives.
constexpr GameType Any = GameAny;
constexpr GameType AnyButNothing = GameAnyButNothing;

// The tables live as long as the program; they are built on first use, after the
// string bank they name their entries in.
const BinaryOperatorEntry *BinaryTable(int32_t &count)
{
  // A row holds result type, spelling, priority, handler, left type and right type. A higher
  // priority binds tighter: 2 + 3 * 4 takes "*" (7) before "+" (6) and gives 14. For the same
  // reason "else" (5) joins its two strings into an array before "then" (4) looks at its right
  // side, which selects ThenElse over ThenCode. The words from, to, step and do share priority 4
  // and chain from the left, each of the first three giving back the FOR value that the next one
  // needs.
  static const BinaryOperatorEntry table[] = {
      {Scalar, "^", 9, Power, Scalar, Scalar},
      {Scalar, "*", 7, Multiply, Scalar, Scalar},
      {Scalar, "/", 7, Divide, Scalar, Scalar},
      {Scalar, "%", 7, Modulo, Scalar, Scalar},
      {Scalar, "mod", 7, Modulo, Scalar, Scalar},
      {Scalar, "atan2", 7, Atan2, Scalar, Scalar},
      {Scalar, "+", 6, Add, Scalar, Scalar},
      {Scalar, "-", 6, Subtract, Scalar, Scalar},
      {Bool, ">=", 3, GreaterOrEqual, Scalar, Scalar},
      {Bool, "<=", 3, LessOrEqual, Scalar, Scalar},
      {Bool, ">", 3, CoreOperators::Greater, Scalar, Scalar},
      {Bool, "<", 3, CoreOperators::Less, Scalar, Scalar},
      {Bool, "==", 3, Equal, Scalar, Scalar},
      {Bool, "!=", 3, NotEqual, Scalar, Scalar},
      {Bool, "==", 3, StringEqual, String, String},
      {Bool, "!=", 3, StringNotEqual, String, String},
      {String, "+", 6, StringAdd, String, String},
      {Array, "+", 6, ArrayAdd, Array, Array},
      {Array, "-", 6, ArraySubtract, Array, Array},
      {Bool, "&&", 2, And, Bool, Bool},
      {Bool, "and", 2, And, Bool, Bool},
      {Bool, "||", 1, Or, Bool, Bool},
      {Bool, "or", 1, Or, Bool, Bool},
      {AnyButNothing, "select", 4, Select, Array, Scalar},
      {AnyButNothing, "select", 4, Select, Array, Bool},
      {Nothing, "set", 4, Set, Array, Array},
      {Nothing, "resize", 4, Resize, Array, Scalar},
      {Scalar, "count", 4, CountIf, String, Array},
      {Nothing, "forEach", 4, ForEach, String, Array},
      {Bool, "in", 4, In, AnyButNothing, Array},
      {Scalar, "find", 4, Find, Array, AnyButNothing},
      {Any, "then", 4, ThenCode, GameIf, String},
      {Any, "then", 4, ThenElse, GameIf, Array},
      {Array, "else", 5, Else, String, String},
      {Nothing, "do", 4, WhileDo, GameWhile, String},
      {Any, "exitWith", 4, ExitWith, GameIf, String},
      {Any, "call", 4, CallWith, AnyButNothing, String},
      {GameFor, "from", 4, ForFrom, GameFor, Scalar},
      {GameFor, "to", 4, ForTo, GameFor, Scalar},
      {GameFor, "step", 4, ForStep, GameFor, Scalar},
      {Any, "do", 4, ForDo, GameFor, String},
      {Nothing, ":", 4, CaseCode, GameSwitch, String},
      {Any, "do", 4, SwitchDo, GameSwitch, String},
      {Any, "catch", 4, Catch, GameException, String},
      {Scalar, "min", 6, Min, Scalar, Scalar},
      {Scalar, "max", 6, Max, Scalar, Scalar},
  };
  // Adding or removing a row stops the build until this number is changed too, so a row can't
  // vanish unnoticed.
  static_assert(std::size(table) == 46);
  count = int32_t(std::size(table));
  // The array is static, so the pointer stays valid after the return.
  return table;
}

const UnaryOperatorEntry *UnaryTable(int32_t &count)
{
  // A row holds result type, spelling, handler and operand type, with no priority. Synonyms such
  // as tg and tan name the same handler. The two "for" rows differ by operand: a string names the
  // counter and goes to ForVariable, an array of three codes goes to ForCodes. Types are bit
  // masks, so private takes either kind through one row.
  static const UnaryOperatorEntry table[] = {
      {Scalar, "sin", Sin, Scalar},
      {Scalar, "random", Random, Scalar},
      {Scalar, "cos", Cos, Scalar},
      {Scalar, "tg", Tan, Scalar},
      {Scalar, "tan", Tan, Scalar},
      {Scalar, "asin", Asin, Scalar},
      {Scalar, "acos", Acos, Scalar},
      {Scalar, "atg", Atan, Scalar},
      {Scalar, "atan", Atan, Scalar},
      {Scalar, "deg", Deg, Scalar},
      {Scalar, "rad", Rad, Scalar},
      {Scalar, "log", Log, Scalar},
      {Scalar, "ln", Ln, Scalar},
      {Scalar, "exp", Exp, Scalar},
      {Scalar, "sqrt", Sqrt, Scalar},
      {Scalar, "abs", Abs, Scalar},
      {Scalar, "floor", Floor, Scalar},
      {Scalar, "ceil", Ceil, Scalar},
      {Scalar, "round", Round, Scalar},
      {Bool, "finite", Finite, Scalar},
      {Scalar, "+", Copy, Scalar},
      {Array, "+", Copy, Array},
      {Scalar, "-", Negate, Scalar},
      {Bool, "!", Not, Bool},
      {Bool, "not", Not, Bool},
      {Scalar, "count", Count, Array},
      {Any, "call", Call, String},
      {Nothing, "comment", Comment, String},
      {Nothing, "private", Private, Array | String},
      {GameIf, "if", If, Bool},
      {GameWhile, "while", While, String},
      {String, "typeName", TypeName, Any},
      {Bool, "assert", Assert, Bool},
      {Nothing, "echo", Echo, String},
      {String, "str", Str, Any},
      {Bool, "isNil", IsNil, String},
      {Array, "supportInfo", SupportInfo, String},
      {GameFor, "for", ForVariable, String},
      {GameFor, "for", ForCodes, Array},
      {GameSwitch, "switch", Switch, Any},
      {GameSwitch, "case", Case, Any},
      {Nothing, "default", Default, String},
      {Nothing, "scopeName", ScopeName, String},
      {Nothing, "breakTo", BreakTo, String},
      {Nothing, "breakOut", BreakOut, String},
      {GameException, "try", Try, String},
      {Nothing, "throw", Throw, Any},
      {String, "compile", Compile, String},
      {Nothing, "waitUntil", WaitUntil, String},
      {Scalar, "parseNumber", ParseNumber, String},
  };
  static_assert(std::size(table) == 50);
  count = int32_t(std::size(table));
  return table;
}

const NularOperatorEntry *NularTable(int32_t &count)
{
  // These take no operands, so a row is just result type, spelling and handler. Even true and
  // false are handlers that get called, not stored values.
  static const NularOperatorEntry table[] = {
      {AnyButNothing, "nil", Nil}, {Bool, "true", True},      {Bool, "false", False},
      {Scalar, "pi", Pi},          {Nothing, "halt", Halt},
  };
  // The length comes from the array itself, so a new row needs no other change here.
  count = int32_t(std::size(table));
  return table;
}
} // namespace

void AddCoreOperators(GameState &state)
{
  // Has no value until a table function sets it, and is reused for all three tables, so each
  // length must be passed on before the next table is fetched.
  int32_t count;
  // Fetched in a statement of its own: inside the call below, the order in which arguments are
  // evaluated is not fixed, and count could be read before it is set.
  const UnaryOperatorEntry *unary = UnaryTable(count);
  state.AddUnaryOperators(count, unary);
  const BinaryOperatorEntry *binary = BinaryTable(count);
  state.AddBinaryOperators(count, binary);
  const NularOperatorEntry *nular = NularTable(count);
  state.AddNularOperators(count, nular);
}
