// Convexity repair: the shared edges of the selected triangles are flipped until no
// selected face has a neighbour behind its plane; and the points that break convexity
// selected.
#pragma once

#include "document/commands/command.hpp"

#include <cstdint>

class ObjectData;

// Triangulates the selected faces, then repeats passes that flip the shared edge of every
// concave pair of neighbours (a point of the later face behind the earlier face's plane)
// and delete pairs of selected triangles over the same points, until a pass flips
// nothing. At most maxPasses passes run (below 0: 4 x (selected faces + 1)); the limit or
// a stop request of the progress object ends the run, keeping what it reached, with a
// log line. Then joins triangle pairs into quads, deletes the points no face uses and
// recalculates the normals. Returns the number of passes run.
int32_t MakeConvex(ObjectData &level, int32_t maxPasses = -1);

// Not recordable. Always 0.
class CIMakeConvex : public CICommand
{
public:
  CIMakeConvex() { _recordable = false; }
  int32_t Execute(LODObject *model) override;
};

// Selects the points that break convexity (CheckConvexity over the selected faces). Not
// recordable. 0; -1 after its message when the face graph could not be had.
class CIFindNonConvexPoints : public CICommand
{
public:
  CIFindNonConvexPoints() { _recordable = false; }
  int32_t Execute(LODObject *model) override;

private:
  // The face graph of the check.
  GrowthBudget _budget;
};
