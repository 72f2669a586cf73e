/*
 * Implements a mesh level: copying, growth, named properties, point masses, animation phases,
 * sharp edges and UV sets. The point and face counts set the size of the selections, masses and
 * phases, so growth enlarges the point or face array first and then revalidates the rest.
 * _currentPhase is the index of the phase whose positions the points now hold, or -1; UseAnimation
 * stores the points in it before switching to another. Sharp edges are kept as sorted pairs
 * without repeats, which the binary search relies on. A copied level gets its own selections,
 * phases and UV sets, bound to the new owner.
 */
#include "model/objectData.hpp"

#include "base/Strings/asciiCase.hpp"
#include "model/faceNameRuns.hpp"
#include "platform/pages.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

// Makes room for the larger of the owner's point count and n: with 10 points and n 4 there are 10
// values. Without an owner, n alone decides.
template <class Type>
void PointAttrib<Type>::Validate(int32_t n)
{
  int32_t count = _owner ? _owner->NPoints() : 0;
  ResizeZeroed(_values, std::max(count, n));
}

// The value at i moves to newIndex[i]: {2, 0, 1} turns a, b, c into b, c, a. The values are read
// from a copy because writing in place would overwrite some that are still to be moved. Each
// target must be a valid index.
template <class Type>
void PointAttrib<Type>::Permute(const int32_t *newIndex)
{
  AutoArray<Type> old(_values);
  for (int32_t i = 0; i < old.Size(); ++i) _values[newIndex[i]] = old[i];
}

template class PointAttrib<float>;
template class PointAttrib<Vector3P>;

// The size follows the source's owner and not the source's values: with 10 points and 8 stored
// positions, 8 are copied and the last two stay as ResizeZeroed leaves them. Without an owner the
// source's size is kept.
AnimationPhase::AnimationPhase(const AnimationPhase &source) : PointAttrib<Vector3P>(source._owner), _time(source._time)
{
  int32_t n = _owner ? _owner->NPoints() : source.Size();
  ResizeZeroed(_values, n);
  int32_t common = std::min(n, source.Size());
  for (int32_t i = 0; i < common; ++i) _values[i] = source._values[i];
}

void AnimationPhase::Redefine(ObjectData *level)
{
  Validate(level->NPoints());
  for (int32_t i = 0; i < level->NPoints(); ++i) _values[i] = level->_points[i].Position();
}

void AnimationPhase::SetFromPoints()
{
  if (!_owner) return;
  int32_t n = _owner->NPoints();
  ResizeZeroed(_values, n);
  for (int32_t i = 0; i < n; ++i) _values[i] = _owner->_points[i].Position();
}

void AnimationPhase::ApplyTo(ObjectData *level)
{
  int32_t n = std::min(_values.Size(), level->NPoints());
  for (int32_t j = 0; j < n; ++j)
  {
    PointRecord &point = level->_points[j];
    const Vector3P &position = _values[j];
    if (point.x != position.x || point.y != position.y || point.z != position.z)
    {
      point.SetPosition(position);
      // A moved point marks the level changed only when no phase was in use. UseAnimation sets
      // _currentPhase after this call, so the phase being left is what counts here, and going from
      // one phase to another is no change.
      if (level->_currentPhase < 0) level->_dirty = true;
    }
  }
}

void CopyFaceRecords(AutoArray<FaceRecord> &target, const AutoArray<FaceRecord> &source)
{
  if (target.Size() != 0 || &target == &source)
  {
    target = source;
    return;
  }
  // The capacity the array's own copy gives: exactly the count when short.
  int32_t n = source.Size();
  if (target.MaxSize() < n) target.Realloc(n);
  target.Resize(n);
  // The source's faces hold every block until the runs are counted.
  FaceNameRuns references;
  for (int32_t i = 0; i < n; ++i)
  {
    FaceRecord &to = target[i];
    const FaceRecord &from = source[i];
    references.Take(to.texture, from.texture, 0);
    references.Take(to.material, from.material, 1);
    to.n = from.n;
    for (int32_t k = 0; k < 4; ++k) to.vs[k] = from.vs[k];
    to.flags = from.flags;
  }
}

