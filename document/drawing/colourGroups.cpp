// The colour-group palette.
#include "document/drawing/colourGroups.hpp"

namespace
{
uint32_t PerChannel(uint32_t c, uint32_t (*f)(uint32_t))
{
  return f(c & 0xFF) | (f((c >> 8) & 0xFF) << 8) | (f((c >> 16) & 0xFF) << 16);
}
} // namespace

ColourGroupPalette::ColourGroupPalette(uint32_t seed)
{
  _pen[0] = 0, _fill[0] = 0xC0C0C0;
  uint32_t state = seed ? seed : 1;
  for (int32_t g = 1; g < ColourGroupCount; ++g)
  {
    // xorshift: any sequence does, the groups only need to look apart.
    state ^= state << 13, state ^= state >> 17, state ^= state << 5;
    uint32_t c = state & 0xFFFFFF;
    _pen[g] = PerChannel(c, [](uint32_t v) { return v / 2; });
    _fill[g] = PerChannel(c, [](uint32_t v) { return (v + 255) / 2; });
  }
}

void ColourGroupPalette::SetGroupColour(int32_t group, uint32_t colour)
{
  _pen[group & 15] = colour & 0xFFFFFF;
  _fill[group & 15] = PerChannel(colour, [](uint32_t v) { return v / 2 + 0x7F; });
}
