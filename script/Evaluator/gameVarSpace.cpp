// Variable scopes, their banks of variables and the lookups along the parent chain.
#include "script/Evaluator/gameVarSpace.hpp"

#include "script/Evaluator/gameDataKinds.hpp"
#include "script/Evaluator/valuePool.hpp"

#include <atomic>
#include <cstring>
#include <new>
#include <utility>

namespace
{
std::atomic<uint64_t> GNextScopeId{1};

// What a number's block counts among the values.
constexpr int64_t NumberBytes()
{
  return ValueMemory::BlockBytes(sizeof(GameDataScalar));
}

// Whether Vacate keeps the value with its place: a number that nothing else holds.
bool KeepsValue(const GameData *data)
{
  return data && data->GetKind() == GameKindScalar && data->GetRefCount() == 1;
}
} // namespace

// ---- the bank

VarBankType::~VarBankType()
{
  ClearSmall();
}

int32_t VarBankType::NTables() const
{
  if (_large) return _map.NTables();
  return _smallCount > 0 ? FirstTableSize : 0;
}

GameVariable *VarBankType::Search(const char *key, uint32_t hash) const
{
  if (!MayHold(hash)) return nullptr;
  // Names shared with the key (interned by the state) match by their address.
  if (!_large)
  {
    for (int32_t i = 0; i < _smallCount; ++i)
    {
      if (_smallHashes[i] != hash) continue;
      const GameVariable &item = Small(i);
      const char *name = item._name;
      if (name == key || (name[0] == key[0] && std::strcmp(name, key) == 0)) return const_cast<GameVariable *>(&item);
    }
    return nullptr;
  }
  if (_map.NItems() <= 0) return nullptr;
  AutoArray<GameVariable> &bucket = const_cast<Map &>(_map).GetTable(int32_t(hash % uint32_t(_map.GetTableSize())));
  for (GameVariable &item : bucket)
  {
    const char *name = item._name;
    if (name == key || (name[0] == key[0] && std::strcmp(name, key) == 0)) return &item;
  }
  return nullptr;
}

template <class Value>
GameVariable &VarBankType::PlaceSmall(const RString &name, Value &&value, bool readOnly, uint32_t hash)
{
  _filter |= uint64_t(1) << (hash & 63);
  GameVariable *added = &Small(_smallCount);
  if (_smallCount < _builtCount)
  {
    // A name kept from the last use: most often the same one, which needs no count.
    if (added->_name.GetRef() != name.GetRef()) added->_name = name;
    // A kept number is put aside for the next number assigned rather than ended here.
    if (added->_value.GetData() && _spare.IsNull()) _spare = std::move(added->_value);
    else CountKept(*added);
    added->_value = std::forward<Value>(value);
    added->_readOnly = readOnly;
  }
  else
  {
    ::new (static_cast<void *>(added)) GameVariable(name, std::forward<Value>(value), readOnly);
    ++_builtCount;
  }
  _smallHashes[_smallCount++] = hash;
  Tell(added->_name, hash);
  return *added;
}

GameValue VarBankType::TakeSpareNumber(float number)
{
  ValueMemory::Charge(NumberBytes());
  static_cast<GameDataScalar *>(_spare.GetData())->Reset(number);
  return std::move(_spare);
}

void VarBankType::CountKept(const GameVariable &item)
{
  if (item._value.GetData()) ValueMemory::Charge(NumberBytes());
}

GameVariable &VarBankType::AddAbsent(const GameVariable &item, uint32_t hash)
{
  _filter |= uint64_t(1) << (hash & 63);
  if (!_large && _smallCount == SmallCount) Spill();
  if (_large)
  {
    int32_t bucket;
    GameVariable &added = _map.AddAbsent(item, bucket);
    Tell(added._name, hash);
    return added;
  }
  return PlaceSmall(item._name, item._value, item._readOnly, hash);
}

GameVariable &VarBankType::AddAbsent(const RString &name, const GameValue &value, bool readOnly, uint32_t hash)
{
  if (_large || _smallCount == SmallCount) return AddAbsent(GameVariable(name, value, readOnly), hash);
  return PlaceSmall(name, value, readOnly, hash);
}

GameVariable &VarBankType::AddAbsent(const RString &name, GameValue &&value, bool readOnly, uint32_t hash)
{
  if (_large || _smallCount == SmallCount) return AddAbsent(GameVariable(name, std::move(value), readOnly), hash);
  return PlaceSmall(name, std::move(value), readOnly, hash);
}

void VarBankType::Add(const GameVariable &item)
{
  uint32_t hash = HashName(item._name);
  if (GameVariable *found = Find(item._name, hash))
  {
    *found = item;
    return;
  }
  AddAbsent(item, hash);
}

bool VarBankType::Remove(const char *key)
{
  if (_large)
  {
    // The key may be the name of the variable being removed.
    RString name(key);
    if (!_map.Remove(name)) return false;
    // An empty map has given back its table: the bank starts again in place.
    if (_map.NItems() == 0) _large = false;
    Tell(name, HashName(name));
    return true;
  }
  uint32_t hash = HashName(key);
  for (int32_t i = 0; i < _smallCount; ++i)
  {
    if (_smallHashes[i] != hash || std::strcmp(Small(i)._name, key) != 0) continue;
    DropKeptNames();
    RString name = Small(i)._name;
    // Later variables move up one place, so the order they were made in stays.
    for (int32_t j = i; j + 1 < _smallCount; ++j)
    {
      Small(j) = std::move(Small(j + 1));
      _smallHashes[j] = _smallHashes[j + 1];
    }
    Small(--_smallCount).~GameVariable();
    _builtCount = _smallCount;
    Tell(name, hash);
    return true;
  }
  return false;
}

