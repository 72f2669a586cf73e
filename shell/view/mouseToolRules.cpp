// The portable rules of the view's mouse tools: mode families, drag builders, cursors.
#include "shell/view/mouseToolRules.hpp"

namespace MouseTools
{
// These modes let the right button drag a transform of the selection. The drawing, Touch Edges and
// Edit Texture modes are left out because a right press means something else there.
bool IsSelectFamily(int32_t mode)
{
  switch (mode)
  {
  case ModeTouchFaces:
  case ModeSelectVertices:
  case ModeSelectPolygons:
  case ModeSelectFaces:
  case ModeSelectObject:
  case ModeZoom:
  case ModeMovePin:
  case ModePaintVertices: return true;
  default: return false;
  }
}

bool IsDrawingMode(int32_t mode)
{
  return mode == ModeTriangle || mode == ModeQuad || mode == ModeStrip || mode == ModeFan || mode == ModePolygon;
}

// Modes in which a left press can open a rectangle. Touch Faces and Select Polygons are missing
// because they pick at a point.
bool IsRegionMode(int32_t mode)
{
  return mode == ModeSelectVertices || mode == ModeSelectFaces || mode == ModeSelectObject || mode == ModeEditTexture ||
         mode == ModeZoom;
}

// Ctrl rotates, Ctrl with Shift scales, and anything else translates. A shown frame outranks both
// the uniform scale and the snap.
DragBuilder ChooseDragBuilder(int32_t pressKeys, bool frameShown, bool uniformScale, bool snapPick)
{
  switch (pressKeys & (KeyCtrl | KeyShift))
  {
  case KeyCtrl: return frameShown ? DragBuilder::FrameRotation : DragBuilder::Rotation;
  case KeyCtrl | KeyShift:
    if (frameShown) return DragBuilder::FrameScale;
    return uniformScale ? DragBuilder::Scale : DragBuilder::ScaleXY;
  // Shift alone lands here too, so it moves the selection just as a drag without keys does.
  default:
    if (frameShown) return DragBuilder::FrameTranslation;
    return snapPick ? DragBuilder::SnapTranslation : DragBuilder::Translation;
  }
}

// A pixel counts for one hundredth, and an axis whose bit is not set keeps the factor 1. With dx =
// 50, dy = 20 and axisLock = 1 the factors are 1.5 and 1; with axisLock = 3 they are 1.5 and 1.2.
void ScaleXYFactors(float dx, float dy, int32_t axisLock, float &fx, float &fy)
{
  fx = (axisLock & 1) ? 1 + dx * 0.01f : 1;
  fy = (axisLock & 2) ? 1 + dy * 0.01f : 1;
}

// A held right button goes first, so the cursor shows the running transform and not the mode's
// tool.
int32_t ChooseCursor(const CursorState &s)
{
  if (s.rightDown)
  {
    switch (s.pressKeys & (KeyCtrl | KeyShift))
    {
    // Touch Edges has no right-button drag, so it asks for no cursor and the caller falls back to
    // the default.
    case 0: return s.mode == ModeTouchEdges ? CursorNone : CursorSizeAll;
    case KeyCtrl: return CurRotate;
    case KeyCtrl | KeyShift: return CurScale;
    default: return CurShift;
    }
  }
  switch (s.mode)
  {
  case ModeSelectFaces: return s.lasso ? CurLassoFaces : CurSelectFaces;
  case ModeSelectVertices: return s.lasso ? CurLassoVertices : CurSelectVertices;
  case ModeSelectObject: return s.lasso ? CurLassoObject : CurSelectObject;
  case ModeSelectPolygons: return CurSelectPolygons;
  case ModeTouchFaces: return CurTouchFaces;
  case ModeMovePin: return CurMovePin;
  case ModePaintVertices: return CurPaint;
  case ModeTriangle:
  case ModeQuad:
  case ModeStrip:
  case ModeFan:
  case ModePolygon: return CurDrawFace;
  case ModeTouchEdges: return CursorCross;
  case ModeTurnEdge: return CurTurnEdge;
  case ModeZoom: return CurZoom;
  case ModeCylindricMapping: return CurCylindricMapping;
  case ModeEditTexture:
    // The order matters: a hit of 2 shows the move cursor even with Ctrl down, and Ctrl then hides
    // the difference between inside and outside.
    if (s.imageHit == 2) return CursorSizeAll;
    if (s.ctrlDown) return CurRotate;
    return s.imageHit == 1 ? CurInsideImage : CurOutsideImage;
  default: return CursorNone;
  }
}

// Both bits together give the four-way cursor, as two lines move at once. Bits above the lowest
// two are ignored, and with neither set the caller keeps its own cursor.
int32_t GuideCursor(int32_t guideBits)
{
  switch (guideBits & 3)
  {
  case 1: return CursorSizeNS;
  case 2: return CursorSizeWE;
  case 3: return CursorSizeAll;
  default: return CursorNone;
  }
}
} // namespace MouseTools
