// Setting properties of chosen points.
#include "tools/props/setVertexProp.hpp"

#include "model/binaryStream.hpp"

#include <istream>
#include <ostream>

// Writes the coordinates and flag bits that a mask picks from a value point into selected points
// of the active level. The constructor settles whether a list of ordinals narrows the selection,
// and Execute walks points and list together in one pass. Save and CreateFromStream must keep the
// same field order.
CISetVertexProp::CISetVertexProp(const VertexPropPoint &value, const VertexPropPoint &mask, int32_t capacity)
  : _value(value), _mask(mask)
{
  if (capacity < 0) return;
  _ordinals.emplace();
  _ordinals->reserve(size_t(capacity));
}

int32_t CISetVertexProp::Execute(LODObject *model)
{
  ObjectData *level = model->Active();
  if (!level) return 0;
  const Selection &sel = *level->GetSelection();
  size_t pending = 0;
  int32_t ordinal = 0;
  for (int32_t i = 0; i < level->NPoints(); ++i)
  {
    if (!sel.PointSelected(i)) continue;
    if (_ordinals)
    {
      if (pending == _ordinals->size()) break;
      // Ordinals count selected points: with points 2, 5 and 9 selected, the list 0, 2 sets points
      // 2 and 9. A repeated or descending ordinal would not match and would block those behind it.
      if (ordinal++ != (*_ordinals)[pending]) continue;
      ++pending;
    }
    PointRecord &point = level->Point(i);
    if (_mask.x != 0) point.x = _value.x;
    if (_mask.y != 0) point.y = _value.y;
    if (_mask.z != 0) point.z = _value.z;
    // With value 0x20 and mask 0xF0, flags 0x113 become 0x123.
    point.flags = (_value.flags & _mask.flags) | (point.flags & ~_mask.flags);
  }
  return 0;
}

namespace
{
void PutPoint(std::ostream &out, const VertexPropPoint &point)
{
  ModelIo::PutF32(out, point.x);
  ModelIo::PutF32(out, point.y);
  ModelIo::PutF32(out, point.z);
  ModelIo::PutU32(out, point.flags);
}

bool GetPoint(std::istream &in, VertexPropPoint &point)
{
  return ModelIo::GetF32(in, point.x) && ModelIo::GetF32(in, point.y) && ModelIo::GetF32(in, point.z) &&
         ModelIo::GetU32(in, point.flags);
}
} // namespace

void CISetVertexProp::Save(std::ostream &out) const
{
  PutPoint(out, _value);
  PutPoint(out, _mask);
}

CICommand *CISetVertexProp::CreateFromStream(std::istream &in)
{
  VertexPropPoint value, mask;
  if (!GetPoint(in, value) || !GetPoint(in, mask)) return nullptr;
  return new CISetVertexProp(value, mask, -1);
}
