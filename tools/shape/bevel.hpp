// Bevel: every selected point moves so that the selected faces around it are offset by a
// strength along their planes (corners to the meeting point of the offset planes, edge
// points onto the offset edge line, other points along their averaged normal), and the
// undoable command that records it.
#pragma once

#include "base/Math/math3dP.hpp"
#include "document/commands/command.hpp"

#include <cstdint>
#include <iosfwd>

class ObjectData;

struct BevelParams
{
  static constexpr int32_t BlockSize = 11;

  // The view's axis restriction (all set when it has none). Stored and recorded; the
  // bevel itself does not use them, nor the flag below.
  uint8_t axisX = 1, axisY = 1, axisZ = 1;
  int32_t selectedAxisOnly = 1;
  float strength = 0;

  // "Modify selected axis only" (i32), the X, Y and Z bytes, the strength (f32).
  void SaveParams(std::ostream &out) const;
  // False when the stream ended early or the strength is not finite.
  bool LoadParams(std::istream &in);
};

// The new position of one point of the level with strength s, from the faces given (in
// that order; those not selected or without the point add nothing). Reads the level's
// normals as they are: the caller recalculates them first.
Vector3P BevelPointPosition(const ObjectData &level, int32_t point, const int32_t *faces, int32_t nFaces, float s);

// Recalculates the normals and moves every selected point of the level, each from the
// positions before the bevel. Every point walks only the selected faces that use it, in
// ascending face order, which is the order and the result of a scan over all faces.
void BevelLevel(ObjectData &level, float strength);

class CIBevel : public CICommand
{
public:
  static constexpr int32_t TypeId = 38;

  explicit CIBevel(const BevelParams &params) : _params(params) {}

  // 0; bevels the active level.
  int32_t Execute(LODObject *model) override;
  void Save(std::ostream &out) const override { _params.SaveParams(out); }
  int32_t GetMacroTypeId() const override { return TypeId; }
  static CICommand *CreateFromStream(std::istream &in);

  const BevelParams &GetParams() const { return _params; }

private:
  BevelParams _params;
};
