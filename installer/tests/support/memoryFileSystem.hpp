// A file system in memory with the Windows path rules, for the installer's tests: names
// compare without regard to case, '/' is '\', relative paths start at the current folder,
// "." and ".." steps are resolved. Folders list in the order their entries were made.
#pragma once

#include "installer/setupFileSystem.hpp"

#include <map>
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
  // The bytes of a file, or null.
  const std::string *Bytes(const WString &path) const;
  std::vector<WString> Reads() const { return _reads; }

  bool FileExists(const WString &path) override;
  bool FolderExists(const WString &path) override;
  bool ReadWholeFile(const WString &path, std::string &bytes, uint64_t maxBytes) override;
  bool WriteWholeFile(const WString &path, const void *data, size_t size) override;
  bool RemoveFile(const WString &path) override;
  bool ListFolder(const WString &folder, std::vector<Entry> &entries) override;
  WString GetCurrentFolder() override { return _current; }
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
  bool IsReparsePoint(const WString &path) override { return _links.count(Key(path)) > 0; }
  // Marks a file or folder as a link (what a link folder holds stands for its target).
  void MarkLink(const WString &path) { _links.insert(Key(path)); }
  // Marks a file as held open by another program (a running game): it cannot be written,
  // removed, renamed or replaced.
  void Lock(const WString &path) { _locked.insert(Key(path)); }
  void Unlock(const WString &path) { _locked.erase(Key(path)); }
  bool IsLocked(const WString &path) const { return _locked.count(Key(path)) > 0; }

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

  WString _current;
  std::map<WString, Node> _nodes;
  std::vector<WString> _reads;
  std::set<WString> _links;
  std::set<WString> _locked;
  ISetupFileSystem *_previous;
};
