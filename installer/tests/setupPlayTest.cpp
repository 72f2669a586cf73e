// Installations played on generated machines with generated scripts and runs: a failed or
// cancelled run leaves the machine as it was, and the uninstall of the last installation
// leaves nothing of the game and every value another program had.
#include "installer/tests/support/setupPlay.hpp"

#include "base/tests/support/recordingAppFrame.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
// A fixed sequence of choices from a seed (splitmix64), the same on every machine.
class SeededPick
{
public:
  explicit SeededPick(uint64_t seed) : _state(seed) {}
  uint32_t operator()(uint32_t n)
  {
    uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return uint32_t((z ^ (z >> 31)) % n);
  }

private:
  uint64_t _state;
};
} // namespace

TEST(SetupPlayTest, InstallationsUpdatesFailuresAndTheUninstallLeaveTheMachineAsItWas)
{
  RecordingAppFrame reports;
  // A bounded number of cases here; the fuzz target setupPlayFuzz plays as many as it is
  // given time for.
  for (uint64_t seed = 1; seed <= 60; ++seed)
  {
    SeededPick pick(seed);
    const std::string broken = PlaySetupCase([&](uint32_t n) { return pick(n); });
    ASSERT_TRUE(broken.empty()) << "case " << seed << ":\n" << broken;
  }
}
