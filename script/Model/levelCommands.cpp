// The commands of mesh level values: named properties, points and their mass and flags,
// sharp edges, whole levels, proxies and UV sets. Every command finds its level first and
// answers nil after error FOREIGN when the level is gone.
#include "model/lodObject.hpp"
#include "script/Model/modelHandlers.hpp"
#include "script/Model/modelValues.hpp"
#include "script/Model/scriptArgs.hpp"

#include <cstdio>

using namespace ModelScript;

namespace
{
// Carries out script commands on a mesh level by resolving the level value to its ObjectData,
// checking the argument's shape and indexes, and then reading or changing the level in place. Many
// changing commands answer the left value so that calls can be chained, while others answer true,
// false or a new index. Small helpers share the range tests, the pairing of edge indexes and the
// reading of flag arguments. Commands that produce a separate level build it under a new LOD
// object holder and answer a value for its level 0.
bool InPoints(const ObjectData &level, int32_t index) { return index >= 0 && index < level.NPoints(); }

// Shared by the point and face commands that report a bad index; others test the range and answer
// nil or false without an error.
void IndexOutOfRange(GameState *state) { state->SetError(EvalForeign, "Index out of range"); }

// Whether the index names a point; false after error FOREIGN when it does not.
bool IsPointIndex(GameState *state, const ObjectData &level, int32_t index)
{
  // InPoints is the silent test; this one is for commands where a bad index is an error to the
  // script.
  if (InPoints(level, index)) return true;
  IndexOutOfRange(state);
  return false;
}

// The pairs of point indexes of a sharp-edge argument; an odd last element is left out.
template <class Action>
void ForEachPair(const GameArrayType &array, Action &&action)
{
  // The bound i + 1 keeps the second read inside the array: five elements give the pairs (0, 1)
  // and (2, 3), and an empty array gives none.
  for (int32_t i = 0; i + 1 < array.Size(); i += 2) action(IndexOf(array[i]), IndexOf(array[i + 1]));
}

// A position argument [x, y, z] of exactly three numbers.
bool IsPosition(const GameValue &value)
{
  // The proxy commands rely on this test and do not look at the result of ReadVector afterwards.
  if (!IsArray(value) || value.GetArray().Size() != 3) return false;
  for (const GameValue &element : value.GetArray())
    if (!IsScalar(element)) return false;
  return true;
}
} // namespace

