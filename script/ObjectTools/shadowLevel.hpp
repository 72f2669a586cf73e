#pragma once
// Shadow levels: every edge made sharp and the points along open edges welded where faces
// of the same facing (then the same or the opposite facing) meet at one place, after an
// optional pass that detaches flat polygons touching only back-to-back faces.

#include <cstdint>

class ObjectData;

// The named selection that holds the open-edge points while a level is welded.
inline constexpr const char *ShadowWeldSelection = "temp_shadowLod_points";

// Welds the level as a shadow level; the level's current selection ends as the open-edge
// points of the second pass. A selection the level already had under ShadowWeldSelection
// is kept. False, with the level untouched, when the detaching pass could not have the
// level's face graph (ObjectData::BuildFaceGraph).
bool WeldShadowLevel(ObjectData &level, bool detach);

// The same passes comparing every unprocessed face with every later face, as the tool
// always did; WeldShadowLevel must give the same level.
bool WeldShadowLevelPairwise(ObjectData &level, bool detach);

// Detaches (points shared with other faces duplicated) each flat polygon of the current
// selection's faces whose outline runs only along fold edges. False, with the level
// untouched, when the face graph could not be had.
bool DetachFlatPolygons(ObjectData &level);

// The edge a-b is used (either way) by at most two faces, and when by two, their normals
// point opposite ways (dot product at most -0.999).
bool IsFoldEdge(const ObjectData &level, int32_t a, int32_t b);
