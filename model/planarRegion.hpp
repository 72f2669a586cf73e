// Flat regions of faces: a region grown from a start face over neighbours whose normals
// agree (and, as the flags ask, whose texture, material, flags and mapping match), and its
// boundary as closed loops of points. The polygon tools and the planar face selection of
// the views both use it.
#pragma once

#include "model/edges.hpp"
#include "model/objectData.hpp"

#include <cstdint>
#include <vector>

// Polygon flags: bits 0-3 the normal tolerance exponent e (tolerance 0.1^e), then the
// tests a neighbour must pass to join.
constexpr uint32_t PolygonToleranceMask = 0xF;
constexpr uint32_t PolygonSameTexture = 0x10;
constexpr uint32_t PolygonSameMaterial = 0x20;
constexpr uint32_t PolygonSameFlags = 0x40;
constexpr uint32_t PolygonSameMapping = 0x80;
// All four tests, tolerance 0.01: what the polygon tools use.
constexpr uint32_t PolygonToolFlags = 0xF2;

// x to the power n by repeated squaring in single precision; a negative n gives
// 1 / x^|n|.
float PowInt(float x, int32_t n);

// Grows the region of start over the face graph (breadth first, each neighbour compared
// with the start face's normal and with the face it is reached from), holding at most
// capacity - 2 faces, and writes its boundary into outline: closed loops of point
// indices in the faces' winding, each once around, separated by -1, cut at capacity
// entries. A neighbour is skipped when allowed (if given) does not flag it or when the
// edge it shares lies in blocking (if given, either direction). The region's faces get
// flag 1 in region when given. Returns the number of entries written.
int32_t CollectPlanarPolygon(int32_t start, ObjectData &level, const CEdges &graph, int32_t *outline,
                             int32_t capacity, uint32_t flags, const CEdges *blocking, Selection *region,
                             const Selection *allowed);

// The same search for the polygon tools, which keep their face sets as flag arrays over
// the level: faces gets the region's faces in the order they were reached, allowed (if
// given) holds a flag per face. Its cost follows the region, not the level.
int32_t CollectPlanarRegion(int32_t start, ObjectData &level, const CEdges &graph, int32_t *outline, int32_t capacity,
                            uint32_t flags, const CEdges *blocking, std::vector<int32_t> &faces,
                            const std::vector<uint8_t> *allowed);
