// Merging: a mesh level pasted into the active level (CIMerge), a whole model merged into
// the open one (CIMergeAll), and the selected points that lie close together merged into
// one (CIMergeNear). Each sets the interpreter's stale texture lists, since the merged
// faces may bring textures the lists do not hold yet.
#pragma once

#include "document/commands/command.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

class LODObject;
class ObjectData;

// Merges its level into the active level (ObjectData::Merge): the merged part becomes the
// current selection and, with a name, the named selection of that name. 1 when the merge
// fails (or there is no active level), else 0. The level is recorded in the level file
// form; the name is not, so a command read back merges the same geometry unnamed.
class CIMerge : public CICommand
{
public:
  static constexpr int32_t TypeId = 23;

  // Takes the level; a null name gives the merged part no name.
  CIMerge(std::unique_ptr<ObjectData> level, const char *name);
  ~CIMerge() override;

  int32_t Execute(LODObject *model) override;
  // The level as a "P3DM" body followed by its tags.
  void Save(std::ostream &out) const override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  // Reads one level within the bytes the stream has left; null when it does not read
  // whole.
  static CICommand *CreateFromStream(std::istream &in);

  const ObjectData &GetLevel() const { return *_level; }
  const char *GetName() const { return _hasName ? _name.c_str() : nullptr; }

private:
  std::unique_ptr<ObjectData> _level;
  std::string _name;
  bool _hasName;
};

// Merges a whole model into the open one (LODObject::Merge, nearest levels not copied):
// with createLevels, each level of the source whose resolution the model lacks first gets
// an empty level of its own; then every level takes the matching source level (the
// nearest for resolutions below 999, the exact one for the special levels), the merged
// part named when a name is given. Not recordable: a merge from a file is not repeated
// by an action file. 1 when a level merge fails, else 0.
class CIMergeAll : public CICommand
{
public:
  CIMergeAll(std::unique_ptr<LODObject> source, bool createLevels, const char *name);
  ~CIMergeAll() override;

  int32_t Execute(LODObject *model) override;

  const LODObject &GetSource() const { return *_source; }
  bool CreatesLevels() const { return _createLevels; }
  const char *GetName() const { return _hasName ? _name.c_str() : nullptr; }

private:
  std::unique_ptr<LODObject> _source;
  bool _createLevels;
  std::string _name;
  bool _hasName;
};

// Merges the selected points of the active level's current selection that lie closer
// together than the distance (ObjectData::MergePoints on the selected points). Always 0.
class CIMergeNear : public CICommand
{
public:
  static constexpr int32_t TypeId = 29;

  explicit CIMergeNear(float distance) : _distance(distance) {}

  int32_t Execute(LODObject *model) override;
  // The distance, a 32-bit float.
  void Save(std::ostream &out) const override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  static CICommand *CreateFromStream(std::istream &in);

  float GetDistance() const { return _distance; }

private:
  float _distance;
};
