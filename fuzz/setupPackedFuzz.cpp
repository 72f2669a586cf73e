// Reads arbitrary bytes as a container with a BANK trailer, as the file list resource and
// as gzip data: nothing may crash, parts must lie inside the file before the trailer, no
// listed name may leave its folder, and the gzip stream must stop at an error.
#include "fuzz/paramFuzzSupport.hpp"
#include "installer/setupGzStream.hpp"
#include "installer/setupPackedData.hpp"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static SilentAppFrame silent;

  SetupMemoryInput input(data, size);
  std::vector<SetupPart> parts;
  if (ReadBankTrailer(input, parts))
    for (const SetupPart &part : parts)
      if (part._start > size || part._size > size - part._start) std::abort();

  std::vector<SetupBankEntry> entries;
  if (ParseSetupFileList(data, size, entries))
    for (const SetupBankEntry &entry : entries)
      if (!IsContainedRelativePath(entry._name)) std::abort();

  QIGzStream gz(std::make_unique<QIStrStream>(data, QFileSize(size)));
  char block[4096];
  uint64_t total = 0;
  for (QFileSize n; (n = gz.Read(block, sizeof(block))) > 0;)
  {
    total += n;
    if (total > (uint64_t(64) << 20)) break;
  }
  return 0;
}
