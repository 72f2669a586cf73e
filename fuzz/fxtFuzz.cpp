// Reads arbitrary bytes as a placement list into a level: words of any length, numbers
// cut short or out of range, records that run over line ends or stop half way must be
// read or skipped, never crash, hang or read past the text.
#include "model/objectData.hpp"
#include "script/Model/placementList.hpp"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  ObjectData level;
  (void)PlacementList::Import(level, reinterpret_cast<const char *>(data), size);
  return 0;
}
