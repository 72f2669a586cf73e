// Levels of detail: insert, change, delete, activate.
#include "document/handlers/lodCommands.hpp"

#include "document/commands/comInt.hpp"
#include "model/binaryStream.hpp"
#include "model/lodObject.hpp"

#include <istream>
#include <ostream>

namespace
{
void MarkTextureListsStale()
{
  // Without a command interface there is nothing to mark, and the LOD commands still run.
  if (GComInt) GComInt->SetTextureListsStale(true);
}

// The order is that of CILodInsert::Save, the new resolution and then the source or old one; a
// failed first read skips the second.
bool ReadTwo(std::istream &in, float &a, float &b) { return ModelIo::GetF32(in, a) && ModelIo::GetF32(in, b); }
} // namespace

int32_t CILodInsert::Execute(LODObject *model)
{
  int32_t source = model->FindLevelExact(_other);
  auto *level = source >= 0 ? new ObjectData(*model->Level(source)) : new ObjectData;
  int32_t index = model->InsertLevel(level, _new);
  // The model takes over the level only when the insertion succeeds. On failure it still belongs
  // to this command, which must delete it.
  if (index < 0)
  {
    delete level;
    return 1;
  }
  model->SetActive(index);
  return 0;
}

void CILodInsert::Save(std::ostream &out) const
{
  ModelIo::PutF32(out, _new);
  ModelIo::PutF32(out, _other);
}

CICommand *CILodInsert::CreateFromStream(std::istream &in)
{
  float a, b;
  return ReadTwo(in, a, b) ? new CILodInsert(a, b) : nullptr;
}

int32_t CILodChange::Execute(LODObject *model)
{
  MarkTextureListsStale();
  if (!model->ChangeResolutionOf(_other, _new)) return 1;
  // The changed level is looked up by its new resolution, because ChangeResolutionOf reports only
  // success and not an index.
  model->SetActive(model->FindLevel(_new));
  return 0;
}

CICommand *CILodChange::CreateFromStream(std::istream &in)
{
  float a, b;
  return ReadTwo(in, a, b) ? new CILodChange(a, b) : nullptr;
}

int32_t CILodDelete::Execute(LODObject *model)
{
  int32_t index = model->FindLevelExact(_resolution);
  if (index < 0) return -1;
  return model->DeleteLevel(index) ? 0 : 1;
}

void CILodDelete::Save(std::ostream &out) const { ModelIo::PutF32(out, _resolution); }

CICommand *CILodDelete::CreateFromStream(std::istream &in)
{
  float r;
  return ModelIo::GetF32(in, r) ? new CILodDelete(r) : nullptr;
}

CILodSetActive::CILodSetActive(float resolution) : CILodDelete(resolution) { _marksModelChanged = false; }

int32_t CILodSetActive::Execute(LODObject *model)
{
  int32_t index = model->FindLevel(_resolution);
  // The negative index of the failed search is itself the error result.
  if (index < 0) return index;
  model->SetActive(index);
  ObjectData &level = *model->Level(index);
  if (level.NAnimations() > 0 && level.CurrentAnimation() < 0) level.UseAnimation(0);
  MarkTextureListsStale();
  return 0;
}

bool CILodSetActive::CanMergeWith(const CICommand *previous) const
{
  // The resolution plays no part: any two level switches in a row can merge. TypeId is this
  // class's own 6, which hides the 4 inherited from CILodDelete.
  return previous && previous->GetMacroTypeId() == TypeId;
}

CICommand *CILodSetActive::CreateFromStream(std::istream &in)
{
  float r;
  return ModelIo::GetF32(in, r) ? new CILodSetActive(r) : nullptr;
}

float NewLodResolution(const LODObject &model, float source)
{
  // A source of 20001 gives base 20000; with levels 20001 and 20003 the largest offset is 3, so
  // the new level is 20004 and the gap at 20002 stays.
  double base = source >= 10000 && source < 20000 ? 10000 : source >= 20000 && source <= 30000 ? 20000 : 0;
  double largest = 0;
  for (int32_t i = 0; i < model.NLevels(); ++i)
  {
    double offset = double(model.Resolution(i)) - base;
    // A level exactly on the base has offset 0 and does not count, so a lone level at 10000 leads
    // to 10001. The upper limit keeps levels of the higher ranges out.
    if (offset > 0 && offset < 1000 && offset > largest) largest = offset;
  }
  return float(base + largest + 1);
}
