// The UV-set commands.
#include "document/handlers/uvSetCommands.hpp"

#include "model/lodObject.hpp"
#include "model/uvSet.hpp"

int32_t CIAddUVSet::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  if (!level) return -1;
  int32_t id = _id;
  // A negative id goes straight to AddUVSet, and the id actually given is read back for the
  // activation.
  if (id < 0 || !level->GetUVSet(id))
  {
    UVSet *added = level->AddUVSet(id);
    if (!added) return -1;
    id = added->GetId();
  }
  return level->SetActiveUVSet(id) ? 0 : -1;
}

int32_t CIDeleteUVSet::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  return level && level->DeleteUVSet(_id) ? 0 : -1;
}

int32_t CISetActiveUVSet::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  return level && level->SetActiveUVSet(_id) ? 0 : -1;
}

int32_t CIChangeUVSetID::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  UVSet *active = level ? level->GetActiveUVSet() : nullptr;
  if (_id < 0 || !active) return -1;
  if (UVSet *other = level->GetUVSet(_id))
  {
    if (other == active) return 0;
    // Both sets are held by pointer, so the exchange works although they share an id between the
    // two calls: changing active 0 to 2 first makes the other set 0, then the active one 2.
    other->SetId(active->GetId());
  }
  active->SetId(_id);
  return 0;
}
