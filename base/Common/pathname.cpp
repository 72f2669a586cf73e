/*
 * Keeps a path as directory, title and extension beside the joined full path, and resolves,
 * compares and edits such paths with backslashes as separators. One heap block holds the joined
 * path first and the three parts behind it, each with its own terminator. A setter writes into its
 * part's slot when the text fits and calls RebuildPath to join again; otherwise Rebuild lays out a
 * new block. Text from outside mostly enters through SetPathName, which makes it absolute against
 * the current folder, while ResolveAgainst and MakeRelativeTo work between two paths. The default
 * path at the end is shared between threads under a lock.
 */
#include "base/Common/pathname.hpp"

#include "base/Strings/asciiCase.hpp"
#include "base/Strings/rString.hpp"
#include "base/Threads/globalLocks.hpp"
#include "platform/fileIo.hpp"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The part pointers of an empty path point here, so they can be read as strings without a null
// test. It is shared by such paths: test _path before writing through a part pointer.
char GEmpty[1] = {0};

bool IsLetter(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The length of a directory's root: the drive (X:), the network server and share
// (\\server\share), or nothing.
size_t RootLength(const char *directory)
{
  // The backslash behind the root is not counted: "C:\a\" gives 2 and "\\srv\data\a\" gives 10,
  // the index of the backslash after the share. A server without a share is all root.
  if (IsLetter(directory[0]) && directory[1] == ':') return 2;
  if (directory[0] != '\\' || directory[1] != '\\') return 0;
  const char *server = std::strchr(directory + 2, '\\');
  if (!server) return std::strlen(directory);
  const char *share = std::strchr(server + 1, '\\');
  return share ? size_t(share - directory) : std::strlen(directory);
}

// The levels of a directory below its root, without empty ones.
std::vector<std::string> SplitLevels(const char *text)
{
  std::vector<std::string> levels;
  std::string level;
  for (const char *at = text;; ++at)
  {
    // The terminator is handled like a backslash, so a last level without one behind it is still
    // stored.
    if (*at == '\\' || *at == 0)
    {
      if (!level.empty()) levels.push_back(level);
      level.clear();
      if (*at == 0) break;
    }
    else level += *at;
  }
  return levels;
}

} // namespace

bool MatchesWildcard(const char *name, const char *pattern)
{
  // Taken literally this pattern would demand a dot; here it also matches names without one.
  if (std::strcmp(pattern, "*.*") == 0) return true;
  const char *star = nullptr, *resume = nullptr;
  while (*name)
  {
    if (*pattern == '*')
    {
      // Remembers the star and the place in the name where it began. The star first stands for
      // nothing and grows only when a later character fails to match.
      star = pattern++;
      resume = name;
    }
    else if (*pattern == '?' || (*pattern && ToLowerAscii(*pattern) == ToLowerAscii(*name)))
    {
      ++pattern;
      ++name;
    }
    else if (star)
    {
      // Gives the last star one more character and retries the pattern behind it. With "abcb" and
      // "*b", the b at index 1 matches but leaves "cb" over, so the star grows until it covers
      // "abc" and the final b matches. Earlier stars need no retry.
      pattern = star + 1;
      name = ++resume;
    }
    else return false;
  }
  while (*pattern == '*') ++pattern;
  // The name is used up: only stars, which can stand for nothing, may remain in the pattern.
  return *pattern == 0;
}

namespace
{
struct FolderEntries
{
  std::vector<std::string> files, folders;
};

void CollectEntry(void *context, const char *name, bool isFolder)
{
  // A name with a backslash (possible on Linux) would read as more than one level: it
  // could lead out of the folder, so it is left alone.
  if (std::strchr(name, '\\')) return;
  FolderEntries &entries = *static_cast<FolderEntries *>(context);
  (isFolder ? entries.folders : entries.files).push_back(name);
}

// Deletes the matching files of the folder (ending with a backslash) and of its
// subfolders, and removes the subfolders left empty.
void DeleteFilesBelow(const std::string &folder, const char *pattern)
{
  // The folder is listed completely before anything is deleted, so the deletions cannot disturb
  // the listing.
  FolderEntries entries;
  if (!Platform::ListFolder(folder.c_str(), CollectEntry, &entries)) return;
  for (const std::string &file : entries.files)
  {
    std::string full = folder + file;
    if (MatchesWildcard(file.c_str(), pattern) && !Platform::IsLinkAt(full.c_str())) Platform::RemoveFileAt(full.c_str());
  }
  for (const std::string &sub : entries.folders)
  {
    std::string full = folder + sub;
    // A link is neither followed nor removed, which keeps the deletion inside the folder tree. The
    // folder holding it is then not empty and stays too.
    if (Platform::IsLinkAt(full.c_str())) continue;
    DeleteFilesBelow(full + "\\", pattern);
    Platform::RemoveFolderAt(full.c_str());
  }
}

bool SameNoCase(const std::string &a, const std::string &b)
{
  return CompareNoCaseAscii(a.c_str(), b.c_str()) == 0;
}
} // namespace

