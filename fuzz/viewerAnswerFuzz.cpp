// Feeds arbitrary bytes to what the editor takes from the viewer: a run of answers (random
// ids and parameters) against an armed answer slot, where only the awaited answer may be
// taken and the first one stays; then the rest as the records the viewer writes back
// (environment, animation controller, named data, update section), whose floats may be
// NaN or huge: every reader stays inside the bytes and every shown value is bounded.
#include "links/viewer/viewerAnswer.hpp"
#include "links/viewer/viewerConfig.hpp"
#include "links/viewer/viewerEnvironment.hpp"
#include "links/viewer/viewerSection.hpp"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
uint32_t Take32(const uint8_t *&data, size_t &size)
{
  uint32_t v = 0;
  size_t n = size < 4 ? size : 4;
  std::memcpy(&v, data, n);
  data += n;
  size -= n;
  return v;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  using namespace Viewer;
  // Answers: the first word is the awaited id (folded into the message range), then up to
  // 16 answers of id, wParam, lParam.
  AnswerSlot slot;
  uint32_t expected = AppBase + (Take32(data, size) & 0x3FFF);
  slot.Arm(expected);
  bool taken = false;
  Answer first;
  uint32_t count = size ? (data[0] & 15) : 0;
  if (size)
  {
    ++data;
    --size;
  }
  for (uint32_t i = 0; i < count && size >= 12; ++i)
  {
    Answer answer;
    answer.message = AppBase + (Take32(data, size) & 0x3FFF);
    answer.wParam = Take32(data, size);
    answer.lParam = Take32(data, size);
    bool kept = slot.Deliver(answer);
    if (kept != (!taken && answer.message == expected)) std::abort();
    if (kept)
    {
      taken = true;
      first = answer;
    }
  }
  Answer out;
  int32_t result = slot.Wait(0, &out);
  if ((result == 0) != taken) std::abort();
  if (taken && (out.message != expected || out.wParam != first.wParam || out.lParam != first.lParam)) std::abort();

  // Records.
  std::vector<uint8_t> record(data, data + size);
  if (record.size() >= EnvironmentRecordSize)
  {
    EnvironmentValues values = UnpackEnvironment(record.data());
    EnvironmentDisplay shown = DisplayOf(values);
    if (shown.colourText.size() > 64) std::abort();
    (void)TimeScrollChange(record[0] & 7, int32_t(values.timeOfDay), values.timeOfDay);
    uint8_t preset[PresetSize];
    PackPreset(preset, values);
    EnvironmentValues back = UnpackPreset(preset);
    if (std::memcmp(&back.overcast, &values.overcast, 4) != 0 || back.timeOfDay != values.timeOfDay) std::abort();
  }
  if (record.size() >= 20)
  {
    float a = 0, b = 0;
    ReadControllerResults(record.data(), a, b);
  }
  std::string name;
  float value = 0;
  if (ReadController(record.data(), record.size(), name, value) && name.size() + 21 > record.size()) std::abort();
  NamedData named;
  if (ReadNamedData(record.data(), record.size(), named) &&
      (named.data.size() + 16 > record.size() || named.name.size() + 17 > record.size()))
    std::abort();
  SectionContent section;
  if (ReadSection(record.data(), record.size(), section) &&
      16 + uint64_t(section.modelBytes) + section.text.size() > record.size())
    std::abort();
  return 0;
}
