/*
 * Checks a class that holds one Windows-style path as directory, title and extension, together
 * with the file system operations built on it. The text rules run mostly from tables of input and
 * expected path, while other tests make real files and folders under a temporary name and remove
 * them at the end. Pathname and the Platform calls take the backslash form; WriteWholeFile and the
 * standard library get theirs through NativePath, so the same cases serve Linux and Windows. A
 * rule that recurs is that a refused change returns false and leaves the path as it was.
 */
#include "base/Common/pathname.hpp"
#include "base/Strings/asciiCase.hpp"
#include "base/tests/support/testFiles.hpp"
#include "platform/fileIo.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// The current folder is passed in rather than taken from the process, so the expected paths hold
// wherever the tests run.
std::string Resolve(const char *text, const char *current = "C:\\work")
{
  char out[512];
  Pathname::ResolveFullPath(text, current, out, sizeof(out));
  return out;
}

// Besides the single parts, checks that they join to the full path without anything between them:
// the directory carries its last backslash and the extension its dot. An empty path has a null
// full path, which must not reach the std::string constructor, hence the fallback to "".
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
  // Surplus ".." stops at the root, so three of them from C:\work still give C:\a.txt. "c:sub\f"
  // continues from the current folder because that is on the same drive, and keeps its own
  // lower-case letter; "D:rel" is on another drive and starts at that drive's root. On a network
  // path the share is the floor, and a trailing backslash survives.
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
  // The dot is optional in the argument: "p3d" and ".p3d" give the same extension, and an empty
  // text removes it together with its dot.
  path.SetExtension("p3d");
  ExpectParts(path, "C:\\x\\", "f", ".p3d");
  path.SetExtension(".p3d");
  ExpectParts(path, "C:\\x\\", "f", ".p3d");
  path.SetExtension("");
  ExpectParts(path, "C:\\x\\", "f", "");
  // The name is split at its last dot, so "a.b.c" gives "a.b" and ".c". A name without a dot also
  // clears the old extension.
  path.SetFilename("a.b.c");
  ExpectParts(path, "C:\\x\\", "a.b", ".c");
  path.SetFilename("readme");
  ExpectParts(path, "C:\\x\\", "readme", "");
  path.SetFiletitle("a much longer title than before");
  ExpectParts(path, "C:\\x\\", "a much longer title than before", "");
  // A directory without a drive keeps the drive of the old path, and the closing backslash is
  // added: "data" becomes "C:data\", which is relative to the drive and not the same as
  // "C:\data\".
  path.SetDirectory("data");
  ExpectParts(path, "C:data\\", "a much longer title than before", "");
  // A share brings its own root, so the drive goes instead of being kept.
  path.SetDirectory("\\\\srv\\share");
  ExpectParts(path, "\\\\srv\\share\\", "a much longer title than before", "");
  Pathname drive("C:\\x\\f.txt");
  // Even an empty directory leaves the drive in place.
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
  // Source and target are one object here: an assignment that released its old text before copying
  // would read what it had just given up.
  a = alias;
  EXPECT_STREQ(a.GetFullPath(), "C:\\m\\b.p3d");
  a = Pathname();
  // An empty path answers null for the full path but "" for its parts, so only the full path needs
  // a null check by callers.
  EXPECT_EQ(a.GetFullPath(), nullptr);
  EXPECT_STREQ(a.GetDirectory(), "");
}

TEST(Pathname, NamesRelativeToABase)
{
  // Names start from the base's folder, C:\m\models\, and its file name b.p3d plays no part. A
  // leading backslash keeps only the base's drive, a name with a drive of its own ignores the
  // base, and extra ".." stops at C:\.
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
  Pathname network("\\\\srv\\share\\models\\b.p3d");
  EXPECT_STREQ(Pathname("\\tex\\a.paa", network).GetFullPath(), "\\\\srv\\share\\tex\\a.paa")
      << "a name from the root stays on the base's share";
  // The share is the floor, as the drive is.
  Pathname deeper("\\\\srv\\share\\m\\b.p3d");
  // The base's folder is \\srv\share\m\, so a single ".." already reaches the share and further
  // ones have no effect.
  Case shares[] = {{"..\\a.paa", "\\\\srv\\share\\a.paa"},
                   {"..\\..\\a.paa", "\\\\srv\\share\\a.paa"},
                   {"..\\..\\..\\tex\\a.paa", "\\\\srv\\share\\tex\\a.paa"}};
  for (const Case &c : shares) EXPECT_STREQ(Pathname(c.name, deeper).GetFullPath(), c.full) << c.name;
}

