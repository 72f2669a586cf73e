// The recordable commands that build geometry: a primitive at a placement (CICreatePrim),
// and the extrusion of the selected faces (CIExtrude) or of a closed shape made from them
// (CIShape).
#pragma once

#include "base/Math/g3dMatrix.hpp"
#include "document/commands/command.hpp"
#include "tools/shape/primitive.hpp"

#include <cstdint>
#include <iosfwd>
#include <string>

class ObjectData;

// Adds a primitive to the active level through CreatePrimitive.
class CICreatePrim : public CICommand
{
public:
  static constexpr int32_t TypeId = 1;

  CICreatePrim(const PrimitiveParams &params, const G3dMatrix &placement) : _params(params), _placement(placement) {}

  // 0, and nothing changes without an active level.
  int32_t Execute(LODObject *model) override;
  // The 16 floats of the placement, then the 32-byte parameter block.
  void Save(std::ostream &out) const override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  // The record read into parameters of the all-fields template (157): align and centre 0.
  static CICommand *CreateFromStream(std::istream &in);

  const PrimitiveParams &GetParams() const { return _params; }
  const G3dMatrix &GetPlacement() const { return _placement; }

private:
  PrimitiveParams _params;
  G3dMatrix _placement;
  GrowthBudget _budget;
};

// Pulls the selected faces of the active level out in a number of segments: the faces move
// onto copies of their points, each segment adds a ring of side quads along the border of
// the selected region, and no point moves. The copies stay selected with weights that grow
// by segment (255 s / segments), so a following soft move drags each ring by its share.
class CIExtrude : public CICommand
{
public:
  static constexpr int32_t TypeId = 25;
  // The counts a stream or the segments bar accepts.
  static constexpr int32_t MaxSegments = 1000;

  explicit CIExtrude(int32_t segments) : _segments(segments) {}

  // 0; -1 after a message, with nothing changed, for a result too large for the memory at
  // hand (ExtrudeFits). With 0 segments the geometry stays and the current selection is
  // emptied.
  int32_t Execute(LODObject *model) override;
  void Save(std::ostream &out) const override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  // Refuses a count outside 0 to 1000.
  static CICommand *CreateFromStream(std::istream &in);

  int32_t GetSegments() const { return _segments; }

protected:
  int32_t _segments;
  GrowthBudget _budget;
};

// Gives each selected face a reversed, unselected copy first, so that the extrusion of a
// flat outline is a closed solid.
class CIShape : public CIExtrude
{
public:
  static constexpr int32_t TypeId = 26;

  explicit CIShape(int32_t segments) : CIExtrude(segments) {}

  int32_t Execute(LODObject *model) override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  static CICommand *CreateFromStream(std::istream &in);
};

// The points and faces the extrusion of the level's selected faces by the segments adds
// (with the reversed copies first when shape), counted without adding any.
void ExtrudeGrowth(const ObjectData &level, int32_t segments, bool shape, int64_t &points, int64_t &faces);
// Whether the level can take them: ObjectData::GrowthFits of that growth against
// availableBytes (0: the memory at hand), with the reason in `why` when not.
bool ExtrudeFits(const ObjectData &level, int32_t segments, bool shape, std::string &why, uint64_t availableBytes = 0);
// The extrusion on one level (CIExtrude's work).
void ExtrudeLevel(ObjectData &level, int32_t segments);
// Appends the reversed copy of every selected face, in face order (CIShape's first step).
void AddReversedCopies(ObjectData &level);

// Registers the loaders of ids 1, 25, 26, 35 (flatten) and 38 (bevel) with the command
// factory.
void RegisterShapeCommands();
