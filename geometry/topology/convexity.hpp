// Where one mesh level is not convex: the engine wants convex pieces for collision and
// geometry levels. Each check leaves its verdict in the current selection; when it finds
// nothing it falls back to the repeating-face test, since two faces over the same
// points also spoil a convex piece.
#pragma once

#include "model/edges.hpp"
#include "model/objectData.hpp"

// The current selection becomes the selected points that lie behind the plane (raw
// normal, within 0.001 counts as in front) of some selected face; when there are none,
// the points of the repeating faces among the selected ones.
void CheckSelectionConvex(ObjectData &level);

// Makes the component selections and checks each component on its own; the current
// selection becomes what the checks found together.
void CheckConvexComponents(ObjectData &level);

// The concave edges (where a neighbour face has a point behind a face's unit-normal
// plane) become the level's only sharp edges, and their points the current selection.
// With selectedOnly, only selected faces count as neighbours. When nothing is concave,
// the whole-level check selects the points of repeating faces instead; the
// selected-faces check leaves the selection empty. False, with the level untouched,
// when the face graph could not be had (ObjectData::BuildFaceGraph, held to memoryLimit;
// 0 asks the system).
bool CheckConvexity(ObjectData &level, bool selectedOnly, uint64_t memoryLimit = 0);

// The two steps of CheckConvexity: the concave edges into a point table (an entry
// a -> b for the edge {a, b}), then that table into sharp edges and the selection.
void FindConcaveEdges(const ObjectData &level, const CEdges &faceGraph, CEdges &concave);
void ConcaveEdgesToSharp(ObjectData &level, const CEdges &concave);
