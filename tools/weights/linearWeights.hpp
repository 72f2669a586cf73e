#pragma once
// The linear weight ramp of "Linear Deform": the selected points' weights run from 1
// where a screen direction starts to 0 where it ends.

#include "base/Math/g3dMatrix.hpp"

#include <cstdint>
#include <vector>

class ObjectData;
class Selection;

// A point of the level projected into the view.
struct RampPoint
{
  int32_t index;
  float x, y;
};

// The points selected in sel projected through the view's camera transform; points
// behind the camera (projected z below 0) or projected beyond 10000 in x or y are left
// out.
std::vector<RampPoint> ProjectRampPoints(const ObjectData &level, const Selection &sel, const G3dMatrix &camera);

// The bounding rectangle of the projections (left, top, right, bottom); false when
// there are none.
bool RampBounds(const std::vector<RampPoint> &points, float bounds[4]);

// A new selection of the level: each ramp point's weight (t - tmin) / (tmax - tmin) with
// t = -(d . p) / (d . d), other points 0; the face flags of faces. All points at one t
// get 0.
void ApplyLinearRamp(const std::vector<RampPoint> &points, float dx, float dy, const Selection &faces, Selection &out);
