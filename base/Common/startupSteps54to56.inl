// Start-up steps 54 to 56: the names of the crash reporter's call stacks. Included by the
// program's globals unit only (see base/Common/startupStep.hpp).
#include "base/Common/startupStep.hpp"
#include "base/Debugging/mapFile.hpp"
#include "platform/crashSupport.hpp"

// 53 (the reporter's remembered texts) and 50 are plain data of GCrashReport.
// 54: the map-file symbol list: empty, read when a report first needs it; freed at exit.
MapFile GMapFile;
static StartupStep GStartupStep54(54);
// 55, 56: the debug-help library is loaded and the platform's undecorator looked up in
// it, in one call; none where the library or the function is missing, and the map reader
// then uses its own.
Platform::UnDecorateFunction GUnDecorateSymbolName = Platform::FindSymbolUnDecorator();
static StartupStep GStartupStep56(56);
