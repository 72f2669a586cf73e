#pragma once

#include "model/objectData.hpp"

// Phases timed below this lie outside the animation (the rest pose of an imported RTM
// animation sits at -0.5): retiming, smoothing and moving leave them alone.
inline constexpr float AnimationTimeFloor = -0.001f;

bool IsAnimatedPhase(const AnimationPhase &phase);

// The plain average of the positions in the phase of the points the selection selects,
// whatever their weights; false when it selects none.
bool SelectionCentreInPhase(const Selection &sel, const AnimationPhase &phase, Vector3P &out);
