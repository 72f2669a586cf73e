// The copy worker: plain files through the gz reader with the CRC check and its retries,
// bank entries from the container's parts, part files and resources, cancel, and the
// rule that only a whole, checked copy reaches the target's name.
#include "installer/setupObject.hpp"

#include "base/Debugging/crc32.hpp"
#include "base/tests/support/bankWriter.hpp"
#include "base/tests/support/recordingAppFrame.hpp"
#include "base/tests/support/testFiles.hpp"
#include "installer/Stringtable/stringtable.hpp"
#include "installer/setupText.hpp"
#include "installer/tests/support/fakePlatform.hpp"
#include "installer/tests/support/gzipBytes.hpp"
#include "installer/tests/support/memoryFileSystem.hpp"
#include "installer/tests/support/setupTestTexts.hpp"
#include "platform/fileIo.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace
{
// Expected values are taken over the bytes the target should end up with, so for a gzip source the
// callers pass the inflated text and not the stored member.
uint32_t Crc(const std::string &bytes)
{
  return Crc32::Of(bytes.data(), bytes.size());
}

// The fakes are declared before the setup object, so they exist when it is constructed and are
// destroyed after it. A new member that setup uses belongs above it for the same reason.
class SetupCopyTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    LoadCopyMessageTexts();
    // The text state lives outside the setup object and would otherwise carry over from one test
    // to the next, so it is put back to a default one here.
    SetupTexts() = SetupTextState();
    setup._sourceFolder = u"C:\\Setup\\";
    setup._dataFolder = u"C:\\Setup\\";
    // StartCopy is given logs by name, so an item called game.log has to be in the list before a
    // copy can add its D: and F: lines to it.
    setup._logFiles.push_back(std::make_unique<CSetupLogFileItem>());
    setup._logFiles[0]->_name = u"game.log";
  }

  // Copies one file as state 11 does and waits for the worker; the error text after it.
  WString Copy(const WString &source, const WString &target, int8_t part = -1, bool hasCrc = false, uint32_t crc = 0)
  {
    CSetupFileItem item;
    // The part picks the kind of source: -1 is a plain file, 0 a resource of the program, and 1 or
    // more the bank of that number, in the container or in a part file.
    item._part = part;
    // A refused start has its own marker because no worker ran: the cause was shown as a message
    // at once, and _errorText says nothing about this file.
    if (!setup.StartCopy({u"game.log"}, target, source, crc, hasCrc, item)) return u"<not started>";
    setup.WaitForCopy();
    EXPECT_FALSE(setup.IsCopying());
    return setup._errorText;
  }

  // Counts how often the path stands in the file system's list of reads, which is how the retry
  // test sees the number of attempts.
  size_t Opened(const WString &path) const
  {
    std::vector<WString> reads = files.Reads();
    return size_t(std::count(reads.begin(), reads.end(), path));
  }

  RecordingAppFrame reports;
  FakePlatform platform;
  MemoryFileSystem files{u"C:\\Setup"};
  CSetupObject setup;
};
} // namespace

TEST_F(SetupCopyTest, APlainFileIsCopiedWithItsFoldersLogged)
{
  files.AddFile(u"C:\\Setup\\data\\a.txt", "plain bytes");
  // Games has to exist before the copy. A level that the copy makes itself is logged with a D:
  // line, and the expected list below has none for this one.
  files.AddFolder(u"C:\\Games");
  EXPECT_EQ(Copy(u"data\\a.txt", u"C:\\Games\\Game\\bin\\a.txt", -1, true, Crc("plain bytes")), u"");
  ASSERT_NE(files.Bytes(u"C:\\Games\\Game\\bin\\a.txt"), nullptr);
  EXPECT_EQ(*files.Bytes(u"C:\\Games\\Game\\bin\\a.txt"), "plain bytes");
  // The bytes are gathered under the target's name with .setup~ added and get the real name after
  // the check, so a file still under this name would be an unfinished copy.
  EXPECT_FALSE(files.FileExists(u"C:\\Games\\Game\\bin\\a.txt.setup~"));
  EXPECT_EQ(setup._bytesDone, 11);
  // The lines stand in the order of creation: outer folder, inner folder, file. As D removes a
  // folder when it is empty, a single pass that is to remove all three has to go from the last
  // line to the first.
  EXPECT_EQ(setup._logFiles[0]->_entries,
            (SetupStringList{u"D:C:\\Games\\Game", u"D:C:\\Games\\Game\\bin", u"F:C:\\Games\\Game\\bin\\a.txt"}))
    << "the folder levels this run made; C:\\Games was there before and is never named";
}

