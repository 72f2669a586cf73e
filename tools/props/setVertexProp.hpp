#pragma once
// Setting properties of chosen points: the vertex properties dialog builds a value point
// and a mask point from its fields and applies them to the selected points it lists.

#include "document/commands/command.hpp"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <vector>

// Position and flags of a point. As a mask: a coordinate other than 0 marks it to set,
// the flags hold the bits to set.
struct VertexPropPoint
{
  float x = 0, y = 0, z = 0;
  uint32_t flags = 0;
};

class CISetVertexProp : public CICommand
{
public:
  static constexpr int32_t TypeId = 18;

  // With a capacity of 0 or more the command acts on the listed ordinals only; a
  // command read from a stream has no list and acts on every selected point.
  CISetVertexProp(const VertexPropPoint &value, const VertexPropPoint &mask, int32_t capacity);
  // Ordinals count the points of the active level selected with a weight other than 0,
  // in index order; they are appended in ascending order.
  void AddOrdinal(int32_t ordinal) { _ordinals->push_back(ordinal); }

  int32_t Execute(LODObject *model) override;
  // Value x, y, z (f32), flags (u32), then the mask in the same form; the ordinals are
  // not recorded.
  void Save(std::ostream &out) const override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  static CICommand *CreateFromStream(std::istream &in);

  const VertexPropPoint &Value() const { return _value; }
  const VertexPropPoint &Mask() const { return _mask; }
  bool HasOrdinals() const { return _ordinals.has_value(); }

private:
  VertexPropPoint _value;
  VertexPropPoint _mask;
  std::optional<std::vector<int32_t>> _ordinals;
};
