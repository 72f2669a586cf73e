// Start-up step 88: the free list of detached face records. Included by the program's
// globals unit, or by the model library's own (model/modelGlobals.cpp) in a program that
// has none (see base/Common/startupStep.hpp).
#include "base/Common/startupStep.hpp"
#include "model/faceT.hpp"

// Empty; every record on it is freed at exit.
FacePool GFacePool;
static StartupStep GStartupStep88(88);
