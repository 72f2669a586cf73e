// The default message box (a warning in the log) and the system clock.
#include "document/commands/comIntPorts.hpp"

#include "base/Debugging/diag.hpp"
#include "platform/perfCounters.hpp"

namespace
{
class LogMessageBox final : public IMessageBox
{
public:
  void ShowMessage(const char *text, Kind) override { DiagWarning("%s", text); }
};

class MonotonicClock final : public IClock
{
public:
  int64_t TickMs() override
  {
    int64_t frequency = Platform::PerfCounterFrequency();
    if (frequency <= 0) return 0;
    int64_t ticks = Platform::PerfCounterTicks();
    // Whole seconds and the rest apart, so that the product never overflows.
    return ticks / frequency * 1000 + ticks % frequency * 1000 / frequency;
  }
};

constinit LogMessageBox GLogMessageBox;
constinit MonotonicClock GMonotonicClock;
constinit IMessageBox *GMessageBox = nullptr;
constinit IStatusLine *GStatusLine = nullptr;
} // namespace

IMessageBox *GetMessageBox() { return GMessageBox ? GMessageBox : &GLogMessageBox; }

IMessageBox *SetMessageBox(IMessageBox *box)
{
  IMessageBox *previous = GMessageBox;
  GMessageBox = box;
  return previous;
}

IClock *SystemClock() { return &GMonotonicClock; }

IStatusLine *GetStatusLine() { return GStatusLine; }

IStatusLine *SetStatusLine(IStatusLine *line)
{
  IStatusLine *previous = GStatusLine;
  GStatusLine = line;
  return previous;
}
