// Reads arbitrary bytes as a weight map list: the reading ends, every record holds three
// non-empty fields of at most 255 characters within one line, and the reader makes
// progress on each record. The first bytes, taken as texture coordinates, must sample a
// texel inside pictures of every size.
#include "document/imports/weightMap.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace
{
void CheckField(const std::string &field)
{
  if (field.empty() || field.size() > WeightMapFieldMax) std::abort();
  if (field.find_first_of("\r\n") != std::string::npos) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  WeightMapListReader reader(std::string_view(reinterpret_cast<const char *>(data), size));
  WeightMapRecord record;
  size_t records = 0;
  while (reader.Next(record) == WeightMapListReader::Record)
  {
    CheckField(record.tag);
    CheckField(record.selection);
    CheckField(record.image);
    if (record.selection.find('\t') != std::string::npos) std::abort();
    // Each record takes at least "x\ty\tz" of the input.
    if (++records * 5 > size) std::abort();
  }
  for (size_t at = 0; at + 4 <= size && at < 64; at += 4)
  {
    float u;
    std::memcpy(&u, data + at, 4);
    for (int32_t width : {1, 2, 3, 255, 256, 4097, 0x7FFFFFFF})
    {
      int32_t texel = WeightMapTexel(u, width);
      if (texel < 0 || texel >= width) std::abort();
    }
  }
  return 0;
}
