// The PCX reader: 8-bit single-plane run-length files with their palette at the end.
#include "formats/leRead.hpp"
#include "formats/rasterReaders.hpp"

#include <cstdlib>
#include <cstring>

namespace
{
constexpr size_t Header = 128;
constexpr size_t Palette = 768;
constexpr uint8_t PaletteMark = 12;
// One byte of run-length data gives at most 63 bytes of pixels.
constexpr uint64_t MaxRun = 63;
} // namespace

bool IsPcxFile(const uint8_t *data, size_t size) { return size >= 2 && data[0] == 0x0A && data[1] == 0x05; }

Raster *DecodePcx(const uint8_t *data, size_t size)
{
  if (!IsPcxFile(data, size) || size < Header + 1 + Palette) return nullptr;
  // Other depths and planes would decode as garbage in this layout.
  if (data[3] != 8 || data[65] != 1 || data[size - Palette - 1] != PaletteMark) return nullptr;
  int32_t width = int32_t(GetU16(data + 8)) - int32_t(GetU16(data + 4)) + 1;
  int32_t height = int32_t(GetU16(data + 10)) - int32_t(GetU16(data + 6)) + 1;
  int32_t pitch = GetU16(data + 66);
  if (width <= 0 || height <= 0 || pitch < width) return nullptr;
  const uint8_t *p = data + Header, *end = data + size - Palette - 1;
  uint64_t total = uint64_t(pitch) * uint64_t(height);
  if (total > uint64_t(end - p) * MaxRun) return nullptr;

  // Rows of `width` bytes aligned to bytes-per-line (never less) get exactly that pitch.
  Raster *picture = CreateRaster(width, height, "P8|BGR888", pitch, int32_t(Palette));
  if (!picture) return nullptr;
  std::memcpy(picture->Palette(), data + size - Palette, Palette);
  // Runs may cross row ends; the last is cut at the picture's end.
  uint8_t *out = picture->Pixels(), *outEnd = out + total;
  while (out < outEnd)
  {
    if (p == end)
    {
      std::free(picture);
      return nullptr;
    }
    uint8_t b = *p++;
    if (b < 192)
    {
      *out++ = b;
      continue;
    }
    if (p == end)
    {
      std::free(picture);
      return nullptr;
    }
    size_t n = b & 63u;
    if (n > size_t(outEnd - out)) n = size_t(outEnd - out);
    std::memset(out, *p++, n);
    out += n;
  }
  return picture;
}
