// Edge turning: the edge of the selected faces nearest a pick ray moves on by one vertex
// at each end between the two faces that share it.
#pragma once

#include "base/Math/math3dP.hpp"
#include "document/commands/command.hpp"

#include <cstdint>

class ObjectData;

// The nearest edge of a selected face to the ray (its closest point within the segment),
// turned between that face and the next selected face holding it the other way. 0, or
// -1 when no selected face shares the edge or the turn would repeat a point in a face.
int32_t TurnEdge(ObjectData &level, const Vector3P &rayOrigin, const Vector3P &rayDirection);

// Not recordable. On -1 it gives the warning beep, and the interpreter undoes the step.
class CITurnEdge : public CICommand
{
public:
  // The ray as the view makes it: (x, y, z, w) points, w ignored.
  CITurnEdge(const float origin[4], const float direction[4]);

  int32_t Execute(LODObject *model) override;

private:
  float _origin[4];
  float _direction[4];
};
