// The object-tool commands (script/ObjectTools/): levels from proxies and part files, proxy
// groups, recentred proxy models, material changes, XRef and part instance files,
// breakable and unbreakable houses, shadow levels and polygon clean-up. Operands are read from their arrays element by element: an element of
// another type than the one asked for reads as empty, 0 or false.
#include "geometry/polygon/retessellate.hpp"
#include "model/lodObject.hpp"
#include "script/Model/lodObjectRef.hpp"
#include "script/Model/modelHandlers.hpp"
#include "script/Model/modelValues.hpp"
#include "script/Model/scriptArgs.hpp"
#include "script/Model/selectionValue.hpp"
#include "script/ObjectTools/houses.hpp"
#include "script/ObjectTools/partAssembly.hpp"
#include "script/ObjectTools/partInstances.hpp"
#include "script/ObjectTools/polygonCleanup.hpp"
#include "script/ObjectTools/proxyGroups.hpp"
#include "script/ObjectTools/shadowLevel.hpp"
#include "script/ObjectTools/textureSet.hpp"
#include "script/ObjectTools/xrefInstances.hpp"

using namespace ModelScript;

namespace
{
// The type is tested first so that a number or an array becomes empty text and is not asked for a
// string.
RString StringElement(const GameValue &value) { return IsString(value) ? value.GetString() : RString(); }

// A value that is no array gives an empty list. Elements of another type keep their place as empty
// texts, so ["a", 5, "b"] becomes "a", "", "b" and positions still match the script's array.
AutoArray<RString> NameList(const GameValue &value)
{
  AutoArray<RString> names;
  if (value.GetType() != GameArray) return names;
  for (const GameValue &element : value.GetArray()) names.Add(StringElement(element));
  return names;
}

GameValue TextArray(const AutoArray<RString> &texts)
{
  GameArrayType out;
  for (const RString &text : texts) out.Add(GameValue(text.Data()));
  return GameValue(out);
}
} // namespace

