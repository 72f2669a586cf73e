/*
 * Carries out the file layer with POSIX calls while callers keep to Windows paths and error
 * numbers. Each name passes through NativePath on its way in, and names handed back get the C:
 * drive and backslashes again. A failing call usually goes through Fail, which translates errno
 * into a number kept per thread for LastFileError. Success does not clear that number, so it has
 * meaning only right after a function has reported failure. Handles are plain file descriptors.
 */
#include "platform/fileIo.hpp"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// One per thread, so a failure in one thread does not hide the error another is about to read.
thread_local uint32_t GLastError = 0;

// Several errno values share one Windows number, so the way back in FileErrorText can give a
// neighbour's text. The rest keep their errno below the marker bit: ELOOP, 40, becomes 0x20000028.
uint32_t TranslateErrno(int error)
{
  switch (error)
  {
  case 0: return 0;
  case ENOENT: return Platform::ErrorFileNotFound;
  case ENOTDIR: return Platform::ErrorPathNotFound;
  case EACCES:
  case EPERM:
  case EISDIR: return Platform::ErrorAccessDenied;
  case EROFS: return Platform::ErrorWriteProtect;
  case ETXTBSY:
  case EBUSY: return Platform::ErrorSharingViolation;
  case EIO: return Platform::ErrorReadFault;
  case ENOSPC:
  case EDQUOT:
  case EFBIG: return Platform::ErrorHandleDiskFull;
  case EBADF: return Platform::ErrorInvalidHandle;
  case EEXIST: return Platform::ErrorAlreadyExists;
  default: return Platform::ErrorPosixBase | uint32_t(error);
  }
}

// Must run straight after the failed call, since a later close or other library call may change
// errno.
void Fail()
{
  GLastError = TranslateErrno(errno);
}

Platform::FileHandle Open(const char *name, int flags)
{
  std::string path = Platform::NativePath(name);
  int fd;
  // Retried when a signal interrupts the open. O_CLOEXEC keeps the descriptor from programs
  // started later, and the process's umask reduces 0666.
  do fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0)
  {
    Fail();
    return Platform::InvalidFile;
  }
  // A folder opens for reading on Linux but never holds file data.
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode))
  {
    ::close(fd);
    // The same number that EISDIR gives when a folder is opened for writing, so callers see one
    // error for both cases.
    GLastError = Platform::ErrorAccessDenied;
    return Platform::InvalidFile;
  }
  return fd;
}
} // namespace

Platform::FileHandle Platform::OpenFileRead(const char *name)
{
  return Open(name, O_RDONLY);
}

Platform::FileHandle Platform::OpenFileReadShared(const char *name)
{
  // Linux opens carry no share mode, so this is the same call as OpenFileRead.
  return Open(name, O_RDONLY);
}

Platform::FileHandle Platform::OpenFileWrite(const char *name)
{
  return Open(name, O_WRONLY | O_CREAT | O_TRUNC);
}

Platform::FileHandle Platform::OpenFileAppend(const char *name)
{
  // Opened without O_APPEND and moved to the end once: a later SeekFile can still place writes
  // elsewhere, while O_APPEND would force each of them to the end.
  FileHandle file = Open(name, O_WRONLY | O_CREAT);
  if (file != InvalidFile && ::lseek(int(file), 0, SEEK_END) < 0)
  {
    Fail();
    ::close(int(file));
    return InvalidFile;
  }
  return file;
}

bool Platform::FlushFile(FileHandle file)
{
  if (::fsync(int(file)) != 0)
  {
    Fail();
    return false;
  }
  return true;
}

bool Platform::CloseFile(FileHandle file)
{
  if (::close(int(file)) != 0)
  {
    // Linux has released the descriptor even when close reports an error, so the caller must not
    // close it again.
    Fail();
    return false;
  }
  return true;
}

