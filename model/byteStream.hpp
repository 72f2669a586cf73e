#pragma once

// Reading and writing the model file forms through one run of bytes at a time instead of
// a stream call per field: the reader decodes in place from memory that a memory stream
// already holds, or from a window it fills from any other stream; the writer gathers
// records into a buffer that goes to the stream in large writes.
#include "model/binaryStream.hpp"

#include <algorithm>
#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace ModelIo
{
class ByteReader
{
public:
  // Reads from the stream's position on. A stream that has failed or ended reads as
  // ended. The stream is given back (Finish) when the reader goes.
  explicit ByteReader(std::istream &in);
  ~ByteReader() { Finish(); }
  ByteReader(const ByteReader &) = delete;
  ByteReader &operator=(const ByteReader &) = delete;

  // True with n bytes at Data(); otherwise the reader fails as at the end of the data.
  bool Need(size_t n)
  {
    if (size_t(_end - _at) >= n && !_failed) [[likely]]
      return true;
    return NeedSlow(n);
  }
  const char *Data() const { return _at; }
  void Advance(size_t n) { _at += n; }
  size_t Available() const { return size_t(_end - _at); }

  bool Read(void *to, size_t n);
  bool U32(uint32_t &v)
  {
    if (!Need(4)) return false;
    v = LoadU32(_at);
    _at += 4;
    return true;
  }
  bool F32(float &v)
  {
    if (!Need(4)) return false;
    v = LoadF32(_at);
    _at += 4;
    return true;
  }
  // Passes over n bytes; fails, at the end, when fewer remain.
  bool Skip(uint64_t n);
  // The next byte without taking it, -1 at the end (which is no failure).
  int Peek();
  // A text up to its terminating zero, which is passed over; the view lasts until the
  // next read. A text longer than maxLength fails (refused), as does one the data ends in.
  bool ZString(std::string_view &text, size_t maxLength = size_t(MaxNameLength));
  // Calls chunk(bytes, count) for the next n bytes piece by piece; false, with the pieces
  // before given, when the data ends first.
  template <class Chunk>
  bool Pieces(uint64_t n, Chunk &&chunk)
  {
    while (n > 0)
    {
      if (_at == _end && !Need(1)) return false;
      size_t piece = size_t(std::min<uint64_t>(n, Available()));
      chunk(_at, piece);
      _at += piece;
      n -= piece;
    }
    return !_failed;
  }

  // Bytes between the position and the end of the data, -1 when the stream cannot tell.
  int64_t Remaining() const { return _size < 0 ? -1 : _size - int64_t(Tell()); }
  uint64_t Tell() const { return _windowPos + uint64_t(_at - _window); }
  // Goes to a position read before and clears the failure.
  bool Seek(uint64_t position);

  bool Ok() const { return !_failed; }
  bool Ended() const { return _ended; }
  // The data read is not what the form allows.
  void Refuse() { _failed = true; }

  // Gives the stream back: its position after the bytes taken, failed (and ended) when
  // the reader was. The reader reads no more afterwards; the stream is the caller's.
  void Finish();

private:
  bool NeedSlow(size_t n);
  // Makes at least n bytes available when the data holds them; false when it does not.
  bool Fill(size_t n);

  std::istream &_in;
  std::streambuf *_buffer;
  MemoryReadBuffer *_memory;
  std::vector<char> _storage;
  const char *_window = nullptr, *_at = nullptr, *_end = nullptr;
  // Stream position of _window.
  uint64_t _windowPos = 0;
  int64_t _size = -1;
  bool _failed = false, _ended = false;
};

// Empties an array and gives it room for the count the bytes left can hold (all of it
// when they hold every record), without building any element; returns that room.
template <class Type>
int32_t ReserveToFit(AutoArray<Type> &array, uint32_t count, int64_t recordSize, int64_t left)
{
  int64_t fit = left < 0 ? std::min<int64_t>(count, 1 << 16) : std::min<int64_t>(count, left / recordSize);
  array.Resize(0);
  array.Reserve(int32_t(fit), int32_t(fit));
  return int32_t(fit);
}

// Sizes an array once to the count the bytes left can hold (all of it when they hold
// every record), so that a count from damaged data costs no more than the bytes.
template <class Type>
int32_t SizeToFit(AutoArray<Type> &array, uint32_t count, int64_t recordSize, int64_t left)
{
  int32_t fit = ReserveToFit(array, count, recordSize, left);
  array.Resize(fit);
  return fit;
}

// Reads count records of recordSize bytes, decoding each into one element. On a short
// read the array keeps the records read whole and the reader fails.
template <class Type, class Decode>
bool ReadRecords(ByteReader &in, AutoArray<Type> &array, uint32_t count, int32_t recordSize, Decode &&decode)
{
  SizeToFit(array, count, recordSize, in.Remaining());
  for (uint32_t i = 0; i < count; ++i)
  {
    if (!in.Need(size_t(recordSize)))
    {
      array.Resize(int32_t(i));
      return false;
    }
    // Only when the stream cannot tell its size: the array grows with what is read.
    if (int32_t(i) == array.Size()) array.Resize(int32_t(std::min<uint64_t>(count, 2 * uint64_t(i))));
    decode(array[int32_t(i)], in.Data());
    in.Advance(size_t(recordSize));
  }
  return true;
}

class ByteWriter
{
public:
  explicit ByteWriter(std::ostream &out) : _out(out), _buffer(new char[FirstSize]), _size(FirstSize) {}
  ~ByteWriter() { Flush(); }
  ByteWriter(const ByteWriter &) = delete;
  ByteWriter &operator=(const ByteWriter &) = delete;

  // Room for n bytes at the returned place; Commit(n) takes them.
  char *Room(size_t n)
  {
    if (_size - _used < n) [[unlikely]]
      Grow(n);
    return _buffer.get() + _used;
  }
  void Commit(size_t n) { _used += n; }
  void Write(const void *data, size_t n);
  void U32(uint32_t v)
  {
    StoreU32(Room(4), v);
    Commit(4);
  }
  void F32(float v)
  {
    StoreF32(Room(4), v);
    Commit(4);
  }
  void Byte(char c)
  {
    *Room(1) = c;
    Commit(1);
  }
  // Hands what is gathered to the stream; false when the stream has failed.
  bool Flush();

private:
  // The buffer starts small and doubles each time it fills, up to MaxSize: a large model
  // goes to the stream in few large writes (few system calls for a file), a small level
  // costs little.
  static constexpr size_t FirstSize = size_t(1) << 16;
  static constexpr size_t MaxSize = size_t(1) << 20;
  // Hands the buffer on and makes it larger, to at least n bytes.
  void Grow(size_t n);

  std::ostream &_out;
  std::unique_ptr<char[]> _buffer;
  size_t _size;
  size_t _used = 0;
};
} // namespace ModelIo
