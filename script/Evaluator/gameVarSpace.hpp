#pragma once
// Variable scopes: one scope of named variables chained to its parent.

#include "base/Containers/hashMap.hpp"
#include "script/Evaluator/nameIndex.hpp"
#include "script/Evaluator/gameValue.hpp"

class ParamArchive;

struct GameVariable final : public IDebugVariable
{
  RString _name;
  GameValue _value;
  bool _readOnly = false;

  GameVariable() = default;
  GameVariable(const RString &name, const GameValue &value, bool readOnly)
      : _name(name), _value(value), _readOnly(readOnly)
  {
  }
  const char *GetKey() const { return _name; }
  void GetName(char *buffer, int32_t length) const override;
  IDebugValue *GetValue() const override;
  // "name", the member class "data" of the value, "readOnly" (gameSerialize.cpp).
  int32_t Serialize(ParamArchive &ar);
};

// The variables of one scope: the string map, with a lookup by a ready hash and an
// emptying that keeps the storage.
class VarBankType : public MapStringToClass<GameVariable>
{
public:
  // The variable with the key, whose hash is HashName(key); null when absent.
  GameVariable *Find(const char *key, uint32_t hash) const;
  // Drops every variable but keeps the table and the room of its buckets, so that a loop
  // that empties its scope at every pass does not make them again. A grown table is
  // dropped as Clear drops it, so that the scope's bucket order stays that of a new one.
  void Empty();
  // Gives the map exactly this many buckets (at least one), so that a loaded map meets
  // its variables in the order they were written.
  void SetBucketCount(int32_t buckets) { Rebuild(buckets > 0 ? buckets : 1); }
};

// One scope of variables. Names arrive lower-cased; a lookup that misses here goes on
// in the parent. Each scope has an id that no other scope of the process ever has, so
// that what remembers a scope (a try block) cannot mistake a later scope for it; ids
// start at 1.
class GameVarSpace : public IDebugScope
{
protected:
  VarBankType _vars;
  GameVarSpace *_parent = nullptr;
  uint64_t _id;
  // Set when execution must leave this scope; the statement loop stops on it.
  bool _leave = false;
  RString _scopeName;
  RString _sourceFile;
  int32_t _sourceLine = 0;

public:
  GameVarSpace();
  // A scope whose lookups continue in the parent.
  explicit GameVarSpace(GameVarSpace *parent);
  GameVarSpace(const GameVarSpace &) = delete;
  GameVarSpace &operator=(const GameVarSpace &) = delete;
  virtual ~GameVarSpace() = default;

  // The first scope from this one outwards that holds the name gives its value and
  // true; a miss gives the nil of ANY but NOTHING and false.
  bool VarGet(const char *name, GameValue &value) const;
  // The first variable from this scope outwards with the name, whose hash is
  // HashName(name); null when none holds it.
  GameVariable *Lookup(const char *name, uint32_t hash) const;
  // Assigns in the first scope outwards that holds the name, whatever its read-only
  // flag, else creates the variable here; true when it was created.
  bool VarSet(const char *name, const GameValue &value, bool readOnly);
  bool VarSet(const char *name, uint32_t hash, const GameValue &value, bool readOnly);
  // Creates the variable here (nil, writable) unless this scope holds it already.
  void VarLocal(const char *name);
  // The same for a name held already, which the variable shares instead of copying.
  void VarLocal(const RString &name);
  bool VarDelete(const char *name) { return _vars.Remove(name); }
  // The variable of this scope only, or null.
  GameVariable *FindHere(const char *name) { return _vars.Find(name, HashName(name)); }
  const GameVariable *FindHere(const char *name) const { return _vars.Find(name, HashName(name)); }
  GameVariable *FindHere(const char *name, uint32_t hash) const { return _vars.Find(name, hash); }

  VarBankType &GetVariables() { return _vars; }
  const VarBankType &GetVariables() const { return _vars; }
  GameVarSpace *GetParent() const override { return _parent; }
  uint64_t GetId() const { return _id; }
  bool GetLeave() const { return _leave; }
  void SetLeave(bool leave) { _leave = leave; }
  const RString &GetScopeName() const { return _scopeName; }
  void SetScopeName(const RString &name) { _scopeName = name; }
  // Empty for a scope without parent, "Frame" for one with a parent.
  const RString &GetDebugName() const;
  const RString &GetSourceFile() const { return _sourceFile; }
  int32_t GetSourceLine() const { return _sourceLine; }
  void SetSourcePos(const RString &file, int32_t line)
  {
    _sourceFile = file;
    _sourceLine = line;
  }

  // The debugger's view of the scope (debugViews.cpp).
  const char *GetName() const override { return GetDebugName(); }
  int32_t GetVariableCount() const override;
  int32_t GetVariables(const IDebugVariable **table, int32_t capacity) const override;
  IDebugValue *EvaluateExpression(const char *text) override;
  int32_t GetSourcePos(char *buffer, int32_t length) const override;
};