int64_t Platform::ReadFileAt(FileHandle file, uint64_t position, void *destination, uint32_t size)
{
  uint32_t done = 0;
  while (done < size)
  {
    // pread leaves the file position alone. The loop asks for the rest after a short read: 100
    // bytes wanted and 60 received leads to a read of 40 at position + 60.
    ssize_t got = ::pread(int(file), static_cast<char *>(destination) + done, size - done, off_t(position + done));
    if (got < 0)
    {
      if (errno == EINTR) continue;
      Fail();
      // An error after a partial read discards the count, so -1 says nothing about how much of the
      // buffer was filled.
      return -1;
    }
    if (got == 0) break;
    done += uint32_t(got);
  }
  return done;
}

int64_t Platform::WriteFileData(FileHandle file, const void *source, uint32_t size)
{
  uint32_t done = 0;
  while (done < size)
  {
    ssize_t put = ::write(int(file), static_cast<const char *>(source) + done, size - done);
    if (put < 0)
    {
      if (errno == EINTR) continue;
      Fail();
      // Bytes already written are reported in place of the error, whose number is still kept;
      // callers must compare the count with size.
      return done > 0 ? int64_t(done) : -1;
    }
    if (put == 0)
    {
      // A write that takes nothing sets no errno, and repeating it could loop without end, so it
      // is treated as a full device.
      GLastError = ErrorHandleDiskFull;
      break;
    }
    done += uint32_t(put);
  }
  return done;
}

bool Platform::SeekFile(FileHandle file, uint64_t position)
{
  if (::lseek(int(file), off_t(position), SEEK_SET) < 0)
  {
    Fail();
    return false;
  }
  return true;
}

uint64_t Platform::GetFileSizeOf(FileHandle file)
{
  struct stat info;
  if (fstat(int(file), &info) != 0)
  {
    Fail();
    return UINT64_MAX;
  }
  return uint64_t(info.st_size);
}

// The result is unsigned, so a time before 1970 is given as 0.
bool Platform::GetFileWriteTime(FileHandle file, uint64_t *seconds)
{
  struct stat info;
  if (fstat(int(file), &info) != 0)
  {
    Fail();
    return false;
  }
  *seconds = info.st_mtime < 0 ? 0 : uint64_t(info.st_mtime);
  return true;
}

uint32_t Platform::LastFileError()
{
  return GLastError;
}

void Platform::SetLastFileError(uint32_t error)
{
  GLastError = error;
}

// Turns the number back into an errno and takes the C library's text for it. Numbers with the
// marker bit lose it again: 0x20000028 becomes 40. A number without a counterpart, such as 23,
// reads "Error 23".
void Platform::FileErrorText(uint32_t error, char *text, size_t size)
{
  if (size == 0) return;
  int number;
  switch (error)
  {
  case ErrorFileNotFound: number = ENOENT; break;
  case ErrorPathNotFound: number = ENOTDIR; break;
  case ErrorAccessDenied: number = EACCES; break;
  case ErrorWriteProtect: number = EROFS; break;
  case ErrorSharingViolation: number = EBUSY; break;
  case ErrorReadFault:
  case ErrorWriteFault: number = EIO; break;
  case ErrorHandleDiskFull:
  case ErrorDiskFull: number = ENOSPC; break;
  case ErrorInvalidHandle: number = EBADF; break;
  case ErrorAlreadyExists:
  case ErrorFileExists: number = EEXIST; break;
  default: number = (error & ErrorPosixBase) ? int(error & ~uint32_t(ErrorPosixBase)) : 0; break;
  }
  if (number == 0)
  {
    std::snprintf(text, size, "Error %u", error);
    return;
  }
  std::snprintf(text, size, "%s", std::strerror(number));
}

uint32_t Platform::GetFileAttributesOf(const char *name)
{
  std::string path = NativePath(name);
  struct stat info;
  if (::stat(path.c_str(), &info) != 0)
  {
    Fail();
    return 0xFFFFFFFF;
  }
  uint32_t attributes = 0;
  if (S_ISDIR(info.st_mode)) attributes |= 0x10;
  // Read-only as the Windows attribute is: no write permission at all, which holds for
  // the administrator too.
  if (::access(path.c_str(), W_OK) != 0 || (info.st_mode & 0222) == 0) attributes |= 1;
  // As on Windows, the normal bit appears only when no other bit is set.
  if (attributes == 0) attributes = 0x80; // a normal file
  return attributes;
}

