// The globals unit of a program that brings none of its own, the test programs of the
// libraries: the base library's start-up steps in their order, with nothing between them
// (see base/Common/startupStep.hpp). A program that has its own globals unit defines all
// of this there, and the linker then never takes this unit.
//
// The crash filter (step 52) is a program's: here a death test would leave a report and
// a full-memory dump beside the test program each time it ends.
//
// The base library's other steps start as plain data and are constant-initialised where
// they are defined (the service objects, the string banks and their locks, the string
// resource cache, the crash reporter's state, the matrix constants and tables, the bank
// list); the release-on-demand registry (6) and the bank decoders (79) are built on first
// use, so that code registering from any start-up step finds them. The configuration
// and model steps (11, 67 to 72, 77, 88) belong to libraries above this one, which this
// unit cannot name: each of those libraries has a globals unit of its own for programs
// without one (config/configGlobals.cpp, model/modelGlobals.cpp), and a program's
// globals unit places their step files in their gaps.
#include "base/Common/startupSteps01to04.inl"
// Step 11 goes here in a program's unit: the preprocessor's not-found macro parameter
// ("00NULL00"), config/PreprocC/startupStep11.inl.
#include "base/Common/startupStep44.inl"
#include "base/Common/startupSteps54to56.inl"
#include "base/Common/startupStep81.inl"
