// The in-memory file system of the installer's tests.
#include "installer/tests/support/memoryFileSystem.hpp"

#include <algorithm>
#include <cstring>

// Remembers the file system that was installed before and takes its place. The current folder is
// made at once with the folders above it, so relative paths start from a folder that exists.
MemoryFileSystem::MemoryFileSystem(WString currentFolder) : _current(std::move(currentFolder)), _previous(GSetupFileSystem)
{
  GSetupFileSystem = this;
  AddFolder(_current);
}

// Puts back the file system found at construction, so nested instances must end in the reverse
// order of their making; otherwise the global would point at one that is already gone.
MemoryFileSystem::~MemoryFileSystem()
{
  GSetupFileSystem = _previous;
}

WString MemoryFileSystem::Key(const WString &path) const
{
  // The mutex is recursive because methods holding it call others that lock it again: Store, for
  // one, goes through Key, FolderExists, IsLocked and AddFile.
  std::lock_guard<std::recursive_mutex> hold(_mutex);
  return Normal(path, true);
}

// Makes the path absolute, splits it at the backslashes and joins the parts that remain. With the
// current folder C:\Setup, "data/../a.txt" becomes C:\Setup\data\..\a.txt and then C:\Setup\a.txt.
// With upper set the result is a key of _nodes; without it the spelling is kept for the node
// names.
WString MemoryFileSystem::Normal(const WString &path, bool upper) const
{
  std::lock_guard<std::recursive_mutex> hold(_mutex);
  WString full = path;
  for (char16_t &c : full)
    if (c == u'/') c = u'\\';
  const bool unc = full.size() >= 2 && full[0] == u'\\' && full[1] == u'\\';
  const bool drive = full.size() >= 2 && full[1] == u':';
  if (!unc && !drive)
  {
    // A path such as \Temp lacks just the drive, so it takes the first two characters of the
    // current folder and becomes C:\Temp.
    if (!full.empty() && full[0] == u'\\')
      full = _current.substr(0, 2) + full;
    else
      full = AddTrailingBackslash(_current) + full;
  }
  std::vector<WString> parts;
  size_t start = 0;
  while (start <= full.size())
  {
    size_t end = full.find(u'\\', start);
    if (end == WString::npos) end = full.size();
    WString part = full.substr(start, end - start);
    if (upper) part = UpperAscii(part);
    if (part == u"..")
    {
      // The first part stays, so ".." cannot climb above the root: C:\..\.. gives C:.
      if (parts.size() > 1) parts.pop_back();
    }
    else if (!part.empty() && part != u".")
      parts.push_back(part);
    start = end + 1;
  }
  WString key;
  for (size_t i = 0; i < parts.size(); ++i)
  {
    if (i) key += u'\\';
    key += parts[i];
  }
  return key;
}

// Makes the node of a normalised path and every folder above it, named as written.
void MemoryFileSystem::Ensure(const WString &normal, bool folder)
{
  std::lock_guard<std::recursive_mutex> hold(_mutex);
  WString key = UpperAscii(normal);
  // An existing node is left as it is: it keeps the spelling it was first made with, and its
  // parent does not list the key twice.
  if (_nodes.count(key)) return;
  size_t slash = normal.rfind(u'\\');
  _nodes[key] = Node{slash == WString::npos ? normal : normal.substr(slash + 1), folder, {}, {}};
  if (slash == WString::npos) return;
  Ensure(normal.substr(0, slash), true);
  _nodes[key.substr(0, slash)].children.push_back(key);
}

// Sets a file up directly: missing folders are made, and locks, running marks and the write count
// are not consulted. A file already there gets the new bytes and keeps its place in the folder's
// listing.
void MemoryFileSystem::AddFile(const WString &path, std::string bytes)
{
  std::lock_guard<std::recursive_mutex> hold(_mutex);
  Ensure(Normal(path, false), false);
  _nodes[Key(path)].bytes = std::move(bytes);
}

void MemoryFileSystem::AddFolder(const WString &path)
{
  std::lock_guard<std::recursive_mutex> hold(_mutex);
  Ensure(Normal(path, false), true);
}