TEST(Pathname, TextFunctions)
{
  // The dot belongs to a folder, not to the file name, so there is no extension.
  EXPECT_STREQ(Pathname::GetExtensionFromPath("C:\\dir.old\\file"), "");
  EXPECT_STREQ(Pathname::GetExtensionFromPath("C:\\dir\\file.tar.gz"), ".gz");
  EXPECT_STREQ(Pathname::GetNameFromPath("C:\\dir\\file.txt"), "file.txt");
  EXPECT_STREQ(Pathname::GetNameFromPath(nullptr), "");
  // The number counts folders after the drive: 0 gives "C:", 1 "C:\a", 2 "C:\a\b". The path has
  // only two folders, so 3 returns false although the buffer then holds the whole path, and 4
  // returns false with an empty text. Callers must go by the result and not by whether the buffer
  // is filled.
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
  // "C:\a\b" needs 6 characters and a terminator, so 4 bytes are refused rather than filled with a
  // cut path.
  char small[4];
  EXPECT_FALSE(path.GetDirectoryWithoutSlash(small, sizeof(small)));
  char buffer[16];
  EXPECT_TRUE(path.GetDirectoryWithoutSlash(buffer, sizeof(buffer)));
  EXPECT_STREQ(buffer, "C:\\a\\b");
  EXPECT_STREQ(path.GetDirectoryWithoutSlashText(), "C:\\a\\b");
  // Asking for the directory without its last backslash must not take that backslash out of the
  // path itself.
  EXPECT_STREQ(path.GetFullPath(), "C:\\a\\b\\c.txt");
}

TEST(Pathname, CreateFolderMakesTheMissingLevelsOnly)
{
  std::string base = TempFileName("folders");
  // The closing backslash makes the whole of base the directory; without it the last level would
  // count as a file name.
  Pathname root((base + "\\").c_str());
  Platform::CreateFolderAt(root.GetDirectoryWithoutSlashText());
  ASSERT_TRUE(Pathname::FileExistsText(base.c_str()));
  Pathname file((base + "\\b\\c\\d.txt").c_str());
  // Only the directory part is made. The last name, d.txt, is taken as a file and must not turn
  // into a folder.
  EXPECT_TRUE(file.CreateFolder());
  EXPECT_TRUE(Pathname::FileExistsText((base + "\\b\\c").c_str()));
  EXPECT_FALSE(Pathname::FileExistsText((base + "\\b\\c\\d.txt").c_str()));
  // A level that cannot be made: its name is longer than any file system allows.
  Pathname blocked((base + "\\b\\new\\deeper\\" + std::string(300, 'n') + "\\e.txt").c_str());
  // The levels "new" and "deeper" can be made before the 300-character name fails, so a failure
  // halfway has something to undo.
  EXPECT_FALSE(blocked.CreateFolder());
  EXPECT_FALSE(Pathname::FileExistsText((base + "\\b\\new").c_str())) << "the levels it made are removed again";
  // Cleanup goes from the innermost level outwards, so each folder is empty when its turn comes.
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
  // The file exists although the test wrote none: SetTempFileName creates it and puts a name
  // beginning with "tmp" in place of "x". The caller therefore has a file to delete.
  EXPECT_TRUE(path.TestAccess(0));
  EXPECT_EQ(std::string(path.GetFiletitle()).substr(0, 3), "tmp");
  EXPECT_TRUE(Platform::RemoveFileAt(path.GetFullPath()));
  EXPECT_FALSE(Pathname::GetExePath().IsEmpty());
}

