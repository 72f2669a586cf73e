// Reads arbitrary bytes as a BVH file into a level through the editor's callback, with
// the options chosen by the input's size: joint counts, channel lists, numbers and frame
// counts from the file must be refused or read, never crash, hang or grow without bound.
#include "formats/bvhImport.hpp"
#include "model/objectData.hpp"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  BVHImportOptions options;
  options.zIsTop = size & 1;
  options.invertY = size & 2;
  options.excludeTerminators = size & 4;
  options.percent = {50, 200};
  ObjectData level;
  int32_t line = 0;
  (void)ImportBVH(level, reinterpret_cast<const char *>(data), size, (size & 8) ? nullptr : &options, &line);
  return 0;
}
