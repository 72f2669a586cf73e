// The transforms of the view's drags.
#include "tools/uv/uvDrag.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

// Turns the start of a drag, the current mouse point and the keys into a UVAffine; the caller
// applies it to the records. Move and scale shift the edges of the pixel frame, convert its
// corners to UV through the view and solve for the map taking the selection box there. Rotate and
// follow build their transform directly from angles or point differences. Quantising goes by
// floor, so a factor of 1.7 becomes 1.5 and -0.25 becomes -0.3.
float QuantizeScaleFactor(float s)
{
  if (std::fabs(s) < 1) return std::floor(10 * s) / 10;
  return std::floor(2 * s) / 2;
}

double QuantizeAngle(double a, bool shift, bool ctrl)
{
  const double pi = std::numbers::pi;
  // Adding half a step before the floor rounds to the nearest step. The two-key case has to come
  // first, or the Ctrl line would take it.
  if (shift && ctrl) return std::floor((a + pi / 16) / (pi / 8)) * (pi / 8);
  if (ctrl) return std::floor((a + pi / 8) / (pi / 4)) * (pi / 4);
  // The same rounding scaled by 18: 0.3 rad (17.2 degrees) gives floor(2.2) = 2 steps, 20 degrees.
  if (shift) return std::floor((18 * a + pi / 2) / pi) * (pi / 18);
  return a;
}

float ZoomDragFactor(int32_t dy) { return std::max(1 - 0.01f * float(dy), 0.1f); }

namespace
{
// The map taking the selection box's corners (umin, vmin), (umax, vmax), (umin, vmax) to
// (L, T), (R, B), (L, B); the identity when the system is singular.
UVAffine BoxTo(const UVBox &box, float l, float t, float r, float b)
{
  // Three point pairs fix the six coefficients. A box without width or height puts the points on
  // one line, which is the singular case.
  UVPoint p[3] = {{box.umin, box.vmin}, {box.umax, box.vmax}, {box.umin, box.vmax}};
  UVPoint q[3] = {{l, t}, {r, b}, {l, b}};
  UVAffine m;
  SolveAffine(p, q, m);
  return m;
}
} // namespace

UVAffine MoveDragTransform(const UVViewState &view, const UVRect &frame, int32_t x0, int32_t y0, int32_t x, int32_t y,
                           bool shift)
{
  if (shift)
  {
    // A tie keeps the vertical movement.
    if (std::abs(y - y0) >= std::abs(x - x0))
      x = x0;
    else
      y = y0;
  }
  int32_t dx = x - x0, dy = y - y0;
  UVPoint lt = view.ToUV(float(frame.left + dx), float(frame.top + dy));
  UVPoint rb = view.ToUV(float(frame.right + dx), float(frame.bottom + dy));
  return BoxTo(view.selBox, lt.u, lt.v, rb.u, rb.v);
}

UVAffine ScaleDragTransform(const UVViewState &view, const UVRect &frame, int32_t handle, int32_t x, int32_t y,
                            bool ctrl, bool shift)
{
  UVRect r = frame;
  bool left = handle == UVHitTopLeft || handle == UVHitBottomLeft || handle == UVHitLeft;
  bool top = handle == UVHitTopLeft || handle == UVHitTop || handle == UVHitTopRight;
  bool right = handle == UVHitTopRight || handle == UVHitRight || handle == UVHitBottomRight;
  bool bottom = handle == UVHitBottomRight || handle == UVHitBottom || handle == UVHitBottomLeft;
  // A corner sets two of the flags and a side one; edges not dragged keep their place in the
  // frame.
  if (left) r.left = x + 6;
  if (top) r.top = y + 6;
  if (right) r.right = x - 6;
  if (bottom) r.bottom = y - 6;
  UVPoint lt = view.ToUV(float(r.left), float(r.top)), rb = view.ToUV(float(r.right), float(r.bottom));
  float L = lt.u, T = lt.v, R = rb.u, B = rb.v;
  const UVBox &box = view.selBox;
  float bw = box.umax - box.umin, bh = box.vmax - box.vmin;
  bool corner = handle == UVHitTopLeft || handle == UVHitTopRight || handle == UVHitBottomRight ||
                handle == UVHitBottomLeft;
  if (ctrl && corner)
  {
    // The result fits inside the dragged rectangle, and the corner opposite the handle stays put.
    // A 2 x 1 selection (r0 = 0.5) dragged to 4 x 1 has rc = 0.25, so the width is cut back to 1 /
    // 0.5 = 2.
    float r0 = bh / bw, rc = (B - T) / (R - L);
    if (r0 > rc)
    {
      if (handle == UVHitTopRight || handle == UVHitBottomRight)
        R = L + (B - T) / r0;
      else
        L = R - (B - T) / r0;
    }
    else
    {
      if (handle == UVHitBottomRight || handle == UVHitBottomLeft)
        B = T + (R - L) * r0;
      else
        T = B - (R - L) * r0;
    }
  }
  if (shift)
  {
    // Runs after the aspect correction, so it quantises the corrected size: a width of 0.5 dragged
    // to 0.8 is factor 1.6, taken as 1.5, giving 0.75.
    float sx = QuantizeScaleFactor((R - L) / bw), sy = QuantizeScaleFactor((B - T) / bh);
    if (left)
      L = R - bw * sx;
    else
      R = L + bw * sx;
    if (top)
      T = B - bh * sy;
    else
      B = T + bh * sy;
  }
  return BoxTo(box, L, T, R, B);
}

UVAffine RotateDragTransform(const UVViewState &view, const UVRect &frame, int32_t x0, int32_t y0, int32_t x,
                             int32_t y, bool shift, bool ctrl)
{
  const UVBox &box = view.selBox;
  UVPoint c{(box.umin + box.umax) / 2, (box.vmin + box.vmax) / 2};
  int32_t cx = (frame.left + frame.right) / 2, cy = (frame.top + frame.bottom) / 2;
  // Crossing the atan2 seam adds a full turn, which is the same rotation.
  double a = std::atan2(double(y - cy), double(x - cx)) - std::atan2(double(y0 - cy), double(x0 - cx));
  a = QuantizeAngle(a, shift, ctrl);
  return AboutCentreInPixels(UVAffine::Rotate(a), c, view.texW, view.texH);
}

UVAffine FollowTransform(UVViewState &view, int32_t x0, int32_t y0, int32_t x, int32_t y, bool snap, UVPoint snapRef)
{
  UVPoint to = view.ToUV(float(x), float(y));
  if (snap)
  {
    UVPoint target;
    // With no point in reach the drag falls through to following the mouse.
    if (view.FindSnapPoint(to, view.SnapRadius(), target))
      return UVAffine::Translate(target.u - snapRef.u, target.v - snapRef.v);
  }
  UVPoint from = view.ToUV(float(x0), float(y0));
  return UVAffine::Translate(to.u - from.u, to.v - from.v);
}
