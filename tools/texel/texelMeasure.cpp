// Texel measuring: statistics per texture, the totals, the histogram and the range.
#include "tools/texel/texelMeasure.hpp"

#include "base/Math/math3dP.hpp"
#include "base/Strings/asciiCase.hpp"
#include "model/objectData.hpp"
#include "model/selection.hpp"
#include "model/uvSet.hpp"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <unordered_map>

// Works out how much model surface one texel covers and how those sizes are spread. MeasureTexels
// runs in stages: GroupFaces sorts the faces by texture, ComputeTriangles fills a table with two
// slots per face, and MeasureGroup reads it back texture by texture into a record that is merged
// into the totals. The range functions work on side lengths in the dialog's unit, while the
// measuring compares areas in square metres; the unit factor links the two through a square root.
// The last functions turn the results into a selection, list rows and a grid step.
float TexelUnitFactor(int32_t unit) { return unit == 0 ? 1e6f : unit == 1 ? 1e4f : 1.0f; }

void TexelStats::Add(float surface, float texels, float size)
{
  // The test sees the count before the increment, so the first triangle sets both ends and the
  // zero defaults never enter a comparison. After that the minimum is never above the maximum,
  // which is why one else-if per pair is enough.
  if (count++ == 0)
  {
    surfaceMin = surfaceMax = surface;
    texelsMin = texelsMax = texels;
    sizeMin = sizeMax = size;
  }
  else
  {
    if (surface > surfaceMax)
      surfaceMax = surface;
    else if (surface < surfaceMin)
      surfaceMin = surface;
    if (texels > texelsMax)
      texelsMax = texels;
    else if (texels < texelsMin)
      texelsMin = texels;
    if (size > sizeMax)
      sizeMax = size;
    else if (size < sizeMin)
      sizeMin = size;
  }
  surfaceTotal += surface;
  texelsTotal += texels;
  sizeTotal += size;
}

void TexelStats::Merge(const TexelStats &other)
{
  // An empty record still holds zeros, which would pull the minima down to 0.
  if (other.count == 0) return;
  // The same holds for this side: its zeros must be replaced by the copy, not compared.
  if (count == 0)
  {
    *this = other;
    return;
  }
  count += other.count;
  surfaceTotal += other.surfaceTotal;
  texelsTotal += other.texelsTotal;
  sizeTotal += other.sizeTotal;
  surfaceMin = std::min(surfaceMin, other.surfaceMin);
  surfaceMax = std::max(surfaceMax, other.surfaceMax);
  texelsMin = std::min(texelsMin, other.texelsMin);
  texelsMax = std::max(texelsMax, other.texelsMax);
  sizeMin = std::min(sizeMin, other.sizeMin);
  sizeMax = std::max(sizeMax, other.sizeMax);
}

TextureSizeFn TextureSizesUnder(std::string root, PictureSizeReader read)
{
  // The function owns its root and reader, so it stays usable after the caller's arguments are
  // gone.
  return [root = std::move(root), read = std::move(read)](const char *texture, int32_t &width, int32_t &height) {
    std::string path = root;
    // An empty root leaves the texture name as it is, and a root that already ends in either slash
    // gets no second one.
    if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
    path += texture;
    int32_t w = 0, h = 0;
    // The reader fills locals, so a failed read cannot leave half a size in the caller's
    // variables. A zero or negative side also falls back to 256, as it would give no usable texel
    // area.
    if (read && read(path.c_str(), w, h) && w > 0 && h > 0)
      width = w, height = h;
    else
      width = height = 256;
  };
}

float TriangleArea(float ax, float ay, float az, float bx, float by, float bz, float cx, float cy, float cz)
{
  // Both edges start at corner a, and the length of their cross product is twice the area. For
  // (0,0,0), (2,0,0), (0,3,0) the product is (0,0,6), its square size 36 and the area 0.5 * 6 = 3.
  Vector3P e1(bx - ax, by - ay, bz - az), e2(cx - ax, cy - ay, cz - az);
  float squared = e1.CrossProduct(e2).SquareSize();
  // A cross product below the smallest normal float is no area: its triangle is not counted.
  return squared <= FLT_MIN ? 0.0f : 0.5f * std::sqrt(squared);
}

