// Reads arbitrary bytes as a texture list: no crash; every line taken has an index in
// 0..65535 and a name, and the list built from them has one entry more than the largest.
#include "links/loaders/g3dData.hpp"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<TextureListLine> lines = ParseTextureList(reinterpret_cast<const char*>(data), size);
  int32_t largest = -1;
  for (const TextureListLine& line : lines) {
    if (line.index < 0 || line.index > MaxTextureListIndex || line.name.empty()) std::abort();
    largest = line.index > largest ? line.index : largest;
  }
  std::vector<uint32_t> ids = BuildTextureList(lines, [](const std::string&) { return 1u; });
  if (ids.size() != size_t(largest + 1)) std::abort();
  return 0;
}
