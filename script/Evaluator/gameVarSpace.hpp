#pragma once
// Variable scopes: one scope of named variables chained to its parent.

#include "base/Containers/hashMap.hpp"
#include "script/Evaluator/nameIndex.hpp"
#include "script/Evaluator/gameDataKinds.hpp"
#include "script/Evaluator/gameValue.hpp"
#include "script/Evaluator/valuePool.hpp"

#include <utility>
#include <emmintrin.h>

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
  GameVariable(const RString &name, GameValue &&value, bool readOnly)
      : _name(name), _value(std::move(value)), _readOnly(readOnly)
  {
  }
  const char *GetKey() const { return _name; }
  void GetName(char *buffer, int32_t length) const override;
  IDebugValue *GetValue() const override;
  // "name", the member class "data" of the value, "readOnly" (gameSerialize.cpp).
  int32_t Serialize(ParamArchive &ar);
};

// The variables of one scope, keyed by their stored (lower-case) names. Most scopes hold
// a few variables for a short while (the scope of one run of a code block): up to
// SmallCount of them are kept in place, in the order they were made, with no table and no
// allocation; a scope that grows past that keeps them in a string-keyed hash map (15
// buckets, growing as the map grows). Walks visit the variables in the order of the map's
// buckets either way, so what lists them (the debugger, the copies of a loop's
// variables, the saved globals) sees one order. A variable's address holds until a
// variable is added to or removed from the scope.
class VarBankType
{
public:
  static constexpr int32_t SmallCount = 8;
  // Told of every variable made or removed (its key and the key's hash), and of every
  // emptying (null and 0).
  using Observer = void (*)(void *context, const char *key, uint32_t hash);

  VarBankType() = default;
  ~VarBankType();
  VarBankType(const VarBankType &) = delete;
  VarBankType &operator=(const VarBankType &) = delete;

