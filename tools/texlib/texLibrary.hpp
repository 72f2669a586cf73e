// The texture library's data without its window: the entries of a library folder with
// their groups, the groups file "textures.tlb", the textures of a mesh level ("#This
// object"), the folder scan that keeps the groups the file gave, Cut and Paste. The bar
// (shell/bars/texList) shows these in its list and combo box.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

class ObjectData;

// One library entry: a file name relative to the library folder (or, in the object
// library, a face's texture name) and its group; both lower case and always terminated.
struct TexLibEntry
{
  static constexpr int32_t NameSize = 128, GroupSize = 32;
  // Only the texts up to their zeros are meaningful: an entry starts with two empty texts
  // and is not cleared further (a library of many entries is read at the speed of its file).
  char name[NameSize];
  char group[GroupSize];

  TexLibEntry() { name[0] = 0, group[0] = 0; }

  // Copies at most size - 1 characters, lower-cased.
  void SetName(const char *text);
  void SetGroup(const char *text);
};

// The fixed names of the bar.
inline constexpr const char *TexLibThisObject = "#This object";
inline constexpr const char *TexLibMyFolder = "#My folder";
inline constexpr const char *TexLibSharedFolder = "#Shared folder";
inline constexpr const char *TexLibCutMarker = "****";
inline constexpr const char *TexLibFileName = "textures.tlb";

// A file of the library: the folder and the name joined by one backslash (none added
// when the folder ends with one; the bare name without a folder).
std::string JoinLibraryPath(const std::string &folder, const char *name);

// Reads the records of a "textures.tlb" image: name, zero, group, zero, to the end. A
// name keeps its first 127 bytes and a group its first 31, the rest of each is skipped
// to its zero; both are lower-cased. A record cut off by the end is dropped. add() gives
// the entry a record is read into, add.Drop() takes back the last one (a cut record);
// returns the number of whole records.
template <class Add>
int32_t ParseLibraryRecords(const uint8_t *data, size_t size, Add &&add);

// The entries of a library folder. Entries never move while they are in the library
// (the list's items point at them); the same name may occur twice after reading a file.
class TexFolderLibrary
{
public:
  const std::deque<TexLibEntry> &Entries() const { return _entries; }
  std::deque<TexLibEntry> &Entries() { return _entries; }
  int32_t Count() const { return int32_t(_entries.size()); }
  bool IsChanged() const { return _changed; }
  void SetChanged(bool changed) { _changed = changed; }
  void Clear() { _entries.clear(); }

  // Adds the records of the folder's "textures.tlb" to the library and clears the
  // changed flag; false, and nothing added, when the file cannot be read.
  bool ReadLibraryFile(const std::string &folder);
  // The same from the file's bytes (the reader above and the fuzz target).
  int32_t ReadLibraryBytes(const uint8_t *data, size_t size);
  // Writes every entry as a record, only while the changed flag is set, through a
  // temporary file that then takes the name, so a failed write leaves the old file. False
  // when it was due and could not be written.
  bool WriteLibraryFile(const std::string &folder) const;
  // The records of every entry as the file holds them.
  std::string LibraryBytes() const;

  // Replaces the library by the files of the folder, whatever their kind (names of at
  // most 127 characters, one entry per name): a file keeps the group an entry of that name had, the others
  // get the default group. Returns the number of files found; a folder that cannot be
  // read gives an empty library.
  // progress, when given, is told the count after each file found.
  int32_t ScanFolder(const std::string &folder, const char *defaultGroup,
                     void (*progress)(void *context, int32_t count) = nullptr, void *context = nullptr);
  // The same from a list of file names (the scan and its tests).
  void Rebuild(const std::vector<std::string> &files, const char *defaultGroup);

  // The entries shown for a group (exact comparison) in library order.
  std::vector<TexLibEntry *> EntriesOfGroup(const char *group);
  // Every group name once (case ignored), in order of first occurrence.
  std::vector<std::string> Groups() const;
  // Paste: every entry marked by Cut takes the group (cut to 31 characters); the changed
  // flag is set. Returns the number of entries moved.
  int32_t PasteInto(const char *group);

private:
  std::deque<TexLibEntry> _entries;
  bool _changed = false;
};


// Cut: the entries take the cut marker as their group (the changed flag stays).
void CutEntries(const std::vector<TexLibEntry *> &entries);

// The textures of a mesh level: each name once (the face's texture cut to 127
// characters and lower-cased, the empty name for untextured faces), group empty.
class TexObjectLibrary
{
public:
  const std::deque<TexLibEntry> &Entries() const { return _entries; }
  void Clear();
  // Inserts a name unless it is present; false when it was.
  bool Insert(const char *name);
  // Adds the texture names of every face of the level, after emptying the library when
  // clear is set.
  void LoadFromLevel(const ObjectData &level, bool clear);

private:
  std::deque<TexLibEntry> _entries;
  std::vector<std::string> _sorted;
};

// ---------------------------------------------------------------------------------------

template <class Add>
int32_t ParseLibraryRecords(const uint8_t *data, size_t size, Add &&add)
{
  size_t at = 0;
  int32_t count = 0;
  // Reads one zero-terminated text, keeping at most keep bytes lower-cased; false when the
  // data ends before its zero.
  auto field = [&](char *out, size_t keep) {
    const void *zero = std::memchr(data + at, 0, size - at);
    if (!zero) return false;
    size_t length = size_t(static_cast<const uint8_t *>(zero) - (data + at));
    size_t kept = length < keep ? length : keep;
    for (size_t k = 0; k < kept; ++k)
    {
      uint8_t c = data[at + k];
      out[k] = char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
    out[kept] = 0;
    at += length + 1;
    return true;
  };
  while (at < size)
  {
    // The record is read into the place that add gives; a cut record is taken back.
    TexLibEntry &entry = add();
    if (!field(entry.name, TexLibEntry::NameSize - 1) || !field(entry.group, TexLibEntry::GroupSize - 1))
    {
      add.Drop();
      break;
    }
    ++count;
  }
  return count;
}
