// The buffered reader and writer of the model file forms.
#include "model/byteStream.hpp"

#include <algorithm>
#include <cstring>

namespace ModelIo
{
namespace
{
// A window this large keeps refills rare; a record larger than it grows it.
constexpr size_t WindowSize = size_t(1) << 18;
} // namespace

// Picks one of two modes for the reader's life: decoding straight from a memory buffer's own
// bytes, or from a window that Fill loads. In window mode nothing is read yet.
ByteReader::ByteReader(std::istream &in) : _in(in), _buffer(in.rdbuf()), _memory(dynamic_cast<MemoryReadBuffer *>(in.rdbuf()))
{
  if (!_buffer || !in.good())
  {
    _failed = _ended = true;
    return;
  }
  if (_memory)
  {
    _window = _memory->Begin();
    _at = _memory->Cursor();
    _end = _memory->End();
    _size = int64_t(_end - _window);
    return;
  }
  // The size is found by going to the end and back. If any of these moves fails, _size stays -1
  // and Tell counts from where the reader began.
  std::streampos here = _buffer->pubseekoff(0, std::ios::cur, std::ios::in);
  if (here != std::streampos(-1))
  {
    std::streampos end = _buffer->pubseekoff(0, std::ios::end, std::ios::in);
    if (end != std::streampos(-1) && _buffer->pubseekpos(here, std::ios::in) == here)
    {
      _windowPos = uint64_t(std::streamoff(here));
      _size = int64_t(std::streamoff(end));
    }
  }
}

// Any bytes not yet taken survive a call, even one that returns false. Pointers into the old
// window do not, since the bytes may move.
bool ByteReader::Fill(size_t n)
{
  if (size_t(_end - _at) >= n) return true;
  if (_memory || !_buffer) return false;
  // What is left moves to the front; the window grows only for a record larger than it.
  size_t left = size_t(_end - _at);
  // No larger than what the stream still holds, so that a small stream costs little.
  size_t capacity = WindowSize;
  if (int64_t remaining = Remaining(); remaining >= 0) capacity = size_t(std::min<int64_t>(remaining, int64_t(WindowSize)));
  capacity = std::max(capacity, n);
  std::vector<char> next;
  if (_storage.size() < capacity) next.resize(capacity);
  char *base = next.empty() ? _storage.data() : next.data();
  if (left > 0) std::memmove(base, _at, left);
  if (!next.empty()) _storage.swap(next);
  // Must come before _window changes: the new window starts at the stream position the cursor had.
  _windowPos += uint64_t(_at - _window);
  size_t got = left;
  while (got < _storage.size())
  {
    // A stream may hand over less than asked, so reading goes on until the storage is full or
    // nothing more comes.
    std::streamsize more = _buffer->sgetn(_storage.data() + got, std::streamsize(_storage.size() - got));
    if (more <= 0) break;
    got += size_t(more);
  }
  _window = _at = _storage.data();
  _end = _window + got;
  return got >= n;
}

// Failure sticks: after one, this refuses even if the window still holds enough bytes, until Seek
// clears it.
bool ByteReader::NeedSlow(size_t n)
{
  if (_failed) return false;
  if (Fill(n)) return true;
  _failed = _ended = true;
  return false;
}

bool ByteReader::Read(void *to, size_t n)
{
  char *target = static_cast<char *>(to);
  return Pieces(n, [&target](const char *bytes, size_t count) {
    std::memcpy(target, bytes, count);
    target += count;
  });
}

bool ByteReader::Skip(uint64_t n)
{
  if (_failed) return false;
  if (n <= Available())
  {
    _at += n;
    return true;
  }
  int64_t remaining = Remaining();
  if (remaining >= 0 && n > uint64_t(remaining))
  {
    _at = _end;
    _failed = _ended = true;
    return false;
  }
  // A stream of unknown size is read through rather than moved, so running out of data is noticed
  // here.
  if (remaining < 0) return Pieces(n, [](const char *, size_t) {});
  // Far beyond the window: the stream moves there itself.
  uint64_t target = Tell() + n;
  return Seek(target);
}

int ByteReader::Peek()
{
  // Fill instead of Need, because Need would mark the reader failed at the end. The unsigned cast
  // below keeps a byte of 255 apart from -1.
  if (_failed || !Fill(1)) return -1;
  return static_cast<unsigned char>(*_at);
}

bool ByteReader::ZString(std::string_view &text, size_t maxLength)
{
  if (_failed) return false;
  for (size_t looked = 0;;)
  {
    // One byte more than maxLength leaves room for the zero: with a limit of 3, "abc" passes and
    // "abcd" is refused.
    size_t span = std::min(Available(), maxLength + 1);
    if (const void *zero = std::memchr(_at + looked, 0, span - looked))
    {
      size_t length = size_t(static_cast<const char *>(zero) - _at);
      text = std::string_view(_at, length);
      _at += length + 1;
      return true;
    }
    if (span > maxLength)
    {
      _failed = true;
      return false;
    }
    // Bytes already searched are not searched again. The count stays right over a refill because
    // it is relative to _at, which moves with the bytes.
    looked = span;
    if (!Fill(span + 1))
    {
      if (Available() == span)
      {
        _at = _end;
        _failed = _ended = true;
        return false;
      }
    }
  }
}

bool ByteReader::Seek(uint64_t position)
{
  _failed = _ended = false;
  // The window's end counts as inside, so going to the very end of the data works without touching
  // the stream.
  if (position >= _windowPos && position <= _windowPos + uint64_t(_end - _window))
  {
    _at = _window + (position - _windowPos);
    return true;
  }
  if (_memory || !_buffer)
  {
    _at = _end;
    _failed = _ended = true;
    return false;
  }
  std::streampos at = _buffer->pubseekpos(std::streampos(std::streamoff(position)), std::ios::in);
  // The window is emptied but its storage kept; the next read fills it from the new position.
  _window = _at = _end = _storage.data();
  if (at == std::streampos(-1))
  {
    _failed = true;
    return false;
  }
  _windowPos = position;
  return true;
}

// Runs again from the destructor after an explicit call; the cleared _buffer makes the second run
// do nothing.
void ByteReader::Finish()
{
  if (!_buffer) return;
  if (_memory)
    _memory->SetCursor(_at);
  else if (_at != _end)
  {
    // What the window read ahead goes back to the stream.
    _buffer->pubseekoff(-std::streamoff(_end - _at), std::ios::cur, std::ios::in);
  }
  if (_failed) _in.setstate(_ended ? std::ios::failbit | std::ios::eofbit : std::ios::failbit);
  _buffer = nullptr;
  _memory = nullptr;
  _window = _at = _end = nullptr;
  _failed = _ended = true;
}

void ByteWriter::Grow(size_t n)
{
  // Flushing first means the old buffer holds nothing to keep, so it can be replaced without
  // copying.
  Flush();
  size_t size = std::max(n, std::min(2 * _size, MaxSize));
  if (size <= _size) return;
  _buffer.reset(new char[size]);
  _size = size;
}

void ByteWriter::Write(const void *data, size_t n)
{
  if (n == 0) return;
  if (n > _size - _used)
  {
    // Earlier bytes leave before a direct write, which keeps the output in order. With the first
    // buffer of 65536, a run of 100000 fits after doubling and is copied; one of 200000 goes
    // straight out.
    Grow(0);
    // A run larger than the buffer goes to the stream as it is.
    if (n >= _size)
    {
      _out.write(static_cast<const char *>(data), std::streamsize(n));
      return;
    }
  }
  std::memcpy(_buffer.get() + _used, data, n);
  _used += n;
}

bool ByteWriter::Flush()
{
  if (_used > 0) _out.write(_buffer.get(), std::streamsize(_used));
  // Reset even if the write failed: those bytes are dropped, and the stream's state carries the
  // failure.
  _used = 0;
  return bool(_out);
}
} // namespace ModelIo
