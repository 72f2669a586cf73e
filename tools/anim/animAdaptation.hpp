#pragma once
// Animation from another level of the same model (the reference level): the adaptation
// moves each named selection of the active level the way the centre of the same-named
// selection of the reference moves; the normalization takes the rigid motion of one face
// out of every phase.

#include "base/Math/math3dP.hpp"
#include "document/commands/command.hpp"
#include "model/objectData.hpp"

#include <cstdint>
#include <iosfwd>
#include <string>

// The plain mean of the current positions of the points whose weight in the selection is
// not 0; false, leaving out unchanged, when there is no such point.
bool SelectionCentre(const ObjectData &level, const Selection &sel, Vector3P &out);

// "Adaptace animace": the active level gets exactly the reference level's phases (count
// and times); in phase t every point of a shared named selection moves by the movement
// of the reference selection's centre since phase 0 (summed over the selections a point
// is in). A selection without a weighted point in either level takes no part. Never
// recorded.
class CIToolAdaptaceAnimace : public CICommand
{
public:
  explicit CIToolAdaptaceAnimace(float resolution);

  // 0; -1, after the message "No animations in reference object", when the reference
  // level (the one nearest the resolution) has no phase.
  int32_t Execute(LODObject *model) override;

  float GetResolution() const { return _resolution; }

private:
  float _resolution;
};

// "Normalize Animation": in every phase of the active level, the points (or only the
// selected ones) move so that the first face of the named selection lies where the first
// face of the same-named selection lies in the reference level's current points.
class CIToolNormalAnim : public CICommand
{
public:
  static constexpr int32_t TypeId = 36;

  CIToolNormalAnim(float resolution, const char *selection, bool selectedOnly);

  // 0; -1 when either level lacks the selection or a selected face in it, or when an
  // anchor face has no frame (its first three points on a line).
  int32_t Execute(LODObject *model) override;
  // The name and its zero byte, the f32 resolution, the selected-only byte.
  void Save(std::ostream &out) const override;
  int32_t GetMacroTypeId() const override { return TypeId; }
  // A name of at most 255 characters (a longer one is cut), 4 bytes, 1 byte.
  static CICommand *CreateFromStream(std::istream &in);

  float GetResolution() const { return _resolution; }
  const std::string &GetSelection() const { return _selection; }
  bool SelectedOnly() const { return _selectedOnly; }

private:
  std::string _selection;
  float _resolution;
  bool _selectedOnly;
};
