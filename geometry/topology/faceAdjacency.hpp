// The topology basics of one mesh level: faces meet along directed edges, open edges,
// connected components kept as named selections, and faces that repeat a point set.
//
// Faces meet when one runs an edge a -> b and the other b -> a. These operations, like
// every mesh tool of this library, report through the level itself (its current
// selection or its named selections); they show nothing and know nothing of undo.
#pragma once

#include "model/objectData.hpp"

#include <cstdint>

// The current selection becomes the points of every open edge (a point pair that the
// faces run more often one way than the other); no face stays flagged.
void CheckClosed(ObjectData &level);

// Replaces the component selections by one "Component%02d" (numbered from 1 in the order
// of each component's lowest point index) per connected component of points, with the
// faces whose points all belong to it. Points joined by no face are components of their
// own. With exclude, its points and faces are taken out of each component first; a
// component left empty takes no number. The current selection is unchanged. Components
// past the last free named-selection slot are not stored.
void CreateComponents(ObjectData &level, const Selection *exclude = nullptr);

// Deletes every named selection whose name begins with "Component" or "cc_" (with case).
void RemoveComponents(ObjectData &level);

// The points of every face whose point set (order and orientation aside) an earlier face
// already has, at weight 255, with no face flags. Without faces, every face is examined
// and the result replaces the current selection; with faces, only its flagged faces are,
// and the result replaces it.
void SelectDoubleFaces(ObjectData &level, Selection *faces = nullptr);

// The name of component number c, "Component%02d"; for the tools that walk them.
void ComponentName(char (&name)[32], int32_t c);
