// The script services' steps (92 to 94) for a program that brings no globals unit of its own (the
// console runner, the test, fuzz and benchmark programs): its step file (see
// base/Common/startupStep.hpp).
//
// A program with its own globals unit includes the step file there, after the steps of
// the other libraries (the editor's script command tables come after step 91), and so
// defines every global defined here: the linker then never takes this unit from the
// library.
#include "script/Services/startupStep92.inl"
#include "script/Services/startupSteps93to94.inl"
