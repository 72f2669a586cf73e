// The material editor host's file name rule.
#include "materialhost/hostFileName.hpp"

// Turns a command line into a file name by plain string steps, with the system's path and code
// page lookups passed in as callbacks. CommandTextAfterProgram cuts off the program name, the two
// quote functions strip the quotes, PigmoraFullFileName makes the path full and long, and
// PigmoraPluginFileName narrows it to single bytes.
std::string PigmoraFileName(const char *commandText)
{
  std::string name = commandText ? commandText : "";
  if (!name.empty() && name.front() == '"')
  {
    name.erase(0, 1);
    if (!name.empty())
      name.pop_back();
  }
  return name;
}

std::u16string PigmoraFileNameWide(const char16_t *commandText)
{
  std::u16string name = commandText ? commandText : u"";
  if (!name.empty() && name.front() == u'"')
  {
    name.erase(0, 1);
    if (!name.empty())
      name.pop_back();
  }
  return name;
}

std::u16string CommandTextAfterProgram(const char16_t *commandLine)
{
  std::u16string line = commandLine ? commandLine : u"";
  size_t at = 0;
  if (!line.empty() && line[0] == u'"')
  {
    // The search starts at 1 to pass the opening quote. Without a closing one the whole line
    // counts as the program's name and the result is empty.
    size_t close = line.find(u'"', 1);
    at = close == std::u16string::npos ? line.size() : close + 1;
  }
  else
    while (at < line.size() && line[at] != u' ' && line[at] != u'\t')
      ++at;
  while (at < line.size() && (line[at] == u' ' || line[at] == u'\t'))
    ++at;
  return line.substr(at);
}

std::string PigmoraPluginFileName(const std::u16string &name, const ToCodePage &toCodePage,
                                  const ShortPathOf &shortPathOf)
{
  std::string out;
  // The callback must fill out even when it returns false, because that text is the last fallback
  // below.
  if (toCodePage(name, out))
    return out;
  std::u16string shortPath;
  std::string shortOut;
  if (shortPathOf(name, shortPath) && toCodePage(shortPath, shortOut))
    return shortOut;
  return out;
}

std::u16string PigmoraFullFileName(const std::u16string &name, const PathOf &fullPathOf, const PathOf &longPathOf)
{
  if (name.empty())
    return name;
  std::u16string full;
  if (!fullPathOf(name, full) || full.empty())
    full = name;
  std::u16string longName;
  if (longPathOf(full, longName) && !longName.empty())
    return longName;
  return full;
}
