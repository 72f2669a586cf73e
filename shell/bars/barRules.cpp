// The side bars' rules that need no window.
#include "shell/bars/barRules.hpp"

#include "base/Strings/asciiCase.hpp"
#include "base/Strings/leadingDecimal.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// The length is tested first, so that the copy of n characters never reads past the end of a
// shorter text.
bool StartsWithNoCase(const char *text, const char *prefix)
{
  size_t n = std::strlen(prefix);
  return std::strlen(text) >= n && CompareNoCaseAscii(std::string(text, n).c_str(), prefix) == 0;
}
} // namespace

// Adding 8 before the whole division moves the halves up: 23 gives 31 / 16 * 16 = 16, and 24 gives
// 32 / 16 * 16 = 32.
int32_t SnapBarLength(int32_t length) { return (length + 8) / 16 * 16; }

std::string SelectionListText(const char *name, const char *prefix)
{
  const char *slash = std::strrchr(name, '\\');
  if (!slash || !StartsWithNoCase(name, prefix)) return name;
  // With the prefix "proxy", the name "proxy:\data\box.1" becomes "proxy:...\box.1".
  return std::string(prefix) + ":...\\" + (slash + 1);
}

bool IsProxySelection(int32_t faces, int32_t points, const char *name, const char *prefix)
{
  return faces == 1 && points == 3 && StartsWithNoCase(name, prefix);
}

// With the prefix "proxy:", "proxy:tree.12" gives "tree" and 12. Only the first full stop counts:
// "proxy:a.b.3" gives "a" and 0, because "b.3" does not start with a digit. A name without the
// prefix is split from its start.
void SplitProxyName(const char *name, const char *prefix, int32_t size, std::string &proxy, int32_t &number)
{
  const char *rest = StartsWithNoCase(name, prefix) ? name + std::strlen(prefix) : name;
  const char *stop = std::strchr(rest, '.');
  size_t length = stop ? size_t(stop - rest) : std::strlen(rest);
  // A size of 0 or less gives an empty name, not a negative length.
  proxy.assign(rest, std::min(length, size_t(std::max(size - 1, 0))));
  number = stop ? int32_t(std::strtol(stop + 1, nullptr, 10)) : 0;
}

int32_t ProxyNumberFromText(const char *text)
{
  int64_t number = 0;
  // The cap is applied after each digit, so the 64-bit product cannot overflow however long the
  // text is. A null text gives 0.
  for (const char *at = text; at && *at >= '0' && *at <= '9'; ++at)
    number = std::min<int64_t>(number * 10 + (*at - '0'), INT32_MAX);
  return int32_t(number);
}

int32_t PreviousFramePhase(int32_t focused, int32_t offset, int32_t count)
{
  if (offset == 0 || count <= 0) return -1;
  // The remainder keeps the sign of the sum, hence the correction below: phase 1 with offset -2 of
  // 5 gives -1, then 4; phase 4 with offset 2 gives 1.
  int32_t phase = (focused + offset) % count;
  return phase < 0 ? phase + count : phase;
}

std::vector<float> TimeRangeWeights(const std::vector<float> &times, int32_t focused, float range, bool loop,
                                    bool interpolate)
{
  std::vector<float> weights(times.size(), 0.0f);
  // A focused index outside the list gives all zeros, one for each time.
  if (focused < 0 || size_t(focused) >= times.size()) return weights;
  float t = times[size_t(focused)];
  float lowest = 0, highest = 0;
  // The first time of 0 or more seeds both ends, so the starting zeros never count as times.
  bool any = false;
  for (float h : times)
    if (h >= 0)
    {
      lowest = any ? std::min(lowest, h) : h;
      highest = any ? std::max(highest, h) : h;
      any = true;
    }
  float span = highest - lowest;
  // Within the range the weight falls from 1 at the centre to 0 at the edge; a range of
  // 0 holds only its centre.
  auto weightAt = [range](float d, float &w) {
    if (!(d <= range)) return false;
    w = range > 0 ? 1 - d / range : 1.0f;
    return true;
  };
  for (size_t i = 0; i < times.size(); ++i)
  {
    float h = times[i];
    if (h < 0) continue;
    float w = 0;
    // With Loop the distance is tried again from the focused time moved one span either way. For
    // times 0, 0.25, 0.5 and 0.75, the first focused and a range of 0.25, the last is 0.75 away,
    // but 0 away from 0 + 0.75, so it gets 1.
    if (!weightAt(std::fabs(h - t), w) && loop)
      if (!weightAt(std::fabs(h - (t + span)), w)) weightAt(std::fabs(h - (t - span)), w);
    // A phase exactly at the edge of the range has weight 0 and stays 0 here.
    if (!interpolate && w != 0) w = 1;
    weights[i] = w;
  }
  return weights;
}

