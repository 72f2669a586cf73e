// The command line of a script menu item that runs as a program of its own.
#include "shell/script/externalCommand.hpp"

namespace
{
bool IsBlank(char c)
{
  return c >= 1 && c <= 32;
}

// The end of the leading blanks and options of the line.
size_t EndOfOptions(const std::string &line)
{
  size_t at = 0;
  for (;;)
  {
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at >= line.size() || line[at] != '-') return at;
    while (at < line.size() && !IsBlank(line[at])) ++at;
  }
}

// Every "%1" replaced by the quoted document path; one the item put in quotes already
// takes the path as it is.
std::string Substitute(const std::string &text, const std::string &documentPath)
{
  std::string out;
  for (size_t i = 0; i < text.size(); ++i)
  {
    if (text.compare(i, 2, "%1") != 0)
    {
      out += text[i];
      continue;
    }
    bool quoted = i > 0 && text[i - 1] == '"' && i + 2 < text.size() && text[i + 2] == '"';
    out += quoted ? documentPath : QuotedPath(documentPath);
    ++i;
  }
  return out;
}

std::string Trimmed(const std::string &text)
{
  size_t first = 0, last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}
} // namespace

std::string QuotedPath(const std::string &path)
{
  return '"' + path + '"';
}

ExternalCommand BuildExternalCommand(const std::string &itemLine, const std::string &programPath,
                                     const std::string &documentPath, const std::string &logPath)
{
  ExternalCommand command;
  command._program = programPath;
  std::string line = QuotedPath(programPath);
  if (Trimmed(itemLine).empty())
    line += ' ' + QuotedPath(documentPath);
  else
  {
    size_t split = EndOfOptions(itemLine);
    for (const std::string &part : {itemLine.substr(0, split), itemLine.substr(split)})
      if (!Trimmed(part).empty()) line += ' ' + Trimmed(Substitute(part, documentPath));
  }
  if (!logPath.empty()) line += ' ' + QuotedPath(logPath);
  command._commandLine = line;
  return command;
}