bool Pathname::HasDriveText(const char *text)
{
  return IsLetter(text[0]) && text[1] == ':';
}

Pathname::Pathname() : _directory(GEmpty), _filetitle(GEmpty), _extension(GEmpty), _end(GEmpty) {}

// Delegating to the default constructor points the parts at the empty string before a setter reads
// them. Null becomes the pattern "*.*" in the current folder, while an empty text leaves the path
// empty.
Pathname::Pathname(const char *text) : Pathname()
{
  SetPathName(text ? text : "*.*");
}

// Takes the name relative to the base instead of the current folder: "..\x.txt" with a base in
// "C:\a\b\" gives "C:\a\x.txt". When the two cannot be combined, because the base is empty or on
// another drive, the name is resolved against the current folder.
Pathname::Pathname(const char *name, const Pathname &base) : Pathname()
{
  const char *slash = std::strrchr(name, '\\');
  if (slash)
  {
    SetFilename(slash + 1);
    SetDirectory(std::string(name, size_t(slash - name + 1)).c_str());
  }
  else SetFilename(name);
  if (!ResolveAgainst(base)) SetPathName(name);
}

Pathname::Pathname(const Pathname &source) : Pathname()
{
  if (source._path) Rebuild(source._directory, source._filetitle, source._extension);
}

Pathname &Pathname::operator=(const Pathname &source)
{
  if (this == &source) return *this;
  if (source._path) Rebuild(source._directory, source._filetitle, source._extension);
  else Clear();
  return *this;
}

Pathname &Pathname::operator=(const char *text)
{
  SetPathName(text);
  return *this;
}

Pathname::~Pathname()
{
  delete[] _path;
}

void Pathname::Clear()
{
  delete[] _path;
  _path = nullptr;
  _directory = _filetitle = _extension = _end = GEmpty;
}

bool Pathname::HasDrive() const
{
  return _path && HasDriveText(_directory);
}

// Lays out a new block from three parts, with no spare room in the slots. Pointers handed out
// earlier into the old block become invalid. Three empty parts clear the path, so an existing
// block has some text in it.
void Pathname::Rebuild(const char *directory, const char *title, const char *extension)
{
  // The parts may lie in the old block: copy them before it goes.
  std::string d = directory, t = title, e = extension;
  size_t n = d.size() + t.size() + e.size();
  if (n == 0)
  {
    Clear();
    return;
  }
  // The first n + 1 bytes are for the joined path, then come the parts with a terminator each. For
  // "C:\a\", "b" and ".txt", n is 10: the block has 30 bytes, the directory starts at 11, the
  // title at 17, the extension at 19, and _end is 24.
  char *block = new char[2 * n + 10];
  char *at = block + n + 1;
  char *newDirectory = at;
  std::memcpy(at, d.c_str(), d.size() + 1);
  at += d.size() + 1;
  char *newTitle = at;
  std::memcpy(at, t.c_str(), t.size() + 1);
  at += t.size() + 1;
  char *newExtension = at;
  std::memcpy(at, e.c_str(), e.size() + 1);
  at += e.size() + 1;
  delete[] _path;
  _path = block;
  _directory = newDirectory;
  _filetitle = newTitle;
  _extension = newExtension;
  _end = at;
  RebuildPath();
}

