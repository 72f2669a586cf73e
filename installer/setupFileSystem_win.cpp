// The installer's file system on Windows, through the wide Win32 file calls.
#include "installer/setupFileSystem.hpp"

#include "installer/setupGzRead.hpp"

#include <windows.h>

#include <algorithm>

namespace
{
// Implements ISetupFileSystem over the wide Win32 calls, with W and FromW crossing between the
// installer's 16-bit strings and wchar_t. Opening a file gives an object that owns the handle and
// closes it when destroyed, or null when the open fails; the whole-file methods open and close
// within one call. The file system object itself holds no state. Failures come back as return
// values, and LastFailure then turns the calling thread's last error code into text through
// SystemErrorText.
const wchar_t *W(const WString &text)
{
  // Both character types are 16 bits wide on Windows, so only the pointer type changes. The result
  // points into the string and lasts no longer than it does.
  return reinterpret_cast<const wchar_t *>(text.c_str());
}

WString FromW(const wchar_t *text)
{
  return WString(reinterpret_cast<const char16_t *>(text), wcslen(text));
}

class RandomInput final : public ISetupFileSystem::IRandomInput
{
public:
  RandomInput(HANDLE file, uint64_t size) : _file(file), _size(size) {}
  ~RandomInput() override { CloseHandle(_file); }
  uint64_t GetSize() const override { return _size; }
  int64_t ReadAt(uint64_t position, void *data, uint32_t size) override
  {
    // The position travels with each read, so reads need no seek and may come in any order. It is
    // split into two halves: position 0x100000010 gives Offset 0x10 and OffsetHigh 1.
    OVERLAPPED at{};
    at.Offset = DWORD(position);
    at.OffsetHigh = DWORD(position >> 32);
    DWORD got = 0;
    // A read that starts at or past the end fails with ERROR_HANDLE_EOF when a position is given;
    // that is the normal end here, so it becomes 0 and other failures -1.
    if (!::ReadFile(_file, data, size, &got, &at)) return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    return got;
  }

private:
  HANDLE _file;
  uint64_t _size;
};

// A copy's source: its own handle while it is read as it is. Gzip data are read through
// the gz reader on the file opened anew by name, so the handle never has to pass between
// C runtimes.
class SourceInput final : public SourceFileInput
{
public:
  SourceInput(HANDLE file, WString path) : _file(file), _path(std::move(path)) {}
  ~SourceInput() override { Close(); }

protected:
  int64_t ReadFile(void *data, uint32_t size) override
  {
    DWORD got = 0;
    // The leading :: is needed, since the member of the same name hides the Win32 function.
    if (!::ReadFile(_file, data, size, &got, nullptr)) return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    return got;
  }
  gzFile HandToGz() override
  {
    // The base class may already have read the first block to look for the gzip magic. Opening by
    // name starts again at byte 0, so those bytes are not lost, and Close leaves the destructor
    // nothing to close twice.
    Close();
    return gzopen_w(W(_path), "rb");
  }

private:
  void Close()
  {
    if (_file != INVALID_HANDLE_VALUE) CloseHandle(_file);
    _file = INVALID_HANDLE_VALUE;
  }

