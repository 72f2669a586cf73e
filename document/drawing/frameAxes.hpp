// The transform frame drawn over the model: three axes with a cross at -1 and an arrow
// head at +1, and the circles of the local axis or of the mapping gizmo.
#pragma once

#include "base/Math/g3dMatrix.hpp"
#include "document/drawing/canvas.hpp"

#include <cstdint>

class C3DC;

struct FrameAxesStyle
{
  int32_t frameMode = 1;        // 1 shown, 2 edited (bright pens, two pixels wide)
  bool localAxis = false;       // the local axis rather than the mapping gizmo
  int32_t gizmoMappingType = 0; // types 0 and 1 map along Z, the others along all three axes
};

// The pens of the X, Y and Z axes for a frame mode.
const CanvasPen &AxisPen(int32_t axis, int32_t frameMode);

// Draws in the frame's coordinates: the view's projection is multiplied by frame (rows X,
// Y, Z and origin, applied to row vectors), and first by preview when one is given, and
// put back afterwards.
void DrawFrameAxes(C3DC &dc, const G3dMatrix &frame, const G3dMatrix *preview, const FrameAxesStyle &style);
