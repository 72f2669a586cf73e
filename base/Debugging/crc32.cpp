#include "base/Debugging/crc32.hpp"

void Crc32::Add(const void *data, size_t size)
{
  const uint8_t *bytes = static_cast<const uint8_t *>(data);
  uint32_t value = _value;
  for (size_t i = 0; i < size; ++i) value = (value << 8) ^ _table[(value >> 24) ^ bytes[i]];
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
  // Four bytes per step: the page is summed in the filter, once for every code page.
  const uint8_t *bytes = static_cast<const uint8_t *>(page);
  uint32_t value = 0xFFFFFFFF;
  for (size_t i = 0; i < PageSize; i += 4)
  {
    value = (value << 8) ^ _table[(value >> 24) ^ bytes[i]];
    value = (value << 8) ^ _table[(value >> 24) ^ bytes[i + 1]];
    value = (value << 8) ^ _table[(value >> 24) ^ bytes[i + 2]];
    value = (value << 8) ^ _table[(value >> 24) ^ bytes[i + 3]];
  }
  return ~value;
}
