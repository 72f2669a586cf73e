#pragma once

#include "base/Containers/autoArray.hpp"
#include "base/Memory/memAllocGlobal.hpp"
#include "base/Strings/bString.hpp"

#include <cstdint>
#include <cstdio>

// Event counters and frame timing. Code that wants to be measured adds amounts to named
// counters; a frame loop closes each frame, keeps a 16-frame history and running
// averages, writes one line of six-character columns per frame into a text file and can
// print ranked lists of the busiest counters into the diagnostic log. Nothing is
// written until a program opens a file and activates a log.

// One named counter of a log.
struct PerfCounterSlot
{
  static constexpr int HistoryLength = 16;

  BString<32> _name;
  BString<16> _category;
  int32_t _value = 0;
  int32_t _count = 0;
  int32_t _prevValue = 0;
  int32_t _prevCount = 0;
  // Divisor for display and averages: 1, 1024 for memory sizes, PerfTimerScale() for
  // times.
  int32_t _scale = 1;
  int32_t _idleFrames = 0;
  bool _disabled = false;
  bool _shown = true;
  // Counting code measures time for this counter only when set.
  bool _timed = false;
  int32_t _average = 0;
  int32_t _slowestValue = 0;
  int32_t _slowestCount = 0;
  float _accumulator = 0;
  // The last 16 closed frames, the newest at the end.
  int32_t _valueHistory[HistoryLength] = {};
  int32_t _countHistory[HistoryLength] = {};

  // Clears every number; name, category, scale and flags stay.
  void Reset();
};

// The text file of a log, optionally echoed to the debugger output. Line ends are
// written as CR LF on every platform, as the Windows program writes them.
class PerfLogFile
{
  FILE *_file = nullptr;
  bool _echo = false;
  int32_t _writeCount = 0;

public:
  PerfLogFile() = default;
  ~PerfLogFile() { Close(); }
  PerfLogFile(const PerfLogFile &) = delete;
  PerfLogFile &operator=(const PerfLogFile &) = delete;

  // Creates or truncates the file; a null or empty path, or a file that cannot be
  // opened, leaves the log without a file and reports nothing.
  void Open(const char *path);
  void Close();
  bool IsOpen() const { return _file != nullptr; }
  // True when a write goes anywhere.
  bool IsWriting() const { return _file || _echo; }
  void SetEcho() { _echo = true; }

  void Write(const char *text);
  void WriteInt(int32_t value);
  void WriteFloat(float value);
  void Print(const char *format, ...) VX_PRINTF_FORMAT(2, 3);
  void Flush();
};

class PerfLog
{
public:
  // extended: ranked lists carry a third line with the number of additions.
  explicit PerfLog(bool extended);
  ~PerfLog();
  PerfLog(const PerfLog &) = delete;
  PerfLog &operator=(const PerfLog &) = delete;

  // The slot of the name, added when new; -1 when the log is not enabled. A name
  // already present keeps its category and scale.
  int32_t Register(const char *name, const char *category, int32_t scale);
  int32_t Find(const char *name) const;
  void Show(const char *name);
  void Disable(const char *name);
  void SetScale(const char *name, int32_t scale);
  // Sets the timed flag of every slot whose category begins with the prefix, compared
  // without regard to ASCII case.
  void SetTimed(const char *categoryPrefix, bool timed);
  bool WasActive(int32_t slot, int32_t frames) const;

  void SetActive(bool active);
  bool IsActive() const { return _active; }
  bool IsEnabled() const { return _enabled; }
  void Reset();
  void ResetCounters();

  void OpenFile(const char *path);
  void CloseFile();
  void EchoToDebugger();

  // Writes the frame line of the values gathered in this frame.
  void Frame(float frameRate);
  // Closes the frame: history, averages over periods of framesPerAverage frames, and
  // the slowest-frame snapshot.
  void EndFrame(float frameTime, int32_t framesPerAverage);
  // Ranked list of the current frame into the diagnostic log.
  void ReportFrame(int32_t maxEntries);
  // Ranked lists of the peak (or the latest) frame of the history and of its average.
  void ReportPeaks(int32_t maxEntries, bool latestFrame);

