// The undoable UV edit: writes UVs, and optionally a texture or material name, into faces
// of the active level.
#pragma once

#include "base/Strings/rString.hpp"
#include "document/commands/command.hpp"
#include "tools/uv/uvRecord.hpp"

#include <cstdint>

// Keeps the records with a non-zero mask, in the given order. Not recordable and never
// rebuilt from a stream. Two edits in a row of the same faces (same order, same name and
// kind) are one step of the history: the later one supersedes the earlier.
class CIChangeUVMap : public CICommand
{
public:
  static constexpr int32_t TypeId = 44;

  CIChangeUVMap(const UVFaceRecord *records, int32_t count, const RString &name, bool isMaterial);
  CIChangeUVMap(const UVRecords &records, const RString &name, bool isMaterial)
      : CIChangeUVMap(records.data(), int32_t(records.size()), name, isMaterial)
  {
  }

  // Every stored record's UVs over the face's vertices in the active UV set, then the name
  // as the face's material or texture. Records of faces the level does not have are passed
  // over. 0, or -1 without an active level.
  int32_t Execute(LODObject *model) override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  bool CanMergeWith(const CICommand *previous) const override;

  const UVRecords &GetRecords() const { return _records; }
  const RString &GetName() const { return _name; }
  bool IsMaterial() const { return _isMaterial; }

private:
  UVRecords _records;
  RString _name;
  bool _isMaterial;
};
