#include "base/tests/support/testFiles.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

std::string TestFolder(const char *name)
{
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / name / testing::UnitTest::GetInstance()->current_test_info()->name();
  std::filesystem::create_directories(folder);
  return folder.string();
}

std::string ReadFileBytes(const std::string &path)
{
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

uint32_t LittleU32(const std::string &bytes, size_t at)
{
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | uint8_t(bytes[at + size_t(i)]);
  return value;
}

uint64_t LittleU64(const std::string &bytes, size_t at)
{
  return LittleU32(bytes, at) | uint64_t(LittleU32(bytes, at + 4)) << 32;
}
