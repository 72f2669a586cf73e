// Named selections: store, rename, delete, drop the empty ones, normalize a group.
#include "document/handlers/namedSelCommands.hpp"

#include "base/Strings/stringRes.hpp"
#include "document/commands/comIntPorts.hpp"
#include "document/commands/commandStream.hpp"
#include "model/lodObject.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// The longest name a record gives a command (ReadStreamString with 256).
constexpr int32_t MaxRecordName = 255;
constexpr uint32_t SelectionExistsId = 201;

bool ReadName(std::istream &in, std::string &name) { return ReadStreamString(in, MaxRecordName, name); }
} // namespace

void CINamedSelCommand::Save(std::ostream &out) const { WriteStreamString(_name.c_str(), out); }

int32_t CISaveSelection::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  if (!level) return 1;
  return level->SaveNamedSel(_name.c_str()) ? 0 : 1;
}

CICommand *CISaveSelection::CreateFromStream(std::istream &in)
{
  std::string name;
  return ReadName(in, name) ? new CISaveSelection(name) : nullptr;
}

int32_t CIRenameNamedSel::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  if (!level) return 1;
  int32_t from = level->FindNamedSel(_oldName.c_str()), to = level->FindNamedSel(_newName.c_str());
  // A clash needs a different slot to hold the new name. When both names find the same slot, or
  // neither finds one, the model's own rename decides the result.
  if (to < 0 || to == from) return level->RenameNamedSel(_oldName.c_str(), _newName.c_str()) ? 0 : 1;
  GetMessageBox()->ShowMessage(FormatResourceString(SelectionExistsId, _newName.c_str()), IMessageBox::Plain);
  return -1;
}

void CIRenameNamedSel::Save(std::ostream &out) const
{
  // CreateFromStream reads the names back in this order; swapping the two writes would reverse the
  // rename on replay.
  WriteStreamString(_oldName.c_str(), out);
  WriteStreamString(_newName.c_str(), out);
}

CICommand *CIRenameNamedSel::CreateFromStream(std::istream &in)
{
  std::string from, to;
  if (!ReadName(in, from) || !ReadName(in, to)) return nullptr;
  return new CIRenameNamedSel(from, to);
}

int32_t CISetProxy::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  if (!level) return 1;
  // The points are marked while the selection can still be found by its old name, so this has to
  // come before the rename.
  if (const NamedSelection *sel = level->GetNamedSelByName(_oldName.c_str()))
    for (int32_t i = 0; i < level->NPoints(); ++i)
      if (sel->PointSelected(i)) level->Point(i).flags |= PointProxy;
  return CIRenameNamedSel::Execute(model);
}

int32_t CIDeleteSelection::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  return level && level->DeleteNamedSel(_name.c_str()) ? 0 : 1;
}

CICommand *CIDeleteSelection::CreateFromStream(std::istream &in)
{
  std::string name;
  return ReadName(in, name) ? new CIDeleteSelection(name) : nullptr;
}

int32_t ISelDelEmpty::Execute(LODObject *model)
{
  if (ObjectData *level = model->Active()) level->DeleteEmptyNamedSelections();
  return 0;
}

// ---------------------------------------------------------------------------------------

CINormalizeSelections::CINormalizeSelections(int32_t redefinedSlot, const GroupMembers &members) : _slot(redefinedSlot)
{
  // The command keeps its own copy of the membership, so a later change to the bar's groups does
  // not alter what a repeated run does.
  std::memcpy(_members, members, sizeof _members);
  _recordable = false;
}

