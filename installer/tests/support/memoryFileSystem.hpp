// A file system in memory with the Windows path rules, for the installer's tests: names
// compare without regard to case, '/' is '\', relative paths start at the current folder,
// "." and ".." steps are resolved. Folders list in the order their entries were made.
#pragma once

#include "installer/setupFileSystem.hpp"

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class MemoryFileSystem final : public ISetupFileSystem
{
public:
  // Installs itself as the installer's file system for its lifetime.
  explicit MemoryFileSystem(WString currentFolder = u"C:\\Setup");
  ~MemoryFileSystem() override;

  void AddFile(const WString &path, std::string bytes);
  void AddFolder(const WString &path);
  // The bytes of a file, or null: for a test's checks once the copy worker has ended.
  const std::string *Bytes(const WString &path) const;
  // A copy of a file's bytes (empty when there is none), safe while the worker writes.
  std::string Contents(const WString &path) const;
  std::vector<WString> Reads() const
  {
    std::lock_guard<std::recursive_mutex> hold(_mutex);
    return _reads;
  }

  bool FileExists(const WString &path) override;
  bool FolderExists(const WString &path) override;
  bool ReadWholeFile(const WString &path, std::string &bytes, uint64_t maxBytes) override;
  bool WriteWholeFile(const WString &path, const void *data, size_t size) override;
  bool RemoveFile(const WString &path) override;
  bool ListFolder(const WString &folder, std::vector<Entry> &entries) override;
  WString GetCurrentFolder() override
  {
    std::lock_guard<std::recursive_mutex> hold(_mutex);
    return _current;
  }
  bool SetCurrentFolder(const WString &path) override;
  // Plain bytes only: the memory file system holds no gzip data.
  std::unique_ptr<IInput> OpenGzInput(const WString &path) override;
  std::unique_ptr<IRandomInput> OpenInput(const WString &path) override;
  // The bytes reach the file when the output is closed.
  std::unique_ptr<IOutput> CreateOutput(const WString &path) override;
  bool MakeWritable(const WString &path) override { return FileExists(path); }
  bool MoveReplacing(const WString &from, const WString &to) override;
  bool CreateFolder(const WString &path) override;
  bool RemoveFolder(const WString &path) override;
  bool IsReparsePoint(const WString &path) override;
  // Marks a file or folder as a link (what a link folder holds stands for its target).
  void MarkLink(const WString &path);
  // Marks a file as held open by another program (a running game): it cannot be written,
  // removed, renamed or replaced.
  void Lock(const WString &path);
  void Unlock(const WString &path);
  bool IsLocked(const WString &path) const;
  // Marks a file as the program of a running process: like Windows, the system lets it be
  // renamed (the mark goes with it) but not written or removed. Ending the process clears it.
  void MarkRunning(const WString &path);
  void EndRunning(const WString &path);
  // Ends every running program.
  void EndAllRunning();

  // After that many more writes (a file written or made, a folder made) every write
  // fails, as on a full disk (a rename still succeeds); -1 (the default) for never.
  void FailWritesAfter(int64_t writes);

  // The bytes the disk still takes, every write taking its share; unset, no limit. A write
  // beyond them fails as on a full disk, and LastFailure says so.
  void SetFreeBytes(std::optional<uint64_t> bytes);
  // Takes the bytes from the free space; false (the cause noted) when they do not fit.
  bool TakeSpace(uint64_t bytes);
  WString LastFailure() override;

  // The full path in canonical form (upper case, backslashes, no trailing backslash).
  WString Key(const WString &path) const;

private:
  struct Node
  {
    WString name;
    bool folder;
    std::string bytes;
    std::vector<WString> children; // keys, in creation order
  };
  WString Normal(const WString &path, bool upper) const;
  void Ensure(const WString &normal, bool folder);
  // False once the writes allowed are spent.
  bool Spend();
  bool Store(const WString &path, const void *data, size_t size);

  WString _current;
  std::map<WString, Node> _nodes;
  std::vector<WString> _reads;
  std::set<WString> _links;
  std::set<WString> _locked;
  std::set<WString> _running;
  std::optional<uint64_t> _freeBytes;
  WString _failure;
  int64_t _writesLeft = -1;
  ISetupFileSystem *_previous;
  mutable std::recursive_mutex _mutex;
};
