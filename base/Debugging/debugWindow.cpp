#include "base/Debugging/debugWindow.hpp"

#include "platform/debugOutput.hpp"
#include "platform/debugWindow.hpp"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace
{
void Trap()
{
  PLATFORM_BREAKPOINT();
}

constexpr DebugWindowTransport PlatformTransport = {Platform::FindDebugWindow,      Platform::IsDebugWindowAlive,
                                                    Platform::SendDebugWindowMessage, Platform::IsDebuggerAttached,
                                                    Platform::SleepMilliseconds,     Trap};
constexpr const char *WindowClass = "TANIXS DEBUG WINDOW";

const DebugWindowTransport *GTransport = &PlatformTransport;
std::atomic<bool> GEnabled{true};
std::atomic<bool> GSending{false};
intptr_t GWindow = 0;
char GText[1024];
} // namespace

void SetDebugWindowTransport(const DebugWindowTransport *transport)
{
  GTransport = transport ? transport : &PlatformTransport;
  GEnabled = true;
  GWindow = 0;
}

uint8_t DebugWindowFind()
{
  GWindow = GTransport->find(WindowClass);
  if (GWindow == 0)
  {
    GEnabled = false;
    return 255;
  }
  return 0;
}

void DebugWindowPrintf(const char *format, ...)
{
  // One line at a time: the test of the mark and its setting are one step.
  while (GSending.exchange(true, std::memory_order_acquire))
  {
    if (!GEnabled) return;
    GTransport->sleep(1000);
  }
  if (!GEnabled)
  {
    GSending.store(false, std::memory_order_release);
    return;
  }
  if (!GTransport->alive(GWindow) && DebugWindowFind() != 0)
  {
    GSending.store(false, std::memory_order_release);
    return;
  }
  va_list args;
  va_start(args, format);
  std::vsnprintf(GText, sizeof(GText), format, args);
  va_end(args);
  GText[sizeof(GText) - 1] = 0;

  intptr_t answer = 0;
  bool sent = GTransport->send(GWindow, GText, &answer);
  // A window that stays busy is given up after a bounded wait, so that it cannot stall
  // this thread and every other that reports.
  for (int32_t polls = 0; sent && answer == DebugWindowBusy && polls < DebugWindowBusyLimit; ++polls)
  {
    GTransport->sleep(1000);
    sent = GTransport->send(GWindow, nullptr, &answer);
  }
  GSending.store(false, std::memory_order_release);
  // The window is another program: its answer may stop this one only where a debugger
  // takes the trap; without one the trap would end the process.
  if (sent && answer == DebugWindowBreak && GTransport->debuggerAttached()) GTransport->trap();
}
