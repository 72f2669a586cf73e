// The editor's progress object and the remaining-time estimate of its window.
#include "shell/app/progress.hpp"

#include "base/Strings/cString.hpp"

#include <chrono>
#include <cmath>

namespace
{
// Tracks long operations for a display on another thread: Lock and Unlock guard the chain of bars
// and watch its length, SetMessage records a text, a duration or a stop permission, and
// ProgressThousandths gives one figure. RemainingTimeEstimate stands apart, takes no lock and
// works from the progress and ticks handed to it. Ticks are 32-bit milliseconds that wrap after
// about 49.7 days, so elapsed times are taken as unsigned differences.
uint32_t SystemTick()
{
  using namespace std::chrono;
  return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
} // namespace

VxProgressBarFunctions::~VxProgressBarFunctions() = default;

uint32_t VxProgressBarFunctions::Now() const { return _tick ? _tick() : SystemTick(); }

void VxProgressBarFunctions::Lock()
{
  _lock.lock();
  // Only the outermost call notes the length, so nested locks do not hide a bar linked in between.
  if (_lockDepth++ == 0)
    _lengthAtLock = ChainLength();
}

void VxProgressBarFunctions::Unlock()
{
  // Checked while the chain is still held, so no other thread changes it meanwhile.
  const int32_t length = ChainLength();
  // Permission given with two bars in the chain lasts while two or more remain and ends at the
  // first unlock that finds one.
  if (_stopAllowed && length < _stopDepth)
    _stopAllowed = false;
  const bool linked = --_lockDepth == 0 && length > _lengthAtLock;
  _lock.unlock();
  // Only the thread that linked a bar reads the hook; the watchdog never links one.
  if (linked && _barLinked) _barLinked();
}

void VxProgressBarFunctions::SetMessage(int32_t id, va_list args)
{
  {
    // Takes the mutex directly, so this neither counts in _lockDepth nor runs the checks of
    // Unlock.
    std::lock_guard<std::recursive_mutex> guard(_lock);
    if (id == MessageEstimate)
    {
      uint32_t duration = uint32_t(va_arg(args, int));
      _estimateStart = Now();
      _estimateEnd = _estimateStart + duration;
    }
    else if (id == MessageStopAllowed)
    {
      _stopAllowed = true;
      _stopDepth = ChainLength();
    }
    else
    {
      CString format;
      format.LoadString(uint32_t(id));
      CString text;
      text.FormatV(format, args);
      _message = static_cast<const char *>(text);
      _messageChanged = true;
    }
  }
  if (_messageSet) _messageSet(id);
}

int32_t VxProgressBarFunctions::ChainLength() const
{
  int32_t count = 0;
  for (ProgressBarBase *bar = FirstBar(); bar; bar = bar->Next())
    ++count;
  return count;
}

int32_t VxProgressBarFunctions::ProgressThousandths()
{
  std::lock_guard<std::recursive_mutex> guard(_lock);
  if (_estimateStart != _estimateEnd)
  {
    uint32_t now = Now();
    // Unsigned differences survive a tick wrap: start 0xFFFFFF00 with 1000 ms ends at 0x2E8, and
    // at tick 0xF4 the elapsed 500 gives 500 thousandths.
    uint32_t span = _estimateEnd - _estimateStart;
    uint32_t elapsed = now - _estimateStart;
    if (elapsed < span)
      return int32_t(uint64_t(elapsed) * 1000u / span);
    _estimateStart = _estimateEnd = 0;
  }
  if (!FirstBar())
    return -1000;
  return int32_t(std::lround(double(FirstBar()->GetProgress()) * 1000.0));
}

bool RemainingTimeEstimate::Update(float progress, uint32_t now, int32_t &seconds)
{
  int32_t percent = int32_t(std::lround(double(progress) * 100.0));
  if (percent < 1 || percent > 99)
    return false;
  if (percent < _lastPercent)
  {
    _lastPercent = percent;
    _estimateSum = 0;
    _estimateCount = 0;
    return false;
  }
  if (percent == _lastPercent)
    return false;
  if (_lastTime == 0)
  {
    _lastTime = now;
    return false;
  }
  int64_t msPerPercent = int64_t(uint32_t(now - _lastTime)) / (percent - _lastPercent);
  ++_estimateCount;
  // At 40 percent and tick 8000, with 39 percent at 7800, the pace is 200 ms and the finish 60 *
  // 200 + 8000 = 20000.
  int64_t finish = (100 - percent) * msPerPercent + int64_t(now);
  if (_estimateCount > 5)
  {
    // One mean fifth leaves before the new value enters: a sum of 50000 and a finish of 15000 give
    // 55000, a mean of 11000.
    _estimateSum -= _estimateSum / 5;
    _estimateCount = 5;
  }
  _estimateSum += finish;
  int64_t remaining = _estimateSum / _estimateCount - int64_t(now);
  if (remaining < 0)
    remaining = 0;
  seconds = int32_t(remaining / 1000);
  _lastPercent = percent;
  _lastTime = now;
  return true;
}

void RemainingTimeEstimate::TextFor(int32_t seconds, uint32_t &stringId, int32_t &value)
{
  // 60 s still shows as seconds; 89 s gives 1 minute and 90 s gives 2.
  if (seconds > 60)
  {
    stringId = 367;
    value = (seconds + 30) / 60;
  }
  else
  {
    stringId = 368;
    value = seconds;
  }
}
