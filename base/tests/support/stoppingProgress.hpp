#pragma once
// A progress object for tests of long operations: it records the texts the operation
// shows (string-table texts formatted with their arguments, as the editor shows them),
// whether it allowed the user to stop, and requests a stop as the user would press Stop
// once the bars have advanced a given number of times. Installed for its lifetime.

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
      RequestStop();
    }
  }
  void SetMessage(int32_t id, va_list args) override
  {
    if (id == MessageStopAllowed)
    {
      stopAllowed = true;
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
  bool stopAllowed = false;
  bool stopRequested = false;
  int64_t refreshes = 0;
  // The longest chain of bars seen at a refresh.
  int32_t deepest = 0;

private:
  int64_t _stopAfter;
  ProgressBarFunctions *_previous;
};