TEST(Pathname, RelativeToABaseAndBackAgain)
{
  Pathname base("C:\\m\\models\\b.p3d");
  // Folders are compared without regard to case, so c:\M\Models is the base's own folder. From
  // C:\m\models to C:\other\deep nothing but the drive is shared: two levels up, then down again.
  // Another drive or a share has no relative form.
  struct Case
  {
    const char *full;
    const char *relative; // null: another root, nothing changes
  } cases[] = {
      {"C:\\m\\tex\\a.paa", "..\\tex\\a.paa"},
      {"c:\\M\\Models\\a.paa", "a.paa"},
      {"C:\\m\\models\\sub\\a.paa", "sub\\a.paa"},
      {"C:\\a.paa", "..\\..\\a.paa"},
      {"C:\\other\\deep\\a.paa", "..\\..\\other\\deep\\a.paa"},
      {"D:\\m\\models\\a.paa", nullptr},
      {"\\\\srv\\share\\a.paa", nullptr},
  };
  for (const Case &c : cases)
  {
    Pathname path(c.full);
    // Copied because MakeRelativeTo rewrites the path in place, and a refusal is checked against
    // the earlier text.
    std::string before = path.GetFullPath();
    EXPECT_EQ(path.MakeRelativeTo(base), c.relative != nullptr) << c.full;
    EXPECT_STREQ(path.GetFullPath(), c.relative ? c.relative : before.c_str()) << c.full;
    if (c.relative)
    {
      // Resolving the relative name against the same base must lead back to the start. Case is
      // ignored since the shared folders now take the base's spelling: c:\M\Models\a.paa returns
      // as C:\m\models\a.paa.
      EXPECT_EQ(CompareNoCaseAscii(Pathname(path.GetFullPath(), base).GetFullPath(), c.full), 0)
          << "round trip of " << c.full;
    }
  }
  // Server and share names match without case too. The folders x and y are neighbours under the
  // share, so one ".." is enough.
  Pathname network("\\\\SRV\\share\\x\\a.txt");
  EXPECT_TRUE(network.MakeRelativeTo(Pathname("\\\\srv\\SHARE\\y\\b.txt")));
  EXPECT_STREQ(network.GetFullPath(), "..\\x\\a.txt");
  // The share is part of the root: the same server with another share has no relative form.
  Pathname otherShare("\\\\srv\\other\\x\\a.txt");
  EXPECT_FALSE(otherShare.MakeRelativeTo(Pathname("\\\\srv\\share\\x\\b.txt")));
  Pathname empty;
  EXPECT_FALSE(empty.MakeRelativeTo(base));
  EXPECT_FALSE(base.MakeRelativeTo(empty));
}

TEST(Pathname, ServersRootsAndDirectoryChanges)
{
  Pathname path("C:\\a\\b.txt");
  // The server takes the place of the drive, so the folder "a" moves up to where a share name
  // stands.
  path.SetServer("srv");
  EXPECT_STREQ(path.GetFullPath(), "\\\\srv\\a\\b.txt");
  path.SetServer("other");
  EXPECT_STREQ(path.GetFullPath(), "\\\\other\\a\\b.txt") << "the old server goes";

  Pathname moved("C:\\Data\\Models\\sub\\a.p3d");
  // The new root comes first and the old one second. The old one matches without case, and what
  // follows it, \sub\a.p3d, is kept as it is.
  EXPECT_TRUE(moved.ReplaceRoot("D:\\out", "c:\\data\\models"));
  EXPECT_STREQ(moved.GetFullPath(), "D:\\out\\sub\\a.p3d");
  EXPECT_FALSE(moved.ReplaceRoot("E:\\x", "C:\\elsewhere"));
  EXPECT_FALSE(moved.ReplaceRoot(nullptr, ""));
  EXPECT_FALSE(moved.ReplaceRoot("E:\\x", nullptr));
  // This old root starts with the whole path and then runs on. A match has to cover the old root
  // to its end, not just as far as the path reaches.
  EXPECT_FALSE(moved.ReplaceRoot("E:\\x", "D:\\out\\sub\\a.p3d.long"));
  EXPECT_STREQ(moved.GetFullPath(), "D:\\out\\sub\\a.p3d") << "a refusal changes nothing";

  Pathname current("C:\\m\\models\\b.p3d");
  // The change starts from the path's own directory, C:\m\models\, not from the current folder of
  // the process, and the file name stays. A leading backslash starts from the drive's root, while
  // a directory on another drive is refused.
  EXPECT_TRUE(current.ChangeDirectory("..\\tex"));
  EXPECT_STREQ(current.GetFullPath(), "C:\\m\\tex\\b.p3d");
  EXPECT_TRUE(current.ChangeDirectory("\\top"));
  EXPECT_STREQ(current.GetFullPath(), "C:\\top\\b.p3d");
  EXPECT_FALSE(current.ChangeDirectory("D:\\x"));
  EXPECT_STREQ(current.GetFullPath(), "C:\\top\\b.p3d");
  Pathname none;
  EXPECT_FALSE(none.ChangeDirectory("x"));
}