namespace
{
// Neighbouring faces can share one name block, so references are given back per run: blocks A, A,
// A, B, B make runs of 3 and 2. When ReleaseAbove accepts a whole run, its faces drop their
// pointers uncounted, since their references are already taken off. Otherwise, and for single or
// nameless faces, each name is released by itself.
template <LockedRString FaceRecord::*Field>
void ReleaseNameRuns(FaceRecord *faces, int32_t n)
{
  for (int32_t i = 0; i < n;)
  {
    CompactBuffer *block = (faces[i].*Field).GetRef();
    int32_t end = i + 1;
    while (end < n && (faces[end].*Field).GetRef() == block) ++end;
    if (block && end - i > 1 && block->ReleaseAbove(2, end - i))
      for (int32_t k = i; k < end; ++k) (faces[k].*Field).DropUncounted();
    else
      for (int32_t k = i; k < end; ++k) (faces[k].*Field).Release();
    i = end;
  }
}
} // namespace

void ReleaseFaceNames(FaceRecord *faces, int32_t n)
{
  ReleaseNameRuns<&FaceRecord::texture>(faces, n);
  ReleaseNameRuns<&FaceRecord::material>(faces, n);
}

// Lifetime.

ObjectData::ObjectData() : _selected(this), _hidden(this), _locked(this), _mass(this) { DoConstruct(); }

ObjectData::ObjectData(const ObjectData &source) : _selected(this), _hidden(this), _locked(this), _mass(this)
{
  DoCopy(source);
}

ObjectData &ObjectData::operator=(const ObjectData &source)
{
  if (this != &source)
  {
    DoDestruct();
    DoCopy(source);
  }
  return *this;
}

ObjectData::~ObjectData()
{
  DoDestruct();
  // Done while _faces still exists: the members are destroyed after this body, and by then the
  // names have been given up run by run.
  ReleaseFaceNames(_faces.Data(), _faces.Size());
}

void ObjectData::DoDestruct()
{
  for (auto &named : _namedSel) named.reset();
  _namedSelEnd = 0;
  for (auto &prop : _namedProp) prop.reset();
}

void ObjectData::DoConstruct()
{
  _points.Clear();
  _normals.Clear();
  _faces.Clear();
  _selected.Clear();
  _hidden.Clear();
  _locked.Clear();
  _mass.Validate();
  _massFromFile = false;
  _sharpEdges.Clear();
  _dirty = false;
  _currentPhase = -1;
  // The caller has deleted the named selections and properties, or they never existed.
  for (auto &named : _namedSel) named.reset();
  _namedSelEnd = 0;
  for (auto &prop : _namedProp) prop.reset();
  _phases.Clear();
  // AddUVSet gives null when set 0 exists already; that one then becomes active.
  UVSet *added = AddUVSet(0);
  _activeUVSet = added ? added : GetUVSet(0);
}

// Points and faces come first, because the Validate calls below size the selections by this level.
// SetOwner has to precede them, or a selection could be sized by the source.
void ObjectData::DoCopy(const ObjectData &source)
{
  _points = source._points;
  CopyFaceRecords(_faces, source._faces);
  _normals = source._normals;
  _selected = source._selected;
  _selected.SetOwner(this);
  _selected.Validate();
  _hidden = source._hidden;
  _hidden.SetOwner(this);
  _hidden.Validate();
  _locked = source._locked;
  _locked.SetOwner(this);
  _locked.Validate();
  _mass.Values() = source._mass.Values();
  _massFromFile = source._massFromFile;
  _sharpEdges = source._sharpEdges;
  _dirty = source._dirty;
  for (int32_t i = 0; i < MaxNamedSel; ++i)
  {
    _namedSel[i].reset();
    if (const NamedSelection *named = source._namedSel[i].get())
    {
      _namedSel[i] = std::make_unique<NamedSelection>(*named);
      _namedSel[i]->SetOwner(this);
    }
  }
  _namedSelEnd = source._namedSelEnd;
  for (int32_t i = 0; i < MaxNamedProp; ++i)
  {
    _namedProp[i].reset();
    if (source._namedProp[i]) _namedProp[i] = std::make_unique<NamedProperty>(*source._namedProp[i]);
  }
  _phases.Clear();
  for (const auto &phase : source._phases)
  {
    // Built with this level as owner; the phase's copy constructor would bind it to the source
    // level instead.
    AnimationPhase *copy = new AnimationPhase(this);
    copy->SetTime(phase->GetTime());
    copy->Values() = phase->Values();
    _phases.Add(Ref<AnimationPhase>(copy));
  }
  _currentPhase = source._currentPhase;
  _uvSets.Clear();
  // Must not keep pointing into the sets just cleared. The loop sets it to the copy of the set
  // that is active in the source.
  _activeUVSet = nullptr;
  for (const auto &set : source._uvSets)
  {
    auto copy = std::make_unique<UVSet>(*set);
    copy->SetId(set->GetId());
    copy->SetOwner(this);
    if (set.get() == source._activeUVSet) _activeUVSet = copy.get();
    _uvSets.Add(std::move(copy));
  }
}