int32_t TexelHistogramBin(float size, float lowSize, float highSize)
{
  // Bins are evenly spaced in side length, not in area. With a range of 0 to 4096, a size of 100
  // has side 10 and lands at 10 * 64 / 64 = 10. Adding 0.5 before the floor rounds to the nearest
  // bin, so a side of 63.5 or more gives 64 and therefore -1.
  float low = std::sqrt(lowSize);
  float bin = std::floor((std::sqrt(size) - low) * float(TexelHistogramBins) / (std::sqrt(highSize) - low) + 0.5f);
  // The check comes before the cast. A range with equal ends divides 0 by 0, and the resulting NaN
  // fails both comparisons and yields -1.
  return bin >= 0 && bin < float(TexelHistogramBins) ? int32_t(bin) : -1;
}

namespace
{
// The faces of one texture in index order.
struct TextureGroup
{
  std::string name;
  std::vector<int32_t> faces;
};

// Groups the faces that count (a texture, and selected when only those count) by their
// lower-cased texture; first[f] is the group whose first face f is, else -1; member[f] the
// group of face f, else -1.
void GroupFaces(const ObjectData &level, bool selectedOnly, std::vector<TextureGroup> &groups,
                std::vector<int32_t> &first, std::vector<int32_t> &member)
{
  const Selection &selection = *level.GetSelection();
  std::unordered_map<std::string, int32_t> byName;
  // Faces share banked names: one look-up per distinct text pointer.
  std::unordered_map<const char *, int32_t> byText;
  first.assign(size_t(level.NFaces()), -1);
  member.assign(size_t(level.NFaces()), -1);
  std::string lower;
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (selectedOnly && !selection.FaceSelected(f)) continue;
    const char *text = level.Face(f).texture.Data();
    if (!text || !*text) continue;
    auto known = byText.find(text);
    int32_t group;
    if (known != byText.end())
      group = known->second;
    else
    {
      lower.assign(text);
      for (char &c : lower) c = ToLowerAscii(c);
      // The index offered is that of the next new group; if the lower-cased name is known, emplace
      // keeps the old index and adds nothing. The group stores the first face's own spelling, and
      // that is the name later handed to the size function.
      auto [at, added] = byName.emplace(lower, int32_t(groups.size()));
      if (added) groups.push_back({text, {}});
      group = at->second;
      byText.emplace(text, group);
    }
    // This has to come before the push_back below: an empty list is what marks f as the group's
    // first face.
    if (groups[size_t(group)].faces.empty()) first[size_t(f)] = group;
    member[size_t(f)] = group;
    groups[size_t(group)].faces.push_back(f);
  }
}

// The areas and size of one triangle.
struct TriangleValues
{
  float surface, texels, size;
};

