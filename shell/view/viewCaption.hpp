// The caption a view writes in its corner: its name and axis lock, and the time of the
// animation phase shown.
#pragma once

#include <string>

// format is the string-table text: "%s %s" (name, lock name) without a phase, or
// "%s Frame %.5f %s" (name, phase time, lock name) with one. A format that does not take
// its arguments in that form gives the name alone.
std::string FormatViewCaption(const char *format, const char *name, const char *lockName);
std::string FormatViewCaption(const char *format, const char *name, const char *lockName, float phaseTime);