  int32_t NItems() const { return _large ? _map.NItems() : _smallCount; }
  // False when the bank surely holds no variable of the hash (a filter of the hashes of
  // the variables added since the bank was last emptied).
  bool MayHold(uint32_t hash) const { return (_filter >> (hash & 63)) & 1; }
  // The buckets of the map the variables are (or would be) kept in; 0 when there are
  // none.
  int32_t NTables() const;
  // The variable with the key, whose hash is HashName(key); null when absent. A key that
  // is the state's shared text of the name (as compiled code's names are) is matched in
  // place by its address; anything else takes the full search.
  GameVariable *Find(const char *key, uint32_t hash) const { return FindQuick(key, hash); }
  // Find in line, for the run's own lookups.
  [[gnu::always_inline]] GameVariable *FindQuick(const char *key, uint32_t hash) const
  {
    if (!MayHold(hash)) return nullptr;
    if (_large) return Search(key, hash);
    // A variable of the name has its hash: with none of it, the bank holds no such name.
    for (int32_t i = 0; i < _smallCount; ++i)
      if (_smallHashes[i] == hash)
      {
        const GameVariable &item = Small(i);
        if (item._name.Data() == key) return const_cast<GameVariable *>(&item);
        return Search(key, hash);
      }
    return nullptr;
  }
  GameVariable *Find(const char *key) const { return Find(key, HashName(key)); }
  // Adds a variable whose key the caller has looked up in vain; answers it.
  GameVariable &AddAbsent(const GameVariable &item, uint32_t hash);
  // The same made in place from its parts: a bank that keeps its variables in place
  // takes no copy of the name and value to drop again.
  GameVariable &AddAbsent(const RString &name, const GameValue &value, bool readOnly, uint32_t hash);
  // The same taking the value over, without a count of its own to drop again.
  GameVariable &AddAbsent(const RString &name, GameValue &&value, bool readOnly, uint32_t hash);
  // The same for a number: where the variable in place last held a number that no one
  // else held (kept by Vacate), that value takes the new number instead of a new value
  // being made.
  [[gnu::always_inline]] GameVariable &AddAbsentNumber(const RString &name, float number, bool readOnly,
                                                        uint32_t hash)
  {
    GameVariable *added = AddKeptNumberUntold(name, number, readOnly, hash);
    if (!added) return AddAbsent(name, GameValue(number), readOnly, hash);
    Tell(added->_name, hash);
    return *added;
  }
  // AddAbsentNumber where the place keeps a number, without telling the observer, which
  // the caller tells itself; null, with nothing done, where the place keeps none.
  [[gnu::always_inline]] GameVariable *AddKeptNumberUntold(const RString &name, float number, bool readOnly,
                                                            uint32_t hash)
  {
    if (_large || _smallCount >= _builtCount || !Small(_smallCount)._value.GetData()) return nullptr;
    // The number kept in the place counts among the values again and takes the new number.
    _filter |= uint64_t(1) << (hash & 63);
    GameVariable *added = &Small(_smallCount);
    if (added->_name.GetRef() != name.GetRef()) added->_name = name;
    ValueMemory::Charge(KeptNumberBytes);
    static_cast<GameDataScalar *>(added->_value.GetData())->Reset(number);
    added->_readOnly = readOnly;
    _smallHashes[_smallCount++] = hash;
    return added;
  }
  // The same for two numbers of two names in a bank that holds no variable, made in that
  // order in the first two places where both keep a number; false, with nothing done,
  // where they do not.
  [[gnu::always_inline]] bool AddFirstTwoKeptNumbersUntold(const RString &first, float firstNumber,
                                                           bool firstReadOnly, uint32_t firstHash,
                                                           const RString &second, float secondNumber,
                                                           bool secondReadOnly, uint32_t secondHash)
  {
    if (_large || _builtCount < 2 || !Small(0)._value.GetData() || !Small(1)._value.GetData()) return false;
    _filter = (uint64_t(1) << (firstHash & 63)) | (uint64_t(1) << (secondHash & 63));
    GameVariable *added = &Small(0);
    if (added[0]._name.GetRef() != first.GetRef()) added[0]._name = first;
    if (added[1]._name.GetRef() != second.GetRef()) added[1]._name = second;
    // Both numbers count among the values again at once: the thread's count is read only
    // as the sum of what it took.
    ValueMemory::Charge(2 * KeptNumberBytes);
    static_cast<GameDataScalar *>(added[0]._value.GetData())->Reset(firstNumber);
    static_cast<GameDataScalar *>(added[1]._value.GetData())->Reset(secondNumber);
    added[0]._readOnly = firstReadOnly;
    added[1]._readOnly = secondReadOnly;
    _smallHashes[0] = firstHash;
    _smallHashes[1] = secondHash;
    _smallCount = 2;
    return true;
  }
  // Whether a number kept by Vacate was put aside when its place took another value (a
  // variable declared nil where a number was kept): the next number assigned can take it.
  bool HasSpareNumber() const { return !_spare.IsNull(); }
  // That number, given the new one and counted among the values again; only when
  // HasSpareNumber.
  GameValue TakeSpareNumber(float number);
  // Replaces the variable with the same key, or adds it.
  void Add(const GameVariable &item);
  // True when there was a variable with the key.
  bool Remove(const char *key);
  // Drops every variable.
  void Clear();
  // Drops every variable but keeps the map and the room of its buckets, so that a loop
  // that empties its scope at every pass does not make them again. A grown map is
  // dropped as Clear drops it, so that the scope's order stays that of a new one.
  void Empty();
  // Drops every variable's value, as the bank's end drops them, and tells no one; the
  // names kept in place stay for the variables a later use adds in the same order (a
  // scope used again for the next call of the same code), which then take no count of
  // their names. A number that no one but its variable holds is kept with the name, out
  // of the values' count, for the next number the place is given (AddAbsentNumber): no
  // one can reach it, so its end can wait.
  void Vacate()
  {
    // A bank of a few variables in place, as a call's scope holds, in line.
    if (_large || _smallCount > 2) return VacateAll();
    _filter = 0;
    // The numbers kept leave the values' count at once.
    int64_t kept = 0;
    // The last one first, as the bank's end drops them.
    switch (_smallCount)
    {
    case 2: kept = VacateSmall(Small(1)); [[fallthrough]];
    case 1: kept += VacateSmall(Small(0)); break;
    default: break;
    }
    if (kept) ValueMemory::Charge(-kept);
    _smallCount = 0;
  }
  // Vacate of a bank whose variables (two at most, in place) each hold a number that no
  // one else holds, all of which are kept, with no call: false, with nothing done, for any
  // other bank or where the count of the kept numbers would not stay pending.
  [[gnu::always_inline]] bool VacateKeptNumbers()
  {
    const int32_t count = _smallCount;
    if (_large) return false;
    switch (count)
    {
    case 2:
      if (!IsKeptNumber(Small(0)) || !IsKeptNumber(Small(1)) ||
          !ValueThread::ChargePending(ValueThread::GThread, -2 * KeptNumberBytes))
        return false;
      Small(0)._readOnly = false;
      Small(1)._readOnly = false;
      break;
    case 1:
      if (!IsKeptNumber(Small(0)) || !ValueThread::ChargePending(ValueThread::GThread, -KeptNumberBytes))
        return false;
      Small(0)._readOnly = false;
      break;
    case 0: break;
    default: return false;
    }
    _filter = 0;
    _smallCount = 0;
    return true;
  }
  // Gives the map exactly this many buckets (at least one), so that a loaded map meets
  // its variables in the order they were written.
  void SetBucketCount(int32_t buckets);
  // Grows the map for n variables as adding the n-th would.
  void Reserve(int32_t n);
  void SetObserver(Observer observer, void *context)
  {
    _observer = observer;
    _observerContext = context;
  }

