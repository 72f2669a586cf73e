// The variable-width LZW coder of UNIPIC files.
#include "formats/lzw.hpp"

#include "platform/perThread.hpp"

#include <cstring>

namespace
{
constexpr uint32_t HashBits = 13;
constexpr uint32_t HashMask = (1u << HashBits) - 1;

uint32_t HashOf(uint32_t key) { return (key * 2654435761u) >> (32 - HashBits); }
} // namespace

// The encoder looks strings up in an open-addressed hash of (prefix code, byte) keys;
// each slot is stamped with the generation of the table it belongs to, so a reset is one
// increment. The decoder keeps each code's prefix, last and first byte and length, and
// writes a string backwards from its end.
struct LzwCoder::Tables
{
  uint64_t slots[1u << HashBits] = {};  // generation << 32 | key << 12 | code
  uint32_t generation = 0;

  uint16_t prefix[TableSize];
  uint8_t suffix[TableSize];
  uint8_t first[TableSize];
  uint16_t length[TableSize];

  Tables()
  {
    for (uint32_t i = 0; i < 256; ++i)
    {
      prefix[i] = 0;
      suffix[i] = first[i] = uint8_t(i);
      length[i] = 1;
    }
  }

  void NewGeneration()
  {
    if (++generation == 0)
    {
      std::memset(slots, 0, sizeof(slots));
      generation = 1;
    }
  }
};

LzwCoder::LzwCoder() = default;
LzwCoder::~LzwCoder() = default;

LzwCoder::Tables &LzwCoder::Get()
{
  if (!_tables) _tables = std::make_unique<Tables>();
  return *_tables;
}

LzwCoder &ThreadLzwCoder()
{
  if (LzwCoder *coder = Platform::PerThread<LzwCoder>()) return *coder;
  // Only late in a thread's exit, after its own coder has gone: rare enough to leak.
  return *new LzwCoder;
}

int64_t LzwCoder::Encode(const uint8_t *in, uint8_t *out, size_t size)
{
  if (size == 0) return -1;  // the end code alone is already longer than nothing
  Tables &t = Get();
  const uint64_t limit = uint64_t(size) * 8;
  uint64_t bits = 0, buffer = 0;
  uint32_t buffered = 0;
  size_t written = 0;
  auto put = [&](uint32_t code, uint32_t width) {
    if (bits + width > limit) return false;
    buffer |= uint64_t(code) << buffered;
    buffered += width;
    bits += width;
    if (buffered >= 32)
    {
      for (int i = 0; i < 4; ++i) out[written++] = uint8_t(buffer >> (8 * i));
      buffer >>= 32;
      buffered -= 32;
    }
    return true;
  };

  uint32_t width = 9, next = FirstFree;
  t.NewGeneration();
  uint64_t stamp = uint64_t(t.generation) << 32;
  int32_t w = in[0];
  for (size_t i = 1; i < size; ++i)
  {
    uint32_t k = in[i];
    uint32_t key = uint32_t(w) << 8 | k;
    uint32_t slot = HashOf(key);
    bool found = false;
    for (uint64_t s; ((s = t.slots[slot]) >> 32) == t.generation; slot = (slot + 1) & HashMask)
      if (uint32_t(s >> 12 & 0xFFFFF) == key)
      {
        w = int32_t(s & 0xFFF);
        found = true;
        break;
      }
    if (found) continue;
    if (!put(uint32_t(w), width)) return -1;
    uint32_t code = next++;
    t.slots[slot] = stamp | uint64_t(key) << 12 | code;
    if (next == 1u << width) ++width;
    if (code != TableSize - 1)
    {
      w = int32_t(k);
      continue;
    }
    if (!put(k, width) || !put(ClearCode, width)) return -1;
    width = 9;
    next = FirstFree;
    t.NewGeneration();
    stamp = uint64_t(t.generation) << 32;
    w = ++i < size ? int32_t(in[i]) : -1;
  }
  if (w >= 0 && !put(uint32_t(w), width)) return -1;
  if (!put(EndCode, width)) return -1;
  size_t total = size_t((bits + 8) / 8);
  while (written < total)
  {
    out[written++] = uint8_t(buffer);
    buffer >>= 8;
  }
  return int64_t(total);
}

int64_t LzwCoder::Decode(const uint8_t *in, size_t size, uint8_t *out, size_t capacity)
{
  Tables &t = Get();
  size_t read = 0, produced = 0;
  uint64_t buffer = 0;
  uint32_t buffered = 0;
  auto get = [&](uint32_t width, uint32_t *code) {
    while (buffered < width)
    {
      if (read == size) return false;
      buffer |= uint64_t(in[read++]) << buffered;
      buffered += 8;
    }
    *code = uint32_t(buffer) & ((1u << width) - 1);
    buffer >>= width;
    buffered -= width;
    return true;
  };
  // Writes the string of a code; a string that does not fit is cut at the capacity.
  auto emit = [&](uint32_t code) {
    size_t n = t.length[code];
    uint8_t spill[TableSize];
    bool fits = n <= capacity - produced;
    uint8_t *end = (fits ? out + produced : spill) + n;
    for (; code >= 256; code = t.prefix[code]) *--end = t.suffix[code];
    *--end = uint8_t(code);
    if (!fits)
    {
      std::memcpy(out + produced, spill, capacity - produced);
      n = capacity - produced;
    }
    produced += n;
  };

  for (;;)
  {
    uint32_t width = 9, next = FirstFree, code;
    if (!get(width, &code)) return -1;
    if (code == EndCode) return int64_t(produced);
    if (code == ClearCode) continue;
    if (code > 255) return -1;
    if (produced == capacity) return int64_t(produced);
    emit(code);
    uint32_t previous = code;
    for (;;)
    {
      if (produced == capacity) return int64_t(produced);
      if (!get(width, &code)) return -1;
      if (code == EndCode) return int64_t(produced);
      if (code == ClearCode) break;
      if (code > next || next == TableSize || (code >= 256 && code < FirstFree)) return -1;
      uint8_t byte = code < next ? t.first[code] : t.first[previous];
      t.prefix[next] = uint16_t(previous);
      t.suffix[next] = byte;
      t.first[next] = t.first[previous];
      t.length[next] = uint16_t(t.length[previous] + 1);
      ++next;
      if (next == (1u << width) - 1) ++width;
      emit(code);
      previous = code;
    }
  }
}
