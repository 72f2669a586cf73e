// Selection weights as floats, as the tools read and write them: a weight byte w reads as
// w / 255; a float x is stored back as x times 255 rounded to the nearest whole number
// (ties to even) and clamped to 0..255, a NaN or infinite x storing 0.
#pragma once

#include <cmath>
#include <cstdint>

inline float WeightToFloat(uint8_t weight) { return float(weight) / 255.0f; }

inline uint8_t WeightFromFloat(float x)
{
  if (!std::isfinite(x)) return 0;
  double scaled = std::nearbyint(double(x) * 255.0);
  return scaled <= 0 ? 0 : scaled >= 255 ? 255 : uint8_t(scaled);
}
