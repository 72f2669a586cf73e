// The variable-width LZW coder of UNIPIC files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Codes 0-255 stand for bytes, 256 clears the table, 257 ends the stream, 258 is the
// first free code and the table holds 4096. Codes start 9 bits wide and are packed least
// significant bit first. The encoder widens after adding code 2^width - 1; after adding
// code 4095 it writes the byte just read and the clear code at the width now in force
// (13 bits) and starts again. The decoder builds each entry one code later, so it widens
// when the next free code reaches 2^width - 1.
// A coder holds its tables (about 100 KB), made on first use and reused; one per thread.
class LzwCoder
{
public:
  static constexpr uint32_t ClearCode = 256;
  static constexpr uint32_t EndCode = 257;
  static constexpr uint32_t FirstFree = 258;
  static constexpr uint32_t TableSize = 4096;

  // Packs `size` bytes into `out`, which has room for size + 1 bytes. The packed size is
  // (bits written + 8) / 8; -1 as soon as the bits written would exceed 8 x size, when
  // packing does not pay.
  [[nodiscard]] int64_t Encode(const uint8_t *in, uint8_t *out, size_t size);

  // Unpacks into `out`, at most `capacity` bytes, and gives the count produced; it stops
  // at the end code or when `out` is full. -1 for a stream that is not sound: a code
  // beyond the next free one, a first code that is not a byte, a full table without a
  // clear code, or bits that run out before the end code.
  [[nodiscard]] int64_t Decode(const uint8_t *in, size_t size, uint8_t *out, size_t capacity);

  LzwCoder();
  ~LzwCoder();
  LzwCoder(const LzwCoder &) = delete;
  LzwCoder &operator=(const LzwCoder &) = delete;

private:
  struct Tables;
  std::unique_ptr<Tables> _tables;
  Tables &Get();
};

// The coder of the calling thread.
LzwCoder &ThreadLzwCoder();
