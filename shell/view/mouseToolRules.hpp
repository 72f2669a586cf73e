#pragma once
// The portable rules of the view's mouse tools: which modes form the select family and
// the drawing modes, which transform builder a right-button drag uses from the keys held
// at its press, the scale factors of a drag, and the cursor of each mode. The view's
// handlers (morphek2ViewMouse.cpp) ask these and do the window work.

#include "shell/res/resource.h"

#include <cstdint>

namespace MouseTools
{
// The key bits of a press as the tools keep them (_pressKeys): Shift, Ctrl and Alt.
constexpr int32_t KeyShift = 0x04;
constexpr int32_t KeyCtrl = 0x08;
constexpr int32_t KeyAlt = 0x20;
constexpr int32_t PressKeyMask = 0x2C;

// The edit modes (the frame's mode commands).
enum Mode : int32_t
{
  ModeSelectFaces = ID_MODE_SELECT_FACES,
  ModeSelectVertices = ID_MODE_SELECT_VERTICES,
  ModeMovePin = ID_MODE_MOVE_PIN,
  ModeSelectObject = ID_MODE_SELECT_OBJECT,
  ModeEditTexture = ID_MODE_EDIT_TEXTURE,
  ModeTriangle = ID_MODE_TRIANGLE,
  ModeQuad = ID_MODE_QUAD,
  ModeStrip = ID_MODE_STRIP,
  ModeFan = ID_MODE_FAN,
  ModeCylindricMapping = ID_MODE_CYLINDRIC_MAPPING,
  ModeZoom = ID_MODE_ZOOM,
  ModeTouchFaces = ID_MODE_TOUCH_FACES,
  ModePaintVertices = ID_MODE_PAINT_VERTICES,
  ModeTouchEdges = ID_MODE_TOUCH_EDGES,
  ModeTurnEdge = ID_MODE_TURN_EDGE,
  ModeSelectPolygons = ID_MODE_SELECT_POLYGONS,
  ModePolygon = ID_MODE_POLYGON,
};

// The modes whose right button makes a transform drag.
bool IsSelectFamily(int32_t mode);
// Triangle, Quad, Strip, Fan and Polygon: the left button builds the polyline buffer.
bool IsDrawingMode(int32_t mode);
// The modes whose left button starts a rubber band or a lasso (the plain selections,
// Edit Texture and Zoom).
bool IsRegionMode(int32_t mode);

// The transform builders of a right-button drag.
enum class DragBuilder : uint8_t
{
  Translation,      // between the anchor and the point
  SnapTranslation,  // Move pin mode from the picked model point to the one under the cursor
  FrameTranslation, // along the locked axes of the shown axis frame
  Rotation,
  FrameRotation,
  Scale,            // uniform
  ScaleXY,          // per screen axis, by the axis lock
  FrameScale,
};
// Ctrl rotates, Ctrl+Shift scales, none or Shift translates; the axis frame, when shown,
// takes every drag; the uniform-scale switch chooses between the two scales; a Move pin
// drag that started on a model point snaps.
DragBuilder ChooseDragBuilder(int32_t pressKeys, bool frameShown, bool uniformScale, bool snapPick);

// Whether the release of a drag applies its transform to a copy of the selection: a
// translation with Shift alone (Ctrl+Shift scales, and a scale never copies).
inline bool DragDuplicates(int32_t pressKeys) { return (pressKeys & (KeyCtrl | KeyShift)) == KeyShift; }

// The factors of a drag by (dx, dy) pixels: the uniform scale shrinks as the cursor goes
// down, the frame scale grows; ScaleXY scales only the locked screen axes.
inline float UniformScaleFactor(float dy) { return 1 - dy * 0.01f; }
inline float FrameScaleFactor(float dy) { return 1 + dy * 0.01f; }
void ScaleXYFactors(float dx, float dy, int32_t axisLock, float &fx, float &fy);

// Cursors: a positive value is a cursor resource of the program, the others the
// platform's own cursors or none (the default processing chooses).
enum Cursor : int32_t
{
  CursorNone = 0,
  CursorSizeAll = -1,
  CursorSizeNS = -2,
  CursorSizeWE = -3,
  CursorCross = -4,
};
// The cursor resources.
enum CursorResource : int32_t
{
  CurDrawFace = 156,
  CurScale = 162,
  CurRotate = 165,
  CurOutsideImage = 167,
  CurCylindricMapping = 174,
  CurMovePin = 182,
  CurInsideImage = 188,
  CurZoom = 192,
  CurShift = 193,
  CurSelectObject = 194,
  CurSelectFaces = 232,
  CurSelectVertices = 233,
  CurLassoObject = 234,
  CurLassoFaces = 235,
  CurLassoVertices = 236,
  CurTouchFaces = 244,
  CurPaint = 254,
  CurTurnEdge = 300,
  CurSelectPolygons = 436,
};
// What the view's cursor state says. imageHit: 0 outside the current background image,
// 1 inside it, 2 on a corner handle.
struct CursorState
{
  int32_t mode;
  bool lasso;
  bool rightDown;
  bool ctrlDown;
  int32_t pressKeys;
  int32_t imageHit;
};
int32_t ChooseCursor(const CursorState &state);
// A guide under the cursor (GuideLines bits: 1 horizontal, 2 vertical) overrides the
// cursor; CursorNone when there is none.
int32_t GuideCursor(int32_t guideBits);
} // namespace MouseTools