// StartCopy finds out by itself that a plain source is missing: it returns false, sets _result to
// 1 and shows the full path. A missing bank or resource entry comes up later, as the worker's read
// error.
TEST_F(SetupCopyTest, AMissingPlainSourceIsReportedBeforeTheWorkerStarts)
{
  EXPECT_EQ(Copy(u"missing.txt", u"C:\\Games\\a.txt"), u"<not started>");
  EXPECT_EQ(setup._result, 1);
  ASSERT_EQ(platform.shown.size(), 1u);
  EXPECT_NE(platform.shown[0].text.find(u"C:\\Setup\\missing.txt"), WString::npos);
}

TEST_F(SetupCopyTest, APlainFileFromTheWorkFolderWins)
{
  // Both folders hold a readme.txt with different bytes, so the copied text tells which was asked
  // first. Unlike _sourceFolder, this folder is given without a trailing backslash.
  setup._workFolder = u"C:\\Temp\\Game - Installer";
  files.AddFile(u"C:\\Temp\\Game - Installer\\readme.txt", "extracted");
  files.AddFile(u"C:\\Setup\\readme.txt", "beside setup");
  EXPECT_EQ(Copy(u"readme.txt", u"C:\\Games\\readme.txt"), u"");
  EXPECT_EQ(*files.Bytes(u"C:\\Games\\readme.txt"), "extracted");
}

TEST_F(SetupCopyTest, ACrcMismatchIsRetriedTenTimesThenFailsLeavingNothing)
{
  files.AddFile(u"C:\\Setup\\a.txt", "damaged");
  files.AddFile(u"C:\\Games\\a.txt", "the old file");
  // Starting from 100 tells taking the bytes back from setting the count to zero. Ten attempts at
  // the 7 bytes of "damaged" would leave 170 if none were taken back.
  setup._bytesDone = 100;
  WString error = Copy(u"a.txt", u"C:\\Games\\a.txt", -1, true, Crc("good"));
  EXPECT_EQ(error.rfind(u"SETUP_STR_ERR_FILE_CRC", 0), 0u) << WideToUtf8(error);
  EXPECT_NE(error.find(u"C:\\Setup\\a.txt"), WString::npos) << "the damaged source is named";
  // Ten opens in all, the first attempt included, so a mismatch that lasts costs nine further
  // reads of the file.
  EXPECT_EQ(Opened(u"C:\\Setup\\a.txt"), 10u);
  EXPECT_EQ(setup._bytesDone, 100) << "each failed attempt takes its bytes back";
  EXPECT_EQ(*files.Bytes(u"C:\\Games\\a.txt"), "the old file") << "no half-checked copy under the target's name";
  EXPECT_FALSE(files.FileExists(u"C:\\Games\\a.txt.setup~"));
}

TEST_F(SetupCopyTest, AWriteThatFailsNamesItsCauseAndLeavesTheOldFile)
{
  files.AddFile(u"C:\\Setup\\big.pak", std::string(3000, 'p'));
  files.AddFile(u"C:\\Kestrel\\data\\big.pak", "the old file");
  // The source has 3000 bytes and the disk room for 1000, so opening and reading succeed and it is
  // the write that fails.
  files.SetFreeBytes(1000);
  EXPECT_EQ(Copy(u"big.pak", u"C:\\Kestrel\\data\\big.pak"),
            u"SETUP_STR_ERR_FILE_WRITE: C:\\Kestrel\\data\\big.pak\n\nThere is not enough space on the disk.");
  EXPECT_EQ(*files.Bytes(u"C:\\Kestrel\\data\\big.pak"), "the old file");
  EXPECT_FALSE(files.FileExists(u"C:\\Kestrel\\data\\big.pak.setup~"));
}