bool Platform::TestFileAccess(const char *name, int mode)
{
  std::string path = NativePath(name);
  // F_OK is 0, so mode 0 tests existence alone; bit 2 adds writing and bit 4 reading, and mode 6
  // asks for both.
  int flags = F_OK;
  if (mode & 2) flags |= W_OK;
  if (mode & 4) flags |= R_OK;
  if (::access(path.c_str(), flags) != 0)
  {
    Fail();
    return false;
  }
  return true;
}

bool Platform::IsLinkAt(const char *name)
{
  struct stat info;
  // lstat looks at the link itself where stat would follow it. A name that cannot be examined
  // gives false and leaves LastFileError unchanged.
  return ::lstat(NativePath(name).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool Platform::RemoveFileAt(const char *name)
{
  std::string path = NativePath(name);
  ::chmod(path.c_str(), 0600);
  // Linux asks for write permission on the folder, not on the file, so the result of the mode
  // change above is not checked; this call decides.
  if (::unlink(path.c_str()) != 0)
  {
    Fail();
    return false;
  }
  return true;
}

bool Platform::MoveFileOver(const char *source, const char *target)
{
  // rename replaces the target in one step but cannot cross file systems: EXDEV, 18, then arrives
  // as 0x20000012.
  if (::rename(NativePath(source).c_str(), NativePath(target).c_str()) != 0)
  {
    Fail();
    return false;
  }
  return true;
}

bool Platform::CreateFolderAt(const char *name, void *)
{
  std::string path = NativePath(name);
  if (::mkdir(path.c_str(), 0777) != 0)
  {
    Fail();
    return false;
  }
  return true;
}

bool Platform::RemoveFolderAt(const char *name)
{
  std::string path = NativePath(name);
  // Only an empty folder can be removed.
  if (::rmdir(path.c_str()) != 0)
  {
    Fail();
    return false;
  }
  return true;
}

bool Platform::ListFolder(const char *folder, void (*callback)(void *, const char *, bool), void *context)
{
  std::string path = NativePath(folder);
  // An empty name means the current folder, which opendir would not accept.
  if (path.empty()) path = ".";
  DIR *dir = ::opendir(path.c_str());
  if (!dir)
  {
    Fail();
    return false;
  }
  while (dirent *entry = ::readdir(dir))
  {
    const char *name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    bool isFolder;
    if (entry->d_type == DT_DIR) isFolder = true;
    else if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK)
    {
      // Some file systems give no entry type, and a link has to be followed to learn what it leads
      // to. A link to a folder counts as a folder, a broken link does not.
      std::string full = path + "/" + name;
      struct stat info;
      isFolder = ::stat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }
    else isFolder = false;
    // The name lies in the directory stream's buffer, so a callback that wants to keep it must
    // copy it.
    callback(context, name, isFolder);
  }
  ::closedir(dir);
  return true;
}

std::string Platform::GetCurrentFolder()
{
  char buffer[PATH_MAX];
  if (!::getcwd(buffer, sizeof(buffer))) return "C:";
  std::string text = "C:";
  // The root gives "C:" alone, which NativePath turns back into "/"; /work gives C:\work.
  if (std::strcmp(buffer, "/") != 0) text += buffer;
  for (char &c : text)
    if (c == '/') c = '\\';
  return text;
}

std::string Platform::GetExecutablePath()
{
  char buffer[PATH_MAX];
  ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (length <= 0) return {};
  std::string text = "C:";
  // readlink writes no terminator, so the returned length sets the end of the text.
  text.append(buffer, size_t(length));
  for (char &c : text)
    if (c == '/') c = '\\';
  return text;
}

std::string Platform::GetTempFolder()
{
  const char *tmp = std::getenv("TMPDIR");
  std::string text = "C:";
  // A relative TMPDIR is ignored, as it would make no sense behind a drive.
  text += tmp && *tmp == '/' ? tmp : "/tmp";
  for (char &c : text)
    if (c == '/') c = '\\';
  if (text.back() != '\\') text += '\\';
  return text;
}

namespace
{
// A Linux path in the Windows form: the root is the drive C:.
std::string WindowsFormOf(std::string path)
{
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // Trailing slashes are gone by now: /opt/ becomes C:\opt, and the root itself becomes C:.
  std::string text = "C:";
  if (path != "/") text += path;
  for (char &c : text)
    if (c == '/') c = '\\';
  return text;
}

// An absolute folder from the environment, else the fallback below the home folder.
std::string FolderFromEnvironment(const char *variable, const char *belowHome)
{
  const char *value = variable ? std::getenv(variable) : nullptr;
  // A relative value counts as not set. The result is still a Linux path; GetSpecialFolder
  // converts it.
  if (value && *value == '/') return value;
  const char *home = std::getenv("HOME");
  if (!home || *home != '/') return {};
  std::string path = home;
  if (belowHome && *belowHome) path += std::string("/") + belowHome;
  return path;
}
} // namespace

std::string Platform::GetSpecialFolder(SpecialFolder folder)
{
  std::string path;
  switch (folder)
  {
  case SpecialFolder::Documents: path = FolderFromEnvironment(nullptr, "Documents"); break;
  case SpecialFolder::ProgramFiles: path = "/opt"; break;
  case SpecialFolder::RoamingAppData: path = FolderFromEnvironment("XDG_CONFIG_HOME", ".config"); break;
  case SpecialFolder::LocalAppData: path = FolderFromEnvironment("XDG_DATA_HOME", ".local/share"); break;
  case SpecialFolder::CommonAppData: path = "/var/lib"; break;
  case SpecialFolder::CommonDocuments: path = "/usr/share/doc"; break;
  case SpecialFolder::StartMenu:
    path = FolderFromEnvironment("XDG_DATA_HOME", ".local/share");
    // Without a home folder the path is empty, and appending would produce a folder at the root.
    if (!path.empty()) path += "/applications";
    break;
  }
  // The empty text is passed on unconverted, since WindowsFormOf would turn it into "C:".
  return path.empty() ? path : WindowsFormOf(path);
}

bool Platform::GetFileStatus(const char *name, FileStatus *status)
{
  struct stat info;
  if (::stat(NativePath(name).c_str(), &info) != 0)
  {
    Fail();
    return false;
  }
  status->size = uint64_t(info.st_size);
  status->modified = int64_t(info.st_mtime);
  status->accessed = int64_t(info.st_atime);
  // Linux keeps no creation time here; the last change of the file's status stands in.
  status->created = int64_t(info.st_ctime);
  // Devices, pipes and sockets are neither folder nor file and get no type bit.
  uint32_t mode = S_ISDIR(info.st_mode) ? StatusFolder : S_ISREG(info.st_mode) ? StatusFile : 0;
  // Reading and writing are asked for this process, not taken from the mode bits. A plain file it
  // may read and write gives 0x8180, such a folder 0x41C0.
  if (::access(NativePath(name).c_str(), R_OK) == 0) mode |= 0x100;
  if (::access(NativePath(name).c_str(), W_OK) == 0) mode |= 0x80;
  if (S_ISDIR(info.st_mode) || (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))) mode |= 0x40;
  status->mode = mode;
  return true;
}