// With a phase index the target ends up in that phase's positions and without any phases; a
// negative index gives a full copy. The two levels must be different objects, since the target is
// emptied before the source is read. UseAnimation may write the current phase back, but that
// touches only the target's own copies.
void ObjectData::CopyWithPhase(const ObjectData &source, ObjectData &target, int32_t phase)
{
  target.DoDestruct();
  target.DoCopy(source);
  if (phase < 0) return;
  target.UseAnimation(phase);
  target._phases.Clear();
  target._currentPhase = -1;
}

// Growth.

int32_t ObjectData::ReservePoints(int32_t n)
{
  // Returns the index of the first new point: 3 more on 10 points give 10, and the new ones are 10
  // to 12. The points grow first because the selections, masses and phases are then sized to the
  // new count.
  int32_t c = _points.Size();
  _points.Resize(c + n);
  for (int32_t i = c; i < c + n; ++i) _points[i] = PointRecord();
  ForEachSelection([](Selection &sel) { sel.ValidatePoints(); });
  _mass.Validate();
  ValidatePhases();
  return c;
}

void ObjectData::ReserveCapacity(int32_t pointCount, int32_t faceCount)
{
  auto reserve = [](auto &array, int64_t count) {
    // Four UV pairs per face can exceed the int32 range: 600 million faces ask for 2400 million
    // pairs, cut to INT32_MAX here.
    count = std::min<int64_t>(count, INT32_MAX);
    if (count > array.MaxSize()) array.Realloc(int32_t(count));
  };
  reserve(_points, pointCount);
  reserve(_faces, faceCount);
  for (auto &set : _uvSets) reserve(set->Coords(), int64_t(faceCount) * 4);
}

bool ObjectData::GrowthFits(int64_t points, int64_t faces, const char *whose, std::string &why,
                            uint64_t availableBytes) const
{
  points = std::max<int64_t>(points, 0);
  faces = std::max<int64_t>(faces, 0);
  char text[256];
  if (points > int64_t(INT32_MAX) - NPoints() || faces > int64_t(INT32_MAX) - NFaces())
  {
    std::snprintf(text, sizeof text, "%s %lld points and %lld faces are more than a level can hold.", whose,
                  (long long)points, (long long)faces);
    why = text;
    return false;
  }
  if (availableBytes == 0) availableBytes = Platform::AvailableMemory();
  if (availableBytes == 0) return true;
  // What one point and one face hold: the records; a weight and a flag in the current,
  // hidden and locked selections, in every named one and in the selection the command
  // leaves; a point's mass and its position in every phase; a face's pairs in every UV
  // set. Arrays grow by steps and the action's undo keeps a copy of the level, so twice
  // that must be at hand.
  int64_t selections = 4;
  for (int32_t i = 0; i < _namedSelEnd; ++i) selections += _namedSel[i] ? 1 : 0;
  const int64_t perPoint = int64_t(sizeof(PointRecord)) + selections + int64_t(sizeof(float)) +
                           int64_t(NAnimations()) * int64_t(sizeof(Vector3P));
  const int64_t perFace = int64_t(sizeof(FaceRecord)) + selections + int64_t(NUVSets()) * 4 * int64_t(sizeof(UVPair));
  const int64_t needed = 2 * (points * perPoint + faces * perFace);
  if (uint64_t(needed) > availableBytes)
  {
    std::snprintf(text, sizeof text, "%s %lld points and %lld faces need about %lld MB; only %lld MB of memory are free.",
                  whose, (long long)points, (long long)faces, (long long)(needed >> 20),
                  (long long)(availableBytes >> 20));
    why = text;
    return false;
  }
  return true;
}

PointRecord *ObjectData::NewPoint() { return &_points[ReservePoints(1)]; }

int32_t ObjectData::ReserveFaces(int32_t n)
{
  int32_t c = _faces.Size();
  _faces.Resize(c + n);
  ForEachSelection([](Selection &sel) { sel.ValidateFaces(); });
  return c;
}

