// The commands through which the named selections bar changes named selections, the
// normalize groups (per level, a set of named selections whose point weights are kept
// summing to 255 whenever one member is redefined) and the rules of new names.
#pragma once

#include "document/commands/command.hpp"

#include <cstdint>
#include <iosfwd>
#include <string>

class ObjectData;

// A command on one named selection; its record is the name, zero-terminated (a recorded
// name is read up to 255 characters, the rest of a longer one skipped).
class CINamedSelCommand : public CICommand
{
public:
  explicit CINamedSelCommand(std::string name) : _name(std::move(name)) {}

  void Save(std::ostream &out) const override;
  const std::string &GetName() const { return _name; }

protected:
  std::string _name;
};

// Stores the active level's current selection under the name (ObjectData::SaveNamedSel).
// 0 when the name took a free slot; 1 when a selection of that name was replaced (it is
// stored all the same, and the interpreter then undoes it) or every slot is used.
class CISaveSelection : public CINamedSelCommand
{
public:
  static constexpr int32_t TypeId = 9;

  explicit CISaveSelection(std::string name) : CINamedSelCommand(std::move(name)) {}

  int32_t Execute(LODObject *model) override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  static CICommand *CreateFromStream(std::istream &in);
};

// Renames a named selection of the active level. 0 when renamed; 1 when the model
// refuses (no selection of the old name, or the name is its own already); -1, after the message "Selection ... is already exist" (201),
// when another selection has the new name.
class CIRenameNamedSel : public CICommand
{
public:
  static constexpr int32_t TypeId = 8;

  CIRenameNamedSel(std::string oldName, std::string newName)
      : _oldName(std::move(oldName)), _newName(std::move(newName))
  {
  }

  int32_t Execute(LODObject *model) override;
  // The old name, then the new name, each zero-terminated.
  void Save(std::ostream &out) const override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  static CICommand *CreateFromStream(std::istream &in);

  const std::string &GetOldName() const { return _oldName; }
  const std::string &GetNewName() const { return _newName; }

protected:
  std::string _oldName, _newName;
};

// The rename that makes a selection a proxy: it first marks the selection's points as
// proxy points (point flag 0x1000000). Recorded as the plain rename, so a replay renames
// without marking.
class CISetProxy : public CIRenameNamedSel
{
public:
  CISetProxy(std::string oldName, std::string newName) : CIRenameNamedSel(std::move(oldName), std::move(newName)) {}

  int32_t Execute(LODObject *model) override;
};

// Deletes the active level's named selection of that name: 0, or 1 when there is none.
class CIDeleteSelection : public CINamedSelCommand
{
public:
  static constexpr int32_t TypeId = 2;

  explicit CIDeleteSelection(std::string name) : CINamedSelCommand(std::move(name)) {}

  int32_t Execute(LODObject *model) override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  static CICommand *CreateFromStream(std::istream &in);
};

// Deletes every named selection of the active level that selects no point and no face.
// Its record is the type id alone. Always 0.
class ISelDelEmpty : public CICommand
{
public:
  static constexpr int32_t TypeId = 41;

  int32_t Execute(LODObject *model) override;
  void Save(std::ostream &) const override {}
  int32_t GetMacroTypeId() const override { return TypeId; }
  static CICommand *CreateFromStream(std::istream &) { return new ISelDelEmpty; }
};

// Membership bytes of a normalize group: one per named-selection slot, 1 for a member.
using GroupMembers = uint8_t[2048];

// Makes the members of a group share, at every point, what the redefined selection
// leaves of 255: in proportion to their old weights, or equally where they all were 0.
// Not recordable. Always 0 (nothing happens when the slot holds no selection).
class CINormalizeSelections : public CICommand
{
public:
  CINormalizeSelections(int32_t redefinedSlot, const GroupMembers &members);

  int32_t Execute(LODObject *model) override;

private:
  int32_t _slot;
  GroupMembers _members;
};

// The named selections bar's normalize groups: four groups, each the membership bytes
// and the resolution of the level it belongs to (-1 when free), and a counter that picks
// the group a fifth level takes.
class CSelectionGroup
{
public:
  static constexpr int32_t Groups = 4;

  CSelectionGroup() { Reset(); }
  // Every group free and empty; the counter at 0 (also when a new model starts).
  void Reset();
  // The first group of exactly this key, or -1.
  int32_t Find(float key) const;
  // The first free group, else the one at the counter (which then advances, wrapping
  // after 3); it gets the key and no members. Its index.
  int32_t Add(float key);
  // Frees the group of the key, when there is one.
  void Remove(float key);

  float Key(int32_t group) const { return _groups[group].key; }
  GroupMembers &Members(int32_t group) { return _groups[group].members; }
  const GroupMembers &Members(int32_t group) const { return _groups[group].members; }
  int32_t Counter() const { return _counter; }

private:
  struct Group
  {
    GroupMembers members;
    float key;
  };
  Group _groups[Groups];
  int32_t _counter;
};

// The name of a new named selection: the base ("New Selection"), else the base, a blank
// and the first counter value from 1 on that no selection of the level has.
std::string NewSelectionName(const ObjectData &level, const char *base);
// The first name the proxy pattern (the proxy prefix and "%s.%02d") gives for the name
// with the numbers 1, 2, ... that no selection of the level has.
std::string FirstFreeProxyName(const ObjectData &level, const char *prefix, const char *name);
// The pattern's name for one number.
std::string ProxyName(const char *prefix, const char *name, int32_t number);
