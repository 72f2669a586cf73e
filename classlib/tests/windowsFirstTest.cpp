// A unit that includes the system's Windows header before any of ours still calls the
// one CString::LoadString the base library defines.
#include <windows.h>

#include "classlib/resources.hpp"
#include "classlib/tests/sampleResource.h"

#include <gtest/gtest.h>

TEST(ClassLibHeaders, WindowsHeaderFirstStillCallsTheBaseLibrarysLoadString)
{
  CString text;
  EXPECT_TRUE(text.LoadString(IDS_SAMPLE_QUESTION));
  EXPECT_STREQ(text, "Save the sample?");
  // The A form of the system call is named where it is meant.
  char buffer[64];
  EXPECT_GT(::LoadStringA(GetResourceHandle(), IDS_SAMPLE_TITLE, buffer, sizeof buffer), 0);
}
