// Loads arbitrary bytes as a binarized configuration: damaged data must end as an error,
// never as a crash, a hang or a half-read tree; what loads must save and load again to
// the same tree. The same bytes are also loaded as a file whose classes are read when
// touched, unloaded and read back: that must give the same tree, and damage met only
// when a class is read back must be reported, not crash.
#include "config/ParamFile/paramFile.hpp"
#include "config/tests/paramTestSupport.hpp"
#include "fuzz/paramFuzzSupport.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
// The file a streamed load reads its classes back from, there while one input is checked:
// no run leaves one behind.
struct ScratchFile
{
  const std::string &name;
  explicit ScratchFile(const std::string &path) : name(path) {}
  ~ScratchFile() { std::remove(name.c_str()); }
};

void CheckStreamed(const uint8_t *data, size_t size, const std::string *text)
{
  static const std::string name = "/tmp/paramBinFuzz." + std::to_string(getpid()) + ".bin";
  FILE *out = std::fopen(name.c_str(), "wb");
  if (!out) return;
  ScratchFile scratch(name);
  std::fwrite(data, 1, size, out);
  std::fclose(out);
  // Destroyed before the file goes: its classes read back from it.
  ParamFile streamed;
  if (LoadStreamed(streamed, name) != 0) return;
  std::string first = SaveText(streamed);
  if (text && first != *text) std::abort();
  while (streamed.ReleaseOneClass()) {}
  if (text && SaveText(streamed) != *text) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static SilentAppFrame silent;
  // Every read, however small, goes through the pooled store that large files use.
  static const bool pooled = (ParamEntryPool::SetMinSourceSize(0), true);
  (void)pooled;
  QIStrStream in(data, QFileSize(size));
  ParamFile file;
  if (file.LoadBinStream(in) != 0)
  {
    if (file.GetEntryCount() != 0) std::abort();
    CheckStreamed(data, size, nullptr);
    return 0;
  }
  std::string text = SaveText(file);
  CheckStreamed(data, size, &text);
  CheckBinarizedRoundTrip(file, text);
  return 0;
}
