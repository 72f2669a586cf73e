// Flat polygons made of many faces: the polygon record the polygon tools work on, made
// from the outline of a planar region (model/planarRegion.hpp).
#pragma once

#include "base/Containers/autoArray.hpp"
#include "base/Strings/bankedRString.hpp"
#include "model/edges.hpp"
#include "model/objectData.hpp"
#include "model/planarRegion.hpp"

#include <cstdint>
#include <vector>

// One flat polygon: its points, its faces, a (u, v) pair per point and the names of its
// first face.
struct MeshPolygon
{
  AutoArray<int32_t> points;
  AutoArray<int32_t> faces;
  AutoArray<float> uv;
  LockedRString texture;
  LockedRString material;

  // The names of the first face; each point's (u, v) from the last face of the list that
  // uses it (active UV set).
  void GatherFaceData(const ObjectData &level);
};

// Fills polygon from an outline: the corners of each loop (a turn of more than about 18
// degrees, or as many points as a loop needs to keep three) and the faces region flags.
void PolygonFromOutlineCorners(MeshPolygon &polygon, const int32_t *outline, int32_t length, const Selection &region,
                               const ObjectData &level);
// Fills polygon from an outline: every point of every loop and the faces region flags.
// A point on a straight run of a loop that keeps more than three points no longer counts
// the polygon's faces in useCounts (one count per point of the level).
void PolygonFromOutlineCounting(MeshPolygon &polygon, const int32_t *outline, int32_t length, const Selection &region,
                                const ObjectData &level, int32_t *useCounts);
// The same with the region's faces as a list in index order.
void PolygonFromOutlineCorners(MeshPolygon &polygon, const int32_t *outline, int32_t length,
                               const std::vector<int32_t> &faces, const ObjectData &level);
void PolygonFromOutlineCounting(MeshPolygon &polygon, const int32_t *outline, int32_t length,
                                const std::vector<int32_t> &faces, const ObjectData &level, int32_t *useCounts);
