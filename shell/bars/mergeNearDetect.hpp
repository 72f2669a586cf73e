#pragma once
// The "Detect" suggestion of the merge-near dialog, without the dialog: the distance to
// the nearest other selected point of every selected point, and the merge distance those
// distances suggest.

#include "base/Common/progressBar.hpp"
#include "base/Math/math3dP.hpp"

#include <cstdint>
#include <vector>

// Farther than this no neighbour is looked for: a point alone gets this distance.
inline constexpr float NoNeighbourDistance = 1e6f;

// For each point, the distance to the nearest other point of the list (points at the
// same place count, at distance 0); NoNeighbourDistance when none lies nearer, and for a
// point with a coordinate that is not finite. The squared distances are compared as
// float sums in x, y, z order, so the result equals a test of every pair; a k-d tree
// keeps the work near n log n. The progress bar, when given, advances once per point.
std::vector<float> NearestNeighbourDistances(const Vector3P *points, int32_t count,
                                            ProgressBar<int> *progress = nullptr);

// The merge distance that the nearest-neighbour distances suggest. With dmin and dmax
// the smallest and largest distance and span = dmax - dmin, seven buckets k = 0..6 count
// the distances d with span f(k) <= d - dmin < span f(k + 1), f = 0.01, 0.02, 0.04,
// 0.08, 0.16, 0.32, 0.5, 1.0 (the smallest distances and the largest fall in none); the
// lowest bucket with the most distances, bucket 0 when all are empty, gives
// dmin + span f(best + 1) + 0.00001. No distance gives no suggestion (false).
bool SuggestMergeDistance(const std::vector<float> &distances, float &suggestion);

// Both, for the positions of the selected points, with a progress bar stepped once per
// point.
bool DetectMergeDistance(const Vector3P *points, int32_t count, float &suggestion);
