// Parsing of pixel-format names and the plan that converts pixels between formats.
#include "formats/pixelFormat.hpp"

#include <cstring>

namespace
{
bool IsComponentLetter(char c)
{
  return c == 'A' || c == 'R' || c == 'G' || c == 'B' || c == 'I' || c == 'P' || c == '?';
}

uint32_t ReadEntry(const uint8_t *at, int32_t bytes)
{
  uint32_t v = 0;
  for (int32_t i = 0; i < bytes; ++i) v |= uint32_t(at[i]) << (8 * i);
  return v;
}
} // namespace

const PixelComponent *PixelFormat::Find(char letter) const
{
  for (int32_t i = 0; i < count; ++i)
    if (components[i].letter == letter) return &components[i];
  return nullptr;
}

bool ParsePixelFormat(const char *name, int32_t length, PixelFormat *format)
{
  int32_t letters = 0;
  while (letters < length && IsComponentLetter(name[letters])) ++letters;
  if (letters == 0 || letters > 8 || length != 2 * letters) return false;
  int32_t total = 0, indices = 0;
  for (int32_t i = 0; i < letters; ++i)
  {
    char digit = name[letters + i];
    if (digit < '1' || digit > '8') return false;
    total += digit - '0';
    if (name[i] == 'P') ++indices;
  }
  if (total > 32 || indices > 1) return false;
  PixelFormat parsed;
  parsed.count = letters;
  parsed.bits = total;
  parsed.bytes = (total + 7) / 8;
  int32_t shift = total;
  for (int32_t i = 0; i < letters; ++i)
  {
    uint8_t bits = uint8_t(name[letters + i] - '0');
    shift -= bits;
    parsed.components[i] = {name[i], bits, uint8_t(shift)};
  }
  *format = parsed;
  return true;
}

bool ParseRasterFormat(const char *name, RasterFormat *format)
{
  if (!name) return false;
  RasterFormat parsed;
  const char *bar = std::strchr(name, '|');
  size_t length = bar ? size_t(bar - name) : std::strlen(name);
  if (length > 16 || !ParsePixelFormat(name, int32_t(length), &parsed.pixel)) return false;
  if (bar)
  {
    size_t entryLength = std::strlen(bar + 1);
    if (!parsed.pixel.Has('P') || entryLength > 16 ||
        !ParsePixelFormat(bar + 1, int32_t(entryLength), &parsed.palette) || parsed.palette.Has('P'))
      return false;
    parsed.paletteNamed = true;
  }
  else if (parsed.pixel.Has('P'))
  {
    if (!ParsePixelFormat("BGR888", 6, &parsed.palette)) return false;
  }
  *format = parsed;
  return true;
}

bool IsValidRasterFormat(const char *name)
{
  RasterFormat format;
  return ParseRasterFormat(name, &format);
}

// A field of at most 8 bits widens only from at most 7, so the table holds every value.
PixelConverter::Move::Move(const PixelComponent &from, const PixelComponent &to)
    : sourceMask((1u << from.bits) - 1u), sourceShift(from.shift), destinationShift(to.shift),
      widen(int8_t(to.bits - from.bits)), widened{}
{
  if (widen <= 0) return;
  uint32_t top = sourceMask, wide = (1u << to.bits) - 1u;
  for (uint32_t v = 0; v <= top; ++v) widened[v] = uint8_t((v * wide + top / 2) / top);
}

bool PixelConverter::Init(const RasterFormat &source, const PixelFormat &destination, const uint8_t *palette,
                          uint32_t paletteSize)
{
  delete[] _lut;
  _lut = nullptr;
  _count = 0;
  _fill = 0;
  const PixelFormat &pixel = source.pixel;
  if (destination.Has('P') && !pixel.Has('P')) return false;
  bool expand = pixel.Has('P') && !destination.Has('P') && source.palette.count > 0;
  auto sourceHas = [&](char letter) { return pixel.Has(letter) || (expand && source.palette.Has(letter)); };

  struct Source
  {
    const PixelComponent *component = nullptr;
    bool fromPalette = false;
  } taken[8];
  auto take = [&](int32_t d, const PixelComponent &c, bool fromPalette) {
    if (!taken[d].component) taken[d] = {&c, fromPalette};
  };
  auto takeLetter = [&](char letter, const PixelComponent &c, bool fromPalette) {
    for (int32_t d = 0; d < destination.count; ++d)
      if (destination.components[d].letter == letter) take(d, c, fromPalette);
  };
  auto match = [&](const PixelComponent &c, bool fromPalette) {
    if (c.letter == '?') return;
    if (destination.Has(c.letter))
    {
      takeLetter(c.letter, c, fromPalette);
      return;
    }
    char letter = c.letter;
    if (letter == 'A')
    {
      if (sourceHas('R') || sourceHas('G') || sourceHas('B') || sourceHas('I')) return;
      letter = 'I';
    }
    if (letter == 'I')
    {
      for (int32_t d = 0; d < destination.count; ++d)
      {
        char l = destination.components[d].letter;
        if (l == 'R' || l == 'G' || l == 'B' || l == 'A' || l == 'I')
          if (!sourceHas(l)) take(d, c, fromPalette);
      }
    }
    else if (letter == 'R' || letter == 'G' || letter == 'B')
    {
      if (!sourceHas('I') && destination.Has('I'))
        takeLetter('I', c, fromPalette);
      else if (!sourceHas('A') && destination.Has('A'))
        takeLetter('A', c, fromPalette);
    }
  };
  for (int32_t i = 0; i < pixel.count; ++i)
  {
    const PixelComponent &c = pixel.components[i];
    if (c.letter == 'P' && expand)
    {
      for (int32_t j = 0; j < source.palette.count; ++j)
        if (!pixel.Has(source.palette.components[j].letter)) match(source.palette.components[j], true);
    }
    else
      match(c, false);
  }

  Move paletteMoves[8];
  int32_t paletteCount = 0;
  uint64_t filled = 0;
  for (int32_t d = 0; d < destination.count; ++d)
  {
    if (!taken[d].component) continue;
    const PixelComponent &to = destination.components[d];
    const PixelComponent &from = *taken[d].component;
    Move move(from, to);
    if (taken[d].fromPalette)
      paletteMoves[paletteCount++] = move;
    else
      _moves[_count++] = move;
    filled |= ((uint64_t(1) << to.bits) - 1) << to.shift;
  }
  _fill = uint32_t(((uint64_t(1) << destination.bits) - 1) & ~filled);

  if (paletteCount > 0)
  {
    const PixelComponent &index = *pixel.Find('P');
    int32_t entries = 1 << index.bits;
    int32_t entryBytes = source.palette.bytes;
    _indexShift = index.shift;
    _indexMask = uint32_t(entries - 1);
    _lut = new uint32_t[size_t(entries)];
    for (int32_t i = 0; i < entries; ++i)
    {
      uint32_t entry = 0;
      if (palette && uint64_t(i + 1) * uint64_t(entryBytes) <= paletteSize)
        entry = ReadEntry(palette + size_t(i) * size_t(entryBytes), entryBytes);
      uint32_t out = 0;
      for (int32_t m = 0; m < paletteCount; ++m) out |= paletteMoves[m].Apply(entry);
      _lut[i] = out;
    }
  }
  return true;
}
