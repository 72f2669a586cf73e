// Script values, variables and the global variables of a state written to and read
// from a class of a configuration tree through the two-way archive.
#include "base/Debugging/diag.hpp"
#include "base/Strings/asciiCase.hpp"
#include "config/ParamArchive/paramArchive.hpp"
#include "script/Evaluator/gameState.hpp"

#include <algorithm>
#include <string>

namespace
{
// Every member of this layout is written from archive version 1 on.
constexpr int32_t MinVersion = 1;
// What a failed type or count check returns.
constexpr int32_t ErrorMismatch = 3;

// The cast is unchecked, so the archive's parameter must be null or a pointer to the GameState
// itself, which is what GameState::Serialize passes to SetParams. Callers test for null.
GameState *StateOf(const ParamArchive &ar)
{
  return static_cast<GameState *>(ar.GetParams());
}

// A localised type name for a warning; empty without a state to ask.
RString TypeNameFor(const ParamArchive &ar, GameType type)
{
  GameState *state = StateOf(ar);
  return state ? state->GetTypeName(type) : RString();
}

// Reads a plain member in first-pass mode whatever the archive's pass, as the type
// checks and the count check of the second pass do.
class FirstPassRead
{
  // The pass found at construction, which the destructor puts back. A reader made in a narrow
  // block therefore ends before anything that depends on the real pass.
  ParamArchive &_ar;
  int32_t _pass;

public:
  explicit FirstPassRead(ParamArchive &ar) : _ar(ar), _pass(ar.GetPass())
  {
    // Saving leaves the pass alone, so the destructor then only sets the value the archive already
    // has.
    if (ar.IsLoading()) ar.SetPass(ParamArchive::PassFirst);
  }
  ~FirstPassRead() { _ar.SetPass(_pass); }
  FirstPassRead(const FirstPassRead &) = delete;
  FirstPassRead &operator=(const FirstPassRead &) = delete;
};

// Loading runs in the first or the second pass only.
void CheckLoadPass(const ParamArchive &ar)
{
  if (ar.IsSaving()) return;
  const int32_t _pass = ar.GetPass();
  constexpr int32_t PassFirst = ParamArchive::PassFirst;
  if (_pass != ParamArchive::PassSecond) DiagAssert(_pass == PassFirst);
}

// The class name of an array element or a variable, such as "Item0" for the first. Saving and both
// loading passes count from 0, so the number alone ties a class to its element.
std::string ItemName(int32_t index)
{
  return "Item" + std::to_string(index);
}

// Adds the class that did not open to the error context and answers the database's code for an
// absent entry. Saving and loading share it.
int32_t ClassError(ParamArchive &ar, const char *name)
{
  ar.UpdateErrorContext(name);
  return GClassDbFunctions->GetNoEntryError();
}
} // namespace

// ---- the kinds

int32_t GameData::Serialize(ParamArchive &ar)
{
  // The kind's own type is fixed by its class, so loading compares the stored type with it instead
  // of taking it over.
  int32_t own = int32_t(GetType());
  if (ar.IsSaving()) return ar.Serialize("type", own, MinVersion, int32_t(GameAnyButNothing));
  // Beginning with the own type means that a read which leaves this untouched passes the check
  // below.
  int32_t stored = own;
  {
    FirstPassRead firstPass(ar);
    if (int32_t error = ar.Serialize("type", stored, MinVersion, own)) return error;
  }
  if (stored == own) return 0;
  ar.UpdateErrorContext("type");
  DiagWarning("%s: Value type not matching: %x!=%x (%s!=%s)", ParamArchive::GetErrorContext().Data(),
              uint32_t(stored), uint32_t(own), TypeNameFor(ar, GameType(stored)).Data(),
              TypeNameFor(ar, GameType(own)).Data());
  return ErrorMismatch;
}

