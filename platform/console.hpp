#pragma once

#include "platform/fileIo.hpp"

// The process's console: its three standard handles, and a console of its own for a
// process that has none (a window program on Windows; Linux programs always have the
// three descriptors).
namespace Platform
{
// The standard handles; InvalidFile where the process has none.
FileHandle StandardInputHandle();
FileHandle StandardOutputHandle();
FileHandle StandardErrorHandle();
// Whether the process has at least one of the three.
bool HasStandardHandle();

// Gives the process a console of its own: Ctrl+C and the other console events are
// swallowed, and the console window has no Close command, since closing it would end the
// whole program. False when no console can be made (always on Linux).
bool AllocateConsole();
// Frees the console AllocateConsole made and clears the three standard handles.
void FreeAllocatedConsole();
// Whether the process's console window offers the Close command; false without a window.
bool ConsoleWindowCanClose();
} // namespace Platform
