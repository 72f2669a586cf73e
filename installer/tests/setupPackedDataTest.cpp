// The container's BANK trailer, the file list, the gzip stream, the embedded data, the
// work folder and the disc lookup.
#include "installer/setupPackedData.hpp"

#include "base/QStream/qfBank.hpp"
#include "base/tests/support/bankWriter.hpp"
#include "base/tests/support/recordingAppFrame.hpp"
#include "installer/Stringtable/stringtable.hpp"
#include "installer/setupGzStream.hpp"
#include "installer/setupText.hpp"
#include "installer/tests/support/fakePlatform.hpp"
#include "installer/tests/support/gzipBytes.hpp"
#include "installer/tests/support/memoryFileSystem.hpp"

#include <gtest/gtest.h>

namespace
{
// Checks how the installer takes its own data apart, from inputs built in memory. Parts and Gunzip
// turn the trailer reader and the gzip stream into plain values that a test can compare in one
// expression. The later tests run CSetupObject and the free functions against FakePlatform and
// MemoryFileSystem. These fakes are passed to none of the calls, so they must be alive and filled
// before the code under test looks anything up. The string tables and SetupTexts are shared beyond
// a single test and are reset where a result depends on them.
std::vector<std::pair<uint64_t, uint64_t>> Parts(const std::string &file)
{
  SetupMemoryInput input(file.data(), file.size());
  std::vector<SetupPart> parts;
  ReadBankTrailer(input, parts);
  std::vector<std::pair<uint64_t, uint64_t>> out;
  for (const SetupPart &part : parts) out.emplace_back(part._start, part._size);
  return out;
}

// Everything a gzip stream over the bytes gives, and its error code at the end.
std::pair<std::string, int32_t> Gunzip(const std::string &bytes)
{
  QIGzStream in(std::make_unique<QIStrStream>(bytes.data(), QFileSize(bytes.size())));
  std::string out;
  char block[1000];
  // Damage ends this loop just as the end of the data does, so the error code is asked for
  // afterwards; the text alone cannot tell the two apart.
  for (QFileSize n; (n = in.Read(block, sizeof(block))) > 0;) out.append(block, n);
  return {out, in.GetError()};
}
} // namespace

TEST(SetupTrailerTest, PartsLieBackToBackBeforeTheRecord)
{
  // 1000 bytes, a record of N = 17 bytes listing 100 and 50: parts at 829 and 929.
  std::string file(1000, 'x');
  // Mark with its zero, count and two sizes make 5 + 4 + 2 * 4 = 17 bytes. The record stores sizes
  // but no offsets, so the starts are counted back from where it begins: 979 - 150 = 829, then 829
  // + 100 = 929.
  std::string record("BANK\0", 5);
  AppendU32(record, 2);
  AppendU32(record, 100);
  AppendU32(record, 50);
  file.replace(1000 - 4 - 17, 17, record);
  // The length is given explicitly because the first zero would otherwise end the string after one
  // byte.
  file.replace(996, 4, std::string("\x11\0\0\0", 4));
  EXPECT_EQ(Parts(file), (std::vector<std::pair<uint64_t, uint64_t>>{{829, 100}, {929, 50}}));

  // The 4 program bytes put the first part at 4. An empty part keeps its entry and starts where
  // the one before it ends, 8 + 2 = 10.
  EXPECT_EQ(Parts(BankContainer("prog", {"aaaa", "bb", ""})),
            (std::vector<std::pair<uint64_t, uint64_t>>{{4, 4}, {8, 2}, {10, 0}}));
}

