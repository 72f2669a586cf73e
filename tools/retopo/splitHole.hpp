// Face splitting and holes: every selected face of the active level is split in two
// through the middle of one of its edges, or gets a ring-shaped hole.
#pragma once

#include "document/commands/command.hpp"

#include <cstdint>
#include <iosfwd>
#include <string>

class ObjectData;

enum class SplitHoleMode : int32_t
{
  Split = 0,
  Hole = 1
};

struct SplitHoleParams
{
  static constexpr int32_t MinPoints = 3;
  static constexpr int32_t MaxPoints = 100;

  // The hole's ring points.
  int32_t points = 3;
  // The split edge: from vertex direction to the next (0 to 2).
  int32_t direction = 0;
  SplitHoleMode mode = SplitHoleMode::Split;

  bool IsValid() const
  {
    return points >= MinPoints && points <= MaxPoints && direction >= 0 && direction <= 2 &&
           (mode == SplitHoleMode::Split || mode == SplitHoleMode::Hole);
  }
};

// Replaces the selected faces by their halves or by the faces around their holes; the new
// faces are not selected. Faces whose vertex count is not 3 or 4, or that name a point the
// level lacks, are only deleted.
void SplitHole(ObjectData &level, const SplitHoleParams &params);

// Whether the level can take what SplitHole adds (ObjectData::GrowthFits of its new
// points and faces against availableBytes, 0: the memory at hand), with the reason in
// `why` when not.
bool SplitHoleFits(const ObjectData &level, const SplitHoleParams &params, std::string &why,
                   uint64_t availableBytes = 0);

// Recorded as points, direction and mode, three i32. 0, or -1 after a message with
// nothing changed for a result too large for the memory at hand (SplitHoleFits).
class CISplitHole : public CICommand
{
public:
  static constexpr int32_t TypeId = 30;

  explicit CISplitHole(const SplitHoleParams &params) : _params(params) {}

  int32_t Execute(LODObject *model) override;
  void Save(std::ostream &out) const override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  // Null for a short record or values out of range (a damaged record).
  static CICommand *CreateFromStream(std::istream &in);

  const SplitHoleParams &GetParams() const { return _params; }

private:
  SplitHoleParams _params;
  GrowthBudget _budget;
};
