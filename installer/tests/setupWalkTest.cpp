// Folder lines expanded into file items, the CRC list and the picture thresholds.
#include "installer/setupObject.hpp"

#include "base/tests/support/recordingAppFrame.hpp"
#include "installer/Stringtable/stringtable.hpp"
#include "installer/setupText.hpp"
#include "installer/tests/support/fakePlatform.hpp"
#include "installer/tests/support/memoryFileSystem.hpp"

#include <gtest/gtest.h>

namespace
{
// Tests either fill the setup object's lists by hand and call one step, or write a setup.dat and
// run Prepare over the whole path.
class SetupWalkTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ClearStringtables();
    SetupTexts() = SetupTextState();
    // Prepare is not run in some tests, so the source folder is set here.
    setup._sourceFolder = u"C:\\Setup\\";
  }

  // Reduces the items to source and target pairs, so one comparison checks the number, the order
  // and the paths together. A null item appears as "<null>" instead of being dereferenced.
  std::vector<std::pair<WString, WString>> Items() const
  {
    std::vector<std::pair<WString, WString>> out;
    for (const auto &item : setup._fileItems) out.emplace_back(item ? item->_source : u"<null>", item ? item->_target : u"");
    return out;
  }

  RecordingAppFrame reports;
  FakePlatform platform;
  MemoryFileSystem files{u"C:\\Setup"};
  CSetupObject setup;
};
} // namespace

TEST_F(SetupWalkTest, AFolderFromTheFileListKeepsItsPartsAndSizes)
{
  // Marking the list as loaded makes the walk use these entries instead of the disk. Each one
  // holds a path, a size and a part number.
  setup._bankEntriesLoaded = true;
  // An entry belongs to the folder if its path starts with the folder name and a backslash, in any
  // case. That admits DATA\c.bin and leaves out database\x as well as the bare entry data.
  setup._bankEntries = {{u"data\\a\\b.txt.gz", 10, 1}, {u"DATA\\c.bin", 20, 0}, {u"database\\x", 30, 2},
                        {u"data", 1, 1},            {u"other\\y", 40, 1}};
  setup._fileItems.push_back(std::make_unique<CSetupFileItem>());
  setup._fileItems[0]->_source = u"existing";
  size_t position = 0;
  SetupStringList logs{u"main.log"};
  ASSERT_TRUE(setup.WalkFolder(&logs, u"X:\\", u"data", u"Game", nullptr, position));
  // New items go in at the position, which moves past them. It goes from 0 to 2, and the item that
  // was there before now follows them, so the next folder line would continue from the right
  // place.
  EXPECT_EQ(position, 2u);
  EXPECT_EQ(Items(), (std::vector<std::pair<WString, WString>>{
                       {u"data\\a\\b.txt.gz", u"Game\\a\\b.txt"}, {u"DATA\\c.bin", u"Game\\c.bin"}, {u"existing", u""}}))
    << "database\\x is not in the folder data";
  EXPECT_EQ(setup._fileItems[0]->_part, 1);
  EXPECT_EQ(setup._fileItems[0]->_entrySize, 10u);
  EXPECT_EQ(setup._fileItems[1]->_part, 0);
  EXPECT_EQ(setup._fileItems[1]->_logs, logs);
}

TEST_F(SetupWalkTest, AFileListEntryThatLeavesTheTargetIsRefused)
{
  setup._bankEntriesLoaded = true;
  // With Game in place of data the target would be Game\..\..\evil.dll, which climbs above the
  // installation folder. The walk fails and adds no item for it.
  setup._bankEntries = {{u"data\\..\\..\\evil.dll", 1, 1}};
  size_t position = 0;
  EXPECT_FALSE(setup.WalkFolder(nullptr, u"", u"data", u"Game", nullptr, position));
  EXPECT_TRUE(setup._fileItems.empty());

  setup._bankEntries = {{u"data\\ok.txt", 1, 1}};
  // Here the listed path is a plain one and the second D line itself names a target outside the
  // folder, so Prepare fails with the result 3.
  files.AddFile(u"C:\\Setup\\setup.dat", "L:1\r\nD:data:Game\r\nD:data:..\\Other\r\n");
  EXPECT_FALSE(setup.Prepare());
  EXPECT_EQ(setup._result, 3);
}

