// Start-up step 44: the default path. Included by the program's globals unit only (see
// base/Common/startupStep.hpp).
#include "base/Common/pathname.hpp"
#include "base/Common/startupStep.hpp"

// The current folder of this moment with the file name "*.*".
Pathname GDefaultPath(nullptr);
static StartupStep GStartupStep44(44);
