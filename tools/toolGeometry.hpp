#pragma once
// Lines in space for the editing tools: the closest points of two lines and the distance
// of a point from a line. The view's edge tools (touching edges and vertices under the
// mouse) call them for every edge of a level on each mouse move, so they stay inline.

#include "base/Math/math3dP.hpp"

#include <cmath>

// A line through a point along a direction, which need not be of unit length.
struct ToolLine
{
  Vector3P point;
  Vector3P direction;
};

// The distance between the two lines; onB and onA, when given, get the closest point of
// each line. Nearly parallel lines (the determinant below 1e-6) take the parameter 0 on
// line b, so onB is b's own point and onA its foot on line a.
inline float ClosestPointsOfLines(const ToolLine &a, const ToolLine &b, Vector3P *onB = nullptr,
                                  Vector3P *onA = nullptr)
{
  const Vector3P &u = a.direction, &v = b.direction;
  Vector3P w = a.point - b.point;
  float uu = u.Dot(u), uv = u.Dot(v), vv = v.Dot(v), uw = u.Dot(w), vw = v.Dot(w);
  float det = uu * vv - uv * uv;
  float s, t;
  if (det < 1e-6f)
  {
    t = 0;
    s = uu > 0 ? -uw / uu : 0;
  }
  else
  {
    s = (uv * vw - vv * uw) / det;
    t = (uu * vw - uv * uw) / det;
  }
  Vector3P pa = a.point + u * s, pb = b.point + v * t;
  if (onA) *onA = pa;
  if (onB) *onB = pb;
  return (pa - pb).Size();
}

// The distance of the point from the line (from its own point when the direction is 0).
inline float ClosestPointOnLine(const ToolLine &line, const Vector3P &point)
{
  Vector3P w = point - line.point;
  float dd = line.direction.Dot(line.direction);
  if (dd > 0) w -= line.direction * (w.Dot(line.direction) / dd);
  return w.Size();
}
