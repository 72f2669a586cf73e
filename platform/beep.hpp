#pragma once

#include <cstdint>

namespace Platform
{
// The system's warning sound, which a tool gives when a click does nothing: the
// exclamation sound on Windows, nothing heard on Linux. Every call is counted, so that
// tests see the beep.
void WarningBeep();
int32_t WarningBeepCount();
} // namespace Platform