TEST(SetupTrailerTest, ATrailerThatDoesNotFitTheFileGivesNoPartTable)
{
  // The container has 4 program bytes, 6 bytes of parts, a 17-byte record and the 4-byte length,
  // 31 in all. The edits below count back from its end, so another number of parts here would move
  // their targets.
  std::string good = BankContainer("prog", {"aaaa", "bb"});
  // Replaces only the final length. 31 reaches past the 27 bytes in front of it, and 8 is less
  // than the 9 bytes of mark and count.
  auto withLength = [&](uint32_t n) {
    std::string file = good;
    file.resize(file.size() - 4);
    AppendU32(file, n);
    return file;
  };
  std::string wrongMark = good;
  wrongMark.replace(good.size() - 4 - 17, 4, "BANX");
  std::string manyParts = good;
  // Three sizes would need a record of 5 + 4 + 12 = 21 bytes, but this one has 17.
  manyParts.replace(good.size() - 4 - 17 + 5, 4, std::string("\x03\0\0\0", 4));
  std::string bigPart = good;
  // The first size becomes 65535, while only 10 bytes lie before the record.
  bigPart.replace(good.size() - 4 - 8, 4, std::string("\xFF\xFF\0\0", 4));
  const std::pair<const char *, std::string> cases[] = {
    {"empty", ""},
    {"three bytes", "abc"},
    {"no BANK before the length", wrongMark},
    {"length beyond the file", withLength(uint32_t(good.size()))},
    {"length below the record's head", withLength(8)},
    {"more parts than the record holds", manyParts},
    {"a part larger than what lies before", bigPart},
    {"a plain program", std::string(5000, 'p')},
  };
  for (const auto &[what, file] : cases) EXPECT_TRUE(Parts(file).empty()) << what;
}

TEST(SetupFileListTest, EntriesAreReadAndCheckedAgainstTheResource)
{
  std::vector<SetupBankEntry> entries;
  std::string list = FileList({{"data\\a.txt", 10, 1}, {"b.bin.gz", 20, 0}, {"plain.txt", 0, -1}});
  ASSERT_TRUE(ParseSetupFileList(list.data(), list.size(), entries));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0]._name, u"data\\a.txt");
  EXPECT_EQ(entries[1]._size, 20u);
  EXPECT_EQ(entries[2]._part, -1);

  std::string truncated = list.substr(0, list.size() - 3);
  std::string extra = list + "x";
  std::string hugeCount = list;
  // Low byte first this is 0x7FFFFFFF entries, which a parser must reject from the bytes at hand
  // before it reserves room for them.
  hugeCount.replace(0, 4, std::string("\xFF\xFF\xFF\x7F", 4));
  const std::pair<const char *, std::string> bad[] = {
    {"truncated", truncated},
    {"bytes after the last entry", extra},
    {"a count the bytes cannot hold", hugeCount},
    {"a name with ..", FileList({{"data\\..\\..\\evil.dll", 1, 1}})},
    {"an absolute name", FileList({{"\\windows\\evil.dll", 1, 1}})},
    {"a drive", FileList({{"C:evil.dll", 1, 1}})},
    {"an empty name", FileList({{"", 1, 1}})},
    {"too short for a count", "ab"},
  };
  for (const auto &[what, bytes] : bad)
  {
    // The first bad list meets the three entries left by the good one, so a failed parse has to
    // empty the vector and not just leave it alone.
    EXPECT_FALSE(ParseSetupFileList(bytes.data(), bytes.size(), entries)) << what;
    EXPECT_TRUE(entries.empty()) << what;
  }
}

TEST(SetupFileListTest, TheResourceIsReadOnceAndFindsTheFirstEntryOfAName)
{
  RecordingAppFrame reports;
  FakePlatform platform;
  MemoryFileSystem files;
  // The two names differ only in case. The lookup answers with the part number of the first, 2,
  // and not with its index, 0.
  platform.resources[{u"", u"SETUP_FILE_LIST"}] = FileList({{"Data\\A.txt", 1, 2}, {"data\\a.TXT", 1, 3}});
  CSetupObject setup;
  EXPECT_EQ(setup.FindBankEntry(u"DATA\\a.txt"), 2);
  EXPECT_EQ(setup.FindBankEntry(u"missing"), -1);
  EXPECT_TRUE(setup._bankEntriesLoaded);

  // A new object is needed because the first one already holds a loaded list. One byte cannot hold
  // the 4-byte count, so the lookup gives -1 just as for an unknown name, and only the flag shows
  // that loading failed.
  CSetupObject damaged;
  platform.resources[{u"", u"SETUP_FILE_LIST"}] = "\x05";
  EXPECT_EQ(damaged.FindBankEntry(u"Data\\A.txt"), -1);
  EXPECT_FALSE(damaged._bankEntriesLoaded);
}