TEST_F(SetupCopyTest, CancelStopsTheCopyWithoutATarget)
{
  // 96 MiB, or 100,663,296 bytes, gives the worker enough to do that the stop request arrives
  // before the end. With a small file the copy could finish first and the checks below would fail.
  files.AddFile(u"C:\\Setup\\big.bin", std::string(size_t(96) << 20, 'b'));
  CSetupFileItem item;
  ASSERT_TRUE(setup.StartCopy({}, u"C:\\Games\\big.bin", u"big.bin", 0, false, item));
  // The checks follow without WaitForCopy, so they rely on StopCopy returning only when the worker
  // has let go of the file and removed its temporary one.
  setup.StopCopy();
  EXPECT_EQ(setup._errorText, u"") << "a stop request is not an error";
  EXPECT_LT(setup._bytesDone, int64_t(96) << 20);
  EXPECT_FALSE(files.FileExists(u"C:\\Games\\big.bin"));
  EXPECT_FALSE(files.FileExists(u"C:\\Games\\big.bin.setup~"));
}

TEST_F(SetupCopyTest, BankEntriesComeFromTheContainersParts)
{
  std::string text = "the text of b";
  BankWriter one, two;
  one.Add("data\\a.txt", "entry a");
  two.Add("data\\b.txt.gz", GzipMember(text));
  // The 1000 bytes in front take the place of the program that carries the banks, so the first
  // part has to start at offset 1000. Parts count from 1 in a file item but from 0 in _parts.
  files.AddFile(u"C:\\Setup\\game.bin", BankContainer(std::string(1000, 'P'), {one.Bytes(), two.Bytes()}));
  setup._sourceModule = u"C:\\Setup\\game.bin";
  // The name is asked for in another case than the bank stores it, and the entry must still be
  // found.
  EXPECT_EQ(Copy(u"Data\\A.txt", u"C:\\Games\\a.txt", 1), u"");
  EXPECT_EQ(*files.Bytes(u"C:\\Games\\a.txt"), "entry a");
  EXPECT_EQ(Copy(u"data\\b.txt.gz", u"C:\\Games\\b.txt", 2, true, Crc(text)), u"") << "the CRC of the inflated bytes";
  EXPECT_EQ(*files.Bytes(u"C:\\Games\\b.txt"), text);
  ASSERT_EQ(setup._parts.size(), 2u);
  EXPECT_EQ(setup._parts[0]._start, 1000u);

  // The part is there but has no such entry. The copy starts all the same, and the error comes
  // from the worker in _errorText.
  WString missing = Copy(u"data\\none.txt", u"C:\\Games\\none.txt", 1);
  EXPECT_EQ(missing.rfind(u"SETUP_STR_ERR_FILE_READ", 0), 0u);
  WString crc = Copy(u"data\\a.txt", u"C:\\Games\\c.txt", 1, true, 1234);
  EXPECT_EQ(crc.rfind(u"SETUP_STR_ERR_FILE_CRC", 0), 0u) << "no retry for bank entries";
  EXPECT_FALSE(files.FileExists(u"C:\\Games\\c.txt"));
}

TEST_F(SetupCopyTest, DamagedBankEntriesAreReadErrors)
{
  std::string good = GzipMember(std::string(3000, 'g'));
  std::string corrupt = good;
  // A gzip member ends with four bytes of CRC and four of length, so the sixth byte from the end
  // belongs to the stored CRC. The data still inflates in full, and only the check of this trailer
  // can show the damage.
  corrupt[corrupt.size() - 6] ^= 0x40;
  BankWriter bank;
  bank.Add("corrupt.gz", corrupt);
  // Added last, so that the cut at the end of the bank falls on this entry and leaves corrupt.gz
  // to fail for its own reason.
  bank.Add("short.txt", std::string(100, 's'));
  std::string bytes = bank.Bytes();
  bytes.resize(bytes.size() - 10); // the last entry ends beyond its part
  files.AddFile(u"C:\\Setup\\setup01.bin", bytes);
  // Marks the list as already loaded, so setup works with the entries given here.
  setup._bankEntriesLoaded = true;
  setup._bankEntries = {{u"corrupt.gz", 1, 1}, {u"short.txt", 1, 1}};
  platform.program = u"C:\\Setup\\setup.exe";
  for (const char16_t *name : {u"corrupt.gz", u"short.txt"})
  {
    // No CRC is passed, so the damage has to be noticed while reading the entry and not by
    // comparing with an expected value.
    WString error = Copy(name, u"C:\\Games\\out", 1);
    EXPECT_EQ(error.rfind(u"SETUP_STR_ERR_FILE_READ", 0), 0u) << WideToUtf8(name) << ": " << WideToUtf8(error);
    EXPECT_FALSE(files.FileExists(u"C:\\Games\\out"));
  }
}

