// What the vertex properties dialog shows and applies.
#include "tools/props/vertexPropModel.hpp"

#include "model/objectData.hpp"

#include <cmath>
#include <cstdio>

// Turns point records into dialog fields, and the fields back into a value point and a mask point.
// MergeVertexFields reduces the chosen points to one set of fields, in which a group they differ
// on becomes -1; BuildVertexMask leaves such a group out of the mask, so its bits in the points
// stay as they are. Reading and writing the groups both go through one table, which ties button
// numbers to flag bits.
const VertexFlagGroup &GetVertexFlagGroup(int32_t group)
{
  static const VertexFlagGroup groups[VertexGroupCount] = {
    {0xF0, {0, 0x10, 0x20, 0x80, 0x40}, {0x80, 0x40, 0x20, 0x10}},
    {0x300, {0, 0x100, 0x200}, {0x200, 0x100}},
    {0x3000, {0, 0x2000}, {0x2000, 0x1000}},
    {0xF, {0, 1, 2, 4, 8}, {8, 4, 2, 1}},
    {0x6000000, {0, 0x4000000, 0x2000000}, {0x4000000, 0x2000000}},
  };
  return groups[group];
}

int32_t ShownVertexChoice(int32_t group, uint32_t flags)
{
  const VertexFlagGroup &g = GetVertexFlagGroup(group);
  for (uint32_t bit : g.shownBits)
  {
    // The order of shownBits settles flags with several bits of a group: 0x30 in the first group
    // meets 0x20 before 0x10 and shows button 2. In the third group 0x1000 alone has no button and
    // gives -1.
    if (!(flags & bit)) continue;
    for (size_t i = 0; i < g.values.size(); ++i)
      if (g.values[i] == bit) return int32_t(i);
    return -1;
  }
  return 0;
}

std::string VertexListLine(const ObjectData &level, int32_t i)
{
  const PointRecord &p = level.Point(i);
  char line[200];
  // The largest finite float prints as 44 characters here, so three of them with the other columns
  // and tabs fit in 200.
  std::snprintf(line, sizeof line, "%5d\t%8.3f\t%8.3f\t%8.3f\t%d\t%08x", i, double(p.x), double(p.y), double(p.z),
                int32_t((p.flags & VertexUserMask) >> VertexUserShift), p.flags);
  return line;
}

namespace
{
// A decimal comma reads as a point.
bool ReadCoordinate(std::string text, float &out)
{
  for (char &ch : text)
    if (ch == ',') ch = '.';
  return ReadDecimalField(text.c_str(), out);
}
} // namespace

VertexPropFields MergeVertexFields(const ObjectData &level, const std::vector<int32_t> &points)
{
  VertexPropFields fields;
  fields.count = int32_t(points.size());
  bool first = true;
  for (int32_t i : points)
  {
    const PointRecord &p = level.Point(i);
    // Points are compared by their shown text, so 1.0001 and 1.0004 both read "1.000" and count as
    // equal.
    std::string x = FormatField("%.3f", double(p.x)), y = FormatField("%.3f", double(p.y)),
                z = FormatField("%.3f", double(p.z));
    std::string user = FormatField("%d", int32_t((p.flags & VertexUserMask) >> VertexUserShift));
    CheckState hidden = p.flags & VertexHidden ? CheckState::Checked : CheckState::Unchecked;
    if (first)
    {
      fields.x = x, fields.y = y, fields.z = z, fields.user = user;
      for (int32_t g = 0; g < VertexGroupCount; ++g) fields.groups[g] = ShownVertexChoice(g, p.flags);
      fields.hidden = hidden;
      first = false;
      continue;
    }
    MergeFieldText(fields.x, x);
    MergeFieldText(fields.y, y);
    MergeFieldText(fields.z, z);
    MergeFieldText(fields.user, user);
    // Once a group is -1 it stays so, whatever later points show; the hidden box stays Mixed in
    // the same way.
    for (int32_t g = 0; g < VertexGroupCount; ++g)
      if (fields.groups[g] != ShownVertexChoice(g, p.flags)) fields.groups[g] = -1;
    if (fields.hidden != hidden) fields.hidden = CheckState::Mixed;
  }
  return fields;
}

uint32_t ApplyVertexFields(const VertexPropFields &fields, uint32_t flags)
{
  if (fields.hidden == CheckState::Unchecked) flags &= ~VertexHidden;
  if (fields.hidden == CheckState::Checked) flags |= VertexHidden;
  for (int32_t g = 0; g < VertexGroupCount; ++g)
  {
    const VertexFlagGroup &group = GetVertexFlagGroup(g);
    int32_t choice = fields.groups[g];
    // A choice of 0 clears the bits of the group, while -1 leaves them as they were.
    if (choice >= 0 && size_t(choice) < group.values.size())
      flags = (flags & ~group.mask) | group.values[size_t(choice)];
  }
  return flags;
}

// The mask holds only the groups and the box the fields fix, and the user bits when a user
// value was read. A mask taken as the bits where the fields applied onto 0 and onto
// 0x07FF33FF agree would also hold bits 10, 11, 14, 15 and 27 to 31, which no control
// shows: every apply would clear them and lose flags that files and other tools set.
void BuildVertexMask(const VertexPropFields &fields, VertexPropPoint &value, VertexPropPoint &mask)
{
  value = VertexPropPoint();
  mask = VertexPropPoint();
  if (ReadCoordinate(fields.x, value.x)) mask.x = 1;
  if (ReadCoordinate(fields.y, value.y)) mask.y = 1;
  if (ReadCoordinate(fields.z, value.z)) mask.z = 1;
  // Applied onto 0, the groups left open give zero bits, which the mask keeps from being used.
  value.flags = ApplyVertexFields(fields, 0);
  if (fields.hidden != CheckState::Mixed) mask.flags |= VertexHidden;
  for (int32_t g = 0; g < VertexGroupCount; ++g)
    if (fields.groups[g] >= 0) mask.flags |= GetVertexFlagGroup(g).mask;
  int32_t user;
  if (ReadWholeField(fields.user.c_str(), user))
  {
    // Masking keeps the low eight bits of the number, so it cannot spill into the hidden bit
    // above: 255 gives 0xFF0000.
    value.flags |= (uint32_t(user) << VertexUserShift) & VertexUserMask;
    mask.flags |= VertexUserMask;
  }
}

bool VertexMatches(const ObjectData &level, int32_t i, const VertexPropPoint &value, const VertexPropPoint &mask)
{
  const PointRecord &p = level.Point(i);
  // The XOR marks differing bits, and the mask drops those the fields leave open. An empty mask
  // therefore matches any point.
  if ((p.flags ^ value.flags) & mask.flags) return false;
  auto near = [](float a, float b) { return std::fabs(a - b) < VertexFilterTolerance; };
  return (mask.x == 0 || near(p.x, value.x)) && (mask.y == 0 || near(p.y, value.y)) &&
         (mask.z == 0 || near(p.z, value.z));
}