void Pathname::RebuildPath()
{
  if (!_path) return;
  size_t ld = std::strlen(_directory), lt = std::strlen(_filetitle), le = std::strlen(_extension);
  if (ld + lt + le == 0)
  {
    Clear();
    return;
  }
  // Parts that grew inside their slots can make the joined path longer than the space before the
  // directory. Joining in place would then overwrite the directory, so a new block is laid out;
  // Rebuild comes back here with enough space.
  if (_path + ld + lt + le + 1 > _directory)
  {
    Rebuild(_directory, _filetitle, _extension);
    return;
  }
  std::memcpy(_path, _directory, ld);
  std::memcpy(_path + ld, _filetitle, lt);
  std::memcpy(_path + ld + lt, _extension, le);
  _path[ld + lt + le] = 0;
}

void Pathname::SetDirectory(const char *directory)
{
  // A directory without a drive keeps the present one: "\x" set on "C:\a\" gives "C:\x\". A
  // network name replaces the drive. Callers that need the drive gone must go through Rebuild.
  bool copyDrive = _path && HasDriveText(_directory) && !HasDriveText(directory) &&
                   !(directory[0] == '\\' && directory[1] == '\\');
  size_t length = std::strlen(directory);
  bool addSlash = length > 0 && directory[length - 1] != '\\';
  std::string text;
  if (copyDrive) text.append(_directory, 2);
  text += directory;
  if (addSlash) text += '\\';
  // The slot reaches up to the title and includes the terminator, hence the strict comparison.
  if (_path && text.size() < size_t(_filetitle - _directory))
  {
    std::memcpy(_directory, text.c_str(), text.size() + 1);
    RebuildPath();
  }
  else Rebuild(text.c_str(), _filetitle, _extension);
}

void Pathname::SetFilename(const char *filename)
{
  // The last dot starts the extension and belongs to it: "a.tar.gz" splits into "a.tar" and ".gz".
  // Without a dot the extension is empty.
  const char *dot = std::strrchr(filename, '.');
  std::string title = dot ? std::string(filename, size_t(dot - filename)) : std::string(filename);
  const char *extension = dot ? dot : "";
  size_t need = title.size() + 1 + std::strlen(extension) + 1;
  // Title and extension share the space up to _end, so the extension's start may move here;
  // SetFiletitle, in contrast, has to leave it where it is.
  if (_path && need <= size_t(_end - _filetitle))
  {
    std::memcpy(_filetitle, title.c_str(), title.size() + 1);
    _extension = _filetitle + title.size() + 1;
    std::strcpy(_extension, extension);
    RebuildPath();
  }
  else Rebuild(_directory, title.c_str(), extension);
}

void Pathname::SetFiletitle(const char *title)
{
  size_t length = std::strlen(title);
  if (_path && length < size_t(_extension - _filetitle))
  {
    std::memcpy(_filetitle, title, length + 1);
    RebuildPath();
  }
  else Rebuild(_directory, title, _extension);
}

void Pathname::SetExtension(const char *extension)
{
  std::string text = extension;
  // The dot is optional for the caller, but an empty extension stays empty and does not become a
  // lone dot.
  if (!text.empty() && text[0] != '.') text.insert(text.begin(), '.');
  if (_path && text.size() < size_t(_end - _extension))
  {
    std::memcpy(_extension, text.c_str(), text.size() + 1);
    RebuildPath();
  }
  else Rebuild(_directory, _filetitle, text.c_str());
}

void Pathname::ResolveFullPath(const char *text, const char *currentFolder, char *out, size_t size)
{
  std::string path = text;
  for (char &c : path)
    if (c == '/') c = '\\';
  std::string current = currentFolder;
  std::string root;   // the drive or \\server\share
  std::string rest;   // the levels below the root
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\')
  {
    size_t server = path.find('\\', 2);
    size_t share = server == std::string::npos ? std::string::npos : path.find('\\', server + 1);
    // Without a share the whole text is the root, since substr up to npos takes everything.
    // "\\srv\data\a\..\b" splits into the root "\\srv\data" and the rest "\a\..\b", and ends as
    // "\\srv\data\b".
    root = path.substr(0, share);
    rest = share == std::string::npos ? "" : path.substr(share);
  }
  else if (HasDriveText(path.c_str()))
  {
    root = path.substr(0, 2);
    rest = path.substr(2);
    if (rest.empty() || rest[0] != '\\')
    {
      // Relative to the drive's current folder: only the current drive has one here.
      if (ToLowerAscii(root[0]) == ToLowerAscii(current[0]) && current.size() >= 2 && current[1] == ':')
        rest = current.substr(2) + "\\" + rest;
      else rest = "\\" + rest;
    }
  }
  else
  {
    root = HasDriveText(current.c_str()) ? current.substr(0, 2) : std::string();
    std::string below = HasDriveText(current.c_str()) ? current.substr(2) : current;
    // A leading backslash starts at the root of the current drive; other text is appended to the
    // current folder.
    rest = !path.empty() && path[0] == '\\' ? path : below + "\\" + path;
  }
  // Resolve the levels; ".." never climbs above the root.
  std::vector<std::string> levels;
  size_t start = 0;
  // Remembered here because the split into levels loses it. A final backslash marks the text as a
  // folder, and SetPathName then finds an empty file name.
  bool trailing = !rest.empty() && rest.back() == '\\';
  while (start <= rest.size())
  {
    size_t next = rest.find('\\', start);
    if (next == std::string::npos) next = rest.size();
    std::string level = rest.substr(start, next - start);
    if (level == "..")
    {
      if (!levels.empty()) levels.pop_back();
    }
    else if (!level.empty() && level != ".") levels.push_back(level);
    start = next + 1;
  }
  std::string full = root;
  for (const std::string &level : levels) full += "\\" + level;
  // A bare root needs its backslash even if the text had none: "C:\a\.." gives "C:\".
  if (levels.empty() || trailing) full += "\\";
  std::snprintf(out, size, "%s", full.c_str());
}

