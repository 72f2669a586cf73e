#pragma once
// Registration records of operators and value types, the descriptors behind them, and
// the groups of overloads that the interpreter state keeps per lower-case name.

#include "base/Strings/bankedRString.hpp"
#include "script/Evaluator/gameValue.hpp"

#include <initializer_list>

class GameState;

using NularFunction = GameValue (*)(GameState *state);
using UnaryFunction = GameValue (*)(GameState *state, const GameValue &argument);
using BinaryFunction = GameValue (*)(GameState *state, const GameValue &left, const GameValue &right);
// A new value of a type with its default contents.
using CreateGameDataFunction = GameData *(*)();

// Descriptors: what an operator takes and gives, and its call. The Base classes declare
// the questions; the Old classes answer them over a plain callback.
class NularOperatorBase : public RefCount
{
public:
  virtual GameType GetResultType() const = 0;
  virtual GameValue Call(GameState *state) const = 0;
};

class NularOperatorOld final : public NularOperatorBase
{
  NularFunction _function;
  GameType _resultType;

public:
  NularOperatorOld(NularFunction function, GameType resultType) : _function(function), _resultType(resultType) {}
  NularFunction GetFunction() const { return _function; }
  GameType GetResultType() const override { return _resultType; }
  GameValue Call(GameState *state) const override { return _function(state); }
};

class UnaryOperatorBase : public RefCount
{
public:
  virtual GameType GetResultType() const = 0;
  virtual GameType GetArgumentType() const = 0;
  virtual GameValue Call(GameState *state, const GameValue &argument) const = 0;
};

class UnaryOperatorOld final : public UnaryOperatorBase
{
  UnaryFunction _function;
  GameType _resultType;
  GameType _argumentType;

public:
  UnaryOperatorOld(UnaryFunction function, GameType resultType, GameType argumentType)
      : _function(function), _resultType(resultType), _argumentType(argumentType)
  {
  }
  UnaryFunction GetFunction() const { return _function; }
  GameType GetResultType() const override { return _resultType; }
  GameType GetArgumentType() const override { return _argumentType; }
  GameValue Call(GameState *state, const GameValue &argument) const override { return _function(state, argument); }
};

class BinaryOperatorBase : public RefCount
{
public:
  virtual GameType GetResultType() const = 0;
  virtual GameType GetLeftType() const = 0;
  virtual GameType GetRightType() const = 0;
  virtual GameValue Call(GameState *state, const GameValue &left, const GameValue &right) const = 0;
};

class BinaryOperatorOld final : public BinaryOperatorBase
{
  BinaryFunction _function;
  GameType _resultType;
  GameType _leftType;
  GameType _rightType;

public:
  BinaryOperatorOld(BinaryFunction function, GameType resultType, GameType leftType, GameType rightType)
      : _function(function), _resultType(resultType), _leftType(leftType), _rightType(rightType)
  {
  }
  BinaryFunction GetFunction() const { return _function; }
  GameType GetResultType() const override { return _resultType; }
  GameType GetLeftType() const override { return _leftType; }
  GameType GetRightType() const override { return _rightType; }
  GameValue Call(GameState *state, const GameValue &left, const GameValue &right) const override
  {
    return _function(state, left, right);
  }
};

// The key of a name: its lower-case copy (ASCII capitals only); a name already in lower
// case is shared, not copied.
RString MakeOperatorKey(const RString &name);

// Registration records: what the modules' static tables hold. Each owns a reference to
// its descriptor, so copies share it.
struct NularOperatorEntry
{
  RString _name;
  RString _key;
  Ref<NularOperatorOld> _operator;

  NularOperatorEntry() = default;
  NularOperatorEntry(GameType resultType, const char *name, NularFunction function);
  const char *GetKey() const { return _key; }
};

struct UnaryOperatorEntry
{
  RString _name;
  RString _key;
  Ref<UnaryOperatorOld> _operator;

  UnaryOperatorEntry() = default;
  UnaryOperatorEntry(GameType resultType, const char *name, UnaryFunction function, GameType argumentType);
  const char *GetKey() const { return _key; }
};

struct BinaryOperatorEntry
{
  RString _name;
  RString _key;
  int32_t _priority = 0;
  Ref<BinaryOperatorOld> _operator;

  BinaryOperatorEntry() = default;
  BinaryOperatorEntry(GameType resultType, const char *name, int32_t priority, BinaryFunction function,
                      GameType leftType, GameType rightType);
  const char *GetKey() const { return _key; }
};

// A type's bits and its name ("SCALAR"), banked.
struct EnumValueName
{
  GameType _value = 0;
  BankedRString _name;
};

struct GameTypeEntry
{
  EnumValueName _type;
  CreateGameDataFunction _createFunction = nullptr;
  // Shown through the localisation service when it begins with "@", as it is otherwise.
  RString _localizedName;

  GameTypeEntry() = default;
  GameTypeEntry(GameType type, const char *name, CreateGameDataFunction createFunction, const char *localizedName);
  // The name to show.
  RString GetLocalizedName() const;
};

// The type bits of a value of an engine kind (not nil, whose type varies); 0 for the
// other kinds.
GameType GetKindType(GameKind kind);