  // Visits every variable in bucket order.
  template <class Function>
  void ForEach(Function function) const
  {
    ForEachWhile([&](const GameVariable &item) {
      function(item);
      return true;
    });
  }
  template <class Function>
  void ForEach(Function function)
  {
    static_cast<const VarBankType *>(this)->ForEachWhile([&](const GameVariable &item) {
      function(const_cast<GameVariable &>(item));
      return true;
    });
  }
  // The same until the function answers false, which this then answers. The function
  // may change the bank when it then answers false.
  template <class Function>
  bool ForEachWhile(Function function) const
  {
    if (_large)
    {
      for (int32_t t = 0; t < _map.NTables(); ++t)
      {
        const AutoArray<GameVariable> &bucket = _map.GetTable(t);
        for (int32_t i = 0; i < bucket.Size(); ++i)
          if (!function(bucket[i])) return false;
      }
      return true;
    }
    if (_smallCount == 1) return function(Small(0));
    for (uint32_t b = 0; b < uint32_t(FirstTableSize) && _smallCount > 0; ++b)
      for (int32_t i = 0; i < _smallCount; ++i)
        if (_smallHashes[i] % uint32_t(FirstTableSize) == b && !function(Small(i))) return false;
    return true;
  }

private:
  // The bucket count of a new map.
  static constexpr int32_t FirstTableSize = 15;
  // The map with its storage open to the bank.
  struct Map : MapStringToClass<GameVariable>
  {
    using MapStringToClass::Rebuild;
    using MapStringToClass::_count;
    using MapStringToClass::_tableSize;
  };

  // Find without the shortcut.
  GameVariable *Search(const char *key, uint32_t hash) const;
  // Vacate for any bank.
  void VacateAll();
  // Vacate of one variable in place: a number no one else holds is kept, anything else
  // dropped. Answers the bytes that leave the values' count with a kept number, which the
  // caller takes out.
  [[gnu::always_inline]] static int64_t VacateSmall(GameVariable &item)
  {
    GameData *data = item._value.GetData();
    item._readOnly = false;
    if (data && data->GetKind() == GameKindScalar && data->GetRefCount() == 1) return KeptNumberBytes;
    item._value.Free();
    return 0;
  }
  // Whether Vacate keeps the variable's value: a number no one else holds.
  [[gnu::always_inline]] static bool IsKeptNumber(const GameVariable &item)
  {
    const GameData *data = item._value.GetData();
    return data && data->GetKind() == GameKindScalar && data->GetRefCount() == 1;
  }
  // What a kept number's block counts among the values (its size class in the pool).
  static constexpr int64_t KeptNumberBytes = 32;
  GameVariable &Small(int32_t i) { return reinterpret_cast<GameVariable *>(_small)[i]; }
  const GameVariable &Small(int32_t i) const { return reinterpret_cast<const GameVariable *>(_small)[i]; }
  // Moves the variables kept in place into the map.
  void Spill();
  void ClearSmall();
  // Ends the names kept past the variables in place (Vacate).
  void DropKeptNames();
  // Before a kept place's value is dropped or replaced: a number Vacate kept counts among
  // the values again, so that its end takes out what its making put in.
  static void CountKept(const GameVariable &item);
  // The variable in place at the next free place, with its name and value.
  template <class Value>
  GameVariable &PlaceSmall(const RString &name, Value &&value, bool readOnly, uint32_t hash);
  void Tell(const char *key, uint32_t hash) const
  {
    if (_observer) _observer(_observerContext, key, hash);
  }

