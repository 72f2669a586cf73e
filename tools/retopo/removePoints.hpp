// Point removal with refilling: each selected point of the active level goes with its
// faces, and the gap it leaves is filled with triangles that follow the old surface.
#pragma once

#include "document/commands/command.hpp"

#include <cstdint>
#include <iosfwd>

class ObjectData;

// Removes the selected points in index order. The ring of a point is the chain of the
// other points of its faces; ears of the ring become triangles while their normal stays
// within a threshold of the old face's, the threshold lowered by 0.2 after every round
// down to -1. A point whose ring cannot be chained goes with its faces and leaves the gap.
void RemovePointsTriangulate(ObjectData &level);

// Recordable under type id -1 with no data, so that a replay refuses it. Always 0.
class CIDeletePointsTriangulate : public CICommand
{
public:
  int32_t Execute(LODObject *model) override;
  // Nothing follows the type id.
  void Save(std::ostream &out) const override;
};
