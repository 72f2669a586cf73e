// The interpreter state's tables: registration, lookups, applying operators with their
// overload choice, and the creation and names of types.
#include "base/Common/configServices.hpp"
#include "script/Evaluator/gameState.hpp"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>

namespace
{
// The overloads let CollectNames read a name from any table item: a nular keeps its name inside
// its single entry, while a group holds the name its overloads share.
const RString &NameOf(const GameNular &nular) { return nular._entry._name; }
const RString &NameOf(const GameFunctions &group) { return group._name; }
const RString &NameOf(const GameOperators &group) { return group._name; }

// The modules' tables are process-wide and states run on several threads at once, while
// a descriptor's count serves one thread at a time: a state takes its own copy of each
// descriptor and never counts on a table's.
template <class Entry>
Entry OwnCopy(const Entry &shared)
{
  // The fields are copied one by one so that the operator can be cloned; copying the whole entry
  // would leave both sides pointing at one counted object.
  Entry own;
  own._name = shared._name;
  own._key = shared._key;
  // The requires test lets one template serve entry types with and without a priority.
  if constexpr (requires { own._priority; }) own._priority = shared._priority;
  if (shared._operator) own._operator = new std::remove_cvref_t<decltype(*shared._operator)>(*shared._operator);
  return own;
}
} // namespace

void GameState::AddType(const GameTypeEntry &entry)
{
  // Nothing here looks for an entry of the same type value. FindType returns the first match, so
  // the earlier registration answers lookups.
  _types.Add(entry);
  Renew();
}

void GameState::AddType(GameType type, const char *name, CreateGameDataFunction createFunction,
                        const char *localizedName)
{
  _types.Add(GameTypeEntry(type, name, createFunction, localizedName));
  Renew();
}

// The first registration of a key wins: a later entry with the same key is skipped, where the
// unary and binary tables would take it as a further overload.
void GameState::AddNularOperators(int32_t count, const NularOperatorEntry *table)
{
  _nularIndex.Invalidate();
  Renew();
  for (int32_t i = 0; i < count; ++i)
  {
    if (_nulars.NotNull(_nulars.Get(table[i]._key))) continue;
    auto item = std::make_unique<GameNular>();
    item->_entry = OwnCopy(table[i]);
    // The id is the item's index in _nularItems, so it must be read before the push_back below.
    item->_id = int32_t(_nularItems.size());
    int32_t bucket;
    // The slot holds a plain pointer while _nularItems owns the object. Growing the vector moves
    // the owning pointers but not the objects, so the address in the slot stays good. The check
    // above ensures that the key is absent.
    _nulars.AddAbsent(StableSlot<GameNular>{item.get()}, bucket);
    _nularItems.push_back(std::move(item));
  }
}

namespace
{
// The group of the record's key, made with the record's name when there is none; isNew
// tells which.
template <class Group, class Entry>
Group &GroupOf(MapStringToClass<StableSlot<Group>> &groups, std::vector<std::unique_ptr<Group>> &items,
               const Entry &entry, bool &isNew)
{
  // This reference points into the map, so it is used only before AddAbsent changes the map below.
  const StableSlot<Group> &found = groups.Get(entry._key);
  isNew = groups.IsNull(found);
  if (!isNew) return *found._item;
  auto group = std::make_unique<Group>();
  group->_name = entry._name;
  group->_key = entry._key;
  group->_id = int32_t(items.size());
  // The reference is taken before the move empties the owning pointer; the object itself stays
  // where it is.
  Group &made = *group;
  items.push_back(std::move(group));
  int32_t bucket;
  groups.AddAbsent(StableSlot<Group>{&made}, bucket);
  return made;
}

template <class Group>
void CollectNames(const MapStringToClass<StableSlot<Group>> &groups, OperatorNameFilter filter, void *context,
                  AutoArray<RString> &names)
{
  groups.ForEach([&](const StableSlot<Group> &slot) {
    const RString &name = NameOf(*slot._item);
    if (filter(name, context)) names.Add(name);
  });
}
} // namespace

void GameState::AddUnaryOperators(int32_t count, const UnaryOperatorEntry *table)
{
  _functionIndex.Invalidate();
  Renew();
  for (int32_t i = 0; i < count; ++i)
  {
    // The cast matters where char is signed: a byte above 127 would otherwise give a negative
    // index. A key that begins with 'a' sets slot 97.
    _unaryStarts[static_cast<unsigned char>(table[i]._key.Data()[0])] = true;
    bool isNew;
    GameFunctions &group = GroupOf(_functions, _functionItems, table[i], isNew);
    int32_t at = group._overloads.Add(OwnCopy(table[i]));
    // The overload takes the group's key in place of its own copy, so all overloads of a group
    // carry the same one.
    group._overloads[at]._key = group._key;
    // The set of overloads has changed, so a dispatch remembered from before could miss the new
    // one.
    group.ForgetDispatch();
  }
}