  // What a lookup reads first comes first, so that a walk up a chain of scopes touches
  // one cache line of each scope it passes.
  uint64_t _filter = 0;
  int32_t _smallCount = 0;
  // The variables in place that are made: the live ones, then those whose values Vacate
  // dropped, kept for their names.
  int32_t _builtCount = 0;
  bool _large = false;
  uint32_t _smallHashes[SmallCount];
  alignas(GameVariable) unsigned char _small[SmallCount * sizeof(GameVariable)];
  Map _map;
  // A kept number whose place took another value, out of the values' count as it was in
  // its place (HasSpareNumber).
  GameValue _spare;
  Observer _observer = nullptr;
  void *_observerContext = nullptr;
};

// One scope of variables. Names arrive lower-cased; a lookup that misses here goes on
// in the parent. Each scope has an id that no other scope of the process ever has, so
// that what remembers a scope (a try block) cannot mistake a later scope for it; ids
// start at 1 and are given when first asked for.
class GameVarSpace : public IDebugScope
{
protected:
  // What the scopes of one tree (a scope without parent and the scopes made under it)
  // share, kept in the tree's first scope: how many scopes were made in it, the stamp of
  // its shape, which changes whenever a variable may have moved or a scope gained a
  // variable that a scope made after it would see, and the count of its edits, which
  // changes whenever a scope of the tree that a scope made after it may be under makes,
  // removes or moves a variable (the last scope made counts its own, _ownEdits).
  struct ScopeTree
  {
    uint64_t _made = 0;
    uint64_t _shape = 1;
    uint64_t _edits = 0;
  };
  // How many variables found further out a scope remembers.
  static constexpr int32_t RememberedCount = 4;

  // Before the variables, beside their filter (see VarBankType).
  GameVarSpace *_parent = nullptr;
  VarBankType _vars;
  // The tree's counters when this scope is the first of its tree (made before _born).
  ScopeTree _ownTree;
  ScopeTree *_tree;
  // The edits of this scope made while it was the last scope made in its tree: no other
  // scope's lookups pass through it then (a scope under it would be made after it), so
  // they change what lookups find from this scope alone.
  uint64_t _ownEdits = 0;
  // This scope's number in its tree: the last one made has no scope made under it.
  uint64_t _born;
  // The variables found further out, valid while the tree's shape is the stamp: a
  // lookup from a scope deep in a chain (recursive calls, nested blocks) then finds a
  // variable of an outer scope without passing every scope between. A new scope starts
  // with its parent's.
  mutable uint64_t _rememberedShape = 0;
  // Each remembered variable with its name's hash, at the same index; the hashes side by
  // side, so that a scope's new variables are matched against them all at once.
  alignas(16) mutable uint32_t _rememberedHashes[RememberedCount];
  alignas(16) mutable GameVariable *_rememberedVariables[RememberedCount];
  mutable uint64_t _id = 0;
  // Set when execution must leave this scope; the statement loop stops on it.
  bool _leave = false;
  // Set whenever the id, the leave mark, the name or the source place is given, so that a
  // scope made again (Renew) clears them only when it had any.
  mutable bool _marked = false;
  RString _scopeName;
  RString _sourceFile;
  int32_t _sourceLine = 0;

public:
  GameVarSpace() : _tree(&_ownTree), _born(++_ownTree._made) { _vars.SetObserver(&GameVarSpace::Changed, this); }
  // A scope whose lookups continue in the parent.
  explicit GameVarSpace(GameVarSpace *parent)
      : _parent(parent), _tree(parent ? parent->_tree : &_ownTree), _born(++_tree->_made)
  {
    _vars.SetObserver(&GameVarSpace::Changed, this);
    if (parent && parent->_rememberedShape == _tree->_shape)
    {
      _rememberedShape = parent->_rememberedShape;
      CopyRemembered(*parent);
    }
  }
  GameVarSpace(const GameVarSpace &) = delete;
  GameVarSpace &operator=(const GameVarSpace &) = delete;
  virtual ~GameVarSpace() = default;