LodChoice ChooseLodEntry(float resolution, const std::vector<float> &entryValues)
{
  LodChoice choice;
  auto entryOf = [&entryValues](float value) {
    for (size_t i = 0; i < entryValues.size(); ++i)
      if (std::bit_cast<uint32_t>(entryValues[i]) == std::bit_cast<uint32_t>(value)) return int32_t(i);
    return int32_t(-1);
  };
  // 10050 selects the entry of 10000 with 50 in the number field. When the list lacks that entry,
  // the first one is taken.
  if (resolution >= 10000 && resolution < 20000)
    return {std::max(entryOf(10000.0f), 0), true, resolution - 10000};
  if (resolution >= 20000 && resolution < 30000)
    return {std::max(entryOf(20000.0f), 0), true, resolution - 20000};
  int32_t entry = entryOf(resolution);
  if (entry >= 0) return {entry, false, 0};
  return {0, true, resolution};
}

bool LodEntryTakesNumber(int32_t entry, float entryValue)
{
  return entry == 0 || entryValue == 10000.0f || entryValue == 20000.0f;
}

// Turns the dialog's choice back into a resolution, the reverse of ChooseLodEntry: the entry of
// 10000 with 50 gives 10050. An entry that takes no number ignores it.
float LodEntryResolution(int32_t entry, float entryValue, float number)
{
  if (entry == 0) return number;
  if (entryValue == 10000.0f || entryValue == 20000.0f) return entryValue + number;
  return entryValue;
}

bool ParseBarNumber(const char *text, float &value)
{
  const char *end = text;
  double parsed = LeadingDecimal(text, &end);
  // An end that has not moved means no number was read; value then keeps what the caller had in
  // it.
  if (end == text) return false;
  value = float(parsed);
  return true;
}

bool ParsePinText(const char *text, float &value, bool &relative)
{
  if (!ParseBarNumber(text, value)) return false;
  relative = std::strchr(text, '*') != nullptr;
  return true;
}

Measure MeasureFromPin(const float point[3], const float pin[3])
{
  Measure measure;
  float v[3] = {point[0] - pin[0], point[1] - pin[1], point[2] - pin[2]};
  measure.distance = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // At distance 0 the direction stays zero, which avoids the division, and both angles come out as
  // 0.
  if (measure.distance > 0)
    for (int i = 0; i < 3; ++i) measure.direction[i] = v[i] / measure.distance;
  const float *u = measure.direction;
  const float degrees = 180.0f / 3.1415927f;
  measure.azimuth = std::atan2(u[2], u[0]) * degrees;
  // The y axis is the height: a point at (1, 1, 0) from the pin has azimuth 0 and zenith 45.
  measure.zenith = std::atan2(u[1], std::sqrt(u[0] * u[0] + u[2] * u[2])) * degrees;
  return measure;
}

int32_t StepSegments(int32_t current, int32_t delta)
{
  // The step is subtracted, so a delta of -1 takes 5 to 6. The 64-bit difference cannot overflow
  // before it is clamped.
  int64_t n = int64_t(current) - delta;
  return int32_t(std::clamp<int64_t>(n, MinSegments, MaxSegments));
}

int32_t SegmentsFromText(const char *text)
{
  // Only the arrows keep to 1 to 99: a typed count is taken as it stands, 0 included (an
  // extrusion of 0 segments only clears the selection). A count past what an extrusion
  // takes would make a step that no replay reads back, so it stops there.
  int64_t n = 0;
  // Reading stops once the count passes the maximum, so a long text cannot overflow: "5000"
  // reaches 5000 and is returned as 1000, and "12abc" gives 12.
  for (const char *c = text; *c >= '0' && *c <= '9' && n <= MaxTypedSegments; ++c) n = n * 10 + (*c - '0');
  return int32_t(std::min<int64_t>(n, MaxTypedSegments));
}
