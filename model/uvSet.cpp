#include "model/uvSet.hpp"

#include "model/binaryStream.hpp"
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

void UVSet::Write(std::ostream &out) const
{
  ModelIo::PutU32(out, uint32_t(_id));
  std::string chunk;
  for (int32_t i = 0; i < _owner->NFaces(); ++i)
  {
    for (int32_t j = 0, n = VertexCount(*_owner, i); j < n; ++j)
    {
      UVPair pair = GetUV(j, i);
      char b[8];
      ModelIo::StoreF32(b, pair.u);
      ModelIo::StoreF32(b + 4, pair.v);
      chunk.append(b, 8);
    }
    if (chunk.size() >= 65536)
    {
      out.write(chunk.data(), std::streamsize(chunk.size()));
      chunk.clear();
    }
  }
  out.write(chunk.data(), std::streamsize(chunk.size()));
}

bool UVSet::Read(std::istream &in)
{
  uint32_t id;
  if (!ModelIo::GetU32(in, id)) return false;
  _id = int32_t(id);
  Validate();
  constexpr int32_t ChunkPairs = 8192;
  char chunk[ChunkPairs * 8];
  int32_t have = 0, used = 0;
  int32_t nFaces = _owner->NFaces();
  for (int32_t i = 0; i < nFaces; ++i)
  {
    for (int32_t j = 0, n = VertexCount(*_owner, i); j < n; ++j)
    {
      if (used == have)
      {
        // The pairs still wanted, at most one chunk: never read past the tag.
        int64_t wanted = 0;
        for (int32_t k = i; k < nFaces && wanted < ChunkPairs; ++k) wanted += VertexCount(*_owner, k);
        wanted -= j;
        have = int32_t(std::min<int64_t>(wanted, ChunkPairs));
        used = 0;
        if (!in.read(chunk, std::streamsize(have) * 8)) return false;
      }
      const char *p = chunk + used++ * 8;
      _coords[i * 4 + j] = UVPair{ModelIo::LoadF32(p), ModelIo::LoadF32(p + 4)};
    }
  }
  return true;
}