  // A scope that ended (Vacate) begins again as a new one under the parent: what the
  // constructor makes, with a new number in its tree and a new id when one is asked for.
  void Renew(GameVarSpace *parent)
  {
    _parent = parent;
    if (parent) _tree = parent->_tree;
    else
    {
      _ownTree = ScopeTree{};
      _tree = &_ownTree;
    }
    _born = ++_tree->_made;
    _rememberedShape = 0;
    if (parent && parent->_rememberedShape == _tree->_shape)
    {
      _rememberedShape = parent->_rememberedShape;
      CopyRemembered(*parent);
    }
    // Most scopes of calls never had an id, a leave mark, a name or a source place given.
    if (_marked) [[unlikely]]
      Unmark();
  }
  // A number variable that the scope does not hold, made here: AddAbsentNumber with the
  // change notice (NoteEdit) in line where the place keeps a number, as a call's new scope
  // meets it for its argument. For a scope of code runs (TakeScope), whose variables tell
  // Changed, not for the globals.
  [[gnu::always_inline]] void DeclareAbsentNumber(const RString &name, float number, bool readOnly, uint32_t hash)
  {
    if (_vars.AddKeptNumberUntold(name, number, readOnly, hash)) NoteEdit(name.Data(), hash);
    else _vars.AddAbsentNumber(name, number, readOnly, hash);
  }
  // DeclareAbsentNumber of two names (not the same), the first made first, in a scope just
  // taken (TakeScope), which holds nothing yet and is the last one made in its tree: both
  // at once where the two places keep numbers, with the two change notices in one.
  [[gnu::always_inline]] void DeclareTwoNumbersInNew(const RString &first, float firstNumber, bool firstReadOnly,
                                                     uint32_t firstHash, const RString &second, float secondNumber,
                                                     bool secondReadOnly, uint32_t secondHash)
  {
    if (_vars.AddFirstTwoKeptNumbersUntold(first, firstNumber, firstReadOnly, firstHash, second, secondNumber,
                                           secondReadOnly, secondHash))
      return NoteTwoEditsOfLast(firstHash, secondHash);
    DeclareAbsentNumber(first, firstNumber, firstReadOnly, firstHash);
    DeclareAbsentNumber(second, secondNumber, secondReadOnly, secondHash);
  }
  // Ends the scope as its destruction would (its variables' values dropped, no one told),
  // keeping what lets it be made again (Renew) without making anything.
  void Vacate() { _vars.Vacate(); }
  // Vacate where the scope's few variables all keep their numbers, with no call; false,
  // with nothing done, where it takes the whole Vacate.
  [[gnu::always_inline]] bool VacateKeptNumbers() { return _vars.VacateKeptNumbers(); }

