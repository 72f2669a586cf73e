#pragma once
// Variable scopes: one scope of named variables chained to its parent.

#include "base/Containers/hashMap.hpp"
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

using VarBankType = MapStringToClass<GameVariable>;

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
  RString _debugName;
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
  // Assigns in the first scope outwards that holds the name, whatever its read-only
  // flag, else creates the variable here; true when it was created.
  bool VarSet(const char *name, const GameValue &value, bool readOnly);
  // Creates the variable here (nil, writable) unless this scope holds it already.
  void VarLocal(const char *name);
  bool VarDelete(const char *name) { return _vars.Remove(name); }
  // The variable of this scope only, or null.
  GameVariable *FindHere(const char *name);
  const GameVariable *FindHere(const char *name) const;

  VarBankType &GetVariables() { return _vars; }
  const VarBankType &GetVariables() const { return _vars; }
  GameVarSpace *GetParent() const override { return _parent; }
  uint64_t GetId() const { return _id; }
  bool GetLeave() const { return _leave; }
  void SetLeave(bool leave) { _leave = leave; }
  const RString &GetScopeName() const { return _scopeName; }
  void SetScopeName(const RString &name) { _scopeName = name; }
  // Empty for a scope without parent, "Frame" for one with a parent.
  const RString &GetDebugName() const { return _debugName; }
  const RString &GetSourceFile() const { return _sourceFile; }
  int32_t GetSourceLine() const { return _sourceLine; }
  void SetSourcePos(const RString &file, int32_t line)
  {
    _sourceFile = file;
    _sourceLine = line;
  }

  // The debugger's view of the scope (debugViews.cpp).
  const char *GetName() const override { return _debugName; }
  int32_t GetVariableCount() const override;
  int32_t GetVariables(const IDebugVariable **table, int32_t capacity) const override;
  IDebugValue *EvaluateExpression(const char *text) override;
  int32_t GetSourcePos(char *buffer, int32_t length) const override;
};