TEST(SetupGzStreamTest, MembersAreReadInTurnWithTheirChecks)
{
  std::string first(70000, 'a'), second = "second member";
  // 7919 % 26 is 15, which has no factor in common with 26, so the text runs through all the
  // letters (a, p, e, ...). Its 70000 bytes need many of Gunzip's 1000-byte reads and exceed
  // deflate's 32 KiB window.
  for (size_t i = 0; i < first.size(); ++i) first[i] = char('a' + (i * 7919) % 26);
  auto [out, error] = Gunzip(GzipMember(first) + GzipMember(second) + GzipMember(""));
  EXPECT_EQ(error, LSOK);
  EXPECT_EQ(out, first + second);

  auto [plain, plainError] = Gunzip("not gzip data at all");
  EXPECT_EQ(plain, "not gzip data at all") << "data without the magic pass through";
  EXPECT_EQ(plainError, LSOK);
  // A single byte is only half of the two-byte magic, so it counts as plain data and not as a
  // header cut short.
  EXPECT_EQ(Gunzip("\x1F").first, "\x1F");
  EXPECT_EQ(Gunzip("").first, "");

  // Bytes after the last member that start no member are ignored, as the gz reader does.
  EXPECT_EQ(Gunzip(GzipMember("x") + "trailing").first, "x");
}

TEST(SetupGzStreamTest, OptionalHeaderFieldsAreSkipped)
{
  std::string member = GzipMember("payload");
  // FEXTRA, FNAME, FCOMMENT and FHCRC, inserted after the ten fixed bytes.
  std::string fields = std::string("\x03\0ab\x01", 5) + "name" + '\0' + "comment" + '\0' + "hc";
  // Byte 3 holds the flags, here 0x1E, and the fields must follow in the order the format fixes.
  // The extra field carries its own length, 3, the two texts end at their zeros, and "hc" was not
  // computed from the header, so success shows that it is skipped unchecked.
  std::string flagged = member.substr(0, 3) + char(4 | 8 | 16 | 2) + member.substr(4, 6) + fields + member.substr(10);
  auto [out, error] = Gunzip(flagged);
  EXPECT_EQ(error, LSOK);
  EXPECT_EQ(out, "payload");
}

TEST(SetupGzStreamTest, DamagedDataIsAnErrorNotTheEnd)
{
  std::string good = GzipMember(std::string(5000, 'z'));
  std::string badCrc = good;
  // A member ends with 4 bytes of CRC and 4 of length, so size() - 8 is the first CRC byte. At the
  // front, byte 2 is the method, byte 3 the flags, and the deflate data start at 10.
  badCrc[badCrc.size() - 8] ^= 1;
  std::string badData = good;
  badData[12] = char(0xFF);
  std::string badFlags = good;
  badFlags[3] = char(0x20);
  std::string badMethod = good;
  badMethod[2] = 7;
  const std::pair<const char *, std::string> cases[] = {
    {"a member whose check fails", GzipMember("first") + badCrc},
    {"deflate data that do not inflate", badData},
    {"flag bits above 0x1F", badFlags},
    {"a method other than deflate", badMethod},
    {"data that end inside a member", good.substr(0, good.size() / 2)},
    {"a member without its check", good.substr(0, good.size() - 8)},
    {"a header that ends early", good.substr(0, 6)},
  };
  for (const auto &[what, bytes] : cases) EXPECT_EQ(Gunzip(bytes).second, LSBadFile) << what;
}

