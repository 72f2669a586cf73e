#pragma once
// What the vertex properties dialog shows and applies, without the window: the chosen
// points merged into one set of fields, the value and mask points the fields make, and
// the filter by the fields.

#include "tools/props/propFields.hpp"
#include "tools/props/setVertexProp.hpp"

#include <cstdint>
#include <string>
#include <vector>

class ObjectData;

// One group of radio buttons over point flag bits: the values of its buttons in button
// order, and the bits in the order a point shows them (the first bit the point has
// chooses; a bit without a button shows no choice).
struct VertexFlagGroup
{
  uint32_t mask;
  std::vector<uint32_t> values;
  std::vector<uint32_t> shownBits;
};
enum VertexGroup
{
  VertexSurface,
  VertexFog,
  VertexDecal,
  VertexLighting,
  VertexNormals,
  VertexGroupCount,
};
const VertexFlagGroup &GetVertexFlagGroup(int32_t group);
inline constexpr uint32_t VertexHidden = 0x1000000;
inline constexpr uint32_t VertexUserMask = 0xFF0000;
inline constexpr int32_t VertexUserShift = 16;
inline constexpr float VertexFilterTolerance = 0.005f;

struct VertexPropFields
{
  int32_t count = 0;
  std::string x, y, z, user;
  // Button index per group, -1 when none is set.
  int32_t groups[VertexGroupCount] = {-1, -1, -1, -1, -1};
  CheckState hidden = CheckState::Mixed;
};

// The button a group shows for flags (-1 none).
int32_t ShownVertexChoice(int32_t group, uint32_t flags);
// The list line of point i: index, position, user value and flags.
std::string VertexListLine(const ObjectData &level, int32_t point);
// The fields of the points (indices of level's points, in the order chosen).
VertexPropFields MergeVertexFields(const ObjectData &level, const std::vector<int32_t> &points);
// The dialog's state applied onto flags: set groups replace their bits, a determinate
// hidden box sets or clears its bit.
uint32_t ApplyVertexFields(const VertexPropFields &fields, uint32_t flags);
// The value and mask points the fields make. The mask holds the groups and the box the
// fields fix, and the user bits when a user value reads; bits the dialog does not show
// are never in it, so applying keeps them.
void BuildVertexMask(const VertexPropFields &fields, VertexPropPoint &value, VertexPropPoint &mask);
bool VertexMatches(const ObjectData &level, int32_t point, const VertexPropPoint &value, const VertexPropPoint &mask);
