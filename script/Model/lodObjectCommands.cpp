// The commands of LOD object values: levels by index and resolution, naming, copying,
// assigning and merging whole models. Loading, saving and texture merging are in
// modelFiles.cpp.
#include "script/Model/modelHandlers.hpp"
#include "script/Model/modelValues.hpp"
#include "script/Model/scriptArgs.hpp"

#include <string>
#include <vector>

using namespace ModelScript;

namespace
{
// Script numbers reach the model through this test. With three levels 0 to 2 pass and 3 or -1 do
// not, and a model without levels has no valid index.
bool InLevels(const LODObject &object, int32_t index) { return index >= 0 && index < object.NLevels(); }

// Sets to nil every variable of the current local scope and of its parents that holds a
// level value of the level; global variables and arrays are not visited (their values
// find at their next command that the level is gone).
void ClearLocalsNaming(GameState *state, const LevelLink &level)
{
  // The names are gathered first and the values changed after the walk, so no variable is written
  // while its table is being visited. The one vector is emptied and used again for each scope.
  std::vector<RString> names;
  for (GameVarSpace *scope = state->GetLocalSpace(); scope; scope = scope->GetParent())
  {
    names.clear();
    scope->GetVariables().ForEach([&](const GameVariable &variable) {
      const GameValue &value = variable._value;
      // A nil value can have the level type too, so IsNil has to be asked before LevelValueOf.
      // SameLevel compares holder and serial: another value naming the same level matches, while
      // the same level in a copied model does not.
      if (value.GetType() == GameObjectData && !value.IsNil() && LevelValueOf(value).Link().SameLevel(level))
        names.push_back(variable._name);
    });
    for (const RString &name : names)
      if (GameVariable *variable = scope->FindHere(name)) variable->_value = GameValue(CreateNil(GameObjectData));
  }
}
} // namespace