void Pathname::SetPathName(const char *text)
{
  if (!text || !*text)
  {
    Clear();
    return;
  }
  std::string current = Platform::GetCurrentFolder();
  // Room for the longest result, the current folder and the text joined, with the added
  // backslashes and the terminator.
  std::vector<char> full(std::strlen(text) + current.size() + 8);
  ResolveFullPath(text, current.c_str(), full.data(), full.size());
  const char *slash = std::strrchr(full.data(), '\\');
  if (slash)
  {
    SetFilename(slash + 1);
    SetDirectory(std::string(full.data(), size_t(slash - full.data() + 1)).c_str());
  }
  else
  {
    SetFilename("");
    SetDirectory(full.data());
  }
}

// Combines this path's directory with the base's and keeps the own file name. False, with nothing
// changed, when either path is empty or this one names a different drive. The base need not be
// absolute, and the current folder plays no part.
bool Pathname::ResolveAgainst(const Pathname &base)
{
  if (!_path || !base._path) return false;
  const char *d = _directory;
  if (HasDriveText(d))
  {
    if (ToLowerAscii(d[0]) != ToLowerAscii(base._directory[0])) return false;
    d += 2;
  }
  std::string contribution;
  const char *baseDirectory = base._directory;
  if (d[0] == '\\')
  {
    if (HasDriveText(baseDirectory)) contribution.assign(baseDirectory, 2);
    else if (baseDirectory[0] == '\\' && baseDirectory[1] == '\\')
    {
      // The root of a network base is its server and share.
      const char *server = std::strchr(baseDirectory + 2, '\\');
      const char *share = server ? std::strchr(server + 1, '\\') : nullptr;
      if (share) contribution.assign(baseDirectory, size_t(share - baseDirectory));
    }
  }
  else
  {
    contribution = baseDirectory;
    // The root of the base (a drive with its backslash, or \\server\share\) stays: a
    // network share is the floor as the drive is, since climbing past it would name the
    // server, or no server at all, as a folder.
    size_t floor = RootLength(baseDirectory);
    if (baseDirectory[floor] == '\\') ++floor;
    for (;;)
    {
      // Only leading "." and ".." levels are used up here; later ones stay in the text.
      if (std::strncmp(d, ".\\", 2) == 0) d += 2;
      else if (std::strncmp(d, "..\\", 3) == 0)
      {
        d += 3;
        if (contribution.size() > floor)
        {
          // Cuts the last level but keeps the backslash before it: "C:\a\b\" has its previous
          // backslash at 4, so 5 characters remain, "C:\a\". The next ".." leaves "C:\", which is
          // the floor of 3, and further ones are dropped without effect.
          size_t cut = contribution.size() - 1; // the trailing backslash
          size_t before = cut == 0 ? std::string::npos : contribution.rfind('\\', cut - 1);
          size_t keep = before == std::string::npos ? 0 : before + 1;
          contribution.resize(std::max(keep, floor));
        }
      }
      else break;
    }
  }
  // Copied before the next call, because d points into the block that Rebuild frees.
  std::string directory = contribution + d;
  // With the directory emptied first, SetDirectory finds no old drive to put in front of the
  // combined text.
  Rebuild("", _filetitle, _extension);
  SetDirectory(directory.c_str());
  return true;
}

