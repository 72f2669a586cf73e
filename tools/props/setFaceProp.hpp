#pragma once
// Setting properties of chosen faces: the face properties dialog builds a value face and
// a mask face from its fields and applies them to the selected faces it lists.

#include "document/commands/command.hpp"

#include "base/Strings/rString.hpp"

#include <cstdint>
#include <iosfwd>
#include <vector>

// The fields of a face the properties dialog can set. As a mask: a u or v of 1 marks a
// coordinate to set, the name "A" marks a name to set, flags hold the bits to set.
struct FacePropFace
{
  float u[4] = {0, 0, 0, 0};
  float v[4] = {0, 0, 0, 0};
  RString texture;
  RString material;
  uint32_t flags = 0;
};

// The mark of a name to set in a mask face.
inline const char *FacePropNameMark = "A";

// Raised whenever a command changes texture or material names, so that the editor's
// texture and material lists are rebuilt; the lists take (and so lower) it.
void RaiseTextureNamesChanged();
bool TakeTextureNamesChanged();

class CISetFaceProp : public CICommand
{
public:
  static constexpr int32_t TypeId = 19;

  // Room for capacity ordinals; value and mask as described above.
  CISetFaceProp(int32_t capacity, const FacePropFace &value, const FacePropFace &mask);
  // Ordinals count the selected faces of the active level in index order; they are
  // appended in ascending order.
  void AddOrdinal(int32_t ordinal) { _ordinals.push_back(ordinal); }

  // 0. A command read back from a stream has no fields (its record is empty) and
  // changes nothing.
  int32_t Execute(LODObject *model) override;
  // The record is empty.
  void Save(std::ostream &out) const override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  static CICommand *CreateFromStream(std::istream &in);

  bool HasFields() const { return _hasFields; }

private:
  CISetFaceProp() = default;

  FacePropFace _value;
  FacePropFace _mask;
  std::vector<int32_t> _ordinals;
  bool _hasFields = false;
};
