/*
 * Checks in a child process that a failed DiagAssert reports its text, and that the breakpoint
 * exception it raises reaches the unhandled-exception filter and ends the process.
 */
#include "base/Debugging/diag.hpp"
#include "base/tests/support/recordingAppFrame.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

namespace
{
// Stands in for the application's unhandled-exception filter: it names the exception it
// received and lets the platform's default handling end the process.
LONG WINAPI ReportingFilter(EXCEPTION_POINTERS *info)
{
  std::fprintf(stderr, "unhandled exception 0x%08lX reached the filter\n",
               static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode));
  // Flushed because the process ends once the filter has returned.
  std::fflush(stderr);
  return EXCEPTION_EXECUTE_HANDLER;
}
} // namespace

TEST(BreakpointTrapDeathTest, AFailedAssertionReachesTheUnhandledExceptionFilterAndEndsTheProcess)
{
  // The condition is false, as no running program has process id 0. The exception code becomes the
  // exit status, compared as unsigned because 0x80000003 is negative in an int. Going on after the
  // trap would exit with 0 and print the text the matcher rules out.
  EXPECT_EXIT(
      {
        SetUnhandledExceptionFilter(ReportingFilter);
        RecordingAppFrame recorder(true);
        DiagAssert(GetCurrentProcessId() == 0);
        std::fprintf(stderr, "went on after the trap\n");
        std::exit(0);
      },
      [](int status) { return static_cast<unsigned>(status) == EXCEPTION_BREAKPOINT; },
      AllOf(HasSubstr("Assertion failed 'GetCurrentProcessId() == 0'"),
            HasSubstr("unhandled exception 0x80000003 reached the filter"), Not(HasSubstr("went on"))));
}
