// Reads arbitrary bytes as a TGA file: sizes, offsets and run-length data from the
// file must be refused or decoded inside the picture, never read or written outside.
#include "formats/rasterReaders.hpp"
#include "rasterFuzzSupport.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  ExercisePicture(DecodeTga(data, size));
  return 0;
}