// The triangles of every grouped face, computed in one pass in face order, so that the
// walk per texture reads them instead of jumping through the level's faces and points.
// The walk then adds the very same values in its own order.
void ComputeTriangles(const ObjectData &level, const std::vector<int32_t> &member,
                      const std::vector<std::pair<int32_t, int32_t>> &pictureSizes, std::vector<TriangleValues> &out)
{
  const UVSet *uvs = level.GetActiveUVSet();
  static constexpr int32_t Triangles[2][3] = {{0, 1, 2}, {3, 1, 2}};
  // Triangle t of face f sits at f * 2 + t. Slots of faces without a group, and the second slot of
  // a face that is not a quad, are never read.
  out.resize(size_t(level.NFaces()) * 2);
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    int32_t group = member[size_t(f)];
    if (group < 0) continue;
    const float w = float(pictureSizes[size_t(group)].first), h = float(pictureSizes[size_t(group)].second);
    const FaceRecord &face = level.Face(f);
    for (int32_t t = 0; t < (face.n == 4 ? 2 : 1); ++t)
    {
      Vector3P p[3];
      UVPair uv[3];
      for (int32_t k = 0; k < 3; ++k)
      {
        int32_t vertex = Triangles[t][k];
        int32_t point = face.vs[vertex].point;
        // The unsigned comparison rejects negative indices and those past the end in one test; a
        // default Vector3P stands in for such a point.
        p[k] = uint32_t(point) < uint32_t(level.NPoints()) ? level.Point(point).Position() : Vector3P();
        // Without a UV set all corners coincide, the texel area is 0 and the triangle is dropped
        // later.
        uv[k] = uvs ? uvs->GetUV(vertex, f) : UVPair{0, 0};
      }
      TriangleValues &v = out[size_t(f) * 2 + size_t(t)];
      v.surface = TriangleArea(p[0].x, p[0].y, p[0].z, p[1].x, p[1].y, p[1].z, p[2].x, p[2].y, p[2].z);
      // Scaling by the picture size gives the area in texels: (0,0), (1,0), (0,1) on a 256 x 256
      // picture cover 32768.
      v.texels = TriangleArea(uv[0].u * w, uv[0].v * h, 0, uv[1].u * w, uv[1].v * h, 0, uv[2].u * w, uv[2].v * h, 0);
      // A texel area of 0 is not caught here; the quotient becomes infinite or NaN and
      // MeasureGroup filters it out.
      v.size = v.surface / v.texels;
    }
  }
}

// Sums go to the texture's own stats, while histogram and face sizes go straight into the shared
// result. A face belongs to at most one group, so its size is written once.
void MeasureGroup(const ObjectData &level, const TextureGroup &group, const std::vector<TriangleValues> &triangles,
                  const TexelSettings &settings, TexelStats &stats, TexelResult &result)
{
  const float low = settings.LowSize(), high = settings.HighSize();
  for (int32_t f : group.faces)
  {
    float sum = 0;
    int32_t counted = 0;
    for (int32_t t = 0; t < (level.Face(f).n == 4 ? 2 : 1); ++t)
    {
      const TriangleValues &v = triangles[size_t(f) * 2 + size_t(t)];
      // The finite test is needed besides the range test, because NaN compares false with both
      // ends and would pass. Sizes equal to either end count.
      if (!std::isfinite(v.size) || v.size < low || v.size > high) continue;
      stats.Add(v.surface, v.texels, v.size);
      sum += v.size;
      ++counted;
      // A triangle without a bin is still part of the statistics and of the face's mean.
      int32_t bin = TexelHistogramBin(v.size, low, high);
      if (bin >= 0) ++result.histogram[bin];
    }
    // A face whose triangles were only partly counted carries the mean of those counted.
    result.faceSizes[size_t(f)] = counted > 0 ? sum / float(counted) : -1.0f;
  }
}
} // namespace

void MeasureTexels(const ObjectData &level, const TexelSettings &settings, const TextureSizeFn &sizes,
                   TexelResult &result, const TexelProgress &progress)
{
  // Everything in the result is reset, so one object can serve several measurements.
  result.totals = TexelStats();
  for (uint32_t &bin : result.histogram) bin = 0;
  result.faceSizes.assign(size_t(level.NFaces()), -1.0f);
  std::vector<TextureGroup> groups;
  std::vector<int32_t> first, member;
  GroupFaces(level, settings.selectedOnly, groups, first, member);
  // Each picture is read once, in the order of the textures' first faces.
  std::vector<std::pair<int32_t, int32_t>> pictureSizes(groups.size(), {256, 256});
  if (sizes)
    for (size_t g = 0; g < groups.size(); ++g) sizes(groups[g].name.c_str(), pictureSizes[g].first, pictureSizes[g].second);
  std::vector<TriangleValues> triangles;
  ComputeTriangles(level, member, pictureSizes, triangles);
  // The loop visits every face to drive the progress callback, but measures only where a group
  // begins. This fixes the order of the float additions, and with it their rounding.
  for (int32_t f = 0; f < level.NFaces(); ++f)
  {
    if (progress.face) progress.face(f);
    int32_t g = first[size_t(f)];
    if (g < 0) continue;
    const TextureGroup &group = groups[size_t(g)];
    TexelStats stats;
    MeasureGroup(level, group, triangles, settings, stats, result);
    result.totals.Merge(stats);
    // The callback sees partial results: faces of textures still to come hold -1.
    if (progress.texture) progress.texture(result);
  }
}

