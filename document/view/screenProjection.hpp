// Projection of model points to window pixels through a view's combined matrix, the same
// arithmetic as the drawing context's, for the selection and snapping code: each point is
// projected once, however many faces share it.
#pragma once

#include "base/Math/g3dMatrix.hpp"
#include "base/Math/math3dP.hpp"

#include <cstdint>
#include <utility>

// x, y in window pixels, z the depth divided by w, w replaced by 1/w (kept as it was when
// w is exactly 1, as for orthographic views).
struct ScreenPoint
{
  float x = 0, y = 0, z = 0, w = 1;
  // In front of the camera: both the depth and the reciprocal w are not negative.
  bool InFront() const { return z >= 0 && w >= 0; }
  // In front of the view's camera, as the view's own marks and framing take it: strictly,
  // so that a point on the camera's plane, which has no place on the screen, is not.
  bool InFrontOfCamera() const { return z > 0 && w > 0; }
};

inline ScreenPoint ProjectToScreen(const G3dMatrix &combined, const Vector3P &p)
{
  const float *m = combined.m;
  ScreenPoint s;
  s.x = p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12];
  s.y = p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13];
  s.z = p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14];
  s.w = p.x * m[3] + p.y * m[7] + p.z * m[11] + m[15];
  if (s.w != 1)
  {
    float inv = 1 / s.w;
    s.x *= inv, s.y *= inv, s.z *= inv, s.w = inv;
  }
  return s;
}

// A window rectangle, edges included.
struct ScreenRect
{
  int32_t left = 0, top = 0, right = 0, bottom = 0;

  // The same rectangle with left <= right and top <= bottom.
  ScreenRect Normalized() const
  {
    ScreenRect r = *this;
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    return r;
  }
  bool Contains(float x, float y) const { return x >= left && x <= right && y >= top && y <= bottom; }
  bool IsEmpty() const { return left == right || top == bottom; }
};
