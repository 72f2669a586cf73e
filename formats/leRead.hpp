// Little-endian fields of file bytes, for the picture readers.
#pragma once

#include <cstdint>

// Combines and splits integers by shifts, so neither the host's byte order nor the alignment of p
// matters; the caller guarantees the two or four bytes.
inline uint16_t GetU16(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t GetU32(const uint8_t *p)
{
  // Widened before the shift, since a promoted int shifted by 24 could reach the sign bit.
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline int32_t GetI32(const uint8_t *p) { return int32_t(GetU32(p)); }
inline void PutU16(uint8_t *p, uint16_t v)
{
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void PutU32(uint8_t *p, uint32_t v)
{
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
