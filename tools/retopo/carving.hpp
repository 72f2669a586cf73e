// Carving: the selected faces of the active level imprint the segments where they cross
// the other visible faces into those faces, each end of a segment becoming a fan point.
#pragma once

#include "document/commands/command.hpp"

#include <cstdint>
#include <iosfwd>

class ObjectData;

// Cuts every face that is neither selected nor hidden with every selected face, in face
// order; faces the cuts append are visited too. A target is cut only when its box,
// widened by 0.001, meets the tool's: a face outside cannot hold the common segment.
// boxTest false makes the plain scan, which gives the same level (the tests compare).
// Faces whose vertex count is not 3 or 4, or with a point that is not finite, are
// neither tools nor targets.
void Carve(ObjectData &level, bool boxTest = true);

// Carves the active level; recorded with an empty record. Always 0.
class CICarving : public CICommand
{
public:
  static constexpr int32_t TypeId = 40;

  int32_t Execute(LODObject *model) override;
  // The record is empty.
  void Save(std::ostream &out) const override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  static CICommand *CreateFromStream(std::istream &in);
};
