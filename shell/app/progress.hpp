#pragma once
// The editor's progress object and the arithmetic of its window. Long operations keep
// scoped progress bars (base/Common/progressBar.hpp) that link into the chain of this
// object; reporting draws nothing (IsActive stays false). The busy watchdog thread reads
// the chain, the message, an announced duration and the stop permission under the lock,
// and shows them when the user-interface thread stalls.
//
// SetMessage takes three kinds of id: -1234 announces a duration in milliseconds (the
// display then runs on time until it has passed), -10 allows the user to stop the
// operation running now (until the chain is shorter than it was then), and any other id
// is a string-table text formatted with the arguments.

#include "base/Common/progressBar.hpp"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

class VxProgressBarFunctions : public ProgressBarFunctions
{
public:
  VxProgressBarFunctions() = default;
  ~VxProgressBarFunctions() override;

  // A recursive lock, so that the watchdog may request a stop while it holds it.
  void Lock() override;
  // Ends the stop permission once the operation that gave it has removed its bar.
  void Unlock() override;
  void SetMessage(int32_t id, va_list args) override;

  // What the watchdog reads, under the lock. Progress in thousandths: the announced
  // duration while it runs, else the chain's fraction; -1000 with no bar.
  int32_t ProgressThousandths();
  int32_t ChainLength() const;

  // The millisecond tick (the system's monotonic clock unless a test sets its own).
  uint32_t (*_tick)() = nullptr;
  // Called after each SetMessage with its id, outside the lock, on the operation's
  // thread: tests hold a running operation there while they look at its window.
  std::function<void(int32_t)> _messageSet;
  // Called after a bar has been linked into the chain, outside the lock, on the thread
  // that linked it: tests hold there an operation that shows no message of its own.
  std::function<void()> _barLinked;

  std::string _message;
  bool _messageChanged = true;
  uint32_t _estimateStart = 0;
  uint32_t _estimateEnd = 0;
  bool _stopAllowed = false;
  int32_t _stopDepth = 0;

private:
  uint32_t Now() const;
  std::recursive_mutex _lock;
  // Under the lock: how deep the lock is held through Lock, and the chain's length when
  // it was taken.
  int32_t _lockDepth = 0;
  int32_t _lengthAtLock = 0;
};

// The remaining-time estimate of the progress window: a moving mean of the last five
// finish times predicted from the pace between whole percents. 64-bit throughout, so no
// uptime or duration wraps it.
class RemainingTimeEstimate
{
public:
  // The progress shown at the tick's time (ms). True, with the seconds left, when the
  // window should show a new estimate.
  bool Update(float progress, uint32_t now, int32_t &seconds);
  // The string-table id and the number to show for the seconds left: minutes (367,
  // rounded) above 60 s, else seconds (368).
  static void TextFor(int32_t seconds, uint32_t &stringId, int32_t &value);

  int32_t _lastPercent = 0;
  uint32_t _lastTime = 0;
  int64_t _estimateSum = 0;
  int32_t _estimateCount = 0;
};
