#pragma once

#include <cstdint>
#include <string>

// The file layer: the few file-system calls the base library needs, one source file per
// platform. Paths are given in the Windows form on both builds (backslashes, an optional
// drive); on Linux NativePath translates them once, at the call. Every failure leaves a
// Windows error number in LastFileError, translated from errno on Linux, so one table
// maps it to the stream error codes.
namespace Platform
{
// A Win32 handle value on Windows, a file descriptor on Linux; InvalidFile when none.
using FileHandle = intptr_t;
inline constexpr FileHandle InvalidFile = -1;

// Windows error numbers the translation of Linux errors produces.
enum FileErrorNumber : uint32_t
{
  ErrorFileNotFound = 2,
  ErrorPathNotFound = 3,
  ErrorAccessDenied = 5,
  ErrorInvalidHandle = 6,
  ErrorWriteProtect = 19,
  ErrorCrc = 23,
  ErrorWriteFault = 29,
  ErrorReadFault = 30,
  ErrorSharingViolation = 32,
  ErrorHandleDiskFull = 39,
  ErrorFileExists = 80,
  ErrorDiskFull = 112,
  ErrorAlreadyExists = 183,
  // Linux errors without a Windows counterpart: this bit and the errno.
  ErrorPosixBase = 0x20000000
};

// Shared reading; fails when the file does not exist.
FileHandle OpenFileRead(const char *name);
// Reading in one pass from the start while other handles may read and write the file
// too; fails when the file does not exist.
FileHandle OpenFileReadShared(const char *name);
// Exclusive writing; creates the file or empties an existing one.
FileHandle OpenFileWrite(const char *name);
// Exclusive writing at the end; creates the file when it does not exist.
FileHandle OpenFileAppend(const char *name);
bool CloseFile(FileHandle file);
// Hands what was written to the device.
bool FlushFile(FileHandle file);

// Reads up to size bytes at the position without moving a shared file pointer, so two
// readers of one handle never disturb each other. Returns the count read (short only at
// the end of the file) or -1 on a read error.
int64_t ReadFileAt(FileHandle file, uint64_t position, void *destination, uint32_t size);
// Writes at the file pointer; returns the count written (short when the device is
// full) or -1.
int64_t WriteFileData(FileHandle file, const void *source, uint32_t size);
bool SeekFile(FileHandle file, uint64_t position);
// The size in bytes, or UINT64_MAX on failure.
uint64_t GetFileSizeOf(FileHandle file);
// The last write as whole seconds since 1970-01-01 00:00 UTC (may exceed 32 bits).
bool GetFileWriteTime(FileHandle file, uint64_t *seconds);

// Windows error number of the last failed call of this layer on this thread.
uint32_t LastFileError();
void SetLastFileError(uint32_t error);
// The system's text for an error number, at most size - 1 characters.
void FileErrorText(uint32_t error, char *text, size_t size);

// File attributes in the Windows bits (1 read-only, 4 system, 0x10 directory), or
// 0xFFFFFFFF when the file cannot be examined.
uint32_t GetFileAttributesOf(const char *name);
// Whether the name is a symbolic link or another reparse point (a junction), whose
// target may lie anywhere.
bool IsLinkAt(const char *name);
// Whether the file or folder exists (mode 0) or may be read and written (mode 6).
bool TestFileAccess(const char *name, int mode);
// Makes the file writable and removes it.
bool RemoveFileAt(const char *name);
// Gives the file source the name target in one step, replacing a file of that name: a
// reader sees the old file or the new one, never a part. Both lie on one volume.
bool MoveFileOver(const char *source, const char *target);
// The security attributes are the system's (Windows: a SECURITY_ATTRIBUTES, or null for
// the default); the POSIX build has none to apply.
bool CreateFolderAt(const char *name, void *securityAttributes = nullptr);
bool RemoveFolderAt(const char *name);

// Lists a folder. The callback gets each name (without the folder) and whether it is a
// folder; the entries "." and ".." are left out. False when the folder cannot be read.
bool ListFolder(const char *folder, void (*callback)(void *context, const char *name, bool isFolder), void *context);

// The current folder in the Windows form, ending without a backslash (C:\work). On
// Linux the file system's root is the drive C:.
std::string GetCurrentFolder();
// The full path of the running program in the Windows form.
std::string GetExecutablePath();
// The system's search for a file: in each folder of the search path (Windows form,
// separated by semicolons). When it is null, Windows searches its own order of folders
// and Linux the current folder. The name of the first
// file found in the Windows form, or the empty text.
std::string SearchFileOnPath(const char *name, const char *searchPath);
// The folder for temporary files in the Windows form, ending with a backslash.
std::string GetTempFolder();

// The shell's folders of the user and of every user.
enum class SpecialFolder
{
  Documents,
  ProgramFiles,
  RoamingAppData,
  LocalAppData,
  CommonAppData,
  CommonDocuments,
  StartMenu
};
// The folder in the Windows form, without a trailing backslash; the empty text when the
// system has none. Linux answers the places its desktops use for the same purposes
// (under $HOME, $XDG_CONFIG_HOME and $XDG_DATA_HOME, and /opt, /var/lib, /usr/share/doc).
std::string GetSpecialFolder(SpecialFolder folder);

// What the status of a file tells: the size, the times as seconds since 1970-01-01 00:00
// UTC, and the mode in the Windows bits (0x4000 folder, 0x8000 file, 0x100 readable,
// 0x80 writable, 0x40 executable).
struct FileStatus
{
  uint64_t size = 0;
  int64_t modified = 0;
  int64_t accessed = 0;
  int64_t created = 0;
  uint32_t mode = 0;
};
inline constexpr uint32_t StatusFolder = 0x4000;
inline constexpr uint32_t StatusFile = 0x8000;
// False when the file or folder cannot be examined.
bool GetFileStatus(const char *name, FileStatus *status);

// Maps size bytes of an open file from offset into memory, read-only. The view points
// at the byte at offset; `mapping` and `base` are what UnmapFileRange needs. False when
// the range cannot be mapped.
struct FileMapping
{
  const char *view = nullptr;
  void *base = nullptr;
  uint64_t length = 0;
  intptr_t mapping = 0;
};
bool MapFileRange(FileHandle file, uint64_t offset, uint64_t size, FileMapping *mapped);
void UnmapFileRange(FileMapping *mapped);

// Creates a new empty file with a unique name in the folder (Windows form) and returns
// its name in the Windows form, or the empty text on failure.
std::string CreateTempFileIn(const char *folder, const char *prefix);

// The name the platform's file calls take for a Windows-form path: the path itself on
// Windows; on Linux the backslashes become slashes and a drive "X:" at the start is
// dropped, so C:\work\a.txt is /work/a.txt.
std::string NativePath(const char *name);

// --- The files of script streams and the file commands of scripts ---

// Opens a file for a script's stream pair without sharing: mode 1 reading (the file must
// exist), 2 writing (created or emptied), 3 reading and writing (must exist), 4 reading
// and writing (created when missing); any other mode opens an existing file with
// neither right, so that every read and write fails.
FileHandle OpenStreamFile(const char *name, int32_t mode);
// Reads at the file pointer: the count read (0 at the end, fewer from a pipe or a
// console when that is what they have) or -1.
int64_t ReadFileData(FileHandle file, void *destination, uint32_t size);
// Moves the file pointer by the offset from the start (origin 0), the current position
// (1) or the end (2); the new position, or -1.
int64_t MoveFilePointer(FileHandle file, int64_t offset, int32_t origin);
// A second handle on the same open file, sharing its file pointer; InvalidFile on failure.
FileHandle DuplicateFile(FileHandle file);
// Whether the handle is of a file on a disk, which has positions (not a pipe or a console).
bool IsDiskFile(FileHandle file);
// Copies the file; fails when the target exists, and leaves no part of it on failure.
bool CopyFileNew(const char *source, const char *target);
// Renames or moves a file or folder; fails when the target exists.
bool RenameFileNew(const char *source, const char *target);
// Deletes a file; a read-only one is refused, as Windows refuses it.
bool DeleteFileAt(const char *name);
bool SetCurrentFolder(const char *name);
// Sets or clears the read-only attribute (Linux: takes or gives back the write permissions).
bool SetReadOnlyAt(const char *name, bool readOnly);
} // namespace Platform
