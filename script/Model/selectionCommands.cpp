// The commands of the Selection table: making and naming selections, storing them in
// their level, single points and faces, lists of them, weights, set algebra between
// selections of one level, moving the selected points by a matrix, and proxies. Every
// command finds the selection's data and level first (error FOREIGN and nil when the
// value has no data or its level is gone) and, unless it says otherwise, brings the
// data to the level's point and face counts.
#include "model/faceT.hpp"
#include "model/objectData.hpp"
#include "model/weightFloat.hpp"
#include "script/Model/matrixValue.hpp"
#include "script/Model/modelHandlers.hpp"
#include "script/Model/modelValues.hpp"
#include "script/Model/scriptArgs.hpp"
#include "script/Model/selectionValue.hpp"

#include <cmath>
#include <cstring>

using namespace ModelScript;

namespace
{
// The names under which a level keeps its own three selections.
constexpr const char *CurrentName = "_current";
constexpr const char *HiddenName = "_hidden";
constexpr const char *LockedName = "_locked";

GameValue WeightValue(uint8_t weight) { return GameValue(WeightToFloat(weight)); }

// The level's own selection of a reserved name; null for any other name.
Selection *ReservedSelection(ObjectData &level, const char *name)
{
  // The comparison is exact and minds case: "_Current" is an ordinary name. The pointer returned
  // is the level's own object, so writing through it changes the level.
  if (std::strcmp(name, CurrentName) == 0) return level.GetSelection();
  if (std::strcmp(name, HiddenName) == 0) return level.GetHidden();
  if (std::strcmp(name, LockedName) == 0) return level.GetLocked();
  return nullptr;
}

// Stored selections belong to their level whatever level the data came from: cut or
// padded to its counts.
void Adopt(Selection &stored, const Selection &data, ObjectData &level)
{
  stored = data;
  // The assignment comes first and the owner after it, so the stored selection ends up owned by
  // this level whatever the data said. Validate takes no level as argument and must therefore run
  // last, once the owner is right.
  stored.SetOwner(&level);
  stored.Validate();
}

// What the four single-element commands do.
enum class One
{
  SelectPoint,
  UnselectPoint,
  SelectFace,
  UnselectFace
};

// Changes the shared data in place, so every value over the same data sees it. The weight matters
// for SelectPoint alone; the other modes ignore it. A bad index sets the error and changes
// nothing, but still answers the selection instead of nil.
GameValue ChangeOne(GameState *state, const GameValue &selection, const GameValue &indexValue, One mode,
                    uint8_t weight = 255)
{
  SelectionRef *sel = SelectionOf(state, selection);
  if (!sel) return GameValue();
  const ObjectData &level = *sel->GetOwner();
  int32_t index = IndexOf(indexValue);
  bool point = mode == One::SelectPoint || mode == One::UnselectPoint;
  int32_t count = point ? level.NPoints() : level.NFaces();
  // IndexOf turns NaN and huge numbers into INT32_MIN, so the test for a negative index refuses
  // them too. With 8 points, 7.4 rounds to 7 and passes, while 7.6 rounds to 8 and is refused.
  if (index < 0 || index >= count)
  {
    state->SetError(EvalForeign, "Index out of range");
    return selection;
  }
  switch (mode)
  {
  // The raw setters get an index already checked against the level's count, and SelectionOf has
  // just brought the arrays to that count. Keep both steps ahead of this switch.
  case One::SelectPoint: sel->SetWeightRaw(index, weight); break;
  case One::UnselectPoint: sel->SetWeightRaw(index, 0); break;
  case One::SelectFace: sel->SetFaceFlagRaw(index, 1); break;
  case One::UnselectFace: sel->SetFaceFlagRaw(index, 0); break;
  }
  return selection;
}

// The left selection of a set operation and the right one, which must mark the same
// level; the right one is read as it is, its missing entries counting as 0.
template <class Operation>
GameValue Combine(GameState *state, const GameValue &left, const GameValue &right, Operation operation)
{
  // The left data is brought to the level's counts because the operation writes into it and the
  // command answers it.
  SelectionRef *a = SelectionOf(state, left);
  if (!a) return GameValue();
  SelectionRef *b = SelectionOf(state, right, false);
  if (!b) return GameValue();
  // The links are compared before the operation runs, since point and face numbers of one level
  // mean nothing in another. On a mismatch neither selection has had a mark combined.
  if (!SelectionValueOf(left).Link().SameLevel(SelectionValueOf(right).Link()))
  {
    state->SetError(EvalForeign, "Selections of different levels");
    return GameValue();
  }
  operation(*a, *b);
  return left;
}

// Where a point of weight w != 0 moves: p + (w/255)(m p - p); a full weight moves it to
// m p exactly.
Vector3P MovedByWeight(uint8_t w, const Matrix4P &m, const Vector3P &p)
{
  // With p at (0, 0, 0) and m p at (10, 0, 0), weight 51 gives 51/255 = 0.2 and the point lands at
  // (2, 0, 0). Weight 255 skips the blend because p + (moved - p) can differ from moved by
  // rounding.
  Vector3P moved = m.TransformPoint(p);
  return w == 255 ? moved : p + (moved - p) * (float(w) / 255.0f);
}

// Marks each index of the list that the level has (count: its points or faces); other
// entries, huge or negative ones too, are passed over.
template <class Mark>
GameValue SelectList(GameState *state, const GameValue &left, const GameValue &right,
                     int32_t (ObjectData::*count)() const, Mark mark)
{
  SelectionRef *sel = SelectionOf(state, left);
  if (!sel) return GameValue();
  // The count is called through the member pointer, so one loop serves points and faces. It must
  // match what mark writes: NPoints with weights, NFaces with face flags.
  int32_t n = (sel->GetOwner()->*count)();
  for (const GameValue &element : right.GetArray())
  {
    int32_t index = IndexOf(element);
    // Unlike ChangeOne, a bad entry raises no error: in a level of 10 points, [0, 2, 99] marks 0
    // and 2. Marks already present stay, so the list adds to the selection.
    if (index >= 0 && index < n) mark(*sel, index);
  }
  return left;
}

// Tests each index from 0 to n - 1 through the member pointer, so the answer is in ascending order
// without duplicates, and an empty array when nothing is selected.
GameValue IndexList(GameState *state, int32_t n, bool (Selection::*selected)(int32_t) const, const Selection &sel)
{
  GameValue result = NewArray(state);
  GameArrayType &array = result.GetArray();
  for (int32_t i = 0; i < n; ++i)
    if ((sel.*selected)(i)) array.Add(GameValue(float(i)));
  return result;
}
} // namespace