TEST(Pathname, TextChecksAndNameParts)
{
  EXPECT_TRUE(Pathname("C:\\a\\b.txt").IsValidText());
  EXPECT_FALSE(Pathname().IsValidText());
  for (const char *bad : {"*.txt", "a?", "a\"b", "a<b", "a>b", "a|b"})
  {
    Pathname path;
    // The directory is a valid one, so a refusal can only come from the name. Each name holds one
    // character that Windows forbids in file names.
    path.SetDirectory("C:\\a\\");
    path.SetFilename(bad);
    EXPECT_FALSE(path.IsValidText()) << bad;
  }
  Pathname slash;
  // SetFilename does not split at the slash; it stays in the name, and the check has to catch it.
  slash.SetFilename("a/b");
  EXPECT_FALSE(slash.IsValidText());

  EXPECT_STREQ(Pathname::GetFileNamePart("C:\\a\\b.txt"), "b.txt");
  // A colon ends the directory part just as a backslash does, so "C:" alone has an empty name.
  EXPECT_STREQ(Pathname::GetFileNamePart("C:b.txt"), "b.txt");
  EXPECT_STREQ(Pathname::GetFileNamePart("b.txt"), "b.txt");
  EXPECT_STREQ(Pathname::GetFileNamePart("C:"), "");
  EXPECT_STREQ(Pathname::GetFileNamePart(nullptr), "");

  Pathname root("C:\\b.txt");
  // The backslash stays at a root, because "C:" without it would mean the current folder of that
  // drive. Below the root it is dropped.
  EXPECT_STREQ(root.GetDirectoryNoRootSlash(), "C:\\");
  Pathname deeper("C:\\a\\b.txt");
  EXPECT_STREQ(deeper.GetDirectoryNoRootSlash(), "C:\\a");
  EXPECT_STREQ(deeper.GetFullPath(), "C:\\a\\b.txt");
  Pathname top;
  top.SetDirectory("\\");
  EXPECT_STREQ(top.GetDirectoryNoRootSlash(), "\\");
  EXPECT_STREQ(Pathname().GetDirectoryNoRootSlash(), "");
}

TEST(Pathname, SearchFileAndCreateFolderText)
{
  std::string base = TempFileName("search");
  // Here the last name is a folder with or without a closing backslash, unlike CreateFolder on a
  // path, which leaves its last name out.
  ASSERT_TRUE(Pathname::CreateFolderText((base + "\\one").c_str()));
  ASSERT_TRUE(Pathname::CreateFolderText((base + "\\two\\").c_str()));
  EXPECT_TRUE(Pathname::FileExistsText((base + "\\two").c_str()));
  WriteWholeFile(Platform::NativePath((base + "\\two\\found.txt").c_str()), "x");
  // Folders are separated by semicolons. The first one lacks the file, so the search must go on to
  // the second.
  std::string folders = base + "\\one;" + base + "\\two";

  Pathname path("C:\\keep\\me.txt");
  // On success the whole path is replaced by the place found; nothing of C:\keep\me.txt stays.
  EXPECT_TRUE(path.SearchFile("found.txt", folders.c_str()));
  EXPECT_EQ(CompareNoCaseAscii(path.GetFullPath(), Pathname((base + "\\two\\found.txt").c_str()).GetFullPath()), 0);
  EXPECT_FALSE(path.SearchFile("missing.txt", folders.c_str()));
  EXPECT_EQ(CompareNoCaseAscii(path.GetFullPath(), Pathname((base + "\\two\\found.txt").c_str()).GetFullPath()), 0) << "not found changes nothing";

  EXPECT_TRUE(Platform::RemoveFileAt((base + "\\two\\found.txt").c_str()));
  Platform::RemoveFolderAt((base + "\\one").c_str());
  Platform::RemoveFolderAt((base + "\\two").c_str());
  Platform::RemoveFolderAt(base.c_str());
}

