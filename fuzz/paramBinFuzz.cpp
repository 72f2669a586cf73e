// Loads arbitrary bytes as a binarized configuration: damaged data must end as an error,
// never as a crash, a hang or a half-read tree; what loads must save and load again to
// the same tree.
#include "config/ParamFile/paramFile.hpp"
#include "fuzz/paramFuzzSupport.hpp"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static SilentAppFrame silent;
  QIStrStream in(data, QFileSize(size));
  ParamFile file;
  if (file.LoadBinStream(in) != 0)
  {
    if (file.GetEntryCount() != 0) std::abort();
    return 0;
  }
  std::string text = SaveText(file);
  CheckBinarizedRoundTrip(file, text);
  return 0;
}
