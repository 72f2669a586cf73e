/*
 * Holds up to MaxLevels owned meshes in two parallel arrays, sorted by resolution, with one of
 * them active. A level enters through PlaceOf, which finds its sorted position, and PutAt, which
 * opens the gap; it leaves through RemoveSlot, which closes a slot emptied beforehand. PutAt and
 * RemoveSlot leave _active alone, so InsertLevel, DetachLevel and ChangeResolution adjust that
 * index themselves.
 */
#include "model/lodObject.hpp"

#include <cmath>

LODObject::LODObject(float resolution)
{
  _levels[0] = new ObjectData;
  _resolutions[0] = resolution;
  _count = 1;
}

LODObject::LODObject(const LODObject &source) { DoCopy(source); }

LODObject &LODObject::operator=(const LODObject &source)
{
  if (this != &source)
  {
    LODObjectEmpty();
    DoCopy(source);
  }
  return *this;
}

LODObject::~LODObject() { LODObjectEmpty(); }

void LODObject::LODObjectEmpty()
{
  for (int32_t i = 0; i < _count; ++i)
  {
    delete _levels[i];
    _levels[i] = nullptr;
  }
  _count = 0;
  _active = 0;
  _dirty = false;
}

void LODObject::Reset()
{
  LODObjectEmpty();
  _levels[0] = new ObjectData;
  _resolutions[0] = 0;
  _count = 1;
}

// The stack must be empty, because the old pointers are overwritten without being deleted. Only
// the stack's own flag is cleared: each copied level brings along the changed flag of its source.
void LODObject::DoCopy(const LODObject &other)
{
  for (int32_t i = 0; i < other._count; ++i)
  {
    _levels[i] = new ObjectData(*other._levels[i]);
    _resolutions[i] = other._resolutions[i];
  }
  _count = other._count;
  _active = other._active;
  _dirty = false;
}

bool LODObject::SetActive(int32_t i)
{
  if (i < 0 || i >= _count) return false;
  _active = i;
  return true;
}

int32_t LODObject::PlaceOf(float resolution) const
{
  int32_t place = 0;
  // A NaN on either side never stops the walk.
  while (place < _count && !(_resolutions[place] > resolution)) ++place;
  return place;
}

void LODObject::PutAt(int32_t place, ObjectData *level, float resolution)
{
  // Runs from the top down so that a slot is read before it is overwritten. The caller makes sure
  // that _count is below MaxLevels, or the last level would land past the arrays.
  for (int32_t i = _count; i > place; --i)
  {
    _levels[i] = _levels[i - 1];
    _resolutions[i] = _resolutions[i - 1];
  }
  _levels[place] = level;
  _resolutions[place] = resolution;
  ++_count;
  _dirty = true;
}

int32_t LODObject::InsertLevel(ObjectData *level, float resolution)
{
  if (_count >= MaxLevels) return -1;
  int32_t place = PlaceOf(resolution);
  PutAt(place, level, resolution);
  // A level inserted at the active index becomes the active level.
  if (place < _active) ++_active;
  return place;
}

int32_t LODObject::AddLevel(const ObjectData &level, float resolution)
{
  if (_count >= MaxLevels) return -1;
  return InsertLevel(new ObjectData(level), resolution);
}

bool LODObject::RemoveSlot(int32_t index)
{
  // A slot that still holds a level is refused, so no level is lost here; DetachLevel and
  // ChangeResolution null the slot first.
  if (_count <= 1 || index < 0 || index >= _count || _levels[index]) return false;
  for (int32_t i = index; i + 1 < _count; ++i)
  {
    _levels[i] = _levels[i + 1];
    _resolutions[i] = _resolutions[i + 1];
  }
  --_count;
  _levels[_count] = nullptr;
  _dirty = true;
  return true;
}

ObjectData *LODObject::DetachLevel(int32_t index)
{
  if (_count <= 1 || index < 0 || index >= _count) return nullptr;
  ObjectData *level = _levels[index];
  _levels[index] = nullptr;
  // An active level above the removed slot stays active: index 2 becomes 1 when slot 1 goes. If
  // the active level itself goes, the one below takes over, or the next one when it was at index
  // 0.
  if (_active >= index && _active > 0) --_active;
  RemoveSlot(index);
  return level;
}

bool LODObject::DeleteLevel(int32_t index)
{
  ObjectData *level = DetachLevel(index);
  delete level;
  return level != nullptr;
}

