/*
 * Counts the warning beeps in one atomic counter and plays no sound.
 */
#include "platform/beep.hpp"

#include <atomic>

namespace
{
std::atomic<int32_t> gBeeps{0};
}

void Platform::WarningBeep() { gBeeps.fetch_add(1, std::memory_order_relaxed); }

int32_t Platform::WarningBeepCount() { return gBeeps.load(std::memory_order_relaxed); }
