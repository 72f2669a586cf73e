#pragma once

#include <cstdint>

// The process-wide objects that need code to start are built before main, in one fixed
// order of numbered steps, and cleaned up after main in the reverse order. The language
// orders the construction of globals only within one translation unit, so every program
// has exactly one globals unit that defines them, one after the other, in step order;
// the run time then destroys them in the reverse order by itself. Objects whose start
// value is plain data are constinit where they are defined and need no step: they serve
// from the first instruction.
//
// The base library's steps are written in the step files below, one file for each run
// of steps that no other subsystem's step interrupts:
//
//   base/Common/startupSteps01to04.inl   the performance log: memory query, logs, scale
//   base/Common/startupStep44.inl        the default path
//   base/Common/startupStep52.inl        the crash filter (programs only)
//   base/Common/startupSteps54to56.inl   the map file and the undecorator
//   base/Common/startupStep81.inl        the random tables
//
// base/Common/coreGlobals.cpp includes them in order with nothing between, the crash
// filter left out: that is the globals unit of every program that has none of its own
// (the test programs of the libraries). A program writes its own globals unit, which
// includes every step file in the same order and defines its own objects in the gaps
// where their steps belong:
//
//   #include "base/Common/startupSteps01to04.inl"
//   ... steps 5 to 10 of the program ...
//   #include "config/PreprocC/startupStep11.inl"
//   ... steps 12 to 43 ...
//   #include "base/Common/startupStep44.inl"
//   ... steps 45 to 51 ...
//   #include "base/Common/startupStep52.inl"
//   #include "base/Common/startupSteps54to56.inl"
//   ... steps 57 to 66 ...
//   #include "config/ParamFile/startupSteps67to72.inl"
//   ... steps 73 to 76 ...
//   #include "config/PreprocC/startupStep77.inl"
//   ... steps 78 to 80 ...
//   #include "base/Common/startupStep81.inl"
//   ... steps 82 to 87 ...
//   #include "model/startupStep88.inl"
//   ... steps 89 to 91 ...
//
// (the configuration and model step files only when the program links those libraries;
// their default units are config/configGlobals.cpp and model/modelGlobals.cpp; see
// model/tests/startupProgramGlobals.cpp for a whole unit).
//
// It then defines every global that coreGlobals.cpp defines, so the linker never takes
// that unit from the base library (a step file left out shows as a duplicate definition
// when the program is linked). The step files hold nothing but these definitions, and
// their step objects are local to the unit.
//
// A StartupStep is placed after the object of its step, or stands for a step that is
// only code. It notes the step in the start-up trace when it is built and again when it
// is cleaned up (which is just before the object before it is destroyed), so the order
// can be checked; and it runs the step's code and clean-up, when the step has any.
class StartupStep
{
public:
  using Code = void (*)();

  explicit StartupStep(int32_t step, Code start = nullptr, Code cleanUp = nullptr);
  ~StartupStep();

  StartupStep(const StartupStep &) = delete;
  StartupStep &operator=(const StartupStep &) = delete;

private:
  int32_t _step;
  Code _cleanUp;
};

// The start-up trace: the step numbers in the order the steps were built (positive) and
// cleaned up (negative). Holds the first MaxStartupTrace notes of the run.
constexpr int32_t MaxStartupTrace = 512;
int32_t StartupTraceSize();
int32_t StartupTraceAt(int32_t index);
// Calls the function with each note from now on, as it is made (null: none), so that the
// clean-ups after main can be watched.
using StartupTraceSink = void (*)(int32_t note);
void SetStartupTraceSink(StartupTraceSink sink);
