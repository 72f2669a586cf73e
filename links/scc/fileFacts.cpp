// The file system's answers to the file facts.
#include "links/scc/fileFacts.hpp"

#include "platform/fileIo.hpp"

namespace
{
// Stateless, so the one instance below can serve every caller.
class SystemFiles final : public IFileFacts
{
public:
  bool Exists(const char *path) override { return Platform::TestFileAccess(path, 0); }
  bool CanWrite(const char *path) override { return Platform::TestFileAccess(path, 6); }
  uint64_t WriteTime(const char *path) override
  {
    // The time is read through an open handle, so a file that exists but cannot be opened for
    // reading gives 0 too.
    Platform::FileHandle file = Platform::OpenFileRead(path);
    if (file == Platform::InvalidFile)
      return 0;
    uint64_t seconds = 0;
    if (!Platform::GetFileWriteTime(file, &seconds))
      seconds = 0;
    Platform::CloseFile(file);
    return seconds;
  }
};
SystemFiles GSystemFiles;
} // namespace

IFileFacts &SystemFileFacts() { return GSystemFiles; }
