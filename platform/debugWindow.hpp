#pragma once

#include <cstdint>

// The link to a developer's debug output window, a separate program found by its window
// class. Linux has no such window: it is never found.
namespace Platform
{
// The window of the class, or 0 when there is none.
intptr_t FindDebugWindow(const char *className);
bool IsDebugWindowAlive(intptr_t window);
// Sends one line (text given: wParam 0 and a global atom named by the text) or a poll
// (text null: wParam 1, lParam 0), with a time-out of 2000 ms. False when the send failed
// or timed out; otherwise the window's answer is stored.
bool SendDebugWindowMessage(intptr_t window, const char *text, intptr_t *answer);
bool IsDebuggerAttached();
void SleepMilliseconds(uint32_t milliseconds);
} // namespace Platform
