// UNIPIC, the raster library's own picture file: a 20-byte header and the picture
// record, stored as it is or packed with the LZW coder.
#pragma once

#include "formats/raster.hpp"
#include "platform/fileIo.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

// The file header, little-endian: "UNIPIC" and a zero (7 bytes), the packed flag (0
// stored as it is, other values LZW-packed), the i16 version (256; above is refused),
// 2 reserved bytes, the u32 unpacked record size and the u32 count of bytes stored after
// the header.
inline constexpr size_t UnipicHeaderSize = 20;
inline constexpr int16_t UnipicVersion = 256;

// Whether 20 header bytes begin with the magic "UNIPIC" and its zero.
bool IsUnipicHeader(const uint8_t *header);

// Reads the picture from a whole file in memory. None for a refused version, a short
// file, a packed stream that is not sound or unpacks to less than the record, or a
// record whose own sizes and offsets do not fit (IsRasterRecordSound).
[[nodiscard]] Raster *DecodeUnipic(const uint8_t *data, size_t size);

// Reads the picture from an open file whose 20 header bytes were read and matched.
[[nodiscard]] Raster *ReadUnipicFile(Platform::FileHandle file, const uint8_t *header);

// The file's bytes for a picture: packed when the packed stream is smaller than the
// record, else the record as it is. False for a picture whose record does not hold
// together.
[[nodiscard]] bool EncodeUnipic(const Raster *picture, std::vector<uint8_t> *file);

// Writes the picture as a UNIPIC file. The bytes are made first and go to a temporary
// file beside the target, which then replaces it, so a failure never leaves a half-written
// file in place of the old one. False on any failure.
[[nodiscard]] bool SaveUnipicFile(const char *name, const Raster *picture);
