// Making picture blocks and checking records read from outside.
#include "formats/raster.hpp"

#include "formats/pixelFormat.hpp"

#include <cstdlib>
#include <cstring>

namespace
{
// Allocates the block and fills the header; the bytes between the name's NUL and the
// pixels are zeroed, so that a record written out is the same every time.
Raster *MakeBlock(int32_t width, int32_t height, const char *format, uint64_t pitch, uint64_t pixelBytes,
                  int32_t paletteBytes, uint16_t mips)
{
  size_t nameLength = std::strlen(format);
  // The name follows the 28-byte header; 32 + its length leaves room for its NUL and three more
  // zero bytes, so "RGB888" (6 characters) puts the pixels at 38.
  uint64_t offset = 32 + nameLength;
  uint64_t total = offset + pixelBytes + uint64_t(paletteBytes);
  // Tested before the casts below narrow these values to int32_t. The pitch needs its own test:
  // with a height of 0 the pixel bytes are 0 however wide a row is.
  if (pitch > MaxRasterRecord || pixelBytes > MaxRasterRecord || total > MaxRasterRecord) return nullptr;
  auto *raster = static_cast<Raster *>(std::malloc(size_t(total)));
  if (!raster) return nullptr;
  raster->width = width;
  raster->height = height;
  raster->pitch = int32_t(pitch);
  raster->offset = int32_t(offset);
  raster->size = int32_t(pixelBytes);
  raster->paletteSize = uint16_t(paletteBytes);
  raster->mipCount = mips;
  raster->tag = -1;
  char *name = reinterpret_cast<char *>(raster) + 28;
  std::memcpy(name, format, nameLength);
  std::memset(name + nameLength, 0, 4);
  return raster;
}

bool CheckArguments(int32_t width, int32_t height, const char *format, int32_t paletteBytes, PixelFormat *pixel)
{
  RasterFormat parsed;
  // The palette limit is that of the 16-bit paletteSize field, which would otherwise drop the high
  // bits.
  if (width < 0 || height < 0 || paletteBytes < 0 || paletteBytes > 0xFFFF) return false;
  if (!ParseRasterFormat(format, &parsed)) return false;
  *pixel = parsed.pixel;
  return true;
}
} // namespace

Raster *CreateRaster(int32_t width, int32_t height, const char *format, int32_t alignment, int32_t paletteBytes)
{
  PixelFormat pixel;
  if (!CheckArguments(width, height, format, paletteBytes, &pixel)) return nullptr;
  uint64_t align = alignment > 0 ? uint64_t(alignment) : 1;
  // Rounds up by whole division: 5 pixels of 3 bytes with alignment 4 give (15 + 3) / 4 * 4 = 16.
  uint64_t pitch = (uint64_t(width) * uint64_t(pixel.bytes) + align - 1) / align * align;
  return MakeBlock(width, height, format, pitch, pitch * uint64_t(height), paletteBytes, 0);
}

Raster *CreateRasterMips(int32_t width, int32_t height, const char *format, int32_t levels, int32_t paletteBytes)
{
  PixelFormat pixel;
  if (!CheckArguments(width, height, format, paletteBytes, &pixel) || levels > 0xFFFF) return nullptr;
  int32_t halvings = 0;
  // Stops as soon as either side is odd or 1: 8 x 4 goes to 4 x 2 and 2 x 1, two halvings, so at
  // least 3 levels.
  for (int32_t w = width, h = height; w > 1 && h > 1 && w % 2 == 0 && h % 2 == 0; w /= 2, h /= 2) ++halvings;
  if (levels < halvings + 1) levels = halvings + 1;
  uint64_t pitch = uint64_t(width) * uint64_t(pixel.bytes);
  uint64_t level = pitch * uint64_t(height), total = 0;
  // 8 x 4 pixels of 3 bytes in 3 levels take 96 + 24 + 6 = 126 bytes. Levels whose size has shrunk
  // to 0 add nothing, yet the mip count still includes them.
  for (int32_t i = 0; i < levels && level > 0; ++i, level /= 4) total += level;
  return MakeBlock(width, height, format, pitch, total, paletteBytes, uint16_t(levels));
}

bool IsRasterRecordSound(const uint8_t *record, size_t size)
{
  // 32 is the pixel offset for an empty name, so a shorter record cannot be valid; the test also
  // keeps the header copy and the name search inside the record.
  if (size < 32 || size > MaxRasterRecord) return false;
  Raster header;
  // Copied out because the record's bytes need not be aligned for int32_t.
  std::memcpy(&header, record, sizeof(header));
  const char *name = reinterpret_cast<const char *>(record) + 28;
  const void *end = std::memchr(name, 0, size - 28);
  if (!end) return false;
  uint64_t nameLength = uint64_t(static_cast<const char *>(end) - name);
  if (header.offset < 0 || uint64_t(header.offset) != 32 + nameLength) return false;
  if (header.width < 0 || header.height < 0 || header.pitch < 0 || header.size < 0) return false;
  if (uint64_t(header.offset) + uint64_t(header.size) + header.paletteSize > size) return false;
  if (uint64_t(header.pitch) * uint64_t(header.height) > uint64_t(header.size)) return false;
  RasterFormat format;
  // A name that does not parse is not refused here; only the row width test, which needs the bytes
  // per pixel, is skipped for it.
  if (ParseRasterFormat(name, &format) && uint64_t(header.width) * uint64_t(format.pixel.bytes) > uint64_t(header.pitch))
    return false;
  return true;
}