Vector3P *ObjectData::NewNormal() { return &_normals[_normals.Add(Vector3P(0, 1, 0))]; }

void ObjectData::ValidatePhases()
{
  for (auto &phase : _phases) phase->Validate();
}

// Named properties.

namespace
{
using PropertyField = char[NamedProperty::FieldSize + 1];

// A field holds at most 64 characters; the byte after them stays zero.
void StoreField(PropertyField &field, const char *text)
{
  std::memset(field, 0, sizeof(field));
  std::strncpy(field, text, NamedProperty::FieldSize);
}

bool FieldEqualsNoCase(const PropertyField &field, const char *text)
{
  // Ends at the first zero on either side, so a text shorter than the field is not read past its
  // end.
  for (int32_t i = 0; i < NamedProperty::FieldSize; ++i)
  {
    char a = ToLowerAscii(field[i]), b = ToLowerAscii(text[i]);
    if (a != b) return false;
    if (a == 0) return true;
  }
  // A full field holds the text cut to 64 characters, as it was stored.
  return true;
}
} // namespace

const char *ObjectData::GetNamedProp(const char *name) const
{
  for (const auto &prop : _namedProp)
    if (prop && FieldEqualsNoCase(prop->name, name)) return prop->value;
  return nullptr;
}

bool ObjectData::SetNamedProp(const char *name, const char *value)
{
  // All slots are searched before a free one is used, because the name may stand behind a gap:
  // with slot 0 free and the name in slot 1, slot 1 gets the value. It fails only for a new name
  // when no slot is free.
  int32_t free = -1;
  for (int32_t i = 0; i < MaxNamedProp; ++i)
  {
    if (!_namedProp[i])
    {
      if (free < 0) free = i;
      continue;
    }
    if (FieldEqualsNoCase(_namedProp[i]->name, name))
    {
      StoreField(_namedProp[i]->value, value);
      _dirty = true;
      return true;
    }
  }
  if (free < 0) return false;
  _namedProp[free] = std::make_unique<NamedProperty>();
  StoreField(_namedProp[free]->name, name);
  StoreField(_namedProp[free]->value, value);
  _dirty = true;
  return true;
}

bool ObjectData::DeleteNamedProp(const char *name)
{
  for (auto &prop : _namedProp)
    if (prop && FieldEqualsNoCase(prop->name, name))
    {
      prop.reset();
      _dirty = true;
      return true;
    }
  return false;
}

bool ObjectData::RenameNamedProp(const char *oldName, const char *newName)
{
  if (GetNamedProp(newName)) return false;
  for (auto &prop : _namedProp)
    if (prop && FieldEqualsNoCase(prop->name, oldName))
    {
      StoreField(prop->name, newName);
      _dirty = true;
      return true;
    }
  return false;
}

const char *ObjectData::GetNamedPropName(int32_t i) const
{
  // The unsigned cast turns a negative index into a huge one, so one test covers both ends. Null
  // can also mean a gap, so a caller listing the properties has to go through all MaxNamedProp
  // slots.
  if (uint32_t(i) >= uint32_t(MaxNamedProp) || !_namedProp[i]) return nullptr;
  return _namedProp[i]->name;
}

const char *ObjectData::GetNamedPropValue(int32_t i) const
{
  if (uint32_t(i) >= uint32_t(MaxNamedProp) || !_namedProp[i]) return nullptr;
  return _namedProp[i]->value;
}

// Mass.

void ObjectData::SetSelectionMass(double total, bool keepTotal)
{
  _mass.Validate();
  int32_t n = NPoints();
  int32_t s = 0, u = 0;
  double selectedSum = 0, otherSum = 0;
  for (int32_t i = 0; i < n; ++i)
  {
    if (_selected.PointSelected(i))
      ++s, selectedSum += _mass[i];
    else
      ++u, otherSum += _mass[i];
  }
  if (n == 0 || s == 0) return;
  double change = 0;
  // There is next to no mass to scale, so the total is shared evenly: 10 over 4 points gives 2.5
  // each.
  if (selectedSum < 0.001)
  {
    float each = float(total / s);
    for (int32_t i = 0; i < n; ++i)
      if (_selected.PointSelected(i)) _mass[i] = each;
  }
  else
  {
    // Scaling keeps the proportions: masses 1 and 3 with a total of 8 become 2 and 6, and change
    // is 4.
    float factor = float(total / selectedSum);
    for (int32_t i = 0; i < n; ++i)
      if (_selected.PointSelected(i))
      {
        float old = _mass[i];
        _mass[i] = old * factor;
        change += double(_mass[i]) - old;
      }
  }
  if (keepTotal && u > 0)
  {
    // The other points give up what the selection gained: with 10 among them and a change of 4,
    // each is multiplied by 0.6.
    double f = (otherSum - change) / otherSum;
    // The others stay as they are when they cannot cover the change, as 3 against 4, or when they
    // weigh nothing and the division has no finite result.
    if (f > 0 && std::isfinite(f))
      for (int32_t i = 0; i < n; ++i)
        if (!_selected.PointSelected(i)) _mass[i] = float(_mass[i] * f);
  }
  _dirty = true;
}

