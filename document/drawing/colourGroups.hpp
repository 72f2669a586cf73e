// The colour groups of faces (face flag bits 12 to 15): a pen and a fill colour for each
// of the 16 groups, as the model drawing shows them and the colour-group popup edits them.
#pragma once

#include <cstdint>

constexpr int32_t ColourGroupCount = 16;

// The colour group of a face's flags.
constexpr int32_t ColourGroupOfFlags(uint32_t flags) { return int32_t((flags >> 12) & 15); }

class ColourGroupPalette
{
  uint32_t _pen[ColourGroupCount];
  uint32_t _fill[ColourGroupCount];

public:
  // Group 0 draws with a black pen and fills 0xC0C0C0; groups 1 to 15 take three numbers
  // r, g, b (0 to 32767 over 32767) from the seed's sequence, add 0.0001 to b, normalise
  // (r, g, b) to length 1 and take c = floor(255 x) per channel: the pen is c / 2 and the
  // fill (c + 255) / 2 per channel. Each document seeds its own palette.
  explicit ColourGroupPalette(uint32_t seed = 1);
  // Colours are 0x00BBGGRR; a group outside 0 to 15 reads as its low four bits.
  uint32_t Pen(int32_t group) const { return _pen[group & 15]; }
  uint32_t Fill(int32_t group) const { return _fill[group & 15]; }
  // A colour the user chose for a group: the pen in that colour, the fill half of it plus
  // 0x7F7F7F.
  void SetGroupColour(int32_t group, uint32_t colour);
};

// A seed that differs between documents of a run and between runs.
uint32_t NewColourGroupSeed();
