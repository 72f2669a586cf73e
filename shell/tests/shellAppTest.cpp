// The editor under Wine, driven inside the test program: start-up and shutdown, the log
// and the registry keys, the busy watchdog and its Stop, the options dialog, the file
// dialog's folder history and the input dialog.
#include "shell/app/config.hpp"
#include "shell/app/morphek2App.hpp"
#include "shell/app/vxAppFuncts.hpp"

#include "platform/classlib/testDriver.hpp"
#include "platform/classlib/testSeams.hpp"

#include <gtest/gtest.h>

TEST(EditorStart, Placeholder)
{
  EXPECT_TRUE(GVxAppFuncts.IsOpen());
}
