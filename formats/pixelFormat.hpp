// Pixel-format names of the raster image library ("ARGB8888", "P8|BGR888") and the plan
// that converts a pixel of one format into another.
#pragma once

#include <cstdint>

// One component of a pixel: its letter (A alpha, R, G, B, I intensity, P palette index,
// '?' unused bits), its bit count and the position of its lowest bit.
struct PixelComponent
{
  char letter;
  uint8_t bits;
  uint8_t shift;
};

// A parsed name of one pixel format: component letters followed by exactly as many
// digits (1 to 8, one per letter), the first letter in the most significant bits; at
// most 8 components, 32 bits and one P. Pixels are stored little-endian in the bits
// rounded up to whole bytes.
struct PixelFormat
{
  PixelComponent components[8];
  int32_t count = 0;
  int32_t bits = 0;
  int32_t bytes = 0;

  // The first component with the letter, or null.
  const PixelComponent *Find(char letter) const;
  bool Has(char letter) const { return Find(letter) != nullptr; }
};

// A whole format name: the pixel format and, when it has a P, the format of a palette
// entry: the name after "|", or "BGR888" when none is given.
struct RasterFormat
{
  PixelFormat pixel;
  PixelFormat palette;  // count 0 when the pixels hold no palette index
  bool paletteNamed = false;
};

// Parses one pixel-format name of `length` characters; false when it breaks the rules.
[[nodiscard]] bool ParsePixelFormat(const char *name, int32_t length, PixelFormat *format);
// Parses a whole format name; a "|" part is allowed only after a name with P, and the
// entry format may hold no P. False when the name is refused.
[[nodiscard]] bool ParseRasterFormat(const char *name, RasterFormat *format);
[[nodiscard]] bool IsValidRasterFormat(const char *name);

// The conversion plan from a source format to a destination pixel format. Every source
// component is matched to destination components:
//  1. a destination component with the same letter takes it;
//  2. otherwise A is dropped when the source also has R, G, B or I (grey with alpha), else
//     it goes as I does;
//     I fills every R, G, B and A of the destination that the source lacks, and the
//     destination's I when the source has none; R, G or B goes into the destination's I
//     when the source has no I, else into its A when the source has no A;
//  3. a palette index P (when the destination has no P) stands for the components of
//     its palette entry whose letters the source lacks, matched by rules 1 and 2.
// Where several source components reach one destination field, the first in the
// source's name fills it. A narrower field takes the top bits; a wider one takes the
// value scaled to its range and rounded, (v x (2^m - 1) + (2^n - 1) / 2) / (2^n - 1) from
// n to m bits (5 bits 16 give 8 bits 132, 1 gives 8, 31 gives 255), as other picture
// loaders widen. Destination bits nobody fills, "?" among them, are 1.
class PixelConverter
{
public:
  // Builds the plan. With a palette source and a destination without P, the palette's
  // entries (paletteSize bytes; indices past its end read as 0) are converted once. False
  // when the destination has a P that the source lacks.
  [[nodiscard]] bool Init(const RasterFormat &source, const PixelFormat &destination, const uint8_t *palette,
                          uint32_t paletteSize);

  uint32_t Convert(uint32_t pixel) const
  {
    uint32_t out = _fill;
    if (_lut) out |= _lut[(pixel >> _indexShift) & _indexMask];
    for (int32_t i = 0; i < _count; ++i) out |= _moves[i].Apply(pixel);
    return out;
  }

  PixelConverter() = default;
  PixelConverter(const PixelConverter &) = delete;
  PixelConverter &operator=(const PixelConverter &) = delete;
  ~PixelConverter() { delete[] _lut; }

  // One field moved from source bits to destination bits.
  struct Move
  {
    uint32_t sourceMask;  // the field's value mask, applied after shifting down
    uint8_t sourceShift;
    uint8_t destinationShift;
    int8_t widen;         // destination bits minus source bits
    uint8_t widened[128]; // with widen above 0: each source value in the wider field

    Move() = default;
    Move(const PixelComponent &from, const PixelComponent &to);
    uint32_t Apply(uint32_t pixel) const
    {
      uint32_t v = (pixel >> sourceShift) & sourceMask;
      if (widen < 0)
        v >>= -widen;
      else if (widen > 0)
        v = widened[v];
      return v << destinationShift;
    }
  };

private:
  Move _moves[8];
  int32_t _count = 0;
  uint32_t _fill = 0;
  uint32_t *_lut = nullptr;  // per palette index: the moves of its entry
  uint8_t _indexShift = 0;
  uint32_t _indexMask = 0;
};
