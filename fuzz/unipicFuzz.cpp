// Reads arbitrary bytes as a UNIPIC file and as a bare LZW stream: claimed sizes, records
// and codes must be refused or honoured inside their blocks; a record that reads back is
// written again and must read back the same.
#include "formats/lzw.hpp"
#include "formats/unipic.hpp"
#include "rasterFuzzSupport.hpp"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static uint8_t unpacked[1 << 16];
  (void)ThreadLzwCoder().Decode(data, size, unpacked, sizeof(unpacked));
  Raster *picture = DecodeUnipic(data, size);
  if (picture)
  {
    std::vector<uint8_t> file;
    if (!EncodeUnipic(picture, &file)) __builtin_trap();
    Raster *again = DecodeUnipic(file.data(), file.size());
    if (!again || std::memcmp(again, picture, picture->RecordSize()) != 0) __builtin_trap();
    std::free(again);
  }
  ExercisePicture(picture);
  return 0;
}
