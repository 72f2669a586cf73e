#pragma once
// Double polygons (geometry/polygon/doublePolygons.hpp) found among a selection's faces
// and selected or deleted, optionally only where both polygons' textures contain a
// pattern.

class ObjectData;
class Selection;

// Replaces the selection's content by the faces of the double polygons among its faces
// whose texture names both contain the pattern (case-sensitive; null or empty: every
// pair). The selection ends with face flags only. False, with nothing changed, when the
// face graph could not be had (ObjectData::FaceGraphRefused).
bool SelectDoublePolygons(Selection &selection, const char *pattern);

// Deletes the faces of the double polygons among the faces of the level's current
// selection; the points stay. False as above.
bool CleanDoublePolygons(ObjectData &level);
