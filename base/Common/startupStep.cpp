#include "base/Common/startupStep.hpp"

namespace
{
// Plain data, so that it is in place before the first step is built and stays after the
// last clean-up.
constinit int16_t GTrace[MaxStartupTrace] = {};
constinit int32_t GTraceSize = 0;
constinit StartupTraceSink GSink = nullptr;

void Note(int32_t note)
{
  if (GTraceSize < MaxStartupTrace) GTrace[GTraceSize++] = int16_t(note);
  if (GSink) GSink(note);
}
} // namespace

StartupStep::StartupStep(int32_t step, Code start, Code cleanUp) : _step(step), _cleanUp(cleanUp)
{
  if (start) start();
  Note(step);
}

StartupStep::~StartupStep()
{
  Note(-_step);
  if (_cleanUp) _cleanUp();
}

int32_t StartupTraceSize()
{
  return GTraceSize;
}

int32_t StartupTraceAt(int32_t index)
{
  return index >= 0 && index < GTraceSize ? GTrace[index] : 0;
}

void SetStartupTraceSink(StartupTraceSink sink)
{
  GSink = sink;
}
