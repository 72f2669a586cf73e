#pragma once

#include "base/Common/compiler.hpp"

#include <cstdint>

// Lines for a developer's debug output window, a separate program found by its window
// class "TANIXS DEBUG WINDOW". When no such window exists the link switches itself off
// for the rest of the run. The window may answer "busy" (the sender polls once a second,
// for at most DebugWindowBusyLimit polls) or "break" (honoured only while a debugger is
// attached, so that another program cannot end this one).
void DebugWindowPrintf(const char *format, ...) VX_PRINTF_FORMAT(1, 2);
// Looks the window up: 0 when found, 255 when not (the link is then off).
uint8_t DebugWindowFind();

inline constexpr int32_t DebugWindowBusy = 1234;
inline constexpr int32_t DebugWindowBreak = 4321;
inline constexpr int32_t DebugWindowBusyLimit = 30;

// The calls the link makes, replaceable for tests; null restores the platform's. Also
// switches the link back on.
struct DebugWindowTransport
{
  intptr_t (*find)(const char *className);
  bool (*alive)(intptr_t window);
  bool (*send)(intptr_t window, const char *text, intptr_t *answer);
  bool (*debuggerAttached)();
  void (*sleep)(uint32_t milliseconds);
  void (*trap)();
};
void SetDebugWindowTransport(const DebugWindowTransport *transport);