void VarBankType::ClearSmall()
{
  // The last one first, as an array releases its elements; the names kept past them hold
  // at most a kept number.
  DropKeptNames();
  while (_builtCount > 0) Small(--_builtCount).~GameVariable();
  _smallCount = 0;
  if (!_spare.IsNull())
  {
    ValueMemory::Charge(NumberBytes());
    _spare.Free();
  }
}

void VarBankType::DropKeptNames()
{
  while (_builtCount > _smallCount)
  {
    GameVariable &item = Small(--_builtCount);
    CountKept(item);
    item.~GameVariable();
  }
}

void VarBankType::VacateAll()
{
  static_assert(KeptNumberBytes == NumberBytes(), "a kept number counts as its block");
  _filter = 0;
  if (_large)
  {
    ClearSmall();
    _map.Clear();
    _large = false;
    return;
  }
  // The last one first, as the bank's end releases them.
  for (int32_t i = _smallCount - 1; i >= 0; --i)
  {
    GameVariable &item = Small(i);
    if (KeepsValue(item._value.GetData())) ValueMemory::Charge(-NumberBytes());
    else item._value.Free();
    item._readOnly = false;
  }
  _smallCount = 0;
}

void VarBankType::Clear()
{
  ClearSmall();
  _map.Clear();
  _large = false;
  _filter = 0;
  Tell(nullptr, 0);
}

void VarBankType::Empty()
{
  _filter = 0;
  if (!_large)
  {
    ClearSmall();
    Tell(nullptr, 0);
    return;
  }
  if (_map.GetTableSize() != FirstTableSize)
  {
    Clear();
    return;
  }
  for (int32_t i = 0; _map._count > 0 && i < _map.NTables(); ++i)
  {
    _map._count -= _map.GetTable(i).Size();
    _map.GetTable(i).Resize(0);
  }
  Tell(nullptr, 0);
}

void VarBankType::Spill()
{
  if (_large) return;
  _large = true;
  for (int32_t i = 0; i < _smallCount; ++i)
  {
    int32_t bucket;
    _map.AddAbsent(Small(i), bucket);
  }
  ClearSmall();
}

void VarBankType::SetBucketCount(int32_t buckets)
{
  Spill();
  _map.Rebuild(buckets > 0 ? buckets : 1);
  // The variables moved.
  Tell(nullptr, 0);
}

void VarBankType::Reserve(int32_t n)
{
  // Up to this many variables a map keeps its first table.
  if (n <= FirstTableSize * 16) return;
  Spill();
  _map.Reserve(n);
  // The variables may have moved.
  Tell(nullptr, 0);
}

// ---- the scope

void GameVarSpace::Changed(void *context, const char *key, uint32_t hash)
{
  static_cast<GameVarSpace *>(context)->NoteEdit(key, hash);
}

uint64_t GameVarSpace::NewId()
{
  return GNextScopeId.fetch_add(1, std::memory_order_relaxed);
}

const RString &GameVarSpace::GetDebugName() const
{
  // Shared, so that the scopes that every piece of code run opens make no text.
  static const RString frame("Frame");
  static const RString none;
  return _parent ? frame : none;
}

bool GameVarSpace::VarGet(const char *name, GameValue &value) const
{
  if (const GameVariable *found = Lookup(name, HashName(name)))
  {
    value = found->_value;
    return true;
  }
  value = GameValue(CreateNil(GameAnyButNothing));
  return false;
}

bool GameVarSpace::VarSet(const char *name, const GameValue &value, bool readOnly)
{
  return VarSet(name, HashName(name), value, readOnly);
}

bool GameVarSpace::VarSet(const char *name, uint32_t hash, const GameValue &value, bool readOnly)
{
  if (GameVariable *found = Lookup(name, hash))
  {
    found->_value = value;
    found->_readOnly = readOnly;
    return false;
  }
  _vars.AddAbsent(RString(name), value, readOnly, hash);
  return true;
}

bool GameVarSpace::VarSet(const RString &name, uint32_t hash, const GameValue &value, bool readOnly)
{
  if (GameVariable *found = Lookup(name, hash))
  {
    found->_value = value;
    found->_readOnly = readOnly;
    return false;
  }
  _vars.AddAbsent(name, value, readOnly, hash);
  return true;
}

void GameVarSpace::VarLocal(const char *name)
{
  uint32_t hash = HashName(name);
  if (_vars.Find(name, hash)) return;
  _vars.AddAbsent(RString(name), GameValue(CreateNil(GameAnyButNothing)), false, hash);
}

void GameVarSpace::VarLocal(const RString &name)
{
  uint32_t hash = HashName(name);
  if (_vars.Find(name, hash)) return;
  _vars.AddAbsent(name, GameValue(CreateNil(GameAnyButNothing)), false, hash);
}

void GameVarSpace::VarDeclareSet(const RString &name, uint32_t hash, const GameValue &value, bool readOnly)
{
  if (GameVariable *found = _vars.Find(name, hash))
  {
    found->_value = value;
    found->_readOnly = readOnly;
    return;
  }
  _vars.AddAbsent(name, value, readOnly, hash);
}

void GameVarSpace::VarDeclareSet(const RString &name, uint32_t hash, GameValue &&value, bool readOnly)
{
  if (GameVariable *found = _vars.Find(name, hash))
  {
    found->_value = std::move(value);
    found->_readOnly = readOnly;
    return;
  }
  _vars.AddAbsent(name, std::move(value), readOnly, hash);
}
