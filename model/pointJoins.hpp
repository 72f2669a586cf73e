#pragma once
// The steps of joining near points, shared by ObjectData::MergePoints (one selection,
// the level renumbered at once) and PointMergeBatch (many, renumbered once): inside the
// model library only.

#include "base/Math/math3dP.hpp"

#include <cstdint>

class ObjectData;

namespace PointJoins
{
// The distance points are joined within when the level's points span the box.
double JoinDistanceInBox(double distance, const Vector3P &min, const Vector3P &max);
// Sizes the selections and phases to the points before any join.
void Prepare(ObjectData &level);
// Joins the listed points (ascending, each still its own in map) that lie within d of
// another, point q into point r at their mass centre, setting map[q] = r; answers the joins.
int32_t JoinNearPoints(ObjectData &level, const int32_t *points, int32_t count, double d, int32_t *map);
// Renumbers the level by map (chains followed): faces take the points their corners were
// joined into and drop repeated corners, sharp edges follow, and the joined points and the
// faces left without a surface are deleted.
void RemoveJoinedPoints(ObjectData &level, int32_t *map);
// Drops a point index that repeats the one before it (the last counting before the
// first), shifting the later ones down; false, when a quad's diagonal ends are one point
// or a repeat would leave fewer than three, for a face without a surface. The rule of
// FaceT::RemoveRepeatedPoints, which moves only the point indices of its vertices.
bool RemoveRepeatedPointIndices(int32_t *points, int32_t &n);
} // namespace PointJoins
