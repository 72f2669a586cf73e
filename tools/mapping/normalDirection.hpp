#pragma once
// Normals locked at a direction: every face vertex at a selected point of the active
// level takes one new normal of the chosen direction, and the point is flagged so that
// normal recalculation keeps it. An unlock clears the flag again.

#include "base/Math/g3dMatrix.hpp"
#include "base/Math/math3dP.hpp"
#include "document/commands/command.hpp"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

class FaceT;
class ObjectData;


// The dialog's values, kept for the program's run: the last OK's.
struct NormalDirectionValues
{
  float x = 0, y = 0, z = 1;
  bool relative = false; // read in the frame of the face below
  int32_t face = -1;     // the face of the list's selected item
};
NormalDirectionValues &LastNormalDirectionValues();

// One item of the dialog's face list.
struct NormalDirectionFace
{
  std::string text; // "%+.2f %+.2f %+.2f" of the face's negated unit normal
  int32_t face;
};
// The faces (in index order) with a vertex at a selected point and a frame; a text that
// is already listed is not listed again.
std::vector<NormalDirectionFace> NormalDirectionFaces(const ObjectData &level);

// The unit lock direction: (x, y, z) read in the face's frame when relative to a face,
// else as it is. False when it has no length (OK is greyed then) or the face no frame.
bool LockDirection(const ObjectData &level, const NormalDirectionValues &values, Vector3P &out);

// Lock: each selected point is flagged and takes a new normal d, which every vertex at it
// uses; then the level's normals are recalculated (locked points keep theirs).
void LockNormals(ObjectData &level, const Vector3P &d);
// Unlock: the flag of each selected point is cleared; then the normals are recalculated.
void UnlockNormals(ObjectData &level);

class CINormalDirection : public CICommand
{
public:
  static constexpr int32_t TypeId = 39;

  // With a direction a lock, without one an unlock.
  explicit CINormalDirection(std::optional<Vector3P> direction) : _direction(direction) {}

  // Locks or unlocks the selected points of the active level; always 0.
  int32_t Execute(LODObject *model) override;
  // One byte, 1 with a direction, then its x, y and z when there is one.
  void Save(std::ostream &out) const override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  static CICommand *CreateFromStream(std::istream &in);

  const std::optional<Vector3P> &Direction() const { return _direction; }

private:
  std::optional<Vector3P> _direction;
};