double ObjectData::GetSelectedMass() const
{
  double sum = 0;
  int32_t n = std::min(_mass.Size(), NPoints());
  for (int32_t i = 0; i < n; ++i)
    if (_selected.PointSelected(i)) sum += _mass[i];
  return sum;
}

double ObjectData::GetTotalMass() const
{
  double sum = 0;
  for (float m : _mass.Values()) sum += m;
  return sum;
}

double ObjectData::GetMaxMass() const
{
  double best = 0;
  for (float m : _mass.Values())
    if (m > best) best = m;
  return best;
}

void ObjectData::GetMassCentre(Vector3P &out, bool selectedOnly) const
{
  double total = selectedOnly ? GetSelectedMass() : GetTotalMass();
  double x = 0, y = 0, z = 0;
  int32_t n = std::min(_mass.Size(), NPoints());
  for (int32_t i = 0; i < n; ++i)
  {
    if (selectedOnly && !_selected.PointSelected(i)) continue;
    const PointRecord &p = _points[i];
    x += double(_mass[i]) * p.x, y += double(_mass[i]) * p.y, z += double(_mass[i]) * p.z;
  }
  // The total must not be 0. Masses 1 and 3 at x 0 and 4 give 12 / 4 = 3.
  double inverse = 1.0 / total;
  out = Vector3P(float(x * inverse), float(y * inverse), float(z * inverse));
}

// Animation phases.

int32_t ObjectData::NearestAnimation(float time) const
{
  int32_t best = -1;
  float bestDistance = 1e10f;
  for (int32_t i = 0; i < _phases.Size(); ++i)
  {
    float distance = std::fabs(_phases[i]->GetTime() - time);
    if (distance < bestDistance) best = i, bestDistance = distance;
  }
  return best;
}

// Two times less than 0.0001 apart count as the same one; AddAnimation and ChangeAnimationTime use
// this to refuse a time already taken.
int32_t ObjectData::AnimationIndex(float time) const
{
  int32_t i = NearestAnimation(time);
  if (i < 0 || !(std::fabs(_phases[i]->GetTime() - time) < 0.0001f)) return -1;
  return i;
}

bool ObjectData::AddAnimation(const AnimationPhase &phase)
{
  if (AnimationIndex(phase.GetTime()) >= 0) return false;
  // A phase copied from another level still gets one position per point of this one.
  AnimationPhase *copy = new AnimationPhase(phase);
  copy->SetOwner(this);
  copy->Validate();
  // Goes to the end whatever its time; SortAnimations restores the order.
  _phases.Add(Ref<AnimationPhase>(copy));
  _dirty = true;
  return true;
}

bool ObjectData::AppendAnimation(const AnimationPhase &source, float time)
{
  int32_t n = _phases.Size();
  // Compares with the last phase alone, which is enough while the times rise: after 0.5, a time of
  // 0.50005 is refused and 0.6 accepted.
  if (n > 0 && !(time - _phases[n - 1]->GetTime() >= 0.0001f)) return false;
  AnimationPhase *copy = new AnimationPhase(source);
  copy->SetOwner(this);
  copy->SetTime(time);
  copy->Validate();
  _phases.Add(Ref<AnimationPhase>(copy));
  _dirty = true;
  return true;
}

bool ObjectData::SortAnimations()
{
  int32_t n = _phases.Size();
  if (n < 2) return false;
  bool ordered = true;
  for (int32_t i = 1; i < n && ordered; ++i) ordered = !(_phases[i]->GetTime() < _phases[i - 1]->GetTime());
  if (ordered) return false;
  // The current phase is found again by its time, because its index moves: with times 0.5, 0 and 1
  // and index 0 current, it is at index 1 afterwards.
  float currentTime = _currentPhase >= 0 ? _phases[_currentPhase]->GetTime() : 0;
  std::stable_sort(_phases.begin(), _phases.end(),
                   [](const Ref<AnimationPhase> &a, const Ref<AnimationPhase> &b) { return a->GetTime() < b->GetTime(); });
  if (_currentPhase >= 0) _currentPhase = AnimationIndex(currentTime);
  return true;
}

