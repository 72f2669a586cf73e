// Reading through zlib's gz reader so that damaged data is an error, not the end of it;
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
