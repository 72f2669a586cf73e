// Preprocesses arbitrary text whose includes name parts of the same input: nothing may
// crash, recurse without bound or leak a stream, and a second object must produce the
// same text and result.
#include "config/PreprocC/preproc.hpp"
#include "fuzz/paramFuzzSupport.hpp"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The input's parts, split at zero bytes, are the files: the top-level file is part 0,
// and an included name opens the part its length chooses. Opening is limited so that a
// file that includes itself twice per line cannot multiply the work.
class FuzzPreproc final : public Preproc
{
public:
  std::vector<std::string> parts;
  int32_t opens = 0;
  int32_t open = 0;

  FuzzPreproc() { _expansionLimit = 1 << 20; }

  QIStream *OpenFile(const char *name) override
  {
    if (++opens > 64) return nullptr;
    ++open;
    const std::string &part = parts[std::strlen(name) % parts.size()];
    return new QIStrStream(part.data(), QFileSize(part.size()));
  }
  void CloseFile(QIStream *stream) override
  {
    --open;
    delete stream;
  }
};

std::string Run(const uint8_t *data, size_t size, bool &done, int32_t &error)
{
  FuzzPreproc preproc;
  const char *begin = reinterpret_cast<const char *>(data);
  const char *end = begin + size;
  for (const char *p = begin;; ++p)
  {
    if (p == end || *p == 0)
    {
      preproc.parts.emplace_back(begin, p);
      begin = p + 1;
      if (p == end) break;
    }
  }
  QOStrStream out;
  done = preproc.Process(out, "");
  error = preproc.GetError();
  if (preproc.open != 0) std::abort();
  // A run that succeeds leaves no error, or the 6 of a closed second branch.
  if (done && error != 0 && error != Preproc::ErrBranchEnd) std::abort();
  if (!done && error == 0) std::abort();
  return std::string(out.GetData(), out.GetWrittenSize());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static SilentAppFrame silent;
  bool done, doneAgain;
  int32_t error, errorAgain;
  std::string text = Run(data, size, done, error);
  std::string again = Run(data, size, doneAgain, errorAgain);
  if (text != again || done != doneAgain || error != errorAgain) std::abort();
  return 0;
}