  // The first scope from this one outwards that holds the name gives its value and
  // true; a miss gives the nil of ANY but NOTHING and false.
  bool VarGet(const char *name, GameValue &value) const;
  // The first variable from this scope outwards with the name, whose hash is
  // HashName(name); null when none holds it.
  GameVariable *Lookup(const char *name, uint32_t hash) const
  {
    if (_vars.MayHold(hash))
      if (GameVariable *found = _vars.Find(name, hash)) return found;
    if (!_parent) return nullptr;
    return LookupOuter(name, hash);
  }
  // Lookup for the hot lookups of a run: the scope's own variables in line, the walk out
  // of line, so that a lookup this scope answers itself saves no registers for the walk.
  [[gnu::always_inline]] GameVariable *LookupQuick(const char *name, uint32_t hash) const
  {
    if (_vars.MayHold(hash))
      if (GameVariable *found = _vars.FindQuick(name, hash)) return found;
    if (!_parent) return nullptr;
    return LookupOut(name, hash);
  }
  // Lookup past this scope's own variables: the remembered variables first, which need
  // no registers of the walk's saved, then the walk.
  [[gnu::noinline]] GameVariable *LookupOut(const char *name, uint32_t hash) const
  {
    if (_rememberedShape == _tree->_shape)
      if (GameVariable *found = Recalled(name, hash)) return found;
    return WalkOut(name, hash);
  }
  // The walk of LookupOuter past the remembered variables.
  [[gnu::noinline]] GameVariable *WalkOut(const char *name, uint32_t hash) const
  {
    return FindOutward(name, hash, _tree->_shape);
  }
  // The walk past this scope's own variables, in line where Lookup calls it.
  [[gnu::always_inline]] GameVariable *LookupOuter(const char *name, uint32_t hash) const
  {
    uint64_t shape = _tree->_shape;
    if (_rememberedShape == shape)
      if (GameVariable *found = Recalled(name, hash)) return found;
    return FindOutward(name, hash, shape);
  }
  // A remembered variable of the name; they match by the address of their name, the
  // state's shared text.
  [[gnu::always_inline]] GameVariable *Recalled(const char *name, uint32_t hash) const
  {
    for (int32_t i = 0; i < RememberedCount; ++i)
      if (_rememberedHashes[i] == hash && _rememberedVariables[i] && _rememberedVariables[i]->_name.Data() == name)
        return _rememberedVariables[i];
    return nullptr;
  }
  // The scopes from the parent outwards, the one found remembered here.
  [[gnu::always_inline]] GameVariable *FindOutward(const char *name, uint32_t hash, uint64_t shape) const
  {
    for (const GameVarSpace *scope = _parent; scope; scope = scope->_parent)
      if (scope->_vars.MayHold(hash))
        if (GameVariable *found = scope->_vars.Find(name, hash))
        {
          Remember(hash, found, shape);
          // A lookup from the parent finds it there too: the next scope made under the
          // parent (the next run of a block or call from it) starts knowing it.
          if (scope != _parent) _parent->Remember(hash, found, shape);
          return found;
        }
    return nullptr;
  }
  // Assigns in the first scope outwards that holds the name, whatever its read-only
  // flag, else creates the variable here; true when it was created.
  bool VarSet(const char *name, const GameValue &value, bool readOnly);
  bool VarSet(const char *name, uint32_t hash, const GameValue &value, bool readOnly);
  // The same with the name's text shared, not copied.
  bool VarSet(const RString &name, uint32_t hash, const GameValue &value, bool readOnly);
  // Creates the variable here (nil, writable) unless this scope holds it already.
  void VarLocal(const char *name);
  // The same for a name held already, which the variable shares instead of copying.
  void VarLocal(const RString &name);
  // Gives the variable of this scope the value and flag, creating it here when this
  // scope does not hold it (a variable of a parent is hidden then): what VarLocal and
  // then VarSet do, without the nil between them.
  void VarDeclareSet(const RString &name, uint32_t hash, const GameValue &value, bool readOnly);
  // The same taking the value over.
  void VarDeclareSet(const RString &name, uint32_t hash, GameValue &&value, bool readOnly);
  bool VarDelete(const char *name) { return _vars.Remove(name); }
  // The variable of this scope only, or null.
  GameVariable *FindHere(const char *name) { return _vars.Find(name); }
  const GameVariable *FindHere(const char *name) const { return _vars.Find(name); }
  GameVariable *FindHere(const char *name, uint32_t hash) const { return _vars.Find(name, hash); }

  VarBankType &GetVariables() { return _vars; }
  const VarBankType &GetVariables() const { return _vars; }
  GameVarSpace *GetParent() const override { return _parent; }
  uint64_t GetId() const
  {
    if (_id == 0)
    {
      _id = NewId();
      _marked = true;
    }
    return _id;
  }
  // A stamp of what every lookup from this scope finds: it holds while neither this scope
  // nor a scope a lookup from it passes (its parents) makes, removes or moves a variable,
  // so a variable found from this scope meanwhile is the one a lookup would find again.
  // The edits of a scope made after this one leave it as it is: such a scope is never
  // one of its parents. The sum of two counts that only grow: equal sums, equal counts.
  uint64_t GetEdits() const { return _tree->_edits + _ownEdits; }
  bool GetLeave() const { return _leave; }
  void SetLeave(bool leave)
  {
    _leave = leave;
    _marked = true;
  }
  const RString &GetScopeName() const { return _scopeName; }
  void SetScopeName(const RString &name)
  {
    _scopeName = name;
    _marked = true;
  }
  // Empty for a scope without parent, "Frame" for one with a parent.
  const RString &GetDebugName() const;
  const RString &GetSourceFile() const { return _sourceFile; }
  int32_t GetSourceLine() const { return _sourceLine; }
  void SetSourcePos(const RString &file, int32_t line)
  {
    _sourceFile = file;
    _sourceLine = line;
    _marked = true;
  }