void GameState::AddBinaryOperators(int32_t count, const BinaryOperatorEntry *table)
{
  _operatorIndex.Invalidate();
  Renew();
  for (int32_t i = 0; i < count; ++i)
  {
    _binaryStarts[static_cast<unsigned char>(table[i]._key.Data()[0])] = true;
    bool isNew;
    GameOperators &group = GroupOf(_operators, _operatorItems, table[i], isNew);
    // Only the entry that creates the group sets its priority. If the first has 4 and a later
    // overload has 6, the group stays at 4, and the 6 remains only in that overload's own entry.
    if (isNew) group._priority = table[i]._priority;
    int32_t at = group._overloads.Add(OwnCopy(table[i]));
    group._overloads[at]._key = group._key;
    group.ForgetDispatch();
  }
}

void GameState::ClearRegistrations()
{
  // The items stay until the state ends; only the names go.
  _types.Clear();
  // Because the item vectors are kept, pointers to nulars and groups handed out earlier still
  // refer to live objects, and ids go on counting. After five nulars and a clear, the next nular
  // gets id 5, even if its key was used before.
  _nulars.Clear();
  _functions.Clear();
  _operators.Clear();
  _nularIndex.Invalidate();
  _functionIndex.Invalidate();
  _operatorIndex.Invalidate();
  // The start flags are only ever set during registration, so they must be reset here or they
  // would still report first characters of keys that are gone.
  std::fill(std::begin(_unaryStarts), std::end(_unaryStarts), false);
  std::fill(std::begin(_binaryStarts), std::end(_binaryStarts), false);
  Renew();
}

const NularOperatorEntry *GameState::FindNular(const char *key) const
{
  // The overloads that take a hash let a caller hash a key once and try several tables with it, as
  // IsOperatorName does.
  return FindNular(key, HashName(key));
}

const GameFunctions *GameState::FindFunctions(const char *key) const
{
  return FindFunctions(key, HashName(key));
}

const GameOperators *GameState::FindOperators(const char *key) const
{
  return FindOperators(key, HashName(key));
}

const NularOperatorEntry *GameState::FindNular(const char *key, uint32_t hash) const
{
  const GameNular *item = FindNularItem(key, hash);
  return item ? &item->_entry : nullptr;
}

const GameNular *GameState::FindNularItem(const char *key, uint32_t hash) const
{
  return _nularIndex.Find(_nulars, key, hash);
}

const GameFunctions *GameState::FindFunctions(const char *key, uint32_t hash) const
{
  return _functionIndex.Find(_functions, key, hash);
}

const GameOperators *GameState::FindOperators(const char *key, uint32_t hash) const
{
  return _operatorIndex.Find(_operators, key, hash);
}

bool GameState::IsOperatorName(const char *key, uint32_t hash) const
{
  return FindNularItem(key, hash) || FindFunctions(key, hash) || FindOperators(key, hash);
}

const GameTypeEntry *GameState::FindType(GameType type) const
{
  // The match is exact, so a union of types is found only if that very value was registered. The
  // returned pointer reaches into _types and should not be held across AddType or
  // ClearRegistrations.
  for (const GameTypeEntry &entry : _types)
    if (entry._type._value == type) return &entry;
  return nullptr;
}

void GameState::CollectNularNames(OperatorNameFilter filter, void *context, AutoArray<RString> &names) const
{
  CollectNames(_nulars, filter, context, names);
}

void GameState::CollectUnaryNames(OperatorNameFilter filter, void *context, AutoArray<RString> &names) const
{
  CollectNames(_functions, filter, context, names);
}

void GameState::CollectBinaryNames(OperatorNameFilter filter, void *context, AutoArray<RString> &names) const
{
  CollectNames(_operators, filter, context, names);
}

GameValue GameState::CallNular(const NularOperatorEntry &entry)
{
  // While checking, the operator is not run; a nil carrying its result type stands in, so that the
  // enclosing expression can still be type checked.
  if (_e->_checking) return GameValue(CreateNil(entry._operator->GetResultType()));
  return entry._operator->Call(this);
}

GameValue GameState::CallUnary(const GameFunctions &group, const GameValue &argument)
{
  GameType type = argument.GetType();
  if (_e->_checking)
  {
    // An argument may have several possible types while checking, so every overload that accepts
    // one of them adds its result. With overloads 1 to 4 and 2 to 8, an argument of type 3 yields
    // a nil of type 12.
    GameType result = 0;
    for (const UnaryOperatorEntry &entry : group._overloads)
      if (entry._operator->GetArgumentType() & type) result |= entry._operator->GetResultType();
    if (result != 0) return GameValue(CreateNil(result));
    UnaryTypeError(group, type);
    return GameValue();
  }
  const UnaryOperatorEntry *entry = group.Choose(type);
  if (!entry)
  {
    UnaryTypeError(group, type);
    return GameValue();
  }
  // Nil is tested after the overload is chosen, so a nil of an unsuitable type still reports a
  // type error, and a suitable one gives a nil of the chosen overload's result type without a
  // call.
  if (argument.IsNil()) return GameValue(CreateNil(entry->_operator->GetResultType()));
  return entry->_operator->Call(this, argument);
}

