// Whole-level polygon tools over the flat polygons of the planar search: re-triangulating
// them over as few points as they need and moving face mappings into the unit square
// (the double polygons are in doublePolygons.hpp).
#pragma once

#include "model/objectData.hpp"

// Removes, one at a time from the lowest, every point of the polygon faces that keep
// does not hold: the current-selection faces around the point are walked into one
// outline, moved to removedFaces and replaced by an ear-clipped polygon over the
// outline (flagged in the current selection, so later points see it); the point gets
// weight 255 in removedPoints. A fan that does not close (open or non-manifold
// surroundings) is walked as far as it goes once; a record is never walked twice.
void RetessellateAroundPoints(ObjectData &level, const Selection &keep, const Selection &polygonFaces,
                              Selection &removedFaces, Selection &removedPoints);

// Re-triangulates every flat polygon of the selected faces over its corners and the
// points other faces still use, deletes the old faces and the points left unused. The
// named selections "temp_RetesellatePolygons_faces" and
// "temp_RetesellatePolygons_points" stay in the level with the removed faces and points.
// False, with the level untouched, when the face graph could not be had.
bool SimplifyPolygons(ObjectData &level);

// Moves each selected face's mapping by whole units so that its smallest u and v lie in
// [0, 1); a face already there, or one with a coordinate that is not finite, stays.
void UVInto01(ObjectData &level);

// Changes nothing: the mapping of polygons is kept as the faces hold it.
void UVFromPolygons(ObjectData &level);
