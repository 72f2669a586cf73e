// Runs arbitrary text as a script in a state with every table registered, inside a
// host's scope: nothing may crash, loop without end or grow without bound. A statement
// budget, spent through the debugger's abort, bounds the run as the run window's Cancel
// does, so that every loop kind is known to end on it. Every input runs twice, with code
// values in their compiled form and with the one-pass reader alone: the two runs must
// show the same (script/tests/differentialRun.hpp), or the target stops.
#include "fuzz/paramFuzzSupport.hpp"
#include "script/tests/differentialRun.hpp"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// The tables a script can reach besides the engine's own.
void RegisterTables(GameState &)
{
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static SilentAppFrame silent;
  std::string text(reinterpret_cast<const char *>(data), size);
  // The text ends at its first zero, as a script text does.
  text.resize(std::strlen(text.c_str()));
  Differential::RunOptions options;
  options.budget = 5000;
  options.setup = RegisterTables;
  std::string compiled = Differential::Transcript(text, true, options);
  std::string reader = Differential::Transcript(text, false, options);
  // Every context the run began has ended again.
  if (compiled.find("end depth 0\n") == std::string::npos) __builtin_trap();
  if (compiled != reader)
  {
    std::fprintf(stderr, "compiled run:\n%s\nreader run:\n%s\n", compiled.c_str(), reader.c_str());
    __builtin_trap();
  }
  return 0;
}
