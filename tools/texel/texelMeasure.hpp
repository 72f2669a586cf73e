// Texel measuring: how large one texel of each face's texture is on the model surface.
// The texel size of a triangle is its model area (square metres) divided by its area in
// the texture in texels; the dialog shows it in a chosen unit squared and, as a side
// length, its square root.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class ObjectData;
class Selection;

inline constexpr int32_t TexelHistogramBins = 64;

// The units of the dialog: 0 "mm", 1 "cm", 2 "m"; the factor converts square metres.
float TexelUnitFactor(int32_t unit);

// Sums, minima and maxima over counted triangles.
struct TexelStats
{
  int32_t count = 0;
  float surfaceTotal = 0, surfaceMin = 0, surfaceMax = 0;
  float texelsTotal = 0, texelsMin = 0, texelsMax = 0;
  float sizeTotal = 0, sizeMin = 0, sizeMax = 0;

  // One counted triangle: the first sets minima and maxima.
  void Add(float surface, float texels, float size);
  // Another texture's record: sums added, minima and maxima compared; copied when this
  // one has counted nothing yet. A record that counted nothing changes nothing.
  void Merge(const TexelStats &other);
};

// What a measurement takes: the range fields (side lengths in the unit), the unit's
// factor, and whether only the level's selected faces count.
struct TexelSettings
{
  float rangeLow = 0, rangeHigh = 0;
  float unitFactor = 1e6f;
  bool selectedOnly = false;

  // The accepted texel sizes in square metres: field squared over the factor.
  float LowSize() const { return rangeLow * rangeLow / unitFactor; }
  float HighSize() const { return rangeHigh * rangeHigh / unitFactor; }
};

struct TexelResult
{
  TexelStats totals;
  uint32_t histogram[TexelHistogramBins] = {};
  // One per face: its texel size, -1 when it has none.
  std::vector<float> faceSizes;
};

// The pixel size of a texture by its name; called once per texture and measurement.
using TextureSizeFn = std::function<void(const char *texture, int32_t &width, int32_t &height)>;
// Reads the size of a picture file (Windows path form); false when it cannot be read.
// The editor's reader loads the file through the raster library.
using PictureSizeReader = std::function<bool(const char *path, int32_t &width, int32_t &height)>;
// The size of the picture named by the texture under the root folder (Windows path form);
// 256 x 256 when it cannot be read.
TextureSizeFn TextureSizesUnder(std::string root, PictureSizeReader read);

// What the dialog does while it measures: face is called for every face index in
// order (the progress bar), texture after each texture's faces were merged (show the
// totals, dispatch waiting messages).
struct TexelProgress
{
  std::function<void(int32_t face)> face;
  std::function<void(const TexelResult &sofar)> texture;
};

// The model and texture areas of a triangle (points and texture points (u W, v H)): half
// the length of the edges' cross product, 0 when its squared length is at most 2^-126.
float TriangleArea(float ax, float ay, float az, float bx, float by, float bz, float cx, float cy, float cz);

// The histogram bin of a size (square metres) in the range, -1 when outside 0..63.
int32_t TexelHistogramBin(float size, float lowSize, float highSize);

// Measures the level's faces with a texture: faces grouped once by the lower-cased texture
// name, textures in the order of their first face, faces in index order within each, so
// the sums are those of a walk per texture over the whole level. A triangle is counted
// when its size is finite and within the range; a face's size is the mean of its counted
// triangles, -1 when none was counted.
void MeasureTexels(const ObjectData &level, const TexelSettings &settings, const TextureSizeFn &sizes,
                   TexelResult &result, const TexelProgress &progress = {});

// Range fitting after a measurement: the high field from the largest size when the
// smallest is above 1e-12, the low field from the smallest when the largest is; 1 %
// beyond each.
void FitTexelRange(const TexelStats &totals, TexelSettings &settings);
// "R&eset range": 0.1 mm to 100 m in the unit.
void ResetTexelRange(TexelSettings &settings);
// A unit change: the fields keep their lengths in the new unit.
void ChangeTexelUnit(TexelSettings &settings, float newFactor);

// "&Select": the faces whose size is at least 0 and within the settings' range.
void SelectTexelRange(const std::vector<float> &faceSizes, const TexelSettings &settings, Selection &out);

// The eleven rows of the statistics list (name, value).
std::vector<std::pair<std::string, std::string>> TexelListRows(const TexelStats &totals, float unitFactor);

// The histogram's grid step for the largest counter: 1 below 10, else the first of 2,
// 5, 10, 20, 50, 100, ... that divides it into at most 9 steps.
int32_t TexelGridStep(uint32_t largest);