namespace
{
// Answers for folders as well as files, and the tests below use it for both.
bool Exists(const std::string &name)
{
  return Pathname::FileExistsText(name.c_str());
}
} // namespace

TEST(Pathname, RemoveFolderDeletesMatchingFilesAndLevels)
{
  std::string base = TempFileName("remove");
  ASSERT_TRUE(Pathname::CreateFolderText((base + "\\a\\b\\deep").c_str()));
  for (const char *name : {"\\a\\b\\x.txt", "\\a\\b\\Y.TXT", "\\a\\b\\z.dat", "\\a\\b\\deep\\w.txt", "\\a\\keep.txt"})
    WriteWholeFile(Platform::NativePath((base + name).c_str()), "x");

  Pathname matching((base + "\\a\\b\\*.txt").c_str());
  // False tells that the folder is still there, not that nothing happened: the matching files in
  // it and in its subfolder are gone by then.
  EXPECT_FALSE(matching.RemoveFolder(4 | 2)) << "z.dat keeps the folder";
  EXPECT_FALSE(Exists(base + "\\a\\b\\x.txt"));
  EXPECT_FALSE(Exists(base + "\\a\\b\\Y.TXT")) << "names match without case";
  EXPECT_FALSE(Exists(base + "\\a\\b\\deep")) << "the emptied subfolder goes";
  EXPECT_TRUE(Exists(base + "\\a\\b\\z.dat"));
  EXPECT_TRUE(Exists(base + "\\a\\keep.txt")) << "nothing above the folder is touched";

  Pathname all((base + "\\a\\b\\").c_str());
  // No file name in the path means no pattern, so z.dat goes as well and b can be removed. Flag 1
  // then goes on to the parent, where keep.txt ends it.
  EXPECT_TRUE(all.RemoveFolder(4 | 1));
  EXPECT_FALSE(Exists(base + "\\a\\b"));
  EXPECT_TRUE(Exists(base + "\\a")) << "a folder with files stops the climb";

  Pathname empty;
  EXPECT_FALSE(empty.RemoveFolder(4 | 1));
  EXPECT_TRUE(Platform::RemoveFileAt((base + "\\a\\keep.txt").c_str()));
  Pathname levels((base + "\\a\\").c_str());
  // Folder a has been empty since keep.txt went, so it can go without any flag that deletes files.
  EXPECT_TRUE(levels.RemoveFolder(0));
  EXPECT_TRUE(Exists(base)) << "without flag 1 only the folder itself goes";
  Platform::RemoveFolderAt(base.c_str());
}

TEST(Pathname, RemoveFolderLeavesLinksAndOddNamesAlone)
{
  std::string base = TempFileName("links");
  ASSERT_TRUE(Pathname::CreateFolderText((base + "\\outside").c_str()));
  ASSERT_TRUE(Pathname::CreateFolderText((base + "\\inside").c_str()));
  WriteWholeFile(Platform::NativePath((base + "\\outside\\precious.txt").c_str()), "x");
  std::error_code error;
  // Making a link can fail, for example for lack of rights on Windows. The error code form reports
  // that instead of throwing, and the link check below is then skipped.
  std::filesystem::create_directory_symlink(Platform::NativePath((base + "\\outside").c_str()),
                                            Platform::NativePath((base + "\\inside\\link").c_str()), error);
  bool linked = !error;
  // On Linux a file name may hold a backslash; as a Windows path it would climb out.
  if (Platform::NativePath("a\\b") == "a/b")
  {
    // This is one file name inside the folder "inside". Read as a Windows path it leads up and
    // into "outside", to the very file that must survive.
    std::ofstream odd(Platform::NativePath((base + "\\inside").c_str()) + "/..\\outside\\precious.txt");
    ASSERT_TRUE(odd.good());
  }

  Pathname inside((base + "\\inside\\").c_str());
  inside.RemoveFolder(4 | 1);
  EXPECT_TRUE(Exists(base + "\\outside\\precious.txt"));
  if (linked)
  {
    EXPECT_TRUE(Platform::IsLinkAt((base + "\\inside\\link").c_str()));
  }
  // remove_all deletes a link without following it, and it works on native names, so it can also
  // clear the odd one.
  std::filesystem::remove_all(Platform::NativePath(base.c_str()), error);
}

