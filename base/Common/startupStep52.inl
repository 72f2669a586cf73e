// Start-up step 52: the crash filter. Included by a program's globals unit only (see
// base/Common/startupStep.hpp); the test programs of the libraries go without it, since
// a death test would leave a crash report and a full-memory dump each time it ends.
#include "base/Common/startupStep.hpp"
#include "base/Debugging/crashReport.hpp"

// After the program's application object and before the program's own start-up (which
// may put its own filter in place). Its removal at exit puts back the filter that was in
// force before this step.
static StartupStep GStartupStep52(52, InstallCrashFilter, RemoveCrashFilter);
