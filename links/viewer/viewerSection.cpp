/*
 * Writes and reads records in shared memory at fixed byte offsets, with all numbers going through
 * four small load and store helpers. WriteGrowing repeats WriteModel on ever larger sections until
 * the model and its text fit; WriteHeader fills the first twelve bytes separately, so the two may
 * run in either order. Readers that are given a size check it before following any length found in
 * the bytes. The others take no size, so their caller must provide a whole record.
 */
#include "links/viewer/viewerSection.hpp"

#include "model/binaryStream.hpp"
#include "model/lodObject.hpp"

#include <cstring>
#include <ostream>
#include <streambuf>

namespace Viewer
{
namespace
{
// An output buffer over fixed memory: writing past its end fails the stream.
class FixedWriteBuffer : public std::streambuf
{
public:
  FixedWriteBuffer(char *data, size_t size) { setp(data, data + size); }
  // Counts the bytes accepted so far, which is the model's length once the stream has succeeded.
  size_t Used() const { return size_t(pptr() - pbase()); }

protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
};

uint32_t U32At(const uint8_t *p) { return ModelIo::LoadU32(reinterpret_cast<const char *>(p)); }
float F32At(const uint8_t *p) { return ModelIo::LoadF32(reinterpret_cast<const char *>(p)); }
void PutU32(uint8_t *p, uint32_t v) { ModelIo::StoreU32(reinterpret_cast<char *>(p), v); }
void PutF32(uint8_t *p, float v) { ModelIo::StoreF32(reinterpret_cast<char *>(p), v); }
} // namespace

bool WriteModel(uint8_t *section, uint32_t size, const LODObject &model, const char *text, uint32_t &modelBytes)
{
  modelBytes = 0;
  // Needed before the subtraction, which would wrap round to a huge room for a smaller size.
  if (size < SectionReserve) return false;
  const size_t room = size - SectionReserve;
  FixedWriteBuffer buffer(reinterpret_cast<char *>(section) + SectionHeaderSize, room);
  std::ostream out(&buffer);
  // The stream is tested as well as the result, since a full buffer shows up as a failed stream.
  if (LODObject::SaveData(out, true, model, true) != 0 || !out) return false;
  size_t n = buffer.Used();
  const char *body = text ? text : "";
  size_t length = std::strlen(body);
  // The buffer never takes more than room, so the subtraction cannot wrap. With 6 bytes left, a
  // text of 5 characters and its zero just fits; one of 6 does not.
  if (room - n < length + 1) return false;
  modelBytes = uint32_t(n);
  PutU32(section + 12, modelBytes);
  std::memcpy(section + SectionHeaderSize + n, body, length + 1);
  return true;
}

void WriteHeader(uint8_t *section, uint32_t notifier, float lodBias, float phaseTime)
{
  PutU32(section, notifier);
  PutF32(section + 4, lodBias);
  PutF32(section + 8, phaseTime);
}

uint32_t WriteGrowing(uint32_t size, SectionMapper map, void *context, const LODObject &model, const char *text,
                      uint32_t &modelBytes)
{
  for (;;)
  {
    uint8_t *memory = map(size, context);
    if (!memory) return 0;
    // Each round writes the model from its start, because a newly mapped section need not hold
    // anything of the previous one.
    if (WriteModel(memory, size, model, text, modelBytes)) return size;
    // Keeps the doubling inside 32 bits: 0x40000000 may still become 0x80000000, the last size
    // tried, and the next doubling would wrap to 0.
    if (size > 0x40000000u) return 0;
    size *= 2;
  }
}

bool ReadSection(const uint8_t *section, size_t size, SectionContent &out)
{
  if (size < SectionHeaderSize) return false;
  out.notifier = U32At(section);
  out.lodBias = F32At(section + 4);
  out.phaseTime = F32At(section + 8);
  out.modelBytes = U32At(section + 12);
  // Compared by subtraction, as adding the header size to a stated length near the 32-bit limit
  // could wrap.
  if (out.modelBytes > size - SectionHeaderSize) return false;
  // Points into the section and is valid only while that stays mapped; the text below is copied.
  out.model = section + SectionHeaderSize;
  const char *text = reinterpret_cast<const char *>(out.model + out.modelBytes);
  size_t left = size - SectionHeaderSize - out.modelBytes;
  out.text.assign(text, strnlen(text, left));
  return true;
}

void PackEnvironment(uint8_t *record, uint32_t event, uint32_t direction, const EnvironmentValues &values)
{
  PutU32(record, event);
  PutU32(record + 4, direction);
  PutF32(record + 8, values.overcast);
  PutF32(record + 12, values.fog);
  PutF32(record + 16, values.third);
  // The cast keeps the bits, so a negative time comes back unchanged from UnpackEnvironment.
  PutU32(record + 20, uint32_t(values.timeOfDay));
  for (int i = 0; i < 3; ++i)
  {
    // Ambient fills bytes 24 to 35 and diffuse 36 to 47, which ends the 48-byte record.
    PutF32(record + 24 + 4 * i, values.ambient[i]);
    PutF32(record + 36 + 4 * i, values.diffuse[i]);
  }
}

EnvironmentValues UnpackEnvironment(const uint8_t *record)
{
  EnvironmentValues values;
  values.overcast = F32At(record + 8);
  values.fog = F32At(record + 12);
  values.third = F32At(record + 16);
  values.timeOfDay = int32_t(U32At(record + 20));
  for (int i = 0; i < 3; ++i)
  {
    values.ambient[i] = F32At(record + 24 + 4 * i);
    values.diffuse[i] = F32At(record + 36 + 4 * i);
  }
  return values;
}

uint32_t EnvironmentDirection(const uint8_t *record) { return U32At(record + 4); }

// Twenty bytes of fields, the name's zero and three to spare: "door" gives 28, of which
// PackController writes 25.
size_t ControllerRecordSize(const char *name) { return std::strlen(name) + 24; }

void PackController(uint8_t *record, uint32_t event, const char *name, float value)
{
  PutU32(record, event);
  PutU32(record + 4, 0);
  PutF32(record + 8, value);
  // The result fields start at zero, so a sender reads zeros until WriteControllerResults has
  // filled them.
  PutF32(record + 12, 0);
  PutF32(record + 16, 0);
  std::memcpy(record + 20, name, std::strlen(name) + 1);
}

void ReadControllerResults(const uint8_t *record, float &first, float &second)
{
  first = F32At(record + 12);
  second = F32At(record + 16);
}

bool ReadController(const uint8_t *record, size_t size, std::string &name, float &value)
{
  // The least record is 20 bytes of fields and the zero of an empty name.
  if (size < 21) return false;
  const char *text = reinterpret_cast<const char *>(record + 20);
  size_t length = strnlen(text, size - 20);
  // Reaching the limit means no zero was found. Neither output has been touched by then.
  if (length == size - 20) return false;
  name.assign(text, length);
  value = F32At(record + 8);
  return true;
}

void WriteControllerResults(uint8_t *record, float first, float second)
{
  PutF32(record + 12, first);
  PutF32(record + 16, second);
}

// Sixteen bytes of fields, the name's zero and four to spare: "ab" with 10 bytes of data gives 33,
// of which 29 are written.
size_t NamedDataSize(const char *name, uint32_t length) { return std::strlen(name) + length + 21; }

void PackNamedData(uint8_t *record, uint32_t notifier, const void *data, uint32_t length, const char *name)
{
  PutU32(record, notifier);
  PutU32(record + 4, length);
  PutU32(record + 8, 0);
  PutU32(record + 12, length);
  // Empty data may come with a null pointer, which memcpy must not be given even for no bytes.
  if (length) std::memcpy(record + 16, data, length);
  std::memcpy(record + 16 + length, name, std::strlen(name) + 1);
}

bool ReadNamedData(const uint8_t *record, size_t size, NamedData &out)
{
  if (size < 17) return false;
  const uint64_t body = size - 16;
  const uint32_t length = U32At(record + 4), offset = U32At(record + 8), dataLength = U32At(record + 12);
  // The sum is made in 64 bits so that a huge offset cannot wrap to a small one. The length must
  // stay below the body, leaving at least one byte for the name's zero.
  if (uint64_t(offset) + dataLength > body || length >= body) return false;
  const char *name = reinterpret_cast<const char *>(record + 16 + length);
  size_t nameLength = strnlen(name, size_t(body - length));
  if (nameLength == body - length) return false;
  out.notifier = U32At(record);
  // The data is found by its own offset and length, the name by the first length; each was checked
  // separately, and the output is filled only after all checks.
  out.data.assign(record + 16 + offset, record + 16 + offset + dataLength);
  out.name.assign(name, nameLength);
  return true;
}
} // namespace Viewer
