// The byte forms of UVFaceRecord and of the clipboard block.
#include "tools/uv/uvRecord.hpp"

#include <bit>
#include <cmath>
#include <cstring>

// Turns records into bytes and back by copying each field's four bytes in a fixed order, with the
// clipboard block adding a leading count. The copies do no byte swapping, so the block format
// holds only on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "UV records are copied as little-endian bytes");

namespace
{
template <class T>
void Put(uint8_t *&p, T v)
{
  // T must be four bytes wide. memcpy also allows p to be unaligned.
  std::memcpy(p, &v, 4);
  p += 4;
}
template <class T>
T Get(const uint8_t *&p)
{
  T v;
  std::memcpy(&v, p, 4);
  p += 4;
  return v;
}
} // namespace

void UVFaceRecord::Write(uint8_t out[ByteSize]) const
{
  uint8_t *p = out;
  Put(p, face);
  for (int32_t i = 0; i < 4; ++i)
  {
    Put(p, uv[i][0]);
    Put(p, uv[i][1]);
  }
  Put(p, n);
  Put(p, selMask);
  Put(p, color);
}

// Must take the fields in exactly the order Write puts them.
UVFaceRecord UVFaceRecord::Read(const uint8_t in[ByteSize])
{
  UVFaceRecord r;
  const uint8_t *p = in;
  r.face = Get<int32_t>(p);
  for (int32_t i = 0; i < 4; ++i)
  {
    r.uv[i][0] = Get<float>(p);
    r.uv[i][1] = Get<float>(p);
  }
  r.n = Get<int32_t>(p);
  r.selMask = Get<uint32_t>(p);
  r.color = Get<uint32_t>(p);
  return r;
}

std::vector<uint8_t> MakeUVClipboardBlock(const UVRecords &records)
{
  int32_t count = 0;
  for (const UVFaceRecord &r : records) count += r.selMask != 0;
  std::vector<uint8_t> block(4 + size_t(count) * UVFaceRecord::ByteSize);
  uint8_t *p = block.data();
  Put(p, count);
  for (const UVFaceRecord &r : records)
    if (r.selMask != 0)
    {
      // Write gets its own copy of the pointer, so p has to be advanced separately.
      r.Write(p);
      p += UVFaceRecord::ByteSize;
    }
  return block;
}

bool ReadUVClipboardBlock(const uint8_t *block, size_t size, int32_t faceCount, UVRecords &out)
{
  out.clear();
  if (!block || size < 4) return false;
  const uint8_t *p = block;
  int32_t count = Get<int32_t>(p);
  // Dividing the space left, instead of multiplying the count, cannot overflow. A count larger
  // than the whole records present is refused; surplus bytes are tolerated.
  if (count < 0 || uint64_t(count) > (size - 4) / UVFaceRecord::ByteSize) return false;
  for (int32_t i = 0; i < count; ++i, p += UVFaceRecord::ByteSize)
  {
    UVFaceRecord r = UVFaceRecord::Read(p);
    // Unusable records are dropped one by one, and the loop header still steps p past them. The
    // block counts as read even if none remain.
    if (r.n != 3 && r.n != 4) continue;
    if (r.face < 0 || r.face >= faceCount) continue;
    bool finite = true;
    for (int32_t k = 0; k < 4; ++k) finite = finite && std::isfinite(r.uv[k][0]) && std::isfinite(r.uv[k][1]);
    if (!finite) continue;
    out.push_back(r);
  }
  return true;
}
