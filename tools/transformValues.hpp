#pragma once
// What the transform and proxy-level dialogs keep and count without a window: the last
// confirmed values of each transform kind for the program's run, the countdown that
// previews a typed transform a second or two after the last change, and the slider scale
// of the proxy level.

#include "document/transforms/transformCommands.hpp"

#include <cstdint>

// The values of one kind (Move, Rotate, Scale) that the dialog starts with: its last OK's,
// at first all animations off, all levels off, selected only on, and X, Y, Z (0, 0, 0) for
// Move and Rotate, (1, 1, 1) for Scale.
struct TransformKindValues
{
  bool allAnimations = false;
  bool allLods = false;
  bool selectedOnly = true;
  float x = 0, y = 0, z = 0;
};
// The values of the kind (32903 to 32905); any other id gives Move's.
TransformKindValues &LastTransformValues(int32_t kind);
// The kind's values into the parameters and back.
void ApplyKindValues(const TransformKindValues &values, TransformParams &params);
TransformKindValues KindValuesOf(const TransformParams &params);

// The preview countdown of a timer ticking once a second.
class PreviewCountdown
{
public:
  enum State : int32_t
  {
    JustEdited = 0,
    Armed = 1,
    Done = 2
  };
  void Edited() { _state = JustEdited; }
  void Finished() { _state = Done; }
  // One tick: true when the preview is due now (armed by the tick before); a value just
  // edited is armed.
  bool Tick();
  State GetState() const { return _state; }

private:
  State _state = Done;
};

// The proxy-level slider runs from -600 to 600; a position p stands for the level
// exp(p / 100). The position of a level: 100 ln(level) to the nearest integer, kept in the
// range (a level that is not above 0 or not a number puts the slider at -600).
int32_t ProxyLevelSliderPosition(float level);
float ProxyLevelOfSlider(int32_t position);
