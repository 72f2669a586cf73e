/*
 * Gives tests names for their files, built from the running test so that cases running side by
 * side keep apart, and the means to fill, read and decode those files.
 */
#include "base/tests/support/testFiles.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

// Call it only while a test runs: the test info is null otherwise, and its name is part of the
// path.
std::string TestFolder(const char *name)
{
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / name / testing::UnitTest::GetInstance()->current_test_info()->name();
  std::filesystem::create_directories(folder);
  return folder.string();
}

std::string TempFileName(const char *name)
{
  const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
  std::string path = testing::TempDir();
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  path += "vx_";
  // Test Suite.Case and the name "a.bin" give "vx_Suite_Case_a.bin"; outside a test the middle
  // part is left out.
  if (test) path += std::string(test->test_suite_name()) + "_" + test->name() + "_";
  return path + name;
}

void WriteWholeFile(const std::string &name, const std::string &bytes)
{
  std::FILE *file = std::fopen(name.c_str(), "wb");
  // A failed ASSERT returns from this function only; the calling test goes on.
  ASSERT_NE(file, nullptr) << name;
  if (!bytes.empty())
  {
    // EXPECT rather than ASSERT, so a short write still reaches fclose.
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size()) << name;
  }
  std::fclose(file);
}

std::string PatternBytes(size_t n)
{
  std::string bytes(n, '\0');
  // i * 7 alone would repeat every 256 bytes; the i / 251 term shifts the pattern, so byte 256 is
  // 1 where byte 0 is 0.
  for (size_t i = 0; i < n; ++i) bytes[i] = char((i * 7 + i / 251) & 0xFF);
  return bytes;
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
  // Starts at the highest byte: 78 56 34 12 gives 0x12345678. The caller must make sure that four
  // bytes exist from `at`.
  for (int i = 3; i >= 0; --i) value = value << 8 | uint8_t(bytes[at + size_t(i)]);
  return value;
}

uint64_t LittleU64(const std::string &bytes, size_t at)
{
  return LittleU32(bytes, at) | uint64_t(LittleU32(bytes, at + 4)) << 32;
}

std::string TestDataPath(const std::string &relative)
{
  const char *folder = std::getenv("VX_TESTDATA_DIR");
  if (!folder || !*folder)
  {
    // Marks the test as failed but does not stop it, so a path is still returned.
    ADD_FAILURE() << "VX_TESTDATA_DIR names no folder: run the tests through CTest";
    return relative;
  }
  return std::string(folder) + "/" + relative;
}
