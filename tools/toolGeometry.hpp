#pragma once
// Geometry shared by the editing tools and the view: the frame of a face, the length of
// a vector, and lines in space (the closest points of two lines, the distance of a point
// from a line). The view's edge tools (touching edges and vertices under the mouse) call
// the line functions for every edge of a level on each mouse move, so they stay inline.

#include "base/Math/g3dMatrix.hpp"
#include "base/Math/math3dP.hpp"

#include <cmath>

class FaceT;

// sqrt(x^2 + y^2 + z^2) of the three floats.
inline float VectorLength(const float *v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The frame of the face from the current positions of its vertices 0, 1 and 2 (p0, p1,
// p2), for row vectors: row 0 the unit edge p0->p1, row 2 the unit face normal, row 1
// their cross product (the third axis in the face's plane), row 3 (p0, 1); so (u, v, w, 1)
// maps to p0 + u a + v c + w n. False, leaving the matrix as it was, for a face of fewer
// than three vertices or whose first three points are collinear or coincide, which have
// no frame.
bool FaceFrame(const FaceT &face, G3dMatrix &out);

// A line through a point along a direction, which need not be of unit length.
struct ToolLine
{
  Vector3P point;
  Vector3P direction;
};

// The distance between the two lines; onB and onA, when given, get the closest point of
// each line. Nearly parallel lines (the determinant below 1e-6) take the parameter 0 on
// line b, so onB is b's own point and onA (nearly) its foot on line a.
inline float ClosestPointsOfLines(const ToolLine &a, const ToolLine &b, Vector3P *onB = nullptr,
                                  Vector3P *onA = nullptr)
{
  const Vector3P &da = a.direction, &db = b.direction;
  Vector3P d = b.point - a.point;
  float aa = da.Dot(da), ab = da.Dot(db), bb = db.Dot(db), e = da.Dot(d), f = db.Dot(d);
  float den = aa * bb - ab * ab;
  float sa, sb;
  if (den < 1e-6f)
  {
    // Nearly parallel: B keeps its point, and A's parameter comes from B's direction when
    // that projects longer onto A than A itself; a line without direction stays at its point.
    sb = 0;
    sa = aa < ab ? f / ab : aa > 0 ? e / aa : 0;
  }
  else
  {
    sa = (bb * e - ab * f) / den;
    sb = (ab * e - aa * f) / den;
  }
  if (onA) *onA = a.point + da * sa;
  if (onB) *onB = b.point + db * sb;
  return (d + db * sb - da * sa).Size();
}

// The distance of the point from the line (from its own point when the direction is 0).
inline float ClosestPointOnLine(const ToolLine &line, const Vector3P &point)
{
  Vector3P w = point - line.point;
  float dd = line.direction.Dot(line.direction);
  if (dd > 0) w -= line.direction * (w.Dot(line.direction) / dd);
  return w.Size();
}
