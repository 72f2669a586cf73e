#pragma once

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

// A file name in the test's temporary folder, unique to the running test.
inline std::string TempFileName(const char *name)
{
  const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
  std::string path = testing::TempDir();
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  path += "vx_";
  if (test) path += std::string(test->test_suite_name()) + "_" + test->name() + "_";
  return path + name;
}

// Writes bytes to a file with the C library, independent of the streams under test.
inline void WriteWholeFile(const std::string &name, const std::string &bytes)
{
  std::FILE *file = std::fopen(name.c_str(), "wb");
  ASSERT_NE(file, nullptr) << name;
  if (!bytes.empty())
  {
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  }
  std::fclose(file);
}

inline std::string ReadWholeFile(const std::string &name)
{
  std::string bytes;
  std::FILE *file = std::fopen(name.c_str(), "rb");
  if (!file) return bytes;
  char chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0) bytes.append(chunk, got);
  std::fclose(file);
  return bytes;
}

// Bytes whose value tells their position, so a test sees where a read came from.
inline std::string PatternBytes(size_t n)
{
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i) bytes[i] = char((i * 7 + i / 251) & 0xFF);
  return bytes;
}
