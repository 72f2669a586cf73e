// Registration records, overload choice within a group, and the engine's own types.
#include "script/Evaluator/gameOperators.hpp"

#include "base/Common/configServices.hpp"
#include "script/Evaluator/coreHandlers.hpp"
#include "script/Evaluator/gameDataKinds.hpp"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <vector>

// Folds ASCII letters to lower case, so names that differ only in case get one key: "ForEach" and
// "foreach" both become "foreach". The entry constructors below store this key beside the name as
// written.
RString MakeOperatorKey(const RString &name)
{
  // A name already in lower case is its own key, so no second buffer is filled.
  if (name.IsLowerCaseOnly()) return name;
  RString key;
  char *text = key.CreateBuffer(name.GetLength());
  for (const char *c = name.Data(); *c; ++c) *text++ = ToLowerAscii(*c);
  return key;
}

// The initialiser of _key reads _name, so _name must stay declared ahead of _key in the class:
// members are built in declaration order, whatever the order written here. The unary and binary
// entries depend on the same order.
NularOperatorEntry::NularOperatorEntry(GameType resultType, const char *name, NularFunction function)
    : _name(name), _key(MakeOperatorKey(_name)), _operator(new NularOperatorOld(function, resultType))
{
}

UnaryOperatorEntry::UnaryOperatorEntry(GameType resultType, const char *name, UnaryFunction function,
                                       GameType argumentType)
    : _name(name), _key(MakeOperatorKey(_name)), _operator(new UnaryOperatorOld(function, resultType, argumentType))
{
}

BinaryOperatorEntry::BinaryOperatorEntry(GameType resultType, const char *name, int32_t priority,
                                         BinaryFunction function, GameType leftType, GameType rightType)
    : _name(name), _key(MakeOperatorKey(_name)), _priority(priority),
      _operator(new BinaryOperatorOld(function, resultType, leftType, rightType))
{
}

GameTypeEntry::GameTypeEntry(GameType type, const char *name, CreateGameDataFunction createFunction,
                             const char *localizedName)
    : _type{type, BankedRString(name)}, _createFunction(createFunction), _localizedName(localizedName)
{
}

// The '@' mark is resolved at each call, not when the entry is built: "@STR_EVAL_TYPEBOOL" is
// looked up as "STR_EVAL_TYPEBOOL", while "while" comes back unchanged.
// GScriptLocalizeStringFunctions must be set before a marked name is asked for.
RString GameTypeEntry::GetLocalizedName() const
{
  const char *name = _localizedName.Data();
  if (name[0] == '@') return GScriptLocalizeStringFunctions->Localize(name + 1);
  return _localizedName;
}

// Types are bit sets, and one shared bit is enough to match. The first match in list order wins,
// not the closest one, so the order of the overloads matters. Null means that none accepts the
// argument.
const UnaryOperatorEntry *GameFunctions::Choose(GameType argumentType) const
{
  for (const UnaryOperatorEntry &entry : _overloads)
    if (entry._operator->GetArgumentType() & argumentType) return &entry;
  return nullptr;
}

// Both sides must match within the same overload; a left match in one and a right match in another
// do not combine.
const BinaryOperatorEntry *GameOperators::Choose(GameType leftType, GameType rightType) const
{
  for (const BinaryOperatorEntry &entry : _overloads)
    if ((entry._operator->GetLeftType() & leftType) && (entry._operator->GetRightType() & rightType)) return &entry;
  return nullptr;
}

GameType GetKindType(GameKind kind)
{
  switch (kind)
  {
  case GameKindNothing: return GameNothing;
  case GameKindScalar: return GameScalar;
  case GameKindBool: return GameBool;
  case GameKindString: return GameString;
  case GameKindArray: return GameArray;
  case GameKindIf: return GameIf;
  case GameKindWhile: return GameWhile;
  case GameKindFor: return GameFor;
  case GameKindSwitch: return GameSwitch;
  case GameKindException: return GameException;
  // Nil lands here, since its type set belongs to the single value and not to the kind. A type of
  // 0 shares no bit with anything, so Resolve finds no overload for it.
  default: return 0;
  }
}

namespace
{
// The handlers declared context-blind, each kind in a list of its own.
std::mutex GBlindLock;
std::vector<UnaryFunction> GBlindUnary;
std::vector<BinaryFunction> GBlindBinary;

// Adds each handler once, so declaring the same one again changes nothing.
template <class Function>
void Declare(std::vector<Function> &into, std::initializer_list<Function> functions)
{
  // The lock covers both the search and the insertion: push_back may move the whole list while
  // another thread is reading it.
  std::lock_guard<std::mutex> hold(GBlindLock);
  for (Function function : functions)
    if (std::find(into.begin(), into.end(), function) == into.end()) into.push_back(function);
}

template <class Function>
bool IsDeclared(const std::vector<Function> &list, Function function)
{
  std::lock_guard<std::mutex> hold(GBlindLock);
  return std::find(list.begin(), list.end(), function) != list.end();
}
} // namespace

