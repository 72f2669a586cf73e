// Paths as text for the formats that name files beside other files: either separator
// ("\" of the Windows form, "/" of a native path) ends a folder.
#pragma once

#include <string>

namespace PathText
{
inline std::string FileNameOf(const std::string &path)
{
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
// The folder without its last separator; empty for a bare name.
inline std::string FolderOf(const std::string &path)
{
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
// The name in the folder; the name alone when the folder is empty.
inline std::string Join(const std::string &folder, const std::string &name)
{
  if (folder.empty()) return name;
  char last = folder.back();
  return last == '\\' || last == '/' ? folder + name : folder + "\\" + name;
}
} // namespace PathText
