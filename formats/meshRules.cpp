// The formats' mesh rules, handed to the mesh geometry library.
#include "formats/meshRules.hpp"

#include "geometry/order/faceSections.hpp"
#include "geometry/topology/sharpEdges.hpp"

namespace FormatsMesh
{
void AutoSharpEdges(ObjectData &level, float angle) { ::AutoSharpEdges(level, angle); }

void SmoothGroupsToSharpEdges(ObjectData &level, const AutoArray<uint32_t> &masks)
{
  ::SmoothGroupsToSharpEdges(level, masks);
}

void SharpEdgesFromNormals(ObjectData &level) { ::SharpEdgesFromNormals(level); }

void GetSmoothGroups(const ObjectData &level, AutoArray<uint32_t> &masks)
{
  // The groups follow the recomputed normals; a writer must not change the level it
  // writes, so they are computed on a copy.
  ObjectData copy(level);
  ::GetSmoothGroups(copy, masks);
}

void SortFacesByTexture(ObjectData &level) { ::SortFacesByTexture(level); }
} // namespace FormatsMesh
