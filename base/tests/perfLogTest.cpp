/*
 * Checks the performance log from the registering of a counter to the text that comes out.
 * PerfCounter objects add into named slots of a PerfLog; Frame writes the current values as one
 * line of six-character columns to a file or the debugger output, and EndFrame then moves them
 * into averages and history and clears them. ReportFrame and ReportPeaks rank the slots and send
 * their lines out as reports, which a RecordingAppFrame collects. Several tests share CountFrame,
 * which keeps Frame ahead of EndFrame, and read the written file back through TempFile.
 */
#include "base/Debugging/perfLog.hpp"

#include "base/tests/support/debugOutputCapture.hpp"
#include "base/tests/support/recordingAppFrame.hpp"
#include "platform/perfCounters.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

using Kind = RecordingAppFrame::Kind;

namespace
{
// A log file in the test's working folder, removed at the end.
class TempFile
{
public:
  // The file is removed at the start as well, so that lines left by an interrupted run cannot be
  // taken for this test's output.
  explicit TempFile(const char *name) : _path(std::string("perfLogTest_") + name + ".spf") { std::remove(_path.c_str()); }
  ~TempFile() { std::remove(_path.c_str()); }
  const char *Path() const { return _path.c_str(); }
  // Gives an empty string both for an empty file and for one that cannot be opened, so a
  // comparison with "" does not tell the two apart.
  std::string Read() const
  {
    std::ifstream in(_path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The file's lines without their CR LF ends; fails the test on a bare LF.
  std::vector<std::string> Lines() const
  {
    std::vector<std::string> lines;
    std::string text = Read();
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    {
      // The position test stands first so that a line feed at the start of the text never makes
      // the index end - 1 run below 0.
      EXPECT_TRUE(end > start && text[end - 1] == '\r') << "line " << lines.size() << " ends in CR LF";
      lines.push_back(text.substr(start, end - start - 1));
    }
    // Here start is just past the last line feed, so any text left over is an unfinished line. An
    // empty file passes with 0 on both sides.
    EXPECT_EQ(start, text.size()) << "the file ends with a line end";
    return lines;
  }

private:
  std::string _path;
};

const std::string Separator(93, '-');
const char *Header = "   fps  wset Alloc NFree  draw   mem";

// One frame in which "draw" counts 7 and "mem" 4096 bytes.
void CountFrame(PerfLog &log, float rate)
{
  // The counters are built anew in each call and find their slots again by name. The values are
  // held by the log, so they outlast these objects.
  PerfCounter draw(log, "draw", "render", 1);
  PerfCounter mem(log, "mem", "other", 1024);
  draw.Add(7);
  mem.Add(4096);
  // Frame has to run before EndFrame, which clears the values; the other way round the line would
  // show no counts.
  log.Frame(rate);
  log.EndFrame(1.0f / 60, 30);
}

bool IsDataLine(const std::string &line)
{
  // fps, wset, the two allocation columns and the two counters, six characters each.
  return line.size() == 36 && line.substr(12) == "     1     1     7     4";
}
} // namespace

TEST(PerfLogRegister, ANamePresentKeepsItsSlotCategoryAndScale)
{
  PerfLog log(false);
  int32_t first = log.Register("draw", "render", 1);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(log.Register("other", "x", 1), 1);
  // A second registration only looks the name up: the new category, with its * for timed, and the
  // scale of 1024 are both ignored.
  EXPECT_EQ(log.Register("draw", "*timed", 1024), first);
  EXPECT_STREQ(log.Slot(first)._category, "render");
  EXPECT_EQ(log.Slot(first)._scale, 1);
  EXPECT_FALSE(log.Slot(first)._timed);
  EXPECT_EQ(log.Find("Draw"), -1) << "names compare with case";
  EXPECT_EQ(log.Find("draw"), first);

  // Names and categories are cut to fit their slots; a long name finds its cut form.
  std::string longName(40, 'n');
  // The name is cut from 40 characters to 31 and the category to 15. The lookup has to compare the
  // cut form, or the second call below would take a new slot and the count would be 4.
  int32_t cut = log.Register(longName.c_str(), "*a-category-longer-than-15", 5);
  EXPECT_EQ(log.Register(longName.c_str(), "x", 1), cut);
  EXPECT_EQ(std::string(log.Slot(cut)._name), std::string(31, 'n'));
  EXPECT_STREQ(log.Slot(cut)._category, "*a-category-lon");
  EXPECT_TRUE(log.Slot(cut)._timed) << "a category beginning with * is timed";
  EXPECT_EQ(log.Slot(cut)._idleFrames, 10000);
  EXPECT_TRUE(log.Slot(cut)._shown);
  EXPECT_EQ(log.GetSlotCount(), 3);
}

TEST(PerfLogRegister, ShowDisableScaleAndTimedActOnNamedSlotsOnly)
{
  PerfLog log(false);
  PerfCounter a(log, "a", "Memory", 1);
  PerfCounter b(log, "b", "mem", 1);
  PerfCounter c(log, "c", "other", 1);
  log.Disable("b");
  log.Disable("missing");
  log.SetScale("c", 8);
  log.SetScale("missing", 8);
  // The match ignores case and accepts a shorter text than the category: "MEM" finds both "Memory"
  // and "mem", while "memory" further down leaves "mem" alone.
  log.SetTimed("MEM", true);
  EXPECT_TRUE(a.IsTimed());
  EXPECT_TRUE(b.IsTimed());
  EXPECT_FALSE(c.IsTimed());
  EXPECT_TRUE(log.IsShown(0));
  EXPECT_FALSE(log.IsShown(1)) << "disabled";
  EXPECT_EQ(log.Slot(2)._scale, 8);
  log.SetTimed("memory", false);
  EXPECT_FALSE(a.IsTimed());
  EXPECT_TRUE(b.IsTimed());
}

TEST(PerfCounter, AddsToTheFrameAndNothingOnceTheLogHasEnded)
{
  // The log is built in raw storage so that its destructor can be called by hand while the memory
  // it occupied, which the counter still refers to, stays in place.
  alignas(PerfLog) unsigned char storage[sizeof(PerfLog)];
  PerfLog *log = new (storage) PerfLog(false);
  PerfCounter counter(*log, "hits", "other");
  counter.Add(3);
  counter.Add(4);
  EXPECT_EQ(counter.Value(), 7);
  // The slot keeps the number of Add calls apart from their sum: two calls, total 7.
  EXPECT_EQ(log->Slot(counter.GetSlotIndex())._count, 2);

  log->~PerfLog();
  // After the end of the log an Add is dropped and the value reads 0, not 7 or 12. A counter
  // created at this point gets slot -1 and accepts the same calls without effect.
  counter.Add(5);
  EXPECT_EQ(counter.Value(), 0);
  PerfCounter late(*log, "late", "other");
  EXPECT_EQ(late.GetSlotIndex(), -1);
  late.Add(1);
  EXPECT_EQ(late.Value(), 0);
  EXPECT_FALSE(late.IsTimed());
}

TEST(PerfCounter, TheEventsLogCarriesTheThreeMemoryCounters)
{
  for (const char *name : {"mSize", "tHeap", "tGRAM"})
  {
    int32_t slot = GPerfEvents.Find(name);
    ASSERT_GE(slot, 0) << name;
    EXPECT_EQ(GPerfEvents.Slot(slot)._scale, 1024);
    // The quote characters are part of the stored category, so a search for the plain word has to
    // reckon with them.
    EXPECT_STREQ(GPerfEvents.Slot(slot)._category, "\"other\"");
  }
  EXPECT_EQ(GPerfTiming.Find("mSize"), -1);
}

TEST(PerfFormat, SixCharacterNumbers)
{
  struct Case
  {
    int32_t value;
    const char *text;
  };
  // Up to 99999 the number is printed whole; from 100000 it is divided by 1000 and from 1000000 by
  // a million, with three significant digits. That is why 999999 becomes 1e+03k: 999.999 rounds to
  // 1000, which needs an exponent at three digits.
  const Case cases[] = {
      {0, "     0"},      {-42, "   -42"},    {99999, " 99999"},   {100000, "  100k"},  {150000, "  150k"},
      {999999, "1e+03k"}, {1000000, "    1M"}, {2500000, "  2.5M"}, {123456789, "  123M"},
  };
  for (const Case &c : cases) EXPECT_STREQ(FormatPerfNumber(c.value), c.text) << c.value;
}

TEST(PerfTimer, ScaleIsTheFrequencyIn10MicrosecondUnitsOf16Ticks)
{
  int64_t frequency = Platform::PerfCounterFrequency();
  ASSERT_GT(frequency, 0);
  // Both divisions drop the remainder: a counter of 10000000 ticks per second gives 100 and then
  // 6.
  EXPECT_EQ(PerfTimerScale(), int32_t(frequency / 100000 / 16));
  int64_t before = PerfTimerTicks();
  EXPECT_GE(PerfTimerTicks(), before);
}

TEST(PerfLogFrame, WritesHeaderSeparatorAndLinesAfterTheSkippedFrames)
{
  TempFile file("frame");
  {
    PerfLog log(false);
    log.OpenFile(file.Path());
    log.SetActive(true);
    // The first three active frames write no data line, so 73 frames leave 70 of them.
    for (int i = 0; i < 3 + 70; ++i) CountFrame(log, 60.0f);
    log.CloseFile();
  }
  std::vector<std::string> lines = file.Lines();
  // A header, the separator, then a header before every 32nd line.
  ASSERT_EQ(lines.size(), 3u + 1 + 70);
  EXPECT_EQ(lines[0], Header);
  EXPECT_EQ(lines[1], Separator);
  for (size_t i = 2; i < lines.size(); ++i)
  {
    bool header = i == 33 || i == 65;
    if (header)
      EXPECT_EQ(lines[i], Header) << "line " << i;
    else
      EXPECT_TRUE(IsDataLine(lines[i])) << "line " << i << ": '" << lines[i] << "'";
  }
  EXPECT_EQ(lines[2].substr(0, 6), " 60.00");
}

TEST(PerfLogFrame, RatesAreLimitedTo999)
{
  struct Case
  {
    float rate;
    const char *text;
  };
  // NAN is expected to come out as the upper limit too, so the column stays six characters wide
  // for it.
  const Case cases[] = {{1500.0f, "999.00"}, {59.5f, " 59.50"}, {999.0f, "999.00"}, {NAN, "999.00"}, {0.0f, "  0.00"}};
  for (const Case &c : cases)
  {
    TempFile file("rate");
    PerfLog log(false);
    log.OpenFile(file.Path());
    log.SetActive(true);
    // These use up the skipped frames, so the rate under test lands in the first data line, index
    // 2.
    for (int i = 0; i < 3; ++i) CountFrame(log, 1.0f);
    CountFrame(log, c.rate);
    log.CloseFile();
    std::vector<std::string> lines = file.Lines();
    ASSERT_EQ(lines.size(), 3u) << c.rate;
    EXPECT_EQ(lines[2].substr(0, 6), c.text) << c.rate;
  }
}

TEST(PerfLogFrame, AnEndingActiveLogWritesAHeaderAndALastLine)
{
  TempFile file("end");
  {
    PerfLog log(false);
    log.OpenFile(file.Path());
    log.SetActive(true);
    for (int i = 0; i < 4; ++i) CountFrame(log, 30.0f);
    // These counts are never closed by Frame or EndFrame. The log's destructor writes them when
    // the block ends, after both counters are gone, with a rate of 0.00 because no frame supplied
    // one.
    PerfCounter draw(log, "draw", "render", 1);
    draw.Add(7);
    PerfCounter mem(log, "mem", "other", 1024);
    mem.Add(4096);
  }
  std::vector<std::string> lines = file.Lines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[3], Header);
  EXPECT_EQ(lines[4].substr(0, 6), "  0.00");
  EXPECT_TRUE(IsDataLine(lines[4])) << lines[4];
}

TEST(PerfLogFrame, NothingIsWrittenWhileInactiveOrWithoutAFile)
{
  TempFile file("inactive");
  PerfLog log(false);
  log.OpenFile(file.Path());
  // Opening a file is not enough; without SetActive even frames beyond the skipped ones leave
  // nothing in it.
  for (int i = 0; i < 10; ++i) CountFrame(log, 60.0f);
  log.CloseFile();
  EXPECT_EQ(file.Read(), "");

  // A file that cannot be opened is no error; the log runs on without output.
  RecordingAppFrame recorder;
  log.OpenFile("no-such-folder/perf.spf");
  log.SetActive(true);
  for (int i = 0; i < 10; ++i) CountFrame(log, 60.0f);
  EXPECT_TRUE(recorder.Reports().empty());
}

TEST(PerfLogFrame, EchoSendsTheLinesToTheDebuggerOutput)
{
  PerfLog log(false);
  log.EchoToDebugger();
  log.SetActive(true);
  // Five frames skipped, then the header and the separator.
  for (int i = 0; i < 6; ++i) CountFrame(log, 60.0f);
  // The capture starts only after the header and separator have gone out, so it holds the single
  // line of the seventh frame. Here the line ends in a bare line feed, 36 + 1 characters, where
  // the file gets CR LF.
  DebugOutputCapture capture;
  CountFrame(log, 60.0f);
  std::string text = capture.Finish();
  EXPECT_EQ(text.size(), 37u) << "one line and its line feed: '" << text << "'";
  EXPECT_EQ(text.substr(0, 6), " 60.00");
  EXPECT_EQ(text.substr(12), "     1     1     7     4\n");
}

TEST(PerfLogEndFrame, AveragesRoundHalvesToEven)
{
  PerfLog log(false);
  PerfCounter half(log, "half", "x", 2);
  PerfCounter slow(log, "slow", "x", 1);
  struct Step
  {
    int32_t half;
    int32_t slow;
    int32_t expectedHalf;
    int32_t expectedSlow;
  };
  // Periods of three frames for "slow": the average changes only when one completes.
  const Step steps[] = {{5, 1, 2, 0}, {7, 2, 4, 0}, {9, 4, 4, 2}, {3, 10, 2, 2}};
  for (const Step &step : steps)
  {
    half.Add(step.half);
    slow.Add(step.slow);
    log.EndFrame(0.01f, 1);
    EXPECT_EQ(log.GetAverage(0), step.expectedHalf) << step.half;
  }
  PerfLog periods(false);
  PerfCounter slow3(periods, "slow", "x", 1);
  for (const Step &step : steps)
  {
    slow3.Add(step.slow);
    periods.EndFrame(0.01f, 3);
    EXPECT_EQ(periods.GetAverage(0), step.expectedSlow) << step.slow;
  }
}

TEST(PerfLogEndFrame, HistoryIdleFramesAndTheSlowestFrameSnapshot)
{
  PerfLog log(false);
  PerfCounter a(log, "a", "x", 1);
  // A new slot starts with 10000 idle frames and the comparison is strict, so a counter that was
  // never used does not pass even the widest window.
  EXPECT_FALSE(log.WasActive(0, 10000));
  a.Add(3);
  log.EndFrame(10.0f, 30);
  EXPECT_EQ(log.GetSlowestValue(0), 3);
  EXPECT_TRUE(log.WasActive(0, 1));
  a.Add(7);
  log.EndFrame(5.0f, 30);
  EXPECT_EQ(log.GetSlowestValue(0), 3) << "a faster frame leaves the snapshot";
  // Index 15 is the newest of 16 history frames and 14 the one before; an index outside 0 to 15
  // gives 0.
  EXPECT_EQ(log.GetHistoryValue(0, 14), 3);
  EXPECT_EQ(log.GetHistoryValue(0, 15), 7);
  EXPECT_EQ(log.GetHistoryValue(0, 16), 0);
  EXPECT_EQ(log.GetHistoryValue(0, -1), 0);
  EXPECT_EQ(log.GetValue(0), 0) << "closing the frame clears its value";
  // This closes 199 frames without counts, so the idle count is 199: not below 199, but below 200.
  // The snapshot is then 200 frames old and still holds.
  for (int k = 2; k <= 200; ++k) log.EndFrame(1.0f, 30);
  EXPECT_EQ(log.GetSlowestValue(0), 3);
  EXPECT_FALSE(log.WasActive(0, 199));
  EXPECT_TRUE(log.WasActive(0, 200));
  a.Add(9);
  log.EndFrame(1.0f, 30);
  EXPECT_EQ(log.GetSlowestValue(0), 9) << "the 201st frame after a snapshot replaces it";
  // The 3 and the 7 have long left the 16-frame history, so only the new 9 remains in the sum.
  EXPECT_EQ(log.GetHistorySum(0), 9);
}

TEST(PerfLogReport, ReportFrameRanksTheBusiestCountersOfTheFrame)
{
  PerfLog log(true);
  PerfCounter a(log, "a", "x", 1);
  PerfCounter b(log, "b", "x", 1);
  PerfCounter zero(log, "zero", "x", 1);
  PerfCounter hidden(log, "hidden", "x", 1);
  // Three slots must stay out of the ranking for different reasons: one has no count, one is
  // disabled despite the largest value, and this one has scale 0.
  PerfCounter noScale(log, "noScl", "x", 0);
  log.Disable("hidden");
  auto count = [&] {
    a.Add(2);
    a.Add(3);
    b.Add(300000);
    hidden.Add(1000000);
    noScale.Add(50);
  };
  RecordingAppFrame recorder;
  count();
  log.ReportFrame(10);
  EXPECT_TRUE(recorder.Reports().empty()) << "an inactive log reports nothing";

  // Activation clears what was counted before.
  log.SetActive(true);
  EXPECT_EQ(a.Value(), 0);
  count();
  log.ReportFrame(10);
  // The rows are names, values and Add calls, ranked by value. The third row appears because the
  // log was created with true.
  EXPECT_EQ(recorder.Texts(Kind::Log), (std::vector<std::string>{"     b     a", "  300k     5", "     1     2"}));
  recorder.Clear();
  // ReportFrame does not clear the values, so a second report sees the same frame and is cut to
  // one column.
  log.ReportFrame(1);
  EXPECT_EQ(recorder.Texts(Kind::Log), (std::vector<std::string>{"     b", "  300k", "     1"}));
}

TEST(PerfLogReport, ALongRankedListStopsWhereItsLineIsFull)
{
  PerfLog log(false);
  std::vector<std::string> names;
  for (int i = 0; i < 100; ++i) names.push_back("c" + std::to_string(i));
  // Activation clears the values, so it has to come before the counting.
  log.SetActive(true);
  for (int i = 0; i < 100; ++i)
  {
    PerfCounter counter(log, names[size_t(i)].c_str(), "x", 1);
    counter.Add(i + 1);
  }
  RecordingAppFrame recorder;
  log.ReportFrame(100);
  std::vector<std::string> lines = recorder.Texts(Kind::Log);
  ASSERT_EQ(lines.size(), 2u);
  // A line ends after 85 columns of six characters, 510 in all, so the 15 smallest of the 100
  // counters are left out of both rows.
  EXPECT_EQ(lines[0].size(), 85u * 6);
  EXPECT_EQ(lines[0].substr(0, 12), "   c99   c98");
  EXPECT_EQ(lines[1].size(), 85u * 6);
}

TEST(PerfLogReport, ReportPeaksListsThePeakFrameAndTheAverageOfActiveFrames)
{
  PerfLog log(true);
  PerfCounter a(log, "a", "x", 1);
  PerfCounter b(log, "b", "x", 10);
  RecordingAppFrame recorder;
  log.SetActive(true);
  log.ReportPeaks(10, false);
  EXPECT_TRUE(recorder.Reports().empty()) << "every history value 0 prints nothing";

  const int32_t frames[][2] = {{10, 0}, {50, 30}, {20, 250}};
  for (const auto &frame : frames)
  {
    a.Add(frame[0]);
    // Skipping the call for 0 keeps the number of Add calls for b at two.
    if (frame[1]) b.Add(frame[1]);
    log.EndFrame(0.01f, 30);
  }
  log.ReportPeaks(10, false);
  // The peak is the third frame, where b reached 250: scaled by 10 that is 25, beside 20 for a.
  // The averages divide by all three frames, although b was idle in the first: 80 / 3 gives 27 and
  // 280 / 3 / 10 gives 9. The two calls of b over three frames give 0.
  EXPECT_EQ(recorder.Texts(Kind::Log), (std::vector<std::string>{"     b     a", "    25    20", "     1     1",
                                                                  "     a     b", "    27     9", "     1     0"}));

  // The peak is the frame with the largest unscaled value; a later frame wins a tie.
  recorder.Clear();
  // This equals the 250 that b reached one frame earlier, so the tie goes to a.
  a.Add(250);
  log.EndFrame(0.01f, 30);
  a.Add(1);
  log.EndFrame(0.01f, 30);
  log.ReportPeaks(1, false);
  std::vector<std::string> lines = recorder.Texts(Kind::Log);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "     a");
  EXPECT_EQ(lines[1], "   250");
  recorder.Clear();
  log.ReportPeaks(1, true);
  lines = recorder.Texts(Kind::Log);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1], "     1") << "the latest frame";

  // A history older than 16 frames no longer counts.
  recorder.Clear();
  for (int i = 0; i < 16; ++i) log.EndFrame(0.01f, 30);
  log.ReportPeaks(10, true);
  EXPECT_TRUE(recorder.Reports().empty());
}

