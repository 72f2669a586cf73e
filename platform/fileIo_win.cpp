/*
 * Wraps Win32 file, folder and path calls so that callers need no Windows types. A handle from one
 * of the open calls or from DuplicateFile is passed to the read, write, seek and map calls, and
 * belongs to the caller until CloseFile. Failure usually shows as InvalidFile, false, -1 or an
 * empty string, while the reason stays in the thread's last error, to be read through
 * LastFileError before another system call replaces it. Names go to the ANSI variants of the
 * calls, so their bytes are read in the process's code page.
 */
#include "platform/fileIo.hpp"

#include <cstdio>
#include <cstring>
#include <io.h>
#include <windows.h>
#include <shlobj.h>
#include <sys/stat.h>

namespace
{
HANDLE ToHandle(Platform::FileHandle file)
{
  return reinterpret_cast<HANDLE>(file);
}

Platform::FileHandle Open(const char *name, DWORD access, DWORD share, DWORD disposition)
{
  HANDLE file = CreateFileA(name, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Both failure values become InvalidFile, so callers have a single value to test.
  if (file == INVALID_HANDLE_VALUE || file == nullptr) return Platform::InvalidFile;
  return reinterpret_cast<Platform::FileHandle>(file);
}
} // namespace

Platform::FileHandle Platform::OpenFileRead(const char *name)
{
  return Open(name, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
}

Platform::FileHandle Platform::OpenFileReadShared(const char *name)
{
  // Sharing for writing lets this open succeed while another handle is writing the file;
  // OpenFileRead fails in that case.
  HANDLE file = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE || file == nullptr) return Platform::InvalidFile;
  return reinterpret_cast<Platform::FileHandle>(file);
}

Platform::FileHandle Platform::OpenFileWrite(const char *name)
{
  return Open(name, GENERIC_WRITE, 0, CREATE_ALWAYS);
}

Platform::FileHandle Platform::OpenFileAppend(const char *name)
{
  // OPEN_ALWAYS keeps existing contents, where OpenFileWrite's CREATE_ALWAYS empties them. The
  // pointer goes to the end just once, here, so a later SeekFile makes writes land over old data.
  FileHandle file = Open(name, GENERIC_WRITE, 0, OPEN_ALWAYS);
  if (file != InvalidFile) SetFilePointer(ToHandle(file), 0, nullptr, FILE_END);
  return file;
}

bool Platform::CloseFile(FileHandle file)
{
  return CloseHandle(ToHandle(file)) != 0;
}

bool Platform::FlushFile(FileHandle file)
{
  return FlushFileBuffers(ToHandle(file)) != 0;
}

// Loops until size bytes have arrived or the file ends, so a count below size means the end was
// reached. An error returns -1 even when earlier rounds had read something.
int64_t Platform::ReadFileAt(FileHandle file, uint64_t position, void *destination, uint32_t size)
{
  uint32_t done = 0;
  while (done < size)
  {
    // A read at an explicit offset: the handle's file pointer plays no part.
    OVERLAPPED at = {};
    uint64_t where = position + done;
    // The 64-bit offset is split in two halves: 0x100000010 gives Offset 0x10 and OffsetHigh 1.
    at.Offset = DWORD(where);
    at.OffsetHigh = DWORD(where >> 32);
    DWORD got = 0;
    if (!ReadFile(ToHandle(file), static_cast<char *>(destination) + done, size - done, &got, &at))
    {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return -1;
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

int64_t Platform::WriteFileData(FileHandle file, const void *source, uint32_t size)
{
  DWORD put = 0;
  // A failed write that still moved some bytes returns their count; -1 means that nothing was
  // written. Callers must compare the result with size.
  if (!WriteFile(ToHandle(file), source, size, &put, nullptr) && put == 0) return -1;
  return put;
}

bool Platform::SeekFile(FileHandle file, uint64_t position)
{
  LARGE_INTEGER to;
  to.QuadPart = LONGLONG(position);
  return SetFilePointerEx(ToHandle(file), to, nullptr, FILE_BEGIN) != 0;
}

uint64_t Platform::GetFileSizeOf(FileHandle file)
{
  LARGE_INTEGER size;
  // Zero is a valid size, so failure needs a value that no file can have.
  if (!GetFileSizeEx(ToHandle(file), &size)) return UINT64_MAX;
  return uint64_t(size.QuadPart);
}

bool Platform::GetFileWriteTime(FileHandle file, uint64_t *seconds)
{
  FILETIME written;
  if (!GetFileTime(ToHandle(file), nullptr, nullptr, &written)) return false;
  // The two halves are joined by shifts. A time before 1970 becomes 0 below, since the unsigned
  // subtraction would otherwise wrap.
  uint64_t ticks = (uint64_t(written.dwHighDateTime) << 32) | written.dwLowDateTime;
  // 100-nanosecond steps since 1601-01-01 to whole seconds since 1970-01-01.
  const uint64_t epoch = 116444736000000000ULL;
  *seconds = ticks < epoch ? 0 : (ticks - epoch) / 10000000ULL;
  return true;
}

uint32_t Platform::LastFileError()
{
  return GetLastError();
}

// Together with LastFileError this lets a caller save an error, run cleanup calls that overwrite
// it, and put it back.
void Platform::SetLastFileError(uint32_t error)
{
  SetLastError(error);
}

void Platform::FileErrorText(uint32_t error, char *text, size_t size)
{
  if (size == 0) return;
  // Terminated first, so text is a valid string whatever follows. If the system has no message, or
  // it does not fit, the number is written instead, such as "Error 5", cut to size.
  text[0] = 0;
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                DWORD(size), nullptr);
  if (length == 0) std::snprintf(text, size, "Error %u", unsigned(error));
}

uint32_t Platform::GetFileAttributesOf(const char *name)
{
  return GetFileAttributesA(name);
}

bool Platform::IsLinkAt(const char *name)
{
  // The attributes are those of the link itself, not of its target. Junctions and mount points
  // carry the reparse flag as well.
  DWORD attributes = GetFileAttributesA(name);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool Platform::TestFileAccess(const char *name, int mode)
{
  return _access(name, mode) == 0;
}

bool Platform::RemoveFileAt(const char *name)
{
  // The result is ignored: the unlink alone decides what is returned. DeleteFileAt skips this step
  // and fails on a read-only file.
  _chmod(name, 0x180);
  return _unlink(name) == 0;
}

bool Platform::MoveFileOver(const char *source, const char *target)
{
  // Replaces an existing target, which RenameFileNew refuses, and returns only once the move has
  // reached the disk. Without the copy flag, a file cannot be moved to another volume.
  return MoveFileExA(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool Platform::CreateFolderAt(const char *name, void *securityAttributes)
{
  return CreateDirectoryA(name, static_cast<LPSECURITY_ATTRIBUTES>(securityAttributes)) != 0;
}

bool Platform::RemoveFolderAt(const char *name)
{
  return RemoveDirectoryA(name) != 0;
}

bool Platform::ListFolder(const char *folder, void (*callback)(void *, const char *, bool), void *context)
{
  std::string pattern = folder;
  // "C:\a" becomes "C:\a\*.*"; a folder that already ends in a separator gets no second one.
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
  pattern += "*.*";
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  do
  {
    const char *name = found.cFileName;
    // In a do-while loop, continue jumps to the condition, so the search still advances.
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    // The name lies in found, which the next step overwrites; a callback that keeps it must copy
    // it.
    callback(context, name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return true;
}

std::string Platform::GetCurrentFolder()
{
  char buffer[MAX_PATH * 4];
  DWORD length = GetCurrentDirectoryA(sizeof(buffer), buffer);
  if (length == 0 || length >= sizeof(buffer)) return "C:";
  std::string text(buffer, length);
  // A drive root loses its backslash too: "C:\" becomes "C:", the same form as the fallback above.
  if (!text.empty() && text.back() == '\\') text.pop_back();
  return text;
}

std::string Platform::GetExecutablePath()
{
  char buffer[1040];
  DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof(buffer));
  if (length == 0 || length >= sizeof(buffer)) return {};
  return std::string(buffer, length);
}

std::string Platform::GetTempFolder()
{
  // This first call returns the length with the terminator, the second without it, so the resize
  // drops the extra character.
  DWORD length = GetTempPathA(0, nullptr);
  if (length == 0) return {};
  std::string text(length, '\0');
  length = GetTempPathA(length, text.data());
  text.resize(length);
  return text;
}

std::string Platform::GetSpecialFolder(SpecialFolder folder)
{
  int id = CSIDL_PERSONAL;
  switch (folder)
  {
  case SpecialFolder::Documents: id = CSIDL_PERSONAL; break;
  case SpecialFolder::ProgramFiles: id = CSIDL_PROGRAM_FILES; break;
  case SpecialFolder::RoamingAppData: id = CSIDL_APPDATA; break;
  case SpecialFolder::LocalAppData: id = CSIDL_LOCAL_APPDATA; break;
  case SpecialFolder::CommonAppData: id = CSIDL_COMMON_APPDATA; break;
  case SpecialFolder::CommonDocuments: id = CSIDL_COMMON_DOCUMENTS; break;
  case SpecialFolder::StartMenu: id = CSIDL_STARTMENU; break;
  }
  char buffer[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathA(GetForegroundWindow(), buffer, id, FALSE)) return {};
  std::string text = buffer;
  // The size test keeps the backslash of a root such as "C:\".
  if (text.size() > 3 && text.back() == '\\') text.pop_back();
  return text;
}

bool Platform::GetFileStatus(const char *name, FileStatus *status)
{
  struct _stat64 info;
  if (_stat64(name, &info) != 0) return false;
  status->size = uint64_t(info.st_size);
  status->modified = int64_t(info.st_mtime);
  status->accessed = int64_t(info.st_atime);
  // On Windows st_ctime holds the creation time.
  status->created = int64_t(info.st_ctime);
  status->mode = uint32_t(info.st_mode) & (StatusFolder | StatusFile | 0x1C0u);
  return true;
}

std::string Platform::SearchFileOnPath(const char *name, const char *searchPath)
{
  // Asked for the length first: the found name may be longer than any fixed buffer.
  DWORD length = SearchPathA(searchPath, name, nullptr, 0, nullptr, nullptr);
  if (length == 0) return {};
  std::string text(length, '\0');
  DWORD written = SearchPathA(searchPath, name, nullptr, length, text.data(), nullptr);
  // A result that no longer fits means the found path changed between the two calls.
  if (written == 0 || written >= length) return {};
  text.resize(written);
  return text;
}

std::string Platform::NativePath(const char *name)
{
  return name ? std::string(name) : std::string();
}

std::string Platform::CreateTempFileIn(const char *folder, const char *prefix)
{
  char name[MAX_PATH + 16];
  // Passing 0 makes the system pick an unused name and create an empty file there, which the
  // caller must delete.
  if (GetTempFileNameA(folder, prefix, 0, name) == 0) return {};
  return name;
}

bool Platform::MapFileRange(FileHandle file, uint64_t offset, uint64_t size, FileMapping *mapped)
{
  *mapped = FileMapping();
  if (size == 0) return false;
  HANDLE mapping = CreateFileMappingA(reinterpret_cast<HANDLE>(file), nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (!mapping) return false;
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  uint64_t granularity = system.dwAllocationGranularity;
  // A view must start at a multiple of the allocation granularity. With 65536, offset 70000 and
  // size 100 give aligned 65536 and length 4564, and view points 4464 bytes past base.
  uint64_t aligned = offset / granularity * granularity;
  uint64_t length = size + (offset - aligned);
  void *base = MapViewOfFile(mapping, FILE_MAP_READ, DWORD(aligned >> 32), DWORD(aligned), SIZE_T(length));
  // Stored before the check, so that after a failed view UnmapFileRange can still close the
  // mapping; call it on failure too.
  mapped->mapping = reinterpret_cast<intptr_t>(mapping);
  if (!base) return false;
  mapped->base = base;
  mapped->length = length;
  mapped->view = static_cast<const char *>(base) + (offset - aligned);
  return true;
}

void Platform::UnmapFileRange(FileMapping *mapped)
{
  // Unmapping needs the base address, not view. The reset below makes a second call do nothing.
  if (mapped->base) UnmapViewOfFile(mapped->base);
  if (mapped->mapping) CloseHandle(reinterpret_cast<HANDLE>(mapped->mapping));
  *mapped = FileMapping();
}

Platform::FileHandle Platform::OpenStreamFile(const char *name, int32_t mode)
{
  switch (mode)
  {
  case 1: return Open(name, GENERIC_READ, 0, OPEN_EXISTING);
  case 2: return Open(name, GENERIC_WRITE, 0, CREATE_ALWAYS);
  case 3: return Open(name, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
  case 4: return Open(name, GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS);
  // With no access rights requested, the handle serves for queries about the file, not for reading
  // or writing.
  default: return Open(name, 0, 0, OPEN_EXISTING);
  }
}

// Reads once at the file pointer and may return fewer bytes than asked for before the end, as
// pipes do.
int64_t Platform::ReadFileData(FileHandle file, void *destination, uint32_t size)
{
  DWORD got = 0;
  if (!ReadFile(ToHandle(file), destination, size, &got, nullptr))
  {
    // The writing end of a pipe has closed: the end of the data, as with a file.
    if (GetLastError() == ERROR_BROKEN_PIPE || GetLastError() == ERROR_HANDLE_EOF) return 0;
    return -1;
  }
  return got;
}

int64_t Platform::MoveFilePointer(FileHandle file, int64_t offset, int32_t origin)
{
  LARGE_INTEGER by, at;
  by.QuadPart = offset;
  // Any origin other than 1 or 2 counts from the start. In a 100-byte file, offset -10 with origin
  // 2 returns 90.
  DWORD method = origin == 1 ? FILE_CURRENT : origin == 2 ? FILE_END : FILE_BEGIN;
  if (!SetFilePointerEx(ToHandle(file), by, &at, method)) return -1;
  return at.QuadPart;
}

Platform::FileHandle Platform::DuplicateFile(FileHandle file)
{
  HANDLE self = GetCurrentProcess();
  HANDLE copy = nullptr;
  // The copy shares its file pointer with the original, and each needs its own CloseFile.
  if (!DuplicateHandle(self, ToHandle(file), self, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) return InvalidFile;
  return reinterpret_cast<FileHandle>(copy);
}

bool Platform::IsDiskFile(FileHandle file)
{
  return GetFileType(ToHandle(file)) == FILE_TYPE_DISK;
}

bool Platform::CopyFileNew(const char *source, const char *target)
{
  return CopyFileA(source, target, TRUE) != 0;
}

bool Platform::RenameFileNew(const char *source, const char *target)
{
  return MoveFileA(source, target) != 0;
}

bool Platform::DeleteFileAt(const char *name)
{
  return DeleteFileA(name) != 0;
}

bool Platform::SetCurrentFolder(const char *name)
{
  return SetCurrentDirectoryA(name) != 0;
}

bool Platform::SetReadOnlyAt(const char *name, bool readOnly)
{
  DWORD attributes = GetFileAttributesA(name);
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  // Changes the one bit and writes the other attributes back as they were.
  attributes = readOnly ? (attributes | FILE_ATTRIBUTE_READONLY) : (attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
  return SetFileAttributesA(name, attributes) != 0;
}