  HANDLE _file;
  WString _path;
};

class Output final : public ISetupFileSystem::IOutput
{
public:
  explicit Output(HANDLE file) : _file(file) {}
  ~Output() override { Close(); }
  bool Write(const void *data, uint32_t size) override
  {
    DWORD written = 0;
    // A short write counts as a failure, and so does a write after Close.
    return _file != INVALID_HANDLE_VALUE && ::WriteFile(_file, data, size, &written, nullptr) && written == size;
  }
  // Only the first call closes the handle and reports how that went; later calls give false. The
  // destructor drops the result, so a caller that needs it has to call Close itself.
  bool Close() override
  {
    if (_file == INVALID_HANDLE_VALUE) return false;
    bool closed = CloseHandle(_file);
    _file = INVALID_HANDLE_VALUE;
    return closed;
  }

private:
  HANDLE _file;
};

class WinSetupFileSystem final : public ISetupFileSystem
{
public:
  bool FileExists(const WString &path) override
  {
    DWORD attributes = GetFileAttributesW(W(path));
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  bool FolderExists(const WString &path) override
  {
    DWORD attributes = GetFileAttributesW(W(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  bool ReadWholeFile(const WString &path, std::string &bytes, uint64_t maxBytes) override
  {
    HANDLE file = CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    bool done = false;
    // A file above maxBytes is refused before memory is set aside for it.
    if (GetFileSizeEx(file, &size) && uint64_t(size.QuadPart) <= maxBytes)
    {
      bytes.resize(size_t(size.QuadPart));
      size_t at = 0;
      while (at < bytes.size())
      {
        DWORD step = DWORD(std::min<size_t>(bytes.size() - at, 1u << 20));
        DWORD got = 0;
        // A read of 0 bytes means the file ended before the size taken above; the loop stops, and
        // the shortfall makes the result false.
        if (!::ReadFile(file, bytes.data() + at, step, &got, nullptr) || got == 0) break;
        at += got;
      }
      done = at == bytes.size();
    }
    CloseHandle(file);
    // After a failed read the caller gets no partial data. When the file does not open at all,
    // bytes keeps its earlier content.
    if (!done) bytes.clear();
    return done;
  }

  bool WriteWholeFile(const WString &path, const void *data, size_t size) override
  {
    HANDLE file = CreateFileW(W(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const char *next = static_cast<const char *>(data);
    bool done = true;
    while (size > 0 && done)
    {
      // Writes go out in steps of at most 1 MiB, which also keeps each within a DWORD: 2,500,000
      // bytes go as 1,048,576, 1,048,576 and 402,848. With size 0 the loop is skipped and an empty
      // file remains.
      DWORD step = DWORD(std::min<size_t>(size, 1u << 20));
      DWORD written = 0;
      done = ::WriteFile(file, next, step, &written, nullptr) && written == step;
      next += step;
      size -= step;
    }
    // CloseHandle stands first so that the handle is closed even when a write failed.
    return CloseHandle(file) && done;
  }

  bool RemoveFile(const WString &path) override
  {
    // DeleteFileW refuses a read-only file, so the attributes are cleared first. Its result is not
    // needed: the deletion decides the outcome.
    SetFileAttributesW(W(path), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileW(W(path));
  }

  bool ListFolder(const WString &folder, std::vector<Entry> &entries) override
  {
    entries.clear();
    WString pattern = AddTrailingBackslash(folder) + u"*.*";
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(W(pattern), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    do
    {
      // In a do-while loop, continue goes on to the condition, so skipping these two names still
      // moves to the next entry.
      if (wcscmp(found.cFileName, L".") == 0 || wcscmp(found.cFileName, L"..") == 0) continue;
      entries.push_back({FromW(found.cFileName), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return true;
  }

  WString GetCurrentFolder() override
  {
    wchar_t buffer[MAX_PATH + 1];
    DWORD length = GetCurrentDirectoryW(DWORD(std::size(buffer)), buffer);
    // With too small a buffer the call returns the size it needs instead of the length, so a value
    // above MAX_PATH means the buffer holds no usable path.
    if (length == 0 || length > MAX_PATH) return WString();
    return FromW(buffer);
  }

  bool SetCurrentFolder(const WString &path) override { return SetCurrentDirectoryW(W(path)); }

  // Shared as the C runtime's open shares a file, which the gz reader opened before.
  std::unique_ptr<IInput> OpenGzInput(const WString &path) override
  {
    HANDLE file = CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<SourceInput>(file, path);
  }

  std::unique_ptr<IRandomInput> OpenInput(const WString &path) override
  {
    HANDLE file = CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size))
    {
      CloseHandle(file);
      return nullptr;
    }
    // The size is taken once, at opening, and the new object owns the handle from here.
    return std::make_unique<RandomInput>(file, uint64_t(size.QuadPart));
  }

  std::unique_ptr<IOutput> CreateOutput(const WString &path) override
  {
    HANDLE file = CreateFileW(W(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<Output>(file);
  }

  bool MakeWritable(const WString &path) override
  {
    DWORD attributes = GetFileAttributesW(W(path));
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    // Only the read-only bit is cleared; hidden, system and other attributes are passed back as
    // they were.
    return SetFileAttributesW(W(path), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
  }

  bool MoveReplacing(const WString &from, const WString &to) override
  {
    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of becoming a copy.
    return MoveFileExW(W(from), W(to), MOVEFILE_REPLACE_EXISTING);
  }

  bool CreateFolder(const WString &path) override
  {
    // The result is ignored because a folder that already exists is a success too; the check below
    // settles it, and gives false when a file has that name. Parent folders are not created.
    CreateDirectoryW(W(path), nullptr);
    return FolderExists(path);
  }

  bool RemoveFolder(const WString &path) override { return RemoveDirectoryW(W(path)); }
  bool IsReparsePoint(const WString &path) override
  {
    DWORD attributes = GetFileAttributesW(W(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  }
  WString LastFailure() override
  {
    // Later Win32 calls on the same thread can overwrite this code, so ask straight after the
    // failure.
    const DWORD error = GetLastError();
    return error ? SystemErrorText(error) : WString();
  }
};
} // namespace

ISetupFileSystem *DefaultSetupFileSystem()
{
  static WinSetupFileSystem fileSystem;
  return &fileSystem;
}
constinit ISetupFileSystem *GSetupFileSystem = nullptr;

WString SystemErrorText(unsigned long error)
{
  wchar_t *buffer = nullptr;
  // With ALLOCATE_BUFFER the function stores the address of its own buffer through this argument,
  // hence the cast of a pointer to a pointer; LocalFree releases it. IGNORE_INSERTS leaves
  // placeholders such as %1 in the text, as no arguments are supplied for them.
  DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER |
                                    FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                  reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
  std::wstring text = length && buffer ? std::wstring(buffer, length) : std::wstring();
  if (buffer) ::LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  return WString(reinterpret_cast<const char16_t *>(text.data()), text.size());
}
