// Reads arbitrary bytes as a macro file. A load either fails and leaves the events as they
// were, or succeeds; what loaded must write back as a macro that loads to the same text.
#include "fuzz/paramFuzzSupport.hpp"
#include "shell/app/macroFile.hpp"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static SilentAppFrame silent;
  std::vector<MacroEvent> events(1);
  events[0].message = 0x1234;
  if (!MacroFromText(reinterpret_cast<const char *>(data), size, events))
  {
    if (events.size() != 1 || events[0].message != 0x1234) std::abort();
    return 0;
  }
  std::string text = MacroToText(events);
  std::vector<MacroEvent> again;
  if (!MacroFromText(text.data(), text.size(), again) || again.size() != events.size() || MacroToText(again) != text)
    std::abort();
  return 0;
}