// The overload of a group that values of engine kinds choose, found once per pair of
// kinds: an index into the overloads (NoOverload when none of the first 128 fits, and the
// caller takes the long way; Unknown before it was looked for) and, for the core handlers
// the interpreter runs without a call, which one (_core).
struct GameDispatch
{
  static constexpr int8_t Unknown = -2;
  static constexpr int8_t NoOverload = -1;
  int8_t _overload = Unknown;
  uint8_t _core = 0;
  // The overload's handler is context-blind and changes none of its operands: nothing a
  // run holds can be dropped while it runs.
  bool _pure = false;
};

// The overloads of one unary name, in registration order, under the name as first
// registered. A group stays where it was made while its state lives, so that what reads
// it (the reader's operand stack, compiled code) may keep its address; _id numbers the
// groups of the state.
struct GameFunctions
{
  RString _name;
  RString _key;
  AutoArray<UnaryOperatorEntry> _overloads;
  int32_t _id = -1;
  // By the argument's kind; emptied when an overload is added.
  mutable GameDispatch _dispatch[GameKindCount];

  const char *GetKey() const { return _key; }
  // The first overload whose argument set shares a bit with the type; null when none.
  const UnaryOperatorEntry *Choose(GameType argumentType) const;
  // The overload for an argument of an engine kind (not nil or another module's kind).
  const GameDispatch &Dispatch(GameKind kind) const
  {
    GameDispatch &slot = _dispatch[kind];
    if (slot._overload == GameDispatch::Unknown) Resolve(kind);
    return slot;
  }
  // Whether the overload for the kind is the handler's.
  bool DispatchesTo(GameKind kind, UnaryFunction handler) const
  {
    const GameDispatch &dispatch = Dispatch(kind);
    return dispatch._overload >= 0 && _overloads[dispatch._overload]._operator->GetFunction() == handler;
  }
  void ForgetDispatch();

private:
  void Resolve(GameKind kind) const;
};

// The overloads of one binary name; the priority is the first registration's.
struct GameOperators
{
  RString _name;
  RString _key;
  int32_t _priority = 0;
  AutoArray<BinaryOperatorEntry> _overloads;
  int32_t _id = -1;
  // By the operands' kinds; emptied when an overload is added.
  mutable GameDispatch _dispatch[GameKindCount][GameKindCount];

  const char *GetKey() const { return _key; }
  // The first overload whose left and right sets share a bit with the operand types;
  // null when none.
  const BinaryOperatorEntry *Choose(GameType leftType, GameType rightType) const;
  // The overload for operands of engine kinds (not nil or another module's kind).
  const GameDispatch &Dispatch(GameKind left, GameKind right) const
  {
    GameDispatch &slot = _dispatch[left][right];
    if (slot._overload == GameDispatch::Unknown) Resolve(left, right);
    return slot;
  }
  // Whether the overload for the kinds is the handler's.
  bool DispatchesTo(GameKind left, GameKind right, BinaryFunction handler) const
  {
    const GameDispatch &dispatch = Dispatch(left, right);
    return dispatch._overload >= 0 && _overloads[dispatch._overload]._operator->GetFunction() == handler;
  }
  void ForgetDispatch();

private:
  void Resolve(GameKind left, GameKind right) const;
};

// Handlers of tables outside the core that, like the core's own the compiler knows,
// look at nothing of a context but its error, run no code and change none of the values
// they are given: a block whose operators all are such may run in its calling context
// (CompiledCode::IsInline), and a run lends them its operands without counting. The
// module that registers them declares them first; a handler declared later only makes
// later forms and choices use it. Process-wide, since a handler is the same function in
// every state.
void DeclareContextBlind(std::initializer_list<UnaryFunction> functions);
void DeclareContextBlind(std::initializer_list<BinaryFunction> functions);
bool IsDeclaredContextBlind(UnaryFunction function);
bool IsDeclaredContextBlind(BinaryFunction function);
// The core's own such handlers (what runs code, declares, reads or ends scopes, draws
// numbers or talks to the debugger is not among them) and the declared ones.
bool IsContextBlind(UnaryFunction function);
bool IsContextBlind(BinaryFunction function);

// The core handlers the interpreter runs in place (GameDispatch::_core).
enum GameInline : uint8_t
{
  InlineNone = 0,
  InlineAdd,
  InlineSubtract,
  InlineMultiply,
  InlineDivide,
  InlineLess,
  InlineGreater,
  InlineLessOrEqual,
  InlineGreaterOrEqual,
  InlineEqual,
  InlineNotEqual,
  InlineAnd,
  InlineOr,
  InlineModulo,
  InlineNegate,
  InlineNot,
  InlineIf,
  InlineFloor,
  // Run by their handlers, but the pair "else" makes for "then" is left out when one
  // follows the other (codeRunner.cpp).
  InlineElse,
  InlineThenElse,
  // Run by its handler, but "_v = _v + text" grows the variable's text in place when no
  // one else holds it (codeRunner.cpp).
  InlineStringAdd,
  // Run by its handler, but "array set [i, v]" with a literal pair hands the handler the
  // two elements without making the pair (codeRunner.cpp).
  InlineSet,
  // An element of an array by a number or a truth, given as the element itself.
  InlineSelect,
  // "==" and "!=" on two texts (letter case does not count).
  InlineStringEqual,
  InlineStringNotEqual,
  // "if c then code": the code runs as the handler runs it, a literal one lent from the
  // form.
  InlineThenCode,
};

// The engine's own types, in registration order: SCALAR, BOOL, ARRAY, STRING, NOTHING,
// IF, WHILE, FOR, SWITCH, EXCEPTION.
inline constexpr int32_t CoreTypeCount = 10;
const GameTypeEntry *CoreTypes();