int32_t CINormalizeSelections::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  // The range is tested before the slot is looked up, since the slot number comes from the caller.
  if (!level || _slot < 0 || _slot >= ObjectData::MaxNamedSel || !level->GetNamedSel(_slot)) return 0;
  const NamedSelection &redefined = *level->GetNamedSel(_slot);
  std::vector<NamedSelection *> others;
  // The redefined selection is left out because its weights are the fixed part; member slots that
  // hold no selection are passed over.
  for (int32_t k = 0; k < ObjectData::MaxNamedSel; ++k)
    if (_members[k] && k != _slot && level->GetNamedSel(k)) others.push_back(level->GetNamedSel(k));
  if (others.empty()) return 0;
  for (NamedSelection *m : others) m->ValidatePoints();
  for (int32_t i = 0; i < level->NPoints(); ++i)
  {
    // Three running values cover the members still to do: b is their number, c the sum of their
    // old weights, d the share left to give out. With the redefined weight 55 and old weights 100
    // and 50, d starts at 200/255 and c at 150/255; the members get 133 and 67, and 55 + 133 + 67
    // = 255.
    float b = float(others.size()), c = 0;
    for (NamedSelection *m : others) c += float(m->PointWeight(i)) / 255;
    float d = 1 - float(redefined.PointWeight(i)) / 255;
    for (NamedSelection *m : others)
    {
      float g = float(m->PointWeight(i)) / 255;
      // If the remaining old weights are all 0 there is no proportion to keep, so the share is
      // split evenly: 200 left for two members gives 100 each.
      float h = c != 0 ? d * g / c : d / b;
      float w = std::nearbyint(h * 255);
      // The clamp keeps a value that float error pushed past either end from wrapping in the
      // conversion to a byte.
      m->SetWeightRaw(i, uint8_t(std::clamp(w, 0.0f, 255.0f)));
      // The exact share h is subtracted, not the rounded weight, so the next member's share is
      // worked out from unrounded values.
      c -= g, d -= h, b -= 1;
    }
  }
  return 0;
}

void CSelectionGroup::Reset()
{
  for (Group &g : _groups)
  {
    std::memset(g.members, 0, sizeof g.members);
    g.key = -1.0f;
  }
  _counter = 0;
}

int32_t CSelectionGroup::Find(float key) const
{
  // The comparison is exact, so the key must be the very value given to Add. A key of -1 matches a
  // free group.
  for (int32_t i = 0; i < Groups; ++i)
    if (_groups[i].key == key) return i;
  return -1;
}

int32_t CSelectionGroup::Add(float key)
{
  int32_t chosen = -1;
  for (int32_t i = 0; i < Groups && chosen < 0; ++i)
    if (_groups[i].key < 0) chosen = i;
  if (chosen < 0)
  {
    // The counter moves only when a group is taken over: with all four in use, successive calls
    // replace groups 0, 1, 2, 3 and then 0 again.
    chosen = _counter;
    _counter = (_counter + 1) % Groups;
  }
  _groups[chosen].key = key;
  std::memset(_groups[chosen].members, 0, sizeof _groups[chosen].members);
  return chosen;
}

void CSelectionGroup::Remove(float key)
{
  int32_t g = Find(key);
  if (g < 0) return;
  _groups[g].key = -1.0f;
  std::memset(_groups[g].members, 0, sizeof _groups[g].members);
}

// ---------------------------------------------------------------------------------------

std::string NewSelectionName(const ObjectData &level, const char *base)
{
  std::string name = base;
  // For the base "Arm" the names tried are "Arm", "Arm 1", "Arm 2" and so on.
  for (int32_t n = 1; level.FindNamedSel(name.c_str()) >= 0; ++n) name = std::string(base) + " " + std::to_string(n);
  return name;
}

std::string ProxyName(const char *prefix, const char *name, int32_t number)
{
  char digits[16];
  // At least two digits: 1 gives ".01" and 100 gives ".100".
  std::snprintf(digits, sizeof digits, "%02d", number);
  return std::string(prefix) + name + "." + digits;
}

std::string FirstFreeProxyName(const ObjectData &level, const char *prefix, const char *name)
{
  std::string candidate;
  // No upper bound is needed, as a level has a limited number of named selections and some number
  // is therefore free.
  for (int32_t n = 1;; ++n)
  {
    candidate = ProxyName(prefix, name, n);
    if (level.FindNamedSel(candidate.c_str()) < 0) return candidate;
  }
}