TEST_F(SetupCopyTest, PartFilesAreLookedForOnceAndTheirAbsenceIsReported)
{
  setup._bankEntriesLoaded = true;
  setup._bankEntries = {{u"a.txt", 1, 1}};
  WString error = Copy(u"a.txt", u"C:\\Games\\a.txt", 1);
  EXPECT_EQ(error.rfind(u"SETUP_STR_BIN_FILE_NOT_FOUND", 0), 0u) << WideToUtf8(error);
  // A program cut short has lost its packed data: the message says so, naming it.
  EXPECT_NE(error.find(u"The installer's own data is damaged or incomplete: C:\\Setup\\setup.exe does not hold"),
            WString::npos)
    << WideToUtf8(error);

  // A fresh object is needed because the first has already made its search for part files, and
  // setup01.bin is added only now.
  CSetupObject second;
  // No part file lies in this folder and _dataFolder is left unset, so the file can only be found
  // through the program's own folder.
  second._sourceFolder = u"C:\\Elsewhere\\";
  second._bankEntriesLoaded = true;
  second._bankEntries = {{u"a.txt", 1, 1}};
  BankWriter bank;
  bank.Add("a.txt", "from the part file");
  files.AddFile(u"C:\\Setup\\setup01.bin", bank.Bytes());
  CSetupFileItem item;
  item._part = 1;
  ASSERT_TRUE(second.StartCopy({}, u"C:\\Games\\a.txt", u"a.txt", 0, false, item));
  second.WaitForCopy();
  EXPECT_EQ(second._errorText, u"");
  EXPECT_EQ(second._dataFolder, u"C:\\Setup\\") << "found beside the program";
  EXPECT_EQ(*files.Bytes(u"C:\\Games\\a.txt"), "from the part file");
}

TEST_F(SetupCopyTest, AResourceEntryIsCopiedFromTheProgram)
{
  // The resource is filed in upper case while the copy asks for it in lower case, so the lookup
  // has to bridge the difference.
  platform.resources[{u"", u"DATA\\C.TXT"}] = "resource bytes";
  EXPECT_EQ(Copy(u"data\\c.txt", u"C:\\Games\\c.txt", 0), u"");
  EXPECT_EQ(*files.Bytes(u"C:\\Games\\c.txt"), "resource bytes");
  EXPECT_EQ(Copy(u"data\\none.txt", u"C:\\Games\\none.txt", 0).rfind(u"SETUP_STR_ERR_FILE_READ", 0), 0u);
}

