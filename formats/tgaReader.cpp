// The TGA reader: colour-mapped, true-colour and grey (with alpha) files, stored or
// run-length.
#include "formats/leRead.hpp"
#include "formats/rasterReaders.hpp"

#include <cstdlib>
#include <cstring>

namespace
{
constexpr size_t Header = 18;

// Copies the colour map into a 256-entry palette at its first index. 24-bit entries
// become red, green, blue triplets ("BGR888"); 32-bit entries stay as they are
// ("ARGB8888"); 15- and 16-bit entries widen to 24 bits as a conversion would, each
// 5-bit channel v to (v x 255 + 15) / 31.
void FillPalette(uint8_t *palette, const uint8_t *map, uint32_t first, uint32_t length, uint32_t entryBits)
{
  uint32_t entryBytes = (entryBits + 7) / 8;
  uint32_t outBytes = entryBits == 32 ? 4 : 3;
  std::memset(palette, 0, 256 * outBytes);
  for (uint32_t i = 0; i < length && first + i < 256; ++i)
  {
    const uint8_t *in = map + size_t(i) * entryBytes;
    uint8_t *out = palette + size_t(first + i) * outBytes;
    if (entryBits == 32)
      std::memcpy(out, in, 4);
    else if (entryBits == 24)
    {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
    else
    {
      uint32_t v = GetU16(in);
      for (int c = 0; c < 3; ++c)
      {
        uint32_t five = (v >> (10 - 5 * c)) & 31;
        out[c] = uint8_t((five * 255 + 15) / 31);
      }
    }
  }
}

// Decodes run-length packets, which may run on from one row into the next, into the
// picture's rows (the file's first row is the last one when stored bottom-up). False when
// the data ends early.
bool DecodeRunLength(const uint8_t *p, const uint8_t *end, Raster *picture, int32_t bytes, bool bottomUp)
{
  const int32_t width = picture->width, height = picture->height;
  int32_t x = 0, y = 0;
  auto rowAt = [&](int32_t fileRow) {
    int32_t row = bottomUp ? height - 1 - fileRow : fileRow;
    return picture->Pixels() + size_t(row) * size_t(picture->pitch);
  };
  uint8_t *out = rowAt(0);
  while (y < height)
  {
    if (p == end) return false;
    uint8_t packet = *p++;
    int32_t count = (packet & 0x7F) + 1;
    bool run = packet & 0x80;
    if (run && end - p < bytes) return false;
    if (!run && (end - p) / bytes < count) return false;
    while (count > 0 && y < height)
    {
      int32_t n = count < width - x ? count : width - x;
      uint8_t *at = out + size_t(x) * size_t(bytes);
      if (run)
        for (int32_t i = 0; i < n; ++i) std::memcpy(at + size_t(i) * bytes, p, size_t(bytes));
      else
      {
        std::memcpy(at, p, size_t(n) * size_t(bytes));
        p += size_t(n) * size_t(bytes);
      }
      count -= n;
      x += n;
      if (x == width)
      {
        x = 0;
        if (++y < height) out = rowAt(y);
      }
    }
    if (run) p += bytes;
    // Raw pixels past the picture's end are skipped with the packet.
    if (!run) p += size_t(count) * size_t(bytes);
  }
  return true;
}
} // namespace

Raster *DecodeTga(const uint8_t *data, size_t size)
{
  if (size < Header) return nullptr;
  uint32_t idLength = data[0], mapType = data[1], type = data[2];
  uint32_t mapFirst = GetU16(data + 3), mapLength = GetU16(data + 5), mapBits = data[7];
  int32_t width = GetU16(data + 12), height = GetU16(data + 14);
  uint32_t bits = data[16];
  bool bottomUp = !(data[17] & 0x20);
  bool runLength = type & 8;
  uint32_t kind = type & ~8u;
  if (mapType > 1 || (kind != 1 && kind != 2 && kind != 3) || width == 0 || height == 0) return nullptr;

  size_t at = Header + idLength;
  const uint8_t *map = data + at;
  if (mapType == 1)
  {
    if (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32) return nullptr;
    at += size_t(mapLength) * ((mapBits + 7) / 8);
  }
  if (at > size) return nullptr;

  const char *format;
  uint32_t paletteBytes = 0;
  if (kind == 1)
  {
    if (mapType != 1 || bits != 8) return nullptr;
    format = mapBits == 32 ? "P8|ARGB8888" : "P8|BGR888";
    paletteBytes = mapBits == 32 ? 1024 : 768;
  }
  else if (bits == 8)
    format = "I8";
  else if (kind == 3 && bits == 16)
    format = "AI88";  // grey in the first byte, alpha in the second
  else if (bits == 15 || bits == 16)
    format = "RGB555";
  else if (bits == 24)
    format = "RGB888";
  else if (bits == 32)
    format = "ARGB8888";
  else
    return nullptr;

  int32_t bytes = int32_t((bits + 7) / 8);
  uint64_t pixels = uint64_t(width) * uint64_t(height);
  uint64_t left = size - at;
  // A run packet of 1 + bytes bytes gives at most 128 pixels.
  if (runLength ? (pixels + 127) / 128 * uint64_t(1 + bytes) > left : pixels * uint64_t(bytes) > left) return nullptr;

  Raster *picture = CreateRaster(width, height, format, 1, int32_t(paletteBytes));
  if (!picture) return nullptr;
  if (kind == 1) FillPalette(picture->Palette(), map, mapFirst, mapLength, mapBits);
  if (runLength)
  {
    if (!DecodeRunLength(data + at, data + size, picture, bytes, bottomUp))
    {
      std::free(picture);
      return nullptr;
    }
    return picture;
  }
  size_t pitch = size_t(picture->pitch);
  const uint8_t *row = data + at;
  for (int32_t y = 0; y < height; ++y, row += pitch)
    std::memcpy(picture->Pixels() + size_t(bottomUp ? height - 1 - y : y) * pitch, row, pitch);
  return picture;
}
