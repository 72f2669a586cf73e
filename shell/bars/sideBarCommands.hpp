#pragma once
// The commands the side bars build whose classes belong to the document's editing
// commands: the named selections' commands and normalize groups, the level commands and
// the animation phase commands. Each entry makes one new command (the interpreter takes
// it); a new SideBarCommands holds the document's commands (sideBarCommands.cpp). An item
// whose entry is empty says which command is missing and changes nothing. Tests put
// stand-ins in their place:
//
//   GetSideBarCommands().deleteSelection.run = [](const char *name) { return new FakeDelete(name); };

#include "document/doc/editingTools.hpp"

#include <cstdint>

class CICommand;
class ObjectData;

// The named selections bar's normalize groups: four groups, each a membership byte per
// selection slot and the resolution of its level as key (-1 free).
class ISelectionGroups
{
public:
  static constexpr int32_t Slots = 2048;
  // The group of the key, -1 when none.
  virtual int32_t Find(float key) = 0;
  // A free group for the key (else the groups in turn), its members cleared.
  virtual int32_t Add(float key) = 0;
  virtual void Remove(float key) = 0;
  // The group's 2048 membership bytes.
  virtual uint8_t *Members(int32_t group) = 0;
  // Every group free again (a new model).
  virtual void Reset() = 0;

protected:
  ~ISelectionGroups() = default;
};

struct SideBarCommands
{
  SideBarCommands();

  // Named selections.
  ToolEntry<CICommand *(const char *name)> saveSelection{"Save selection (CISaveSelection)", {}};
  ToolEntry<CICommand *(const char *oldName, const char *newName)> renameSelection{
      "Rename selection (CIRenameNamedSel)", {}};
  // The rename that marks the points of a proxy's triangle first.
  ToolEntry<CICommand *(const char *oldName, const char *newName)> setProxy{"Proxy (CISetProxy)", {}};
  ToolEntry<CICommand *(const char *name)> deleteSelection{"Delete selection (CIDeleteSelection)", {}};
  ToolEntry<CICommand *()> deleteEmptySelections{"Delete empty selections (ISelDelEmpty)", {}};
  // Keeps the weights of the members summing to 1 with the redefined selection's.
  ToolEntry<CICommand *(int32_t slot, const uint8_t *members)> normalizeSelections{
      "Normalize selections (CINormalizeSelections)", {}};
  // The bar's groups (one object for the program's run).
  ToolEntry<ISelectionGroups *()> selectionGroups{"Normalize groups (CSelectionGroup)", {}};

  // Levels.
  ToolEntry<CICommand *(float resolution, float source)> lodInsert{"New level (CILodInsert)", {}};
  ToolEntry<CICommand *(float resolution, float old)> lodChange{"Level properties (CILodChange)", {}};
  ToolEntry<CICommand *(float resolution)> lodDelete{"Delete level (CILodDelete)", {}};
  ToolEntry<CICommand *(float resolution)> lodSetActive{"Edit level (CILodSetActive)", {}};

  // Animation phases. The generic operation of a menu id on a phase with a value; the
  // step and centre operations get the centre selection the bar chose.
  ToolEntry<CICommand *(int32_t operation, int32_t phase, float value, const char *centre)> animSimple{
      "Animation phases (CIAnimSimple)", {}};
  ToolEntry<CICommand *(int32_t phase)> useAnimation{"Use animation phase (CIUseAnimation)", {}};
  ToolEntry<CICommand *(float x, float y, float z, float range, bool actualFrame, bool interpolate, bool loop)>
      softenSelected{"Soften Selected (CISoftenSelected)", {}};
  // Takes the level; over the selection the positions blend by point weight.
  ToolEntry<CICommand *(ObjectData *level, int32_t phase, bool overSelection)> pasteAnimation{
      "Paste Animation (CIPasteAnimation)", {}};
  ToolEntry<CICommand *(const char *path, bool allLevels)> fromMatrices{"From Matrices (CIFromMatrices)", {}};
};

// The process-wide entries.
SideBarCommands &GetSideBarCommands();