const char *Pathname::GetNameFromPath(const char *path)
{
  if (!path) return "";
  const char *slash = std::strrchr(path, '\\');
  return slash ? slash + 1 : path;
}

const char *Pathname::GetExtensionFromPath(const char *path)
{
  if (!path) return "";
  const char *name = GetNameFromPath(path);
  // Searched in the name alone, so the dot of a folder as in "C:\a.b\c" is not taken for an
  // extension. The result then points at the text's terminator.
  const char *dot = std::strrchr(name, '.');
  return dot ? dot : name + std::strlen(name);
}

// Copies the path up to and including level n, counted from 0 after any leading backslashes. For
// "C:\a\f.txt", 0 gives "C:", 1 gives "C:\a", both true; 2 gives the whole text but false, as no
// backslash follows. Callers can therefore loop over the folders until false.
bool Pathname::GetSubPath(const char *path, int n, char *buffer, size_t size)
{
  const char *at = path;
  while (*at == '\\') ++at;
  for (int i = 0; i < n; ++i)
  {
    while (*at && *at != '\\') ++at;
    while (*at == '\\') ++at;
    if (!*at)
    {
      if (size > 0) buffer[0] = 0;
      return false;
    }
  }
  const char *end = at;
  while (*end && *end != '\\') ++end;
  size_t length = size_t(end - path);
  // A buffer that is too small gets an empty text, yet the result is true; size it for the whole
  // path to rule this out.
  if (length + 1 > size)
  {
    if (size > 0) buffer[0] = 0;
    return true;
  }
  std::memcpy(buffer, path, length);
  buffer[length] = 0;
  return *end == '\\';
}

bool Pathname::GetDirectoryWithoutSlash(char *buffer, size_t size) const
{
  size_t length = std::strlen(_directory);
  if (length == 0)
  {
    if (size > 0) buffer[0] = 0;
    return true;
  }
  // Dropping the backslash frees the byte for the terminator, so a buffer of exactly the
  // directory's length is enough.
  if (size < length) return false;
  std::memcpy(buffer, _directory, length - 1);
  buffer[length - 1] = 0;
  return true;
}

// Returns n writable bytes behind the extension, inside the path's own block, and moves the block
// when they are not there. Requires a path that is not empty. The bytes count as free space for
// SetFilename and SetExtension, so a text kept there lasts only until the path changes or the room
// is used again.
char *Pathname::RoomBehindExtension(size_t n)
{
  char *room = _extension + std::strlen(_extension) + 1;
  if (_end < room + n)
  {
    size_t used = size_t(room - _path);
    char *block = new char[used + n];
    std::memcpy(block, _path, used);
    // The parts keep their offsets in the larger block. They must be moved before the old block is
    // deleted, as the offsets are taken from its start.
    _directory = block + (_directory - _path);
    _filetitle = block + (_filetitle - _path);
    _extension = block + (_extension - _path);
    delete[] _path;
    _path = block;
    room = block + used;
    _end = block + used + n;
  }
  return room;
}

const char *Pathname::GetDirectoryWithoutSlashText()
{
  if (!_path) return "";
  size_t n = std::strlen(_directory) + 1;
  char *room = RoomBehindExtension(n);
  GetDirectoryWithoutSlash(room, n);
  return room;
}

const char *Pathname::GetDirectoryNoRootSlash()
{
  if (!_path) return "";
  size_t length = std::strlen(_directory);
  // A root keeps its backslash: "C:" without it would mean the current folder of that drive, not
  // its root.
  bool root = std::strcmp(_directory, "\\") == 0 || (length == 3 && HasDriveText(_directory) && _directory[2] == '\\');
  if (root) return _directory;
  return GetDirectoryWithoutSlashText();
}