TEST(PerfLogReport, AnInactiveLogReportsPeaksOfTheLatestFrameOnlyWhenAsked)
{
  PerfLog log(false);
  PerfCounter a(log, "a", "x", 1);
  a.Add(4);
  // History is kept while the log is inactive too, which is what the request for the latest frame
  // reads below.
  log.EndFrame(0.01f, 30);
  RecordingAppFrame recorder;
  log.ReportPeaks(10, false);
  EXPECT_TRUE(recorder.Reports().empty());
  log.ReportPeaks(10, true);
  EXPECT_EQ(recorder.Texts(Kind::Log), (std::vector<std::string>{"     a", "     4", "", "     a", "     4", ""}))
      << "a log that is not extended writes an empty counts line";
}

TEST(PerfLogFrame, ASlotWithoutScaleHasAHeaderColumnButNoValue)
{
  TempFile file("noscale");
  {
    PerfLog log(false);
    PerfCounter ticks(log, "ticks", "other", 0);
    PerfCounter draws(log, "draws", "other", 1);
    log.OpenFile(file.Path());
    log.SetActive(true);
    for (int i = 0; i < 4; ++i)
    {
      ticks.Add(100);
      draws.Add(3);
      log.Frame(10.0f);
      log.EndFrame(0.1f, 30);
    }
    log.CloseFile();
  }
  std::vector<std::string> lines = file.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "   fps  wset Alloc NFree ticks draws");
  // The header has six columns but the data line five, since the slot with scale 0 writes not even
  // blanks. The value of draws therefore follows directly after the first 24 characters.
  EXPECT_EQ(lines[2].size(), 30u);
  EXPECT_EQ(lines[2].substr(24), "     3");
}

TEST(PerfLogFile, PrintAndFlushWriteThroughTheSameLineEnds)
{
  TempFile file("print");
  PerfLogFile out;
  out.Print("%s-%d\n", "x", 5);
  EXPECT_FALSE(out.IsOpen()) << "without a file nothing is written";
  out.Open(file.Path());
  out.Print("%s-%d\n", "x", 5);
  out.WriteInt(42);
  out.WriteFloat(1.5f);
  out.Write("\n");
  // The file is read while still open, so the text has to leave the buffer first.
  out.Flush();
  EXPECT_EQ(file.Read(), "x-5\r\n    42  1.50\r\n") << "a flush puts everything into the file";
  out.Close();
  out.Open("");
  EXPECT_FALSE(out.IsOpen());
}
