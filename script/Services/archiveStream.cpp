// The byte stream base and its memory kinds.
#include "script/Services/archiveStream.hpp"

#include <cstdlib>
#include <cstring>

// Works for reading and writing alike because DataExchange decides the direction. Skipping 600
// bytes makes exchanges of 256, 256 and 88; the first error ends the loop and is returned.
int32_t ArchiveStream::Skip(int64_t n)
{
  if (_error != ArchiveOk) return _error;
  char scratch[256];
  std::memset(scratch, 0, sizeof(scratch));
  // Whole blocks while more than one block remains, then the rest (1 to 256 bytes).
  while (n > 256 && _error == ArchiveOk)
  {
    DataExchange(scratch, 256);
    n -= 256;
  }
  if (n > 0 && _error == ArchiveOk) DataExchange(scratch, n);
  return _error;
}

int64_t ArchiveStream::ReadAvailable(void *buffer, int64_t max)
{
  if (_error != ArchiveOk || max <= 0) return 0;
  return DataExchange(buffer, 1) == ArchiveOk ? 1 : 0;
}

// The position itself survives an error and can be told again once the error is cleared.
int64_t ArchiveStreamMemory::Tell()
{
  return _error != ArchiveOk ? -1 : _position;
}

void ArchiveStreamMemory::Seek(int64_t offset, int32_t origin)
{
  if (_error != ArchiveOk) return;
  // Unsigned arithmetic lets one comparison catch both ends: offset -5 from position 3 wraps to a
  // huge value, exceeds the length and lands at the end, not at 0.
  uint64_t at = uint64_t(offset);
  if (origin == 1) at += uint64_t(_position);
  else if (origin == 2) at += uint64_t(_length);
  // Beyond the length, a negative result too, the position is the length.
  _position = at > uint64_t(_length) ? _length : int64_t(at);
}

ArchiveStreamMemoryIn::ArchiveStreamMemoryIn(const char *bytes, int64_t length)
{
  _owned = true;
  if (length > 0)
  {
    _data = static_cast<char *>(std::malloc(size_t(length)));
    // The length stays 0 after a failed allocation, so the null data is never read, even if the
    // error is cleared.
    if (!_data) _error = ArchiveNoMemory;
    else
    {
      std::memcpy(_data, bytes, size_t(length));
      _length = _capacity = length;
    }
  }
}

ArchiveStreamMemoryIn::~ArchiveStreamMemoryIn()
{
  if (_owned) std::free(_data);
}

int32_t ArchiveStreamMemoryIn::DataExchange(void *buffer, int64_t length)
{
  if (_error != ArchiveOk) return _error;
  if (length <= 0) return ArchiveOk;
  int64_t left = _length - _position;
  if (left <= 0) return _error = ArchiveNothingRead;
  int64_t count = length < left ? length : left;
  std::memcpy(buffer, _data + _position, size_t(count));
  _position += count;
  if (count < length)
  {
    // With 3 bytes left and 5 asked, 3 are copied, the position reaches the end, 3 is kept here
    // and the sticky error is set.
    _delivered = count;
    _error = ArchiveShortRead;
  }
  return _error;
}

// Having fewer bytes than max is no error here; only a call that starts at the end sets one.
int64_t ArchiveStreamMemoryIn::ReadAvailable(void *buffer, int64_t max)
{
  if (_error != ArchiveOk || max <= 0) return 0;
  int64_t left = _length - _position;
  if (left <= 0)
  {
    _error = ArchiveNothingRead;
    return 0;
  }
  int64_t count = max < left ? max : left;
  std::memcpy(buffer, _data + _position, size_t(count));
  _position += count;
  return count;
}

int32_t ArchiveStreamMemoryIn::Skip(int64_t n)
{
  if (_error != ArchiveOk) return _error;
  // A skip past the end fails without moving the position, and a negative count changes nothing.
  if (n > _length - _position) return _error = ArchiveFailed;
  if (n > 0) _position += n;
  return ArchiveOk;
}

// Ownership stays false, so the destructor leaves the caller's buffer alone; the buffer must
// outlive its use here.
ArchiveStreamMemoryOut::ArchiveStreamMemoryOut(char *buffer, int64_t capacity)
{
  _data = buffer;
  _capacity = capacity;
}

ArchiveStreamMemoryOut::~ArchiveStreamMemoryOut()
{
  if (_owned) std::free(_data);
}

int32_t ArchiveStreamMemoryOut::DataExchange(void *buffer, int64_t length)
{
  if (_error != ArchiveOk) return _error;
  if (length <= 0) return ArchiveOk;
  int64_t end = _position + length;
  if (end > _capacity)
  {
    // A fixed buffer takes a write whole or not at all: nothing is copied when the end does not
    // fit.
    if (!_owned) return _error = ArchiveNothingRead;
    // Capacities are 16 doubled as often as needed, so an end of 40 gives 64.
    int64_t capacity = 16;
    while (capacity < end) capacity *= 2;
    // The result goes to a separate pointer because a failed realloc leaves the old block valid
    // and still to be freed.
    char *grown = static_cast<char *>(std::realloc(_data, size_t(capacity)));
    if (!grown) return _error = ArchiveNoMemory;
    _data = grown;
    _capacity = capacity;
  }
  std::memcpy(_data + _position, buffer, size_t(length));
  _position = end;
  // Overwriting earlier bytes after a seek back does not shorten the data.
  if (end > _length) _length = end;
  return ArchiveOk;
}
