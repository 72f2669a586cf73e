// The real seams of the running system: the file system and the portable part of the
// platform, on both builds.
#include "installer/setupFileSystem.hpp"
#include "installer/setupGzRead.hpp"
#include "installer/setupPlatform.hpp"

#include "base/tests/support/testFiles.hpp"
#include "installer/tests/support/gzipBytes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{
// The test's own folder as the file system takes it: wide, and ending in a backslash so that names
// can be appended directly.
WString Folder()
{
  return AddTrailingBackslash(Utf8ToWide(TestFolder("seams")));
}
} // namespace

TEST(SetupSeamsTest, FilesAreWrittenReadListedAndRemoved)
{
  ISetupFileSystem &files = SetupFileSystem();
  const WString folder = Folder();
  const WString name = folder + u"caf\u00E9.txt";
  // The explicit length keeps the zero in the middle: three bytes, the zero, three bytes.
  const std::string bytes("one\0two", 7);
  ASSERT_TRUE(files.WriteWholeFile(name, bytes.data(), bytes.size()));
  EXPECT_TRUE(files.FileExists(name));
  EXPECT_FALSE(files.FolderExists(name));
  EXPECT_TRUE(files.FolderExists(folder));
  EXPECT_FALSE(files.FileExists(folder));

  std::string read;
  ASSERT_TRUE(files.ReadWholeFile(name, read, 100));
  EXPECT_EQ(read, bytes);
  // The file has 7 bytes and the limit is 6. The string still holds the bytes of the read before,
  // so the next check proves that a refused read empties it.
  EXPECT_FALSE(files.ReadWholeFile(name, read, 6)) << "larger than the limit";
  EXPECT_TRUE(read.empty());

  // A file of no bytes can be written and is listed like another.
  ASSERT_TRUE(files.WriteWholeFile(folder + u"b.txt", "", 0));
  std::vector<ISetupFileSystem::Entry> entries;
  ASSERT_TRUE(files.ListFolder(folder, entries));
  std::vector<WString> names;
  for (const auto &entry : entries)
  {
    EXPECT_FALSE(entry.folder);
    names.push_back(entry.name);
  }
  // Sorted because the test relies on no order of the listing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<WString>{u"b.txt", u"caf\u00E9.txt"}));

  EXPECT_TRUE(files.RemoveFile(name));
  EXPECT_FALSE(files.FileExists(name));
  EXPECT_FALSE(files.RemoveFile(name));
  EXPECT_FALSE(files.ReadWholeFile(name, read, 100));
  EXPECT_FALSE(files.ListFolder(folder + u"missing", entries));
  EXPECT_TRUE(files.RemoveFile(folder + u"b.txt"));
  // Writing does not make a missing parent folder.
  EXPECT_FALSE(files.WriteWholeFile(folder + u"missing\\x.txt", "x", 1));
}

namespace
{
// Everything a reader gives with reads of the size, and whether it ended in an error; a
// read after the end must give the end again.
std::string ReadAll(ISetupFileSystem::IInput &in, uint32_t size, bool &failed)
{
  std::string bytes, block(size, '\0');
  failed = false;
  // A positive count is data, zero is the end and a negative count an error. The bytes gathered
  // before an error are returned too, so the comparison also covers how much each reader gave
  // before it failed.
  for (int64_t n; (n = in.Read(block.data(), size)) != 0;)
  {
    if (n < 0)
    {
      failed = true;
      return bytes;
    }
    bytes.append(block.data(), size_t(n));
  }
  EXPECT_EQ(in.Read(block.data(), size), 0) << "the end stays the end";
  return bytes;
}
} // namespace