// Does not go through GameData::Serialize, because the type of a nil is data to be kept, not a
// property of the class to be checked. The "nil" flag is what lets GameValue::SerializeAs choose
// CreateNil before it looks for a registered type.
int32_t GameDataNil::Serialize(ParamArchive &ar)
{
  bool nil = true;
  int32_t type = int32_t(_type);
  VX_SERIALIZE(ar.Serialize("nil", nil, MinVersion, false));
  VX_SERIALIZE(ar.Serialize("type", type, MinVersion, int32_t(GameAnyButNothing)));
  // Only the first pass delivers a type; in the second the nil keeps the one it has.
  if (ar.IsLoading() && ar.GetPass() == ParamArchive::PassFirst) _type = GameType(type);
  return 0;
}

namespace
{
// The kinds that hold one plain value: the type part, then "value".
template <class Type>
int32_t SerializePlainKind(GameData &kind, ParamArchive &ar, Type &value)
{
  // The qualified name calls the base part directly. A plain call would dispatch back to the
  // kind's own Serialize, which calls this function, and never end.
  if (int32_t error = kind.GameData::Serialize(ar))
  {
    ReportSerializeError("base::Serialize(ar)");
    return error;
  }
  VX_SERIALIZE(ar.Serialize("value", value, MinVersion));
  return 0;
}
} // namespace

int32_t GameDataScalar::Serialize(ParamArchive &ar)
{
  return SerializePlainKind(*this, ar, _value);
}

int32_t GameDataBool::Serialize(ParamArchive &ar)
{
  return SerializePlainKind(*this, ar, _value);
}

int32_t GameDataString::Serialize(ParamArchive &ar)
{
  // Read into a copy, so that a text that changes takes its compiled form with it.
  RString value = _value;
  // When the type check fails, the value is not read, and the copy still equals the old text that
  // is set below.
  int32_t result = SerializePlainKind(*this, ar, value);
  if (!ar.IsSaving()) SetValue(value);
  return result;
}

int32_t GameDataArray::Serialize(ParamArchive &ar)
{
  using base = GameData;
  VX_SERIALIZE(base::Serialize(ar));
  if (ar.GetArVersion() < MinVersion) return 0;
  // An empty array writes its type and no "value" class; loading takes the missing class as empty.
  if (ar.IsSaving() && _value.Size() == 0) return 0;
  ParamArchive arValue;
  if (!ar.OpenSubArchive("value", arValue))
  {
    if (ar.IsSaving()) return ClassError(ar, "value");
    // The first pass decides the size. In the second, a missing class only agrees with an array
    // that the first pass left empty.
    if (ar.GetPass() == ParamArchive::PassFirst) _value.Clear();
    else if (_value.Size() > 0) return ClassError(ar, "value");
    return 0;
  }
  // Used for writing and for the first pass's size. The loop below runs over the array's real
  // size, so it does not depend on what a second-pass read leaves here.
  int32_t items = _value.Size();
  int32_t result = arValue.Serialize("items", items, MinVersion);
  if (result == 0 && ar.IsLoading() && ar.GetPass() == ParamArchive::PassFirst)
  {
    // Each element is a class of its own, so the class's member count bounds the count.
    items = std::clamp(items, 0, arValue.GetEntryCount());
    // With 4 entries in the class, a stored count of 1000000 becomes 4 and a count of -1 becomes
    // 0. Should the count still be too high, the loop fails at the first item class that does not
    // open.
    _value.Clear();
    _value.Resize(items);
  }
  for (int32_t i = 0; result == 0 && i < _value.Size(); ++i)
  {
    std::string name = ItemName(i);
    ParamArchive arItem;
    if (!arValue.OpenSubArchive(name.c_str(), arItem))
    {
      result = ClassError(arValue, name.c_str());
      // Leaves the loop, not the method, so that the "value" class is still closed below.
      break;
    }
    // An element is a whole handle, so its content lies in a class "data" within "Item0", "Item1"
    // and so on, and arrays in arrays recurse through here.
    result = _value[i].Serialize(arItem);
    arValue.CloseSubArchive(arItem);
  }
  ar.CloseSubArchive(arValue);
  if (result) ReportSerializeError("_value.Serialize(arValue)");
  return result;
}

