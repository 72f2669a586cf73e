// The material editor host's file name rule.
#include "materialhost/hostFileName.hpp"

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
