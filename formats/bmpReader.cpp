// The BMP reader: uncompressed 8-, 16-, 24- and 32-bit files (with their alpha mask) and
// 8-bit run-length files.
#include "formats/leRead.hpp"
#include "formats/rasterReaders.hpp"

#include <cstdlib>
#include <cstring>

namespace
{
constexpr size_t FileHeader = 14;
constexpr size_t InfoHeader = 40;

// A run-length picture can claim any size in a few bytes; past this many pixels per
// byte of file it is refused rather than allocated.
constexpr uint64_t RunLengthPixelsPerByte = 1024;
constexpr uint64_t RunLengthFreePixels = uint64_t(1) << 24;

// Writes an 8-bit run-length stream into a zeroed picture. Every write is clipped to the
// picture; the stream must end with its end mark or fill every row.
bool DecodeRle8(const uint8_t *p, const uint8_t *end, Raster *picture)
{
  const int64_t width = picture->width, height = picture->height;
  int64_t x = 0, row = 0;  // row 0 is the bottom row, the picture's last
  auto at = [&](int64_t count, int64_t *n) -> uint8_t * {
    *n = 0;
    if (row >= height || x >= width) return nullptr;
    *n = count < width - x ? count : width - x;
    return picture->Pixels() + (height - 1 - row) * int64_t(picture->pitch) + x;
  };
  while (row < height)
  {
    if (end - p < 2) return false;
    uint8_t n = p[0], v = p[1];
    p += 2;
    int64_t fit;
    if (n > 0)
    {
      if (uint8_t *out = at(n, &fit)) std::memset(out, v, size_t(fit));
      x += n;
    }
    else if (v == 0)
    {
      ++row;
      x = 0;
    }
    else if (v == 1)
      return true;
    else if (v == 2)
    {
      if (end - p < 2) return false;
      x += p[0];
      row += p[1];
      p += 2;
    }
    else
    {
      size_t stored = size_t(v + (v & 1));
      if (size_t(end - p) < stored) return false;
      if (uint8_t *out = at(v, &fit)) std::memcpy(out, p, size_t(fit));
      x += v;
      p += stored;
    }
  }
  return true;
}

// Whether a 32-bit pixel of the rows has an alpha byte other than 0.
bool AnyAlpha(const uint8_t *rows, int32_t width, int32_t height, size_t pitch)
{
  for (int32_t y = 0; y < height; ++y, rows += pitch)
    for (int32_t x = 0; x < width; ++x)
      if (rows[4 * size_t(x) + 3] != 0) return true;
  return false;
}

bool MasksAre(const uint8_t *data, uint32_t red, uint32_t green, uint32_t blue)
{
  return GetU32(data + 54) == red && GetU32(data + 58) == green && GetU32(data + 62) == blue;
}
} // namespace

bool IsBmpFile(const uint8_t *data, size_t size) { return size >= 2 && data[0] == 'B' && data[1] == 'M'; }

Raster *DecodeBmp(const uint8_t *data, size_t size)
{
  if (!IsBmpFile(data, size) || size < FileHeader + InfoHeader) return nullptr;
  uint32_t dataOffset = GetU32(data + 10);
  uint32_t headerSize = GetU32(data + 14);
  int32_t width = GetI32(data + 18), height = GetI32(data + 22);
  uint16_t bits = GetU16(data + 28);
  uint32_t compression = GetU32(data + 30);
  uint32_t colours = GetU32(data + 46);
  if (headerSize < InfoHeader || headerSize > size - FileHeader || width <= 0 || height <= 0) return nullptr;

  const char *format;
  size_t paletteStart = FileHeader + headerSize, afterHeaders = paletteStart;
  switch (bits)
  {
  case 8:
    if (compression != 0 && compression != 1) return nullptr;
    format = "P8|?RGB8888";
    afterHeaders += 1024;
    break;
  case 16:
    format = "RGB555";
    if (compression == 3)
    {
      if (size < 66) return nullptr;
      if (MasksAre(data, 0xF800, 0x7E0, 0x1F))
        format = "RGB565";
      else if (!MasksAre(data, 0x7C00, 0x3E0, 0x1F))
        return nullptr;
    }
    else if (compression != 0)
      return nullptr;
    break;
  case 24:
    if (compression != 0) return nullptr;
    format = "RGB888";
    break;
  case 32:
    format = "?RGB8888";
    if (compression == 3)
    {
      if (size < 66 || !MasksAre(data, 0xFF0000, 0xFF00, 0xFF)) return nullptr;
      // Headers of 56 bytes and more give an alpha mask after the colour masks.
      if (headerSize >= 56 && GetU32(data + 66) == 0xFF000000) format = "ARGB8888";
    }
    else if (compression != 0)
      return nullptr;
    break;
  default: return nullptr;
  }
  // The masks of a 40-byte header follow it; larger headers hold them.
  if (compression == 3 && headerSize == InfoHeader) afterHeaders += 12;
  size_t pixelStart = dataOffset >= FileHeader + headerSize && dataOffset < size ? dataOffset : afterHeaders;
  if (pixelStart >= size) return nullptr;

  uint64_t pitch = (uint64_t(width) * (bits / 8) + 3) & ~uint64_t(3);
  uint64_t pixelBytes = pitch * uint64_t(height);
  if (compression == 1)
  {
    uint64_t pixels = uint64_t(width) * uint64_t(height);
    if (pixels > RunLengthFreePixels && pixels / RunLengthPixelsPerByte > size) return nullptr;
  }
  else if (pixelBytes > size - pixelStart)
    return nullptr;

  // Writers that give an alpha mask yet leave every alpha byte 0 mean an opaque picture,
  // as other loaders take it.
  if (format[0] == 'A' && !AnyAlpha(data + pixelStart, width, height, size_t(pitch))) format = "?RGB8888";

  Raster *picture = CreateRaster(width, height, format, 4, bits == 8 ? 1024 : 0);
  if (!picture) return nullptr;
  if (bits == 8)
  {
    // The palette holds the header's count of entries (256 when 0), as many as the file
    // has before the pixels; the rest are black.
    uint8_t *palette = picture->Palette();
    std::memset(palette, 0, 1024);
    size_t entries = colours == 0 || colours > 256 ? 256 : colours;
    if ((pixelStart - paletteStart) / 4 < entries) entries = (pixelStart - paletteStart) / 4;
    std::memcpy(palette, data + paletteStart, entries * 4);
  }
  if (compression == 1)
  {
    std::memset(picture->Pixels(), 0, size_t(pixelBytes));
    if (!DecodeRle8(data + pixelStart, data + size, picture))
    {
      std::free(picture);
      return nullptr;
    }
    return picture;
  }
  const uint8_t *row = data + pixelStart;
  for (int32_t y = height - 1; y >= 0; --y, row += pitch)
    std::memcpy(picture->Pixels() + size_t(y) * pitch, row, size_t(pitch));
  return picture;
}
