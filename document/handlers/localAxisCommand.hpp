// A selection stored with the local axis: the current selection and a marker triangle
// that holds the axis, kept as one named selection "-" + name, so that selecting it again
// brings the axis back (the document reads the marker on refresh).
#pragma once

#include "base/Math/math3dP.hpp"
#include "document/commands/command.hpp"

#include <cstdint>
#include <string>

// The flag bits that mark the triangle of a stored local axis.
constexpr uint32_t LocalAxisFaceFlags = 0xFE000000u;

// The transform frame (rows X, Y and Z axis and origin, applied to row vectors) as a
// placement of the model library (columns aside, up, direction and a position), and back
// (the axis rows get w 0, the origin w 1).
Matrix4P FrameToPlacement(const float frame[4][4]);
void PlacementToFrame(const Matrix4P &placement, float frame[4][4]);

// Builds the marker from the frame taken when the command is built:
// 1. keeps the active level's current selection;
// 2. adds a proxy triangle named after the name, placed by the frame (-1 when it cannot);
// 3. takes the proxy's named selection, drops the new face from it, sets the flag bits
//    LocalAxisFaceFlags of the face, adds the kept selection to it and renames it "-" and
//    the name (an older selection of that name is replaced);
// 4. makes it the current selection. 0, or -1 when there is no active level or no marker.
// Not recordable, never written to a command stream.
class CICreateSelWithLocalAxis : public CICommand
{
public:
  CICreateSelWithLocalAxis(const float frame[4][4], const char *name);

  int32_t Execute(LODObject *model) override;

  const std::string &GetName() const { return _name; }
  const float (&GetFrame() const)[4][4] { return _frame; }

private:
  float _frame[4][4];
  std::string _name;
};