// The pointer leads into the node itself, so it dangles once the file is removed, and a later
// write changes what it shows.
const std::string *MemoryFileSystem::Bytes(const WString &path) const
{
  std::lock_guard<std::recursive_mutex> hold(_mutex);
  auto found = _nodes.find(Key(path));
  return found == _nodes.end() || found->second.folder ? nullptr : &found->second.bytes;
}

bool MemoryFileSystem::FileExists(const WString &path)
{
  std::lock_guard<std::recursive_mutex> hold(_mutex);
  return Bytes(path) != nullptr;
}

bool MemoryFileSystem::FolderExists(const WString &path)
{
  std::lock_guard<std::recursive_mutex> hold(_mutex);
  auto found = _nodes.find(Key(path));
  return found != _nodes.end() && found->second.folder;
}

bool MemoryFileSystem::ReadWholeFile(const WString &path, std::string &bytes, uint64_t maxBytes)
{
  std::lock_guard<std::recursive_mutex> hold(_mutex);
  // Noted before the lookup and as the caller spelled it, so Reads() also shows attempts that
  // failed.
  _reads.push_back(path);
  const std::string *stored = Bytes(path);
  if (!stored || stored->size() > maxBytes) return false;
  bytes = *stored;
  return true;
}

void MemoryFileSystem::FailWritesAfter(int64_t writes)
{
  std::lock_guard<std::recursive_mutex> hold(_mutex);
  _writesLeft = writes;
}

// Zero means spent and a negative count means no limit, so the countdown stops at 0 and does not
// slip into -1. After FailWritesAfter(2) two calls succeed, leaving 1 and then 0, and the third
// fails.
bool MemoryFileSystem::Spend()
{
  std::lock_guard<std::recursive_mutex> hold(_mutex);
  if (_writesLeft == 0)
  {
    _failure = u"There is not enough space on the disk.";
    return false;
  }
  if (_writesLeft > 0) --_writesLeft;
  return true;
}

bool MemoryFileSystem::WriteWholeFile(const WString &path, const void *data, size_t size)
{
  std::lock_guard<std::recursive_mutex> hold(_mutex);
  // Spend comes first, so a write that Store then refuses has still used one of the writes
  // allowed.
  return Spend() && Store(path, data, size);
}

// The write itself, without the count, which lets MoveReplacing use it on a full disk. The parent
// folder must exist already; the check is needed here because AddFile would quietly make it.
bool MemoryFileSystem::Store(const WString &path, const void *data, size_t size)
{
  std::lock_guard<std::recursive_mutex> hold(_mutex);
  WString key = Key(path);
  size_t slash = key.rfind(u'\\');
  if (slash == WString::npos || !FolderExists(key.substr(0, slash)) || IsLocked(path) || _running.count(key)) return false;
  AddFile(path, std::string(static_cast<const char *>(data), size));
  return true;
}

bool MemoryFileSystem::RemoveFile(const WString &path)
{
  std::lock_guard<std::recursive_mutex> hold(_mutex);
  WString key = Key(path);
  auto found = _nodes.find(key);
  if (found == _nodes.end() || found->second.folder || IsLocked(path) || _running.count(key)) return false;
  _nodes.erase(found);
  size_t slash = key.rfind(u'\\');
  auto &siblings = _nodes[key.substr(0, slash)].children;
  // The parent's list must lose the key too: ListFolder looks children up with operator[], which
  // would bring a removed entry back as an empty node.
  siblings.erase(std::remove(siblings.begin(), siblings.end(), key), siblings.end());
  return true;
}

bool MemoryFileSystem::ListFolder(const WString &folder, std::vector<Entry> &entries)
{
  std::lock_guard<std::recursive_mutex> hold(_mutex);
  entries.clear();
  auto found = _nodes.find(Key(folder));
  if (found == _nodes.end() || !found->second.folder) return false;
  for (const WString &child : found->second.children)
  {
    const Node &node = _nodes[child];
    entries.push_back({node.name, node.folder});
  }
  return true;
}

bool MemoryFileSystem::SetCurrentFolder(const WString &path)
{
  std::lock_guard<std::recursive_mutex> hold(_mutex);
  if (!FolderExists(path)) return false;
  _current = Normal(path, false);
  return true;
}

