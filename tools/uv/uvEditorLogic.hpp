// The UV editor window's logic that needs no window: the texture and material filter list,
// which faces it loads, the title, the background's lightness table and the stored form of
// its short-cut keys.
#pragma once

#include "base/Strings/rString.hpp"
#include "tools/uv/uvRecord.hpp"

#include <cstdint>
#include <string>
#include <vector>

class ObjectData;

// An entry of the filter menus, offered as command UVFilterFirstCommand + its index.
struct UVFilterEntry
{
  enum Kind : int32_t
  {
    FaceTexture = 0,
    FaceMaterial = 1,
    MaterialTexture = 2,
    Background = 3
  };
  int32_t kind = 0;
  RString name;
};
constexpr int32_t UVFilterFirstCommand = 20000;

// The faces' main textures (not procedural, '#'), each as kinds 0 and 3; their materials as
// kind 1; the textures the material files (textureRoot + name) name, as kinds 2 and 3. Names
// are taken once each without case, in that order.
std::vector<UVFilterEntry> BuildUVFilterList(const ObjectData &level, const char *textureRoot);

// The material entries of the list whose file names the texture (compared without case).
std::vector<RString> MaterialsReferencing(const std::vector<UVFilterEntry> &entries, const char *texture,
                                          const char *textureRoot);

// Applies the choice of entry i to the filter: kinds 0 and 1 set (Ctrl: add) its name, kind
// 2 sets (Ctrl: adds) every material that names the texture, kind 3 leaves the filter. True
// when the entry's texture becomes the background (kinds 0, 2, 3).
bool ChooseUVFilterEntry(const std::vector<UVFilterEntry> &entries, int32_t index, bool ctrl,
                         std::vector<RString> &filter, const char *textureRoot);

// Whether a face shows under the filter: every face with no filter; else when a filter name
// equals its texture or material (without case), or is empty while the face is selected.
bool FacePassesUVFilter(const ObjectData &level, int32_t face, const std::vector<RString> &filter);

// The records of the level's shown faces that pass the filter, in face order, with their UVs
// in the active set and mask 0; faces whose UVs are all zero are left out. The colour is the
// group's colour from groupColours (16 entries; null gives 0), 0 for group 0.
UVRecords LoadUVRecords(const ObjectData &level, const std::vector<RString> &filter, const uint32_t *groupColours);

// The name Paste and Selection to UV give the faces: the first filter name when there is one
// and it is not empty, else none; a material when its extension is ".qvmat" (without case).
void UVPasteName(const std::vector<RString> &filter, RString &name, bool &isMaterial);

// The part of a name after its last backslash.
std::string UVFileNamePart(const char *name);
// The filter names' file-name parts joined by "+", then " - " and the caption; the caption
// alone without a filter.
std::string UVEditorTitle(const std::string &caption, const std::vector<RString> &filter);

// The window's rectangle from the stored "UVEditor" placement (right defaults to 0, bottom
// to -1): an empty stored rectangle gives one from the stored left and top to (500, 500),
// 500 x 500 when that is not positive, centred on the screen; otherwise the stored one.
struct UVWindowRect
{
  int32_t left, top, right, bottom;
  bool operator==(const UVWindowRect &) const = default;
};
UVWindowRect UVEditorPlacement(const UVWindowRect &stored, int32_t screenW, int32_t screenH);
// The rectangle stored when the window closes, in the screen coordinates it is made at: its
// window rectangle, or while it is minimized or maximized its normal position, which is in
// workspace coordinates (from the work area's corner, workX and workY from the screen's).
UVWindowRect UVStoredPlacement(bool minimizedOrMaximized, const UVWindowRect &window, const UVWindowRect &normal,
                               int32_t workX, int32_t workY);

// The background's byte map for brightness and contrast (0..100): with b = brightness / 100
// and k = (contrast / 50)^4, t = 2b p / 255 below b = 0.5, else 1 - 2(1 - b)(1 - p / 255);
// q = k (t - 0.5) + 0.5 clamped to 0..1; the byte is q x 255 rounded, halves to even.
void UVLightnessTable(int32_t brightness, int32_t contrast, uint8_t table[256]);

// Every byte of the picture rows through UVLightnessTable; nothing when both are 50.
void ApplyUVLightness(uint8_t *bytes, size_t count, int32_t brightness, int32_t contrast);

// The background texture as the view takes it: the picture read by the raster library, its
// pixel rows through the lightness map, converted to a device-independent bitmap reduced by
// the smallest whole factor that fits 4096 x 4096 (blended over a checkerboard when the
// alpha checker is on and the picture has alpha). One malloc block (release with free), or
// null when the file cannot be read or converted (the window then shows string 464).
uint8_t *LoadUVBackground(const char *path, int32_t brightness, int32_t contrast, bool alphaChecker);

// A short-cut key as the system's accelerator entry stores it: 6 bytes, the flags byte,
// a zero byte, the key and the command (16 bits each, little-endian).
struct UVAccelEntry
{
  uint8_t flags = 0;
  uint16_t key = 0;
  uint16_t command = 0;
  bool operator==(const UVAccelEntry &) const = default;
};
// The stored "Hotkeys" value: size / 6 entries of 6 bytes; false (with out empty) for a
// value shorter than one entry, which leaves the default table in place.
bool ReadUVHotkeys(const uint8_t *bytes, size_t size, std::vector<UVAccelEntry> &out);
std::vector<uint8_t> WriteUVHotkeys(const std::vector<UVAccelEntry> &entries);
