// Dependency names made into full paths under the texture root.
#include "links/sccwalk/sccNames.hpp"

#include "base/Strings/asciiCase.hpp"

#include <cstring>
#include <vector>

namespace
{
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Characters no Windows file name holds; a colon is allowed only after the drive.
bool HasForbiddenCharacter(const std::string &part)
{
  // The cast matters where char is signed: bytes above 127 would be negative there and be taken
  // for control characters.
  for (char c : part)
    if (static_cast<unsigned char>(c) < 32 || std::strchr("<>:\"|?*", c))
      return true;
  return false;
}
} // namespace

// Works on the text alone and never asks the file system: "C:/a/./b/../c" becomes "C:\a\c". The
// result is empty when ".." would climb above the drive, share or start of the path.
std::string NormaliseWindowsPath(const std::string &path)
{
  if (path.empty())
    return {};
  std::string start;
  size_t at = 0;
  bool share = false;
  // Setting this bit makes an upper-case letter lower-case, so one range covers both.
  char letter = char(path[0] | 0x20);
  if (path.size() >= 2 && letter >= 'a' && letter <= 'z' && path[1] == ':')
  {
    start = path.substr(0, 2);
    at = 2;
    if (at < path.size() && IsSeparator(path[at]))
      start += '\\';
  }
  else if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]))
  {
    // A share: its server and share names belong to the start.
    share = true;
    start = "\\\\";
    at = 2;
    // Both names are required, and as part of the start they cannot be removed by "..".
    for (int names = 0; names < 2; ++names)
    {
      while (at < path.size() && IsSeparator(path[at]))
        ++at;
      size_t end = at;
      while (end < path.size() && !IsSeparator(path[end]))
        ++end;
      if (end == at)
        return {};
      if (names > 0)
        start += '\\';
      start += path.substr(at, end - at);
      at = end;
    }
  }
  else if (IsSeparator(path[0]))
    start = "\\";

  std::vector<std::string> parts;
  while (at < path.size())
  {
    while (at < path.size() && IsSeparator(path[at]))
      ++at;
    size_t end = at;
    while (end < path.size() && !IsSeparator(path[end]))
      ++end;
    std::string part = path.substr(at, end - at);
    at = end;
    if (part.empty() || part == ".")
      continue;
    if (part == "..")
    {
      if (parts.empty())
        return {};
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string result = start;
  for (size_t i = 0; i < parts.size(); ++i)
  {
    // The start of a share, such as "\\srv\db", ends without a separator, so its first part needs
    // one too.
    if (i > 0 || share)
      result += '\\';
    result += parts[i];
  }
  return result;
}

// Compares text without regard to case, so both paths must be normalised before. The folder counts
// as inside itself.
bool IsPathInside(const std::string &path, const std::string &folder)
{
  if (folder.empty() || path.size() < folder.size())
    return false;
  if (CompareNoCaseAscii(path.substr(0, folder.size()).c_str(), folder.c_str()) != 0)
    return false;
  // The match must end at a separator: "C:\work2" begins with "C:\work" but is not in it. A folder
  // like "C:\" already ends in one.
  return path.size() == folder.size() || folder.back() == '\\' || path[folder.size()] == '\\';
}

std::string SccDependencyPath(const std::string &root, const char *name)
{
  if (!name || !*name || name[0] == '#')
    return {};
  // Just one backslash is dropped, and the rest is joined to the root, so "\\srv\x" under "P:\"
  // becomes "P:\srv\x" and not a share.
  std::string rest = name[0] == '\\' ? name + 1 : name;
  if (rest.empty())
    return {};
  std::string normalRoot = NormaliseWindowsPath(root);
  if (normalRoot.empty())
    return {};
  char letter = char(rest[0] | 0x20);
  bool hasDrive = rest.size() >= 2 && letter >= 'a' && letter <= 'z' && rest[1] == ':';
  // Everything after the drive must be plain names.
  if (HasForbiddenCharacter(hasDrive ? rest.substr(2) : rest))
    return {};
  // A name with a drive is taken as it stands and has to pass the test against the root like the
  // others.
  std::string joined = hasDrive ? rest : root + (root.empty() || IsSeparator(root.back()) ? "" : "\\") + rest;
  std::string path = NormaliseWindowsPath(joined);
  // Tested after normalising, so ".." is already resolved: under "P:\work", "..\work2\a.paa" is
  // refused, and so is "tex\..", which is the root itself.
  if (path.empty() || path.size() == normalRoot.size() || !IsPathInside(path, normalRoot))
    return {};
  return path;
}