namespace
{
// Holds its own copy of the bytes, so a file that is replaced or removed while open still reads as
// it was when opened.
class BytesInput final : public ISetupFileSystem::IInput, public ISetupFileSystem::IRandomInput
{
public:
  explicit BytesInput(std::string bytes) : _bytes(std::move(bytes)) {}
  uint64_t GetSize() const override { return _bytes.size(); }
  int64_t ReadAt(uint64_t position, void *data, uint32_t size) override
  {
    // This test also keeps the subtraction below from wrapping. Of 10 bytes, a read of 4 at
    // position 8 gives 2, and one at position 10 gives 0.
    if (position >= _bytes.size()) return 0;
    size_t n = std::min<size_t>(size, _bytes.size() - size_t(position));
    std::memcpy(data, _bytes.data() + position, n);
    return int64_t(n);
  }
  int64_t Read(void *data, uint32_t size) override
  {
    int64_t n = ReadAt(_at, data, size);
    _at += uint64_t(n);
    return n;
  }

private:
  std::string _bytes;
  uint64_t _at = 0;
};

// Collects the bytes in memory and hands them over in one WriteWholeFile at Close. Free space is
// thus taken with each Write, while the write count is spent once per file. The file system must
// outlive the output.
class BytesOutput final : public ISetupFileSystem::IOutput
{
public:
  BytesOutput(MemoryFileSystem &files, WString path) : _files(files), _path(std::move(path)) {}
  // An output dropped without Close still writes its file, but nobody learns whether that worked.
  ~BytesOutput() override { Close(); }
  bool Write(const void *data, uint32_t size) override
  {
    if (_closed || !_files.TakeSpace(size)) return false;
    _bytes.append(static_cast<const char *>(data), size);
    return true;
  }
  bool Close() override
  {
    if (_closed) return false;
    // Set before the write, so that a failed Close is not tried again by the destructor.
    _closed = true;
    return _files.WriteWholeFile(_path, _bytes.data(), _bytes.size());
  }

private:
  MemoryFileSystem &_files;
  WString _path;
  std::string _bytes;
  bool _closed = false;
};
} // namespace

std::unique_ptr<ISetupFileSystem::IInput> MemoryFileSystem::OpenGzInput(const WString &path)
{
  std::lock_guard<std::recursive_mutex> hold(_mutex);
  _reads.push_back(path);
  const std::string *stored = Bytes(path);
  if (!stored) return nullptr;
  return std::make_unique<BytesInput>(*stored);
}

std::unique_ptr<ISetupFileSystem::IRandomInput> MemoryFileSystem::OpenInput(const WString &path)
{
  std::lock_guard<std::recursive_mutex> hold(_mutex);
  const std::string *stored = Bytes(path);
  if (!stored) return nullptr;
  return std::make_unique<BytesInput>(*stored);
}

// Refuses at once what Store would refuse at Close, and a path that is a folder. No node is made
// yet, so the file does not exist until the output is closed.
std::unique_ptr<ISetupFileSystem::IOutput> MemoryFileSystem::CreateOutput(const WString &path)
{
  std::lock_guard<std::recursive_mutex> hold(_mutex);
  WString key = Key(path);
  size_t slash = key.rfind(u'\\');
  if (slash == WString::npos || !FolderExists(key.substr(0, slash)) || FolderExists(key) || IsLocked(path) ||
      _running.count(key))
    return nullptr;
  return std::make_unique<BytesOutput>(*this, path);
}

bool MemoryFileSystem::MoveReplacing(const WString &from, const WString &to)
{
  std::lock_guard<std::recursive_mutex> hold(_mutex);
  const std::string *stored = Bytes(from);
  // The running mark is checked for the target alone: a running program may be renamed, but not
  // replaced.
  if (!stored || FolderExists(to) || IsLocked(from) || IsLocked(to) || _running.count(Key(to))) return false;
  WString folder = Key(to);
  folder = folder.substr(0, folder.rfind(u'\\'));
  // A move fails before it changes anything; as a rename it needs no room, so a full disk
  // lets it be.
  if (!FolderExists(folder)) return false;
  // The copy must be taken first, since stored points into the node that RemoveFile erases.
  std::string bytes = *stored;
  // RemoveFile refuses a running program, so the mark is lifted before it and set again under the
  // new name after the move.
  const bool running = _running.erase(Key(from)) > 0;
  RemoveFile(from);
  if (!Store(to, bytes.data(), bytes.size())) return false;
  if (running) _running.insert(Key(to));
  return true;
}

