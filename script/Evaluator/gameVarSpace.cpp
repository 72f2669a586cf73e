// Variable scopes and their lookups along the parent chain.
#include "script/Evaluator/gameVarSpace.hpp"

#include <atomic>

namespace
{
std::atomic<uint64_t> GNextScopeId{1};
} // namespace

GameVarSpace::GameVarSpace() : _id(GNextScopeId.fetch_add(1, std::memory_order_relaxed)) {}

GameVarSpace::GameVarSpace(GameVarSpace *parent)
    : _parent(parent), _id(GNextScopeId.fetch_add(1, std::memory_order_relaxed)), _debugName("Frame")
{
}

GameVariable *GameVarSpace::FindHere(const char *name)
{
  GameVariable &found = _vars.Get(name);
  return VarBankType::IsNull(found) ? nullptr : &found;
}

const GameVariable *GameVarSpace::FindHere(const char *name) const
{
  const GameVariable &found = _vars.Get(name);
  return VarBankType::IsNull(found) ? nullptr : &found;
}

bool GameVarSpace::VarGet(const char *name, GameValue &value) const
{
  for (const GameVarSpace *scope = this; scope; scope = scope->_parent)
  {
    if (const GameVariable *found = scope->FindHere(name))
    {
      value = found->_value;
      return true;
    }
  }
  value = GameValue(CreateNil(GameAnyButNothing));
  return false;
}

bool GameVarSpace::VarSet(const char *name, const GameValue &value, bool readOnly)
{
  for (GameVarSpace *scope = this; scope; scope = scope->_parent)
  {
    if (GameVariable *found = scope->FindHere(name))
    {
      found->_value = value;
      found->_readOnly = readOnly;
      return false;
    }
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
