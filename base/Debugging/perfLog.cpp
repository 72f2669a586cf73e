/*
 * Counts named quantities frame by frame and turns them into a text table, averages, a history and
 * ranked lists. Each counter registers by name with a log and then works on a slot found by index,
 * so counters of one name share a slot. Once per frame, Frame copies the current values and writes
 * a table line, then EndFrame moves the values into the history and averages and sets them to
 * zero. Frame and ReportFrame therefore have to run before EndFrame, while the peak reports read
 * the history that EndFrame has filled. Table text goes through PerfLogFile, ranked lists through
 * DiagLog.
 */
#include "base/Debugging/perfLog.hpp"

#include "base/Strings/asciiCase.hpp"
#include "platform/debugOutput.hpp"
#include "platform/perfCounters.hpp"

#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>

namespace
{
int32_t ComputePerfTimerScale()
{
  // Both divisions drop the remainder: 10000000 ticks per second gives 100 and then 6. A frequency
  // below 1600000 gives 0.
  int64_t frequency = Platform::PerfCounterFrequency();
  if (frequency <= 0) return 0;
  return int32_t(frequency / 100000 / 16);
}

int32_t DivideByScale(int32_t value, int32_t scale)
{
  if (scale == 0) return 0;
  // Dividing the smallest 32-bit number by -1 overflows, so the sign is changed in unsigned
  // arithmetic, which wraps.
  if (scale == -1) return int32_t(0u - uint32_t(value));
  return value / scale;
}

// Rounds to the nearest integer, halves to even, as a 32-bit float; huge values stay at
// the ends of the range.
int32_t RoundFloat(float value)
{
  // The negated comparison also catches a value that is not a number, which becomes 0.
  if (!(value > float(INT32_MIN))) return value != value ? 0 : INT32_MIN;
  // INT32_MAX has no exact float form; 2147483648 is the first float past the range, and the one
  // before it, 2147483520, still fits.
  if (value >= 2147483648.0f) return INT32_MAX;
  return int32_t(std::nearbyint(value));
}

bool StartsWithIgnoringCase(const char *text, const char *prefix)
{
  // A text shorter than the prefix fails at its terminator, so nothing is read past its end. An
  // empty prefix matches every text.
  for (; *prefix; ++prefix, ++text)
    if (ToLowerAscii(*text) != ToLowerAscii(*prefix)) return false;
  return true;
}

// A name in ranked lists and headers: right-aligned in six characters, cut to six.
BString<7> FormatPerfName(const char *name)
{
  BString<7> text;
  text.PrintF("%6s", name);
  return text;
}

constexpr int32_t FieldWidth = 6;
// A ranked-list line holds 511 characters: 85 fields of six.
constexpr int32_t MaxRankedEntries = 511 / FieldWidth;

// Read by counting code on any thread.
std::atomic<int32_t> GPerfTimerScale{0};
} // namespace

// GPerfEvents and GPerfTiming are built among the start-up steps of the program's
// globals unit (base/Common/startupSteps01to04.inl), and so is the scale: the first call
// of PerfTimerScale stores it.

int32_t PerfTimerScale()
{
  // Relaxed order is enough because the number guards no other data; threads that find 0 at the
  // same time each compute and store it. A computed scale of 0 is not remembered and is worked out
  // again at the next call.
  int32_t scale = GPerfTimerScale.load(std::memory_order_relaxed);
  if (scale == 0)
  {
    scale = ComputePerfTimerScale();
    GPerfTimerScale.store(scale, std::memory_order_relaxed);
  }
  return scale;
}

int64_t PerfTimerTicks()
{
  return Platform::PerfCounterTicks();
}

uint64_t PerfWorkingSet()
{
  return Platform::ProcessWorkingSet();
}

uint64_t PerfPagefileUsage()
{
  return Platform::ProcessPagefileUsage();
}

void OpenPerfLogs()
{
  // Opening discards what an earlier run left in a file of the same name.
  GPerfEvents.OpenFile("events.spf");
  GPerfTiming.OpenFile("timing.spf");
}

void ClosePerfLogs()
{
  GPerfEvents.CloseFile();
  GPerfTiming.CloseFile();
}

// Keeps to the six-character columns by going over to three significant digits: 99999 is written
// in full, 123456 becomes "  123k" and 1234567 becomes " 1.23M".
BString<7> FormatPerfNumber(int32_t value)
{
  BString<7> text;
  if (value <= 99999)
    text.PrintF("%6d", value);
  else if (value > 999999)
    text.PrintF("%5.3gM", value / 1000000.0);
  else
    text.PrintF("%5.3gk", value / 1000.0);
  return text;
}