  // The debugger's view of the scope (debugViews.cpp).
  const char *GetName() const override { return GetDebugName(); }
  int32_t GetVariableCount() const override;
  int32_t GetVariables(const IDebugVariable **table, int32_t capacity) const override;
  IDebugValue *EvaluateExpression(const char *text) override;
  int32_t GetSourcePos(char *buffer, int32_t length) const override;

  // Told by the bank of every variable made or removed here, and of its emptying: a
  // scope made after this one may be under it and remember variables that moved or that
  // this scope now hides, so the tree's shape changes; the last scope made has none under
  // it, and forgets only what it remembered of the name.
  static void Changed(void *scope, const char *key, uint32_t hash);

private:
  // What Changed does for this scope (key null where variables may have moved).
  [[gnu::always_inline]] void NoteEdit(const char *key, uint32_t hash)
  {
    if (_born != _tree->_made)
    {
      ++_tree->_edits;
      ++_tree->_shape;
      return;
    }
    // No other scope's lookups pass through the last one made.
    ++_ownEdits;
    if (!key) return;
    // What a lookup from here found further out under this name is hidden now (or, for a
    // removal, may be found again the same way).
    for (int32_t i = 0; i < RememberedCount; ++i)
      if (_rememberedHashes[i] == hash) _rememberedVariables[i] = nullptr;
  }
  // NoteEdit for two variables made here, one after the other, in the last scope made in
  // its tree.
  [[gnu::always_inline]] void NoteTwoEditsOfLast(uint32_t firstHash, uint32_t secondHash)
  {
    _ownEdits += 2;
    // The four hashes against both at once, and the variables of those that match cleared
    // without a branch: a call's scope most often starts remembering a variable of the
    // caller's argument.
    static_assert(RememberedCount == 4 && sizeof(GameVariable *) == 8);
    const __m128i hashes = _mm_load_si128(reinterpret_cast<const __m128i *>(_rememberedHashes));
    const __m128i matches = _mm_or_si128(_mm_cmpeq_epi32(hashes, _mm_set1_epi32(int32_t(firstHash))),
                                         _mm_cmpeq_epi32(hashes, _mm_set1_epi32(int32_t(secondHash))));
    __m128i *variables = reinterpret_cast<__m128i *>(_rememberedVariables);
    _mm_store_si128(variables, _mm_andnot_si128(_mm_unpacklo_epi32(matches, matches), _mm_load_si128(variables)));
    _mm_store_si128(variables + 1,
                    _mm_andnot_si128(_mm_unpackhi_epi32(matches, matches), _mm_load_si128(variables + 1)));
  }
  // The parent's remembered variables, which a new scope under it starts with.
  [[gnu::always_inline]] void CopyRemembered(const GameVarSpace &parent)
  {
    const __m128i *from = reinterpret_cast<const __m128i *>(parent._rememberedVariables);
    __m128i *to = reinterpret_cast<__m128i *>(_rememberedVariables);
    _mm_store_si128(reinterpret_cast<__m128i *>(_rememberedHashes),
                    _mm_load_si128(reinterpret_cast<const __m128i *>(parent._rememberedHashes)));
    _mm_store_si128(to, _mm_load_si128(from));
    _mm_store_si128(to + 1, _mm_load_si128(from + 1));
  }
  void Remember(uint32_t hash, GameVariable *variable, uint64_t shape) const
  {
    if (_rememberedShape != shape)
    {
      for (int32_t i = 0; i < RememberedCount; ++i)
      {
        _rememberedHashes[i] = 0;
        _rememberedVariables[i] = nullptr;
      }
      _rememberedShape = shape;
    }
    // An entry of the name (one this scope forgot when it made a variable of the name) is
    // the one replaced, so that finding the name again pushes out no other.
    int32_t i = 0;
    while (i < RememberedCount - 1 && _rememberedHashes[i] != hash) ++i;
    for (; i > 0; --i)
    {
      _rememberedHashes[i] = _rememberedHashes[i - 1];
      _rememberedVariables[i] = _rememberedVariables[i - 1];
    }
    _rememberedHashes[0] = hash;
    _rememberedVariables[0] = variable;
  }
  static uint64_t NewId();
  // What Renew clears of a scope that was marked.
  [[gnu::noinline]] void Unmark()
  {
    _id = 0;
    _leave = false;
    if (!_scopeName.IsEmpty()) _scopeName = RString();
    if (!_sourceFile.IsEmpty()) _sourceFile = RString();
    _sourceLine = 0;
    _marked = false;
  }
};