namespace ModelCommands
{
GameValue SetActive(GameState *, const GameValue &left, const GameValue &right)
{
  return GameValue(LodOf(left).Object().SetActive(IndexOf(right)));
}

GameValue SetActiveSpecial(GameState *, const GameValue &left, const GameValue &right)
{
  LODObject &object = LodOf(left).Object();
  // A negative index means no level has exactly this resolution; the test before SetActive then
  // gives false and leaves the active level alone.
  int32_t index = object.FindLevelExact(right.GetScalar());
  return GameValue(index >= 0 && object.SetActive(index));
}

GameValue SetResolution(GameState *, const GameValue &left, const GameValue &right)
{
  LODObjectRef &holder = LodOf(left).Holder();
  // The change goes through the holder, not Object(), because the level may move to another index
  // and its serial must move with it. A model without levels is left as it is, and the answer is
  // still true.
  if (holder.Object().NLevels() > 0) holder.ChangeResolution(holder.Object().ActiveIndex(), right.GetScalar());
  return GameValue(true);
}

GameValue GetObjectAt(GameState *, const GameValue &left, const GameValue &right)
{
  GdLODObject &lod = LodOf(left);
  int32_t index = IndexOf(right);
  // A wrong index gives an empty value and no error here, whereas GetResolution sets one.
  if (!InLevels(lod.Object(), index)) return GameValue();
  return NewLevelValue(&lod.Holder(), index);
}

GameValue DeleteLevel(GameState *state, const GameValue &left, const GameValue &right)
{
  LODObjectRef &holder = LodOf(left).Holder();
  int32_t index = IndexOf(right);
  // This must precede the LevelLink below: outside the levels SerialAt gives 0, and a link with
  // serial 0 would match other links of this holder that name no level.
  if (!InLevels(holder.Object(), index)) return GameValue(false);
  // The locals go first, also for the only level, which the model keeps: a script that
  // deletes a level never finds it again through a local, whichever way it went.
  ClearLocalsNaming(state, LevelLink(&holder, index));
  // The link above had to be made before this call. After deleting index 1 of three levels, index
  // 1 is the former level 2. The result is not passed on, so true only says that the index was
  // valid.
  holder.DeleteLevel(index);
  return GameValue(true);
}

GameValue FindLevel(GameState *, const GameValue &left, const GameValue &right)
{
  int32_t index = LodOf(left).Object().FindLevel(right.GetScalar());
  // 0 is a real index, so a missing level is reported as an empty value.
  return index < 0 ? GameValue() : GameValue(float(index));
}

GameValue GetResolution(GameState *state, const GameValue &left, const GameValue &right)
{
  const LODObject &object = LodOf(left).Object();
  int32_t index = IndexOf(right);
  if (!InLevels(object, index))
  {
    state->SetError(EvalForeign, "index is out of range");
    return GameValue();
  }
  return GameValue(object.Resolution(index));
}

GameValue FindLevelSpecial(GameState *, const GameValue &left, const GameValue &right)
{
  int32_t index = LodOf(left).Object().FindLevelExact(right.GetScalar());
  return index < 0 ? GameValue() : GameValue(float(index));
}

GameValue AssignLODObject(GameState *, const GameValue &left, const GameValue &right)
{
  // The old levels are replaced under new serials, so level values taken from the left model
  // earlier find their level gone. Assigning a model to itself changes nothing.
  LodOf(left).Holder().Assign(LodOf(right).Object());
  return left;
}

GameValue As(GameState *, const GameValue &left, const GameValue &right)
{
  GdLODObject &lod = LodOf(left);
  // Windows takes either slash between the levels of a path.
  std::string name = right.GetString().Data();
  // The replacement works on a std::string copy, so the script's own string keeps its slashes.
  for (char &c : name)
    if (c == '/') c = '\\';
  // The new value is given the same holder, not a copy as in CopyLODObject, so a change made
  // through either value shows in both.
  return NewLODObjectValue(&lod.Holder(), Pathname(name.c_str(), lod.FileName()));
}

GameValue Merge(GameState *state, const GameValue &left, const GameValue &right)
{
  const GameArrayType &array = right.GetArray();
  // The size is tested first so that array[0] exists when its type is read. The elements are the
  // other model, the create-missing flag, the name and the copy-nearest flag.
  if (array.Size() < 4 || array[0].GetType() != GameLODObject || array[0].IsNil())
  {
    state->TypeError(GameLODObject, array.Size() < 1 ? GameNothing : array[0].GetType(), "merge");
    return GameValue();
  }
  // A model merged into itself merges a copy of what it was.
  Ref<LODObjectRef> other = &LodOf(array[0]).Holder();
  // Holders are compared, not values, so two values sharing one model, as after As, also count as
  // the same. The Ref releases the copy when the command ends.
  if (other.GetRef() == &LodOf(left).Holder()) other = LODObjectRef::CopyOf(other->Object());
  RString name = TextOf(array[2]);
  LodOf(left).Holder().Merge(other->Object(), array[1].GetBool(), name, array[3].GetBool());
  return left;
}

GameValue CopyLODObject(GameState *, const GameValue &argument)
{
  return NewLODObjectValue(LODObjectRef::CopyOf(LodOf(argument).Object()));
}

GameValue ActiveLevel(GameState *, const GameValue &argument)
{
  return GameValue(float(LodOf(argument).Object().ActiveIndex()));
}

GameValue ActiveResolution(GameState *, const GameValue &argument)
{
  const LODObject &object = LodOf(argument).Object();
  // Without levels there is no active one to read, so the answer is 0, which is also a resolution
  // that a real level can have.
  return GameValue(object.NLevels() > 0 ? object.Resolution(object.ActiveIndex()) : 0.0f);
}

GameValue OnProgressEvent(GameState *, const GameValue &) { return GameValue(); }

GameValue GetObjects(GameState *state, const GameValue &argument)
{
  LODObjectRef &holder = LodOf(argument).Holder();
  GameValue result = NewArray(state);
  GameArrayType &array = result.GetArray();
  array.Realloc(holder.Object().NLevels());
  // Each element names its level by serial, so it still finds that level after others are added,
  // deleted or moved, though its index may differ by then.
  for (int32_t i = 0; i < holder.Object().NLevels(); ++i) array.Add(NewLevelValue(&holder, i));
  return result;
}

GameValue GetResolutions(GameState *state, const GameValue &argument)
{
  const LODObject &object = LodOf(argument).Object();
  GameValue result = NewArray(state);
  GameArrayType &array = result.GetArray();
  array.Realloc(object.NLevels());
  for (int32_t i = 0; i < object.NLevels(); ++i) array.Add(GameValue(object.Resolution(i)));
  return result;
}

GameValue GetActiveObject(GameState *, const GameValue &argument)
{
  LODObjectRef &holder = LodOf(argument).Holder();
  if (holder.Object().NLevels() == 0) return GameValue();
  return NewLevelValue(&holder, holder.Object().ActiveIndex());
}

GameValue AddLevel(GameState *state, const GameValue &argument)
{
  LODObjectRef &holder = LodOf(argument).Holder();
  LODObject &object = holder.Object();
  float resolution = 0;
  if (object.NLevels() > 0)
  {
    // The new level goes one percent above the last one: 100 gives 101. A last level at 0 gives 0
    // again, so two levels can share that resolution.
    float highest = object.Resolution(object.NLevels() - 1);
    resolution = highest + highest / 100;
  }
  int32_t index = holder.AddLevel(resolution);
  if (index < 0)
  {
    state->SetError(EvalForeign, "The model has the most levels it can have");
    return GameValue();
  }
  // The index returned by the holder is used, not the last one, and only after the check above,
  // since -1 names no level.
  object.SetActive(index);
  return NewLevelValue(&holder, index);
}

GameValue CountLevels(GameState *, const GameValue &argument)
{
  return GameValue(float(LodOf(argument).Object().NLevels()));
}

GameValue NameOf(GameState *, const GameValue &argument) { return GameValue(RString(LodOf(argument).FileName())); }

GameValue NewLODObject(GameState *) { return GameValue(new GdLODObject); }
} // namespace ModelCommands
