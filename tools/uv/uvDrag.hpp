// The drag transforms of the UV editor view as functions of the drag's start, the mouse
// point and the keys: move, scale by a handle, rotate, vertex drag with snapping, zoom drag.
// The window draws them as XOR feedback and applies the last one on release.
#pragma once

#include "tools/uv/uvView.hpp"

#include <cstdint>

// The drag modes.
enum UVDragMode : int32_t
{
  UVDragNone = 0,
  UVDragRubberBand = 1,
  // 2-9: scale by the handle of the same UVHit code.
  UVDragMove = 10,
  UVDragRotate = 11,
  UVDragVertexGroup = 12,
  UVDragPan = 13,
  UVDragZoomRect = 14,
  UVDragZoom = 15,
  UVDragMoveSnapped = 16
};

// A scale factor with Shift: below 1 in size to tenths, else to halves, both downward.
float QuantizeScaleFactor(float s);
// A rotation angle (radians) with the keys: Shift+Ctrl 22.5, Ctrl 45, Shift 10 degrees.
double QuantizeAngle(double a, bool shift, bool ctrl);
// The zoom factor of one zoom-drag step of dy pixels (1 - 0.01 dy), at least 0.1 so that
// one large step cannot make the zoom zero or negative.
float ZoomDragFactor(int32_t dy);

// Move (mode 10) from (x0, y0) to (x, y): the frame rectangle moved by the mouse, Shift
// keeping the larger of the two movements only.
UVAffine MoveDragTransform(const UVViewState &view, const UVRect &frame, int32_t x0, int32_t y0, int32_t x, int32_t y,
                           bool shift);
// Scale by handle 2-9: the frame with its dragged edges 6 pixels inside the mouse, Ctrl on
// a corner keeping the selection's aspect, Shift quantising the factors.
UVAffine ScaleDragTransform(const UVViewState &view, const UVRect &frame, int32_t handle, int32_t x, int32_t y,
                            bool ctrl, bool shift);
// Rotate (mode 11) about the selection's centre, in texture pixels.
UVAffine RotateDragTransform(const UVViewState &view, const UVRect &frame, int32_t x0, int32_t y0, int32_t x,
                             int32_t y, bool shift, bool ctrl);
// A translation following the mouse, or (snap) taking snapRef onto the point found near the
// mouse.
UVAffine FollowTransform(UVViewState &view, int32_t x0, int32_t y0, int32_t x, int32_t y, bool snap, UVPoint snapRef);
