#pragma once
// Double polygons: flat polygons (grown with the polygon tools' tests) over the same
// corner points, such as the two sides of a plate. The one rule of the script commands
// that select and delete them.

#include "geometry/polygon/planarPolygon.hpp"

#include <vector>

class ObjectData;
class Selection;

// The flat polygons grown, in face order, from the faces flagged in starts (flags 242, at
// most 1024 outline points); each carries the texture and material of the face it was
// grown from. False, with none, when the face graph could not be had.
bool GrowDoublePolygonCandidates(ObjectData &level, const Selection &starts, std::vector<MeshPolygon> &polygons);

// Clears target and flags in it the faces of every pair of flat polygons grown from the
// faces of startFaces (the current selection when null) where the polygons have as many
// corners and every corner of the first is one of the second's. With a pattern, only
// pairs whose two texture names both contain it count (case-sensitive; null or empty:
// every pair). target may be startFaces itself; it ends with face flags only. False, with
// target untouched, when the face graph could not be had.
bool FindDoublePolygons(Selection &target, const Selection *startFaces, ObjectData &level, const char *pattern = nullptr);