// The real file system of the running system: zlib's gz reader and the rename.
TEST(SetupCopyDiskTest, GzipAndPlainFilesAreCopiedOnDisk)
{
  RecordingAppFrame reports;
  FakePlatform platform;
  ClearStringtables();
  const WString root = Utf8ToWide(TestFolder("setup_copy"));
  const std::string native = TestFolder("setup_copy");
  std::string first(300000, 'f'), second = "and more";
  // The pattern repeats after 251 bytes, which does not divide a block of 0x40000. The second
  // block starts with 88 where the first starts with 0, so a block that is repeated or misplaced
  // changes the result.
  for (size_t i = 0; i < first.size(); ++i) first[i] = char(i * 31 % 251);
  // Two members in one file are valid gzip. A reader that stopped after the first would lose "and
  // more" and fail the CRC, which is taken over both texts.
  WriteWholeFile(native + "/source.gz", GzipMember(first) + GzipMember(second));
  std::string corrupt = GzipMember(first);
  corrupt[corrupt.size() - 7] ^= 1;
  WriteWholeFile(native + "/corrupt.gz", corrupt);
  // The data breaks off inside the member and no trailer follows, so the end of the file must not
  // be taken for the end of the text.
  WriteWholeFile(native + "/truncated.gz", GzipMember(first).substr(0, 1000));

  CSetupObject setup;
  setup._sourceFolder = AddTrailingBackslash(root);
  CSetupFileItem item;
  const WString target = AddTrailingBackslash(root) + u"out\\deep\\file.bin";
  ASSERT_TRUE(setup.StartCopy({}, target, u"source.gz", Crc(first + second), true, item));
  setup.WaitForCopy();
  EXPECT_EQ(setup._errorText, u"");
  EXPECT_EQ(ReadFileBytes(native + "/out/deep/file.bin"), first + second);

  for (const char16_t *bad : {u"corrupt.gz", u"truncated.gz"})
  {
    ASSERT_TRUE(setup.StartCopy({}, AddTrailingBackslash(root) + u"out\\bad.bin", bad, 0, false, item));
    setup.WaitForCopy();
    EXPECT_EQ(setup._errorText.rfind(u"SETUP_STR_ERR_FILE_READ", 0), 0u)
      << WideToUtf8(bad) << " is an error without a CRC line, not a shorter file";
    EXPECT_EQ(ReadFileBytes(native + "/out/bad.bin"), "");
  }
}

namespace
{
// A fresh folder of the real file system for one disk test, in native and Windows form.
struct DiskFolder
{
  std::string native;
  WString root;
  explicit DiskFolder(const char *name)
  {
    native = TestFolder(name);
    // Files left by an earlier run could make a failed copy look like a good one, or spoil the
    // checks that nothing was left behind.
    std::filesystem::remove_all(native);
    std::filesystem::create_directories(native);
    // The wide form ends with a backslash, so names are appended to it directly, while the native
    // form needs a slash in between.
    root = AddTrailingBackslash(Utf8ToWide(native));
  }
};
} // namespace

// Many small files through the copy states as the copy page ticks them, with and without
// CRC lines, empty ones, ones of a block and just over it and a gzip one: every target
// holds the source's bytes (inflated for gzip), under its own name only.
TEST(SetupCopyDiskTest, SmallFilesThroughTheCopyStatesArriveByteForByte)
{
  RecordingAppFrame reports;
  FakePlatform platform;
  LoadCopyMessageTexts();
  DiskFolder disk("setup_copy_states");
  std::filesystem::create_directories(disk.native + "/src");
  CSetupObject setup;
  setup._sourceFolder = disk.root + u"src\\";
  setup._installFolder = disk.root + u"out";
  std::vector<std::pair<std::string, std::string>> expected;
  int64_t total = 0;
  // A block is 0x40000 bytes, or 262,144. The sizes cover an empty file, exactly one block, one
  // byte more, and three blocks less a byte (786,431), where the last read is not a full one.
  const size_t special[] = {0, 1, 2, 0x40000, 0x40001, 3 * 0x40000 - 1};
  for (int i = 0; i < 240; ++i)
  {
    // The other sizes stay below 3000 and are spread out: file 7, the gzip one, has 259 bytes and
    // file 100 has 700.
    const size_t size = i < int(std::size(special)) ? special[i] : size_t(i) * 37 % 3000;
    std::string bytes(size, '\0');
    // Each file starts with its own number as the first byte, since i stays below 251, so two
    // files swapped with each other would show.
    for (size_t k = 0; k < size; ++k) bytes[k] = char((k * 7 + size_t(i)) % 251);
    const std::string name = std::to_string(i) + (i == 7 ? ".gz" : ".bin");
    const std::string stored = i == 7 ? GzipMember(bytes) : bytes;
    WriteWholeFile(disk.native + "/src/" + name, stored);
    auto item = std::make_unique<CSetupFileItem>();
    item->_source = Utf8ToWide(name);
    item->_target = Utf8ToWide((i % 3 == 0 ? "deep\\er\\" : "") + name);
    item->_hasCrc = i % 2 == 0;
    // Set for odd files too, where _hasCrc is false. For the gzip file it is the CRC of the
    // inflated bytes.
    item->_expectedCrc = Crc(bytes);
    setup._fileItems.push_back(std::move(item));
    expected.emplace_back((i % 3 == 0 ? "deep/er/" : "") + name, bytes);
    // Progress counts the bytes that reach the targets, so the gzip file adds its inflated size
    // and not its stored one.
    total += int64_t(bytes.size());
  }
  setup._state = 10;
  // The limit on ticks turns a copy that never ends into a failed check of the state below.
  for (int ticks = 0; setup._state != 12 && ticks < 100000; ++ticks)
  {
    setup.Advance();
    ASSERT_EQ(setup._errorText, u"");
    ASSERT_NE(setup._state, 100);
  }
  // The loop stops on reaching state 12 without running it. This tick runs it, and it names 20 as
  // the next state.
  setup.Advance();
  EXPECT_EQ(setup._state, 20);
  EXPECT_EQ(setup._result, 0);
  EXPECT_EQ(setup._bytesDone, total);
  for (const auto &[name, bytes] : expected)
  {
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing up to 786,431 bytes; the file's
    // name is enough to find it.
    EXPECT_TRUE(ReadFileBytes(disk.native + "/out/" + name) == bytes) << name;
    EXPECT_FALSE(std::filesystem::exists(disk.native + "/out/" + name + ".setup~")) << name;
  }
}

