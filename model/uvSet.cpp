#include "model/uvSet.hpp"

#include "model/objectData.hpp"

void UVSet::Validate() { _coords.Resize(_owner->NFaces() * 4); }

void UVSet::SetUV(int32_t vertex, int32_t face, const UVPair &pair)
{
  int64_t slot = int64_t(face) * 4 + vertex;
  if (slot >= _coords.Size()) Validate();
  _coords[int32_t(slot)] = pair;
}

void UVSet::DeleteFace(int32_t face)
{
  Validate();
  if (face < 0 || int64_t(face) * 4 >= _coords.Size())
  {
    DiagFatal("Array index out of range");
    return;
  }
  int32_t n = _coords.Size();
  for (int32_t i = face * 4; i + 4 < n; ++i) _coords[i] = _coords[i + 4];
  _coords.Resize(n - 4);
}

void UVSet::MoveFace(int32_t from, int32_t to)
{
  for (int32_t j = 0; j < 4; ++j) _coords[to * 4 + j] = _coords[from * 4 + j];
}

void UVSet::Compact(const Selection &sel)
{
  // Faces past a short set's end read (0, 0) before and after: only the pairs the set
  // holds are compacted, so a set never written stays empty.
  if (_coords.Size() > _owner->NFaces() * 4) Validate();
  int32_t faces = _coords.Size() / 4;
  int32_t kept = 0;
  for (int32_t j = 0; j < faces; ++j)
  {
    if (sel.FaceSelected(j)) continue;
    if (j != kept) MoveFace(j, kept);
    ++kept;
  }
  if (kept != faces) _coords.Resize(kept * 4);
}
