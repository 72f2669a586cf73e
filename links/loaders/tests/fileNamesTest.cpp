// Path parts and plain-ASCII file names.
#include "links/loaders/fileNames.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Runs FileNameToAscii and PathParts over tables of paths with their expected results. The
// rewriting tests cover which part of a path may change, the length limits and the capacity of the
// output buffer; the splitting test covers how parts missing from a path are filled in from a
// current folder.
TEST(FileNameToAscii, RewritesOnlyTheFileName) {
  struct Case {
    const char* path;
    const char* expected;
    AsciiNameResult result;
  };
  // In the file name '&' is dropped, a blank becomes '_', and each piece between dots keeps at
  // most 20 characters: 26 letters end at 't', and the count starts again after a dot. Folder
  // bytes stay even when they are not ASCII.
  const Case cases[] = {
    {"C:\\data\\brick.paa", "C:\\data\\brick.paa", AsciiNameResult::Unchanged},
    {"C:\\m\xECsto a\\k\xF8\xED" "dlo.paa", "C:\\m\xECsto a\\kridlo.paa", AsciiNameResult::Changed},
    {"\x8Al\xE1pnut\xE9 \xC8\xD8\xDD.tga", "Slapnute_CRY.tga", AsciiNameResult::Changed},
    {"a&b&&c.paa", "abc.paa", AsciiNameResult::Changed},
    {"\xA9\xFF.paa", "__.paa", AsciiNameResult::Changed}, // no plain letter
    {"abcdefghijklmnopqrstuvwxyz.paa", "abcdefghijklmnopqrst.paa", AsciiNameResult::Changed},
    {"abcdefghijklmnopqrst.uvwxyzabcdefghijklmnop.q", "abcdefghijklmnopqrst.uvwxyzabcdefghijklmn.q",
     AsciiNameResult::Changed},
    {"x:abcdefghijklmnopqrstuv", "x:abcdefghijklmnopqrst", AsciiNameResult::Changed}, // ':' restarts
    {"", "", AsciiNameResult::Unchanged},
  };
  for (const Case& c : cases) {
    char out[128];
    EXPECT_EQ(FileNameToAscii(c.path, out, sizeof out), c.result) << c.path;
    EXPECT_STREQ(out, c.expected) << c.path;
  }
}

TEST(FileNameToAscii, NeverWritesPastTheCapacity) {
  char out[16];
  std::memset(out, 'x', sizeof out);
  // The path has 10 characters and the room is 7: the result is emptied rather than cut, and
  // out[7], the first byte past the room, keeps its 'x'.
  EXPECT_EQ(FileNameToAscii("C:\\a\\b.tga", out, 7), AsciiNameResult::TooLong);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[7], 'x');
  // Eight characters and the terminator make 9.
  EXPECT_EQ(FileNameToAscii("C:\\b.tga", out, 9), AsciiNameResult::Unchanged) << "exactly the room";
  EXPECT_STREQ(out, "C:\\b.tga");
  EXPECT_EQ(FileNameToAscii("a", out, 0), AsciiNameResult::TooLong);
}

TEST(PathParts, SplitsAPathOverTheCurrentFolder) {
  struct Case {
    const char* path;
    const char* drive;
    const char* folder;
    const char* name;
    const char* extension;
  };
  // The last dot starts the extension. A path that ends at its folder gets "*" and ".*", while
  // ".hidden" has a true empty name; "E:wall.tga" names a drive, so the current folder is not
  // used.
  const Case cases[] = {
    {"D:\\tex\\wall.v2.tga", "D:", "D:\\tex\\", "wall.v2", ".tga"},
    {"wall", "C:", "C:\\work\\", "wall", ""},
    {"D:\\tex\\", "D:", "D:\\tex\\", "*", ".*"},
    {"", "C:", "C:\\work\\", "*", ".*"},
    {"E:wall.tga", "E:", "E:", "wall", ".tga"},
    {"\\\\srv\\share\\a.paa", "", "\\\\srv\\share\\", "a", ".paa"},
    {".hidden", "C:", "C:\\work\\", "", ".hidden"},
  };
  for (const Case& c : cases) {
    PathParts parts(c.path, "C:\\work");
    EXPECT_EQ(parts.Drive(), c.drive) << c.path;
    EXPECT_EQ(parts.Folder(), c.folder) << c.path;
    EXPECT_EQ(parts.Name(), c.name) << c.path;
    EXPECT_EQ(parts.Extension(), c.extension) << c.path;
    EXPECT_EQ(parts.FullPath(), std::string(c.folder) + c.name + c.extension);
  }
  PathParts parts("D:\\tex\\wall.v2.tga", "C:\\");
  parts.ChangeExtension(".paa");
  EXPECT_EQ(parts.FullPath(), "D:\\tex\\wall.v2.paa");
  PathParts bare("D:\\tex\\wall", "C:\\");
  bare.ChangeExtension(".paa");
  EXPECT_EQ(bare.FullPath(), "D:\\tex\\wall.paa");
}
