#pragma once

#include <cstddef>
#include <cstdint>

// CRC-32 in its most-significant-bit-first form: polynomial 0x04C11DB7, initial value
// all ones, final inversion (the variant known as CRC-32/BZIP2; "123456789" gives
// 0xFC891918). The crash reporter sums each page of the program's code with it, so a
// developer can tell a damaged or patched code page from a bug.
class Crc32
{
public:
  static constexpr uint32_t Polynomial = 0x04C11DB7;
  static constexpr size_t PageSize = 4096;

  Crc32() { Reset(); }

  // The running value: start again, add a byte, add a block.
  void Reset() { _value = 0xFFFFFFFF; }
  void Add(uint8_t byte) { _value = (_value << 8) ^ _table[(_value >> 24) ^ byte]; }
  void Add(const void *data, size_t size);
  // The sum of what was added so far, with the final inversion.
  uint32_t GetValue() const { return ~_value; }

  // The sum of one block, from scratch.
  static uint32_t Of(const void *data, size_t size);
  // The sum of one 4096-byte page.
  static uint32_t PageSum(const void *page);

private:
  // entry[0] is the classic byte table; entry[k][b] is the sum of byte b followed by k zero
  // bytes, so a block is summed eight bytes per step with eight independent lookups.
  struct Table
  {
    uint32_t entry[8][256];
    constexpr uint32_t operator[](uint32_t i) const { return entry[0][i]; }
  };
  static constexpr Table BuildTable()
  {
    Table table{};
    for (uint32_t i = 0; i < 256; ++i)
    {
      uint32_t c = i << 24;
      for (int bit = 0; bit < 8; ++bit) c = (c & 0x80000000u) ? (c << 1) ^ Polynomial : c << 1;
      table.entry[0][i] = c;
    }
    for (int k = 1; k < 8; ++k)
      for (uint32_t i = 0; i < 256; ++i)
      {
        uint32_t c = table.entry[k - 1][i];
        table.entry[k][i] = (c << 8) ^ table.entry[0][c >> 24];
      }
    return table;
  }
  static const Table _table;

  uint32_t _value;
};

// Built from the polynomial when the program is compiled.
inline constexpr Crc32::Table Crc32::_table = Crc32::BuildTable();
