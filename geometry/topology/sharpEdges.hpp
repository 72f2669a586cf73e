// Sharp edges (point pairs across which normals are not averaged) to and from face
// angles, selected points, smoothing groups and vertex normals.
#pragma once

#include "base/Containers/autoArray.hpp"
#include "model/objectData.hpp"

#include <cstdint>
#include <span>

// Adds as sharp every edge between a selected face and a neighbour whose unit normals
// enclose more than angle (radians). Keeps the existing sharp edges; normals are not
// recomputed.
void AutoSharpEdges(ObjectData &level, float angle);

// Adds the face edges whose two points are both selected, then recomputes the normals.
void MakeSharpEdges(ObjectData &level);

// Recomputes the normals and gives every face a smoothing-group mask (groups resized to
// the face count): faces that meet smoothly share a group, grown one ring at a time from
// the lowest face without one; a group takes the lowest bit that no face outside it
// touching its points already has (bit 31 when all are taken). Always true.
bool GetSmoothGroups(ObjectData &level, AutoArray<uint32_t> &groups);

// Adds as sharp the first shared edge of each pair of neighbour faces whose masks share
// no bit (a face past the end of groups has mask 0), then sorts the sharp edges.
void SmoothGroupsToSharpEdges(ObjectData &level, const AutoArray<uint32_t> &groups);

// Replaces the sharp edges by those where neighbour faces use different normal vectors
// (squared difference above 0.01) at one end of their shared edge. A normal index that
// is not in the level's normals counts as different.
void SharpEdgesFromNormals(ObjectData &level);

// Takes one mask per selected face, in face order, and adds as sharp every edge of the
// selected faces whose masks have no bit in common (an edge of one selected face is sharp
// when its mask is 0). Selected faces past the end of masks take no mask and add nothing.
void SelectedFacesSmoothingToSharpEdges(std::span<const uint32_t> masks, ObjectData &level);
