// The fixed parts of an uncompressed TGA picture, shared by every writer of one.
#pragma once

#include <cstdint>

namespace TgaBytes
{
// The 18-byte header: no identification field or colour map, type 2 (true colour) or 3
// (grey), origin 0, the size, the bits per pixel, and the alpha bits in the low four bits
// of the descriptor (rows bottom-up).
inline void Header(uint8_t (&header)[18], uint16_t width, uint16_t height, uint8_t bits, uint8_t type,
                   uint8_t alphaBits)
{
  for (uint8_t &byte : header) byte = 0;
  header[2] = type;
  header[12] = uint8_t(width);
  header[13] = uint8_t(width >> 8);
  header[14] = uint8_t(height);
  header[15] = uint8_t(height >> 8);
  header[16] = bits;
  header[17] = uint8_t(alphaBits & 0x0F);
}

// The TGA 2.0 footer: no extension or developer area, then "TRUEVISION-XFILE." and its
// terminating zero.
inline constexpr char Footer[26] = "\0\0\0\0\0\0\0\0TRUEVISION-XFILE.";
} // namespace TgaBytes
