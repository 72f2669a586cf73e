#pragma once

// What the viewer environment editor shows of an environment record and what it sends
// back: track-bar positions (value x 1000, the third value on a logarithmic scale), the
// colours as 8-bit RGB, the time of day, and the 16-byte presets the profile keeps.
// Values come from another process: any float (NaN, infinities, huge) gives a bounded
// position.
#include "links/viewer/viewerSection.hpp"

#include <cstdint>
#include <string>

namespace Viewer
{
// round(v), saturated to the int range; NaN gives 0.
int32_t RoundSaturated(double v);

struct EnvironmentDisplay
{
  int32_t overcast = 0;  // round(overcast x 1000)
  int32_t fog = 0;       // round(fog x 1000)
  bool thirdOn = false;  // the third value is 0 or more
  int32_t third = 0;     // round(ln(third) x 1000), only when thirdOn
  uint8_t ambient[3] = {0, 0, 0};
  uint8_t diffuse[3] = {0, 0, 0};
  int32_t hours = 0, minutes = 0, seconds = 0;
  int32_t timeScroll = 0;  // time / 4
  std::string colourText;  // "[%3d, %3d, %3d]        [%3d, %3d, %3d]"
};
EnvironmentDisplay DisplayOf(const EnvironmentValues &values);

// A colour channel as a byte: round(v x 255), cut to its low 8 bits.
uint8_t ColourByte(float v);

// The time scroll bar's change in seconds for a scroll code (the Windows SB_ values: 0
// line left, 1 line right, 2 page left, 3 page right, 5 thumb, 6 left end, 7 right end)
// from the current time; 0 for any other code.
int32_t TimeScrollChange(int32_t code, int32_t thumbPosition, int32_t currentTime);

// A preset: overcast, fog, third value (floats) and time of day (int), 4 bytes each,
// little-endian.
constexpr size_t PresetSize = 16;
void PackPreset(uint8_t *bytes, const EnvironmentValues &values);
// Only the four values; every other field 0.
EnvironmentValues UnpackPreset(const uint8_t *bytes);
} // namespace Viewer