bool ObjectData::ChangeAnimationTime(float from, float to)
{
  if (AnimationIndex(to) >= 0) return false;
  int32_t i = AnimationIndex(from);
  if (i < 0) return false;
  _phases[i]->SetTime(to);
  _dirty = true;
  return true;
}

bool ObjectData::DeleteAnimation(float time)
{
  int32_t i = AnimationIndex(time);
  if (i < 0) return false;
  // The index must keep naming the same phase: deleting 1 turns a current 3 into 2. Deleting the
  // current phase leaves the points where they are.
  if (i == _currentPhase)
    _currentPhase = -1;
  else if (i < _currentPhase)
    --_currentPhase;
  _phases.Delete(i);
  _dirty = true;
  return true;
}

void ObjectData::DeleteAllAnimations()
{
  // Has to come before the clearing: it writes to the current phase and then sets the index to -1,
  // so that it does not point into an empty list.
  UseAnimation(-1);
  _phases.Clear();
}

void ObjectData::RedefineAnimation(int32_t i)
{
  _dirty = true;
  _phases[i]->Redefine(this);
  _currentPhase = i;
}

void ObjectData::UseAnimation(int32_t i)
{
  // The points are edited directly, so the phase being left must take them in before the next one
  // overwrites them. With -1 they then stay where they are.
  if (_currentPhase >= 0) _phases[_currentPhase]->Redefine(this);
  if (i >= 0) _phases[i]->ApplyTo(this);
  _currentPhase = i;
}

// Sharp edges.

bool ObjectData::EnumSharpEdges(int32_t &cursor, int32_t &a, int32_t &b) const
{
  if (cursor >= _sharpEdges.Size()) return false;
  a = _sharpEdges[cursor].a;
  b = _sharpEdges[cursor].b;
  ++cursor;
  return true;
}

int32_t ObjectData::FindSharpEdge(int32_t a, int32_t b) const
{
  // Edges are stored with the smaller point first, so 7, 3 is looked up as 3, 7. The binary search
  // needs the sorted list.
  SharpEdge key{std::min(a, b), std::max(a, b)};
  const SharpEdge *begin = _sharpEdges.begin(), *end = _sharpEdges.end();
  const SharpEdge *found = std::lower_bound(begin, end, key);
  return found != end && *found == key ? int32_t(found - begin) : -1;
}

void ObjectData::AddSharpEdge(int32_t a, int32_t b)
{
  if (FindSharpEdge(a, b) >= 0) return;
  SharpEdge edge{std::min(a, b), std::max(a, b)};
  int32_t i = 0;
  while (i < _sharpEdges.Size() && _sharpEdges[i] < edge) ++i;
  _sharpEdges.Insert(i, edge);
}

void ObjectData::AddSharpEdges(const SharpEdge *edges, int32_t n)
{
  int32_t old = _sharpEdges.Size();
  // One allocation for all of them, not one growth step after another.
  if (_sharpEdges.MaxSize() - old < n) _sharpEdges.Realloc(old + n);
  for (int32_t i = 0; i < n; ++i) _sharpEdges.Add(SharpEdge{std::min(edges[i].a, edges[i].b), std::max(edges[i].a, edges[i].b)});
  // Tools that add thousands of edges give them in order: two sorted runs merge in linear
  // time, where sorting the whole list again would cost n log n.
  SharpEdge *begin = _sharpEdges.begin(), *middle = begin + old, *end = _sharpEdges.end();
  if (!std::is_sorted(begin, middle) || !std::is_sorted(middle, end))
  {
    SortSharpEdges();
    return;
  }
  std::inplace_merge(begin, middle, end);
  // Merging puts repeats side by side, where unique drops them: {1, 2}, {4, 5} joined by {2, 3},
  // {4, 5} makes four entries and leaves three.
  _sharpEdges.Resize(int32_t(std::unique(begin, end) - begin));
}

void ObjectData::RemoveSharpEdgeAB(int32_t a, int32_t b)
{
  int32_t i = FindSharpEdge(a, b);
  if (i >= 0) _sharpEdges.Delete(i);
}

