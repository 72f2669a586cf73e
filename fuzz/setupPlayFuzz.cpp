// Plays installations whose every choice the input makes (the machine, each version's
// install script and folder, how each run goes wrong, the order of the uninstalls): a
// failed or cancelled run must leave the machine as it was, and the uninstall of the last
// installation must leave nothing of the game and every value another program had. A
// broken rule prints the case and aborts.
#include "fuzz/paramFuzzSupport.hpp"
#include "installer/tests/support/setupPlay.hpp"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static SilentAppFrame silent;
  size_t at = 0;
  // Each choice takes one byte; once they are used up every choice is the first.
  const std::string broken = PlaySetupCase([&](uint32_t n) { return at < size ? uint32_t(data[at++]) % n : 0u; });
  if (!broken.empty())
  {
    fprintf(stderr, "%s", broken.c_str());
    std::abort();
  }
  return 0;
}
