// CIChangeUVMap: the UV editor's edits as history steps.
#include "tools/uv/changeUVMap.hpp"

#include "model/faceT.hpp"
#include "model/objectData.hpp"
#include "model/uvSet.hpp"

// A record with a partial mask is stored whole, since the mask only decides whether the record is
// kept. With every mask zero the list is empty and Execute succeeds without touching a face.
CIChangeUVMap::CIChangeUVMap(const UVFaceRecord *records, int32_t count, const RString &name, bool isMaterial)
    : _name(name), _isMaterial(isMaterial)
{
  for (int32_t i = 0; i < count; ++i)
    if (records[i].selMask != 0) _records.push_back(records[i]);
  _recordable = false;
}

int32_t CIChangeUVMap::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  if (!level) return -1;
  bool named = _name.GetLength() > 0;
  for (const UVFaceRecord &r : _records)
  {
    if (r.face < 0 || r.face >= level->NFaces()) continue;
    FaceT face(level, r.face);
    // The record holds four pairs, so a triangle takes only its first three.
    for (int32_t j = 0; j < face.N() && j < 4; ++j) face.SetUV(j, r.uv[j][0], r.uv[j][1]);
    if (named)
    {
      if (_isMaterial)
        face.SetMaterial(_name);
      else
        face.SetTexture(_name);
    }
  }
  return 0;
}

bool CIChangeUVMap::CanMergeWith(const CICommand *previous) const
{
  // The type id has to match before the cast below is valid.
  if (previous->GetMacroTypeId() != TypeId) return false;
  const auto &other = static_cast<const CIChangeUVMap &>(*previous);
  if (other._records.size() != _records.size() || other._isMaterial != _isMaterial) return false;
  if (!(other._name == _name)) return false;
  // Faces are compared by position, so faces 0, 1 against 1, 0 stay two steps.
  for (size_t i = 0; i < _records.size(); ++i)
    if (other._records[i].face != _records[i].face) return false;
  return true;
}
