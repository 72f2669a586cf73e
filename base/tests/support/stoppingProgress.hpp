#pragma once
// A progress object for tests of long operations: it records the texts the operation
// shows (string-table texts formatted with their arguments, as the editor shows them),
// whether it allowed the user to stop, and requests a stop as the user would press Stop
// once the bars have advanced a given number of times. Installed for its lifetime.
//
// The permission to stop lasts, as in the editor's window, until the chain is shorter
// than it was when the operation gave it; the stop request records whether the window
// would still have offered Stop then.

#include "base/Common/progressBar.hpp"
#include "base/Strings/cString.hpp"

#include <cstdint>
#include <string>
#include <vector>

class StoppingProgress : public ProgressBarFunctions
{
public:
  // stopAfter: the number of advances after which a stop is requested; negative: never.
  explicit StoppingProgress(int64_t stopAfter = -1) : _stopAfter(stopAfter) { _previous = SetProgressFunctions(this); }
  ~StoppingProgress() override { SetProgressFunctions(_previous); }

  // Active, so that every advance of a bar reaches Refresh.
  bool IsActive() override { return true; }
  void Refresh() override
  {
    ++refreshes;
    Lock();
    int32_t depth = 0;
    for (ProgressBarBase *bar = FirstBar(); bar; bar = bar->Next()) ++depth;
    Unlock();
    if (depth > deepest) deepest = depth;
    if (_stopAfter >= 0 && refreshes > _stopAfter && !stopRequested)
    {
      stopRequested = true;
      stopWhileOffered = stopOffered;
      RequestStop();
    }
  }
  void Unlock() override
  {
    if (stopOffered && ChainLength() < _stopDepth) stopOffered = false;
    ProgressBarFunctions::Unlock();
  }
  void SetMessage(int32_t id, va_list args) override
  {
    if (id == MessageStopAllowed)
    {
      stopAllowed = true;
      Lock();
      stopOffered = true;
      _stopDepth = ChainLength();
      Unlock();
      return;
    }
    if (id == MessageEstimate) return;
    CString format;
    format.LoadString(uint32_t(id));
    CString text;
    text.FormatV(format, args);
    messages.push_back(static_cast<const char *>(text));
  }
  bool Showed(const std::string &text) const
  {
    for (const std::string &message : messages)
      if (message == text) return true;
    return false;
  }

  std::vector<std::string> messages;
  // Ever allowed; allowed now; and allowed when the stop was requested.
  bool stopAllowed = false;
  bool stopOffered = false;
  bool stopWhileOffered = false;
  bool stopRequested = false;
  int64_t refreshes = 0;
  // The longest chain of bars seen at a refresh.
  int32_t deepest = 0;

private:
  // Under the lock.
  int32_t ChainLength() const
  {
    int32_t length = 0;
    for (ProgressBarBase *bar = FirstBar(); bar; bar = bar->Next()) ++length;
    return length;
  }

  int64_t _stopAfter;
  int32_t _stopDepth = 0;
  ProgressBarFunctions *_previous;
};
