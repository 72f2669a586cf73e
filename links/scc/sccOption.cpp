// The option that names the source-control project: split, opened, written back.
#include "links/scc/sccOption.hpp"

#include "links/scc/sccFunctions.hpp"

#include <cstring>

// Stored option text becomes project calls and back: opening splits the text and passes the parts
// on as project, local path, auxiliary path, user, while formatting asks the project for the same
// four and joins them in the text's own order.
SccOptionParts SplitSccOption(const char *text)
{
  SccOptionParts split;
  if (!text)
    return split;
  for (int i = 0; i < 4; ++i)
  {
    // The fourth round does not search, so "a*b*c*d*e" gives "a", "b", "c" and "d*e".
    const char *star = i < 3 ? std::strchr(text, '*') : nullptr;
    split.present[i] = true;
    split.parts[i] = star ? std::string(text, size_t(star - text)) : std::string(text);
    if (!star)
      break;
    text = star + 1;
  }
  return split;
}

bool OpenSccProjectFromOption(SccFunctions *project, const char *text, bool select)
{
  if (!project)
    return false;
  if ((!text || !*text) && !select)
    return false;
  SccOptionParts parts = SplitSccOption(text ? text : "");
  int32_t code = select ? project->SelectProjectEx(parts.ProjectName(), parts.LocalPath(), parts.AuxPath(), parts.User())
                        : project->Open(parts.ProjectName(), parts.LocalPath(), parts.AuxPath(), parts.User());
  return code == 0;
}

std::string FormatSccOption(SccFunctions &project)
{
  auto text = [](const char *part) { return std::string(part ? part : ""); };
  return text(project.GetAuxPath()) + "*" + text(project.GetUserName()) + "*" + text(project.GetProjectName()) + "*" +
         text(project.GetLocalPath());
}
