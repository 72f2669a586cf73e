// The colour-group palette.
#include "document/drawing/colourGroups.hpp"

#include <atomic>
#include <chrono>
#include <cmath>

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
  // Our own xorshift, its top 15 bits a number from 0 to 32767 as the rule wants.
  auto next = [&state] {
    state ^= state << 13, state ^= state >> 17, state ^= state << 5;
    return double(state >> 17) / 32767.0;
  };
  for (int32_t g = 1; g < ColourGroupCount; ++g)
  {
    double r = next(), gr = next(), b = next() + 0.0001;
    // The small blue keeps the vector from being zero, so it always normalises.
    double length = std::sqrt(r * r + gr * gr + b * b);
    uint32_t c = uint32_t(std::floor(255 * r / length)) | uint32_t(std::floor(255 * gr / length)) << 8 |
                 uint32_t(std::floor(255 * b / length)) << 16;
    _pen[g] = PerChannel(c, [](uint32_t v) { return v / 2; });
    _fill[g] = PerChannel(c, [](uint32_t v) { return (v + 255) / 2; });
  }
}

void ColourGroupPalette::SetGroupColour(int32_t group, uint32_t colour)
{
  _pen[group & 15] = colour & 0xFFFFFF;
  _fill[group & 15] = PerChannel(colour, [](uint32_t v) { return v / 2 + 0x7F; });
}

uint32_t NewColourGroupSeed()
{
  static std::atomic<uint32_t> documents{0};
  auto now = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  uint32_t seed = uint32_t(now ^ (now >> 32)) + 0x9E3779B9u * ++documents;
  // The generator needs a seed other than 0.
  return seed ? seed : 1;
}
