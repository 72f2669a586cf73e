// Closing the holes of one mesh level with new triangles.
#pragma once

#include "model/objectData.hpp"

// Adds triangles across the open edges (faces run a point pair more often one way than
// the other) until no two open edges that meet form a triangle whose corner at the
// third point is not flat (|cos| < 0.999); each step takes the smallest such triangle,
// the first in list order among equals. The new triangles run against the faces that
// left each edge open, so they face the same way. Then pairs of the new triangles are
// joined into quads and the normals are recomputed. Afterwards the current selection
// holds the points of the edges that were open and the new faces.
void CloseTopology(ObjectData &level);