namespace ModelCommands
{
// Making and naming.

GameValue NewSelection(GameState *state, const GameValue &argument)
{
  ObjectData *level = LevelOf(state, argument);
  if (!level) return GameValue();
  // The new value holds the data through its Ref, so nothing here deletes it. The link is taken
  // from the level value, which lets later commands notice when the level is gone.
  return NewSelectionValue(new SelectionRef(level), LevelValueOf(argument).Link());
}

GameValue CopySelection(GameState *state, const GameValue &argument)
{
  SelectionRef *sel = SelectionOf(state, argument);
  if (!sel) return GameValue();
  // The cast picks the constructor that takes a plain Selection, as LoadSelection does. The copy
  // has its own data, so changes to it do not reach the argument, and it starts without a name.
  return NewSelectionValue(new SelectionRef(static_cast<const Selection &>(*sel)), SelectionValueOf(argument).Link());
}

GameValue SelectionAs(GameState *state, const GameValue &left, const GameValue &right)
{
  SelectionRef *sel = SelectionOf(state, left, false);
  if (!sel) return GameValue();
  // The same data goes into the new value; only the name differs. Selecting a point through either
  // value shows in both. No arrays are read here, so they are not brought to the level's counts.
  return NewSelectionValue(sel, SelectionValueOf(left).Link(), right.GetString());
}

GameValue SelectionNameOf(GameState *, const GameValue &argument)
{
  // The name lives in the value and not in the shared data, so it can be read even after the level
  // is gone.
  return GameValue(SelectionValueOf(argument).Name());
}

GameValue SelectionOwnerOf(GameState *state, const GameValue &argument)
{
  // Called for its check alone: it sets the error when there is no data or no level. The answer is
  // then built from the link.
  if (!SelectionOf(state, argument, false)) return GameValue();
  return GameValue(new GdObjectData(SelectionValueOf(argument).Link()));
}

// Storing in the level.

GameValue SaveSelection(GameState *state, const GameValue &left, const GameValue &right)
{
  ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  SelectionRef *sel = SelectionOf(state, right);
  if (!sel) return GameValue();
  // The level on the left may differ from the one the selection marks. The data is first fitted to
  // its own level by SelectionOf, and the stored copy is fitted to the target level below.
  const RString &name = SelectionValueOf(right).Name();
  if (name.IsEmpty())
  {
    state->SetError(EvalForeign, "Unnamed selection cannot be saved");
    return GameValue();
  }
  // Reserved names go to the level's own three selections and never reach SaveNamedSel.
  // LoadSelection uses the same order, so a selection saved as "_hidden" is read back from the
  // same place.
  if (Selection *reserved = ReservedSelection(*level, name))
    Adopt(*reserved, *sel, *level);
  else
  {
    level->SaveNamedSel(name, sel);
    // The stored selection is looked up again by name so that owner and counts are set on the
    // level's object, not on the script's data. The lookup can give null, in which case there is
    // nothing to fit.
    if (NamedSelection *named = level->GetNamedSelByName(name))
    {
      named->SetOwner(level);
      named->Validate();
    }
  }
  return right;
}

GameValue LoadSelection(GameState *state, const GameValue &left, const GameValue &right)
{
  ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  RString name = right.GetString();
  const Selection *source = ReservedSelection(*level, name);
  if (!source) source = level->GetNamedSelByName(name);
  // An unknown name answers nil without setting an error, so a script can test for it.
  if (!source) return GameValue();
  // A copy is handed out, so edits reach the level only when the selection is saved again. The
  // value made below carries no name, and SaveSelection refuses it until SelectionAs has given it
  // one.
  SelectionRef *copy = new SelectionRef(*source);
  copy->SetOwner(level);
  copy->Validate();
  return NewSelectionValue(copy, LevelValueOf(left).Link());
}

GameValue CheckSelectionName(GameState *state, const GameValue &left, const GameValue &right)
{
  const ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  return GameValue(level->FindNamedSel(right.GetString()) >= 0);
}

GameValue DeleteSelection(GameState *state, const GameValue &left, const GameValue &right)
{
  ObjectData *level = LevelOf(state, left);
  if (!level) return GameValue();
  return GameValue(level->DeleteNamedSel(right.GetString()));
}

GameValue GetSelections(GameState *state, const GameValue &argument)
{
  const ObjectData *level = LevelOf(state, argument);
  if (!level) return GameValue();
  GameValue result = NewArray(state);
  GameArrayType &array = result.GetArray();
  // Every slot is visited and those without a name are passed over, so a position in the answer is
  // not a slot number. The three reserved selections are not asked for here.
  for (int32_t i = 0; i < ObjectData::MaxNamedSel; ++i)
    if (const char *name = level->NamedSelName(i)) array.Add(GameValue(name));
  return result;
}

// Queries.

GameValue IsFaceSelected(GameState *state, const GameValue &left, const GameValue &right)
{
  SelectionRef *sel = SelectionOf(state, left);
  if (!sel) return GameValue();
  int32_t index = IndexOf(right);
  if (index < 0 || index >= sel->GetOwner()->NFaces())
  {
    state->SetError(EvalForeign, "Face index out of range");
    return GameValue();
  }
  return GameValue(sel->FaceSelected(index));
}

namespace
{
// The point's weight; -1 after error FOREIGN for an index that names no point.
int32_t PointWeightAt(GameState *state, const Selection &sel, const GameValue &indexValue)
{
  int32_t index = IndexOf(indexValue);
  if (index < 0 || index >= sel.GetOwner()->NPoints())
  {
    state->SetError(EvalForeign, "Point index out of range");
    // -1 can stand for failure because a weight is never negative. Callers must test for it before
    // they use the number, and answer nil since the error is already set.
    return -1;
  }
  return sel.PointWeight(index);
}
} // namespace

GameValue IsPointSelected(GameState *state, const GameValue &left, const GameValue &right)
{
  SelectionRef *sel = SelectionOf(state, left);
  if (!sel) return GameValue();
  int32_t weight = PointWeightAt(state, *sel, right);
  // Any weight above 0 counts as selected, even 1 of 255.
  return weight < 0 ? GameValue() : GameValue(weight != 0);
}

GameValue PointWeight(GameState *state, const GameValue &left, const GameValue &right)
{
  SelectionRef *sel = SelectionOf(state, left);
  if (!sel) return GameValue();
  int32_t weight = PointWeightAt(state, *sel, right);
  return weight < 0 ? GameValue() : WeightValue(uint8_t(weight));
}

GameValue GetPointWeights(GameState *state, const GameValue &argument)
{
  SelectionRef *sel = SelectionOf(state, argument);
  if (!sel) return GameValue();
  GameValue result = NewArray(state);
  GameArrayType &array = result.GetArray();
  int32_t n = sel->GetOwner()->NPoints();
  array.Realloc(n);
  // Points of weight 0 are included, so element i belongs to point i and the array can be passed
  // back to SetPointsWeights.
  for (int32_t i = 0; i < n; ++i) array.Add(WeightValue(sel->PointWeight(i)));
  return result;
}

GameValue GetSelectedPoints(GameState *state, const GameValue &argument)
{
  SelectionRef *sel = SelectionOf(state, argument);
  if (!sel) return GameValue();
  return IndexList(state, sel->GetOwner()->NPoints(), &Selection::PointSelected, *sel);
}

GameValue GetSelectedFaces(GameState *state, const GameValue &argument)
{
  SelectionRef *sel = SelectionOf(state, argument);
  if (!sel) return GameValue();
  return IndexList(state, sel->GetOwner()->NFaces(), &Selection::FaceSelected, *sel);
}

GameValue SelectionCountPoints(GameState *state, const GameValue &argument)
{
  SelectionRef *sel = SelectionOf(state, argument);
  if (!sel) return GameValue();
  return GameValue(float(sel->NPoints()));
}

GameValue SelectionCountFaces(GameState *state, const GameValue &argument)
{
  SelectionRef *sel = SelectionOf(state, argument);
  if (!sel) return GameValue();
  return GameValue(float(sel->NFaces()));
}

GameValue CenterOf(GameState *state, const GameValue &argument)
{
  SelectionRef *sel = SelectionOf(state, argument);
  if (!sel) return GameValue();
  Vector3P center;
  sel->WeightedCenter(center);
  return VectorValue(state, center);
}

// Changing single points and faces.

GameValue SelectFace(GameState *state, const GameValue &left, const GameValue &right)
{
  return ChangeOne(state, left, right, One::SelectFace);
}

GameValue UnselectFace(GameState *state, const GameValue &left, const GameValue &right)
{
  return ChangeOne(state, left, right, One::UnselectFace);
}

GameValue SelectPoint(GameState *state, const GameValue &left, const GameValue &right)
{
  return ChangeOne(state, left, right, One::SelectPoint);
}

GameValue SelectPointWeighted(GameState *state, const GameValue &left, const GameValue &right)
{
  const GameArrayType &pair = right.GetArray();
  // The pair is [index, weight], the shape WeightPair builds. A short array is refused before its
  // elements are read; further elements are ignored.
  if (pair.Size() < 2)
  {
    state->TypeError(GameArray, right.GetType(), "selectPoint");
    return GameValue();
  }
  return ChangeOne(state, left, pair[0], One::SelectPoint, WeightFromFloat(pair[1].GetScalar()));
}

GameValue UnselectPoint(GameState *state, const GameValue &left, const GameValue &right)
{
  return ChangeOne(state, left, right, One::UnselectPoint);
}

GameValue WeightPair(GameState *state, const GameValue &left, const GameValue &right)
{
  GameValue result = NewArray(state);
  GameArrayType &array = result.GetArray();
  array.Add(left);
  array.Add(right);
  return result;
}

GameValue SelectPoints(GameState *state, const GameValue &left, const GameValue &right)
{
  return SelectList(state, left, right, &ObjectData::NPoints, [](Selection &sel, int32_t i) { sel.SetWeightRaw(i, 255); });
}

GameValue SelectFaces(GameState *state, const GameValue &left, const GameValue &right)
{
  return SelectList(state, left, right, &ObjectData::NFaces, [](Selection &sel, int32_t i) { sel.SetFaceFlagRaw(i, 1); });
}

GameValue SetPointsWeights(GameState *state, const GameValue &left, const GameValue &right)
{
  SelectionRef *sel = SelectionOf(state, left);
  if (!sel) return GameValue();
  const GameArrayType &weights = right.GetArray();
  int32_t n = sel->GetOwner()->NPoints();
  // The shorter of the two lengths decides. Four weights for ten points set points 0 to 3 and
  // leave 4 to 9 as they were; surplus weights are ignored.
  if (weights.Size() < n) n = weights.Size();
  for (int32_t i = 0; i < n; ++i) sel->SetWeightRaw(i, WeightFromFloat(weights[i].GetScalar()));
  return left;
}

GameValue SelectAll(GameState *state, const GameValue &argument)
{
  SelectionRef *sel = SelectionOf(state, argument);
  if (!sel) return GameValue();
  sel->SelectAll();
  return argument;
}

GameValue UnselectAll(GameState *state, const GameValue &argument)
{
  SelectionRef *sel = SelectionOf(state, argument);
  if (!sel) return GameValue();
  // The shared data is emptied in place, so other values over it are emptied too.
  sel->Clear();
  return argument;
}

GameValue SelectPointsFromFaces(GameState *state, const GameValue &argument)
{
  SelectionRef *sel = SelectionOf(state, argument);
  if (!sel) return GameValue();
  sel->SelectPointsFromFaces();
  return argument;
}

GameValue SelectFacesFromPoints(GameState *state, const GameValue &argument)
{
  SelectionRef *sel = SelectionOf(state, argument);
  if (!sel) return GameValue();
  sel->SelectFacesFromPoints();
  return argument;
}

// Set algebra.

GameValue SelectionAdd(GameState *state, const GameValue &left, const GameValue &right)
{
  // The operator changes the left data in place and takes the right as const. To keep the left as
  // it was, a script must work on a CopySelection of it.
  return Combine(state, left, right, [](Selection &a, const Selection &b) { a += b; });
}

GameValue SelectionSubtract(GameState *state, const GameValue &left, const GameValue &right)
{
  return Combine(state, left, right, [](Selection &a, const Selection &b) { a -= b; });
}

GameValue SelectionUnite(GameState *state, const GameValue &left, const GameValue &right)
{
  return Combine(state, left, right, [](Selection &a, const Selection &b) { a |= b; });
}

GameValue SelectionIntersect(GameState *state, const GameValue &left, const GameValue &right)
{
  return Combine(state, left, right, [](Selection &a, const Selection &b) { a &= b; });
}

// Geometry.

GameValue SelectionTransform(GameState *state, const GameValue &left, const GameValue &right)
{
  SelectionRef *sel = SelectionOf(state, left);
  if (!sel) return GameValue();
  ObjectData &level = *sel->GetOwner();
  const Matrix4P &m = MatrixOf(right);
  // Points of weight 0 are skipped and keep their position. The level's points move; the
  // selection's weights do not change, so running the command twice applies the matrix twice.
  for (int32_t i = 0; i < level.NPoints(); ++i)
    if (uint8_t w = sel->PointWeight(i)) level.Point(i).SetPosition(MovedByWeight(w, m, level.Point(i).Position()));
  return left;
}

GameValue TransformFrame(GameState *state, const GameValue &left, const GameValue &right)
{
  SelectionRef *sel = SelectionOf(state, left);
  if (!sel) return GameValue();
  const GameArrayType &pair = right.GetArray();
  // The element types are tested before use because MatrixOf below is called on the second element
  // as a matrix.
  if (pair.Size() < 2 || !IsScalar(pair[0]) || !IsMatrix(pair[1]))
  {
    state->TypeError(GameArray, right.GetType(), "transformFrame");
    return left;
  }
  ObjectData &level = *sel->GetOwner();
  int32_t frame = IndexOf(pair[0]);
  if (frame < 0 || frame >= level.NAnimations())
  {
    state->SetError(EvalForeign, "Index out of range");
    return right;
  }
  AnimationPhase &phase = *level.GetAnimation(frame);
  // The loop indexes the phase by the level's point numbers, so the phase is validated against the
  // point count first. Only this frame is written; the level's own points stay where they are.
  phase.Validate(level.NPoints());
  const Matrix4P &m = MatrixOf(pair[1]);
  for (int32_t i = 0; i < level.NPoints(); ++i)
    if (uint8_t w = sel->PointWeight(i)) phase[i] = MovedByWeight(w, m, phase[i]);
  return left;
}

GameValue SelectionMergePoints(GameState *state, const GameValue &left, const GameValue &right)
{
  SelectionRef *sel = SelectionOf(state, left);
  if (!sel) return GameValue();
  sel->GetOwner()->MergePoints(true, sel, right.GetScalar());
  return left;
}

GameValue DeleteSelected(GameState *state, const GameValue &argument)
{
  SelectionRef *sel = SelectionOf(state, argument);
  if (!sel) return GameValue();
  // The deletion reads the selection, so clearing it first would leave nothing to delete.
  sel->GetOwner()->SelectionDelete(sel);
  // What it marked is gone; the rest of the level was never in it.
  sel->Clear();
  return argument;
}

// Proxies.

GameValue GetProxyFace(GameState *state, const GameValue &argument)
{
  SelectionRef *sel = SelectionOf(state, argument, false);
  if (!sel) return GameValue();
  const RString &name = SelectionValueOf(argument).Name();
  if (name.IsEmpty()) return GameValue();
  // The face comes from the selection stored in the level under this name, not from the value's
  // own marks. A selection that is named but not saved finds nothing unless the level already has
  // one of that name.
  int32_t face = sel->GetOwner()->FirstFaceOfNamedSel(name);
  if (face < 0) return GameValue();
  return GameValue(new GdFaceT(SelectionValueOf(argument).Link(), face));
}

GameValue GetProxyMatrix(GameState *state, const GameValue &argument)
{
  // The argument is a face value, such as GetProxyFace answers, not a selection; the level check
  // is therefore the one for faces.
  ObjectData *level = FaceLevelOf(state, argument);
  if (!level) return GameValue();
  FaceT face(level, FaceValueOf(argument).FaceIndex());
  Matrix4P placement;
  face.GetProxyTransform(placement, false);
  return NewMatrixValue(placement);
}
} // namespace ModelCommands
