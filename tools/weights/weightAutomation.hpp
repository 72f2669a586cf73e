// Weight automation: skins a level against a skeleton level. A text definition gives per
// bone the falloff radii, a masking texture and the name of the bone's named selection
// in the skeleton; the result is one named selection per bone in the target level plus
// "BASE", which takes what the bones leave, so that every point's weights add up to at
// most 255.
#pragma once

#include "model/selection.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class LODObject;
class ObjectData;

// One definition line.
struct WeightBoneDef
{
  // The gradient radii along x, y and z, as read (the computation takes their reciprocals).
  float gradient[3] = {1, 1, 1};
  // The solid radius, a fraction of the gradient radius.
  float solid = 0;
  // The masking texture's file (may be empty).
  std::string texture;
  // The bone's named selection in the skeleton level.
  std::string name;
  // The definition line it came from, from 1.
  int32_t line = 0;
};

enum class WeightDefError
{
  None,
  // After the four numbers the line holds no quoted texture (no opening quote, or no
  // closing quote on the line).
  MissingQuote,
  // The quoted texture is longer than MaxTextureName characters.
  TextureTooLong
};

struct WeightDefResult
{
  WeightDefError error = WeightDefError::None;
  // The line of the error, from 1.
  int32_t errorLine = 0;
};

// The longest texture name a definition line may quote.
inline constexpr size_t MaxTextureName = 255;
// At most this many bones are used, so that they and "BASE" fit a level's named selections.
inline constexpr int32_t MaxAutomationBones = 2047;

// Reads a definition text: lines of four numbers (any blanks between them), a texture
// in double quotes, then the bone name to the end of the line (a CR before the LF is
// not part of it). Empty lines are passed over; reading stops at the first line that
// does not start with four numbers. On an error the bones read so far are returned
// along with it; the caller uses none of them.
WeightDefResult ReadWeightDefinition(std::string_view text, std::vector<WeightBoneDef> &bones);

// The message an error shows: "Excepting name of texture quoted in """, or the long
// texture's text with " (line N)".
std::string WeightDefErrorText(const WeightDefResult &result);

// One definition line as "Create File" writes it: the gradient three times, the solid
// radius, the quoted texture and the name, tab-separated, ending in CR LF.
std::string WeightDefinitionLine(const char *gradient, const char *solid, const char *texture, const char *name);

// A mask picture: one byte per pixel (the red channel), rows top first.
struct MaskPicture
{
  int32_t width = 0, height = 0, pitch = 0;
  std::vector<uint8_t> pixels;
};
// Loads the mask picture of a texture file; false when it cannot be loaded or converted.
// The editor's loader reads the file through the raster library and converts it to "R8".
using MaskLoader = std::function<bool(const char *name, MaskPicture &picture)>;

// The per-point mask of one texture over the target level: for every vertex of every
// face the picture's byte at its UV (active set; wrapped into 0..1, truncated to a pixel
// and clamped), the largest per point; 255 for every point in a face without a picture;
// 0 for points in no face.
void ComputeTextureMask(const ObjectData &target, const MaskPicture *picture, std::vector<uint8_t> &mask);

// The bone weights of the target's points (before masking), for one bone whose
// selection in the skeleton is `bone`: a pyramid when findBones is set and the
// selection has exactly five points and five faces with a four-sided base and an apex,
// else every point of the selection with a weight. Weights only grow.
void ComputeBoneWeights(const ObjectData &target, const ObjectData &skeleton, const Selection &bone,
                        const WeightBoneDef &def, bool findBones, std::vector<uint8_t> &weights);

// The byte of a weight at distance d (in gradient radii) with solid radius s: 255 inside
// s, falling linearly to 0 at 1; -1 beyond (no change).
int32_t BoneFalloffWeight(float d, float s);

// The whole computation without the interpreter: the results in order (bones found in
// the skeleton, at most MaxAutomationBones, then "BASE"), each a selection of the target.
// Bones whose name the skeleton lacks are skipped. `skippedOverLimit` counts usable bones
// past the limit.
void ComputeWeightAutomation(const ObjectData &target, const ObjectData &skeleton,
                             const std::vector<WeightBoneDef> &defs, bool findBones, const MaskLoader &loadMask,
                             std::vector<NamedSelection> &results, int32_t *skippedOverLimit = nullptr);

// The automation on the model: the active level is the target, level skeletonIndex the
// skeleton; the definition is read from the file (Windows path form). Opens the action
// "Weight Automation" and defines every result with CIDefineNamedSelection through the
// program's interpreter. 0; -1 after a message when the definition cannot be read or the
// levels are not usable (nothing is changed then).
int32_t RunWeightAutomation(LODObject &model, int32_t skeletonIndex, const char *definitionPath, bool findBones,
                            const MaskLoader &loadMask);
