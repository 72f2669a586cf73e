// Merging a level, a model and near points.
#include "document/handlers/mergeCommands.hpp"

#include "document/commands/comInt.hpp"
#include "model/binaryStream.hpp"
#include "model/lodObject.hpp"

#include <istream>
#include <ostream>

namespace
{
void MarkTextureListsStale()
{
  // The interpreter may be absent; the command then still runs, with no lists to mark.
  if (GComInt) GComInt->SetTextureListsStale(true);
}
} // namespace

CIMerge::CIMerge(std::unique_ptr<ObjectData> level, const char *name)
    : _level(std::move(level)), _name(name ? name : ""), _hasName(name != nullptr)
{
}

CIMerge::~CIMerge() = default;

int32_t CIMerge::Execute(LODObject *model)
{
  ObjectData *active = model->Active();
  // Tested before the marking, so a command with no active level or no level of its own leaves the
  // texture lists as they were.
  if (!active || !_level) return 1;
  MarkTextureListsStale();
  return active->Merge(*_level, GetName()) ? 0 : 1;
}

void CIMerge::Save(std::ostream &out) const { _level->SaveBinary(out, true, false, true); }

CICommand *CIMerge::CreateFromStream(std::istream &in)
{
  auto level = std::make_unique<ObjectData>();
  // A negative result means the level did not read; returning here lets the unique_ptr free what
  // was read so far.
  if (level->LoadBinary(in) < 0) return nullptr;
  return new CIMerge(std::move(level), nullptr);
}

CIMergeAll::CIMergeAll(std::unique_ptr<LODObject> source, bool createLevels, const char *name)
    : _source(std::move(source)), _createLevels(createLevels), _name(name ? name : ""), _hasName(name != nullptr)
{
  _recordable = false;
}

CIMergeAll::~CIMergeAll() = default;

int32_t CIMergeAll::Execute(LODObject *model)
{
  MarkTextureListsStale();
  return model->Merge(*_source, _createLevels, GetName(), false) ? 0 : 1;
}

int32_t CIMergeNear::Execute(LODObject *model)
{
  MarkTextureListsStale();
  // Without an active level there is nothing to merge, and that still counts as success.
  if (ObjectData *active = model->Active()) active->MergePoints(true, nullptr, _distance);
  return 0;
}

void CIMergeNear::Save(std::ostream &out) const { ModelIo::PutF32(out, _distance); }

CICommand *CIMergeNear::CreateFromStream(std::istream &in)
{
  float distance;
  // The distance holds no value until GetF32 succeeds, so a failed read must return before it is
  // used.
  if (!ModelIo::GetF32(in, distance)) return nullptr;
  return new CIMergeNear(distance);
}