int32_t LODObject::FindLevel(float resolution) const
{
  float best = 1e20f;
  int32_t found = -1;
  for (int32_t i = 0; i < _count; ++i)
  {
    float distance = std::fabs(resolution - _resolutions[i]);
    if (distance < best) best = distance, found = i;
  }
  return found;
}

int32_t LODObject::FindLevelExact(float resolution) const
{
  // The tolerance shrinks to each closer match, so the nearest one wins, and the later of equals.
  // For 1000 it starts at 1: levels at 999.5 and 1000.25 narrow it to 0.5 and then 0.25. For 0 it
  // is 0, and only 0 itself matches.
  float tolerance = std::fabs(resolution) * 0.001f;
  int32_t found = -1;
  for (int32_t i = 0; i < _count; ++i)
  {
    float distance = std::fabs(resolution - _resolutions[i]);
    if (distance <= tolerance) tolerance = distance, found = i;
  }
  return found;
}

int32_t LODObject::ChangeResolution(int32_t index, float resolution)
{
  _dirty = true;
  if (_count == 1)
  {
    _resolutions[index] = resolution;
    return index;
  }
  ObjectData *level = _levels[index];
  // Remembered by pointer, since RemoveSlot and PutAt shift the indexes; the loop below finds its
  // new place.
  ObjectData *active = _levels[_active];
  _levels[index] = nullptr;
  RemoveSlot(index);
  int32_t place = PlaceOf(resolution);
  PutAt(place, level, resolution);
  for (int32_t i = 0; i < _count; ++i)
    if (_levels[i] == active) _active = i;
  return place;
}

bool LODObject::ChangeResolutionOf(float oldResolution, float newResolution)
{
  int32_t index = FindLevel(oldResolution);
  if (index < 0) return false;
  ChangeResolution(index, newResolution);
  return true;
}

void LODObject::ClearDirty()
{
  _dirty = false;
  for (int32_t i = 0; i < _count; ++i) _levels[i]->ClearDirty();
}

bool LODObject::IsDirty() const
{
  if (_dirty) return true;
  for (int32_t i = 0; i < _count; ++i)
    if (_levels[i]->IsDirty()) return true;
  return false;
}

bool LODObject::Merge(const LODObject &other, bool createMissing, const char *name, bool copyNearest)
{
  if (createMissing)
  {
    for (int32_t i = 0; i < other._count; ++i)
    {
      float resolution = other._resolutions[i];
      if (FindLevelExact(resolution) >= 0 || _count >= MaxLevels) continue;
      int32_t nearest = FindLevel(resolution);
      if (copyNearest && nearest >= 0 && _resolutions[nearest] < 999)
        AddLevel(*_levels[nearest], resolution);
      else
        InsertLevel(new ObjectData, resolution);
    }
  }
  for (int32_t i = 0; i < _count; ++i)
  {
    float resolution = _resolutions[i];
    // Below 999 a level takes the nearest level of other; from 999 up it needs a match within the
    // tolerance and is otherwise left unmerged. A failed level ends the merge, with the earlier
    // ones already changed.
    int32_t source = resolution < 999 ? other.FindLevel(resolution) : other.FindLevelExact(resolution);
    if (source >= 0 && !_levels[i]->Merge(*other._levels[source], name)) return false;
  }
  return true;
}

Vector3P LODObject::CenterAll()
{
  // These start values cancel out when no level has a point: the centre is then 0 and nothing
  // moves. With x from -2 to 6 the centre is 2, and the points then run from -4 to 4.
  Vector3P min(1e10f, 1e10f, 1e10f), max(-1e10f, -1e10f, -1e10f);
  for (int32_t i = 0; i < _count; ++i)
    for (int32_t p = 0; p < _levels[i]->NPoints(); ++p) _levels[i]->Point(p).Position().CheckMinMax(min, max);
  Vector3P centre((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, (min.z + max.z) * 0.5f);
  for (int32_t i = 0; i < _count; ++i)
  {
    ObjectData &level = *_levels[i];
    for (int32_t p = 0; p < level.NPoints(); ++p) level.Point(p).SetPosition(level.Point(p).Position() - centre);
    // The phases move with the points; otherwise applying one later would bring back the old
    // position.
    for (int32_t k = 0; k < level.NAnimations(); ++k)
      for (Vector3P &position : level.GetAnimation(k)->Values()) position = position - centre;
  }
  return centre;
}
