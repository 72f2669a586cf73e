#pragma once

#include <cstddef>

namespace Platform
{
// Hands a text to the debugger's output: the debugger channel on Windows, standard
// error on Linux. Safe from any thread and during static initialisation and exit.
void DebugOutput(const char *text);
// Writes the bytes to the process's standard output when it has one (a Windows program
// without a console has none: nothing is written); false when nothing was written.
bool WriteStandardOutput(const char *data, size_t size);
} // namespace Platform

// Stops at the point of the failure: a debugger breaks here; without one the trap is an
// exception nobody handles, which reaches the unhandled-exception handling and ends the
// process.
#if defined(__i386__) || defined(__x86_64__)
#define PLATFORM_BREAKPOINT() __asm__ volatile("int3")
#else
#define PLATFORM_BREAKPOINT() __builtin_trap()
#endif
