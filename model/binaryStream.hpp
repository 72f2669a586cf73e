#pragma once

#include "base/Containers/autoArray.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string>

// Little-endian fields of the model file forms over the standard library's byte
// streams. Values are copied byte for byte, so a float keeps its exact bits (NaN
// payloads and signed zeros included).
static_assert(std::endian::native == std::endian::little, "the model file forms are copied as little-endian bytes");

namespace ModelIo
{
// The longest texture, material or tag name a reader accepts; a writer cuts longer
// names to it, so whatever it writes reads back.
constexpr int32_t MaxNameLength = 8999;

inline uint32_t LoadU32(const char *p)
{
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline float LoadF32(const char *p)
{
  float v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void StoreU32(char *p, uint32_t v) { std::memcpy(p, &v, 4); }
inline void StoreF32(char *p, float v) { std::memcpy(p, &v, 4); }

inline bool GetU32(std::istream &in, uint32_t &v)
{
  char b[4];
  if (!in.read(b, 4)) return false;
  v = LoadU32(b);
  return true;
}
inline bool GetF32(std::istream &in, float &v)
{
  char b[4];
  if (!in.read(b, 4)) return false;
  v = LoadF32(b);
  return true;
}

// Moves n bytes forward; false when the stream failed.
inline bool Skip(std::istream &in, uint64_t n)
{
  if (n > 0) in.seekg(std::streamoff(n), std::ios::cur);
  return bool(in);
}

// Reads bytes in place, where their owner holds them (a clipboard block, a mapped file),
// with seeking as over a string: a position outside the bytes is refused.
class MemoryReadBuffer : public std::streambuf
{
public:
  MemoryReadBuffer(const void *data, size_t size)
  {
    // Only read: the get area never writes through the pointer.
    char *begin = const_cast<char *>(static_cast<const char *>(data));
    setg(begin, begin, begin + size);
  }

  // The bytes and the read position, for readers that decode in place.
  const char *Begin() const { return eback(); }
  const char *Cursor() const { return gptr(); }
  const char *End() const { return egptr(); }
  void SetCursor(const char *at) { setg(eback(), const_cast<char *>(at), egptr()); }

protected:
  pos_type seekoff(off_type offset, std::ios_base::seekdir from, std::ios_base::openmode which) override
  {
    if (!(which & std::ios_base::in)) return pos_type(off_type(-1));
    off_type size = egptr() - eback();
    off_type base = from == std::ios_base::beg ? 0 : from == std::ios_base::cur ? gptr() - eback() : size;
    if (offset < -base || offset > size - base) return pos_type(off_type(-1));
    setg(eback(), eback() + base + offset, egptr());
    return pos_type(base + offset);
  }

  pos_type seekpos(pos_type position, std::ios_base::openmode which) override
  {
    return seekoff(off_type(position), std::ios_base::beg, which);
  }
};
} // namespace ModelIo