// Clears only what was measured. Name, category, scale and the shown, disabled and timed flags
// stay, so a counter's index remains good.
void PerfCounterSlot::Reset()
{
  _accumulator = 0;
  _idleFrames = 0;
  _value = _count = 0;
  _average = 0;
  _slowestValue = _slowestCount = 0;
  _prevValue = _prevCount = 0;
  std::memset(_valueHistory, 0, sizeof(_valueHistory));
  std::memset(_countHistory, 0, sizeof(_countHistory));
}

// ---------------------------------------------------------------------------------------

void PerfLogFile::Open(const char *path)
{
  Close();
  if (!path || !*path) return;
  // Binary, so that the line ends are the CR LF written below on every platform.
  _file = std::fopen(path, "wb");
  if (!_file) return;
  // The buffer has to be set before anything is written to the stream.
  std::setvbuf(_file, nullptr, _IOFBF, 32768);
  _writeCount = 0;
}

void PerfLogFile::Close()
{
  // With no file open the echo setting survives; closing an open file also switches the echo off.
  if (!_file) return;
  std::fclose(_file);
  _file = nullptr;
  _echo = false;
}

void PerfLogFile::Write(const char *text)
{
  // The echo works without a file and gets the text with its plain line feeds.
  if (_echo) Platform::DebugOutput(text);
  if (!_file) return;
  // Text without a line feed is written as it stands, so a table line can be built from many
  // calls. "a\nb" gives a, CR LF, b and leaves through the break.
  for (const char *p = text; *p;)
  {
    const char *lineEnd = std::strchr(p, '\n');
    size_t length = lineEnd ? size_t(lineEnd - p) : std::strlen(p);
    std::fwrite(p, 1, length, _file);
    if (!lineEnd) break;
    std::fwrite("\r\n", 1, 2, _file);
    p = lineEnd + 1;
  }
  // Counts calls, not lines, so the text of at most 255 calls waits in the buffer.
  if (++_writeCount % 256 == 0) std::fflush(_file);
}

void PerfLogFile::WriteInt(int32_t value)
{
  if (!IsWriting()) return;
  BString<16> text;
  // Six is the least width: a longer number widens its column and is not cut.
  text.PrintF("%6d", value);
  Write(text);
}

void PerfLogFile::WriteFloat(float value)
{
  if (!IsWriting()) return;
  // A float is at most 39 digits before the point.
  BString<64> text;
  text.PrintF("%6.2f", double(value));
  Write(text);
}

void PerfLogFile::Print(const char *format, ...)
{
  if (!IsWriting()) return;
  BString<1024> text;
  va_list args;
  va_start(args, format);
  text.PrintFV(format, args);
  va_end(args);
  Write(text);
}

void PerfLogFile::Flush()
{
  if (!_file) return;
  std::fflush(_file);
  _writeCount = 0;
}

// ---------------------------------------------------------------------------------------

PerfLog::PerfLog(bool extended) : _extended(extended)
{
  Reset();
  // The first log of the process is the events log; it carries the memory counters.
  static bool first = true;
  // The counters name GPerfEvents and not this object, so the code depends on GPerfEvents being
  // the first log built. Its members already exist when this body runs.
  if (first)
  {
    first = false;
    static PerfCounter memorySize(GPerfEvents, "mSize", "\"other\"", 1024);
    static PerfCounter heapTotal(GPerfEvents, "tHeap", "\"other\"", 1024);
    static PerfCounter graphicsMemory(GPerfEvents, "tGRAM", "\"other\"", 1024);
  }
}

PerfLog::~PerfLog()
{
  // An active log whose skipping is over ends its file with a header and a last line.
  _headerDue = true;
  // Has to come before the file is closed, because the last line is written through it.
  Frame(0);
  // From here on Register refuses new names, so nothing is added to the list cleared below.
  _enabled = false;
  _output.Close();
  _slots.Clear();
}

// Gives the index of the slot for a name, or -1 when the log is disabled. For a name already
// present, the category and scale of the first registration stay in force. The category must not
// be null, as its first character is read.
int32_t PerfLog::Register(const char *name, const char *category, int32_t scale)
{
  if (!_enabled) return -1;
  // Stored names are cut to 31 characters: a longer name is present when its cut form
  // is.
  BString<32> storedName(name);
  int32_t index = Find(storedName);
  if (index >= 0) return index;
  index = _slots.Add();
  PerfCounterSlot &slot = _slots[index];
  slot._name = storedName;
  slot._category = category;
  slot._scale = scale;
  slot._timed = category[0] == '*';
  // Makes WasActive answer false for a new counter that has not counted yet, for spans up to 10000
  // frames.
  slot._idleFrames = 10000;
  return index;
}

