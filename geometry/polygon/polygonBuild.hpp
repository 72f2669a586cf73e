// Polygons from outlines of points: ear clipping into triangles, and an outline from
// the selected points ordered around their centre.
#pragma once

#include "model/objectData.hpp"

#include <cstdint>

namespace PolygonMath
{
// acos of a cosine, 0 for values >= 1 and pi for values <= -1 (single precision).
float AcosClamped(float cosine);
// The angle by which the path a -> b -> c turns at b; negative when the turn runs
// against reference (reference . (vout x vin) < 0).
float SignedTurnAngle(const Vector3P &a, const Vector3P &b, const Vector3P &c, const Vector3P &reference);
// The corner at b between neighbours a and c has a sine above 0.5.
bool IsWellFormedCorner(const Vector3P &a, const Vector3P &b, const Vector3P &c);
// True when some position other than a, b and c themselves lies strictly inside the
// prism over the triangle (a, b, c): each side's in-plane inward normal decides.
bool IsPointInTriangle(const Vector3P &a, const Vector3P &b, const Vector3P &c, const Vector3P *positions, int32_t n);
} // namespace PolygonMath

// Appends faces for an outline of n point indices: one face of n vertices when n < 4,
// otherwise n - 2 triangles cut one ear at a time, each time the best-shaped ear (the
// smallest largest turning angle) that holds no outline point; when none qualifies, the
// ear at the first free point is cut. A triangle runs (before, tip, after) and keeps the
// outline's direction. uv holds a (u, v) pair per outline point (active UV set) or is
// null; texture and material are set when not null. Every new face is flagged in the
// current selection. Always true.
bool BuildPolygon(ObjectData &level, int32_t n, const int32_t *points, const float *uv, const char *texture,
                  const char *material);

// Builds a polygon of the points selected in points, ordered around their weighted
// centre from the lowest selected index on; with mapping, a point takes the (u, v) its
// vertex has in the last flagged face of mapping that uses it ((0, 0) when none does).
// The result of BuildPolygon.
bool CreatePolygonFromPoints(ObjectData &level, const Selection &points, const Selection *mapping);
