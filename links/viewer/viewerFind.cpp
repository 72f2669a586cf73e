/*
 * Cuts candidate program paths and a start folder out of a command line by scanning the text
 * alone, without asking the file system.
 */
#include "links/viewer/viewerFind.hpp"

#include <cstring>

namespace Viewer
{
namespace
{
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
} // namespace

std::vector<std::string> ProgramPathPrefixes(const char *commandLine)
{
  std::vector<std::string> prefixes;
  if (!commandLine) return prefixes;
  size_t n = std::strlen(commandLine);
  // Starting at 1 keeps prefixes non-empty and makes the look at the previous character valid.
  // That look skips a cut after a blank, so a run of blanks gives one prefix.
  for (size_t i = 1; i <= n; ++i)
    if (i == n || IsBlank(commandLine[i]) || commandLine[i] == '.')
      if (!IsBlank(commandLine[i - 1])) prefixes.emplace_back(commandLine, i);
  return prefixes;
}

std::string StartFolder(const char *configured, const char *commandLine)
{
  if (configured && *configured) return configured;
  std::string program;
  const char *text = commandLine ? commandLine : "";
  if (*text == '"')
  {
    const char *end = std::strchr(text + 1, '"');
    program = end ? std::string(text + 1, end) : std::string(text + 1);
  }
  else
  {
    size_t length = 0;
    while (text[length] && text[length] != ' ') ++length;
    program.assign(text, length);
  }
  size_t slash = program.rfind('\\');
  // The backslash is kept, so "C:\v\vistrak.exe" gives "C:\v\".
  return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}
} // namespace Viewer
