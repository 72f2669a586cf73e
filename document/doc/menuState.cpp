// The document's menu rules and its status text.
#include "document/doc/menuState.hpp"

#include "document/doc/docIds.h"
#include "model/lodObject.hpp"
#include "base/Strings/stringRes.hpp"

#include <algorithm>
#include <cstdio>
#include <iterator>

// Turns plain facts about the document into menu states, UV-set popup entries and the status line,
// without touching any window. For the popup walk, LevelFacts adds the active level's counts to
// facts the caller has already filled in, and DocumentMenuRule then answers for one command id at
// a time. A MenuItemRule carries a value together with a flag saying whether that value is to be
// applied, so an id no rule knows comes back with both flags off. A missing model or level counts
// as zero faces and points instead of failing.
MenuFacts LevelFacts(const LODObject *model, MenuFacts facts)
{
  const ObjectData *level = model ? model->Active() : nullptr;
  facts.selectedFaces = level ? level->CountSelectedFaces() : 0;
  facts.selectedPoints = level ? level->CountSelectedPoints() : 0;
  facts.levelFaces = level ? level->NFaces() : 0;
  return facts;
}

namespace
{
// Id ranges (first, last) of one rule.
struct Range
{
  uint32_t first, last;
};

// N is deduced from the table, so a range can be added without stating a size. Both ends are
// inclusive, which is why a single id is written as {x, x}.
template <size_t N>
bool InRanges(uint32_t id, const Range (&ranges)[N])
{
  return std::any_of(std::begin(ranges), std::end(ranges), [id](Range r) { return id >= r.first && id <= r.last; });
}

// Items that need selected faces.
constexpr Range NeedFaces[] = {{32813, 32813}, {32913, 32913}, {32916, 32917}, {32923, 32924}, {32931, 32932},
                               {32935, 32937}, {32943, 32943}, {33085, 33085}, {33097, 33097}, {33126, 33126},
                               {33129, 33129}, {33131, 33131}, {33141, 33144}, {33203, 33203}, {33219, 33219},
                               {33265, 33265}, {33269, 33269}, {33271, 33271}, {33426, 33426}, {33511, 33511}};
// Transforms: selected points, or the frame being edited.
constexpr Range NeedPointsOrFrame[] = {{32903, 32905}, {33089, 33092}};
// Items that need selected points.
constexpr Range NeedPoints[] = {{32927, 32927}, {32933, 32933}, {32938, 32938}, {33039, 33039}, {33116, 33116},
                                {33130, 33130}, {33189, 33190}, {33236, 33236}, {57634, 57635}};
constexpr Range NeedOneFace[] = {{32929, 32929}, {33513, 33513}};
constexpr Range NeedTwoPoints[] = {{32939, 32940}};
constexpr Range NeedFacesInLevel[] = {{32947, 32948}};
constexpr Range NeedFrameEdited[] = {{33200, 33201}};
} // namespace

// Two independent chains run over the same id: the first may set the enabled state, the second the
// check mark. Within a chain the first match wins, so an id placed in two tables follows the
// earlier one. Example: id 32904 with no points selected and frameMode 2 lies in NeedPointsOrFrame
// and is enabled through frameEdited.
MenuItemRule DocumentMenuRule(uint32_t id, const MenuFacts &facts)
{
  MenuItemRule rule;
  const int32_t f = facts.selectedFaces, p = facts.selectedPoints;
  const bool frameEdited = facts.frameMode == 2;
  auto enable = [&rule](bool enabled) {
    rule.setsEnabled = true;
    rule.enabled = enabled;
  };
  auto check = [&rule](bool checked) {
    rule.setsCheck = true;
    rule.checked = checked;
  };
  if (InRanges(id, NeedFaces))
    enable(f != 0);
  else if (InRanges(id, NeedPointsOrFrame))
    enable(p != 0 || frameEdited);
  else if (InRanges(id, NeedPoints))
    enable(p != 0);
  else if (InRanges(id, NeedOneFace))
    enable(f == 1);
  else if (InRanges(id, NeedTwoPoints))
    enable(p >= 2);
  else if (id == 32941)
    enable(p == 3 || p == 4);
  else if (InRanges(id, NeedFacesInLevel))
    enable(facts.levelFaces != 0);
  else if (id == 32949)
    enable(p >= 3);
  else if (InRanges(id, NeedFrameEdited))
    enable(frameEdited);
  else if (id == ID_EDIT_PASTE)
    enable(facts.clipboardHasModel);
  // Check marks of the same walk.
  const bool gizmo = !facts.frameIsLocalAxis;
  // The gizmo marks need frameIsLocalAxis off, while 33499 and 33501 in DocumentUpdateRule need it
  // on, so the two pairs are never ticked together.
  if (id == 33064)
    check(false);
  else if (id == 33198)
    check(facts.frameMode != 0 && gizmo);
  else if (id == 33199)
    check(frameEdited && gizmo);
  return rule;
}