// A copy's source is read as zlib's gz reader reads it: the reader over the file is the
// oracle, for plain data, gzip data and what lies between, at several read sizes.
TEST(SetupSeamsTest, SourceFilesReadAsTheGzReaderReadsThem)
{
  const std::string native = TestFolder("seams_source");
  const WString folder = AddTrailingBackslash(Utf8ToWide(native));
  // Longer than the largest read size, 0x40000 or 262144 bytes, so even those reads need more than
  // one call. The values repeat every 253 bytes.
  std::string plain(300000, '\0');
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = char(i * 131 % 253);
  const std::string member = GzipMember(plain), small = GzipMember("small member");
  // One flipped bit in the middle damages the compressed data, while the cut member just stops
  // halfway.
  std::string corrupt = member, truncated = member.substr(0, member.size() / 2);
  corrupt[corrupt.size() / 2] ^= 0x10;
  std::string checkOff = small;
  // A gzip member ends in a four-byte CRC and a four-byte length. Eight from the end is the first
  // CRC byte, so the data unpacks in full and only the check fails.
  checkOff[checkOff.size() - 8] ^= 1;
  // The short cases sit around the two magic bytes 1F 8B, where the reader must choose between
  // plain and gzip. The block cases end exactly at 0x40000 bytes and one byte later.
  const std::pair<const char *, std::string> cases[] = {
    {"empty", ""},
    {"one magic byte", "\x1F"},
    {"one byte", "A"},
    {"the magic alone", "\x1F\x8B"},
    {"the magic and junk", "\x1F\x8Bjunk that is no header"},
    {"half the magic", std::string("\x1F\0plain", 7)},
    {"the second magic byte first", "\x8B\x1F plain"},
    {"plain", plain},
    {"one block", plain.substr(0, 0x40000)},
    {"one block and a byte", plain.substr(0, 0x40001)},
    {"a member", member},
    {"two members", member + small},
    {"a member and garbage", small + "garbage after it"},
    {"plain then a member", "plain " + small},
    {"a damaged member", corrupt},
    {"a cut member", truncated},
    {"a member whose check fails", checkOff},
  };
  ISetupFileSystem &files = SetupFileSystem();
  int index = 0;
  for (const auto &[name, bytes] : cases)
  {
    const std::string file = native + "/case" + std::to_string(index++) + ".bin";
    WriteWholeFile(file, bytes);
    for (uint32_t size : {0x40000u, 65536u, 4096u, 7u, 2u, 1u})
    {
      // A read size of 1 on the 300000-byte case would mean 300000 calls for each reader.
      if (size < 4096 && bytes.size() > 1000) continue; // the small reads on the small cases

      gzFile gz = gzopen(file.c_str(), "rb");
      ASSERT_NE(gz, nullptr) << name;
      GzInput oracle(gz);
      bool oracleFailed, failed;
      const std::string expected = ReadAll(oracle, size, oracleFailed);
      // Cuts the native folder and its slash off, leaving for example "case0.bin", which is then
      // appended to the wide form of the same folder.
      std::unique_ptr<ISetupFileSystem::IInput> in = files.OpenGzInput(folder + Utf8ToWide(file.substr(native.size() + 1)));
      ASSERT_NE(in, nullptr) << name;
      const std::string got = ReadAll(*in, size, failed);
      EXPECT_EQ(failed, oracleFailed) << name << ", reads of " << size;
      // Compared inside EXPECT_TRUE so that a mismatch prints the two sizes and not hundreds of
      // thousands of bytes.
      EXPECT_TRUE(got == expected) << name << ", reads of " << size << ": " << got.size() << " bytes, the reader's "
                                   << expected.size();
    }
  }
  EXPECT_EQ(files.OpenGzInput(folder + u"missing.bin"), nullptr);
}

TEST(SetupSeamsTest, TheCurrentAndTemporaryFoldersExist)
{
  ISetupFileSystem &files = SetupFileSystem();
  EXPECT_TRUE(files.FolderExists(files.GetCurrentFolder()));
  WString temp;
  ASSERT_TRUE(SetupPlatform().GetTempFolder(temp));
  EXPECT_EQ(temp.back(), u'\\');
  EXPECT_TRUE(files.FolderExists(temp));
  // Starts at zero, so the last check also proves that the call filled it in.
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
  // A variable that is not set stays as written, percent signs included.
  ASSERT_TRUE(SetupPlatform().ExpandEnvironment(u"C:\\%VX_SETUP_TEST%\\x %VX_NOT_SET_AT_ALL%", 260, expanded));
  EXPECT_EQ(expanded, u"C:\\Games\\x %VX_NOT_SET_AT_ALL%");
  // 300 characters with nothing to expand still exceed the limit of 260: the call fails and does
  // not hand back a shortened text as a success.
  EXPECT_FALSE(SetupPlatform().ExpandEnvironment(WString(300, u'x'), 260, expanded));
}
