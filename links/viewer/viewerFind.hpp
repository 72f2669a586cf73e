#pragma once

// The text work of finding and starting the viewer program from its command line.
#include <string>
#include <vector>

namespace Viewer
{
// Every prefix of the command line that ends before a white-space character, a '.', or at
// the end of the text, shortest first: the candidates for a running program's full path
// (a command line may hold a path with blanks and no quotes).
std::vector<std::string> ProgramPathPrefixes(const char *commandLine);

// The folder the viewer starts in: the configured folder when it is not empty; otherwise
// the program's folder from the command line (the quoted text, else the text before the
// first blank) up to and with its last backslash; empty when it has none.
std::string StartFolder(const char *configured, const char *commandLine);
} // namespace Viewer
