// The script side's table of level names of the universal text model format.
#include "script/Model/qzTxtImportDefault.hpp"

#include "base/Strings/asciiCase.hpp"
#include "base/Strings/leadingDecimal.hpp"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
struct NamedResolution
{
  const char *name;
  float resolution;
};

// Looked up in this order.
constexpr NamedResolution Names[] = {
    {"Geometry", 1e13f},
    {"Memory", 1e15f},
    {"LandContact", 2e15f},
    {"RoadWay", 3e15f},
    {"Paths", 4e15f},
    {"Hit-points", 5e15f},
    {"View Geometry", 6e15f},
    {"Fire Geometry", 7e15f},
    {"View - Cargo - Geometry", 8e15f},
    {"View - Cargo - Fire Geometry", 9e15f},
    {"View - Commander", 1e16f},
    {"View - Commander -Geometry", 1.1e16f},
    {"View - Commander -Fire Geometry", 1.2e16f},
    {"View - Pilot - Geometry", 1.3e16f},
    {"View - Pilot - Fire Geometry", 1.4e16f},
    // One step below 1.5e16: the band of 1.5e16 names it all the same.
    {"View - Gunner - Geometry", std::bit_cast<float>(uint32_t(0x5A5529AE))},
    {"View - Gunner - Fire Geometry", 1.6e16f},
    {"Sub Parts", 1.7e16f},
    {"View - Cargo - ShadowVolume", 1.8e16f},
    {"View - Gunner", 1000},
    {"View - Pilot", 1100},
    {"View - Cargo", 1200},
};

// The special levels k x 1e15 for k = 1 to 18.
constexpr const char *SpecialNames[] = {
    "Memory",
    "LandContact",
    "RoadWay",
    "Paths",
    "Hit-points",
    "View Geometry",
    "Fire Geometry",
    "View - Cargo - Geometry",
    "View - Cargo - Fire Geometry",
    "View - Commander",
    "View - Commander -Geometry",
    "View - Commander -Fire Geometry",
    "View - Pilot - Geometry",
    "View - Pilot - Fire Geometry",
    "View - Gunner - Geometry",
    "View - Gunner - Fire Geometry",
    "Sub Parts",
    "View - Cargo - ShadowVolume",
};
constexpr int32_t SpecialCount = int32_t(sizeof SpecialNames / sizeof SpecialNames[0]);

constexpr const char *ShadowVolume = "ShadowVolume";
constexpr const char *Edit = "Edit";

bool StartsWith(const char *text, const char *prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

RString Formatted(const char *format, double value, const char *word = nullptr)
{
  char text[320];
  if (word)
    std::snprintf(text, sizeof text, format, word, value);
  else
    std::snprintf(text, sizeof text, format, value);
  return RString(text);
}
} // namespace

float CQzTXTImportDefault::NameToResolution(const char *name)
{
  // Each leading "-" negates the rest.
  bool negate = false;
  for (; *name == '-'; ++name) negate = !negate;
  float resolution = AbsoluteResolution(name);
  return negate ? -resolution : resolution;
}

float CQzTXTImportDefault::AbsoluteResolution(const char *name)
{
  for (const NamedResolution &entry : Names)
    if (CompareNoCaseAscii(name, entry.name) == 0) return entry.resolution;
  if (StartsWith(name, ShadowVolume)) return float(10000 + LeadingDecimal(name + std::strlen(ShadowVolume)));
  if (StartsWith(name, Edit)) return float(20000 + LeadingDecimal(name + std::strlen(Edit)));
  return float(LeadingDecimal(name));
}

RString CQzTXTImportDefault::ResolutionToName(float resolution)
{
  const double r = resolution;
  if ((1e12 < r && r < 1e14) || (-1e14 < r && r < -1e12)) return RString("Geometry");
  if (r > 5e14)
  {
    // A band of 1e15 around each special level; the quotient is tested before it becomes
    // an integer, so that no resolution is too large for the conversion.
    double k = (r + 5e14) / 1e15;
    if (k < SpecialCount + 1) return RString(SpecialNames[int32_t(k) - 1]);
    return Formatted("%g Spec", r);
  }
  if (999 < r && r < 1001) return RString("View - Gunner");
  if (1099 < r && r < 1101) return RString("View - Pilot");
  if (1199 < r && r < 1201) return RString("View - Cargo");
  if (10000 <= r && r < 20000) return Formatted("%s %.3f", r - 10000, ShadowVolume);
  if (20000 <= r && r < 30000) return Formatted("%s %.3f", r - 20000, Edit);
  // "%7.3f" of the largest float takes 46 characters: the buffer holds every one.
  return Formatted("%7.3f", r);
}
