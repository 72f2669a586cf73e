/*
 * Converts environment values into bounded display positions, turns scroll actions into time
 * changes, and stores presets as 16 bytes. Floats pass through one saturating rounding step before
 * they become integers, so odd input cannot cause an undefined conversion.
 */
#include "links/viewer/viewerEnvironment.hpp"

#include "model/binaryStream.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Viewer
{
int32_t RoundSaturated(double v)
{
  if (std::isnan(v)) return 0;
  double r = std::round(v);
  // The limits are compared as doubles before the cast, since casting an out-of-range double to
  // int is undefined; infinities end here too.
  if (r >= 2147483647.0) return INT32_MAX;
  if (r <= -2147483648.0) return INT32_MIN;
  return int32_t(r);
}

// Values outside 0 to 1 wrap instead of clamping: 2.0 gives 510, whose low byte is 254.
uint8_t ColourByte(float v) { return uint8_t(uint32_t(int64_t(RoundSaturated(double(v) * 255.0)))); }

EnvironmentDisplay DisplayOf(const EnvironmentValues &values)
{
  EnvironmentDisplay d;
  d.overcast = RoundSaturated(double(values.overcast) * 1000.0);
  d.fog = RoundSaturated(double(values.fog) * 1000.0);
  d.thirdOn = values.third >= 0;
  // A third value of 0 has a logarithm of minus infinity, which saturates to INT32_MIN. NaN fails
  // the test for 0 or more and leaves the value switched off.
  if (d.thirdOn) d.third = RoundSaturated(std::log(double(values.third)) * 1000.0);
  for (int i = 0; i < 3; ++i)
  {
    d.ambient[i] = ColourByte(values.ambient[i]);
    d.diffuse[i] = ColourByte(values.diffuse[i]);
  }
  int64_t time = values.timeOfDay;
  d.hours = int32_t(time / 3600);
  d.minutes = int32_t(time / 60 % 60);
  d.seconds = int32_t(time % 60);
  d.timeScroll = int32_t(time / 4);
  char text[64];
  std::snprintf(text, sizeof text, "[%3d, %3d, %3d]        [%3d, %3d, %3d]", d.ambient[0], d.ambient[1], d.ambient[2],
                d.diffuse[0], d.diffuse[1], d.diffuse[2]);
  d.colourText = text;
  return d;
}

int32_t TimeScrollChange(int32_t code, int32_t thumbPosition, int32_t currentTime)
{
  int64_t change = 0;
  switch (code)
  {
  case 0: change = -60; break;
  case 1: change = 60; break;
  case 2: change = -3600; break;
  case 3: change = 3600; break;
  // One thumb step is four seconds, matching timeScroll. Thumb 5400 at time 43200 gives 21600 -
  // 43200 = -21600; 64-bit arithmetic keeps the product from overflowing.
  case 5: change = int64_t(thumbPosition) * 4 - currentTime; break;
  case 6: change = -int64_t(currentTime); break;
  case 7: change = 86400 - int64_t(currentTime); break;
  default: break;
  }
  return int32_t(std::clamp<int64_t>(change, INT32_MIN, INT32_MAX));
}

void PackPreset(uint8_t *bytes, const EnvironmentValues &values)
{
  char *p = reinterpret_cast<char *>(bytes);
  ModelIo::StoreF32(p, values.overcast);
  ModelIo::StoreF32(p + 4, values.fog);
  ModelIo::StoreF32(p + 8, values.third);
  ModelIo::StoreU32(p + 12, uint32_t(values.timeOfDay));
}

EnvironmentValues UnpackPreset(const uint8_t *bytes)
{
  const char *p = reinterpret_cast<const char *>(bytes);
  EnvironmentValues values;
  values.overcast = ModelIo::LoadF32(p);
  values.fog = ModelIo::LoadF32(p + 4);
  values.third = ModelIo::LoadF32(p + 8);
  values.timeOfDay = int32_t(ModelIo::LoadU32(p + 12));
  return values;
}
} // namespace Viewer
