#pragma once
// The rules of the side bars that need no window: the 16-pixel snapping of floating
// bars, the texts and names of named selections and proxies, the animation bar's
// previous frame and Time Range weights, the resolution of a new level and the choice of
// the level dialog, the typed pin coordinates, the measured values and the extrude
// segments.

#include <cstdint>
#include <string>
#include <vector>

// A floating bar's length while the user sizes it: the nearest multiple of 16 (halves up).
int32_t SnapBarLength(int32_t length);

// The list text of a named selection: a name that begins with the proxy prefix (case
// ignored) and holds a backslash is shown as "%s:...\%s" with the prefix and the part
// after its last backslash; any other name as it is.
std::string SelectionListText(const char *name, const char *prefix);
// A proxy selection: one face, three points of non-zero weight, a name beginning with the
// prefix (case ignored).
bool IsProxySelection(int32_t faces, int32_t points, const char *name, const char *prefix);
// The proxy name of a proxy selection's name: the text after the prefix up to the first
// full stop, at most size - 1 characters, and the whole number after that stop (0 when
// there is none).
void SplitProxyName(const char *name, const char *prefix, int32_t size, std::string &proxy, int32_t &number);
// The number typed into the proxy dialog: its leading decimal digits (no sign, no blanks
// before them; 0 when it starts with anything else). A number too large for 32 bits stays
// at the largest one.
int32_t ProxyNumberFromText(const char *text);
// The selection name of a proxy (ProxyName) and the name of a new selection
// (NewSelectionName): document/handlers/namedSelCommands.hpp.

// The phase the animation bar's previous frame shows: focused + offset brought into
// [0, count) (-1 for an offset of 0 or no phase).
int32_t PreviousFramePhase(int32_t focused, int32_t offset, int32_t count);
// The lock weights of Time Range around the focused phase: for each phase with a time of
// 0 or more, 1 - d / range within the range of the focused phase's time (d its distance),
// with Loop also measured one span (the phases' max - min time) before and after; without
// Interpolate every non-zero weight is 1. Phases timed below 0 get 0. A range of 0 gives
// 1 at distance 0 and 0 elsewhere.
std::vector<float> TimeRangeWeights(const std::vector<float> &times, int32_t focused, float range, bool loop,
                                    bool interpolate);

// The resolution of a new level: NewLodResolution, document/handlers/lodCommands.hpp.
// The level dialog's entries, sorted: each entry's value (the first, "<resolution>",
// holds a marker no resolution has). The choice it starts with for a resolution: the
// entry, whether the number field is enabled, and the number in it.
struct LodChoice
{
  int32_t entry = 0;
  bool numberEnabled = false;
  float number = 0;
};
LodChoice ChooseLodEntry(float resolution, const std::vector<float> &entryValues);
// Whether the number field is enabled while the entry is selected.
bool LodEntryTakesNumber(int32_t entry, float entryValue);
// The resolution the dialog answers for the entry and the number typed.
float LodEntryResolution(int32_t entry, float entryValue, float number);

// A coordinate typed into the coordinates bar: the number at its start (read as "%f"
// reads) and whether the text holds "*" (the pin moves by the number). False when the
// text does not begin with a number.
bool ParsePinText(const char *text, float &value, bool &relative);
// A number typed into a bar's field, as "%f" reads it: false when the text does not begin
// with one.
bool ParseBarNumber(const char *text, float &value);

// What the measuring bar shows from the pin to a point.
struct Measure
{
  float distance = 0;
  float direction[3] = {0, 0, 0};  // the unit vector; zero for a zero distance
  float azimuth = 0;               // atan2(u.z, u.x) in degrees
  float zenith = 0;                // atan2(u.y, |(u.x, u.z)|) in degrees
};
Measure MeasureFromPin(const float point[3], const float pin[3]);

// Extrude segments: the up-down control's step applied (the up arrow adds one), kept
// within 1 to 99; the text of the field read as an unsigned whole number, 0 when it holds
// none, and at most MaxTypedSegments.
constexpr int32_t MinSegments = 1;
constexpr int32_t MaxSegments = 99;
// The most segments an extrusion takes, and so the most its recorded step reads back.
constexpr int32_t MaxTypedSegments = 1000;
int32_t StepSegments(int32_t current, int32_t delta);
int32_t SegmentsFromText(const char *text);
