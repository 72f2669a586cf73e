// The BMP, PCX and TGA readers of the raster image library, over a file's bytes in memory.
#pragma once

#include "formats/raster.hpp"

#include <cstddef>
#include <cstdint>

// Each reader takes the whole file. Sizes, offsets and counts are checked against the
// bytes present with 64-bit arithmetic before anything is allocated; a file that cannot
// be read whole answers none, never a part-filled picture.

// "BM" at the start.
bool IsBmpFile(const uint8_t *data, size_t size);
// 8-bit palette (uncompressed or run-length), 16-bit ("RGB555", "RGB565" by its masks),
// 24-bit ("RGB888") and 32-bit ("?RGB8888"; "ARGB8888" when a header of 56 bytes or more
// gives the alpha mask 0xFF000000 and some pixel's alpha is not 0) files with an
// information header of 40 bytes or more and a positive height. The pixels are found through the file header's data
// offset when it lies past the headers and inside the file, else right after the
// headers, palette or masks. Run-length writes are clipped to the picture.
[[nodiscard]] Raster *DecodeBmp(const uint8_t *data, size_t size);

// The bytes 0x0A, 0x05 at the start.
bool IsPcxFile(const uint8_t *data, size_t size);
// 8-bit single-plane files with the 768-byte palette at the end behind its marker byte 12,
// as "P8|BGR888"; the row pitch is the header's bytes per line.
[[nodiscard]] Raster *DecodePcx(const uint8_t *data, size_t size);

// TGA has no magic: it is the last reader of the chain. Colour-mapped files (types 1 and
// 9, 8-bit indices) as "P8|BGR888", or "P8|ARGB8888" with 32-bit entries; other files
// (types 2, 3, 10 and 11) by depth: 8 bits "I8", 15 or 16 "RGB555" (16-bit grey, types 3
// and 11, "AI88": grey and alpha), 24 "RGB888", 32 "ARGB8888"; stored or run-length. The identification field is skipped; a colour map is
// skipped when the pixels are not indices and otherwise honoured: its first index, length
// and entry size (15, 16, 24 or 32 bits).
[[nodiscard]] Raster *DecodeTga(const uint8_t *data, size_t size);