TEST(SetupWorkFolderTest, TheApplicationNameBecomesOneFolderBelowTheTemporaryFolder)
{
  FakePlatform platform;
  EXPECT_EQ(MakeTempWorkFolder(u"Game: Gold"), u"C:\\Temp\\Game  Gold - Installer");
  // Each separator, star and question mark becomes one space, while the dots stay. With no
  // separator left, ".. .." is just part of one folder name.
  EXPECT_EQ(MakeTempWorkFolder(u"..\\..\\Windows/x*?"), u"C:\\Temp\\.. .. Windows x   - Installer")
    << "separators cannot take the folder elsewhere";
  // Without a temporary folder the result is empty, not a path relative to somewhere else.
  platform.temp.clear();
  EXPECT_EQ(MakeTempWorkFolder(u"Game"), u"");
}

TEST(SetupWorkFolderTest, TheEmbeddedBankIsExtractedOnceWithItsFolders)
{
  RecordingAppFrame reports;
  FakePlatform platform;
  MemoryFileSystem files;
  // Texts left by an earlier test could change the application name, from which the work folder is
  // made.
  ClearStringtables();
  SetupTexts() = SetupTextState();
  SetupTexts().applicationName = u"Game";
  BankWriter bank;
  bank.Add("pics\\one.bmp", "BM1");
  bank.Add("setup.crc", "a.txt 0A\n");
  bank.Add("..\\outside.txt", "no");
  platform.resources[{u"", u"SETUP_3RD_PARTY_AND_DATA"}] = bank.Bytes();
  CSetupObject setup;
  setup.ExtractEmbeddedData();
  // The refused "..\\outside.txt" does not make the extraction as a whole fail.
  EXPECT_TRUE(setup._dataExtracted);
  EXPECT_EQ(setup._workFolder, u"C:\\Temp\\Game - Installer");
  ASSERT_NE(files.Bytes(u"C:\\Temp\\Game - Installer\\pics\\one.bmp"), nullptr);
  EXPECT_EQ(*files.Bytes(u"C:\\Temp\\Game - Installer\\setup.crc"), "a.txt 0A\n");
  EXPECT_FALSE(files.FileExists(u"C:\\Temp\\outside.txt")) << "an entry may not leave the work folder";

  // No resource is called setup.crc, so this text can only come from the extracted bank. For
  // info.txt it is the reverse: the bank lacks it and the resource supplies it.
  EXPECT_EQ(setup.ReadDataText(u"setup.crc", false), "a.txt 0A\n");
  platform.resources[{u"", u"INFO.TXT"}] = "from the resource";
  EXPECT_EQ(setup.ReadDataText(u"info.txt", false), "from the resource");
  // With true as the second argument, a text found nowhere still comes back empty, and _result is
  // 1 afterwards.
  EXPECT_EQ(setup.ReadDataText(u"missing.txt", true), "");
  EXPECT_EQ(setup._result, 1);
}

TEST(SetupDiscTest, ADiscIsFoundByLabelAndCheckFile)
{
  FakePlatform platform;
  MemoryFileSystem files;
  platform.drives = {u"C:\\", u"D:\\", u"E:\\"};
  // D: has the check file but the wrong label, and E: has both, its label differing only in case.
  // So the label test alone decides between them.
  platform.volumeLabels = {{u"D:\\", u"OTHER"}, {u"E:\\", u"game_1"}};
  files.AddFile(u"D:\\disc1.id", "");
  files.AddFile(u"E:\\disc1.id", "");
  CCdRom disc{u"GAME_1", u"disc1.id", u"data"};
  WString root;
  ASSERT_TRUE(FindCdDrive(disc, true, root));
  EXPECT_EQ(root, u"E:\\");
  ASSERT_TRUE(FindCdDrive(disc, false, root));
  EXPECT_EQ(root, u"D:\\") << "without the label test the first drive with the check file";
  disc._checkFile = u"missing.id";
  EXPECT_FALSE(FindCdDrive(disc, false, root));
}
