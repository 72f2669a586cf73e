// The texture library's entries, its groups file, the folder scan and the object library.
#include "tools/texlib/texLibrary.hpp"

#include "base/Strings/asciiCase.hpp"
#include "model/objectData.hpp"
#include "platform/fileIo.hpp"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace
{
// Keeps lower-cased name and group pairs in step with a folder and with a file of zero-terminated
// records. Reading appends records to the entries, and a later scan takes its groups from those
// entries, so the file has to be read before the scan for its groups to survive. Cutting only
// writes a marker over the group, which pasting then looks for. Reading clears the changed flag,
// pasting raises it, and writing depends on it. The object library stands apart and pairs its
// entries with a sorted key list that refuses duplicates.
void CopyLower(char *out, size_t size, const char *text)
{
  // Stopping at n + 1 < size keeps room for the zero: a size of 32 copies at most 31 characters. A
  // null text gives an empty one, and size must be at least 1.
  size_t n = 0;
  for (; text && text[n] && n + 1 < size; ++n) out[n] = ToLowerAscii(text[n]);
  out[n] = 0;
}

bool ReadWholeFile(const std::string &path, std::string &bytes)
{
  Platform::FileHandle file = Platform::OpenFileReadShared(path.c_str());
  if (file == Platform::InvalidFile) return false;
  bytes.clear();
  bytes.reserve(size_t(Platform::GetFileSizeOf(file)));
  char buffer[65536];
  bool ok = true;
  for (;;)
  {
    int64_t got = Platform::ReadFileData(file, buffer, sizeof buffer);
    // A negative count is a failure and zero is the end of the file; both leave by the same break,
    // so the handle is closed either way.
    if (got < 0) ok = false;
    if (got <= 0) break;
    bytes.append(buffer, size_t(got));
  }
  Platform::CloseFile(file);
  return ok;
}

struct FolderNames
{
  std::vector<std::string> files;
  void (*progress)(void *, int32_t);
  void *context;
};

// Folders are neither kept nor counted, and the count reported already includes the file just
// added.
void CollectFile(void *context, const char *name, bool isFolder)
{
  auto *names = static_cast<FolderNames *>(context);
  if (isFolder) return;
  names->files.emplace_back(name);
  if (names->progress) names->progress(names->context, int32_t(names->files.size()));
}
} // namespace

void TexLibEntry::SetName(const char *text) { CopyLower(name, NameSize, text); }
void TexLibEntry::SetGroup(const char *text) { CopyLower(group, GroupSize, text); }

std::string JoinLibraryPath(const std::string &folder, const char *name)
{
  if (folder.empty()) return name;
  if (folder.back() == '\\') return folder + name;
  return folder + '\\' + name;
}

