/*
 * Reports no debug window and no debugger, so callers take their path without one; only the sleep
 * does real work.
 */
#include "platform/debugWindow.hpp"

#include <chrono>
#include <thread>

intptr_t Platform::FindDebugWindow(const char *)
{
  return 0;
}

bool Platform::IsDebugWindowAlive(intptr_t)
{
  return false;
}

bool Platform::SendDebugWindowMessage(intptr_t, const char *, intptr_t *)
{
  // The answer is left unset, so it may be read only after true.
  return false;
}

bool Platform::IsDebuggerAttached()
{
  return false;
}

void Platform::SleepMilliseconds(uint32_t milliseconds)
{
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
