#pragma once
// The few facts of a file that source control and the read-only guard decide by:
// whether it exists, whether it can be written, when it was written last. The system's
// answers by default; tests give their own (a file a test cannot make read-only, say).

#include <cstdint>

class IFileFacts
{
public:
  virtual bool Exists(const char *path) = 0;
  // Whether it may be opened for reading and writing.
  virtual bool CanWrite(const char *path) = 0;
  // The last write in seconds, 0 when the file cannot be found.
  virtual uint64_t WriteTime(const char *path) = 0;

protected:
  ~IFileFacts() = default;
};

// The file system's facts (paths in the Windows form).
IFileFacts &SystemFileFacts();
