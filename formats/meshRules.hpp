// The few mesh rules the model formats apply after reading or before writing a level:
// sharp edges from angles, smoothing groups or normals, smoothing groups from sharp
// edges, and faces ordered by texture. The mesh geometry library does the work; these
// names are the formats' fixed entry points to it.
#pragma once

#include "base/Containers/autoArray.hpp"
#include "model/objectData.hpp"

#include <cstdint>

namespace FormatsMesh
{
// Adds as sharp every edge between a selected face and a neighbour whose unit normals
// enclose more than angle (radians).
void AutoSharpEdges(ObjectData &level, float angle);
// Adds as sharp the first shared edge of each pair of neighbour faces whose masks share
// no bit (a face past the end of masks has mask 0).
void SmoothGroupsToSharpEdges(ObjectData &level, const AutoArray<uint32_t> &masks);
// Replaces the sharp edges by those where two faces sharing the edge use normal vectors
// that differ by a squared distance over 0.01 at one of its ends; a normal index outside
// the level's normals counts as different.
void SharpEdgesFromNormals(ObjectData &level);
// One smoothing-group mask per face, as the mesh library gives them for the level with
// its normals recomputed; the level itself is left as it is.
void GetSmoothGroups(const ObjectData &level, AutoArray<uint32_t> &masks);
// Reorders the faces by texture type, then texture name (ASCII case folded, stable),
// carrying their UV coordinates and their flags in every selection.
void SortFacesByTexture(ObjectData &level);
} // namespace FormatsMesh
