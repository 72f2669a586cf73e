// Parses arbitrary text as a configuration. Whatever parses must be written back as text
// that parses to the same tree, and must survive the binarized form unchanged.
#include "config/ParamFile/paramFile.hpp"
#include "fuzz/paramFuzzSupport.hpp"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static SilentAppFrame silent;
  // Every read, however small, goes through the pooled store that large files use.
  static const bool pooled = (ParamEntryPool::SetMinSourceSize(0), true);
  (void)pooled;
  QIStrStream in(data, QFileSize(size));
  ParamFile file;
  if (file.ParseStream(in) != 0) return 0;
  std::string text = SaveText(file);
  ParamFile again;
  QIStrStream textIn(text.data(), QFileSize(text.size()));
  if (again.ParseStream(textIn) != 0 || SaveText(again) != text) std::abort();
  CheckBinarizedRoundTrip(file, text);
  return 0;
}
