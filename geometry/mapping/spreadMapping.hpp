// Texture coordinates spread from mapped faces to the selected faces that have none:
// face by face from the border of the selection inwards, each new face unfolded about an
// edge it shares with a mapped neighbour, whose affine mapping is extended over it.
//
// A face is mapped when FaceT::HasDistinctUVs says so; all coordinates are read and
// written in the level's active UV set. Neighbours are faces that run a shared edge the
// other way (consistently wound).
#pragma once

#include "base/Math/math3dP.hpp"
#include "model/edges.hpp"
#include "model/faceT.hpp"
#include "model/uvSet.hpp"

#include <cstdint>

// SpreadMapping's results.
enum SpreadMappingResult : int32_t
{
  SpreadDone = 0,
  // Some candidates had no mapped neighbour that could reach them; those mapped so far
  // keep their new coordinates.
  SpreadUnreached = 1,
  // No selected face lacks a mapping.
  SpreadNoCandidate = 2,
  // The face graph could not be had (ObjectData::BuildFaceGraph); nothing was mapped.
  SpreadNoFaceGraph = 3
};

// Maps the selected faces without mapping, the most promising first (MappingScore). The
// face graph is held to memoryLimit (ObjectData::BuildFaceGraph; 0 asks the system).
SpreadMappingResult SpreadMapping(ObjectData &level, uint64_t memoryLimit = 0);

// An affine map from plane coordinates (x, y) to (u, v): u = m00 x + m01 y + m02,
// v = m10 x + m11 y + m12 (third row 0, 0, 1).
//
// The map of a triangle with A at the origin and x along B - A, y to the side the
// normal makes positive, that sends A, B and C to their coordinates.
Matrix3P MappingOfTriangle(const Vector3P &a, const Vector3P &b, const Vector3P &c, UVPair ta, UVPair tb, UVPair tc,
                           const Vector3P &normal);
// The map of the face at its edge from vertex slot origin to slot axis, through the
// vertex after axis in the same direction, about the face's raw normal.
Matrix3P EdgeMapping(const FaceT &face, int32_t origin, int32_t axis);
// The (u, v) of point in the frame of origin, axis and normal that mapping was built in.
UVPair MapPointByMapping(const Matrix3P &mapping, const Vector3P &origin, const Vector3P &axis, const Vector3P &normal,
                         const Vector3P &point);

// The face's area in (u, v) over its fan triangles (0, i - 1, i): each taken as its
// absolute value, or signed (positive for counter-clockwise (u, v)).
float UVAreaAbs(const FaceT &face);
float UVAreaSigned(const FaceT &face);

// The priority of a candidate face, 0 when it has no mapped neighbour: more mapped
// neighbours first, then triangles before quads, then faces lying flat with their
// neighbours, then compact faces; each neighbour's mapping counts more the less skewed
// its u and v axes are.
float MappingScore(ObjectData &level, int32_t face, const CEdges &adjacency);
// The index in candidates of the candidate with the highest score above 0 (the first on
// ties), or -1.
int32_t PickNextFace(ObjectData &level, const CEdges &adjacency, const AutoArray<int32_t> &candidates);
// Gives the face coordinates from its mapped neighbours: the shared corners take the
// neighbours' values, the other corners (or, when the neighbours disagree in orientation
// or the result spans no area, every corner) follow the least skewed neighbour mapping.
// Texture and material names pass from a named neighbour to a named face.
void MapFaceFromNeighbours(const CEdges &adjacency, ObjectData &level, int32_t face);