void FitTexelRange(const TexelStats &totals, TexelSettings &settings)
{
  // The factor is applied under the root, giving a side length in the unit: 1e-4 square metres in
  // millimetres is sqrt(100) = 10, so the field becomes 10.1. The margin keeps the extreme sizes
  // inside when the field is squared again. An empty record, with both sizes 0, leaves the fields
  // alone.
  if (totals.sizeMin > 1e-12f) settings.rangeHigh = 1.01f * std::sqrt(settings.unitFactor * totals.sizeMax);
  if (totals.sizeMax > 1e-12f) settings.rangeLow = 0.99f * std::sqrt(settings.unitFactor * totals.sizeMin);
}

void ResetTexelRange(TexelSettings &settings)
{
  settings.rangeLow = std::sqrt(settings.unitFactor * 1e-8f);
  settings.rangeHigh = std::sqrt(settings.unitFactor * 1e4f);
}

void ChangeTexelUnit(TexelSettings &settings, float newFactor)
{
  // Lengths scale with the root of the area factor: from 1e6 to 1e4 the scale is 0.1, so 10 mm
  // becomes 1 cm. The old factor is needed here, so it is overwritten last.
  float scale = std::sqrt(newFactor / settings.unitFactor);
  settings.rangeLow *= scale;
  settings.rangeHigh *= scale;
  settings.unitFactor = newFactor;
}

void SelectTexelRange(const std::vector<float> &faceSizes, const TexelSettings &settings, Selection &out)
{
  out.Clear();
  out.ValidateFaces();
  const float low = settings.LowSize(), high = settings.HighSize();
  // Stopping at the shorter of the two keeps sizes measured at another face count from running
  // past either end.
  for (size_t f = 0; f < faceSizes.size() && f < size_t(out.FaceCount()); ++f)
  {
    float size = faceSizes[f];
    if (size >= 0 && size >= low && size <= high) out.SetFaceFlagRaw(int32_t(f), 1);
  }
}

std::vector<std::pair<std::string, std::string>> TexelListRows(const TexelStats &totals, float unitFactor)
{
  auto value = [](const char *format, double x) {
    char text[64];
    std::snprintf(text, sizeof text, format, x);
    return std::string(text);
  };
  double min = double(unitFactor) * totals.sizeMin, max = double(unitFactor) * totals.sizeMax;
  // This is the mean of the triangles' sizes, not total surface over total texels: areas 1 and 1
  // on 100 and 25 texels give 0.025, not 0.016. With nothing counted it is 0.
  double average = totals.count > 0 ? double(unitFactor) * (totals.sizeTotal / float(totals.count)) : 0.0;
  return {
      {"Model surface total", value("%.2f", double(unitFactor) * totals.surfaceTotal)},
      {"Model texels total", value("%.2f", totals.texelsTotal)},
      {"", ""},
      {"Min texel size:", value("%.2f", min)},
      {"", value("(%.1f)", std::sqrt(min))},
      {"", ""},
      {"Max texel size", value("%.2f", max)},
      {"", value("(%.1f)", std::sqrt(max))},
      {"", ""},
      {"Average texel size:", value("%.2f", average)},
      {"", value("(%.1f)", std::sqrt(average))},
  };
}

int32_t TexelGridStep(uint32_t largest)
{
  if (largest < 10) return 1;
  // For 95 the steps 2, 5 and 10 reach only 18, 45 and 90, so 20 is returned. The 64-bit product
  // matters for large counters: the greatest uint32_t needs 500000000, and nine times that no
  // longer fits in 32 bits.
  for (uint64_t decade = 1;; decade *= 10)
    for (uint64_t mantissa : {2, 5, 10})
    {
      uint64_t step = mantissa * decade;
      if (largest <= 9 * step) return int32_t(step);
    }
}
