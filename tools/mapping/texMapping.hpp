#pragma once
// Spherical and cylindrical mapping: the selected faces of a level take a texture and
// coordinates from each vertex's position around a centre. The dialog's preview and the
// undoable CIMapping share these functions.

#include "document/commands/command.hpp"

#include <cstdint>
#include <string>

class ObjectData;

struct TexMappingParams
{
  bool mirrorU = false; // u := 1 - u at the end
  bool mirrorV = false;
  bool twoSingularities = false; // spherical only: the polar (disc) projection
  bool swapUV = false;           // u and v exchanged before scaling
  float azimuth = 0;             // degrees, 0 to 360 (spherical only)
  float zenith = 0;              // degrees, -180 to 180 (spherical only)
  std::string texture;
  float uScale = 1, uOffset = 0, vScale = 1, vOffset = 0;
  uint8_t kind = 0;                  // TexMappingSpherical or TexMappingCylindrical
  float centre[4] = {0, 0, 0, 1};    // the document's pin
  float axis[4] = {0, 1, 0, 0};      // cylindrical only: the cylinder's direction
};
constexpr uint8_t TexMappingCylindrical = 0;
constexpr uint8_t TexMappingSpherical = 1;

// Map the faces selected in the level's current selection; faces not selected keep
// their texture and coordinates. The longitude of each vertex continues the one before
// it in the face, so a face across the seam has no jump.
void ApplySpherical(const TexMappingParams &params, ObjectData &level);
// False, changing nothing, when the axis gives no frame (a zero or non-finite axis):
// its coordinates would not be numbers.
bool ApplyCylindrical(const TexMappingParams &params, ObjectData &level);
// The kind's mapping.
bool ApplyTexMapping(const TexMappingParams &params, ObjectData &level);

// The dialog's sliders (0 to 1000): offsets at value x 1000, scales at sqrt(value / 4) x
// 1000, so that scale 1 sits at 500. Positions are clamped to the range.
int32_t OffsetToSlider(float offset);
int32_t ScaleToSlider(float scale);
float SliderToOffset(int32_t position);
float SliderToScale(int32_t position);
// The edit field's text of a value: "%.3f".
std::string MappingValueText(float value);

// The lasting change after the dialog's OK: a copy of its parameters applied to the
// active level. Never recorded (no action file loader reads it); marks the texture lists
// stale; 0, or 1 when the cylinder's axis gives no frame.
class CIMapping : public CICommand
{
public:
  explicit CIMapping(const TexMappingParams &params);
  int32_t Execute(LODObject *model) override;
  const TexMappingParams &Params() const { return _params; }

private:
  TexMappingParams _params;
};
