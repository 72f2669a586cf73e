// Pixel-format conversion of whole pictures and their display as device-independent
// bitmaps over a checkerboard.
#include "formats/rasterConvert.hpp"

#include "formats/pixelFormat.hpp"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace
{
// Builds the value lowest byte first, so the result depends neither on the machine's byte order
// nor on the alignment of p, and exactly N bytes are touched. That matters for 3-byte pixels at
// the very end of a block.
template <int N>
uint32_t Load(const uint8_t *p)
{
  if constexpr (N == 1)
    return p[0];
  else if constexpr (N == 2)
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
  else if constexpr (N == 3)
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
  else
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The inverse of Load: writes the low N bytes of v and drops the bits above them, leaving the byte
// after the pixel alone.
template <int N>
void Store(uint8_t *p, uint32_t v)
{
  p[0] = uint8_t(v);
  if constexpr (N > 1) p[1] = uint8_t(v >> 8);
  if constexpr (N > 2) p[2] = uint8_t(v >> 16);
  if constexpr (N > 3) p[3] = uint8_t(v >> 24);
}

// Where sampled rows come from and go to; a negative destination step writes upwards.
struct RowWalk
{
  const uint8_t *source;
  ptrdiff_t sourceStep;  // bytes between two sampled rows
  uint8_t *destination;
  ptrdiff_t destinationStep;
  int32_t width, height, factor;
};

// Both pixel sizes are fixed at compile time, so the choice between them is made once per picture
// in ConvertPixels and not for each pixel.
template <int SB, int DB>
void ConvertRows(const RowWalk &walk, const PixelConverter &converter)
{
  // Skipping factor - 1 pixels after each one read gives plain sampling: factor 4 on 3-byte pixels
  // steps 12 bytes.
  const ptrdiff_t sourceStride = ptrdiff_t(walk.factor) * SB;
  for (int32_t y = 0; y < walk.height; ++y)
  {
    // Each row's address is worked out from y, so a negative step never forms a row address before
    // the first stored row.
    const uint8_t *s = walk.source + ptrdiff_t(y) * walk.sourceStep;
    uint8_t *d = walk.destination + ptrdiff_t(y) * walk.destinationStep;
    for (int32_t x = 0; x < walk.width; ++x, s += sourceStride, d += DB) Store<DB>(d, converter.Convert(Load<SB>(s)));
  }
}

using RowsFunction = void (*)(const RowWalk &, const PixelConverter &);

// Second half of the choice ConvertPixels starts: the source size is already fixed, and sizes
// other than 1 to 3 count as 4.
template <int SB>
RowsFunction PickForSource(int32_t destinationBytes)
{
  switch (destinationBytes)
  {
  case 1: return ConvertRows<SB, 1>;
  case 2: return ConvertRows<SB, 2>;
  case 3: return ConvertRows<SB, 3>;
  default: return ConvertRows<SB, 4>;
  }
}

void ConvertPixels(const RowWalk &walk, int32_t sourceBytes, int32_t destinationBytes, const PixelConverter &converter)
{
  // A record may claim a vast number of empty rows: none is walked.
  if (walk.width <= 0 || walk.height <= 0) return;
  RowsFunction rows;
  switch (sourceBytes)
  {
  case 1: rows = PickForSource<1>(destinationBytes); break;
  case 2: rows = PickForSource<2>(destinationBytes); break;
  case 3: rows = PickForSource<3>(destinationBytes); break;
  default: rows = PickForSource<4>(destinationBytes); break;
  }
  rows(walk, converter);
}

// The picture's rows must lie inside its pixels before any is read.
bool ReadFormat(const Raster *picture, RasterFormat *format)
{
  if (!picture || !ParseRasterFormat(picture->Format(), format)) return false;
  // Negative fields must go before the casts below, which would turn them into huge unsigned
  // values and let a negative size pass as ample room.
  if (picture->width < 0 || picture->height < 0 || picture->pitch < 0 || picture->size < 0) return false;
  return uint64_t(picture->width) * uint64_t(format->pixel.bytes) <= uint64_t(picture->pitch) &&
         uint64_t(picture->pitch) * uint64_t(picture->height) <= uint64_t(picture->size);
}

// The sum is made in 64 bits so that it cannot overflow; b must be above 0. CeilDiv(10, 4) is 13 /
// 4 = 3.
int32_t CeilDiv(int32_t a, int32_t b) { return int32_t((int64_t(a) + b - 1) / b); }

void PutU32(uint8_t *at, uint32_t v) { Store<4>(at, v); }
} // namespace

Raster *ConvertRaster(const Raster *source, const char *format, int32_t factor)
{
  RasterFormat from, to;
  if (factor < 1 || !ReadFormat(source, &from) || !ParseRasterFormat(format, &to)) return nullptr;
  bool palettes = from.pixel.Has('P') && to.pixel.Has('P');
  // The new palette needs a known entry size and layout, which only a name that spells out its
  // entry format provides.
  if (palettes && !to.paletteNamed) return nullptr;
  PixelConverter converter;
  if (!converter.Init(from, to.pixel, source->Palette(), source->paletteSize)) return nullptr;
  // 768 bytes of 3-byte entries are 256 entries, which become 1024 bytes when the new entries have
  // 4. A partial entry at the end is dropped by the division.
  uint32_t entries = palettes ? source->paletteSize / uint32_t(from.palette.bytes) : 0;
  uint32_t paletteBytes = entries * uint32_t(to.palette.bytes);
  if (paletteBytes > 0xFFFF) return nullptr;

  // Rounds down, unlike RasterToDIB: 10 columns at factor 4 give 2 here (columns 0 and 4) but 3
  // there (0, 4 and 8). Either way the last column sampled lies inside the source.
  Raster *out = CreateRaster(source->width / factor, source->height / factor, format, 1, int32_t(paletteBytes));
  if (!out) return nullptr;
  out->tag = source->tag;
  RowWalk walk{source->Pixels(), ptrdiff_t(source->pitch) * factor, out->Pixels(), out->pitch,
               out->width, out->height, factor};
  ConvertPixels(walk, from.pixel.bytes, to.pixel.bytes, converter);

  if (palettes)
  {
    RasterFormat entry;
    entry.pixel = from.palette;
    PixelConverter entryConverter;
    // The entries are converted as if they were pixels of a format without a palette, hence no
    // palette is passed. The new picture is still owned here, so it is freed on failure.
    if (!entryConverter.Init(entry, to.palette, nullptr, 0))
    {
      std::free(out);
      return nullptr;
    }
    // The palette is walked as a picture one row high with an entry per column; with a single row
    // both row steps are unused and can be 0. With no entries ConvertPixels does nothing.
    RowWalk rows{source->Palette(), 0, out->Palette(), 0, int32_t(entries), 1, 1};
    ConvertPixels(rows, from.palette.bytes, to.palette.bytes, entryConverter);
  }
  return out;
}

uint8_t *RasterToDIB(const Raster *picture, bool alpha, int32_t factorOrMaxWidth, int32_t maxHeight)
{
  RasterFormat from;
  if (!ReadFormat(picture, &from)) return nullptr;
  bool hasAlpha = from.pixel.Has('A') || (from.pixel.Has('P') && from.palette.Has('A'));
  // Alpha may sit in the pixel itself or in the palette entries; without either there is nothing
  // to blend and 24 bits are enough.
  bool wide = alpha && hasAlpha;
  PixelFormat to;
  if (!ParsePixelFormat(wide ? "ARGB8888" : "RGB888", wide ? 8 : 6, &to)) return nullptr;
  PixelConverter converter;
  if (!converter.Init(from, to, picture->Palette(), picture->paletteSize)) return nullptr;

  int32_t factor = factorOrMaxWidth;
  if (maxHeight > 0)
  {
    // The larger factor wins so that both limits hold: 1000 x 600 into 300 x 200 gives 3 for the
    // height and 4 for the width, so factor 4 and a bitmap of 250 x 150.
    factor = CeilDiv(picture->height, maxHeight);
    if (factorOrMaxWidth > 0 && CeilDiv(picture->width, factorOrMaxWidth) > factor)
      factor = CeilDiv(picture->width, factorOrMaxWidth);
  }
  // Also catches a picture of height 0, whose computed factor is 0; the divisions below need at
  // least 1.
  if (factor < 1) factor = 1;
  int32_t width = CeilDiv(picture->width, factor), height = CeilDiv(picture->height, factor);
  uint32_t bytes = wide ? 4 : 3;
  // Rounds up to a multiple of 4: 5 pixels of 3 bytes make 15, and 18 with its two low bits
  // cleared is 16.
  uint64_t rowBytes = (uint64_t(width) * bytes + 3) & ~uint64_t(3);
  uint64_t header = DibHeaderSize + (wide ? 4 : 0);
  uint64_t total = header + rowBytes * uint64_t(height);
  if (total > MaxRasterRecord) return nullptr;
  auto *block = static_cast<uint8_t *>(std::malloc(size_t(total)));
  if (!block) return nullptr;

  // Only five fields are written below; the rest, compression among them, and the 4 spare bytes
  // rely on this zeroing.
  std::memset(block, 0, size_t(header));
  PutU32(block, DibHeaderSize);
  PutU32(block + 4, uint32_t(width));
  PutU32(block + 8, uint32_t(height));
  Store<2>(block + 12, 1);
  Store<2>(block + 14, wide ? 32 : 24);
  // Must come before the walk is set up, since a height of 0 has no last row to start from.
  if (width == 0 || height == 0) return block;
  uint8_t *rows = block + header;
  size_t used = size_t(width) * bytes;
  // Only the padding is cleared; malloc leaves it unset and the conversion below writes just the
  // pixels.
  for (int32_t y = 0; y < height; ++y) std::memset(rows + size_t(y) * rowBytes + used, 0, size_t(rowBytes) - used);

  // The first stored row is the picture's bottom row.
  RowWalk walk{picture->Pixels(), ptrdiff_t(picture->pitch) * factor, rows + size_t(height - 1) * rowBytes,
               -ptrdiff_t(rowBytes), width, height, factor};
  ConvertPixels(walk, from.pixel.bytes, int32_t(bytes), converter);

  if (wide)
  {
    for (int32_t y = 0; y < height; ++y)
    {
      uint8_t *p = rows + size_t(y) * rowBytes;
      for (int32_t x = 0; x < width; ++x, p += 4)
      {
        // Bit 3 of x and y changes every 8 pixels: x = 9, y = 3 gives 1 ^ 0, so 128. Here y counts
        // stored rows, from the picture's bottom.
        uint32_t g = (((y >> 3) ^ (x >> 3)) & 1) ? 128 : 64;
        // Alpha is the highest byte of the value and so is stored last; the loop below leaves it
        // as it was. With a = 128, g = 64 and a colour of 200 the result is (128 * 64 + 200 * 128)
        // / 256 = 132.
        uint32_t a = p[3];
        // The background weighs 256 - a, so that a fully transparent pixel shows its
        // checker grey exactly (255 - a would give 127 and 63); opaque white still gives 254.
        for (int c = 0; c < 3; ++c) p[c] = uint8_t(((256 - a) * g + p[c] * a) / 256);
      }
    }
  }
  return block;
}
