// The installer's seam to the file system. Paths follow Windows rules on both builds:
// backslashes (slashes accepted), an optional drive, names compared without regard to
// case where the system does; relative paths are taken from the current folder. The
// Windows implementation uses the W calls; the Linux one maps the Windows form to the
// native path (platform/fileIo.hpp).
#pragma once

#include "installer/setupString.hpp"

#include <cstdint>
#include <string>
#include <vector>

class ISetupFileSystem
{
public:
  virtual ~ISetupFileSystem() = default;

  struct Entry
  {
    WString name;
    bool folder;
  };

  virtual bool FileExists(const WString &path) = 0;
  virtual bool FolderExists(const WString &path) = 0;
  // The whole file. False when it cannot be opened or read, or holds more than maxBytes.
  virtual bool ReadWholeFile(const WString &path, std::string &bytes, uint64_t maxBytes) = 0;
  // Creates or replaces the file with the bytes; false on any failure.
  virtual bool WriteWholeFile(const WString &path, const void *data, size_t size) = 0;
  virtual bool RemoveFile(const WString &path) = 0;
  // The entries of a folder in the order the system lists them, without "." and "..".
  virtual bool ListFolder(const WString &folder, std::vector<Entry> &entries) = 0;
  // The current folder, without a trailing backslash (a drive root keeps it).
  virtual WString GetCurrentFolder() = 0;
};

// The default object of the running system; GSetupFileSystem replaces it when not null (tests
// install a fake there).
ISetupFileSystem *DefaultSetupFileSystem();
extern constinit ISetupFileSystem *GSetupFileSystem;
inline ISetupFileSystem &SetupFileSystem() { return GSetupFileSystem ? *GSetupFileSystem : *DefaultSetupFileSystem(); }