int32_t GameDataWhile::Serialize(ParamArchive &ar)
{
  using base = GameData;
  VX_SERIALIZE(base::Serialize(ar));
  // The code needs a class name of its own, since "data" is what a plain handle uses.
  VX_SERIALIZE(_code.SerializeAs(ar, "code"));
  return 0;
}

// ---- handles

int32_t GameValue::Serialize(ParamArchive &ar)
{
  return SerializeAs(ar, "data");
}

// The first loading pass makes a value of the stored type and lets it read itself; the second lets
// that same value read again. Past the opened class no branch returns early, so the class is
// closed on every road.
int32_t GameValue::SerializeAs(ParamArchive &ar, const char *className)
{
  CheckLoadPass(ar);
  if (ar.GetArVersion() < MinVersion) return 0;
  ParamArchive arRef;
  if (!ar.OpenSubArchive(className, arRef))
  {
    if (ar.IsSaving()) return ClassError(ar, className);
    if (ar.GetPass() == ParamArchive::PassFirst) Free();
    return 0;
  }
  int32_t result = 0;
  if (ar.IsSaving())
  {
    // An empty handle is written as the NOTHING value.
    GameValue nothing(new GameDataNothing);
    GameData *value = _data ? _data.GetRef() : nothing.GetData();
    result = value->Serialize(arRef);
    if (result) ReportSerializeError("value->Serialize(arRef)");
  }
  else if (ar.GetPass() == ParamArchive::PassFirst)
  {
    // These are read before there is a value, because they decide which kind to make.
    bool nil = false;
    int32_t type = int32_t(GameAnyButNothing);
    result = arRef.Serialize("nil", nil, MinVersion, false);
    if (!result) result = arRef.Serialize("type", type, MinVersion, int32_t(GameAnyButNothing));
    GameState *state = StateOf(ar);
    if (result)
    {
    }
    else if (nil)
    {
      // The type read above is all a nil holds, so it needs no state and no Serialize call in this
      // pass.
      _data = CreateNil(GameType(type));
    }
    else if (!state || !state->CanCreateGameData(GameType(type)))
    {
      // Making a value of a type nobody registered would stop the program.
      arRef.UpdateErrorContext("type");
      DiagWarning("%s: Unknown value type: %x", ParamArchive::GetErrorContext().Data(), uint32_t(type));
      // Drops the value held before the load, so that a failed read does not leave it looking like
      // the loaded one.
      Free();
      result = GClassDbFunctions->GetBadValueError();
      // A zero from the database's function would pass for success.
      if (!result) result = ErrorMismatch;
    }
    else
    {
      GameValue created = state->CreateGameValue(GameType(type));
      GameData *value = created.GetData();
      // The new value reads from the same class and so checks the stored type once more against
      // its own.
      result = value->Serialize(arRef);
      if (result) ReportSerializeError("value->Serialize(arRef)");
      // The counterpart of saving: an empty handle was written as NOTHING and becomes empty again.
      // Other values are taken over even when their read failed; the result carries the error.
      if (GameType(type) == GameNothing) Free();
      else *this = std::move(created);
    }
  }
  else if (GameData *value = _data.GetRef())
  {
    result = value->Serialize(arRef);
    if (result) ReportSerializeError("value->Serialize(arRef)");
  }
  ar.CloseSubArchive(arRef);
  return result;
}

// ---- variables

int32_t GameVariable::Serialize(ParamArchive &ar)
{
  // The name comes first, so that the warning below can give it for a variable that is just being
  // loaded.
  VX_SERIALIZE(ar.Serialize("name", _name, MinVersion));
  if (int32_t error = _value.Serialize(ar))
  {
    DiagWarning("Error loading/saving variable %s", _name.Data());
    return error;
  }
  VX_SERIALIZE(ar.Serialize("readOnly", _readOnly, MinVersion));
  return 0;
}

