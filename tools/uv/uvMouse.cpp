// The UV editor view's mouse work.
#include "tools/uv/uvMouse.hpp"

#include <algorithm>
#include <cstdlib>

namespace
{
// Turns button presses and mouse moves into one drag at a time. LeftDown or RightDown chooses the
// mode and Start notes the start point and frame; Move then refreshes dragTransform, or pans and
// zooms the view directly. Up applies the last transform and returns what changed, so that the
// caller can commit it. While captured is false, Move and Up do nothing. Transforms are computed
// afresh from the drag's start at each move and do not add up, so the records stay unchanged until
// the release.
bool BoxEmpty(const UVBox &b) { return b.umax <= b.umin && b.vmax <= b.vmin; }
} // namespace

void UVMouse::Start(int32_t newMode, int32_t px, int32_t py, const UVViewState &view)
{
  mode = newMode;
  x0 = x = px;
  y0 = y = py;
  // The identity makes a release without any move leave the points where they are.
  dragTransform = UVAffine::Identity();
  frame = view.FrameRect();
  cursorBack = false;
  scrollX = scrollY = 0;
  captured = true;
}

bool UVMouse::LeftDown(UVViewState &view, int32_t px, int32_t py, const UVMouseKeys &keys)
{
  dragVertices.clear();
  if (keys.alt)
  {
    // Alt with the left button starts a drag only while the right one is held too.
    if (!keys.right) return false;
    Start(UVDragZoom, px, py, view);
    return true;
  }
  if (view.zoomMode)
  {
    Start(UVDragZoomRect, px, py, view);
    return true;
  }
  std::vector<int32_t> group;
  // Tried before the frame's hit test, so a vertex under the mouse wins over the frame it lies in.
  if (!keys.shift && !keys.ctrl && view.PickVertexGroup(px, py, group))
  {
    Start(UVDragVertexGroup, px, py, view);
    dragVertices = std::move(group);
    UVPoint at = view.ToUV(float(px), float(py));
    // snapRef is the point that will land on a snap target; with none near the press, the pressed
    // point itself serves.
    if (!view.FindSnapPoint(at, view.SnapRadius(), snapRef)) snapRef = at;
    return true;
  }
  int32_t hit = view.HitTestFrame(px, py);
  if (hit == UVHitInside)
    Start(keys.shift || keys.ctrl ? UVDragRubberBand : UVDragMove, px, py, view);
  else if (hit == UVHitOutside)
    Start(UVDragRubberBand, px, py, view);
  else
    Start(hit, px, py, view);
  return true;
}

bool UVMouse::RightDown(UVViewState &view, int32_t px, int32_t py, const UVMouseKeys &keys)
{
  dragVertices.clear();
  // In zoom mode a right click zooms out by 3, the inverse of the left click in Up, and starts no
  // drag.
  if (view.zoomMode && !keys.alt)
  {
    view.ZoomAt(view.zoom / 3, px, py);
    return false;
  }
  if (keys.alt)
  {
    Start(keys.left ? UVDragZoom : UVDragPan, px, py, view);
    return true;
  }
  int32_t hit = view.HitTestFrame(px, py);
  if (hit == UVHitTopLeft || hit == UVHitTopRight || hit == UVHitBottomRight || hit == UVHitBottomLeft)
  {
    Start(UVDragRotate, px, py, view);
    return true;
  }
  // The box counts as empty only when it lacks both width and height, so points lying on one line
  // can still be moved.
  if (BoxEmpty(view.selBox)) return false;
  int32_t newMode = UVDragMove;
  UVPoint at = view.ToUV(float(px), float(py));
  if (keys.ctrl || view.autoSnap)
  {
    // Without a snap point near the press there is nothing to align, and the drag stays a plain
    // move.
    if (view.FindSnapPoint(at, view.SnapRadius(), snapRef)) newMode = UVDragMoveSnapped;
  }
  Start(newMode, px, py, view);
  return true;
}