TEST(Pathname, StatusTellsSizeKindAndTimeAndRefusesWhatItCannotExamine)
{
  std::string folder = TempFileName("status");
  ASSERT_TRUE(Pathname::CreateFolderText((folder + "\\").c_str()));
  std::string file = folder + "\\five.bin";
  WriteWholeFile(Platform::NativePath(file.c_str()), "12345");

  Platform::FileStatus status;
  Pathname path(file.c_str());
  ASSERT_TRUE(path.Stat64(status));
  EXPECT_EQ(status.size, 5u);
  EXPECT_EQ(status.mode & (Platform::StatusFile | Platform::StatusFolder), Platform::StatusFile);
  EXPECT_NE(status.mode & 0x100u, 0u) << "a file we wrote is readable";
  uint64_t written = 0;
  Platform::FileHandle handle = Platform::OpenFileRead(file.c_str());
  ASSERT_NE(handle, Platform::InvalidFile);
  ASSERT_TRUE(Platform::GetFileWriteTime(handle, &written));
  Platform::CloseFile(handle);
  // The time is read in a second way, through an open handle. The two are equal only if both use
  // the same unit and starting point.
  EXPECT_EQ(uint64_t(status.modified), written) << "the status's time is the file's last write";

  Platform::FileStatus ofFolder;
  ASSERT_TRUE(Pathname::Stat64Text(folder.c_str(), ofFolder));
  EXPECT_EQ(ofFolder.mode & (Platform::StatusFile | Platform::StatusFolder), Platform::StatusFolder);
  EXPECT_TRUE(Pathname::TestAccessText(file.c_str(), 6));
  EXPECT_FALSE(Pathname::TestAccessText((folder + "\\none").c_str(), 0));

  Platform::FileStatus untouched;
  // A marker value: if a refused call wrote to the record, 77 would be gone.
  untouched.size = 77;
  EXPECT_FALSE(Pathname::Stat64Text((folder + "\\none").c_str(), untouched));
  EXPECT_FALSE(Pathname().Stat64(untouched)) << "an empty path names no file";
  EXPECT_FALSE(Pathname::Stat64Text(nullptr, untouched));

  // A 32-bit size fits up to 4 GB - 1; a larger file is refused, not given a cut size.
  Platform::FileStatus small;
  ASSERT_TRUE(path.Stat64i32(small));
  EXPECT_EQ(small.size, 5u);
  std::string large = folder + "\\large.bin";
  WriteWholeFile(Platform::NativePath(large.c_str()), "");
  std::error_code error;
  // Sets the length to 4 GB + 1 without writing the data. Cut to 32 bits that size would read as
  // 1, which is why the 32-bit call must refuse it. Where the file system cannot hold such a file,
  // the check is left out.
  std::filesystem::resize_file(Platform::NativePath(large.c_str()), 0x100000001ull, error);
  if (!error)
  {
    Platform::FileStatus big;
    ASSERT_TRUE(Pathname::Stat64Text(large.c_str(), big));
    EXPECT_EQ(big.size, 0x100000001ull);
    untouched.size = 77;
    EXPECT_FALSE(Pathname::Stat64i32Text(large.c_str(), untouched));
    EXPECT_EQ(untouched.size, 77u) << "a refused status leaves the caller's record alone";
  }
  std::filesystem::remove_all(Platform::NativePath(folder.c_str()), error);
}

