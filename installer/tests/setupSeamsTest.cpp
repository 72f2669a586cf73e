// The real seams of the running system: the file system and the portable part of the
// platform, on both builds.
#include "installer/setupFileSystem.hpp"
#include "installer/setupPlatform.hpp"

#include "base/tests/support/testFiles.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{
WString Folder()
{
  return WithTrailingBackslash(Utf8ToWide(TestFolder("seams")));
}
} // namespace

TEST(SetupSeamsTest, FilesAreWrittenReadListedAndRemoved)
{
  ISetupFileSystem &files = SetupFileSystem();
  const WString folder = Folder();
  const WString name = folder + u"caf\u00E9.txt";
  const std::string bytes("one\0two", 7);
  ASSERT_TRUE(files.WriteWholeFile(name, bytes.data(), bytes.size()));
  EXPECT_TRUE(files.FileExists(name));
  EXPECT_FALSE(files.FolderExists(name));
  EXPECT_TRUE(files.FolderExists(folder));
  EXPECT_FALSE(files.FileExists(folder));

  std::string read;
  ASSERT_TRUE(files.ReadWholeFile(name, read, 100));
  EXPECT_EQ(read, bytes);
  EXPECT_FALSE(files.ReadWholeFile(name, read, 6)) << "larger than the limit";
  EXPECT_TRUE(read.empty());

  ASSERT_TRUE(files.WriteWholeFile(folder + u"b.txt", "", 0));
  std::vector<ISetupFileSystem::Entry> entries;
  ASSERT_TRUE(files.ListFolder(folder, entries));
  std::vector<WString> names;
  for (const auto &entry : entries)
  {
    EXPECT_FALSE(entry.folder);
    names.push_back(entry.name);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<WString>{u"b.txt", u"caf\u00E9.txt"}));

  EXPECT_TRUE(files.RemoveFile(name));
  EXPECT_FALSE(files.FileExists(name));
  EXPECT_FALSE(files.RemoveFile(name));
  EXPECT_FALSE(files.ReadWholeFile(name, read, 100));
  EXPECT_FALSE(files.ListFolder(folder + u"missing", entries));
  EXPECT_TRUE(files.RemoveFile(folder + u"b.txt"));
  EXPECT_FALSE(files.WriteWholeFile(folder + u"missing\\x.txt", "x", 1));
}

TEST(SetupSeamsTest, TheCurrentAndTemporaryFoldersExist)
{
  ISetupFileSystem &files = SetupFileSystem();
  EXPECT_TRUE(files.FolderExists(files.GetCurrentFolder()));
  WString temp;
  ASSERT_TRUE(SetupPlatform().GetTempFolder(temp));
  EXPECT_EQ(temp.back(), u'\\');
  EXPECT_TRUE(files.FolderExists(temp));
  uint64_t free = 0;
  EXPECT_TRUE(SetupPlatform().GetFreeBytes(temp, free));
  EXPECT_GT(free, 0u);
}

TEST(SetupSeamsTest, EnvironmentVariablesExpandWithinTheLimit)
{
#ifdef _WIN32
  _putenv("VX_SETUP_TEST=Games");
#else
  setenv("VX_SETUP_TEST", "Games", 1);
#endif
  WString expanded;
  ASSERT_TRUE(SetupPlatform().ExpandEnvironment(u"C:\\%VX_SETUP_TEST%\\x %VX_NOT_SET_AT_ALL%", 260, expanded));
  EXPECT_EQ(expanded, u"C:\\Games\\x %VX_NOT_SET_AT_ALL%");
  EXPECT_FALSE(SetupPlatform().ExpandEnvironment(WString(300, u'x'), 260, expanded));
}
