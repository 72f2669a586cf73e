#pragma once
// The holder that script values share to reach one model (a LOD object), and the link by
// which a value names one level of it.

#include "base/Types/refCount.hpp"
#include "model/lodObject.hpp"

#include <cstdint>

// Holds one LOD object for every script value that refers to it: LOD object values, and
// the level and face values of its levels. It deletes the object with its last reference
// only when it owns it; the copy of the document bound to `this` is held without owning,
// so that it outlives the values and the runner can take it afterwards.
//
// Levels are named by serial: the holder gives each level a number no other level of
// this holder ever had. Every change of the object's set or order of levels goes through
// the holder (the operations below, or LevelsChanged / LevelsReplaced after a change made
// on Object() directly), so that a value finds its level again, or finds that it is gone,
// instead of using a freed level or the level that took its place.
class LODObjectRef : public RefCount
{
  LODObject *_object;
  bool _owned;
  // The serial of the level in each slot, and the level that was there when the holder
  // last looked.
  uint64_t _serials[LODObject::MaxLevels] = {};
  const ObjectData *_known[LODObject::MaxLevels] = {};
  int32_t _knownCount = 0;
  uint64_t _nextSerial = 1;
  // Changes with every change of the levels: a link whose remembered generation is the
  // current one still has the right level without looking.
  uint32_t _generation = 1;

public:
  // A new owned object with one empty level at resolution 0.
  LODObjectRef();
  // An owned deep copy of the source's object.
  static LODObjectRef *CopyOf(const LODObject &source);
  // Over an existing object; the holder deletes it at the end only when owned.
  LODObjectRef(LODObject *object, bool owned);
  ~LODObjectRef() override;
  LODObjectRef(const LODObjectRef &) = delete;
  LODObjectRef &operator=(const LODObjectRef &) = delete;

  LODObject &Object() const { return *_object; }
  bool IsOwned() const { return _owned; }
  uint32_t Generation() const { return _generation; }

  // The serial of the level at the index; 0 outside the levels.
  uint64_t SerialAt(int32_t index) const;
  // The index of the level with the serial; -1 when it is gone.
  int32_t IndexOf(uint64_t serial) const;

  // After levels were added, deleted or moved on Object(): levels still there keep their
  // serials, new ones get new serials. Not for a change that both deleted and made
  // levels (a new level may lie where a deleted one lay): that is LevelsReplaced.
  void LevelsChanged();
  // After the whole content was replaced: every level is new.
  void LevelsReplaced();

  // A new empty level at the resolution; its index, or -1 when 32 levels exist.
  int32_t AddLevel(float resolution);
  // False for an index outside the levels and for the only level.
  bool DeleteLevel(int32_t index);
  // The level's new index.
  int32_t ChangeResolution(int32_t index, float resolution);
  // The content becomes a deep copy of the source; nothing happens when the source is
  // this holder's own object.
  void Assign(const LODObject &source);
  // Reads the model file (LODObject::Load: 0 whole, 1 in part, -1 failed). The levels
  // of a model read whole or in part replace the content; after a failed load the object
  // stays as it was.
  int32_t Load(const char *path);
  bool Merge(const LODObject &other, bool createMissing, const char *name, bool copyNearest);
};

// Names one level of a holder by its serial. The level is looked up again only when the
// holder's levels changed since the last look, so naming a level costs the same whatever
// the number of levels.
class LevelLink
{
  Ref<LODObjectRef> _holder;
  uint64_t _serial = 0;
  mutable uint32_t _generation = 0;
  mutable ObjectData *_level = nullptr;

public:
  LevelLink() = default;
  // The level at the index of the holder's object (none outside the levels).
  LevelLink(LODObjectRef *holder, int32_t index);

  // The level; null when it no longer exists or the link names none.
  ObjectData *Level() const
  {
    if (!_holder) return nullptr;
    if (_generation != _holder->Generation()) Refresh();
    return _level;
  }
  // Its index in the holder's object; -1 when it no longer exists.
  int32_t Index() const { return _holder ? _holder->IndexOf(_serial) : -1; }
  LODObjectRef *Holder() const { return _holder.GetRef(); }
  uint64_t Serial() const { return _serial; }
  bool SameLevel(const LevelLink &other) const { return _holder.GetRef() == other._holder.GetRef() && _serial == other._serial; }

private:
  void Refresh() const;
};
