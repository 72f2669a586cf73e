// Selections built by the document's selection handlers.
#include "document/handlers/selectionTools.hpp"

#include "model/objectData.hpp"

#include <algorithm>

void ApplyStoreOperator(int32_t id, Selection &store, const Selection &current)
{
  switch (id)
  {
  case 33831: store = current; break;
  case 33832: store -= current; break;
  case 33833: store += current; break;
  case 33834: store &= current; break;
  case 33835:
  {
    // The common part has to be taken before the store changes. With points 1 and 2 stored and 2
    // and 3 current, it is 2; the union 1, 2, 3 less that leaves 1 and 3.
    Selection both = store;
    both &= current;
    store += current;
    store -= both;
    break;
  }
  default: break;
  }
}

bool SameSelection(const Selection &a, const Selection &b)
{
  if (a.GetOwner() != b.GetOwner()) return false;
  // Walking up to the larger count compares entries that only one of the two selections has.
  int32_t points = std::max(a.PointCount(), b.PointCount()), faces = std::max(a.FaceCount(), b.FaceCount());
  for (int32_t i = 0; i < points; ++i)
    if (a.PointWeight(i) != b.PointWeight(i)) return false;
  for (int32_t i = 0; i < faces; ++i)
    if (a.FaceFlag(i) != b.FaceFlag(i)) return false;
  return true;
}

uint32_t ParseFlagsHex(const char *text)
{
  uint32_t value = 0;
  // A null text ends the loop at once and gives 0.
  for (const char *c = text; c && *c; ++c)
  {
    int digit = *c >= '0' && *c <= '9' ? *c - '0' : *c >= 'a' && *c <= 'f' ? *c - 'a' + 10
                                                 : *c >= 'A' && *c <= 'F' ? *c - 'A' + 10
                                                                          : -1;
    // Only the low 32 bits remain, so of more than eight digits the last eight count: "123456789"
    // gives 0x23456789. In "0x20" the x is skipped and the result is 0x20.
    if (digit >= 0) value = value << 4 | uint32_t(digit);
  }
  return value;
}

void SelectByFlags(const ObjectData &level, uint32_t value, Selection &out)
{
  constexpr uint32_t ColourGroupBits = 0xF000;
  // Selection takes a non-const owner; the level itself is only read here.
  out = Selection(const_cast<ObjectData *>(&level));
  out.Validate();
  for (int32_t f = 0; f < level.NFaces(); ++f)
    if ((level.Face(f).flags & ~ColourGroupBits) == (value & ~ColourGroupBits)) out.SetFaceFlagRaw(f, 1);
  for (int32_t i = 0; i < level.NPoints(); ++i)
    if (level.Point(i).flags == value) out.SetWeightRaw(i, 255);
}

bool SelectPointsInManySelections(const ObjectData &level, Selection &out)
{
  out = Selection(const_cast<ObjectData *>(&level));
  out.Validate();
  bool any = false;
  const Selection &current = *level.GetSelection();
  for (int32_t i = 0; i < level.NPoints(); ++i)
  {
    if (!current.PointSelected(i)) continue;
    int32_t count = 0;
    // The scan stops at the fourth selection found, as further ones cannot change the answer.
    for (int32_t k = 0; k < ObjectData::MaxNamedSel && count <= 3; ++k)
      if (const NamedSelection *named = level.GetNamedSelConst(k)) count += named->PointSelected(i);
    if (count > 3)
    {
      out.SetWeightRaw(i, 255);
      any = true;
    }
  }
  return any;
}

bool MultiplePinCull(const ObjectData &level, const char *name, Selection &out)
{
  // The output is emptied before the name is looked up, so a false result also leaves an empty
  // selection of this level.
  out = Selection(const_cast<ObjectData *>(&level));
  out.Validate();
  int32_t slot = level.FindNamedSel(name);
  if (slot < 0) return false;
  const Selection pins = *level.GetNamedSelConst(slot);
  // The pin cull rewrites the current selection: it runs on a copy.
  ObjectData work(level);
  bool first = true;
  for (int32_t i = 0; i < level.NPoints(); ++i)
  {
    if (!pins.PointSelected(i)) continue;
    work.PinCull(level.Point(i).Position());
    const Selection &culled = *work.GetSelection();
    // The first cull is copied with its weights; later culls only clear entries they do not
    // select. What survives therefore keeps the first cull's weight, whatever weight later culls
    // give it.
    if (first)
    {
      for (int32_t p = 0; p < level.NPoints(); ++p) out.SetWeightRaw(p, culled.PointWeight(p));
      for (int32_t f = 0; f < level.NFaces(); ++f) out.SetFaceFlagRaw(f, culled.FaceFlag(f));
      first = false;
      continue;
    }
    for (int32_t p = 0; p < level.NPoints(); ++p)
      if (!culled.PointSelected(p)) out.SetWeightRaw(p, 0);
    for (int32_t f = 0; f < level.NFaces(); ++f)
      if (!culled.FaceSelected(f)) out.SetFaceFlagRaw(f, 0);
  }
  return true;
}