bool Pathname::MakeRelativeTo(const Pathname &base)
{
  if (!_path || !base._path) return false;
  size_t root = RootLength(_directory), baseRoot = RootLength(base._directory);
  // No chain of ".." leads from one drive or share to another, so the roots must be equal,
  // ignoring case.
  if (root != baseRoot || !SameNoCase(std::string(_directory, root), std::string(base._directory, baseRoot)))
    return false;
  std::vector<std::string> levels = SplitLevels(_directory + root), baseLevels = SplitLevels(base._directory + root);
  size_t common = 0;
  while (common < levels.size() && common < baseLevels.size() && SameNoCase(levels[common], baseLevels[common]))
    ++common;
  std::string directory;
  // One step up for each base level beyond the common ones, then down the own levels: "C:\a\b\c\"
  // relative to "C:\a\d\" gives "..\b\c\". Equal directories give an empty one.
  for (size_t i = common; i < baseLevels.size(); ++i) directory += "..\\";
  for (size_t i = common; i < levels.size(); ++i) directory += levels[i] + "\\";
  // Not through SetDirectory: that would put the drive back in front.
  Rebuild(directory.c_str(), _filetitle, _extension);
  return true;
}

void Pathname::SetServer(const char *name)
{
  // Only the drive or the server goes; a network share stays as the first level.
  const char *rest = _directory;
  if (HasDriveText(rest)) rest += 2;
  else if (rest[0] == '\\' && rest[1] == '\\')
  {
    const char *server = std::strchr(rest + 2, '\\');
    rest = server ? server : rest + std::strlen(rest);
  }
  // "C:\a\" with the name "srv" becomes "\\srv\a\", and "\\old\data\a\" becomes "\\srv\data\a\".
  // The text is built up separately because rest points into the block that SetDirectory may
  // replace.
  std::string directory = "\\\\";
  directory += name;
  if (*rest != '\\') directory += '\\';
  directory += rest;
  SetDirectory(directory.c_str());
}

bool Pathname::IsValidText() const
{
  return _path && *_path && !std::strpbrk(_path, "/*?\"<>|");
}

bool Pathname::SearchFile(const char *name, const char *searchPath)
{
  std::string found = Platform::SearchFileOnPath(name, searchPath);
  if (found.empty()) return false;
  SetPathName(found.c_str());
  return true;
}

bool Pathname::ChangeDirectory(const char *text)
{
  Pathname changed(*this);
  // Works on a copy, so a failure leaves this path as it was. On "C:\a\f.txt", "..\b" first
  // becomes the directory "C:..\b\"; ResolveAgainst takes the drive off again and arrives at
  // "C:\b\f.txt".
  changed.SetDirectory(text);
  if (!changed.ResolveAgainst(*this)) return false;
  *this = changed;
  return true;
}

bool Pathname::ReplaceRoot(const char *newRoot, const char *oldRoot)
{
  if (!newRoot || !oldRoot) return false;
  size_t length = std::strlen(oldRoot);
  const char *full = _path ? _path : "";
  if (length > 0 && (std::strlen(full) < length || !SameNoCase(std::string(full, length), oldRoot))) return false;
  std::string rest = full + length;
  // The rest may still contain folders; it is parked as the file name just to be joined behind the
  // new root, and SetPathName then splits the result properly. Replacing "C:\a\" by "D:\b" in
  // "C:\a\sub\f.txt" joins "D:\b\" and "sub\f.txt". A doubled backslash at the joint disappears in
  // the resolving.
  SetFilename(rest.c_str());
  SetDirectory(newRoot);
  std::string joined = GetFullPath() ? GetFullPath() : "";
  SetPathName(joined.c_str());
  return true;
}

const char *Pathname::GetFileNamePart(const char *text)
{
  if (!text) return "";
  const char *name = ::GetFileNamePart(text);
  // A name directly behind a drive has no backslash before it: "C:f.txt" gives "f.txt".
  if (name == text && HasDriveText(text)) return text + 2;
  return name;
}

// Removes the directory of this path. Flag 4 first deletes files below it, all of them or, with
// flag 2, those matching the own file name as a pattern; flag 1 goes on to the parent folders
// until one cannot be removed.
bool Pathname::RemoveFolder(int flags)
{
  if (!_path || !*_directory) return false;
  std::string directory = _directory;
  if (flags & 4)
  {
    std::string pattern = flags & 2 ? std::string(_filetitle) + _extension : std::string("*.*");
    DeleteFilesBelow(directory, pattern.c_str());
  }
  // The levels below the root, deepest first; the root itself is never removed.
  size_t root = RootLength(directory.c_str());
  directory.pop_back();
  while (directory.size() > root)
  {
    if (!Platform::RemoveFolderAt(directory.c_str()) || !(flags & 1)) break;
    size_t slash = directory.rfind('\\');
    // From "C:\a\b" this goes to "C:\a" and then to "C:", whose length equals the root's and ends
    // the loop.
    if (slash == std::string::npos || slash < root) break;
    directory.resize(slash);
  }
  std::string itself = _directory;
  itself.pop_back();
  // The result speaks for the directory itself, not for its parents: true when it no longer exists
  // or is just a root.
  return itself.size() <= root || !Platform::TestFileAccess(itself.c_str(), 0);
}