bool TexFolderLibrary::ReadLibraryFile(const std::string &folder)
{
  // The flag goes down before the read, so it is also clear after a read that fails.
  _changed = false;
  std::string bytes;
  if (!ReadWholeFile(JoinLibraryPath(folder, TexLibFileName), bytes)) return false;
  ReadLibraryBytes(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
  return true;
}

int32_t TexFolderLibrary::ReadLibraryBytes(const uint8_t *data, size_t size)
{
  // The parser fills the new element in place. Adding and dropping at the end of a deque leaves
  // references to the other elements valid, so pointers already handed out survive a read.
  struct Adder
  {
    std::deque<TexLibEntry> &entries;
    TexLibEntry &operator()() { return entries.emplace_back(); }
    void Drop() { entries.pop_back(); }
  } adder{_entries};
  return ParseLibraryRecords(data, size, adder);
}

std::string TexFolderLibrary::LibraryBytes() const
{
  std::string bytes;
  bytes.reserve(_entries.size() * 24);
  for (const TexLibEntry &entry : _entries)
  {
    // The name "a.paa" in group "wall" takes 5 + 1 + 4 + 1 = 11 bytes.
    bytes.append(entry.name, strnlen(entry.name, TexLibEntry::NameSize - 1)).push_back(0);
    bytes.append(entry.group, strnlen(entry.group, TexLibEntry::GroupSize - 1)).push_back(0);
  }
  return bytes;
}

bool TexFolderLibrary::WriteLibraryFile(const std::string &folder) const
{
  // Nothing due counts as success. The method is const, so the flag stays set after a write until
  // SetChanged or a new read clears it.
  if (!_changed) return true;
  std::string target = JoinLibraryPath(folder, TexLibFileName);
  std::string temp = Platform::CreateTempFileIn(folder.empty() ? "." : folder.c_str(), "tlb");
  if (temp.empty()) return false;
  Platform::FileHandle file = Platform::OpenFileWrite(temp.c_str());
  bool ok = file != Platform::InvalidFile;
  if (ok)
  {
    std::string bytes = LibraryBytes();
    // Each chunk is at most 1 MiB, so 2.5 MiB goes out in three writes, and a short write is a
    // failure. An empty library skips the loop and leaves an empty file.
    for (size_t at = 0; ok && at < bytes.size();)
    {
      uint32_t chunk = uint32_t(std::min<size_t>(bytes.size() - at, 1u << 20));
      ok = Platform::WriteFileData(file, bytes.data() + at, chunk) == int64_t(chunk);
      at += chunk;
    }
    // CloseFile stands first so that the handle is closed even when a write has failed.
    ok = Platform::CloseFile(file) && ok;
  }
  ok = ok && Platform::MoveFileOver(temp.c_str(), target.c_str());
  if (!ok) Platform::RemoveFileAt(temp.c_str());
  return ok;
}

int32_t TexFolderLibrary::ScanFolder(const std::string &folder, const char *defaultGroup,
                                     void (*progress)(void *, int32_t), void *context)
{
  FolderNames names{{}, progress, context};
  Platform::ListFolder(folder.empty() ? "." : folder.c_str(), &CollectFile, &names);
  Rebuild(names.files, defaultGroup);
  // This can exceed the number of entries, since names that become equal when lower-cased and cut
  // are merged by Rebuild.
  return int32_t(names.files.size());
}

void TexFolderLibrary::Rebuild(const std::vector<std::string> &files, const char *defaultGroup)
{
  // The groups the library had (from "textures.tlb"), by name; a name given twice keeps
  // its last group, as a later record of the file would.
  std::unordered_map<std::string, const char *> groups;
  groups.reserve(_entries.size() * 2);
  // The map points at the group texts inside the old entries, so these must stay untouched until
  // the new list is complete.
  for (const TexLibEntry &entry : _entries) groups[entry.name] = entry.group;
  std::deque<TexLibEntry> scanned;
  std::unordered_map<std::string, size_t> index;
  index.reserve(files.size() * 2);
  for (const std::string &file : files)
  {
    TexLibEntry entry;
    entry.SetName(file.c_str());
    // The lookup uses the name after SetName: "Wall.paa" finds the group stored for "wall.paa".
    auto group = groups.find(entry.name);
    entry.SetGroup(group != groups.end() ? group->second : defaultGroup);
    // An entry of the same name is replaced.
    auto [at, added] = index.emplace(entry.name, scanned.size());
    // For a repeated name emplace keeps the first position, so the later file overwrites that
    // entry instead of adding one.
    if (added) scanned.push_back(entry);
    else scanned[at->second] = entry;
  }
  // The old entries now belong to the local list and die on return, so pointers to them must not
  // be used afterwards.
  _entries.swap(scanned);
}

// The pointers reach into the library itself, so CutEntries can change its groups through them.
// They hold until the library is rebuilt or cleared.
std::vector<TexLibEntry *> TexFolderLibrary::EntriesOfGroup(const char *group)
{
  std::vector<TexLibEntry *> shown;
  for (TexLibEntry &entry : _entries)
    if (std::strcmp(entry.group, group) == 0) shown.push_back(&entry);
  return shown;
}

std::vector<std::string> TexFolderLibrary::Groups() const
{
  std::vector<std::string> groups;
  std::vector<std::string> folded;
  for (const TexLibEntry &entry : _entries)
  {
    // The sorted list serves only the search, while the result keeps the order of first
    // occurrence. Entries cut but not yet pasted contribute the cut marker as a group.
    std::string key = entry.group;
    for (char &c : key) c = ToLowerAscii(c);
    auto at = std::lower_bound(folded.begin(), folded.end(), key);
    if (at != folded.end() && *at == key) continue;
    folded.insert(at, key);
    groups.emplace_back(entry.group);
  }
  return groups;
}

int32_t TexFolderLibrary::PasteInto(const char *group)
{
  int32_t moved = 0;
  for (TexLibEntry &entry : _entries)
    if (std::strcmp(entry.group, TexLibCutMarker) == 0)
    {
      entry.SetGroup(group);
      ++moved;
    }
  // The flag is raised even when no entry carried the marker.
  _changed = true;
  return moved;
}

// The former group is not kept anywhere, so a cut cannot be undone from the entry. Null pointers
// are skipped.
void CutEntries(const std::vector<TexLibEntry *> &entries)
{
  for (TexLibEntry *entry : entries)
    if (entry) entry->SetGroup(TexLibCutMarker);
}

void TexObjectLibrary::Clear()
{
  _entries.clear();
  _sorted.clear();
}

bool TexObjectLibrary::Insert(const char *name)
{
  TexLibEntry entry;
  entry.SetName(name);
  // The key is taken after lower-casing and cutting, so names that differ only in case or past 127
  // characters count as one.
  std::string key = entry.name;
  auto at = std::lower_bound(_sorted.begin(), _sorted.end(), key);
  if (at != _sorted.end() && *at == key) return false;
  _sorted.insert(at, key);
  _entries.push_back(entry);
  return true;
}

void TexObjectLibrary::LoadFromLevel(const ObjectData &level, bool clear)
{
  if (clear) Clear();
  // Faces of a level share a few names: skip the lookup while the name repeats.
  const char *last = nullptr;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    const char *name = level.Face(f).texture.Data();
    // This comparison is only a shortcut and respects case; "A.paa" after "a.paa" still reaches
    // Insert, which refuses it.
    if (last && std::strcmp(last, name) == 0) continue;
    Insert(name);
    last = name;
  }
}