namespace ModelCommands
{
GameValue CreateLODObject(GameState *state, const GameValue &left, const GameValue &right)
{
  // LevelOf has already set the error when it returns null, so the commands here just return
  // nothing. The level is checked before the arguments, so a level that is gone is reported even
  // when the array is too short.
  ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  const GameArrayType &arguments = right.GetArray();
  if (arguments.Size() < 2) return GameValue(0.0f);
  // The two optional flags have opposite defaults: [folder, names] recentres and does not name the
  // parts, while [folder, names, false, true] does the reverse.
  bool recentre = arguments.Size() <= 2 || arguments[2].GetBool();
  bool nameParts = arguments.Size() > 3 && arguments[3].GetBool();
  // Nothing owns the stack until the last line wraps it in a holder, so a return added in between
  // would have to delete it. The frame passed to the builder is not read afterwards.
  LODObject *stack = new LODObject(0);
  Matrix4P frame;
  RString folder = StringElement(arguments[0]);
  CreateLODObjectFromProxies(*level, *stack, NameList(arguments[1]), frame, folder, recentre, nameParts);
  return NewLODObjectValue(new LODObjectRef(stack, true));
}

GameValue CreateProxyGroupsOf(GameState *state, const GameValue &left, const GameValue &right)
{
  ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  const GameArrayType &arguments = right.GetArray();
  // Too few arguments give the number 0, the same type as the count returned on the normal path.
  if (arguments.Size() < 3) return GameValue(0.0f);
  int32_t first = TruncatedCount(arguments[1].GetScalar()), wrap = TruncatedCount(arguments[2].GetScalar());
  return GameValue(float(CreateProxyGroups(*level, StringElement(arguments[0]), first, wrap)));
}

GameValue CreateProxiesFromGroupsOf(GameState *state, const GameValue &left, const GameValue &right)
{
  ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  const GameArrayType &arguments = right.GetArray();
  // The result stays an array even when arguments are lacking, so a script can walk it without
  // testing its type.
  if (arguments.Size() < 2) return GameValue(GameArrayType());
  return TextArray(CreateProxiesFromGroups(*level, StringElement(arguments[0]), StringElement(arguments[1])));
}

GameValue MaterialChanges(GameState *state, const GameValue &left, const GameValue &right)
{
  ObjectData *level = LevelOf(state, left);
  // The right operand is looked up only when the left one exists, so at most one error is set. A
  // missing left level also leaves reference null, and the single test below covers both.
  ObjectData *reference = level ? LevelOf(state, right) : nullptr;
  if (!reference) return GameValue();
  TexturePairs from, to;
  CollectMaterialChanges(*level, from, to, *reference);
  GameArrayType out;
  // The two lists are read in step: entry i of one belongs to entry i of the other, so to must be
  // at least as long as from. Each change becomes four texts: from texture, from material, to
  // texture, to material.
  for (int32_t i = 0; i < from.Size(); ++i)
  {
    GameArrayType change;
    for (const RString *text : {&from[i].texture, &from[i].material, &to[i].texture, &to[i].material})
      change.Add(GameValue(text->Data()));
    out.Add(GameValue(change));
  }
  return GameValue(out);
}

GameValue InstParamFile(GameState *state, const GameValue &left, const GameValue &right)
{
  ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  const GameArrayType &arguments = right.GetArray();
  if (arguments.Size() <= 3) return GameValue(false);
  // LevelOf casts its operand without checking the type, so the type must be tested before the
  // call. An element of another type gives false without an error, while a level that no longer
  // exists gives nothing and sets one.
  if (arguments[1].GetType() != GameObjectData) return GameValue(false);
  ObjectData *reference = LevelOf(state, arguments[1]);
  if (!reference) return GameValue();
  return GameValue(WriteXRefInstances(StringElement(arguments[0]), *level, *reference, NameList(arguments[2]),
                                      StringElement(arguments[3])));
}

GameValue CenterProxiesOf(GameState *state, const GameValue &left, const GameValue &right)
{
  ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  const GameArrayType &arguments = right.GetArray();
  // Two elements are needed, the list of names and one text; a shorter array gives false and
  // leaves the level untouched.
  if (arguments.Size() <= 1) return GameValue(false);
  return GameValue(CenterProxies(*level, NameList(arguments[0]), StringElement(arguments[1])));
}

GameValue BreakableHouse(GameState *state, const GameValue &left, const GameValue &right)
{
  ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  const GameArrayType &arguments = right.GetArray();
  if (arguments.Size() < 3) return GameValue(GameArrayType());
  // The builder fills this list, and its texts become the command's result in the same order.
  AutoArray<RString> written;
  BuildBreakableHouse(*level, written, StringElement(arguments[0]), StringElement(arguments[1]),
                      StringElement(arguments[2]));
  return TextArray(written);
}

GameValue ShadowLod(GameState *state, const GameValue &left, const GameValue &right)
{
  ObjectData *level = LevelOf(state, left);
  // The error is set only when the level exists and the weld refuses it, so the message LevelOf
  // left for a missing level is not overwritten. The command returns nothing either way; a script
  // can tell failure only by the error.
  if (level && !WeldShadowLevel(*level, right.GetBool())) state->SetError(EvalForeign, ObjectData::FaceGraphRefused);
  return GameValue();
}

GameValue SelectDoublePolyWithTexture(GameState *state, const GameValue &left, const GameValue &right)
{
  SelectionRef *selection = SelectionOf(state, left);
  // A selection without an owner is passed over with no error from this line; the face graph error
  // is kept for a search that was really refused.
  if (selection && selection->GetOwner() && !SelectDoublePolygons(*selection, right.GetString()))
    state->SetError(EvalForeign, ObjectData::FaceGraphRefused);
  return GameValue();
}

GameValue GetProxies(GameState *state, const GameValue &argument)
{
  SelectionRef *selection = SelectionOf(state, argument);
  // The owner is dereferenced below, so it must be tested here; a selection without one gives
  // nothing, not an empty array.
  if (!selection || !selection->GetOwner()) return GameValue();
  return TextArray(GetProxiesInSelection(*selection->GetOwner(), *selection));
}

GameValue CleanDoublePoly(GameState *state, const GameValue &argument)
{
  ObjectData *level = LevelOf(state, argument);
  if (!level) return GameValue();
  // The script can tell three outcomes apart: nothing when the level is gone, false with an error
  // when the face graph is refused, and true when the work was done.
  if (!CleanDoublePolygons(*level))
  {
    state->SetError(EvalForeign, ObjectData::FaceGraphRefused);
    return GameValue(false);
  }
  return GameValue(true);
}

GameValue SelectDoublePoly(GameState *state, const GameValue &argument)
{
  SelectionRef *selection = SelectionOf(state, argument);
  if (!selection || !selection->GetOwner()) return GameValue();
  // This is the same search as in SelectDoublePolyWithTexture, with null where that command passes
  // its texture text. Unlike that command, this one also reports the outcome as true or false.
  if (!SelectDoublePolygons(*selection, nullptr))
  {
    state->SetError(EvalForeign, ObjectData::FaceGraphRefused);
    return GameValue(false);
  }
  return GameValue(true);
}

GameValue SimplifyPoly(GameState *state, const GameValue &argument)
{
  ObjectData *level = LevelOf(state, argument);
  if (!level) return GameValue();
  // A refusal is reported both as an error and as false, as in CleanDoublePoly.
  if (!SimplifyPolygons(*level))
  {
    state->SetError(EvalForeign, ObjectData::FaceGraphRefused);
    return GameValue(false);
  }
  return GameValue(true);
}

GameValue UVInto01Of(GameState *state, const GameValue &argument)
{
  ObjectData *level = LevelOf(state, argument);
  if (!level) return GameValue();
  // This step reports no outcome, so true means only that the level existed, not that any
  // coordinate changed.
  UVInto01(*level);
  return GameValue(true);
}

GameValue InstPartParamFile(GameState *state, const GameValue &argument)
{
  // This command works from three texts alone and has no level operand, so there is no level check
  // before the arguments.
  const GameArrayType &arguments = argument.GetArray();
  if (arguments.Size() <= 2) return GameValue(false);
  std::string refused;
  bool written =
      WritePartInstances(StringElement(arguments[0]), StringElement(arguments[1]), StringElement(arguments[2]), &refused);
  // The reason is tested apart from the result: a false result that comes without a reason returns
  // false and sets no error.
  if (!refused.empty()) state->SetError(EvalForeign, refused.c_str());
  return GameValue(written);
}

GameValue UVFromPoly(GameState *state, const GameValue &argument)
{
  ObjectData *level = LevelOf(state, argument);
  if (!level) return GameValue();
  UVFromPolygons(*level);
  return GameValue(true);
}

GameValue UnbreakableHouse(GameState *, const GameValue &argument)
{
  const GameArrayType &arguments = argument.GetArray();
  // With fewer than two texts the result is nothing, not an empty LOD object, and no stack has
  // been allocated yet.
  if (arguments.Size() <= 1) return GameValue();
  // As in CreateLODObject, the stack has no owner until the holder is made on the last line.
  LODObject *stack = new LODObject(0);
  BuildUnbreakableHouse(*stack, StringElement(arguments[0]), StringElement(arguments[1]));
  return NewLODObjectValue(new LODObjectRef(stack, true));
}
} // namespace ModelCommands
