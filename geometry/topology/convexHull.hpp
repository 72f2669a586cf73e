// Convex hulls of the selected points of one mesh level, and of each component.
#pragma once

#include "model/objectData.hpp"

#include <cstdint>

// True when a, b and c are three different points, the corner at a is not flat
// (|cos| < 0.999) and no selected point lies behind the plane of the triangle (a, b, c)
// (raw normal; within 0.001 counts as in front).
bool IsHullFace(const ObjectData &level, int32_t a, int32_t b, int32_t c);

// Seen from a point at distance size > 0 from a middle, the largest sine of elevation
// above the plane across the direction from the middle to the point of any point at
// least nearest > 0 away from it and within reach of the middle (with a margin for
// rounding). The search for points between two others passes over boxes of points by it.
double ElevationWithinReach(double size, double reach, double nearest);

// Wraps the selected points in new triangles (selected, normal index 0): first removes
// each selected point that lies between two others on a line (|cos| >= 0.999), then
// starts from the most compact hull triangle (perimeter over area) and grows a front of
// open edges, each step adding the hull triangle on an open edge that closes the most
// open edges, the most compact among those; then deletes the selected points no face
// uses and joins pairs of the new triangles into quads. Equal measures go to the first
// in point order. Runs a progress bar that moves with each selected point of the first
// pass and each triangle of the front; a stop request ends the call after the point or
// face in hand, keeping the triangles made and every point that is left.
void ConvexHull(ObjectData &level);

// Replaces the faces of every component by the hull of its points. Afterwards the
// component selections describe the new components and the selection is empty. Its
// progress bar moves with each component; a stop request ends the call after the
// component in hand, leaving the level part-way.
void ComponentConvexHull(ObjectData &level);