// What fails on disk fails as it does in memory: a missing source before the worker, a
// target that is a folder or whose temporary name is taken by one, and a CRC mismatch
// after ten attempts; none leaves a temporary file or touches an old target. A read-only
// old target is made writable and replaced.
TEST(SetupCopyDiskTest, FailedCopiesOnDiskLeaveNothingBehind)
{
  RecordingAppFrame reports;
  FakePlatform platform;
  LoadCopyMessageTexts();
  DiskFolder disk("setup_copy_failures");
  WriteWholeFile(disk.native + "/a.txt", "new bytes");
  CSetupObject setup;
  setup._sourceFolder = disk.root;
  // One setup object serves all the cases, so _result and _bytesDone carry over from one to the
  // next, and a case that checks the count has to know where it started.
  auto copy = [&](const WString &source, const std::string &target, bool hasCrc = false, uint32_t crc = 0) {
    CSetupFileItem item;
    if (!setup.StartCopy({}, disk.root + Utf8ToWide(target), source, crc, hasCrc, item)) return WString(u"<not started>");
    setup.WaitForCopy();
    return setup._errorText;
  };

  EXPECT_EQ(copy(u"missing.txt", "out/m.txt"), u"<not started>");
  EXPECT_EQ(setup._result, 1);
  ASSERT_EQ(platform.shown.size(), 1u);
  EXPECT_EQ(platform.shown[0].text.rfind(u"SETUP_STR_ERR_FILE_NOT_FOUND", 0), 0u);
  EXPECT_NE(platform.shown[0].text.find(disk.root + u"missing.txt"), WString::npos);
  std::filesystem::create_directories(disk.native + "/source folder");
  EXPECT_EQ(copy(u"source folder", "out/f.txt"), u"<not started>") << "a folder is no source file";
  EXPECT_FALSE(std::filesystem::exists(disk.native + "/out/m.txt"));

  // The target's name belongs to a folder, which a file cannot replace. The folder must survive,
  // and the temporary file must be gone as well.
  std::filesystem::create_directories(disk.native + "/out/taken");
  WString error = copy(u"a.txt", "out/taken");
  EXPECT_EQ(error.rfind(u"SETUP_STR_ERR_CREATE_FILE", 0), 0u) << WideToUtf8(error);
  EXPECT_NE(error.find(disk.root + u"out/taken"), WString::npos);
  EXPECT_TRUE(std::filesystem::is_directory(disk.native + "/out/taken"));
  EXPECT_FALSE(std::filesystem::exists(disk.native + "/out/taken.setup~"));

  // Here the temporary name is the one taken, so the copy fails before it has anywhere to write
  // and b.txt is never touched.
  std::filesystem::create_directories(disk.native + "/out/b.txt.setup~");
  WriteWholeFile(disk.native + "/out/b.txt", "old b");
  error = copy(u"a.txt", "out/b.txt");
  EXPECT_EQ(error.rfind(u"SETUP_STR_ERR_CREATE_FILE", 0), 0u) << WideToUtf8(error);
  EXPECT_EQ(ReadFileBytes(disk.native + "/out/b.txt"), "old b");

  WriteWholeFile(disk.native + "/out/c.txt", "old c");
  setup._bytesDone = 50;
  error = copy(u"a.txt", "out/c.txt", true, Crc("other bytes"));
  EXPECT_EQ(error.rfind(u"SETUP_STR_ERR_FILE_CRC", 0), 0u) << WideToUtf8(error);
  EXPECT_EQ(setup._bytesDone, 50) << "every attempt takes its bytes back";
  EXPECT_EQ(ReadFileBytes(disk.native + "/out/c.txt"), "old c");
  EXPECT_FALSE(std::filesystem::exists(disk.native + "/out/c.txt.setup~"));

  WriteWholeFile(disk.native + "/out/d.txt", "old d");
  ASSERT_TRUE(Platform::SetReadOnlyAt((disk.native + "/out/d.txt").c_str(), true));
  EXPECT_EQ(copy(u"a.txt", "out/d.txt", true, Crc("new bytes")), u"");
  EXPECT_EQ(ReadFileBytes(disk.native + "/out/d.txt"), "new bytes");
  // The nine bytes of "new bytes" come on top of the 50 that the failed copy left unchanged.
  EXPECT_EQ(setup._bytesDone, 50 + 9);
  std::vector<std::string> left;
  for (const auto &entry : std::filesystem::directory_iterator(disk.native + "/out"))
    left.push_back(entry.path().filename().string());
  // A directory is listed in no set order, so the names are sorted before they are compared. The
  // whole list is checked to catch leftovers under unforeseen names; b.txt.setup~ in it is the
  // folder made above.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"b.txt", "b.txt.setup~", "c.txt", "d.txt", "d.txt.setup-old~", "taken"}));
  EXPECT_EQ(ReadFileBytes(disk.native + "/out/d.txt.setup-old~"), "old d") << "kept until the run succeeds";
  // The old file stays under its .setup-old~ name after a good copy until this call deletes it.
  setup.DropReplaced();
  EXPECT_FALSE(std::filesystem::exists(disk.native + "/out/d.txt.setup-old~"));
}

