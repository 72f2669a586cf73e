#include "base/Common/pathname.hpp"
#include "base/tests/support/testFiles.hpp"
#include "platform/fileIo.hpp"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string Resolve(const char *text, const char *current = "C:\\work")
{
  char out[512];
  Pathname::ResolveFullPath(text, current, out, sizeof(out));
  return out;
}

void ExpectParts(const Pathname &path, const char *directory, const char *title, const char *extension)
{
  EXPECT_STREQ(path.GetDirectory(), directory);
  EXPECT_STREQ(path.GetFiletitle(), title);
  EXPECT_STREQ(path.GetExtension(), extension);
  EXPECT_EQ(std::string(path.GetFullPath() ? path.GetFullPath() : ""),
            std::string(directory) + title + extension);
}
} // namespace

TEST(Pathname, FullPathsFollowWindowsRules)
{
  struct Case
  {
    const char *text;
    const char *full;
  } cases[] = {
      {"*.*", "C:\\work\\*.*"},
      {"a.txt", "C:\\work\\a.txt"},
      {"..\\a.txt", "C:\\a.txt"},
      {"..\\..\\..\\a.txt", "C:\\a.txt"},
      {".\\x\\.\\y\\..\\a", "C:\\work\\x\\a"},
      {"\\top\\a", "C:\\top\\a"},
      {"D:\\x\\a.paa", "D:\\x\\a.paa"},
      {"c:sub\\f", "c:\\work\\sub\\f"},
      {"D:rel", "D:\\rel"},
      {"a/b/c", "C:\\work\\a\\b\\c"},
      {"C:\\dir\\", "C:\\dir\\"},
      {"\\\\srv\\share\\x\\..\\y", "\\\\srv\\share\\y"},
  };
  for (const Case &c : cases) EXPECT_EQ(Resolve(c.text), c.full) << c.text;
}

TEST(Pathname, NullIsEveryFileOfTheCurrentFolder)
{
  Pathname path(nullptr);
  EXPECT_EQ(std::string(path.GetDirectory()), Platform::GetCurrentFolder() + "\\");
  EXPECT_STREQ(path.GetFiletitle(), "*");
  EXPECT_STREQ(path.GetExtension(), ".*");
  EXPECT_STREQ(GetDefaultPath().GetFiletitle(), "*");
}

TEST(Pathname, PartsChangeOneByOne)
{
  Pathname path("C:\\x\\f.txt");
  ExpectParts(path, "C:\\x\\", "f", ".txt");
  path.SetExtension("p3d");
  ExpectParts(path, "C:\\x\\", "f", ".p3d");
  path.SetExtension(".p3d");
  ExpectParts(path, "C:\\x\\", "f", ".p3d");
  path.SetExtension("");
  ExpectParts(path, "C:\\x\\", "f", "");
  path.SetFilename("a.b.c");
  ExpectParts(path, "C:\\x\\", "a.b", ".c");
  path.SetFilename("readme");
  ExpectParts(path, "C:\\x\\", "readme", "");
  path.SetFiletitle("a much longer title than before");
  ExpectParts(path, "C:\\x\\", "a much longer title than before", "");
  path.SetDirectory("data");
  ExpectParts(path, "C:data\\", "a much longer title than before", "");
  path.SetDirectory("\\\\srv\\share");
  ExpectParts(path, "\\\\srv\\share\\", "a much longer title than before", "");
  Pathname drive("C:\\x\\f.txt");
  drive.SetDirectory("");
  ExpectParts(drive, "C:", "f", ".txt");
  EXPECT_TRUE(drive.HasDrive());
}

TEST(Pathname, CopiesAreDeepAndSelfAssignmentIsHarmless)
{
  Pathname a("C:\\m\\b.p3d");
  Pathname b(a);
  b.SetFiletitle("other");
  EXPECT_STREQ(a.GetFullPath(), "C:\\m\\b.p3d");
  Pathname &alias = a;
  a = alias;
  EXPECT_STREQ(a.GetFullPath(), "C:\\m\\b.p3d");
  a = Pathname();
  EXPECT_EQ(a.GetFullPath(), nullptr);
  EXPECT_STREQ(a.GetDirectory(), "");
}

