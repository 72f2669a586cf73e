#pragma once

// The bytes the link and the viewer exchange through shared memory: the update section
// (header, the model as an "MLOD" level stack in the viewer form, the update text), the
// environment and animation-controller records and the named-data record. Writers fill
// memory the caller maps; readers take bytes from another process and check every size.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class LODObject;

namespace Viewer
{
// The update section starts at 1 MiB and doubles while model and text do not fit into its
// size less 20 bytes; the model stream starts after a 16-byte header.
constexpr uint32_t SectionFirstSize = 0x100000;
constexpr uint32_t SectionReserve = 20;
constexpr uint32_t SectionHeaderSize = 16;

// Writes the level stack (viewer form) from offset 16 with room for size - 20 bytes, its
// length at 12 and the text (empty for null) with its zero after it. False when model and
// text did not fit; modelBytes is then meaningless.
bool WriteModel(uint8_t *section, uint32_t size, const LODObject &model, const char *text, uint32_t &modelBytes);
// The header fields at 0, 4 and 8: the notifier window (32 bits, as windows cross between
// processes), the LOD bias and the time of the shown phase.
void WriteHeader(uint8_t *section, uint32_t notifier, float lodBias, float phaseTime);

// Gives the memory of a section of size bytes, made afresh for each size (the old one may
// go), or null when it cannot be made.
using SectionMapper = uint8_t *(*)(uint32_t size, void *context);
// Writes into a section of size bytes, doubling it (through map) until model and text fit.
// Returns the size written into, 0 when a section could not be made or the size would pass
// 2 GiB.
uint32_t WriteGrowing(uint32_t size, SectionMapper map, void *context, const LODObject &model, const char *text,
                      uint32_t &modelBytes);

// The update section as the viewer reads it.
struct SectionContent
{
  uint32_t notifier = 0;
  float lodBias = 0;
  float phaseTime = 0;
  const uint8_t *model = nullptr;
  uint32_t modelBytes = 0;
  std::string text;
};
// False when the stated model length passes the section; a text without its zero ends at
// the section's end.
bool ReadSection(const uint8_t *section, size_t size, SectionContent &out);

// The environment: overcast, fog, a third value (negative = off), the time of day in
// seconds, ambient and diffuse colours.
struct EnvironmentValues
{
  float overcast = 0;
  float fog = 0;
  float third = 1.0f;
  int32_t timeOfDay = 0;
  float ambient[3] = {0, 0, 0};
  float diffuse[3] = {0, 0, 0};
};
constexpr size_t EnvironmentRecordSize = 48;
// Item indices of a single environment change: the record's dword positions.
enum EnvironmentItem : int32_t
{
  ItemOvercast = 2,
  ItemFog = 3,
  ItemThird = 4,
  ItemTimeChange = 5,
};
void PackEnvironment(uint8_t *record, uint32_t event, uint32_t direction, const EnvironmentValues &values);
EnvironmentValues UnpackEnvironment(const uint8_t *record);
uint32_t EnvironmentDirection(const uint8_t *record);

// The animation-controller record: +0 event, +4 0, +8 value, +12 and +16 the results, +20
// the controller name with its zero.
size_t ControllerRecordSize(const char *name);
void PackController(uint8_t *record, uint32_t event, const char *name, float value);
void ReadControllerResults(const uint8_t *record, float &first, float &second);
// The viewer's side: false when the name has no zero inside the record.
bool ReadController(const uint8_t *record, size_t size, std::string &name, float &value);
void WriteControllerResults(uint8_t *record, float first, float second);

// The named-data record: +0 notifier, +4 length, +8 data offset (0), +12 length, +16 the
// data, then the name with its zero; the section is 21 bytes longer than name and data.
size_t NamedDataSize(const char *name, uint32_t length);
void PackNamedData(uint8_t *record, uint32_t notifier, const void *data, uint32_t length, const char *name);
struct NamedData
{
  uint32_t notifier = 0;
  std::string name;
  std::vector<uint8_t> data;
};
// False when offset and lengths pass the record or the name has no zero inside it.
bool ReadNamedData(const uint8_t *record, size_t size, NamedData &out);
} // namespace Viewer
