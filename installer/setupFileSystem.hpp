// The installer's seam to the file system. Paths follow Windows rules on both builds:
// backslashes (slashes accepted), an optional drive, names compared without regard to
// case where the system does; relative paths are taken from the current folder. The
// Windows implementation uses the W calls; the Linux one maps the Windows form to the
// native path (platform/fileIo.hpp).
#pragma once

#include "installer/setupString.hpp"

#include <cstdint>
#include <memory>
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
  virtual bool SetCurrentFolder(const WString &path) = 0;

  // A file read from front to back.
  class IInput
  {
  public:
    virtual ~IInput() = default;
    // Up to size bytes; 0 at the end of the data, -1 on a read error or damaged data.
    virtual int64_t Read(void *data, uint32_t size) = 0;
  };
  // A file read at any position.
  class IRandomInput
  {
  public:
    virtual ~IRandomInput() = default;
    virtual uint64_t GetSize() const = 0;
    // Up to size bytes at the position (short only at the end), -1 on a read error.
    virtual int64_t ReadAt(uint64_t position, void *data, uint32_t size) = 0;
  };
  // A file being written; destroying it without Close closes it too.
  class IOutput
  {
  public:
    virtual ~IOutput() = default;
    // False unless every byte was written.
    virtual bool Write(const void *data, uint32_t size) = 0;
    // False when what was written could not be completed.
    virtual bool Close() = 0;
  };

  // The file through the gz reader of zlib: gzip data (every member) comes out inflated,
  // any other data as it is. Null when it cannot be opened.
  virtual std::unique_ptr<IInput> OpenGzInput(const WString &path) = 0;
  virtual std::unique_ptr<IRandomInput> OpenInput(const WString &path) = 0;
  // Creates the file, or empties an existing writable one; null on failure.
  virtual std::unique_ptr<IOutput> CreateOutput(const WString &path) = 0;
  // Clears the read-only mark of an existing file.
  virtual bool MakeWritable(const WString &path) = 0;
  // Renames a file, replacing a writable file of the new name; fails on a read-only one.
  virtual bool MoveReplacing(const WString &from, const WString &to) = 0;
  // One folder, whose parent must exist; true when it exists afterwards.
  virtual bool CreateFolder(const WString &path) = 0;
  // Removes an empty folder.
  virtual bool RemoveFolder(const WString &path) = 0;
  // Whether the name is a reparse point (a symbolic link or junction) rather than a plain
  // file or folder: deleting a tree removes such a name but never what it points at.
  virtual bool IsReparsePoint(const WString &path) = 0;
  // The system's words for why the last call of this thread that failed did (the disk is
  // full, access is denied), empty when it gives none: a message names the cause with the
  // file. Asked at once, before another call can change the answer.
  virtual WString LastFailure() { return WString(); }
};

// The system's text of an error code (neutral language), without its line end.
WString SystemErrorText(unsigned long error);

// The default object of the running system; GSetupFileSystem replaces it when not null (tests
// install a fake there).
ISetupFileSystem *DefaultSetupFileSystem();
extern constinit ISetupFileSystem *GSetupFileSystem;
inline ISetupFileSystem &SetupFileSystem() { return GSetupFileSystem ? *GSetupFileSystem : *DefaultSetupFileSystem(); }
