// Variable scopes and their lookups along the parent chain.
#include "script/Evaluator/gameVarSpace.hpp"

#include <atomic>
#include <cstring>

namespace
{
std::atomic<uint64_t> GNextScopeId{1};
} // namespace

GameVarSpace::GameVarSpace() : _id(GNextScopeId.fetch_add(1, std::memory_order_relaxed)) {}

GameVarSpace::GameVarSpace(GameVarSpace *parent)
    : _parent(parent), _id(GNextScopeId.fetch_add(1, std::memory_order_relaxed))
{
}

const RString &GameVarSpace::GetDebugName() const
{
  // Shared, so that the scopes that every piece of code run opens make no text.
  static const RString frame("Frame");
  static const RString none;
  return _parent ? frame : none;
}

GameVariable *VarBankType::Find(const char *key, uint32_t hash) const
{
  if (_count <= 0) return nullptr;
  AutoArray<GameVariable> &bucket = _hashTable[hash % uint32_t(_tableSize)];
  for (GameVariable &item : bucket)
  {
    const char *name = item._name;
    if (name[0] == key[0] && std::strcmp(name, key) == 0) return &item;
  }
  return nullptr;
}

void VarBankType::Empty()
{
  if (_tableSize != InitialTableSize)
  {
    Clear();
    return;
  }
  for (int32_t i = 0; _count > 0 && i < NTables(); ++i)
  {
    _count -= _hashTable[i].Size();
    _hashTable[i].Resize(0);
  }
}

GameVariable *GameVarSpace::Lookup(const char *name, uint32_t hash) const
{
  for (const GameVarSpace *scope = this; scope; scope = scope->_parent)
    if (GameVariable *found = scope->_vars.Find(name, hash)) return found;
  return nullptr;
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
  int32_t bucket;
  _vars.AddAbsent(GameVariable(RString(name), value, readOnly), bucket);
  return true;
}

void GameVarSpace::VarLocal(const char *name)
{
  if (FindHere(name)) return;
  int32_t bucket;
  _vars.AddAbsent(GameVariable(RString(name), GameValue(CreateNil(GameAnyButNothing)), false), bucket);
}

void GameVarSpace::VarLocal(const RString &name)
{
  if (FindHere(name)) return;
  int32_t bucket;
  _vars.AddAbsent(GameVariable(name, GameValue(CreateNil(GameAnyButNothing)), false), bucket);
}