GameValue GameState::CallBinary(const GameOperators &group, const GameValue &left, const GameValue &right)
{
  GameType leftType = left.GetType();
  GameType rightType = right.GetType();
  if (_e->_checking)
  {
    GameType result = 0;
    // Both sides must fit the same overload. With overloads (1,1) and (2,2), left 1 and right 2
    // match neither.
    for (const BinaryOperatorEntry &entry : group._overloads)
      if ((entry._operator->GetLeftType() & leftType) && (entry._operator->GetRightType() & rightType))
        result |= entry._operator->GetResultType();
    if (result != 0) return GameValue(CreateNil(result));
    BinaryTypeError(group, leftType, rightType);
    return GameValue();
  }
  const BinaryOperatorEntry *entry = group.Choose(leftType, rightType);
  if (!entry)
  {
    BinaryTypeError(group, leftType, rightType);
    return GameValue();
  }
  // One nil operand is enough to skip the call.
  if (left.IsNil() || right.IsNil()) return GameValue(CreateNil(entry->_operator->GetResultType()));
  return entry->_operator->Call(this, left, right);
}

void GameState::UnaryTypeError(const GameFunctions &group, GameType argument)
{
  GameType expected = 0;
  // The error names the union of what the overloads accept: 1 and 2 are reported as 3.
  for (const UnaryOperatorEntry &entry : group._overloads) expected |= entry._operator->GetArgumentType();
  TypeError(expected, argument, group._name);
}

void GameState::BinaryTypeError(const GameOperators &group, GameType left, GameType right)
{
  GameType leftSets = 0;
  GameType rightSets = 0;
  for (const BinaryOperatorEntry &entry : group._overloads)
  {
    leftSets |= entry._operator->GetLeftType();
    rightSets |= entry._operator->GetRightType();
  }
  // The left side is blamed first, and a side only if no overload takes it. When each side fits
  // some overload but no overload fits both, as with (1,1) and (2,2) given 1 and 2, there is no
  // single culprit and the general error is set.
  if ((left & leftSets) == 0)
    TypeError(leftSets, left, group._name);
  else if ((right & rightSets) == 0)
    TypeError(rightSets, right, group._name);
  else
    SetError(EvalGen);
}

GameData *GameState::CreateGameData(GameType type) const
{
  // These two are answered with a nil before the lookup, so they need no registered entry.
  if (type == GameAny || type == GameAnyButNothing) return CreateNil(type);
  const GameTypeEntry *entry = FindType(type);
  if (!entry)
  {
    DiagFatal("Unknown data type");
    return nullptr;
  }
  if (!entry->_createFunction)
  {
    DiagFatal("Missing create function");
    return nullptr;
  }
  return entry->_createFunction();
}

GameValue GameState::CreateGameValue(GameType type) const
{
  return GameValue(CreateGameData(type));
}

// Mirrors the conditions of CreateGameData, so a caller can ask first without reaching DiagFatal.
bool GameState::CanCreateGameData(GameType type) const
{
  if (type == GameAny || type == GameAnyButNothing) return true;
  const GameTypeEntry *entry = FindType(type);
  return entry && entry->_createFunction;
}

RString GameState::GetTypeName(GameType type) const
{
  if (type == GameAny || type == GameAnyButNothing) return GScriptLocalizeStringFunctions->Localize("STR_EVAL_TYPEANY");
  if (type == GameNothing) return GScriptLocalizeStringFunctions->Localize("STR_EVAL_TYPENOTHING");
  std::string text;
  GameType named = type;
  // A type that covers everything but nothing is written as "any" instead of a long list; of its
  // bits, only those of control flow are still named after it.
  if ((type & GameAnyButNothing) == GameAnyButNothing)
  {
    text = GScriptLocalizeStringFunctions->Localize("STR_EVAL_TYPEANY").Data();
    named = type & GameControlFlow;
  }
  for (const GameTypeEntry &entry : _types)
  {
    // One shared bit is enough, so a union lists each part: 3 with types 1 and 2 registered gives
    // both names with a comma between them.
    if ((entry._type._value & named) == 0) continue;
    if (!text.empty()) text += ',';
    text += entry.GetLocalizedName().Data();
  }
  return RString(text.c_str());
}

RString GameState::GetTypeNameRaw(GameType type) const
{
  if (type == GameNothing) return RString("NOTHING");
  if (type == GameAny || type == GameAnyButNothing) return RString("ANY");
  std::string text;
  GameType rest = type;
  if ((type & GameAny) == GameAny)
  {
    text = "ANY";
    // The bits that "ANY" stands for are removed, leaving only the extra ones to be named.
    rest = type & ~GameAny;
  }
  else if ((type & GameAnyButNothing) == GameAnyButNothing)
  {
    text = "ANY";
    rest = type & ~GameAnyButNothing;
  }
  for (const GameTypeEntry &entry : _types)
  {
    // This compares for equality where GetTypeName tests for a shared bit: an entry is named only
    // if its value is exactly what remains.
    if (entry._type._value != rest) continue;
    if (!text.empty()) text += ',';
    text += entry._type._name.Data();
  }
  return RString(text.c_str());
}
