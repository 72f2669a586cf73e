// Folders and files of the geometry tests in the Windows path form the library takes.
#pragma once

#include "base/tests/support/testFiles.hpp"

#include <filesystem>
#include <string>

namespace GeometryFiles
{
// A fresh folder for the running test, as a root in the Windows form (backslashes,
// ending with one), emptied first.
inline std::string Root(const char *name)
{
  std::string folder = TestFolder(name);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  for (char &c : folder)
    if (c == '/') c = '\\';
  if (folder.back() != '\\') folder += '\\';
  return folder;
}

// The native path of root + relative name (backslashes in both).
inline std::string Native(const std::string &root, const std::string &name)
{
  std::string path = root + name;
#ifndef _WIN32
  for (char &c : path)
    if (c == '\\') c = '/';
#endif
  return path;
}

// Writes a file at root + name, making its folders.
inline void Write(const std::string &root, const std::string &name, const std::string &text)
{
  std::string path = Native(root, name);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  WriteWholeFile(path, text);
}

inline std::string Read(const std::string &root, const std::string &name) { return ReadFileBytes(Native(root, name)); }
inline bool Exists(const std::string &root, const std::string &name)
{
  return std::filesystem::exists(Native(root, name));
}
} // namespace GeometryFiles
