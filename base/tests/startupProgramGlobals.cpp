// The globals unit of a test program that has start-up steps of its own, written as a
// program writes its unit (base/Common/startupStep.hpp): the base library's step files in
// their order, the program's steps in the gaps where their numbers belong. Here the
// program's steps are stand-ins that only take their place in the trace.
#include "base/Common/startupStep.hpp"

#include "base/Common/startupSteps01to04.inl"
// Steps 5 to 43 of the program: stand-ins for the pens, the application object and its
// log service object.
static StartupStep GStartupStep8(8);
static StartupStep GStartupStep14(14);
static StartupStep GStartupStep18(18);
#include "base/Common/startupStep44.inl"
// Steps 45 to 51: a stand-in for the texts of the texture library.
static StartupStep GStartupStep46(46);
#include "base/Common/startupStep52.inl"
#include "base/Common/startupSteps54to56.inl"
// Steps 57 to 80: a stand-in for the script engine's state.
static StartupStep GStartupStep57(57);
#include "base/Common/startupStep81.inl"
// Steps 82 to 91: a stand-in for the free list of face records.
static StartupStep GStartupStep88(88);
