// Using a named selection.
#include "tools/selUse.hpp"

#include "document/commands/commandFactory.hpp"
#include "document/commands/commandStream.hpp"
#include "model/binaryStream.hpp"

#include <istream>
#include <ostream>

CISelUse::CISelUse(const char *name, bool add) : _name(name ? name : ""), _add(add) { _marksModelChanged = false; }

int32_t CISelUse::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  if (!level) return 1;
  return level->UseNamedSel(_name.c_str(), _add ? 1 : 0) ? 0 : 1;
}

void CISelUse::Save(std::ostream &out) const
{
  ModelIo::PutU32(out, _add ? 1u : 0u);
  WriteStreamString(_name.c_str(), out);
}

bool CISelUse::CanMergeWith(const CICommand *previous) const
{
  if (_add || !previous) return false;
  int32_t id = previous->GetMacroTypeId();
  return id == MacroSelUse || id == MacroSelectByTexture || id == MacroSelect;
}

CICommand *CISelUse::CreateFromStream(std::istream &in)
{
  uint32_t add;
  if (!ModelIo::GetU32(in, add)) return nullptr;
  char name[256];
  ReadStreamString(256, in, name);
  if (in.fail()) return nullptr;
  auto *command = new CISelUse(name, add != 0);
  command->_marksModelChanged = true;
  return command;
}