TEST_F(SetupWalkTest, TheDiskWalkSkipsDotFoldersAndDropsGz)
{
  files.AddFile(u"D:\\Disc\\data\\one.txt.gz", "1");
  files.AddFile(u"D:\\Disc\\data\\.hidden\\two.txt", "2");
  files.AddFile(u"D:\\Disc\\data\\sub\\three.txt", "3");
  // The ending is dropped from the target whatever its case, while the source keeps its name
  // because that is the file to open.
  files.AddFile(u"D:\\Disc\\data\\four.GZ", "4");
  CCdRom disc;
  size_t position = 0;
  ASSERT_TRUE(setup.WalkFolder(nullptr, u"D:\\Disc\\", u"data", u"", &disc, position));
  EXPECT_EQ(Items(), (std::vector<std::pair<WString, WString>>{{u"data\\one.txt.gz", u"one.txt"},
                                                                {u"data\\sub\\three.txt", u"sub\\three.txt"},
                                                                {u"data\\four.GZ", u"four"}}));
  // Items from a disc keep a pointer to the caller's object and not a copy, so the disc must
  // outlive them.
  EXPECT_EQ(setup._fileItems[1]->_disc, &disc);
  EXPECT_TRUE(setup._fileItems[1]->_logs.empty());
  // A walk over the disk knows no part number, and -1 marks that. Part 0 is a real value in the
  // file list.
  EXPECT_EQ(setup._fileItems[1]->_part, -1);
}

TEST_F(SetupWalkTest, CrcLinesGoToTheFirstMatchingFile)
{
  for (const char16_t *name : {u"a.txt", u"A.TXT.gz", u"b.bin", u"folder"})
  {
    setup._fileItems.push_back(std::make_unique<CSetupFileItem>());
    setup._fileItems.back()->_source = name;
  }
  setup._fileItems[3]->_folder = true;
  // The null item shifts the others by one: a.txt is now 1, A.TXT.gz is 2, b.bin is 3 and the
  // folder is 4. The pass has to step over the null.
  setup._fileItems.insert(setup._fileItems.begin(), nullptr);
  setup._crcFiles = {{u"a.txt.gz", 1}, {u"a.txt", 2}, {u"folder", 3}, {u"b.bin", 4}};
  // The range excludes its end, so items 0 to 2 are looked at and b.bin at 3 gets nothing. The
  // lines a.txt.gz and a.txt both match item 1, as .gz is ignored, and the second line overwrites
  // the 1 with 2.
  setup.ApplyCrcList(0, 3);
  EXPECT_TRUE(setup._fileItems[1]->_hasCrc);
  EXPECT_EQ(setup._fileItems[1]->_expectedCrc, 2u) << "the later line wins";
  EXPECT_FALSE(setup._fileItems[2]->_hasCrc) << "a second item of the name gets none";
  EXPECT_FALSE(setup._fileItems[3]->_hasCrc) << "outside the range";
  EXPECT_FALSE(setup._fileItems[4]->_hasCrc) << "folder items get none";
}

TEST_F(SetupWalkTest, TheCrcListComesFromTheWorkFolderFirst)
{
  setup._workFolder = u"C:\\Temp\\Game - Installer";
  // Prepare calls this hook before it reads the CRC list, so a file extracted by it can be found.
  // Both folders then hold a setup.crc, and the 0A from the work folder wins over the 0B beside
  // the script.
  setup._extractEmbeddedData = [](CSetupObject &s) {
    static_cast<MemoryFileSystem &>(SetupFileSystem()).AddFile(s._workFolder + u"\\setup.crc", "a.txt 0A\n");
    s._dataExtracted = true;
    return true;
  };
  files.AddFile(u"C:\\Setup\\setup.crc", "a.txt 0B\n");
  files.AddFile(u"C:\\Setup\\setup.dat", "L:1\r\nF:a.txt:a.txt\r\n");
  ASSERT_TRUE(setup.Prepare());
  EXPECT_TRUE(setup._dataExtracted);
  EXPECT_EQ(setup._fileItems[0]->_expectedCrc, 0x0Au);
}

