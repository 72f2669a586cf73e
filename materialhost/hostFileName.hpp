#pragma once
// The file name the material editor host takes from its command line.

#include <string>

// The command text after the program's name, as the entry receives it: the name is that
// text; one that begins with a double quote loses its first and its last character (the
// closing quote, or whatever stands last when it lacks one). No text gives the empty name.
std::string PigmoraFileName(const char *commandText);