MenuItemRule DocumentUpdateRule(uint32_t id, const MenuFacts &facts)
{
  MenuItemRule rule;
  auto check = [&rule](bool checked) {
    rule.setsCheck = true;
    rule.checked = checked;
  };
  const bool localAxis = facts.frameIsLocalAxis;
  switch (id)
  {
  // Mode 2 also satisfies the test for mode != 0, so while the local axis is edited both 33499 and
  // 33501 are ticked.
  case 33499: check(facts.frameMode != 0 && localAxis); break;
  case 33501: check(facts.frameMode == 2 && localAxis); break;
  case 33510:
    rule.setsEnabled = true;
    rule.enabled = facts.frameMode != 0;
    break;
  case 33065: check(facts.usePin); break;
  case 33843: check(facts.recordingTransform); break;
  case 33231: check(facts.transformSwitches[0]); break;
  case 33232: check(facts.transformSwitches[1]); break;
  default: break;
  }
  return rule;
}

MenuItemRule UVSetEditRule(const ObjectData *level)
{
  const UVSet *active = level ? level->GetActiveUVSet() : nullptr;
  MenuItemRule rule;
  // Set unconditionally, so a missing level or active set greys the item instead of leaving its
  // old state.
  rule.setsEnabled = true;
  rule.enabled = active && active->GetId() != 0;
  return rule;
}

std::vector<UVSetMenuItem> UVSetMenuItems(ObjectData *level)
{
  std::vector<UVSetMenuItem> items;
  if (!level)
    return items;
  // Sorting must come before the loop, because the index i becomes part of the command id and
  // OnActivateUVSet subtracts the same base to get the set's position back.
  level->SortUVSets();
  const char *format = GStringRes.Get(IDS_UVSET_ACTIVATE);
  for (int32_t i = 0; i < level->NUVSets(); ++i)
  {
    const UVSet *set = level->GetUVSetAt(i);
    char text[64];
    std::snprintf(text, sizeof text, format, int(set->GetId()));
    items.push_back({uint32_t(ID_UVSET_ACTIVATE_FIRST + i), text, set == level->GetActiveUVSet()});
  }
  return items;
}

std::string FormatStatusText(const LODObject *model, int32_t sectionCount, int32_t fileSize)
{
  const ObjectData *level = model ? model->Active() : nullptr;
  char sections[16] = "???";
  if (sectionCount != -1)
    std::snprintf(sections, sizeof sections, "%d", int(sectionCount));
  const char *format = GStringRes.Get(IDS_DOC_STATUS);
  char text[512];
  // The resource string must take its arguments in this order and type: two integers, a string for
  // the sections, then three integers. Adding 512 before the division rounds to the nearest KB:
  // 1535 bytes give 2047 / 1024 = 1, and 1536 give 2048 / 1024 = 2. The sum is made in 64 bits so
  // that a size near the int32_t limit cannot overflow.
  std::snprintf(text, sizeof text, format, int(level ? level->NPoints() : 0), int(level ? level->NFaces() : 0),
                sections, int(level ? level->CountSelectedPoints() : 0), int(level ? level->CountSelectedFaces() : 0),
                int((int64_t(fileSize) + 512) / 1024));
  return text;
}
