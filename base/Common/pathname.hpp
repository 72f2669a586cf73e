#pragma once

#include <cstddef>

namespace Platform
{
enum class SpecialFolder;
struct FileStatus;
} // namespace Platform

// A Windows file path held as its directory (ending with a backslash, or empty, or a
// drive alone), its file title and its extension (with its dot), each replaceable on its
// own, with the full path kept ready as one text. One heap block holds the full path and
// the three parts, each part in a slot with room to change in place. The rules are
// Windows' on both builds; on Linux the platform layer maps the result to native paths.
class Pathname
{
  char *_path = nullptr;
  char *_directory;
  char *_filetitle;
  char *_extension;
  char *_end;

public:
  Pathname();
  // The text resolved against the current folder; null stands for "*.*".
  Pathname(const char *text);
  // A name taken relative to the directory of a base path.
  Pathname(const char *name, const Pathname &base);
  Pathname(const Pathname &source);
  Pathname &operator=(const Pathname &source);
  Pathname &operator=(const char *text);
  virtual ~Pathname();

  void Clear();
  bool IsEmpty() const { return _path == nullptr; }
  // Null for an empty path.
  const char *GetFullPath() const { return _path; }
  operator const char *() const { return _path ? _path : ""; }
  const char *GetDirectory() const { return _directory; }
  const char *GetFiletitle() const { return _filetitle; }
  const char *GetExtension() const { return _extension; }
  bool HasDrive() const;

  void SetDirectory(const char *directory);
  void SetFilename(const char *filename);
  void SetFiletitle(const char *title);
  void SetExtension(const char *extension);
  void SetPathName(const char *text);
  // Brings the full path up to date after a part was changed in place within its slot.
  void RebuildPath();

  static const char *GetNameFromPath(const char *path);
  static const char *GetExtensionFromPath(const char *path);
  // The path up to its level n (0 is the first level); true when a backslash follows.
  static bool GetSubPath(const char *path, int n, char *buffer, size_t size);
  bool GetDirectoryWithoutSlash(char *buffer, size_t size) const;
  // The same in the path's own block, valid until the path changes.
  const char *GetDirectoryWithoutSlashText();

  // The directory without its trailing backslash, a root directory (X:\ or \) as it
  // is; in the path's own block, valid until the path changes.
  const char *GetDirectoryNoRootSlash();
  // Rewrites the directory relative to the base's directory (..\ for each level of the
  // base below the common part); false, changing nothing, when the roots differ.
  bool MakeRelativeTo(const Pathname &base);
  // Puts the network server in place of the directory's drive or server.
  void SetServer(const char *name);
  // Not empty and free of the characters Windows refuses in a path: / * ? " < > |
  bool IsValidText() const;
  // The file found by the system's search in the folders of the search path (separated
  // by semicolons) replaces the whole path; false when none is found.
  bool SearchFile(const char *name, const char *searchPath);
  // The directory replaced by the text and resolved against the path itself, so that
  // "..\x" climbs from the current directory; false, changing nothing, when it cannot
  // be resolved.
  bool ChangeDirectory(const char *text);
  // Moves the path from below the old root (compared without case; empty for any path)
  // to below the new one; false when the path does not lie below the old root.
  bool ReplaceRoot(const char *newRoot, const char *oldRoot);
  // The part after the last backslash, else after a leading drive, else the whole text.
  static const char *GetFileNamePart(const char *text);

  bool TestAccess(int mode) const;
  static bool TestAccessText(const char *text, int mode);
  static bool FileExistsText(const char *text);
  // The status of the file or folder (its size, times and kind); false when it cannot be
  // examined. The ...i32 forms are for callers that keep the size in 32 bits: they fail
  // on a file of 4 GB or more rather than give a wrong size.
  bool Stat64(Platform::FileStatus &status) const;
  bool Stat64i32(Platform::FileStatus &status) const;
  static bool Stat64Text(const char *text, Platform::FileStatus &status);
  static bool Stat64i32Text(const char *text, Platform::FileStatus &status);
  // The directory becomes one of the shell's folders (the file name stays); false,
  // changing nothing, when the system has no such folder.
  bool SetSpecialFolder(Platform::SpecialFolder folder);
  // Creates every missing folder of the directory; on failure removes again those it
  // created.
  bool CreateFolder(void *securityAttributes = nullptr);
  // Flag 4: first deletes the directory's files, only those matching the file name (with
  // its wildcards) with flag 2, in every subfolder too, removing the subfolders left
  // empty; links are neither followed nor deleted. Then flag 1 removes the directory's
  // levels from the deepest up while they are empty; without it only the directory
  // itself is removed. True when the directory is gone.
  bool RemoveFolder(int flags);
  // CreateFolder on a path whose directory is the text.
  static bool CreateFolderText(const char *text, void *securityAttributes = nullptr);
  static Pathname GetExePath();
  bool SetTempDirectory();
  bool SetTempFileName();

  // The full path of a text with Windows rules, given the current folder (C:\work, no
  // trailing backslash): "." and ".." levels resolved, slashes turned to backslashes.
  static void ResolveFullPath(const char *text, const char *currentFolder, char *out, size_t size);

private:
  void Rebuild(const char *directory, const char *title, const char *extension);
  bool ResolveAgainst(const Pathname &base);
  // n bytes of room behind the extension, the block grown when they do not fit.
  char *RoomBehindExtension(size_t n);
  static bool HasDriveText(const char *text);
};

// A file name against a Windows wildcard pattern (* any run, ? any one character),
// without regard to case; "*.*" takes every name, also those without a dot.
bool MatchesWildcard(const char *name, const char *pattern);

// The process-wide default path: the current folder at start-up with the name "*.*",
// built among the start-up steps (step 44 of base/Common/startupStep.hpp). Threads share
// it, so it is read and written only under GGlobalPathLock: through these two functions.
extern Pathname GDefaultPath;
Pathname GetDefaultPath();
void SetDefaultPath(const Pathname &path);
