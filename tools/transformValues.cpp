// The transform dialog's kept values, the preview countdown, the proxy-level scale.
#include "tools/transformValues.hpp"

#include <cmath>

// Keeps the last values for each kind of transform, copies them to and from the parameters, delays
// a preview by ticks and maps a scale to a logarithmic slider. The table is static, so changes
// made through the reference persist; any kind other than rotate or scale uses the first element.
TransformKindValues &LastTransformValues(int32_t kind)
{
  static TransformKindValues values[3] = {{}, {}, {false, false, true, 1, 1, 1}};
  int32_t index = kind == TransformRotate ? 1 : kind == TransformScale ? 2 : 0;
  return values[index];
}

void ApplyKindValues(const TransformKindValues &values, TransformParams &params)
{
  params.allAnimations = values.allAnimations;
  params.allLods = values.allLods;
  params.selectedOnly = values.selectedOnly;
  params.x = values.x;
  params.y = values.y;
  params.z = values.z;
}

TransformKindValues KindValuesOf(const TransformParams &params)
{
  return {params.allAnimations, params.allLods, params.selectedOnly, params.x, params.y, params.z};
}

bool PreviewCountdown::Tick()
{
  if (_state == Armed) return true;
  // The first tick after an edit only arms; the next one returns true.
  if (_state == JustEdited) _state = Armed;
  return false;
}

int32_t ProxyLevelSliderPosition(float level)
{
  if (!(level > 0)) return -600;
  // Level 2 gives 69.3, rounded to 69, which converts back to about 1.99.
  double position = std::floor(100.0 * std::log(double(level)) + 0.5);
  return position < -600 ? -600 : position > 600 ? 600 : int32_t(position);
}

float ProxyLevelOfSlider(int32_t position) { return float(std::exp(double(position) / 100.0)); }