  // Read accessors by slot index; every division by a scale of 0 gives 0.
  int32_t GetSlotCount() const { return _slots.Size(); }
  int32_t GetPrevValue(int32_t slot) const;
  int32_t GetPrevCount(int32_t slot) const { return _slots[slot]._prevCount; }
  int32_t GetValue(int32_t slot) const;
  int32_t GetSlowestValue(int32_t slot) const;
  int32_t GetSlowestCount(int32_t slot) const { return _slots[slot]._slowestCount; }
  int32_t GetAverage(int32_t slot) const { return _slots[slot]._average; }
  int64_t GetHistorySum(int32_t slot) const;
  int64_t GetHistoryCountSum(int32_t slot) const;
  // 0 for a position outside 0 to 15.
  int32_t GetHistoryValue(int32_t slot, int32_t position) const;
  int32_t GetHistoryCount(int32_t slot, int32_t position) const;
  bool IsShown(int32_t slot) const { return _slots[slot]._shown && !_slots[slot]._disabled; }

  // The slot behind a counter handle.
  PerfCounterSlot &Slot(int32_t slot) { return _slots[slot]; }
  const PerfCounterSlot &Slot(int32_t slot) const { return _slots[slot]; }

private:
  struct RankedEntry
  {
    int32_t slot;
    int32_t value;
    int32_t count;
  };
  using RankedList = AutoArray<RankedEntry, MemAllocLocal<RankedEntry, 64>>;

  void WriteHeader();
  static void SortLargestFirst(RankedList &list);
  // Logs at most maxEntries entries as a names line, a values line and, for an
  // extended log or when alwaysCountsLine, a counts line (filled only when extended).
  void PrintRanked(const RankedEntry *entries, int32_t n, int32_t maxEntries, bool alwaysCountsLine);
  void ReportPeakList(RankedList &list, int32_t maxEntries);

  bool _enabled = true;
  bool _headerDue = false;
  bool _separatorDue = false;
  int32_t _linesSinceHeader = 0;
  int32_t _framesToSkip = 5;
  bool _active = false;
  bool _extended;
  int32_t _framesInAverage = 0;
  int32_t _framesSinceSnapshot = 0;
  float _slowestFrameTime = 0;
  AutoArray<PerfCounterSlot, MemAllocGlobal> _slots;
  PerfLogFile _output;
};

// The handle through which code counts. Counting code keeps handles as function-level
// statics; the texts are not copied.
class PerfCounter
{
  PerfLog *_log;
  const char *_name;
  const char *_category;
  int32_t _slotIndex;
  int32_t _scale;

public:
  PerfCounter(PerfLog &log, const char *name, const char *category, int32_t scale = 1);

  // Adds the amount to this frame's value and counts the addition; registers first
  // when the handle is not registered yet.
  void Add(int32_t amount)
  {
    if (_slotIndex < 0)
    {
      _slotIndex = _log->Register(_name, _category, _scale);
      if (_slotIndex < 0) return;
    }
    if (!_log->IsEnabled()) return;
    PerfCounterSlot &slot = _log->Slot(_slotIndex);
    slot._value = int32_t(uint32_t(slot._value) + uint32_t(amount));
    slot._count = int32_t(uint32_t(slot._count) + 1u);
  }
  // The value of the current frame; 0 when unregistered or the log has ended.
  int32_t Value() const;
  bool IsTimed() const;
  int32_t GetSlotIndex() const { return _slotIndex; }

private:
  PerfCounterSlot &Slot() const;
};

// The six-character number form of ranked lists: " 99999", "  150k", "  2.5M".
BString<7> FormatPerfNumber(int32_t value);

// The performance counter's ticks per 10 microseconds, in units of 16 ticks: timed
// values are added as tick differences shifted right by 4, so value / scale is a time
// in 10-microsecond units. 0 without a performance counter.
int32_t PerfTimerScale();
int64_t PerfTimerTicks();
// The working set and the private committed memory of the process, in bytes; 0 when
// unknown.
uint64_t PerfWorkingSet();
uint64_t PerfPagefileUsage();

// Open both logs' files in the current folder ("events.spf", "timing.spf") or close
// them.
void OpenPerfLogs();
void ClosePerfLogs();

// The events log and the timing log of the process, built at start-up (steps 2 and 3
// of base/Common/startupStep.hpp).
extern PerfLog GPerfEvents;
extern PerfLog GPerfTiming;
