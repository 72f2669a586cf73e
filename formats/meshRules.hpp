// The few mesh rules the model formats apply after reading or before writing a level:
// sharp edges from angles, smoothing groups or normals, smoothing groups from sharp
// edges, and faces ordered by texture. They live here, in a namespace of their own, so
// that the formats stand on the model library alone.
#pragma once

#include "base/Containers/autoArray.hpp"
#include "model/objectData.hpp"

#include <cstdint>

namespace FormatsMesh
{
// Adds as sharp every edge between a selected face and a neighbour whose unit normals
// enclose more than angle (radians). Faces of fewer than three vertices take no part.
void AutoSharpEdges(ObjectData &level, float angle);
// Adds as sharp every edge shared by two faces whose masks share no bit (a face past the
// end of masks has mask 0).
void SmoothGroupsToSharpEdges(ObjectData &level, const AutoArray<uint32_t> &masks);
// Replaces the sharp edges by those where two faces sharing the edge use normal vectors
// that differ by a squared distance over 0.01 at one of its ends; a normal index outside
// the level's normals counts as different.
void SharpEdgesFromNormals(ObjectData &level);
// One mask per face such that two faces sharing an edge share a bit exactly when the
// faces are joined by a path of smooth edges: each such group of faces takes the lowest
// bit no neighbouring group across a sharp edge has (bit 31 when all are taken).
void GetSmoothGroups(const ObjectData &level, AutoArray<uint32_t> &masks);
// Reorders the faces by texture name, then material name (ASCII case folded, stable),
// carrying their UV coordinates and their flags in every selection.
void SortFacesByTexture(ObjectData &level);
} // namespace FormatsMesh
