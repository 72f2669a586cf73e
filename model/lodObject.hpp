#pragma once

#include "model/objectData.hpp"

#include <cstdint>
#include <iosfwd>
#include <utility>

// A model: a stack of at most 32 mesh levels, each identified by its resolution, kept in
// ascending order of resolution (equal resolutions in the order of insertion). One level
// is active; the stack has a changed flag of its own beside each level's.
class LODObject
{
public:
  static constexpr int32_t MaxLevels = 32;
  // The resolution of the geometry level, the one that carries the model's mass.
  static constexpr float GeometryResolution = 1e13f;

private:
  ObjectData *_levels[MaxLevels] = {};
  float _resolutions[MaxLevels] = {};
  int32_t _active = 0;
  int32_t _count = 0;
  bool _dirty = false;

public:
  // One new empty level at the resolution.
  explicit LODObject(float resolution = 0);
  LODObject(const LODObject &source);
  LODObject &operator=(const LODObject &source);
  ~LODObject();

  // Deletes every level: count 0, active 0, changed flag clear. Only a stack about to
  // be filled is left empty.
  void LODObjectEmpty();
  // Fills an empty stack with copies of every level of other.
  void DoCopy(const LODObject &other);
  // Exchanges the whole content of two stacks (levels, resolutions, active index and
  // changed flag) without copying a level, so that a stack built aside can take the
  // place of one that others hold by pointer.
  void Swap(LODObject &other)
  {
    for (int32_t i = 0; i < MaxLevels; ++i)
    {
      std::swap(_levels[i], other._levels[i]);
      std::swap(_resolutions[i], other._resolutions[i]);
    }
    std::swap(_active, other._active);
    std::swap(_count, other._count);
    std::swap(_dirty, other._dirty);
  }

  int32_t NLevels() const { return _count; }
  ObjectData *Level(int32_t i) const { return _levels[i]; }
  float Resolution(int32_t i) const { return _resolutions[i]; }
  int32_t ActiveIndex() const { return _active; }
  ObjectData *Active() const { return _count > 0 ? _levels[_active] : nullptr; }
  // False, and nothing changes, for an index outside the stack.
  bool SetActive(int32_t i);

  // Takes ownership; the index of the level, or -1 when 32 levels exist (the level is
  // then not taken).
  int32_t InsertLevel(ObjectData *level, float resolution);
  // Inserts a copy; -1 when 32 levels exist.
  int32_t AddLevel(const ObjectData &level, float resolution);
  // Both refuse the only level.
  bool DeleteLevel(int32_t index);
  ObjectData *DetachLevel(int32_t index);
  // Closes the gap of a slot whose level was taken out.
  bool RemoveSlot(int32_t index);

  // The nearest level, and the nearest within 0.001 x |resolution|; -1 when none.
  int32_t FindLevel(float resolution) const;
  int32_t FindLevelExact(float resolution) const;
  // Moves the level to its sorted place; returns its new index.
  int32_t ChangeResolution(int32_t index, float resolution);
  bool ChangeResolutionOf(float oldResolution, float newResolution);

  void SetDirty() { _dirty = true; }
  void ClearDirty();
  bool IsDirty() const;

  bool Merge(const LODObject &other, bool createMissing, const char *name, bool copyNearest);
  // Moves the whole model so that the centre of its bounding box is the origin; returns
  // the old centre.
  Vector3P CenterAll();

  // The model file (modelFile.cpp). A callback reads or writes a caller's data after the
  // levels; its second argument is always null, and false fails the load or save.
  using SaveCallback = bool (*)(std::ostream &out, void *context);
  using LoadCallback = bool (*)(std::istream &in, void *context);
  // Writes "MLOD", the version, the count and every level followed by its resolution.
  static int32_t SaveData(std::ostream &out, bool p3dm, const LODObject &stack, bool forViewer);
  // True when the active level is the box that stands for a binarized model: it carries
  // the property "-binarized" with the value "1".
  bool IsBinarizedPlaceholder() const;
  // 0 saved; -1 when the active level is a placeholder of a binarized model (nothing is
  // written), the file cannot be written, the disk fills up or the callback refuses.
  static int32_t Save(const char *path, const LODObject &stack, bool p3dm, SaveCallback callback = nullptr);
  // 0 when the whole model was read; 1 when it was read in part, in either form: the
  // levels before a damaged level, or the first 32 of more, are in the stack (of a
  // binarized file: a box for each resolution read, the first 32 of more, with an
  // information block cut short read as zeros), which stays marked changed so that
  // saving it over the file is a choice; -1 when nothing could be read, and the stack
  // then holds one empty level at resolution 0.
  static int32_t Load(LODObject &stack, const char *path, LoadCallback callback = nullptr);
  // The same from a stream positioned at the signature.
  static int32_t LoadData(std::istream &in, LODObject &stack, LoadCallback callback = nullptr);
  static int32_t ImportBinarized(std::istream &in, LODObject &stack);

private:
  // The place of a new level: after every level of a lower or equal resolution.
  int32_t PlaceOf(float resolution) const;
  void PutAt(int32_t place, ObjectData *level, float resolution);
  // One empty level at resolution 0.
  void Reset();
};
