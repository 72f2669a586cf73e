// The process-wide entries of the side bars' commands, filled with the document's
// named-selection, level and animation phase commands.
#include "shell/bars/sideBarCommands.hpp"

#include "document/handlers/animCommands.hpp"
#include "document/handlers/lodCommands.hpp"
#include "document/handlers/namedSelCommands.hpp"
#include "model/objectData.hpp"

#include <memory>
#include <string>

namespace
{
// The named selections bar's view of the document's normalize groups.
class SelectionGroups final : public ISelectionGroups
{
public:
  // The overrides pass their calls straight to the wrapped CSelectionGroup, so the bar needs to
  // know just the interface.
  int32_t Find(float key) override { return _groups.Find(key); }
  int32_t Add(float key) override { return _groups.Add(key); }
  void Remove(float key) override { _groups.Remove(key); }
  uint8_t *Members(int32_t group) override { return _groups.Members(group); }
  void Reset() override { _groups.Reset(); }

private:
  CSelectionGroup _groups;
};
// The cast to GroupMembers in normalizeSelections relies on this size; a GroupMembers of another
// size than 2048 stops the build here.
static_assert(sizeof(GroupMembers) == ISelectionGroups::Slots, "a group holds a byte per selection slot");
} // namespace

// The lambdas capture nothing and build their command with new at the moment of the call. The raw
// pointer goes to the caller, who has to pass it on or delete it.
SideBarCommands::SideBarCommands()
{
  saveSelection.run = [](const char *name) -> CICommand * { return new CISaveSelection(name); };
  renameSelection.run = [](const char *oldName, const char *newName) -> CICommand * {
    return new CIRenameNamedSel(oldName, newName);
  };
  setProxy.run = [](const char *oldName, const char *newName) -> CICommand * { return new CISetProxy(oldName, newName); };
  deleteSelection.run = [](const char *name) -> CICommand * { return new CIDeleteSelection(name); };
  deleteEmptySelections.run = []() -> CICommand * { return new ISelDelEmpty; };
  normalizeSelections.run = [](int32_t slot, const uint8_t *members) -> CICommand * {
    // The bytes are viewed in place as a GroupMembers, so members must be non-null and point to
    // 2048 readable bytes.
    return new CINormalizeSelections(slot, *reinterpret_cast<const GroupMembers *>(members));
  };
  selectionGroups.run = []() -> ISelectionGroups * {
    // Made on the first call and shared by later ones, so the groups last between calls and the
    // caller must not delete the pointer.
    static SelectionGroups groups;
    return &groups;
  };

  lodInsert.run = [](float resolution, float source) -> CICommand * { return new CILodInsert(resolution, source); };
  lodChange.run = [](float resolution, float old) -> CICommand * { return new CILodChange(resolution, old); };
  lodDelete.run = [](float resolution) -> CICommand * { return new CILodDelete(resolution); };
  lodSetActive.run = [](float resolution) -> CICommand * { return new CILodSetActive(resolution); };

  animSimple.run = [](int32_t operation, int32_t phase, float value, const char *centre) -> CICommand * {
    // A null centre is turned into an empty string before it reaches the command.
    return new CIAnimSimple(operation, phase, value, centre ? centre : "");
  };
  useAnimation.run = [](int32_t phase) -> CICommand * { return new CIUseAnimation(phase); };
  softenSelected.run = [](float x, float y, float z, float range, bool actualFrame, bool interpolate,
                          bool loop) -> CICommand * {
    CISoftenSelected::Values values;
    values.x = x;
    values.y = y;
    values.z = z;
    values.timeRange = range;
    values.actualFrame = actualFrame ? 1 : 0;
    values.interpolate = interpolate ? 1 : 0;
    values.loop = loop ? 1 : 0;
    return new CISoftenSelected(values);
  };
  pasteAnimation.run = [](ObjectData *level, int32_t phase, bool overSelection) -> CICommand * {
    // Ownership is taken first, so the level is freed even if making the command throws. The
    // caller must not use or delete it afterwards.
    std::unique_ptr<ObjectData> source(level);
    if (overSelection)
      return new CIPasteAnimationOverSel(std::move(source), phase);
    return new CIPasteAnimation(std::move(source), phase);
  };
  fromMatrices.run = [](const char *path, bool allLevels) -> CICommand * {
    // As with the centre above, a null path becomes an empty string.
    return new CIFromMatrices(path ? path : "", allLevels);
  };
}

SideBarCommands &GetSideBarCommands()
{
  // An entry replaced through the returned reference is replaced for all later callers too.
  static SideBarCommands commands;
  return commands;
}
