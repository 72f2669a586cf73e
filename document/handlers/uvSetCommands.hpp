// The commands that add, delete, activate and renumber the UV sets of the active level.
// None can be recorded: action files hold no UV-set steps, and the factory reads none.
#pragma once

#include "document/commands/command.hpp"

#include <cstdint>

// Adds a set of the id (-1: the first free id) and makes it active; a set of that id
// already there is only activated. -1 when no set can be made active.
class CIAddUVSet : public CICommand
{
public:
  explicit CIAddUVSet(int32_t id = -1) : _id(id) { _recordable = false; }
  int32_t Execute(LODObject *model) override;

private:
  int32_t _id;
};

// Deletes the active set (its id when the command was made); -1 for set 0, which stays.
class CIDeleteUVSet : public CICommand
{
public:
  explicit CIDeleteUVSet(int32_t id) : _id(id) { _recordable = false; }
  int32_t Execute(LODObject *model) override;

private:
  int32_t _id;
};

// Makes the set of the id active; -1 when the level has none. A run of activations keeps
// only the last one in the history.
class CISetActiveUVSet : public CICommand
{
public:
  static constexpr int32_t TypeId = 43;

  explicit CISetActiveUVSet(int32_t id) : _id(id) { _recordable = false; }
  int32_t Execute(LODObject *model) override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  bool CanMergeWith(const CICommand *previous) const override
  {
    return previous && previous->GetMacroTypeId() == TypeId;
  }

private:
  int32_t _id;
};

// Gives the active set the new id; a set that had it takes the active set's old id (the
// two are exchanged). -1 for an id below 0.
class CIChangeUVSetID : public CICommand
{
public:
  explicit CIChangeUVSetID(int32_t id) : _id(id) { _recordable = false; }
  int32_t Execute(LODObject *model) override;

private:
  int32_t _id;
};
