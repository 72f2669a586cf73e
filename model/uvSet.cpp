#include "model/uvSet.hpp"

#include "model/byteStream.hpp"
#include "model/objectData.hpp"

#include <algorithm>
#include <string>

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

namespace
{
int32_t VertexCount(const ObjectData &level, int32_t face) { return std::clamp(level.Face(face).n, 0, 4); }
} // namespace

uint32_t UVSet::TagSize() const
{
  uint64_t pairs = 0;
  for (int32_t i = 0; i < _owner->NFaces(); ++i) pairs += uint32_t(VertexCount(*_owner, i));
  return uint32_t(4 + 8 * pairs);
}

void UVSet::Write(ModelIo::ByteWriter &out) const
{
  out.U32(uint32_t(_id));
  // Only the face's own vertices are written: a run of n pairs per face.
  const int32_t nFaces = _owner->NFaces();
  const bool whole = _coords.Size() >= nFaces * 4;
  for (int32_t i = 0; i < nFaces; ++i)
  {
    const int32_t n = VertexCount(*_owner, i);
    if (whole)
    {
      char *to = out.Room(4 * sizeof(UVPair));
      const UVPair *from = _coords.Data() + size_t(i) * 4;
      for (int32_t j = 0; j < n; ++j) std::memcpy(to + j * 8, from + j, 8);
      out.Commit(size_t(n) * 8);
      continue;
    }
    for (int32_t j = 0; j < n; ++j)
    {
      UVPair pair = GetUV(j, i);
      out.F32(pair.u);
      out.F32(pair.v);
    }
  }
}

bool UVSet::Read(ModelIo::ByteReader &in)
{
  uint32_t id;
  if (!in.U32(id)) return false;
  _id = int32_t(id);
  const int32_t nFaces = _owner->NFaces();
  _coords.Reserve(nFaces * 4, nFaces * 4);
  Validate();
  // Every place of a face is written, the places beyond its vertices as (0, 0): the
  // storage may come from a set read before.
  UVPair *coords = _coords.Data();
  for (int32_t i = 0; i < nFaces; ++i)
  {
    const int32_t n = VertexCount(*_owner, i);
    if (!in.Need(size_t(n) * 8)) return false;
    const char *p = in.Data();
    UVPair *face = coords + size_t(i) * 4;
    for (int32_t j = 0; j < n; ++j) std::memcpy(face + j, p + j * 8, 8);
    for (int32_t j = n; j < 4; ++j) face[j] = UVPair{0, 0};
    in.Advance(size_t(n) * 8);
  }
  return true;
}
