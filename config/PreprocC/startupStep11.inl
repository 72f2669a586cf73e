// Start-up step 11: the preprocessor's not-found macro parameter. Included by the
// program's globals unit, or by the configuration library's own (config/configGlobals.cpp)
// in a program that has none (see base/Common/startupStep.hpp).
#include "base/Common/startupStep.hpp"
#include "config/PreprocC/preproc.hpp"

// Named "00NULL00" in a heap block of its own, with no value; freed at exit.
const Preproc::MacroParam GPreprocParamNotFound;
static StartupStep GStartupStep11(11);