// Compares whole names, case included. A name over 31 characters is found only if the caller cuts
// it first, as Register does.
int32_t PerfLog::Find(const char *name) const
{
  for (int32_t i = 0; i < _slots.Size(); ++i)
    if (std::strcmp(_slots[i]._name, name) == 0) return i;
  return -1;
}

void PerfLog::Show(const char *name)
{
  int32_t index = Find(name);
  if (index >= 0) _slots[index]._shown = true;
}

void PerfLog::Disable(const char *name)
{
  int32_t index = Find(name);
  if (index >= 0) _slots[index]._disabled = true;
}

// Values and history are stored unscaled, so a new scale applies to them at once; the sum for the
// running average has already been divided by the old one.
void PerfLog::SetScale(const char *name, int32_t scale)
{
  int32_t index = Find(name);
  if (index >= 0) _slots[index]._scale = scale;
}

// The category is stored with its leading asterisk, so a prefix has to include it.
void PerfLog::SetTimed(const char *categoryPrefix, bool timed)
{
  for (PerfCounterSlot &slot : _slots)
    if (StartsWithIgnoringCase(slot._category, categoryPrefix)) slot._timed = timed;
}

bool PerfLog::WasActive(int32_t slot, int32_t frames) const
{
  // A frame that counted sets the idle count to 0, so a span of 1 asks about the last finished
  // frame alone.
  return _slots[slot]._idleFrames < frames;
}

void PerfLog::SetActive(bool active)
{
  // Only the change from off to on clears the data; a repeated call with the same state changes
  // nothing.
  if (!_active && active)
  {
    ResetCounters();
    Reset();
  }
  if (_active && !active) _headerDue = true;
  _active = active;
}

void PerfLog::Reset()
{
  _headerDue = true;
  _separatorDue = true;
  _linesSinceHeader = 0;
  _framesInAverage = 0;
  for (PerfCounterSlot &slot : _slots) slot.Reset();
}

// Unlike Reset, makes neither header nor separator due, so a table in progress runs on unbroken.
void PerfLog::ResetCounters()
{
  _framesInAverage = 0;
  for (PerfCounterSlot &slot : _slots) slot.Reset();
}

void PerfLog::OpenFile(const char *path)
{
  _output.Open(path);
  // The count goes down only in frames where the log is active, so the first three active frames
  // are left out of the file.
  _framesToSkip = 3;
}

void PerfLog::CloseFile()
{
  _output.Close();
}

void PerfLog::EchoToDebugger()
{
  _output.SetEcho();
}

void PerfLog::WriteHeader()
{
  // These four titles stand above the four numbers Frame writes first and must keep their order
  // and six-character width.
  _output.Write("   fps");
  _output.Write("  wset");
  _output.Write(" Alloc");
  _output.Write(" NFree");
  for (const PerfCounterSlot &slot : _slots)
    if (!slot._disabled && slot._shown) _output.Write(FormatPerfName(slot._name));
  _output.Write("\n");
}

void PerfLog::Frame(float frameRate)
{
  // Runs for an inactive log too, so GetPrevValue keeps working and counters earn their column
  // before logging starts. Once shown, a counter keeps its column even when its value falls back
  // to zero.
  for (PerfCounterSlot &slot : _slots)
  {
    slot._prevValue = slot._value;
    slot._prevCount = slot._count;
    if (!slot._disabled && !slot._shown && slot._value != 0) slot._shown = true;
  }
  if (!_active) return;
  if (_framesToSkip > 0)
  {
    --_framesToSkip;
    return;
  }
  // The old count is compared and the header's own line sets it to 0, so 31 lines stand under a
  // header before the next one.
  if (_linesSinceHeader++ > 29) _headerDue = true;
  if (_headerDue)
  {
    _headerDue = false;
    _linesSinceHeader = 0;
    if (_output.IsWriting()) WriteHeader();
  }
  if (_separatorDue)
  {
    _separatorDue = false;
    _output.Write("----------------------------------------------------");
    _output.Write("-----------------------------------------\n");
  }
  if (!_output.IsWriting()) return;
  // A rate that is not below 999, or not a number, is written as 999.
  _output.WriteFloat(frameRate < 999.0f ? frameRate : 999.0f);
  // The shift divides by 1048576: 314572800 is written as 300.
  _output.WriteInt(int32_t(PerfWorkingSet() >> 20));
  // The allocation columns have nothing to show yet.
  _output.WriteInt(1);
  _output.WriteInt(1);
  for (const PerfCounterSlot &slot : _slots)
    if (!slot._disabled && slot._shown && slot._scale != 0) _output.WriteInt(DivideByScale(slot._value, slot._scale));
  _output.Write("\n");
}

