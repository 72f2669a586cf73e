// Reading through zlib's gz reader so that damaged data is an error, not the end of it,
// and the source files of a copy, which take the reader only when they hold gzip data;
// shared by the file systems of both builds.
#pragma once

#include "installer/setupFileSystem.hpp"

#include <zlib.h>

#include <cstdint>

// Up to size bytes; 0 at the end, -1 on a read error, damaged data, a member whose
// check fails, or data that end inside a member (which gzread alone reports as the end).
inline int64_t ReadGz(gzFile file, void *data, uint32_t size)
{
  int got = gzread(file, data, size);
  if (got < 0) return -1;
  if (got == 0 && size > 0)
  {
    int error = Z_OK;
    gzerror(file, &error);
    if (error != Z_OK) return -1;
  }
  return got;
}

// A file read through the gz reader; owns the handle.
class GzInput final : public ISetupFileSystem::IInput
{
public:
  explicit GzInput(gzFile file) : _file(file) { gzbuffer(_file, 1u << 18); }
  ~GzInput() override { gzclose_r(_file); }
  GzInput(const GzInput &) = delete;
  GzInput &operator=(const GzInput &) = delete;
  int64_t Read(void *data, uint32_t size) override { return ReadGz(_file, data, size); }

private:
  gzFile _file;
};

// A source file read as zlib's gz reader reads it, without the reader's own opening and
// buffering where they are not needed: data that begin with the gzip magic (1F 8B) go
// through the gz reader from their first byte, any other data come as they are, as the
// gz reader would pass them on. A disk file's read that comes back shorter than asked
// has met the end, so a small file costs one read and no second one to find its end.
class SourceFileInput : public ISetupFileSystem::IInput
{
public:
  SourceFileInput() = default;
  SourceFileInput(const SourceFileInput &) = delete;
  SourceFileInput &operator=(const SourceFileInput &) = delete;
  ~SourceFileInput() override
  {
    if (_gz) gzclose_r(_gz);
  }

  int64_t Read(void *data, uint32_t size) final
  {
    if (_gz) return ReadGz(_gz, data, size);
    if (_ended) return 0;
    if (_first && size < 2)
    {
      // Too little to look at the magic: the gz reader decides, as it would have.
      _first = false;
      if (!TakeGz()) return -1;
      return ReadGz(_gz, data, size);
    }
    int64_t got = ReadFile(data, size);
    if (got < 0) return -1;
    if (_first)
    {
      _first = false;
      const unsigned char *bytes = static_cast<const unsigned char *>(data);
      if (got >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B)
      {
        if (!TakeGz()) return -1;
        return ReadGz(_gz, data, size);
      }
    }
    if (uint64_t(got) < size) _ended = true;
    return got;
  }

protected:
  // Up to size bytes at the file pointer; -1 on a read error.
  virtual int64_t ReadFile(void *data, uint32_t size) = 0;
  // The gz reader over the file from its start (the file is the reader's from then on);
  // null on failure.
  virtual gzFile HandToGz() = 0;

private:
  bool TakeGz()
  {
    _gz = HandToGz();
    if (_gz) gzbuffer(_gz, 1u << 18);
    return _gz != nullptr;
  }

  gzFile _gz = nullptr;
  bool _first = true;
  bool _ended = false;
};