void UVMouse::Move(UVViewState &view, int32_t px, int32_t py, const UVMouseKeys &keys)
{
  if (!captured) return;
  cursorBack = false;
  scrollX = scrollY = 0;
  switch (mode)
  {
  case UVDragRubberBand:
  case UVDragZoomRect:
    x = px, y = py;
    break;
  case UVDragMove:
  case UVDragMoveSnapped:
  {
    // Shift is applied here, and false is passed to MoveDragTransform below, because the snapping
    // search needs the constrained point as well.
    if (keys.shift)
    {
      if (std::abs(py - y0) >= std::abs(px - x0))
        px = x0;
      else
        py = y0;
    }
    x = px, y = py;
    UVPoint target;
    if (mode == UVDragMoveSnapped && view.FindSnapPoint(view.ToUV(float(px), float(py)), view.SnapRadius(), target))
      dragTransform = UVAffine::Translate(target.u - snapRef.u, target.v - snapRef.v);
    else
      dragTransform = MoveDragTransform(view, frame, x0, y0, px, py, false);
    break;
  }
  case UVDragRotate:
    x = px, y = py;
    dragTransform = RotateDragTransform(view, frame, x0, y0, px, py, keys.shift, keys.ctrl);
    break;
  case UVDragVertexGroup:
    x = px, y = py;
    // Ctrl reverses the automatic setting: it turns snapping on when autoSnap is off, and off when
    // it is on.
    dragTransform = FollowTransform(view, x0, y0, px, py, keys.ctrl != view.autoSnap, snapRef);
    break;
  case UVDragPan:
    // x0 and y0 do not advance, so each step is measured from the start point. cursorBack asks for
    // the cursor to be returned there; if it stayed away, the next move would add the same
    // distance again.
    if (px != x0 || py != y0)
    {
      int32_t beforeX, beforeY, afterX, afterY;
      view.ToPixel({0, 0}, beforeX, beforeY);
      // Both points are converted before the offsets change, since ToUV depends on them.
      UVPoint from = view.ToUV(float(x0), float(y0)), to = view.ToUV(float(px), float(py));
      view.offU += to.u - from.u;
      view.offV += to.v - from.v;
      view.ToPixel({0, 0}, afterX, afterY);
      // The scroll is the pixel shift of UV (0, 0), taken from rounded positions before and after,
      // so it matches where the view now draws.
      scrollX = afterX - beforeX;
      scrollY = afterY - beforeY;
      cursorBack = true;
    }
    break;
  case UVDragZoom:
    if (py != y0)
    {
      // The factor applies to the current zoom, so steps multiply: two moves of 10 pixels down
      // give 0.9 x 0.9 = 0.81.
      view.ZoomAt(ZoomDragFactor(py - y0) * view.zoom, x0, y0);
      cursorBack = true;
    }
    break;
  default:
    if (mode >= UVHitTopLeft && mode <= UVHitLeft)
    {
      x = px, y = py;
      dragTransform = ScaleDragTransform(view, frame, mode, px, py, keys.ctrl, keys.shift);
    }
    break;
  }
}

UVRect UVMouse::DraggedRect() const
{
  return {std::min(x0, x), std::min(y0, y), std::max(x0, x), std::max(y0, y)};
}

UVMouseResult UVMouse::Up(UVViewState &view, int32_t px, int32_t py, const UVMouseKeys &keys)
{
  if (!captured) return UVMouseResult::None;
  UVMouseResult result = UVMouseResult::None;
  switch (mode)
  {
  case UVDragRubberBand:
    x = px, y = py;
    view.SelectInRect(DraggedRect(), !keys.ctrl, keys.shift);
    result = UVMouseResult::SelectionChanged;
    break;
  case UVDragVertexGroup:
    // Uses the transform of the last Move; the release point itself is not looked at.
    view.TransformVertices(dragTransform, dragVertices);
    result = UVMouseResult::VerticesEdited;
    break;
  case UVDragPan:
  case UVDragZoom:
    // With the right button still down the drag goes on as a pan from this point. Returning early
    // keeps captured set.
    if (keys.right)
    {
      mode = UVDragPan;
      x0 = x = px;
      y0 = y = py;
      return UVMouseResult::None;
    }
    break;
  case UVDragZoomRect:
  {
    x = px, y = py;
    UVRect r = DraggedRect();
    // More than 5 pixels in either direction counts as a rectangle; anything smaller is a click
    // that zooms in by 3 at its middle.
    if (r.right - r.left > 5 || r.bottom - r.top > 5)
    {
      UVPoint a = view.ToUV(float(r.left), float(r.top)), b = view.ToUV(float(r.right), float(r.bottom));
      view.ZoomToRect(a.u, a.v, b.u, b.v);
    }
    else
      view.ZoomAt(view.zoom * 3, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    break;
  }
  default:
    // Covers both kinds of move, the rotation and the scale handles.
    view.TransformSelected(dragTransform);
    result = UVMouseResult::RecordsEdited;
    break;
  }
  captured = false;
  mode = UVDragNone;
  // The drag may have moved the points the index was built from.
  view.DropSnapIndex();
  return result;
}

void MirrorSelection(UVViewState &view, bool horizontal)
{
  UVAffine m = horizontal ? UVAffine::Scale(-1, 1) : UVAffine::Scale(1, -1);
  view.TransformSelected(view.EffectiveTransform(m, true));
}

UVMouseResult UVMouse::DoubleClick(UVViewState &view, int32_t px, int32_t py)
{
  int32_t hit = view.HitTestFrame(px, py);
  // The side handles flip u and the top and bottom ones flip v; corners, the inside and the
  // outside do nothing.
  if (hit == UVHitLeft || hit == UVHitRight)
    MirrorSelection(view, true);
  else if (hit == UVHitTop || hit == UVHitBottom)
    MirrorSelection(view, false);
  else
    return UVMouseResult::None;
  return UVMouseResult::RecordsEdited;
}
