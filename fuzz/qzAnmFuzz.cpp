// Reads arbitrary bytes as an animation text file into a level: bone counts, parent
// references (cycles included), axis orders, channel lists and numbers must be refused or
// read, never crash, hang or grow without bound.
#include "formats/qzAnmImport.hpp"
#include "model/objectData.hpp"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  QZANMImportOptions options;
  options.invertX = size & 1;
  options.invertY = size & 2;
  options.invertZ = size & 4;
  ObjectData level;
  int32_t line = 0;
  (void)ImportQZANM(level, reinterpret_cast<const char *>(data), size, options, &line);
  return 0;
}
