#pragma once
// What the face properties dialog shows and applies, without the window: the properties
// of the chosen faces merged into one set of fields (a field on which the faces differ
// shows that), the value and mask faces the fields make, the filter by the fields, and
// the procedural colour texture names of the colour button.

#include "tools/props/propFields.hpp"
#include "tools/props/setFaceProp.hpp"

#include <cstdint>
#include <string>
#include <vector>

class ObjectData;

// The choices of the " Lighting & shadows " group in the order of its buttons, and the
// bits a choice rewrites.
inline constexpr uint32_t FaceLightingValues[5] = {0, 0x20, 0x80, 0x100000, 0x200000};
inline constexpr uint32_t FaceLightingMask = 0x3000A7;
inline constexpr uint32_t FaceZBiasMask = 0x300;
inline constexpr uint32_t FaceNoShadow = 0x10;
inline constexpr uint32_t FaceNoMerging = 0x1000000;
inline constexpr int32_t FaceUserShift = 25;
inline constexpr uint32_t FaceUserMask = 0xFE000000;
// The text of a name on which the chosen faces differ.
inline const char *FaceMixedName = "...";
// A u or v within this of the field's value passes the filter.
inline constexpr float FaceFilterTolerance = 0.005f;

struct FacePropFields
{
  int32_t count = 0;
  // u of vertex k at [2k], v at [2k + 1]; empty when not shown or differing.
  std::string uv[8];
  // Index into FaceLightingValues and Z bias 0..3; -1 when no button is set.
  int32_t lighting = -1;
  int32_t zBias = -1;
  // "Enable shadow" and "Enable texture merging".
  CheckState shadow = CheckState::Mixed;
  CheckState merging = CheckState::Mixed;
  std::string texture;
  std::string material;
  std::string user;
};

// The fields of the faces (indices of level's faces, in the order chosen).
FacePropFields MergeFaceFields(const ObjectData &level, const std::vector<int32_t> &faces);
// The value and mask faces the fields make (for Apply, OK and Filter By).
void BuildFaceMask(const FacePropFields &fields, FacePropFace &value, FacePropFace &mask);
// True when face of level matches value in the fields mask marks.
bool FaceMatches(const ObjectData &level, int32_t face, const FacePropFace &value, const FacePropFace &mask);

// Procedural colour texture names, "#(argb,8,8,3)color(r,g,b,1.0,TAG)".
struct ProceduralColour
{
  float red = 0, green = 0, blue = 0;
  std::string tag = "CO";
};
// The colour and tag of a texture name read as a procedural one; a name that does not
// read whole gives the tag "CO" and the colour parts read before it stopped (0 for the
// rest).
ProceduralColour ParseProceduralColour(const char *name);
// The name of the colour (components 0 to 1, written by our own "%g") and tag.
std::string FormatProceduralColour(float red, float green, float blue, const std::string &tag);
// A component 0 to 1 as the colour dialog's 0 to 255, rounded.
int32_t ColourComponentByte(float value);
// The type tags the colour dialog offers.
inline const char *const TextureTypeTags[] = {"CO", "CA",  "NO", "DT", "NS", "NOF", "NOHQ", "NOVHQ", "NON",
                                              "CDT", "SKY", "MC", "AS", "SM", "SMDI", "LCO", "MCO"};