TEST_F(SetupWalkTest, MalformedCrcLinesAreSkipped)
{
  // A line without a blank, a number of nine hex digits, which does not fit 32 bits, and a name of
  // 1100 characters are dropped. Reading stops at the first character that is no hex digit:
  // DEADbeefzz gives 0xDEADBEEF, and xyz gives 0 but keeps its line.
  files.AddFile(u"C:\\Setup\\setup.crc", "noblank\r\nbig 123456789\r\nhex DEADbeefzz\r\nnone xyz\r\n" +
                                           std::string(1100, 'n') + " 1\r\n");
  files.AddFile(u"C:\\Setup\\setup.dat", "L:1\r\n");
  ASSERT_TRUE(setup.Prepare());
  ASSERT_EQ(setup._crcFiles.size(), 2u);
  EXPECT_EQ(setup._crcFiles[0]._crc, 0xDEADBEEFu);
  EXPECT_EQ(setup._crcFiles[1]._name, u"none");
  EXPECT_EQ(setup._crcFiles[1]._crc, 0u);
}

TEST_F(SetupWalkTest, TheCrcIsTheLastFieldAndTheNameEverythingBeforeIt)
{
  // The line is split at its last blank or tab, so a name may contain blanks. Two blanks inside a
  // name are kept, while those around the number are removed.
  files.AddFile(u"C:\\Setup\\setup.crc", "data\\maps\\First Level.map 1A2B3C4D\r\n"
                                           "a.txt 0A\n"
                                           "two  blanks.txt   0B  \r\n"
                                           "tab.txt\t0C\r\n");
  files.AddFile(u"C:\\Setup\\setup.dat", "L:1\r\n");
  ASSERT_TRUE(setup.Prepare());
  std::vector<std::pair<WString, uint32_t>> lines;
  for (const CCrcFile &line : setup._crcFiles) lines.emplace_back(line._name, line._crc);
  EXPECT_EQ(lines, (std::vector<std::pair<WString, uint32_t>>{{u"data\\maps\\First Level.map", 0x1A2B3C4Du},
                                                              {u"a.txt", 0x0Au},
                                                              {u"two  blanks.txt", 0x0Bu},
                                                              {u"tab.txt", 0x0Cu}}));
}

TEST_F(SetupWalkTest, TheCrcListIsReadAsUtf8AndALineForNoFileIsReported)
{
  // A single-byte code page where UTF-8's bytes would read as other letters.
  platform.latin1CodePage = true;
  // The literals are split before "code" because a hex escape takes in every hex digit that
  // follows, and c is one. The lone byte E4 in the second line is not valid UTF-8, so that name is
  // read in the code page, where it is the same letter the script writes as C3 A4.
  files.AddFile(u"C:\\Setup\\setup.crc", "\xEF\xBB\xBFlevels\\\xC3\x9Cn\xC3\xAF" "code L\xC3\xABvel.map 0A\r\n"
                                           "old\\\xE4.txt 0B\r\n"
                                           "levels\\Missing.map 0C\r\n");
  files.AddFile(u"C:\\Setup\\setup.dat", "L:1\r\n"
                                         "F:levels\\\xC3\x9Cn\xC3\xAF" "code L\xC3\xABvel.map:levels\\a.map\r\n"
                                         "F:old\\\xC3\xA4.txt:b.txt\r\n");
  ASSERT_TRUE(setup.Prepare());
  ASSERT_EQ(setup._fileItems.size(), 2u);
  EXPECT_TRUE(setup._fileItems[0]->_hasCrc) << "a name in UTF-8, after the mark";
  EXPECT_EQ(setup._fileItems[0]->_expectedCrc, 0x0Au);
  EXPECT_TRUE(setup._fileItems[1]->_hasCrc) << "a name in the code page, as older lists hold it";
  EXPECT_EQ(setup._fileItems[1]->_expectedCrc, 0x0Bu);
  EXPECT_TRUE(platform.shown.empty()) << "nothing to say before the copy";

  // Emptying the list leaves step 12 nothing to copy. The message still names just Missing.map, so
  // the unmatched lines were settled during Prepare and not looked up again here.
  setup._fileItems.clear();
  EXPECT_EQ(setup.Step(12), 20);
  ASSERT_EQ(platform.shown.size(), 1u);
  EXPECT_EQ(platform.shown[0].text, u"setup.crc names files that are not part of this installation, so the files these "
                                    u"lines were meant for were copied without their check:\nlevels\\Missing.map");
  EXPECT_EQ(platform.shown[0].style, uint32_t(SetupMbIconExclamation));
}