std::string Platform::SearchFileOnPath(const char *name, const char *searchPath)
{
  if (!name || !*name) return {};
  // A leading backslash or a drive makes the name complete, and the search path is then not used.
  bool absolute = name[0] == '\\' || (((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')) && name[1] == ':');
  if (absolute) return TestFileAccess(name, 0) ? std::string(name) : std::string();
  std::string folders = searchPath ? searchPath : GetCurrentFolder();
  size_t start = 0;
  // The bound includes the size, so that the text after the last semicolon is still handled; start
  // then becomes size + 1 and ends the loop. Empty parts, as in "C:\a;;C:\b", are skipped.
  while (start <= folders.size())
  {
    size_t end = folders.find(';', start);
    if (end == std::string::npos) end = folders.size();
    std::string candidate = folders.substr(start, end - start);
    if (!candidate.empty())
    {
      if (candidate.back() != '\\') candidate += '\\';
      candidate += name;
      // Misses set LastFileError along the way, even when a later folder has the file. A folder of
      // that name counts as found too.
      if (TestFileAccess(candidate.c_str(), 0)) return candidate;
    }
    start = end + 1;
  }
  return {};
}

std::string Platform::NativePath(const char *name)
{
  if (!name) return {};
  size_t skip = 0;
  // The second character is read only after the first proved to be a letter, so an empty name is
  // not read past its end. "C:a.txt" becomes a.txt, relative to the current folder.
  if (((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')) && name[1] == ':') skip = 2;
  std::string path(name + skip);
  for (char &c : path)
    if (c == '\\') c = '/';
  // "C:" alone names the root of the drive on Linux.
  if (skip && path.empty()) path = "/";
  return path;
}

std::string Platform::CreateTempFileIn(const char *folder, const char *prefix)
{
  std::string pattern = NativePath(folder);
  if (!pattern.empty() && pattern.back() != '/') pattern += '/';
  pattern += prefix;
  pattern += "XXXXXX";
  // mkstemp replaces the six X in place and creates the file in the same step, so no other process
  // can take the name in between.
  int fd = ::mkstemp(pattern.data());
  if (fd < 0)
  {
    Fail();
    return {};
  }
  ::close(fd);
  // Only an absolute name gets the drive; for a relative folder the result stays relative.
  std::string text = pattern[0] == '/' ? "C:" + pattern : pattern;
  for (char &c : text)
    if (c == '/') c = '\\';
  return text;
}

bool Platform::MapFileRange(FileHandle file, uint64_t offset, uint64_t size, FileMapping *mapped)
{
  *mapped = FileMapping();
  // mmap cannot map an empty range; this refusal sets no error number.
  if (size == 0) return false;
  uint64_t page = uint64_t(::sysconf(_SC_PAGESIZE));
  // mmap accepts only offsets at a page boundary, so the mapping starts earlier and the view is
  // moved forward. With pages of 4096, offset 5000 and size 100, it starts at 4096, is 1004 bytes
  // long, and the view is base + 904.
  uint64_t aligned = offset / page * page;
  uint64_t length = size + (offset - aligned);
  void *base = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, int(file), off_t(aligned));
  if (base == MAP_FAILED)
  {
    Fail();
    return false;
  }
  mapped->base = base;
  mapped->length = length;
  mapped->view = static_cast<const char *>(base) + (offset - aligned);
  mapped->mapping = 1;
  return true;
}

void Platform::UnmapFileRange(FileMapping *mapped)
{
  // munmap needs the aligned base and the full length, not the view. Clearing the structure
  // afterwards makes a second call do nothing.
  if (mapped->base) ::munmap(mapped->base, mapped->length);
  *mapped = FileMapping();
}

Platform::FileHandle Platform::OpenStreamFile(const char *name, int32_t mode)
{
  switch (mode)
  {
  case 1: return Open(name, O_RDONLY);
  case 2: return Open(name, O_WRONLY | O_CREAT | O_TRUNC);
  case 3: return Open(name, O_RDWR);
  case 4: return Open(name, O_RDWR | O_CREAT);
  // O_PATH gives a descriptor without any data access: read and write on it fail with EBADF, which
  // becomes ErrorInvalidHandle.
  default: return Open(name, O_PATH);
  }
}

int64_t Platform::ReadFileData(FileHandle file, void *destination, uint32_t size)
{
  ssize_t got;
  // One read only, unlike ReadFileAt: a loop for the full size would block on a pipe or terminal
  // that has already given what it had.
  do got = ::read(int(file), destination, size);
  while (got < 0 && errno == EINTR);
  if (got < 0)
  {
    Fail();
    return -1;
  }
  return got;
}

int64_t Platform::MoveFilePointer(FileHandle file, int64_t offset, int32_t origin)
{
  // An origin other than 1 or 2 counts from the start.
  int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
  off_t at = ::lseek(int(file), off_t(offset), whence);
  if (at < 0)
  {
    Fail();
    return -1;
  }
  return at;
}

Platform::FileHandle Platform::DuplicateFile(FileHandle file)
{
  // The copy is a descriptor of its own and must be closed separately; the close-on-exec flag is
  // asked for again because a plain duplicate would lose it.
  int copy = ::fcntl(int(file), F_DUPFD_CLOEXEC, 0);
  if (copy < 0)
  {
    Fail();
    return InvalidFile;
  }
  return copy;
}

bool Platform::IsDiskFile(FileHandle file)
{
  struct stat info;
  return fstat(int(file), &info) == 0 && S_ISREG(info.st_mode);
}

bool Platform::CopyFileNew(const char *source, const char *target)
{
  FileHandle from = Open(source, O_RDONLY);
  if (from == InvalidFile) return false;
  struct stat info;
  // The copy takes over the source's permissions, less the umask. Even a read-only mode does not
  // hinder the writing below, since it applies only to later opens.
  mode_t mode = fstat(int(from), &info) == 0 ? (info.st_mode & 0777) : 0666;
  std::string to = NativePath(target);
  // O_EXCL makes an existing target an error. That path returns before the clean-up at the end, so
  // a file that was there before is not deleted.
  int into = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (into < 0)
  {
    Fail();
    ::close(int(from));
    return false;
  }
  char buffer[65536];
  bool copied = true;
  for (;;)
  {
    int64_t got = ReadFileData(from, buffer, sizeof(buffer));
    if (got <= 0)
    {
      // A count of 0 is the regular end, -1 a read error.
      copied = got == 0;
      break;
    }
    if (WriteFileData(into, buffer, uint32_t(got)) != got)
    {
      copied = false;
      break;
    }
  }
  ::close(int(from));
  // close can report a write error that came late, so the copy counts as done only after it. When
  // the copying had already failed, the first error number is kept.
  if (::close(into) != 0 && copied)
  {
    Fail();
    copied = false;
  }
  if (!copied) ::unlink(to.c_str());
  return copied;
}

bool Platform::RenameFileNew(const char *source, const char *target)
{
  std::string from = NativePath(source), to = NativePath(target);
  // RENAME_NOREPLACE lets the kernel test and rename in one step. EINVAL or ENOSYS can mean that
  // the form is not supported, and only these lead to the second way below.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS)
  {
    Fail();
    return false;
  }
  // A file system without the exclusive form: look first, then rename.
  struct stat info;
  // lstat also finds a link whose target is gone, which rename would otherwise replace.
  if (::lstat(to.c_str(), &info) == 0)
  {
    GLastError = ErrorAlreadyExists;
    return false;
  }
  if (::rename(from.c_str(), to.c_str()) != 0)
  {
    Fail();
    return false;
  }
  return true;
}

bool Platform::DeleteFileAt(const char *name)
{
  uint32_t attributes = GetFileAttributesOf(name);
  if (attributes == 0xFFFFFFFF) return false;
  // 0x11 joins the folder bit 0x10 and the read-only bit 1. The test is needed because unlink does
  // not look at the file's own permissions.
  if (attributes & 0x11)
  {
    GLastError = ErrorAccessDenied;
    return false;
  }
  if (::unlink(NativePath(name).c_str()) != 0)
  {
    Fail();
    return false;
  }
  return true;
}

bool Platform::SetCurrentFolder(const char *name)
{
  // Holds for the whole process, so relative names in other threads change their meaning too.
  if (::chdir(NativePath(name).c_str()) != 0)
  {
    Fail();
    return false;
  }
  return true;
}

bool Platform::SetReadOnlyAt(const char *name, bool readOnly)
{
  std::string path = NativePath(name);
  struct stat info;
  // Setting takes the write permission from everyone, clearing gives it to the owner alone: 0666
  // becomes 0444 and then 0644.
  if (::stat(path.c_str(), &info) != 0 ||
      ::chmod(path.c_str(), readOnly ? (info.st_mode & ~mode_t(0222)) : (info.st_mode | 0200)) != 0)
  {
    Fail();
    return false;
  }
  return true;
}
