/*
 * Turns the resolution of a level into the name a user reads, and such a name back into a number.
 * The words come from the string table through LoadResString. Going out, ranges of values pick the
 * string; coming back, full names are compared first, then the two prefixes, and the rest is read
 * as a number. A leading sign is split off before the conversion and put back after it.
 */
#include "model/resolutionNames.hpp"

#include "base/Strings/asciiCase.hpp"
#include "base/Strings/leadingDecimal.hpp"
#include "platform/resourceString.hpp"

#include <cstring>

namespace
{
constexpr uint32_t GeometryId = 156;
constexpr uint32_t ShadowVolumeId = 177;
constexpr uint32_t EditId = 179;
constexpr double ShadowVolumeBase = 10000;
constexpr double EditBase = 20000;

// The special levels in the order a name is looked up, with their resolutions.
struct NamedLevel
{
  uint32_t id;
  double resolution;
};
constexpr NamedLevel NamedLevels[] = {
  {156, 1e13},   {158, 1e15},   {159, 2e15},   {160, 3e15},   {161, 4e15},   {162, 5e15},   {163, 6e15},
  {164, 7e15},   {168, 8e15},   {169, 9e15},   {170, 1e16},   {171, 1.1e16}, {172, 1.2e16}, {173, 1.3e16},
  {174, 1.4e16}, {175, 1.5e16}, {176, 1.6e16}, {178, 1.7e16}, {180, 1.8e16}, {181, 1.9e16}, {182, 2e16},
  {165, 1000},   {166, 1100},   {167, 1200}};

// The string of the special level k x 1e15, k from 1 to 20.
uint32_t SpecialId(int32_t k)
{
  // The ids have gaps, so each run has its own offset: k = 7 gives 164, 8 gives 168, 17 gives 178
  // and 18 gives 180. NamedLevels must hold the same pairs, or a name would not read back as its
  // level.
  if (k <= 7) return 157 + uint32_t(k);
  if (k <= 16) return 160 + uint32_t(k);
  if (k == 17) return 178;
  return 162 + uint32_t(k);
}

bool StartsWith(const char *text, const RString &prefix)
{
  // An empty prefix would match every name, since comparing zero characters gives equality.
  return !prefix.IsEmpty() && std::strncmp(text, prefix.Data(), size_t(prefix.GetLength())) == 0;
}
} // namespace

RString LoadResString(uint32_t id)
{
  char buffer[256];
  int32_t length = Platform::LoadResourceString(nullptr, id, buffer, int32_t(sizeof(buffer)));
  if (length <= 0) return RString();
  return RString(buffer, length);
}

RString LODResolToNameAbs(float resolution)
{
  const double r = resolution;
  if ((1e12 < r && r < 1e14) || (-1e14 < r && r < -1e12)) return LoadResString(GeometryId);
  if (r > 5e14)
  {
    // Rounded to the nearest multiple of 1e15; a quotient beyond the table (or beyond an
    // integer) names the value itself.
    double q = (r + 5e14) / 1e15;
    // The bound is tested before the cast, as a large quotient would not fit int32_t. 7.2e15 gives
    // 7.7, cut to 7.
    if (q < 21) return LoadResString(SpecialId(int32_t(q)));
    return Format("%g Spec", r);
  }
  if (999 < r && r < 1001) return LoadResString(165);
  if (1099 < r && r < 1101) return LoadResString(166);
  if (1199 < r && r < 1201) return LoadResString(167);
  if (ShadowVolumeBase <= r && r < EditBase)
    return Format("%s %.3f", LoadResString(ShadowVolumeId).Data(), r - ShadowVolumeBase);
  if (EditBase <= r && r < 30000) return Format("%s %.3f", LoadResString(EditId).Data(), r - EditBase);
  return Format("%7.3f", r);
}

RString LODResolToName(float resolution)
{
  if (resolution < 0) return RString("-", LODResolToNameAbs(-resolution));
  return LODResolToNameAbs(resolution);
}

float LODNameToResolAbs(const char *name)
{
  for (const NamedLevel &level : NamedLevels)
  {
    RString text = LoadResString(level.id);
    // A string the table lacks is skipped, so that an empty name cannot match it.
    if (!text.IsEmpty() && CompareNoCaseAscii(name, text) == 0) return float(level.resolution);
  }
  RString shadow = LoadResString(ShadowVolumeId);
  if (StartsWith(name, shadow)) return float(ShadowVolumeBase + LeadingDecimal(name + shadow.GetLength()));
  RString edit = LoadResString(EditId);
  if (StartsWith(name, edit)) return float(EditBase + LeadingDecimal(name + edit.GetLength()));
  return float(LeadingDecimal(name));
}

float LODNameToResol(const char *name)
{
  if (name[0] == '-') return -LODNameToResolAbs(name + 1);
  return LODNameToResolAbs(name);
}
