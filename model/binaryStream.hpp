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

inline void PutU32(std::ostream &out, uint32_t v)
{
  char b[4];
  StoreU32(b, v);
  out.write(b, 4);
}
inline void PutF32(std::ostream &out, float v)
{
  char b[4];
  StoreF32(b, v);
  out.write(b, 4);
}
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

// Marks the stream failed: the data read is not what the form allows.
inline void Refuse(std::istream &in) { in.setstate(std::ios::failbit); }

// The bytes between the read position and the end, -1 when the stream cannot tell.
inline int64_t BytesLeft(std::istream &in)
{
  std::streampos here = in.tellg();
  if (here == std::streampos(-1)) return -1;
  in.seekg(0, std::ios::end);
  std::streampos end = in.tellg();
  in.seekg(here);
  return end == std::streampos(-1) ? -1 : int64_t(end - here);
}

// Reads a text up to its terminating zero; a text longer than maxLength, or one the
// stream ends in, fails the stream.
inline bool ReadZString(std::istream &in, std::string &text, int32_t maxLength = MaxNameLength)
{
  text.clear();
  std::streambuf *buffer = in.rdbuf();
  for (;;)
  {
    int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof())
    {
      in.setstate(std::ios::eofbit | std::ios::failbit);
      return false;
    }
    if (c == 0) return true;
    if (int32_t(text.size()) >= maxLength)
    {
      Refuse(in);
      return false;
    }
    text.push_back(char(c));
  }
}

// Reads count records of recordSize bytes, decoding each into one element. The array
// and the read buffer grow step by step (doubling up to 1 MiB a step), so a count from a
// damaged file costs no more memory than the bytes actually present. On a short read
// the array keeps the records read whole. A caller that knows the stream holds the
// bytes of every record passes presize, and the array is sized once.
template <class Type, class Decode>
bool ReadRecords(std::istream &in, AutoArray<Type> &array, int64_t count, int32_t recordSize, Decode &&decode,
                 bool presize = false)
{
  constexpr int64_t MaxStepBytes = 1 << 20;
  int64_t step = std::max<int64_t>(1, 4096 / recordSize);
  const int64_t maxStep = std::max<int64_t>(1, MaxStepBytes / recordSize);
  std::string chunk;
  int64_t done = 0;
  array.Resize(0);
  if (presize) array.Reserve(int32_t(count), int32_t(count));
  while (done < count)
  {
    int64_t n = std::min(step, count - done);
    chunk.resize(size_t(n * recordSize));
    in.read(chunk.data(), std::streamsize(chunk.size()));
    int64_t whole = int64_t(in.gcount()) / recordSize;
    int32_t base = array.Size();
    array.Resize(base + int32_t(whole));
    for (int64_t k = 0; k < whole; ++k) decode(array[base + int32_t(k)], chunk.data() + k * recordSize);
    done += whole;
    if (!in) return false;
    step = std::min(step * 2, maxStep);
  }
  return true;
}
} // namespace ModelIo
