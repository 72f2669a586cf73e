// Start-up steps 1 to 4, the first of all: the performance log. Included by the
// program's globals unit only (see base/Common/startupStep.hpp).
#include "base/Common/startupStep.hpp"
#include "base/Debugging/perfLog.hpp"
#include "platform/perfCounters.hpp"

// 1: the process-memory query, bound once per run; without it the memory figures are 0.
static StartupStep GStartupStep1(1, [] { Platform::BindProcessMemoryQuery(); });
// 2: the events log (no count lines in its ranked lists); its file is closed at exit.
PerfLog GPerfEvents(false);
static StartupStep GStartupStep2(2);
// 3: the timing log (ranked lists with count lines).
PerfLog GPerfTiming(true);
static StartupStep GStartupStep3(3);
// 4: the timer scale, the counter's frequency / 100000 / 16, stored by its first reading.
static StartupStep GStartupStep4(4, [] { PerfTimerScale(); });
