// Start-up step 77: the preprocessor's not-found define. Included by the program's
// globals unit, or by the configuration library's own (config/configGlobals.cpp) in a
// program that has none (see base/Common/startupStep.hpp).
#include "base/Common/startupStep.hpp"
#include "config/PreprocC/preproc.hpp"

// An empty define record: no body, no parameters, taking no arguments.
const Preproc::DefineSymb GPreprocDefineNotFound;
static StartupStep GStartupStep77(77);