bool Pathname::CreateFolderText(const char *text, void *securityAttributes)
{
  // Resolved first, so that a relative text creates its first level too.
  Pathname path;
  // The added backslash makes the last level a folder; CreateFolder would otherwise take it for a
  // file name and leave it out.
  path.SetPathName((std::string(text ? text : "") + "\\").c_str());
  return path.CreateFolder(securityAttributes);
}

bool Pathname::TestAccess(int mode) const
{
  return _path && Platform::TestFileAccess(_path, mode);
}

bool Pathname::FileExistsText(const char *text)
{
  return Platform::TestFileAccess(text, 0);
}

bool Pathname::TestAccessText(const char *text, int mode)
{
  return text && Platform::TestFileAccess(text, mode);
}

bool Pathname::Stat64Text(const char *text, Platform::FileStatus &status)
{
  return text && *text && Platform::GetFileStatus(text, &status);
}

bool Pathname::Stat64i32Text(const char *text, Platform::FileStatus &status)
{
  // Read into a local first, so the caller's status stays untouched when the file is missing or
  // its size needs more than 32 bits.
  Platform::FileStatus read;
  if (!Stat64Text(text, read) || read.size > 0xFFFFFFFFu) return false;
  status = read;
  return true;
}

bool Pathname::Stat64(Platform::FileStatus &status) const
{
  return Stat64Text(_path, status);
}

bool Pathname::Stat64i32(Platform::FileStatus &status) const
{
  return Stat64i32Text(_path, status);
}

bool Pathname::SetSpecialFolder(Platform::SpecialFolder folder)
{
  std::string text = Platform::GetSpecialFolder(folder);
  if (text.empty()) return false;
  SetDirectory(text.c_str());
  return true;
}

bool Pathname::CreateFolder(void *securityAttributes)
{
  if (!_path) return true;
  std::vector<char> level(std::strlen(_path) + 1);
  std::vector<std::string> created;
  bool missing = false;
  // Starts at 1 to pass over the bare drive or server. "C:\a\b\f.txt" creates "C:\a" and "C:\a\b"
  // as needed and leaves the file name alone. The buffer holds the whole path, so each prefix
  // fits.
  for (int i = 1; GetSubPath(_path, i, level.data(), level.size()); ++i)
  {
    // Below a missing level nothing can exist, so the test is skipped from there on.
    if (!missing && Platform::TestFileAccess(level.data(), 0)) continue;
    missing = true;
    if (!Platform::CreateFolderAt(level.data(), securityAttributes))
    {
      // Undoes the folders made by this call, deepest first, since a folder has to be empty to be
      // removed. Those that existed before are not in the list.
      for (auto it = created.rbegin(); it != created.rend(); ++it) Platform::RemoveFolderAt(it->c_str());
      return false;
    }
    created.push_back(level.data());
  }
  return true;
}

Pathname Pathname::GetExePath()
{
  return Pathname(Platform::GetExecutablePath().c_str());
}

bool Pathname::SetTempDirectory()
{
  std::string folder = Platform::GetTempFolder();
  if (folder.empty()) return false;
  SetDirectory(folder.c_str());
  return true;
}

bool Pathname::SetTempFileName()
{
  std::string name = Platform::CreateTempFileIn(_directory, "tmp");
  if (name.empty()) return false;
  SetPathName(name.c_str());
  return true;
}

Pathname GetDefaultPath()
{
  // The copy is made under the lock because an assignment in SetDefaultPath can free the block
  // being read. Callers get their own path and need no lock for it.
  GGlobalPathLock.Lock();
  Pathname copy(GDefaultPath);
  GGlobalPathLock.Unlock();
  return copy;
}

void SetDefaultPath(const Pathname &path)
{
  GGlobalPathLock.Lock();
  GDefaultPath = path;
  GGlobalPathLock.Unlock();
}
