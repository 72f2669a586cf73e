// The start-up steps of the process-wide objects: their order, their clean-up in the
// reverse order at exit, and the start values the base library's steps give. Built twice:
// with the base library's own globals unit, and as a program with a globals unit of its
// own that puts its steps between the library's (startupProgramGlobals.cpp).
#include "base/Common/pathname.hpp"
#include "base/Common/startupStep.hpp"
#include "base/Debugging/crashReport.hpp"
#include "base/Debugging/mapFile.hpp"
#include "base/Debugging/perfLog.hpp"
#include "base/Math/randomTables.hpp"
#include "base/tests/support/recordingAppFrame.hpp"
#include "platform/crashSupport.hpp"
#include "platform/perfCounters.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using testing::ElementsAreArray;
using testing::EndsWith;
using testing::HasSubstr;

namespace
{
#ifdef VX_STARTUP_PROGRAM_STEPS
// The stand-ins of the program's own steps sit in the gaps of the library's steps.
const std::vector<int32_t> Steps = {1, 2, 3, 4, 8, 14, 18, 44, 46, 52, 54, 56, 57, 81, 88};
#else
// The crash filter (52) is a program's step.
const std::vector<int32_t> Steps = {1, 2, 3, 4, 44, 54, 56, 81};
#endif

std::vector<int32_t> Trace()
{
  std::vector<int32_t> notes;
  for (int32_t i = 0; i < StartupTraceSize(); ++i) notes.push_back(StartupTraceAt(i));
  return notes;
}

// The clean-up notes as one line, e.g. "clean-up: -81 -56 ... -1", written when the first
// step, which is cleaned up last, is done.
void PrintCleanUpWhenDone(int32_t note)
{
  if (note != -1) return;
  std::string line = "clean-up:";
  for (int32_t entry : Trace())
    if (entry < 0) line += " " + std::to_string(entry);
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

std::string ExpectedCleanUp()
{
  std::string line = "clean-up:";
  for (auto step = Steps.rbegin(); step != Steps.rend(); ++step) line += " " + std::to_string(-*step);
  return line + "\n";
}
} // namespace

TEST(StartupOrder, EveryStepIsBuiltBeforeMainInTheOrderOfItsNumber)
{
  EXPECT_THAT(Trace(), ElementsAreArray(Steps)) << "each step once, in step order, and no clean-up yet";
}

TEST(StartupOrderDeathTest, AtExitTheStepsAreCleanedUpInTheReverseOrder)
{
  EXPECT_EXIT(
      {
        SetStartupTraceSink(PrintCleanUpWhenDone);
        std::exit(0);
      },
      testing::ExitedWithCode(0), HasSubstr(ExpectedCleanUp()));
}

TEST(StartupValues, ThePerformanceLogsAreTheEventsLogWithoutAndTheTimingLogWithCountLines)
{
  auto reportLines = [](PerfLog &log) {
    RecordingAppFrame recorder;
    PerfCounter counter(log, "stEvt", "\"other\"");
    counter.Add(7);
    log.SetActive(true);
    log.ReportFrame(8);
    log.SetActive(false);
    return recorder.Texts(RecordingAppFrame::Kind::Log).size();
  };
  EXPECT_EQ(reportLines(GPerfEvents), 2u) << "names and values";
  EXPECT_EQ(reportLines(GPerfTiming), 3u) << "names, values and the number of additions";
  EXPECT_GE(GPerfEvents.Find("mSize"), 0) << "the events log carries the memory counters from its construction";
}

TEST(StartupValues, TheTimerScaleIsTheCounterFrequencyIn10MicrosecondUnitsOf16Ticks)
{
  EXPECT_EQ(PerfTimerScale(), int32_t(Platform::PerfCounterFrequency() / 100000 / 16));
  EXPECT_TRUE(Platform::BindProcessMemoryQuery()) << "the memory query is bound in both builds";
}

TEST(StartupValues, TheDefaultPathIsTheCurrentFolderWithAllFiles)
{
  Pathname path = GetDefaultPath();
  Pathname currentFolder("any.txt");
  EXPECT_STREQ(path.GetDirectory(), currentFolder.GetDirectory());
  EXPECT_STREQ(path.GetFiletitle(), "*");
  EXPECT_STREQ(path.GetExtension(), ".*");
}

#ifdef VX_STARTUP_PROGRAM_STEPS
TEST(StartupValues, AProgramsCrashFilterIsInstalledWithTheReportBesideTheProgram)
{
  char path[1024];
  ASSERT_TRUE(Platform::ProgramPath(path, sizeof(path)));
  std::string program(path);
  std::string name = program.substr(program.find_last_of("\\/") + 1);
  std::string report = name.substr(0, name.rfind('.')) + ".RPT";
  EXPECT_THAT(std::string(GCrashReport.GetReportPath()), EndsWith(report));
  EXPECT_FALSE(GCrashReport.IsOpen()) << "the report is opened only when there is something to report";
}
#else
TEST(StartupValues, ALibrarysTestProgramHasNoCrashFilter)
{
  EXPECT_STREQ(GCrashReport.GetReportPath(), "") << "no report path: InstallCrashFilter never ran";
}
#endif

TEST(StartupValues, TheMapIsEmptyUntilNeededAndTheUndecoratorIsThePlatforms)
{
  EXPECT_FALSE(GMapFile.IsLoaded());
  EXPECT_TRUE(GMapFile.IsEmpty());
  // Found under Wine; Linux has none, and the map reader then uses its own.
  EXPECT_EQ(GUnDecorateSymbolName, Platform::FindSymbolUnDecorator());
}

TEST(StartupValues, TheRandomTablesAreSeededFromTheDefaultApplicationObject)
{
  // The default object's tick value is 0, so the tables are the same in every run.
  RandomTables expected(RandomTables::CounterStart, 0);
  for (int32_t i : {0, 1, 100, 32767}) EXPECT_EQ(GRandomTables.ValueAt(i), expected.ValueAt(i)) << i;
}
