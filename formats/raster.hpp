// The picture record of the raster image library: one malloc block holding a header,
// the pixel-format name, the pixels and an optional palette.
#pragma once

#include <cstddef>
#include <cstdint>

// The header at the start of every picture block. The same bytes are the payload of a
// UNIPIC file, so the layout is a file format: little-endian fields at fixed offsets,
// the NUL-terminated pixel-format name at offset 28, the pixel rows (top row first) at
// `offset` and the palette right after the pixels. A picture is released with free.
struct Raster
{
  int32_t width;
  int32_t height;
  int32_t pitch;         // bytes from the start of one row to the next
  int32_t offset;        // of the pixels from the start of the block: 32 + name length
  int32_t size;          // of the pixel data in bytes
  uint16_t paletteSize;  // bytes: 0, 768 or 1024 for the pictures this library makes
  uint16_t mipCount;     // 0 for a single picture
  int32_t tag;           // -1 when made; conversion copies it

  const char *Format() const { return reinterpret_cast<const char *>(this) + 28; }
  uint8_t *Pixels() { return reinterpret_cast<uint8_t *>(this) + offset; }
  const uint8_t *Pixels() const { return reinterpret_cast<const uint8_t *>(this) + offset; }
  uint8_t *Palette() { return Pixels() + size; }
  const uint8_t *Palette() const { return Pixels() + size; }
  // Header, name, pixels and palette: the bytes a UNIPIC file stores.
  size_t RecordSize() const { return size_t(offset) + size_t(size) + paletteSize; }
};
static_assert(sizeof(Raster) == 28, "the picture header is a file format");

// The largest picture block the library makes or reads: every size field is an i32.
inline constexpr uint64_t MaxRasterRecord = 0x7FFFFFFF;

// A picture of width x height pixels in the named format: the pitch is width x bytes per
// pixel rounded up to a multiple of the alignment (0 or less counts as 1); the pixels
// and palette are left unset. None for a bad name, a negative size or a block that would
// not fit the record's fields or memory.
[[nodiscard]] Raster *CreateRaster(int32_t width, int32_t height, const char *format, int32_t alignment,
                                   int32_t paletteBytes);

// A picture with a chain of mip levels (pitch = width x bytes per pixel, no alignment).
// The level count is raised to at least one more than the number of times width and
// height can both be halved evenly; the pixel size is the sum over the levels of the
// level-0 size divided by 4 per level, and the mip count field holds the level count.
[[nodiscard]] Raster *CreateRasterMips(int32_t width, int32_t height, const char *format, int32_t levels,
                                       int32_t paletteBytes);

// Whether a record of `size` bytes read from outside holds together: the name ends
// inside it and the pixels start 32 + its length in; sizes are not negative; the pixel
// rows (pitch x height, each row at least width x bytes per pixel when the name is
// valid) fit the pixel size; pixels and palette end inside the record.
[[nodiscard]] bool IsRasterRecordSound(const uint8_t *record, size_t size);
