// Registration records, overload choice within a group, and the engine's own types.
#include "script/Evaluator/gameOperators.hpp"

#include "base/Common/configServices.hpp"
#include "script/Evaluator/gameDataKinds.hpp"

RString MakeOperatorKey(const RString &name)
{
  if (name.IsLowerCaseOnly()) return name;
  RString key;
  char *text = key.CreateBuffer(name.GetLength());
  for (const char *c = name.Data(); *c; ++c) *text++ = ToLowerAscii(*c);
  return key;
}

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

RString GameTypeEntry::GetLocalizedName() const
{
  const char *name = _localizedName.Data();
  if (name[0] == '@') return GScriptLocalizeStringFunctions->Localize(name + 1);
  return _localizedName;
}

const UnaryOperatorEntry *GameFunctions::Choose(GameType argumentType) const
{
  for (const UnaryOperatorEntry &entry : _overloads)
    if (entry._operator->GetArgumentType() & argumentType) return &entry;
  return nullptr;
}

const BinaryOperatorEntry *GameOperators::Choose(GameType leftType, GameType rightType) const
{
  for (const BinaryOperatorEntry &entry : _overloads)
    if ((entry._operator->GetLeftType() & leftType) && (entry._operator->GetRightType() & rightType)) return &entry;
  return nullptr;
}

namespace
{
GameData *CreateScalar() { return new GameDataScalar(0); }
GameData *CreateBool() { return new GameDataBool(false); }
GameData *CreateArray() { return new GameDataArray; }
GameData *CreateString() { return new GameDataString; }
GameData *CreateNothing() { return new GameDataNothing; }
GameData *CreateIf() { return new GameDataIf(false); }
GameData *CreateWhile() { return new GameDataWhile; }
GameData *CreateFor() { return new GameDataForClass; }
GameData *CreateSwitch() { return new GameDataSwitch; }
GameData *CreateException() { return new GameDataException; }
} // namespace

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
