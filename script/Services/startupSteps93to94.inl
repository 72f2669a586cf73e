// Start-up steps 93 and 94: the Winsock start-up holder of the network commands (empty
// until the first of them; its clean-up stops the sockets that one started) and the
// process's console use of the console streams. Included by the program's globals unit
// after step 92, or by the script services' own (script/Services/scriptServicesGlobals.cpp)
// in a program that has none (see base/Common/startupStep.hpp).
#include "base/Common/startupStep.hpp"
#include "script/Services/archiveStream.hpp"

Ref<CWSA> GWinsock;
static StartupStep GStartupStep93(93);
constinit ConsoleUse GConsoleUse;
static StartupStep GStartupStep94(94);