void PerfLog::EndFrame(float frameTime, int32_t framesPerAverage)
{
  ++_framesSinceSnapshot;
  ++_framesInAverage;
  // A slower frame replaces the snapshot. So does the 201st frame after the last snapshot, however
  // fast, so that an old spike does not stay for good.
  if (frameTime > _slowestFrameTime || _framesSinceSnapshot > 200)
  {
    for (PerfCounterSlot &slot : _slots)
    {
      slot._slowestValue = slot._value;
      slot._slowestCount = slot._count;
    }
    _slowestFrameTime = frameTime;
    _framesSinceSnapshot = 0;
  }
  bool complete = _framesInAverage >= framesPerAverage;
  constexpr int Last = PerfCounterSlot::HistoryLength - 1;
  for (PerfCounterSlot &slot : _slots)
  {
    if (slot._value != 0)
      slot._idleFrames = 0;
    else if (slot._idleFrames < INT32_MAX)
      ++slot._idleFrames;
    // Position 0 is the oldest frame and the last position the newest, which ReportPeaks relies
    // on. The ranges overlap, hence memmove.
    std::memmove(slot._valueHistory, slot._valueHistory + 1, Last * sizeof(int32_t));
    std::memmove(slot._countHistory, slot._countHistory + 1, Last * sizeof(int32_t));
    slot._valueHistory[Last] = slot._value;
    slot._countHistory[Last] = slot._count;
    // Fractions are kept until the average is rounded: with scale 1000, values 1500 and 2500 add
    // up to 4.0 and average 2 over two frames.
    if (slot._scale != 0) slot._accumulator += float(slot._value) / float(slot._scale);
    if (complete)
    {
      slot._average = RoundFloat(slot._accumulator / float(_framesInAverage));
      slot._accumulator = 0;
    }
    slot._value = 0;
    slot._count = 0;
  }
  // Has to wait until after the loop, since every slot divides by this count. The increment above
  // keeps it from being zero there.
  if (complete) _framesInAverage = 0;
}

// Expects entries already sorted and scaled. Names, values and counts form three lines with
// matching columns; without the extended form, the counts line is empty if asked for.
void PerfLog::PrintRanked(const RankedEntry *entries, int32_t n, int32_t maxEntries, bool alwaysCountsLine)
{
  BString<512> names, values, counts;
  // A line holds at most 85 entries; a larger maximum is cut there.
  int32_t limit = maxEntries < MaxRankedEntries ? maxEntries : MaxRankedEntries;
  for (int32_t i = 0; i < n && i < limit; ++i)
  {
    names.Append(FormatPerfName(_slots[entries[i].slot]._name));
    values.Append(FormatPerfNumber(entries[i].value));
    if (_extended) counts.Append(FormatPerfNumber(entries[i].count));
  }
  DiagLog("%s", names.CStr());
  DiagLog("%s", values.CStr());
  if (_extended || alwaysCountsLine) DiagLog("%s", counts.CStr());
}

void PerfLog::SortLargestFirst(RankedList &list)
{
  // Compares instead of subtracting, which could overflow for values of opposite sign.
  QSort(list, [](const RankedEntry &a, const RankedEntry &b) { return a.value > b.value ? -1 : a.value < b.value ? 1 : 0; });
}

void PerfLog::ReportFrame(int32_t maxEntries)
{
  if (!_active) return;
  RankedList list;
  for (int32_t i = 0; i < _slots.Size(); ++i)
  {
    const PerfCounterSlot &slot = _slots[i];
    if (slot._disabled || slot._value == 0) continue;
    list.Add({i, slot._value, slot._count});
  }
  // Ranks by unscaled values; scaling follows below.
  SortLargestFirst(list);
  RankedList printed;
  for (const RankedEntry &entry : list)
  {
    if (printed.Size() >= maxEntries) break;
    const PerfCounterSlot &slot = _slots[entry.slot];
    // Skipped before it is added, so a counter without a scale takes no place from the maximum.
    if (slot._scale == 0) continue;
    printed.Add({entry.slot, DivideByScale(slot._value, slot._scale), slot._count});
  }
  PrintRanked(printed.Data(), printed.Size(), maxEntries, false);
}

void PerfLog::ReportPeakList(RankedList &list, int32_t maxEntries)
{
  SortLargestFirst(list);
  PrintRanked(list.Data(), list.Size(), maxEntries, true);
}

