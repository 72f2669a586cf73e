// The mass and named-property commands of the side bars.
#include "document/handlers/barCommands.hpp"

#include "model/binaryStream.hpp"
#include "model/lodObject.hpp"

#include <istream>
#include <ostream>

// Sets the mass of selected points or edits named properties on the active level. The mass command
// saves itself and can be rebuilt from its record, while the property command is not recordable.
// Without an active level both do nothing and return 0.
int32_t CISetMass::Execute(LODObject *model)
{
  if (ObjectData *level = model->Active()) level->SetSelectionMass(_mass, _keepTotal);
  return 0;
}

void CISetMass::Save(std::ostream &out) const
{
  ModelIo::PutF32(out, _mass);
  out.put(char(_keepTotal ? 1 : 0));
}

CICommand *CISetMass::CreateFromStream(std::istream &in)
{
  float mass;
  if (!ModelIo::GetF32(in, mass)) return nullptr;
  // Kept as an int so that the end of the stream differs from a byte of 255.
  int keep = in.get();
  if (keep == std::char_traits<char>::eof()) return nullptr;
  return new CISetMass(mass, keep != 0);
}

CINamedProp::CINamedProp(int32_t mode, const char *name, const char *value, const char *oldName)
    : _name(name ? name : ""), _value(value ? value : ""), _oldName(oldName ? oldName : ""), _mode(mode)
{
  _recordable = false;
}

int32_t CINamedProp::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  if (!level) return 0;
  switch (_mode)
  {
  case Set:
    return level->SetNamedProp(_name.c_str(), _value.c_str()) ? 0 : 1;
  case Delete:
    level->DeleteNamedProp(_name.c_str());
    return 0;
  case Rename:
    // Deleting first frees a slot for the new name.
    level->DeleteNamedProp(_oldName.c_str());
    return level->SetNamedProp(_name.c_str(), _value.c_str()) ? 0 : 1;
  default:
    return 0;
  }
}
