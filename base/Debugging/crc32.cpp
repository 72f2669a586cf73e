#include "base/Debugging/crc32.hpp"

void Crc32::Add(const void *data, size_t size)
{
  // The installer sums every copied byte, so blocks go eight bytes per step: the first four
  // are folded into the running value, and all eight are looked up at once.
  const uint8_t *bytes = static_cast<const uint8_t *>(data);
  const auto &t = _table.entry;
  uint32_t value = _value;
  size_t i = 0;
  for (; i + 8 <= size; i += 8)
  {
    const uint8_t *b = bytes + i;
    value ^= uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    value = t[7][value >> 24] ^ t[6][(value >> 16) & 0xFF] ^ t[5][(value >> 8) & 0xFF] ^ t[4][value & 0xFF] ^
            t[3][b[4]] ^ t[2][b[5]] ^ t[1][b[6]] ^ t[0][b[7]];
  }
  for (; i < size; ++i) value = (value << 8) ^ t[0][(value >> 24) ^ bytes[i]];
  _value = value;
}

uint32_t Crc32::Of(const void *data, size_t size)
{
  Crc32 crc;
  crc.Add(data, size);
  return crc.GetValue();
}

uint32_t Crc32::PageSum(const void *page)
{
  return Of(page, PageSize);
}