TEST(Pathname, SpecialFoldersBecomeTheDirectoryAndKeepTheName)
{
  using Platform::SpecialFolder;
  // The order matters: the Linux table further down is matched to these rows by index.
  struct Case
  {
    SpecialFolder folder;
    const char *name;
  } cases[] = {
      {SpecialFolder::Documents, "documents"},           {SpecialFolder::ProgramFiles, "program files"},
      {SpecialFolder::RoamingAppData, "roaming data"},   {SpecialFolder::LocalAppData, "local data"},
      {SpecialFolder::CommonAppData, "common data"},     {SpecialFolder::CommonDocuments, "common documents"},
      {SpecialFolder::StartMenu, "start menu"},
  };
  bool onLinux = Platform::NativePath("a\\b") == "a/b";
  // putenv keeps the text itself: these live to the end of the program.
  static std::string homeSetting, configSetting;
  const char *oldHome = std::getenv("HOME");
  const char *oldConfig = std::getenv("XDG_CONFIG_HOME");
  const char *oldData = std::getenv("XDG_DATA_HOME");
  static std::string keptHome, keptConfig, keptData;
  // Taken before anything is changed. "NAME=value" sets a variable again, while the bare name
  // makes putenv on Linux remove it, so a variable that was not set ends up unset once more.
  keptHome = oldHome ? std::string("HOME=") + oldHome : "HOME";
  keptConfig = oldConfig ? std::string("XDG_CONFIG_HOME=") + oldConfig : "XDG_CONFIG_HOME";
  keptData = oldData ? std::string("XDG_DATA_HOME=") + oldData : "XDG_DATA_HOME";
  std::string home;
  if (onLinux)
  {
    // Fixed places, so the table below can say what each folder is.
    std::string native = TempFileName("home");
    homeSetting = "HOME=" + native;
    putenv(homeSetting.data());
    // With both variables gone, the folders for settings and data fall back to their places under
    // HOME.
    putenv(const_cast<char *>("XDG_CONFIG_HOME"));
    putenv(const_cast<char *>("XDG_DATA_HOME"));
    // Linux paths appear as paths on drive C:, so /tmp/x is written C:\tmp\x.
    home = "C:" + native;
    for (char &c : home)
      if (c == '/') c = '\\';
  }
  std::vector<std::string> seen;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    Pathname path("C:\\x\\model.p3d");
    ASSERT_TRUE(path.SetSpecialFolder(c.folder));
    std::string directory = path.GetDirectory();
    EXPECT_EQ(directory, Platform::GetSpecialFolder(c.folder) + "\\");
    EXPECT_TRUE(path.HasDrive());
    EXPECT_STREQ(path.GetFiletitle(), "model");
    EXPECT_STREQ(path.GetExtension(), ".p3d");
    for (const std::string &other : seen) EXPECT_NE(directory, other) << "each folder is a place of its own";
    seen.push_back(directory);
  }
  if (onLinux)
  {
    // One entry for each row of the cases above, in the same order.
    std::string expected[] = {home + "\\Documents\\", "C:\\opt\\", home + "\\.config\\", home + "\\.local\\share\\",
                              "C:\\var\\lib\\", "C:\\usr\\share\\doc\\", home + "\\.local\\share\\applications\\"};
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], expected[i]) << cases[i].name;
    // A set variable wins over the place under HOME: /cfg replaces .config and shows as C:\cfg.
    configSetting = "XDG_CONFIG_HOME=/cfg";
    putenv(configSetting.data());
    EXPECT_EQ(Platform::GetSpecialFolder(SpecialFolder::RoamingAppData), "C:\\cfg");
    // Without a home folder the user's folders do not exist: nothing changes.
    putenv(const_cast<char *>("HOME"));
    Pathname path("C:\\x\\model.p3d");
    EXPECT_FALSE(path.SetSpecialFolder(SpecialFolder::Documents));
    EXPECT_STREQ(path.GetFullPath(), "C:\\x\\model.p3d");
    // The environment belongs to the whole process, so tests that run later would otherwise see
    // the changed folders.
    putenv(keptHome.data());
    putenv(keptConfig.data());
    putenv(keptData.data());
  }
}
