// Start-up step 92: the last failure of script preprocessing, whose file name is released
// when the program ends. Included by the program's globals unit, or by the script
// services' own (script/Services/scriptServicesGlobals.cpp) in a program that has none
// (see base/Common/startupStep.hpp).
#include "base/Common/startupStep.hpp"
#include "script/Services/scriptPreproc.hpp"

// No failure yet: code and line 0, the texts empty.
PreprocFailure GPreprocLastFailure;
static StartupStep GStartupStep92(92);
