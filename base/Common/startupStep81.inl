// Start-up step 81: the random tables. Included by the program's globals unit only (see
// base/Common/startupStep.hpp).
#include "base/Common/startupStep.hpp"
#include "base/Math/randomTables.hpp"

// Seeded from the application object in force now, which is still the default one (tick
// value 0): the program installs its own only in its start-up, after every step.
RandomTables GRandomTables;
static StartupStep GStartupStep81(81);
