// Reading through zlib's gz reader so that damaged data is an error, not the end of it;
// shared by the file systems of both builds.
#pragma once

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
