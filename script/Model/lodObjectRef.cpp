// The shared holder of a script's model and the serials by which values name its levels.
#include "script/Model/lodObjectRef.hpp"

LODObjectRef::LODObjectRef() : _object(new LODObject(0)), _owned(true) { LevelsReplaced(); }

LODObjectRef *LODObjectRef::CopyOf(const LODObject &source)
{
  return new LODObjectRef(new LODObject(source), true);
}

LODObjectRef::LODObjectRef(LODObject *object, bool owned) : _object(object), _owned(owned) { LevelsReplaced(); }

LODObjectRef::~LODObjectRef()
{
  if (_owned) delete _object;
}

uint64_t LODObjectRef::SerialAt(int32_t index) const
{
  return index >= 0 && index < _knownCount ? _serials[index] : 0;
}

int32_t LODObjectRef::IndexOf(uint64_t serial) const
{
  if (serial == 0) return -1;
  for (int32_t i = 0; i < _knownCount; ++i)
    if (_serials[i] == serial) return i;
  return -1;
}

void LODObjectRef::LevelsChanged()
{
  uint64_t serials[LODObject::MaxLevels];
  int32_t count = _object->NLevels();
  for (int32_t i = 0; i < count; ++i)
  {
    const ObjectData *level = _object->Level(i);
    serials[i] = 0;
    for (int32_t k = 0; k < _knownCount; ++k)
      if (_known[k] == level) serials[i] = _serials[k];
    if (serials[i] == 0) serials[i] = _nextSerial++;
  }
  for (int32_t i = 0; i < count; ++i)
  {
    _serials[i] = serials[i];
    _known[i] = _object->Level(i);
  }
  _knownCount = count;
  ++_generation;
}

void LODObjectRef::LevelsReplaced()
{
  _knownCount = _object->NLevels();
  for (int32_t i = 0; i < _knownCount; ++i)
  {
    _serials[i] = _nextSerial++;
    _known[i] = _object->Level(i);
  }
  ++_generation;
}

int32_t LODObjectRef::AddLevel(float resolution)
{
  int32_t index = _object->AddLevel(ObjectData(), resolution);
  if (index >= 0) LevelsChanged();
  return index;
}

bool LODObjectRef::DeleteLevel(int32_t index)
{
  if (index < 0 || index >= _object->NLevels() || !_object->DeleteLevel(index)) return false;
  LevelsChanged();
  return true;
}

int32_t LODObjectRef::ChangeResolution(int32_t index, float resolution)
{
  int32_t moved = _object->ChangeResolution(index, resolution);
  LevelsChanged();
  return moved;
}

void LODObjectRef::Assign(const LODObject &source)
{
  if (&source == _object) return;
  // The copy is whole before the old levels go, so no new level takes the place of an
  // old one while the holder still knows it.
  LODObject copy(source);
  _object->Swap(copy);
  LevelsReplaced();
}

int32_t LODObjectRef::Load(const char *path)
{
  LODObject loaded;
  int32_t result = LODObject::Load(loaded, path);
  // A file read in part still gives the levels read; only a failed load keeps the old.
  if (result < 0) return result;
  _object->Swap(loaded);
  LevelsReplaced();
  return result;
}

bool LODObjectRef::Merge(const LODObject &other, bool createMissing, const char *name, bool copyNearest)
{
  bool merged = _object->Merge(other, createMissing, name, copyNearest);
  LevelsChanged();
  return merged;
}

LevelLink::LevelLink(LODObjectRef *holder, int32_t index)
    : _holder(holder), _serial(holder ? holder->SerialAt(index) : 0)
{
}

void LevelLink::Refresh() const
{
  int32_t index = _holder->IndexOf(_serial);
  _level = index >= 0 ? _holder->Object().Level(index) : nullptr;
  _generation = _holder->Generation();
}