namespace ModelCommands
{
// Named properties.

GameValue SetProperty(GameState *state, const GameValue &left, const GameValue &right)
{
  ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  const GameArrayType &array = right.GetArray();
  // Too short an array answers false, not nil, so a script can tell it from a level that is gone.
  if (array.Size() < 2) return GameValue(false);
  RString name = TextOf(array[0]);
  // A nil value is the request to delete; the answer is true whether or not the property was
  // there.
  if (array[1].IsNil())
  {
    level->DeleteNamedProp(name);
    return GameValue(true);
  }
  return GameValue(level->SetNamedProp(name, TextOf(array[1])));
}

GameValue GetProperty(GameState *state, const GameValue &left, const GameValue &right)
{
  const ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  const char *value = level->GetNamedProp(right.GetString());
  // A missing property answers nil, which keeps it apart from a property whose value is an empty
  // text.
  return value ? GameValue(value) : GameValue();
}

GameValue Properties(GameState *state, const GameValue &argument)
{
  const ObjectData *level = LevelOf(state, argument);
  if (!level) return GameValue();
  GameValue result = NewArray(state);
  GameArrayType &array = result.GetArray();
  // Walks the whole range of property slots, because unused ones can lie between used ones; a null
  // name marks such a slot. The result is flat: name, value, name, value.
  for (int32_t i = 0; i < ObjectData::MaxNamedProp; ++i)
  {
    const char *name = level->GetNamedPropName(i);
    if (!name) continue;
    array.Add(GameValue(name));
    array.Add(GameValue(level->GetNamedPropValue(i)));
  }
  return result;
}

// Points.

GameValue SetPoint(GameState *state, const GameValue &left, const GameValue &right)
{
  ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  const GameArrayType &array = right.GetArray();
  Vector3P position;
  // The size test comes first, so both elements exist when they are read; ReadVector also fills
  // the position used below.
  if (array.Size() != 2 || !IsScalar(array[0]) || !ReadVector(array[1], position))
  {
    state->TypeError(GameArray, right.GetType(), "setPoint");
    return GameValue(false);
  }
  int32_t index = IndexOf(array[0]);
  // A well-formed argument with a bad index answers false without an error, unlike the mass and
  // flag commands.
  if (!InPoints(*level, index)) return GameValue(false);
  level->Point(index).SetPosition(position);
  return GameValue(true);
}

GameValue GetPoint(GameState *state, const GameValue &left, const GameValue &right)
{
  const ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  int32_t index = IndexOf(right);
  if (!InPoints(*level, index)) return GameValue();
  return VectorValue(state, level->Point(index).Position());
}

GameValue AddPoint(GameState *state, const GameValue &left, const GameValue &right)
{
  ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  Vector3P position;
  // The position is read before a point is reserved, so a refused argument adds no point to the
  // level.
  if (!ReadVector(right, position))
  {
    state->TypeError(GameArray, right.GetType(), "addPoint");
    return GameValue();
  }
  int32_t index = level->ReservePoints(1);
  // ReservePoints gives the index of the new point; the same number is the script's answer and can
  // be used with setPoint.
  level->Point(index).SetPosition(position);
  return GameValue(float(index));
}

GameValue CountPoints(GameState *state, const GameValue &argument)
{
  const ObjectData *level = LevelOf(state, argument);
  return level ? GameValue(float(level->NPoints())) : GameValue();
}

GameValue CountFaces(GameState *state, const GameValue &argument)
{
  const ObjectData *level = LevelOf(state, argument);
  return level ? GameValue(float(level->NFaces())) : GameValue();
}

GameValue CountAnimations(GameState *state, const GameValue &argument)
{
  const ObjectData *level = LevelOf(state, argument);
  return level ? GameValue(float(level->NAnimations())) : GameValue();
}

GameValue GetPointMass(GameState *state, const GameValue &left, const GameValue &right)
{
  const ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  int32_t index = IndexOf(right);
  if (!IsPointIndex(state, *level, index)) return GameValue();
  // The mass array can be shorter than the point list; a point past its end has mass 0. With 8
  // points and 5 masses, point 6 reads 0.
  return GameValue(index < level->Mass().Size() ? level->Mass()[index] : 0.0f);
}

GameValue SetPointMass(GameState *state, const GameValue &left, const GameValue &right)
{
  ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  const GameArrayType &array = right.GetArray();
  if (!IsScalar(ElementOf(array, 0)) || !IsScalar(ElementOf(array, 1)))
  {
    // Reports the type of the first element that is not a number: for ["a", 5] that is element 0,
    // for [2, "b"] element 1.
    state->TypeError(GameScalar, ElementOf(array, IsScalar(ElementOf(array, 0)) ? 1 : 0).GetType(), "setPointMass");
    return GameValue();
  }
  int32_t index = IndexOf(array[0]);
  if (!IsPointIndex(state, *level, index)) return GameValue();
  // A level may keep fewer masses than points: they grow to the points first.
  level->Mass().Validate();
  // The index was checked against the points, so it fits the mass array only after Validate has
  // grown it.
  level->Mass()[index] = array[1].GetScalar();
  return left;
}

GameValue MassCenterOf(GameState *state, const GameValue &argument)
{
  const ObjectData *level = LevelOf(state, argument);
  if (!level) return GameValue();
  Vector3P centre;
  level->GetMassCentre(centre, false);
  return VectorValue(state, centre);
}

// Point and face flags as words.

namespace
{
// The point of a [point, selector] argument, or of [point, selector, value] with a value;
// null after error TYPE for another shape, or FOREIGN for a point outside the level.
PointRecord *FlagsPoint(GameState *state, const GameValue &left, const GameValue &right, bool withValue,
                        const char *command)
{
  ObjectData *level = LevelOf(state, left);
  if (!level) return nullptr;
  const GameArrayType &array = right.GetArray();
  // The size is settled first, so element 2 is read only when withValue asks for three elements.
  // The selector, element 1, is not tested here but by the callers through ReadSelector.
  if (array.Size() != (withValue ? 3 : 2) || !IsScalar(array[0]) || (withValue && !IsScalar(array[2])))
  {
    state->TypeError(GameArray, right.GetType(), command);
    return nullptr;
  }
  int32_t index = IndexOf(array[0]);
  if (!IsPointIndex(state, *level, index)) return nullptr;
  // Points into the level's own point storage; callers use it at once, before anything adds or
  // removes points.
  return &level->Point(index);
}
} // namespace

GameValue SetPointFlags(GameState *state, const GameValue &left, const GameValue &right)
{
  PointRecord *point = FlagsPoint(state, left, right, true, "setPointFlags");
  if (!point) return GameValue();
  const GameArrayType &array = right.GetArray();
  FlagSelector selector = ReadSelector(state, array[1]);
  // Replaces the selected bits and keeps the rest: flags 0x01020304 with mask 0xFF and a placed
  // value of 0x10 become 0x01020310.
  point->flags = (point->flags & ~selector.mask) | selector.Place(array[2].GetScalar());
  return left;
}

GameValue GetPointFlags(GameState *state, const GameValue &left, const GameValue &right)
{
  const PointRecord *point = FlagsPoint(state, left, right, false, "getPointFlags");
  if (!point) return GameValue();
  FlagSelector selector = ReadSelector(state, right.GetArray()[1]);
  // The answer is a float, exact for whole numbers up to 16777216; GetPointFlagsStr gives the full
  // 32-bit word as text instead.
  return GameValue(float(selector.Read(point->flags)));
}

namespace
{
GameValue HexWord(uint32_t word)
{
  char text[16];
  // Always eight digits with leading zeros, so 0x1F gives "0000001F"; with the terminator that
  // takes 9 of the 16 characters.
  std::snprintf(text, sizeof text, "%08X", unsigned(word));
  return GameValue(text);
}
} // namespace

GameValue GetPointFlagsStr(GameState *state, const GameValue &left, const GameValue &right)
{
  const ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  int32_t index = IndexOf(right);
  if (!IsPointIndex(state, *level, index)) return GameValue();
  return HexWord(level->Point(index).flags);
}

GameValue GetFaceFlagsStr(GameState *state, const GameValue &left, const GameValue &right)
{
  const ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  int32_t index = IndexOf(right);
  // Faces need their own range test, since IsPointIndex compares with the number of points.
  if (index < 0 || index >= level->NFaces())
  {
    IndexOutOfRange(state);
    return GameValue();
  }
  return HexWord(level->Face(index).flags);
}

// Sharp edges.

GameValue SharpEdges(GameState *state, const GameValue &left, const GameValue &right)
{
  ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  // An edge names two points of the level: the level's renumbering and its file form rely
  // on it, so a pair naming a point the level does not have is left out.
  ForEachPair(right.GetArray(), [&](int32_t a, int32_t b) {
    if (InPoints(*level, a) && InPoints(*level, b)) level->AddSharpEdge(a, b);
  });
  return left;
}

GameValue SmoothEdges(GameState *state, const GameValue &left, const GameValue &right)
{
  ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  ForEachPair(right.GetArray(), [&](int32_t a, int32_t b) { level->RemoveSharpEdgeAB(a, b); });
  return left;
}

GameValue TestSharpEdges(GameState *state, const GameValue &left, const GameValue &right)
{
  const ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  int32_t sharp = 0, smooth = 0;
  // The conditional picks which counter to increase: a found edge has an index of 0 or more and
  // counts as sharp, anything else as smooth.
  ForEachPair(right.GetArray(), [&](int32_t a, int32_t b) { ++(level->FindSharpEdge(a, b) >= 0 ? sharp : smooth); });
  // 1 means every pair is sharp, -1 every pair smooth, and 0 a mixture or no pairs at all. Two
  // sharp pairs and one smooth pair give 0.
  float answer = sharp > 0 && smooth == 0 ? 1.0f : smooth > 0 && sharp == 0 ? -1.0f : 0.0f;
  return GameValue(answer);
}

// Whole levels.

GameValue AssignLevel(GameState *state, const GameValue &left, const GameValue &right)
{
  ObjectData *target = LevelOf(state, left);
  if (!target) return GameValue();
  // Both levels are resolved before anything is written, so a missing source leaves the target as
  // it was.
  const ObjectData *source = LevelOf(state, right);
  if (!source) return GameValue();
  // Clears the target's named selections and properties, then copies everything.
  if (target != source) *target = *source;
  return left;
}

namespace
{
GameValue MergeLevels(GameState *state, const GameValue &left, const GameValue &other, const char *name)
{
  ObjectData *target = LevelOf(state, left);
  if (!target) return GameValue();
  const ObjectData *source = LevelOf(state, other);
  if (!source) return GameValue();
  // An empty name is passed as null, so mergeObject with an empty text acts like the form without
  // a name.
  target->Merge(*source, name && *name ? name : nullptr);
  return left;
}
} // namespace

GameValue MergeObject(GameState *state, const GameValue &left, const GameValue &right)
{
  return MergeLevels(state, left, right, nullptr);
}

GameValue MergeObjectNamed(GameState *state, const GameValue &left, const GameValue &right)
{
  const GameArrayType &array = right.GetArray();
  // The element's type and nil state are checked before MergeLevels treats it as a level value.
  if (array.Size() != 2 || array[0].GetType() != GameObjectData || array[0].IsNil() || !IsString(array[1]))
  {
    state->TypeError(GameArray, right.GetType(), "mergeObject");
    return GameValue();
  }
  // This local string keeps the characters alive while MergeLevels uses them through a plain
  // pointer.
  RString name = array[1].GetString();
  return MergeLevels(state, left, array[0], name);
}

GameValue CopyLevel(GameState *state, const GameValue &argument)
{
  const ObjectData *level = LevelOf(state, argument);
  if (!level) return GameValue();
  // A level value reaches its level through a holder, so the copy gets a holder of its own; later
  // changes to the copy do not touch the source level.
  Ref<LODObjectRef> holder = new LODObjectRef(new LODObject(1), true);
  *holder->Object().Level(0) = *level;
  return NewLevelValue(holder.GetRef(), 0);
}

GameValue OwnerOf(GameState *, const GameValue &argument)
{
  // Takes the holder straight from the value's link without looking the level up, so this command
  // sets no FOREIGN error for a missing level.
  return NewLODObjectValue(LevelValueOf(argument).Link().Holder());
}

// Proxies.

GameValue CreateProxy(GameState *state, const GameValue &left, const GameValue &right)
{
  ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  const GameArrayType &array = right.GetArray();
  // IsPosition is the last test, after the size has shown that element 1 exists; ReadVector below
  // can then count on three numbers.
  if (array.Size() != 2 || !IsString(array[0]) || !IsPosition(array[1]))
  {
    state->TypeError(GameArray, right.GetType(), "createProxy");
    return GameValue();
  }
  Vector3P position;
  ReadVector(array[1], position);
  level->CreateProxy(array[0].GetString(), &position);
  return left;
}

GameValue SelectionToProxy(GameState *state, const GameValue &left, const GameValue &right)
{
  ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  const GameArrayType &array = right.GetArray();
  if (array.Size() != 3 || !IsString(array[0]) || !IsString(array[1]) || !IsPosition(array[2]))
  {
    state->TypeError(GameArray, right.GetType(), "selectionToProxy");
    return GameValue();
  }
  RString name = array[0].GetString();
  Vector3P position;
  ReadVector(array[2], position);

  // The part is built from a full copy of the level first. The original is changed only after the
  // selection has been found, so an unknown name leaves it whole.
  Ref<LODObjectRef> part = new LODObjectRef;
  ObjectData &copy = *part->Object().Level(0);
  copy = *level;
  const NamedSelection *named = copy.GetNamedSelByName(name);
  if (!named)
  {
    state->SetError(EvalForeign, "Selection was not found");
    return GameValue();
  }
  // Works on a selection of its own, because cropping also alters the named selections stored in
  // the copy.
  Selection keep(*named);
  copy.CropSelection(&keep);
  // Moves the part so that the given position becomes its origin: with position [4, 2, 0], a point
  // at [5, 2, 0] goes to [1, 0, 0]. The proxy made below carries the position.
  for (int32_t i = 0; i < copy.NPoints(); ++i) copy.Point(i).SetPosition(copy.Point(i).Position() - position);

  // The name was found in the copy, which was taken from this level, so the lookup succeeds here
  // too. The selection is again copied before the deletion changes the stored one.
  Selection gone(*level->GetNamedSelByName(name));
  level->SelectionDelete(&gone);
  level->DeleteNamedSel(name);
  // Created after the deletion, so that removing the selected geometry cannot take the new proxy
  // with it.
  level->CreateProxy(array[1].GetString(), &position);
  return NewLevelValue(part.GetRef(), 0);
}

// UV sets.

GameValue IsUVSet(GameState *state, const GameValue &left, const GameValue &right)
{
  const ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  int32_t id = IndexOf(right);
  // The argument is a set's id, not its place in the list; negative ids answer false without a
  // lookup.
  return GameValue(id >= 0 && level->GetUVSet(id) != nullptr);
}

GameValue SetActiveUVSet(GameState *state, const GameValue &left, const GameValue &right)
{
  ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  int32_t id = IndexOf(right);
  // -1 is let through: it skips the search for an existing set and goes straight to AddUVSet.
  // Lower ids are refused.
  if (id < -1) return GameValue(false);
  if (id >= 0 && level->SetActiveUVSet(id)) return GameValue(true);
  UVSet *added = level->AddUVSet(id);
  // Activates the set by the id it was actually given, since a request of -1 names no id. If no
  // set was added, the answer is false.
  return GameValue(added && level->SetActiveUVSet(added->GetId()));
}

GameValue DeleteUVSet(GameState *state, const GameValue &left, const GameValue &right)
{
  ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  int32_t id = IndexOf(right);
  return GameValue(id >= 0 && level->DeleteUVSet(id));
}

GameValue ChangeIdOfActiveUVSet(GameState *state, const GameValue &left, const GameValue &right)
{
  ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  int32_t id = IndexOf(right);
  UVSet *active = level->GetActiveUVSet();
  // Refuses a negative id, a level without an active set, and an active set whose id is 0.
  if (id < 0 || !active || active->GetId() == 0) return GameValue(false);
  UVSet *other = level->GetUVSet(id);
  // If another set already has the id, the two swap, so no id occurs twice: with active set 2 and
  // a request for 5, set 5 becomes 2 and the active one 5. The other set must change first, while
  // the active set still holds its old id.
  if (other && other != active) other->SetId(active->GetId());
  active->SetId(id);
  return GameValue(true);
}

GameValue GetUVSetList(GameState *state, const GameValue &argument)
{
  const ObjectData *level = LevelOf(state, argument);
  if (!level) return GameValue();
  GameValue result = NewArray(state);
  GameArrayType &array = result.GetArray();
  array.Realloc(level->NUVSets());
  // GetUVSetAt goes by place while GetUVSet goes by id; with sets 0 and 3, places 0 and 1 give the
  // list [0, 3].
  for (int32_t i = 0; i < level->NUVSets(); ++i) array.Add(GameValue(float(level->GetUVSetAt(i)->GetId())));
  return result;
}

GameValue GetActiveUVSet(GameState *state, const GameValue &argument)
{
  const ObjectData *level = LevelOf(state, argument);
  if (!level) return GameValue();
  const UVSet *active = level->GetActiveUVSet();
  // Nil stands for no active set, as 0 is itself a possible id.
  return active ? GameValue(float(active->GetId())) : GameValue();
}
} // namespace ModelCommands