// A picture's threshold is the total times the weights before it, divided by all the weights. For
// 400 and the weights 1, 1 and 2 that gives 0, 400*1/4 = 100 and 400*2/4 = 200.
TEST_F(SetupWalkTest, PictureThresholdsShareTheTotalByWeight)
{
  struct Case
  {
    const char *lines;
    std::vector<int64_t> thresholds;
  } cases[] = {
    {"L:400\r\nP:a.bmp:1\r\nP:b.bmp:1\r\nP:c.bmp:2\r\n", {0, 100, 200}},
    {"L:3\r\nP:a.bmp:1\r\nP:b.bmp:1\r\nP:c.bmp:1\r\n", {0, 1, 2}},
    {"L:400\r\nP:a.bmp:0\r\nP:b.bmp:0\r\n", {0, 0}},
    {"L:400\r\nP:a.bmp:nan\r\nP:b.bmp:-1\r\n", {0, 0}},
    {"L:9223372036854775807\r\nP:a.bmp:1e-300\r\nP:b.bmp:1e-300\r\n", {0, INT64_MAX}},
  };
  for (const Case &c : cases)
  {
    // Each case needs its own object, because all of them write the same setup.dat and the
    // pictures of one must not mix with those of the next.
    CSetupObject fresh;
    files.AddFile(u"C:\\Setup\\setup.dat", c.lines);
    ASSERT_TRUE(fresh.Prepare()) << c.lines;
    std::vector<int64_t> thresholds;
    for (const auto &picture : fresh._pictures) thresholds.push_back(picture->_threshold);
    EXPECT_EQ(thresholds, c.thresholds) << c.lines;
  }
}

TEST_F(SetupWalkTest, PicturesLoadFromTheWorkFolderThenTheSourceFolder)
{
  platform.bitmapsFound = {u"C:\\Temp\\Work\\b.bmp", u"C:\\Setup\\a.bmp"};
  setup._workFolder = u"C:\\Temp\\Work";
  files.AddFile(u"C:\\Setup\\setup.dat", "L:1\r\nP:a.bmp:1\r\nP:b.bmp:1\r\nP:c.bmp:1\r\n");
  ASSERT_TRUE(setup.Prepare());
  EXPECT_NE(setup._pictures[0]->_bitmap, nullptr);
  EXPECT_NE(setup._pictures[1]->_bitmap, nullptr);
  EXPECT_EQ(setup._pictures[2]->_bitmap, nullptr) << "a missing picture keeps a null bitmap";
  // Each picture is tried in the work folder and, if it is not there, in the source folder. b.bmp
  // is found at the first try and so has one entry, while the missing c.bmp has two and does not
  // make Prepare fail.
  EXPECT_EQ(platform.bitmapsTried, (std::vector<WString>{u"C:\\Temp\\Work\\a.bmp", u"C:\\Setup\\a.bmp",
                                                         u"C:\\Temp\\Work\\b.bmp", u"C:\\Temp\\Work\\c.bmp",
                                                         u"C:\\Setup\\c.bmp"}));
}
