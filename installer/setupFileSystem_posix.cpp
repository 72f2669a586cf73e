// The installer's file system on Linux: Windows-form paths mapped to native ones by the
// platform layer's file calls.
#include "installer/setupFileSystem.hpp"

#include "installer/setupGzRead.hpp"
#include "platform/fileIo.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Converts the path to UTF-8 and then to its native form, for the system calls made directly here,
// such as stat, open and rename. Calls into the platform layer's file functions pass the unmapped
// UTF-8 path instead.
std::string Native(const WString &path)
{
  return Platform::NativePath(WideToUtf8(path).c_str());
}

// Owns the handle. The size is taken once at opening, so GetSize doesn't follow a file that grows
// later.
class RandomInput final : public ISetupFileSystem::IRandomInput
{
public:
  explicit RandomInput(Platform::FileHandle file) : _file(file), _size(Platform::GetFileSizeOf(file)) {}
  ~RandomInput() override { Platform::CloseFile(_file); }
  uint64_t GetSize() const override { return _size; }
  int64_t ReadAt(uint64_t position, void *data, uint32_t size) override
  {
    return Platform::ReadFileAt(_file, position, data, size);
  }

private:
  Platform::FileHandle _file;
  uint64_t _size;
};

// A copy's source: its own descriptor, handed to the gz reader when it holds gzip data.
class SourceInput final : public SourceFileInput
{
public:
  explicit SourceInput(int file) : _file(file) {}
  ~SourceInput() override
  {
    // Negative once HandToGz has passed the descriptor on. Closing it here as well could close an
    // unrelated file that has since been given the same number.
    if (_file >= 0) ::close(_file);
  }

protected:
  int64_t ReadFile(void *data, uint32_t size) override
  {
    ssize_t got;
    // A signal can interrupt the read before any byte arrives. Without the retry, the copy would
    // take that -1 for a read error.
    do got = ::read(_file, data, size);
    while (got < 0 && errno == EINTR);
    return got;
  }
  gzFile HandToGz() override
  {
    // Bytes already taken through ReadFile would be missing from the gz reader's input, so it
    // starts again at the front.
    if (::lseek(_file, 0, SEEK_SET) != 0) return nullptr;
    gzFile gz = gzdopen(_file, "rb");
    // From here gzclose closes the descriptor. If gzdopen fails, this object keeps it and the
    // destructor closes it.
    if (gz) _file = -1;
    return gz;
  }

private:
  int _file;
};

class Output final : public ISetupFileSystem::IOutput
{
public:
  explicit Output(Platform::FileHandle file) : _file(file) {}
  ~Output() override { Close(); }
  bool Write(const void *data, uint32_t size) override
  {
    return _file != Platform::InvalidFile && Platform::WriteFileData(_file, data, size) == int64_t(size);
  }
  bool Close() override
  {
    if (_file == Platform::InvalidFile) return false;
    bool closed = Platform::CloseFile(_file);
    // CopyAttempt closes explicitly and then destroys the object; the mark stops the destructor
    // from closing the handle twice. A repeated Close returns false.
    _file = Platform::InvalidFile;
    return closed;
  }

private:
  Platform::FileHandle _file;
};

