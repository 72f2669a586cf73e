// The proxy name dialog's rules: history, completion, line deletion, Browse paths.
#include "document/doc/proxyNameHistory.hpp"

#include "base/Strings/asciiCase.hpp"

namespace
{
bool EqualNoCase(std::string_view a, std::string_view b)
{
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ToLowerAscii(a[i]) != ToLowerAscii(b[i]))
      return false;
  return true;
}

// The data root as a folder: the proxy cache reads names relative to it the same way.
std::string RootFolder(std::string_view root)
{
  std::string folder(root);
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
    folder += '\\';
  return folder;
}
} // namespace

std::vector<std::string> SplitProxyHistory(std::string_view stored)
{
  std::vector<std::string> names;
  for (size_t end; (end = stored.find('|')) != std::string_view::npos; stored.remove_prefix(end + 1))
    names.emplace_back(stored.substr(0, end));
  return names;
}

std::string JoinProxyHistory(std::string_view chosen, const std::vector<std::string> &lines)
{
  std::string stored(chosen);
  stored += '|';
  for (const std::string &line : lines)
    if (!EqualNoCase(line, chosen))
      (stored += line) += '|';
  return stored;
}

int FindProxyCompletion(const std::vector<std::string> &lines, std::string_view before, std::string_view now,
                        size_t caret)
{
  // Only typing that adds at the end completes; deleting (of the completed part too)
  // leaves the text as the user made it.
  if (now.empty() || now.size() <= before.size() || caret != now.size())
    return -1;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].size() >= now.size() && EqualNoCase(std::string_view(lines[i]).substr(0, now.size()), now))
      return int(i);
  return -1;
}

bool ShouldDeleteProxyLine(std::string_view before, std::string_view now, bool droppedDown,
                           const std::string *selectedLine)
{
  return now.empty() && droppedDown && selectedLine && !before.empty() && *selectedLine == before;
}

std::string ProxyPathOfName(std::string_view root, std::string_view name)
{
  if (name.empty())
    return {};
  if (name.front() == '\\')
    name.remove_prefix(1);
  return RootFolder(root) + std::string(name) + ".p3d";
}

std::string ProxyNameOfPath(std::string_view root, std::string_view path)
{
  std::string folder = RootFolder(root);
  std::string name;
  if (!folder.empty() && path.size() > folder.size() && EqualNoCase(path.substr(0, folder.size()), folder))
    name = "\\" + std::string(path.substr(folder.size()));
  else
    name = std::string(path);
  size_t dot = name.rfind('.');
  size_t slash = name.find_last_of("\\/");
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
    name.erase(dot);
  return name;
}
