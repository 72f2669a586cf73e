// Converting pictures between pixel formats and into device-independent bitmaps.
#pragma once

#include "formats/raster.hpp"

#include <cstdint>

// A new picture in the named format, floor(width / factor) x floor(height / factor)
// pixels (row alignment 1), each the source pixel at its column and row times the factor
// (no averaging); the tag is copied. Pixels convert by the plan of PixelConverter. With
// palettes on both sides the destination name must give its entry format after "|"; the
// palette entries are converted and the palette size scales by the entry sizes. None for
// a bad name, a destination with P from a source without, a factor below 1, a source
// whose rows do not fit its pixels, or a failed allocation.
[[nodiscard]] Raster *ConvertRaster(const Raster *source, const char *format, int32_t factor);

// Size of the information header at the start of a bitmap block.
inline constexpr uint32_t DibHeaderSize = 40;

// A device-independent bitmap in one malloc block (release it with free): a 40-byte
// information header (size 40, width and height ceil(w / factor) and ceil(h / factor),
// positive height, 1 plane, 24 or 32 bits, no compression, other fields 0), for 32 bits 4
// spare zero bytes, then the rows padded to 4 bytes, bottom row first. A pixel at column x
// and row y takes the source pixel at x x factor, y x factor.
// With alpha asked for and an A in the picture's format the bitmap has 32 bits and each
// pixel is blended over a checkerboard of 8 x 8 cells counted from the first stored row
// and column: grey g is 128 where the cell's row and column parities differ and 64 where
// they agree, and each colour c becomes ((256 - a) x g + c x a) / 256, which shows a fully
// transparent pixel as g and opaque white as 254; the alpha byte is kept. Otherwise 24 bits.
// With maxHeight above 0 the third argument is the maximum width and the factor is the
// larger of ceil(height / maxHeight) and ceil(width / maxWidth) (a width limit of 0 or
// less is no limit); otherwise it is the factor (below 1 counts as 1). None when the
// picture cannot be converted or memory runs out.
[[nodiscard]] uint8_t *RasterToDIB(const Raster *picture, bool alpha, int32_t factorOrMaxWidth, int32_t maxHeight);