class PosixSetupFileSystem final : public ISetupFileSystem
{
public:
  // One look at the name: whether it can be written does not matter here.
  bool FileExists(const WString &path) override
  {
    struct stat info;
    return stat(Native(path).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
  }

  bool FolderExists(const WString &path) override
  {
    struct stat info;
    return stat(Native(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  }

  // The limit is checked before memory is reserved. Reads go in steps of at most 1 MiB, so 2.5 MiB
  // takes steps of 1, 1 and 0.5 MiB when none comes back short. An empty file succeeds with empty
  // bytes.
  bool ReadWholeFile(const WString &path, std::string &bytes, uint64_t maxBytes) override
  {
    Platform::FileHandle file = Platform::OpenFileRead(WideToUtf8(path).c_str());
    if (file == Platform::InvalidFile) return false;
    uint64_t size = Platform::GetFileSizeOf(file);
    bool done = false;
    if (size != UINT64_MAX && size <= maxBytes)
    {
      bytes.resize(size_t(size));
      uint64_t at = 0;
      while (at < size)
      {
        uint32_t step = uint32_t(std::min<uint64_t>(size - at, 1u << 20));
        int64_t got = Platform::ReadFileAt(file, at, bytes.data() + at, step);
        // Zero here means the file ended before the size measured above; the result is then false
        // and the partial bytes are cleared.
        if (got <= 0) break;
        at += uint64_t(got);
      }
      done = at == size;
    }
    Platform::CloseFile(file);
    if (!done) bytes.clear();
    return done;
  }

  bool WriteWholeFile(const WString &path, const void *data, size_t size) override
  {
    Platform::FileHandle file = Platform::OpenFileWrite(WideToUtf8(path).c_str());
    if (file == Platform::InvalidFile) return false;
    const char *next = static_cast<const char *>(data);
    bool done = true;
    while (size > 0 && done)
    {
      uint32_t step = uint32_t(std::min<size_t>(size, 1u << 20));
      int64_t written = Platform::WriteFileData(file, next, step);
      done = written == int64_t(step);
      next += step;
      size -= step;
    }
    // The close comes first in the condition, so the handle is released even after a failed write.
    return Platform::CloseFile(file) && done;
  }

  bool RemoveFile(const WString &path) override { return Platform::RemoveFileAt(WideToUtf8(path).c_str()); }

  bool ListFolder(const WString &folder, std::vector<Entry> &entries) override
  {
    entries.clear();
    // A lambda without captures can serve as a plain callback, so the list travels through the
    // context pointer.
    return Platform::ListFolder(
      WideToUtf8(folder).c_str(),
      [](void *context, const char *name, bool isFolder) {
        static_cast<std::vector<Entry> *>(context)->push_back({Utf8ToWide(name), isFolder});
      },
      &entries);
  }

  WString GetCurrentFolder() override { return Utf8ToWide(Platform::GetCurrentFolder()); }
  // The current folder belongs to the whole process, so this also changes where other threads'
  // relative paths lead.
  bool SetCurrentFolder(const WString &path) override { return chdir(Native(path).c_str()) == 0; }

  std::unique_ptr<IInput> OpenGzInput(const WString &path) override
  {
    int file;
    do file = ::open(Native(path).c_str(), O_RDONLY | O_CLOEXEC);
    while (file < 0 && errno == EINTR);
    if (file < 0) return nullptr;
    return std::make_unique<SourceInput>(file);
  }

  std::unique_ptr<IRandomInput> OpenInput(const WString &path) override
  {
    Platform::FileHandle file = Platform::OpenFileRead(WideToUtf8(path).c_str());
    if (file == Platform::InvalidFile) return nullptr;
    return std::make_unique<RandomInput>(file);
  }

  // Opened for writing, a folder fails by itself (EISDIR), so no look at what was opened
  // is needed.
  std::unique_ptr<IOutput> CreateOutput(const WString &path) override
  {
    int file;
    // The mode applies only to a newly created file, less the umask; an existing one keeps its
    // permissions and is emptied.
    do file = ::open(Native(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    while (file < 0 && errno == EINTR);
    if (file < 0) return nullptr;
    return std::make_unique<Output>(Platform::FileHandle(file));
  }

  bool MakeWritable(const WString &path) override
  {
    struct stat info;
    std::string native = Native(path);
    // Adds only the owner's write bit: 0444 becomes 0644.
    return stat(native.c_str(), &info) == 0 && chmod(native.c_str(), info.st_mode | S_IWUSR) == 0;
  }

  bool MoveReplacing(const WString &from, const WString &to) override
  {
    // As on Windows, a read-only file is not replaced.
    uint32_t attributes = Platform::GetFileAttributesOf(WideToUtf8(to).c_str());
    // rename would replace a read-only file, as it needs rights to the folder only. The value
    // 0xFFFFFFFF has bit 0 set too, so without the first test a target that doesn't exist yet
    // would be refused.
    if (attributes != 0xFFFFFFFF && (attributes & 1)) return false;
    return std::rename(Native(from).c_str(), Native(to).c_str()) == 0;
  }

  bool CreateFolder(const WString &path) override
  {
    // The result is ignored because a folder that already exists counts as success; the check
    // below decides.
    Platform::CreateFolderAt(WideToUtf8(path).c_str());
    return FolderExists(path);
  }

  bool RemoveFolder(const WString &path) override { return Platform::RemoveFolderAt(WideToUtf8(path).c_str()); }
  bool IsReparsePoint(const WString &path) override
  {
    struct stat info;
    // lstat looks at the link itself, where stat would report what it points at.
    return lstat(Native(path).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
  }
  // errno is kept per thread, so the copy worker sees its own failure. A later call may overwrite
  // it, which is why CopyAttempt reads the cause before removing the temporary file.
  WString LastFailure() override { return errno ? SystemErrorText(static_cast<unsigned long>(errno)) : WString(); }
};
} // namespace

ISetupFileSystem *DefaultSetupFileSystem()
{
  // Built on first use, and owned here: callers must not delete it.
  static PosixSetupFileSystem fileSystem;
  return &fileSystem;
}
// Set before any dynamic initialisation, so SetupFileSystem() can be used even from another file's
// static constructors.
constinit ISetupFileSystem *GSetupFileSystem = nullptr;

WString SystemErrorText(unsigned long error)
{
  return Utf8ToWide(std::strerror(int(error)));
}
