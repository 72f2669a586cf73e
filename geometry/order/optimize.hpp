// A level in its canonical clean form.
#pragma once

#include "model/objectData.hpp"

// Recomputes the normals; numbers the points by y, then x, then z, each descending
// (coincident points stay apart, in their old order); starts every face at its lowest
// point index, keeping its winding; deletes faces of fewer than three vertices and all
// but the first of faces with the same point sequence; drops sharp edges whose ends are
// equal or not points of the level, and repeated ones; sets normals with a non-finite
// component to zero, and active-set coordinates that are non-finite or at least 100000
// in size to (0, 0). Selections, named selections, phases and mass are renumbered along.
void Optimize(ObjectData &level);