// A stop request on disk ends the copy after a block, leaves neither the target nor its
// temporary file, and the worker serves the next file afterwards.
TEST(SetupCopyDiskTest, CancelOnDiskLeavesNoTargetAndTheNextFileCopies)
{
  RecordingAppFrame reports;
  FakePlatform platform;
  LoadCopyMessageTexts();
  DiskFolder disk("setup_copy_cancel");
  // 32 MiB, large enough that the stop request should reach the worker while blocks are still to
  // be copied.
  const size_t big = size_t(32) << 20;
  WriteWholeFile(disk.native + "/big.bin", std::string(big, 'b'));
  WriteWholeFile(disk.native + "/small.txt", "small");
  CSetupObject setup;
  setup._sourceFolder = disk.root;
  CSetupFileItem item;
  ASSERT_TRUE(setup.StartCopy({}, disk.root + u"out\\big.bin", u"big.bin", 0, false, item));
  setup.StopCopy();
  EXPECT_EQ(setup._errorText, u"") << "a stop request is not an error";
  EXPECT_LT(setup._bytesDone, int64_t(big));
  EXPECT_FALSE(std::filesystem::exists(disk.native + "/out/big.bin"));
  EXPECT_FALSE(std::filesystem::exists(disk.native + "/out/big.bin.setup~"));

  // The same object is used again, so the earlier stop request must not end this copy too.
  ASSERT_TRUE(setup.StartCopy({}, disk.root + u"out\\small.txt", u"small.txt", Crc("small"), true, item));
  setup.WaitForCopy();
  EXPECT_EQ(setup._errorText, u"");
  EXPECT_EQ(ReadFileBytes(disk.native + "/out/small.txt"), "small");
}
