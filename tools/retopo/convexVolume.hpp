// Convex volumes, for example collision pieces: the selected points of the active level
// become a closed convex hull through them.
#pragma once

#include "document/commands/command.hpp"

#include <cstdint>

class ObjectData;

// Replaces the selected points by the closed convex hull through them: the planes that
// have every selected point behind them are found from each ordered pair of points and a
// third, planes closer than 0.1 in distance and in every normal component are taken
// once, and each plane's face is the fan through its corners (where three planes meet
// with no plane behind). The corners are merged within a hundredth of the selection's
// largest extent, triangle pairs joined into quads and the new faces left selected. The
// search runs in extended precision (long double). Points that are not finite take no
// part. With no selected point nothing changes; a flat selection only loses its points.
void CreateConvexVolume(ObjectData &level);

// Not recordable. Always 0.
class CICreateConvexVolume : public CICommand
{
public:
  CICreateConvexVolume() { _recordable = false; }
  int32_t Execute(LODObject *model) override;
};