// IsPure builds on this list, so a handler that changes its operand must not be declared. Resolve
// stores the answer in the dispatch slot, so a declaration made later does not reach slots already
// resolved until ForgetDispatch clears them.
void DeclareContextBlind(std::initializer_list<UnaryFunction> functions)
{
  Declare(GBlindUnary, functions);
}

void DeclareContextBlind(std::initializer_list<BinaryFunction> functions)
{
  Declare(GBlindBinary, functions);
}

bool IsDeclaredContextBlind(UnaryFunction function)
{
  return IsDeclared(GBlindUnary, function);
}

bool IsDeclaredContextBlind(BinaryFunction function)
{
  return IsDeclared(GBlindBinary, function);
}

// The fixed table is searched first and needs no lock; the lock is taken only for a handler that
// is not in it.
bool IsContextBlind(UnaryFunction function)
{
  using namespace CoreOperators;
  static const UnaryFunction blind[] = {Sin,  Cos,   Tan,  Asin,  Atan,  Acos,   Deg,  Rad,   Log,   Ln,
                                        Exp,  Sqrt,  Abs,  Floor, Ceil,  Round,  Finite, Copy, Negate, Not,
                                        Count, If,   Str,  TypeName, ParseNumber};
  for (UnaryFunction known : blind)
    if (function == known) return true;
  return IsDeclaredContextBlind(function);
}

bool IsContextBlind(BinaryFunction function)
{
  using namespace CoreOperators;
  static const BinaryFunction blind[] = {Power,  Multiply, Divide,      Modulo,         Atan2,       Add,
                                         Subtract, Min,    Max,         GreaterOrEqual, LessOrEqual, CoreOperators::Greater,
                                         CoreOperators::Less, Equal,    NotEqual,    StringEqual,    StringNotEqual, And,
                                         Or,     StringAdd, ArrayAdd,   ArraySubtract,  Select,      Set,
                                         Resize, In,       Find,        Else};
  for (BinaryFunction known : blind)
    if (function == known) return true;
  return IsDeclaredContextBlind(function);
}

namespace
{
// Context-blind handlers that change none of their operands (the core's "set" and
// "resize" change their array).
bool IsPure(UnaryFunction function)
{
  return IsContextBlind(function);
}

bool IsPure(BinaryFunction function)
{
  // Set and Resize are ruled out first because IsContextBlind has both in its table and would
  // answer true.
  return function != CoreOperators::Set && function != CoreOperators::Resize && IsContextBlind(function);
}
} // namespace

namespace
{
// The core handlers run in place, with the kinds they are run in place for.
GameInline InlineOf(BinaryFunction function, GameKind left, GameKind right)
{
  using namespace CoreOperators;
  // The handler and the exact kinds must both fit. The same handler met with other kinds falls
  // through to InlineNone.
  if (left == GameKindScalar && right == GameKindScalar)
  {
    if (function == Add) return InlineAdd;
    if (function == Subtract) return InlineSubtract;
    if (function == Multiply) return InlineMultiply;
    if (function == Divide) return InlineDivide;
    if (function == Modulo) return InlineModulo;
    if (function == CoreOperators::Less) return InlineLess;
    if (function == CoreOperators::Greater) return InlineGreater;
    if (function == LessOrEqual) return InlineLessOrEqual;
    if (function == GreaterOrEqual) return InlineGreaterOrEqual;
    if (function == Equal) return InlineEqual;
    if (function == NotEqual) return InlineNotEqual;
  }
  if (left == GameKindBool && right == GameKindBool)
  {
    if (function == And) return InlineAnd;
    if (function == Or) return InlineOr;
  }
  if (left == GameKindString && right == GameKindString && function == StringAdd) return InlineStringAdd;
  if (left == GameKindString && right == GameKindString && function == StringEqual) return InlineStringEqual;
  if (left == GameKindString && right == GameKindString && function == StringNotEqual) return InlineStringNotEqual;
  if (left == GameKindString && right == GameKindString && function == Else) return InlineElse;
  if (left == GameKindIf && right == GameKindArray && function == ThenElse) return InlineThenElse;
  if (left == GameKindIf && right == GameKindString && function == ThenCode) return InlineThenCode;
  if (left == GameKindArray && right == GameKindArray && function == Set) return InlineSet;
  // A bool index is accepted beside a scalar one; GameDataBool answers GetScalar with 1 for true
  // and 0 for false.
  if (left == GameKindArray && (right == GameKindScalar || right == GameKindBool) && function == Select)
    return InlineSelect;
  return InlineNone;
}

GameInline InlineOf(UnaryFunction function, GameKind kind)
{
  using namespace CoreOperators;
  if (kind == GameKindScalar && function == Negate) return InlineNegate;
  if (kind == GameKindBool && function == Not) return InlineNot;
  if (kind == GameKindBool && function == If) return InlineIf;
  if (kind == GameKindScalar && function == Floor) return InlineFloor;
  return InlineNone;
}
} // namespace

