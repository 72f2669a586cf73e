// Moving the faces of a level into a new order with everything kept per face.
#pragma once

#include "model/objectData.hpp"

#include <cstdint>

// Face k of the level becomes the face that was at from[k] (from is a permutation of
// 0..NFaces()-1): its record, its coordinates in every UV set and its flag in the
// current, hidden and locked selections and in every named selection go with it.
void ReorderFaces(ObjectData &level, const int32_t *from);