bool MemoryFileSystem::CreateFolder(const WString &path)
{
  std::lock_guard<std::recursive_mutex> hold(_mutex);
  WString key = Key(path);
  size_t slash = key.rfind(u'\\');
  if (FolderExists(key)) return true;
  // Spend stands last, so a folder that is already there or cannot be made costs none of the
  // writes allowed.
  if (slash == WString::npos || !FolderExists(key.substr(0, slash)) || FileExists(key) || !Spend()) return false;
  AddFolder(path);
  return true;
}

bool MemoryFileSystem::RemoveFolder(const WString &path)
{
  std::lock_guard<std::recursive_mutex> hold(_mutex);
  WString key = Key(path);
  auto found = _nodes.find(key);
  if (found == _nodes.end() || !found->second.folder || !found->second.children.empty()) return false;
  _nodes.erase(found);
  size_t slash = key.rfind(u'\\');
  if (slash == WString::npos) return true;
  auto &siblings = _nodes[key.substr(0, slash)].children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), key), siblings.end());
  return true;
}

std::string MemoryFileSystem::Contents(const WString &path) const
{
  std::lock_guard<std::recursive_mutex> hold(_mutex);
  const std::string *stored = Bytes(path);
  return stored ? *stored : std::string();
}

bool MemoryFileSystem::IsReparsePoint(const WString &path)
{
  std::lock_guard<std::recursive_mutex> hold(_mutex);
  return _links.count(Key(path)) > 0;
}

// Link, lock and running marks are kept by key apart from the nodes, so a path can be marked
// before its file exists.
void MemoryFileSystem::MarkLink(const WString &path)
{
  std::lock_guard<std::recursive_mutex> hold(_mutex);
  _links.insert(Key(path));
}

void MemoryFileSystem::Lock(const WString &path)
{
  std::lock_guard<std::recursive_mutex> hold(_mutex);
  _locked.insert(Key(path));
}

void MemoryFileSystem::Unlock(const WString &path)
{
  std::lock_guard<std::recursive_mutex> hold(_mutex);
  _locked.erase(Key(path));
}

bool MemoryFileSystem::IsLocked(const WString &path) const
{
  std::lock_guard<std::recursive_mutex> hold(_mutex);
  return _locked.count(Key(path)) > 0;
}

void MemoryFileSystem::MarkRunning(const WString &path)
{
  std::lock_guard<std::recursive_mutex> hold(_mutex);
  _running.insert(Key(path));
}

void MemoryFileSystem::EndRunning(const WString &path)
{
  std::lock_guard<std::recursive_mutex> hold(_mutex);
  _running.erase(Key(path));
}

void MemoryFileSystem::SetFreeBytes(std::optional<uint64_t> bytes)
{
  std::lock_guard<std::recursive_mutex> hold(_mutex);
  _freeBytes = bytes;
}

// Takes all of the bytes or none. With 100 free, 60 leave 40; a further 50 are refused and the 40
// remain. Removing a file gives nothing back.
bool MemoryFileSystem::TakeSpace(uint64_t bytes)
{
  std::lock_guard<std::recursive_mutex> hold(_mutex);
  if (!_freeBytes) return true;
  if (bytes > *_freeBytes)
  {
    _failure = u"There is not enough space on the disk.";
    return false;
  }
  *_freeBytes -= bytes;
  return true;
}

WString MemoryFileSystem::LastFailure()
{
  std::lock_guard<std::recursive_mutex> hold(_mutex);
  return _failure;
}

void MemoryFileSystem::EndAllRunning()
{
  std::lock_guard<std::recursive_mutex> hold(_mutex);
  _running.clear();
}
