// Using a named selection.
#include "tools/selUse.hpp"

#include "document/commands/commandFactory.hpp"
#include "document/commands/commandStream.hpp"
#include "model/binaryStream.hpp"

#include <istream>
#include <ostream>

CISelUse::CISelUse(const char *name, int32_t mode) : _name(name ? name : ""), _mode(mode)
{
  _marksModelChanged = false;
}

int32_t CISelUse::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  // A model without an active level gives the same result as an unknown name.
  if (!level) return 1;
  return level->UseNamedSel(_name.c_str(), _mode) ? 0 : 1;
}

void CISelUse::Save(std::ostream &out) const
{
  // CreateFromStream reads the fields in this order.
  ModelIo::PutU32(out, uint32_t(_mode));
  WriteStreamString(_name.c_str(), out);
}

bool CISelUse::CanMergeWith(const CICommand *previous) const
{
  // Adding and subtracting build on the selection the previous command left, so that command has
  // to stay.
  if (_mode != Replace || !previous) return false;
  int32_t id = previous->GetMacroTypeId();
  return id == MacroSelUse || id == MacroSelectByTexture || id == MacroSelect;
}

CICommand *CISelUse::CreateFromStream(std::istream &in)
{
  uint32_t mode;
  if (!ModelIo::GetU32(in, mode)) return nullptr;
  char name[256];
  ReadStreamString(256, in, name);
  // The stream's state tells whether the name could be read, and it must be tested before a
  // command is allocated.
  if (in.fail()) return nullptr;
  auto *command = new CISelUse(name, int32_t(mode));
  // Overrides the false set by the constructor.
  command->_marksModelChanged = true;
  return command;
}
