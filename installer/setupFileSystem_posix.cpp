// The installer's file system on Linux: Windows-form paths mapped to native ones by the
// platform layer's file calls.
#include "installer/setupFileSystem.hpp"

#include "platform/fileIo.hpp"

#include <algorithm>

namespace
{
class PosixSetupFileSystem final : public ISetupFileSystem
{
public:
  bool FileExists(const WString &path) override
  {
    uint32_t attributes = Platform::GetFileAttributesOf(WideToUtf8(path).c_str());
    return attributes != 0xFFFFFFFF && !(attributes & 0x10);
  }

  bool FolderExists(const WString &path) override
  {
    uint32_t attributes = Platform::GetFileAttributesOf(WideToUtf8(path).c_str());
    return attributes != 0xFFFFFFFF && (attributes & 0x10);
  }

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
    return Platform::CloseFile(file) && done;
  }

  bool RemoveFile(const WString &path) override { return Platform::RemoveFileAt(WideToUtf8(path).c_str()); }

  bool ListFolder(const WString &folder, std::vector<Entry> &entries) override
  {
    entries.clear();
    return Platform::ListFolder(
      WideToUtf8(folder).c_str(),
      [](void *context, const char *name, bool isFolder) {
        static_cast<std::vector<Entry> *>(context)->push_back({Utf8ToWide(name), isFolder});
      },
      &entries);
  }

  WString GetCurrentFolder() override { return Utf8ToWide(Platform::GetCurrentFolder()); }
};
} // namespace

ISetupFileSystem *DefaultSetupFileSystem()
{
  static PosixSetupFileSystem fileSystem;
  return &fileSystem;
}
constinit ISetupFileSystem *GSetupFileSystem = nullptr;
