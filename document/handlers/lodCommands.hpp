// The commands that add, rename, delete and activate levels of detail, and the rule by
// which the levels list names a new level.
#pragma once

#include "document/commands/command.hpp"

#include <cstdint>
#include <iosfwd>

// A new level at the new resolution: a copy of the level of exactly the source
// resolution, or an empty one when there is none. It becomes the active level. 1 when the
// stack holds 32 levels.
class CILodInsert : public CICommand
{
public:
  static constexpr int32_t TypeId = 5;

  CILodInsert(float newResolution, float sourceResolution) : _new(newResolution), _other(sourceResolution) {}

  int32_t Execute(LODObject *model) override;
  // The new resolution, then the source (or old) resolution (32-bit floats).
  void Save(std::ostream &out) const override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  static CICommand *CreateFromStream(std::istream &in);

protected:
  float _new, _other;
};

// The level nearest the old resolution gets the new one and becomes active. 1 when the
// stack refuses. The texture lists go stale either way.
class CILodChange : public CILodInsert
{
public:
  static constexpr int32_t TypeId = 3;

  CILodChange(float newResolution, float oldResolution) : CILodInsert(newResolution, oldResolution) {}

  int32_t Execute(LODObject *model) override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  static CICommand *CreateFromStream(std::istream &in);
};

// Deletes the level of exactly the resolution: -1 when there is none, 1 when it is the
// last level.
class CILodDelete : public CICommand
{
public:
  static constexpr int32_t TypeId = 4;

  explicit CILodDelete(float resolution) : _resolution(resolution) {}

  int32_t Execute(LODObject *model) override;
  // The resolution (32-bit float).
  void Save(std::ostream &out) const override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  static CICommand *CreateFromStream(std::istream &in);

  float GetResolution() const { return _resolution; }

protected:
  float _resolution;
};

// Makes the level nearest the resolution active, switched to its first phase when it has
// phases and none is current; the texture lists go stale. Not a change of the model; a
// following level switch supersedes it in the history. -1 when the stack is empty.
class CILodSetActive : public CILodDelete
{
public:
  static constexpr int32_t TypeId = 6;

  explicit CILodSetActive(float resolution);

  int32_t Execute(LODObject *model) override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  bool CanMergeWith(const CICommand *previous) const override;
  static CICommand *CreateFromStream(std::istream &in);
};

// The resolution New (source: none) or Duplicate (source: the focused level) gives: the
// base b of the source's range (10000 for 10000..19999, 20000 for 20000..30000, else 0),
// then b + m + 1 with m the largest (resolution - b) of the model's levels strictly
// between 0 and 1000 (0 when none), in double precision.
float NewLodResolution(const LODObject &model, float source);