void ObjectData::SortSharpEdges()
{
  std::sort(_sharpEdges.begin(), _sharpEdges.end());
  int32_t n = int32_t(std::unique(_sharpEdges.begin(), _sharpEdges.end()) - _sharpEdges.begin());
  _sharpEdges.Resize(n);
}

// Each edge {a, b} lists b under a once, in the order of the list, as adding them one by
// one did; but a list searched for every new entry costs its length each time, and a pole
// with thousands of sharp spokes made that quadratic. The repeats are found by sorting
// instead (the list is kept sorted, so that is only a check), and the rest appended.
bool ObjectData::GetSharpEdges(CEdges &table) const
{
  int32_t nPoints = NPoints(), nEdges = _sharpEdges.Size();
  table.SetVertices(nPoints);
  const SharpEdge *edges = _sharpEdges.begin();
  // A negative point would end its list where it stood, and the next entry took its place.
  std::vector<int32_t> order;
  order.reserve(size_t(nEdges));
  for (int32_t i = 0; i < nEdges; ++i)
    if (uint32_t(edges[i].a) < uint32_t(nPoints) && edges[i].b >= 0) order.push_back(i);
  // The first of equal edges keeps its place in the list; the later ones are dropped.
  if (!std::is_sorted(edges, edges + nEdges))
    std::stable_sort(order.begin(), order.end(), [&](int32_t x, int32_t y) { return edges[x] < edges[y]; });
  std::vector<uint8_t> first(size_t(nEdges), 0);
  for (size_t k = 0; k < order.size(); ++k) first[size_t(order[k])] = k == 0 || !(edges[order[k - 1]] == edges[order[k]]);
  std::vector<int32_t> counts(size_t(nPoints), 0);
  // counts holds the next free slot under each point: edges {1, 2}, {1, 2}, {1, 5}, {3, 4} put 2
  // and 5 in slots 0 and 1 of point 1, and 4 in slot 0 of point 3. A refused entry ends the work
  // with the table partly filled.
  for (int32_t i = 0; i < nEdges; ++i)
    if (first[size_t(i)] && !table.AppendEdge(edges[i].a, edges[i].b, counts[size_t(edges[i].a)]++)) return false;
  return true;
}

// UV sets.

UVSet *ObjectData::GetUVSet(int32_t id) const
{
  for (const auto &set : _uvSets)
    if (set->GetId() == id) return set.get();
  return nullptr;
}

UVSet *ObjectData::AddUVSet(int32_t id)
{
  if (id < 0)
  {
    // A negative id asks for the lowest free one: with sets 0, 1 and 3 it gives 2.
    for (int32_t candidate = 0;; ++candidate)
      if (UVSet *added = AddUVSet(candidate)) return added;
  }
  if (GetUVSet(id)) return nullptr;
  return AppendUVSet(id);
}

UVSet *ObjectData::UVSetOfId(int32_t id)
{
  UVSet *set = GetUVSet(id);
  return set ? set : AppendUVSet(id);
}

UVSet *ObjectData::AppendUVSet(int32_t id)
{
  auto set = std::make_unique<UVSet>();
  set->SetId(id);
  set->SetOwner(this);
  // Stays valid after the move, since the array takes over the pointer and the set itself does not
  // move.
  UVSet *added = set.get();
  _uvSets.Add(std::move(set));
  return added;
}

bool ObjectData::DeleteUVSet(int32_t id)
{
  // Set 0 cannot be deleted, which lets it take over when the active set goes.
  if (id == 0) return false;
  for (int32_t i = 0; i < _uvSets.Size(); ++i)
  {
    if (_uvSets[i]->GetId() != id) continue;
    if (_uvSets[i].get() == _activeUVSet) _activeUVSet = GetUVSet(0);
    _uvSets.Delete(i);
    return true;
  }
  return false;
}

bool ObjectData::SetActiveUVSet(int32_t id)
{
  UVSet *set = GetUVSet(id);
  if (!set) return false;
  _activeUVSet = set;
  return true;
}

void ObjectData::SortUVSets()
{
  // Only the owning pointers change places, so _activeUVSet still points to its set.
  std::stable_sort(_uvSets.begin(), _uvSets.end(),
                   [](const std::unique_ptr<UVSet> &a, const std::unique_ptr<UVSet> &b) { return a->GetId() < b->GetId(); });
}