TEST(Pathname, NamesRelativeToABase)
{
  Pathname base("C:\\m\\models\\b.p3d");
  struct Case
  {
    const char *name;
    const char *full;
  } cases[] = {
      {"..\\tex\\a.paa", "C:\\m\\tex\\a.paa"},
      {".\\a.paa", "C:\\m\\models\\a.paa"},
      {"\\tex\\a.paa", "C:\\tex\\a.paa"},
      {"D:\\x\\a.paa", "D:\\x\\a.paa"},
      {"a.paa", "C:\\m\\models\\a.paa"},
      {"..\\..\\..\\..\\a.paa", "C:\\a.paa"},
  };
  for (const Case &c : cases) EXPECT_STREQ(Pathname(c.name, base).GetFullPath(), c.full) << c.name;
}

TEST(Pathname, TextFunctions)
{
  EXPECT_STREQ(Pathname::GetExtensionFromPath("C:\\dir.old\\file"), "");
  EXPECT_STREQ(Pathname::GetExtensionFromPath("C:\\dir\\file.tar.gz"), ".gz");
  EXPECT_STREQ(Pathname::GetNameFromPath("C:\\dir\\file.txt"), "file.txt");
  EXPECT_STREQ(Pathname::GetNameFromPath(nullptr), "");
  struct Case
  {
    int n;
    const char *text;
    bool result;
  } cases[] = {{0, "C:", true}, {1, "C:\\a", true}, {2, "C:\\a\\b", true}, {3, "C:\\a\\b\\c.txt", false}, {4, "", false}};
  for (const Case &c : cases)
  {
    char buffer[64];
    EXPECT_EQ(Pathname::GetSubPath("C:\\a\\b\\c.txt", c.n, buffer, sizeof(buffer)), c.result) << c.n;
    EXPECT_STREQ(buffer, c.text) << c.n;
  }
  Pathname path("C:\\a\\b\\c.txt");
  char small[4];
  EXPECT_FALSE(path.GetDirectoryWithoutSlash(small, sizeof(small)));
  char buffer[16];
  EXPECT_TRUE(path.GetDirectoryWithoutSlash(buffer, sizeof(buffer)));
  EXPECT_STREQ(buffer, "C:\\a\\b");
  EXPECT_STREQ(path.GetDirectoryWithoutSlashText(), "C:\\a\\b");
  EXPECT_STREQ(path.GetFullPath(), "C:\\a\\b\\c.txt");
}

TEST(Pathname, CreateFolderMakesTheMissingLevelsOnly)
{
  std::string base = TempFileName("folders");
  Pathname root((base + "\\").c_str());
  Platform::CreateFolderAt(root.GetDirectoryWithoutSlashText());
  ASSERT_TRUE(Pathname::FileExistsText(base.c_str()));
  Pathname file((base + "\\b\\c\\d.txt").c_str());
  EXPECT_TRUE(file.CreateFolder());
  EXPECT_TRUE(Pathname::FileExistsText((base + "\\b\\c").c_str()));
  EXPECT_FALSE(Pathname::FileExistsText((base + "\\b\\c\\d.txt").c_str()));
  // A level that cannot be made: its name is longer than any file system allows.
  Pathname blocked((base + "\\b\\new\\deeper\\" + std::string(300, 'n') + "\\e.txt").c_str());
  EXPECT_FALSE(blocked.CreateFolder());
  EXPECT_FALSE(Pathname::FileExistsText((base + "\\b\\new").c_str())) << "the levels it made are removed again";
  Platform::RemoveFolderAt((base + "\\b\\c").c_str());
  Platform::RemoveFolderAt((base + "\\b").c_str());
  Platform::RemoveFolderAt(base.c_str());
}

TEST(Pathname, TemporaryFiles)
{
  Pathname path;
  path.SetFilename("x");
  ASSERT_TRUE(path.SetTempDirectory());
  ASSERT_TRUE(path.SetTempFileName());
  EXPECT_TRUE(path.TestAccess(0));
  EXPECT_EQ(std::string(path.GetFiletitle()).substr(0, 3), "tmp");
  EXPECT_TRUE(Platform::RemoveFileAt(path.GetFullPath()));
  EXPECT_FALSE(Pathname::GetExePath().IsEmpty());
}