// Works out the slot for one kind by the same first-match rule as Choose. With overloads taking
// string, then scalar, the scalar kind stores index 1.
void GameFunctions::Resolve(GameKind kind) const
{
  GameDispatch &slot = _dispatch[kind];
  // The slot is written as a miss before the search, so a kind without an overload leaves nothing
  // of an earlier result behind.
  slot._overload = GameDispatch::NoOverload;
  slot._core = InlineNone;
  slot._pure = false;
  GameType type = GetKindType(kind);
  // The index is stored in an int8_t, so the search ends after index 127.
  for (int32_t i = 0; i < _overloads.Size() && i <= INT8_MAX; ++i)
  {
    if (!(_overloads[i]._operator->GetArgumentType() & type)) continue;
    slot._overload = int8_t(i);
    slot._core = InlineOf(_overloads[i]._operator->GetFunction(), kind);
    slot._pure = IsPure(_overloads[i]._operator->GetFunction());
    return;
  }
}

// Slots hold indexes into _overloads and facts about the handlers found there, so they must be
// cleared whenever that list changes.
void GameFunctions::ForgetDispatch()
{
  std::fill(std::begin(_dispatch), std::end(_dispatch), GameDispatch());
}

// The two-operand form, with one slot for each ordered pair of kinds. _core and _pure are
// independent: Set on two arrays gets InlineSet, yet is not pure.
void GameOperators::Resolve(GameKind left, GameKind right) const
{
  GameDispatch &slot = _dispatch[left][right];
  slot._overload = GameDispatch::NoOverload;
  slot._core = InlineNone;
  slot._pure = false;
  GameType leftType = GetKindType(left);
  GameType rightType = GetKindType(right);
  for (int32_t i = 0; i < _overloads.Size() && i <= INT8_MAX; ++i)
  {
    const BinaryOperatorOld &op = *_overloads[i]._operator;
    if (!(op.GetLeftType() & leftType) || !(op.GetRightType() & rightType)) continue;
    slot._overload = int8_t(i);
    slot._core = InlineOf(op.GetFunction(), left, right);
    slot._pure = IsPure(op.GetFunction());
    return;
  }
}

void GameOperators::ForgetDispatch()
{
  // The table has two dimensions, so each row is filled on its own.
  for (auto &row : _dispatch) std::fill(std::begin(row), std::end(row), GameDispatch());
}

namespace
{
// Each factory returns a new heap value in its starting state, such as 0, false or a "for" with
// step 1.
GameData *CreateScalar() { return new GameDataScalar(0); }
GameData *CreateBool() { return new GameDataBool(false); }
GameData *CreateArray() { return new GameDataArray; }
GameData *CreateString() { return new GameDataString; }
GameData *CreateNothing() { return new GameDataNothing; }
GameData *CreateIf() { return new GameDataIf(false); }
GameData *CreateWhile() { return new GameDataWhile; }
GameData *CreateFor() { return new GameDataForClass; }
GameData *CreateSwitch() { return new GameDataSwitch; }
// Uses the plain constructor, not the OffHeap one, which would keep the last release from deleting
// the value.
GameData *CreateException() { return new GameDataException; }
} // namespace

// The table is built at the first call and lives until the program ends. It has no end mark, so
// callers must stop at CoreTypeCount.
const GameTypeEntry *CoreTypes()
{
  static const GameTypeEntry types[CoreTypeCount] = {
      {GameScalar, "SCALAR", CreateScalar, "@STR_EVAL_TYPESCALAR"},
      {GameBool, "BOOL", CreateBool, "@STR_EVAL_TYPEBOOL"},
      {GameArray, "ARRAY", CreateArray, "@STR_EVAL_TYPEARRAY"},
      {GameString, "STRING", CreateString, "@STR_EVAL_TYPESTRING"},
      {GameNothing, "NOTHING", CreateNothing, "@STR_EVAL_TYPENOTHING"},
      {GameIf, "IF", CreateIf, "if"},
      {GameWhile, "WHILE", CreateWhile, "while"},
      {GameFor, "FOR", CreateFor, "for"},
      {GameSwitch, "SWITCH", CreateSwitch, "switch"},
      {GameException, "EXCEPTION", CreateException, "exception"},
  };
  return types;
}
