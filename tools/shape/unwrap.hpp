// Unwrapping a structure: the selected faces are unfolded into the plane y = 0 face by face
// across shared edges, as one unfolds a paper model, cutting seams where a fold would tear
// faces that already lie flat.
#pragma once

#include "base/Math/g3dMatrix.hpp"
#include "base/Math/math3dP.hpp"
#include "document/commands/command.hpp"

#include <cstdint>
#include <functional>

class ObjectData;

// The selected face whose centre (the mean of its points) is nearest the pin, by squared
// distance, the first of equals; -1 when no face is selected.
int32_t FindNearestFaceGroup(const ObjectData &level, const Vector3P &pin);

// The transform that turns a face about its edge k (vertex k to k + 1) into the plane
// y = 0, its normal to -y, keeping the edge's first point's x and z. An edge along the y
// axis has no direction in that plane: it is laid along x. False, leaving out as it was,
// for a face whose edge or corner has no area to turn.
bool UnfoldTransform(const ObjectData &level, int32_t face, int32_t edge, G3dMatrix &out);

// Unfolds the selected faces of the level from the start face; a start that is not a
// selected face changes nothing. Faces that no flat edge reaches stay where they are.
// Afterwards the selection holds the unfolded faces with all their points, the seam copies
// too.
//
// showIsland, when given, is called after each island is grown, with the island made the
// level's current selection, so that the user sees which part turns next.
void UnwrapLevel(ObjectData &level, int32_t startFace, const std::function<void()> &showIsland = nullptr);

// Not recordable: it is refused while an action recording runs and saves nothing.
class CISarvikSkinner : public CICommand
{
public:
  explicit CISarvikSkinner(int32_t startFace) : _startFace(startFace) { _recordable = false; }

  // 0 in every case.
  int32_t Execute(LODObject *model) override;

  // What shows the island of a model between turns (the editor redraws its views); it
  // is called only for the model the interpreter works on.
  static void SetIslandShown(std::function<void(LODObject *)> show);

  int32_t GetStartFace() const { return _startFace; }

private:
  int32_t _startFace;
};
