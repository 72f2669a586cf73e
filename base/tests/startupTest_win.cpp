// The crash filter of a program's start-up under Wine: the program's own start-up puts its
// filter in place of the reporter's, and at exit the reporter's removal puts back the
// filter that was in force before the reporter's step, not the program's.
#include "base/Common/startupStep.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace
{
LONG WINAPI ApplicationFilter(EXCEPTION_POINTERS *) { return EXCEPTION_CONTINUE_SEARCH; }

LPTOP_LEVEL_EXCEPTION_FILTER GReportersFilter = nullptr;

// Step 46 of the test program's globals unit is cleaned up after the crash filter (52).
void ReportFilterAfterRemoval(int32_t note)
{
  if (note != -46) return;
  LPTOP_LEVEL_EXCEPTION_FILTER inForce = SetUnhandledExceptionFilter(nullptr);
  SetUnhandledExceptionFilter(inForce);
  const char *which = inForce == ApplicationFilter  ? "the program's"
                      : inForce == GReportersFilter ? "the reporter's"
                                                    : "the earlier one";
  std::fprintf(stderr, "filter in force after the reporter's removal: %s\n", which);
  std::fflush(stderr);
}
} // namespace

TEST(StartupCrashFilterDeathTest, AtExitTheFilterBeforeTheReportersComesBackNotTheProgramsOwn)
{
  EXPECT_EXIT(
      {
        // The program's start-up replaces the reporter's filter without keeping it.
        GReportersFilter = SetUnhandledExceptionFilter(ApplicationFilter);
        SetStartupTraceSink(ReportFilterAfterRemoval);
        std::exit(0);
      },
      testing::ExitedWithCode(0), testing::HasSubstr("after the reporter's removal: the earlier one\n"));
}