namespace
{
// Saves or reads again one variable as the class "Item" and its running number.
int32_t SerializeItem(ParamArchive &ar, GameVariable &item, int32_t number)
{
  // When loading, the stored name must match the variable's, ignoring ASCII case, before any of
  // its content is read. This catches a walk that meets the variables in another order than the
  // archive holds them.
  std::string name = ItemName(number);
  ParamArchive arItem;
  if (!ar.OpenSubArchive(name.c_str(), arItem)) return ClassError(ar, name.c_str());
  int32_t result = 0;
  if (ar.IsLoading())
  {
    RString stored = item._name;
    {
      FirstPassRead firstPass(arItem);
      result = arItem.Serialize("name", stored, MinVersion);
    }
    if (!result && CompareNoCaseAscii(stored.Data(), item._name.Data()) != 0)
    {
      DiagWarning("Variable name changed: %s!=%s in %s", stored.Data(), item._name.Data(),
                  ParamArchive::GetErrorContext().Data());
      result = ErrorMismatch;
    }
  }
  if (!result)
  {
    result = item.Serialize(arItem);
    if (result) ReportSerializeError("item.Serialize(arItem)");
  }
  ar.CloseSubArchive(arItem);
  return result;
}
} // namespace

int32_t GameState::Serialize(ParamArchive &ar)
{
  CheckLoadPass(ar);
  if (ar.GetArVersion() < MinVersion) return 0;
  // Kept to be put back at the end; every path from here on runs to the last lines.
  void *params = ar.GetParams();
  ar.SetParams(this);
  ParamArchive arVars;
  int32_t result = 0;
  if (!ar.OpenSubArchive("Variables", arVars))
  {
    // Unlike an array's "value", this class is required, also when there are no variables.
    result = ClassError(ar, "Variables");
  }
  else if (ar.IsSaving() || ar.GetPass() == ParamArchive::PassSecond)
  {
    int32_t items = _vars.NItems();
    int32_t slots = _vars.NTables();
    {
      FirstPassRead firstPass(arVars);
      result = arVars.Serialize("items", items, MinVersion);
    }
    // The walk below follows the buckets, and the second loading pass matches variables by their
    // place in it. The bucket count is stored so that loading can rebuild the same order.
    if (!result && ar.IsSaving() && items > 0) result = arVars.Serialize("slots", slots, MinVersion, 0);
    if (!result && items != _vars.NItems())
    {
      arVars.UpdateErrorContext("items");
      DiagWarning("%s: Item count not matching: %d!=%d", ParamArchive::GetErrorContext().Data(), items, _vars.NItems());
      result = ErrorMismatch;
    }
    int32_t number = 0;
    if (!result)
      _vars.ForEachWhile([&](const GameVariable &item) {
        // The walk gives constant items, while Serialize serves both directions. The name must
        // stay as it is, since the map files the variable under it.
        result = SerializeItem(arVars, const_cast<GameVariable &>(item), number++);
        return result == 0;
      });
    ar.CloseSubArchive(arVars);
  }
  else
  {
    _vars.Clear();
    int32_t items = 0;
    int32_t slots = 0;
    result = arVars.Serialize("items", items, MinVersion);
    if (!result) result = arVars.Serialize("slots", slots, MinVersion, 0);
    // Each variable is a class of its own: the class's member count bounds both.
    items = std::clamp(items, 0, arVars.GetEntryCount());
    // The stored bucket count is limited by the number of variables: for 10 items at most 4 * 10 +
    // 1024 = 1064 buckets are made.
    if (slots > 0) _vars.SetBucketCount(std::min(slots, 4 * items + 1024));
    else _vars.Reserve(items);
    for (int32_t i = 0; !result && i < items; ++i)
    {
      std::string name = ItemName(i);
      ParamArchive arItem;
      if (!arVars.OpenSubArchive(name.c_str(), arItem))
      {
        result = ClassError(arVars, name.c_str());
        break;
      }
      // Read completely before it is added, because the map needs the name to place it.
      GameVariable item;
      result = item.Serialize(arItem);
      if (result) ReportSerializeError("item.Serialize(arItem)");
      else
      {
        // Lookups come with lower-case keys, so the name is made a key before the map files the
        // variable under it.
        item._name = MakeOperatorKey(item._name);
        _vars.Add(item);
      }
      arVars.CloseSubArchive(arItem);
    }
    ar.CloseSubArchive(arVars);
  }
  ar.SetParams(params);
  return result;
}