// Prints two lists: one frame, either the newest or the one with the largest single unscaled
// value, and then the average over the active frames. An inactive log reports only when the latest
// frame is asked for.
void PerfLog::ReportPeaks(int32_t maxEntries, bool latestFrame)
{
  if (!_active && !latestFrame) return;
  constexpr int History = PerfCounterSlot::HistoryLength;
  int32_t activeFrames = 0;
  int32_t peakPosition = 0;
  int32_t peakValue = 0;
  for (int position = 0; position < History; ++position)
  {
    int32_t largest = 0;
    for (const PerfCounterSlot &slot : _slots)
      if (!slot._disabled && slot._valueHistory[position] > largest) largest = slot._valueHistory[position];
    if (largest <= 0) continue;
    ++activeFrames;
    // Among equal peaks the newest wins, because positions run from old to new.
    if (largest >= peakValue)
    {
      peakValue = largest;
      peakPosition = position;
    }
  }
  // Also keeps the divisions by this count below from dividing by zero.
  if (activeFrames == 0) return;

  int position = latestFrame ? History - 1 : peakPosition;
  RankedList frame;
  for (int32_t i = 0; i < _slots.Size(); ++i)
  {
    const PerfCounterSlot &slot = _slots[i];
    if (slot._disabled || slot._scale == 0) continue;
    int32_t e = RoundFloat(float(double(slot._valueHistory[position]) / slot._scale));
    // Entries that round to zero are dropped: with scale 1000, 400 disappears and 600 is listed as
    // 1.
    if (e > 0) frame.Add({i, e, slot._countHistory[position]});
  }
  ReportPeakList(frame, maxEntries);

  RankedList average;
  for (int32_t i = 0; i < _slots.Size(); ++i)
  {
    const PerfCounterSlot &slot = _slots[i];
    if (slot._disabled || slot._scale == 0) continue;
    // Frames in which no counter was above zero do not dilute the average: a sum of 9000 with
    // scale 1000 over 3 active frames gives 3.
    int32_t e = RoundFloat(float(double(GetHistorySum(i)) / (double(slot._scale) * activeFrames)));
    if (e > 0) average.Add({i, e, int32_t(GetHistoryCountSum(i) / activeFrames)});
  }
  ReportPeakList(average, maxEntries);
}

int32_t PerfLog::GetPrevValue(int32_t slot) const
{
  // Still holds the finished frame's value after EndFrame has set the current one to zero.
  return DivideByScale(_slots[slot]._prevValue, _slots[slot]._scale);
}

int32_t PerfLog::GetValue(int32_t slot) const
{
  return DivideByScale(_slots[slot]._value, _slots[slot]._scale);
}

int32_t PerfLog::GetSlowestValue(int32_t slot) const
{
  return DivideByScale(_slots[slot]._slowestValue, _slots[slot]._scale);
}

int64_t PerfLog::GetHistorySum(int32_t slot) const
{
  // 64 bits, because a few large 32-bit values would overflow a 32-bit sum.
  int64_t sum = 0;
  for (int32_t value : _slots[slot]._valueHistory) sum += value;
  return sum;
}

int64_t PerfLog::GetHistoryCountSum(int32_t slot) const
{
  int64_t sum = 0;
  for (int32_t count : _slots[slot]._countHistory) sum += count;
  return sum;
}

int32_t PerfLog::GetHistoryValue(int32_t slot, int32_t position) const
{
  // Only the position is checked here; the slot has to be a valid index.
  if (position < 0 || position >= PerfCounterSlot::HistoryLength) return 0;
  return _slots[slot]._valueHistory[position];
}

int32_t PerfLog::GetHistoryCount(int32_t slot, int32_t position) const
{
  if (position < 0 || position >= PerfCounterSlot::HistoryLength) return 0;
  return _slots[slot]._countHistory[position];
}

// ---------------------------------------------------------------------------------------

PerfCounter::PerfCounter(PerfLog &log, const char *name, const char *category, int32_t scale)
    : _log(&log), _name(name), _category(category), _slotIndex(log.Register(name, category, scale)), _scale(scale)
{
}

PerfCounterSlot &PerfCounter::Slot() const
{
  // A counter registered while its log was disabled has index -1, so callers test the index first,
  // as Value and IsTimed do.
  DiagAssert(_slotIndex>=0);
  return _log->Slot(_slotIndex);
}

// Gives the unscaled value, unlike PerfLog::GetValue.
int32_t PerfCounter::Value() const
{
  if (_slotIndex < 0 || !_log->IsEnabled()) return 0;
  return Slot()._value;
}

bool PerfCounter::IsTimed() const
{
  return _slotIndex >= 0 && _log->IsEnabled() && Slot()._timed;
}
