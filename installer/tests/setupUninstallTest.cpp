// The uninstall logs: their bytes, the lines they carry out, and the rollback of what an
// installation made.
#include "installer/setupUninstall.hpp"

#include "base/tests/support/recordingAppFrame.hpp"
#include "base/tests/support/testFiles.hpp"
#include "installer/Stringtable/stringtable.hpp"
#include "installer/setupGameExplorer.hpp"
#include "installer/setupObject.hpp"
#include "installer/setupText.hpp"
#include "installer/tests/support/fakeGameExplorer.hpp"
#include "installer/tests/support/fakePlatform.hpp"
#include "installer/tests/support/memoryFileSystem.hpp"
#include "installer/tests/support/setupTestTexts.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
// The setup object is declared after the fakes. Members are destroyed in reverse order, so it is
// gone before the platform and the file system it works on.
class SetupLogTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    LoadCopyMessageTexts();
    SetupTexts() = SetupTextState();
  }

  RecordingAppFrame reports;
  FakePlatform platform;
  MemoryFileSystem files{u"C:\\Setup"};
  CSetupObject setup;
};
} // namespace

TEST_F(SetupLogTest, LogsAreUtf8WithCrLfListTheirOwnFileAndHoldNoLineTwice)
{
  // The third field of a U:D line gives the log its name, uninst.exe becoming uninst.log, and the
  // fourth becomes the first line of that log.
  files.AddFile(u"C:\\Setup\\setup.dat", "L:1\r\nI:N:C:\\Games\r\nU:D:uninst.exe:Prod\xC3\xA9:Game\r\n"
                                        "U:D:extra.exe:Extra:Extra part\r\nU:N\r\n");
  ASSERT_TRUE(setup.Prepare()) << WideToUtf8(setup._parseError);
  files.AddFolder(u"C:\\Games");
  setup.AddLogEntry(u"uninst.log", u'F', u"C:\\Games\\caf\u00e9.txt");
  // The same entry is added twice on purpose; the expected bytes hold it once.
  setup.AddLogEntry(u"uninst.log", u'F', u"C:\\Games\\caf\u00e9.txt");
  setup.AddLogEntry(u"extra.log", u'K', u"Software\\Tolvance");
  ASSERT_TRUE(setup.WriteUninstallLogs());
  // Writing also adds lines for the log files themselves, so a second writing would list them
  // again if existing lines were not checked.
  ASSERT_TRUE(setup.WriteUninstallLogs()) << "a second writing adds no line";
  // The first log lists both log files and the second just its own, so carrying out the first one
  // removes the other log as well.
  EXPECT_EQ(*files.Bytes(u"C:\\Games\\uninst.log"),
            "Prod\xC3\xA9\r\nF:C:\\Games\\caf\xC3\xA9.txt\r\nF:C:\\Games\\uninst.log\r\nF:C:\\Games\\extra.log\r\n");
  EXPECT_EQ(*files.Bytes(u"C:\\Games\\extra.log"), "Extra\r\nK:Software\\Tolvance\r\nF:C:\\Games\\extra.log\r\n");
}

TEST_F(SetupLogTest, ALogThatCannotBeWrittenIsReportedAndTheOthersAreStillWritten)
{
  // The folder sub does not exist and writing does not create it, so the first log fails. It
  // stands before b.log so that the last check shows the loop going on after a failure.
  for (const char16_t *name : {u"sub\\a.log", u"b.log"})
  {
    setup._logFiles.push_back(std::make_unique<CSetupLogFileItem>());
    setup._logFiles.back()->_name = name;
    setup._logFiles.back()->_productId = u"id";
  }
  setup._installFolder = u"C:\\Games";
  files.AddFolder(u"C:\\Games");
  EXPECT_FALSE(setup.WriteUninstallLogs());
  ASSERT_EQ(platform.shown.size(), 1u);
  EXPECT_NE(platform.shown[0].text.find(u"C:\\Games\\sub\\a.log"), WString::npos);
  EXPECT_TRUE(files.FileExists(u"C:\\Games\\b.log"));
}

TEST_F(SetupLogTest, LinesAreCarriedOutByTheirKind)
{
  FakeGameExplorer explorer;
  files.AddFile(u"C:\\Games\\a.txt", "a");
  files.AddFile(u"C:\\Games\\keep\\b.txt", "b");
  files.AddFolder(u"C:\\Games\\empty");
  platform.registryKeys = {{RegistryRoot::LocalMachine, u"Software\\Tolvance"},
                           {RegistryRoot::LocalMachine, u"Software\\Parent"},
                           {RegistryRoot::LocalMachine, u"Software\\Parent\\Child"},
                           {RegistryRoot::ClassesRoot, u".qvx"}};
  platform.registry[{RegistryRoot::LocalMachine, u"Software\\Tolvance", u"MAIN"}] = u"C:\\Games";
  // A line is one letter, a colon and an argument, and the letter may be in either case. An empty
  // argument, a missing colon, a two-letter kind and a bad GUID do nothing here. Nor do the U, W
  // and Q lines, while a missing file is passed over.
  const char *lines[] = {"F:", "F", "Fx:C:\\Games\\a.txt", "U:C:\\Games\\a.txt", "f:C:\\Games\\missing.txt",
                         "d:C:\\Games\\keep", "D:C:\\Games\\empty", "k:Software\\Tolvance", "K:Software\\Parent",
                         "C:.qvx", "G:{01234567-89AB-cdef-0123-456789ABCDEF}:C:\\Games\\GameuxInstallHelper.dll",
                         "G:no guid here", "G:{0123}:lib.dll", "W:C:\\Games\\game.exe", "Q:protect"};
  for (const char *line : lines) ExecuteLogLine(line);
  EXPECT_TRUE(files.FileExists(u"C:\\Games\\a.txt")) << "no line above names it as a file to delete";
  EXPECT_TRUE(files.FolderExists(u"C:\\Games\\keep")) << "a folder that holds files stays";
  EXPECT_FALSE(files.FolderExists(u"C:\\Games\\empty"));
  // Software\Parent stays because it still has a subkey, in the same way as a folder that holds
  // files. The C line removed .qvx from the classes root, not from the local machine.
  EXPECT_EQ(platform.registryKeys, (std::set<std::pair<RegistryRoot, WString>>{
                                     {RegistryRoot::LocalMachine, u"Software\\Parent"},
                                     {RegistryRoot::LocalMachine, u"Software\\Parent\\Child"}}));
  EXPECT_TRUE(platform.registry.empty()) << "a deleted key's values go with it";
  ASSERT_EQ(explorer.removed.size(), 1u);
  EXPECT_EQ(explorer.removed[0].first, u"C:\\Games\\GameuxInstallHelper.dll");
  // The last two groups of the text fill the eight bytes of the fourth member in the order they
  // are written. The lower-case cdef in the line is read like upper case.
  SetupGuid expected{0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
  EXPECT_EQ(explorer.removed[0].second, expected);
  // The file survived the lines above, so deleting it now shows that the f kind works and that
  // those lines were refused for their form.
  ExecuteLogLine("f:C:\\Games\\a.txt");
  EXPECT_FALSE(files.FileExists(u"C:\\Games\\a.txt"));
}

TEST(SetupGuidTest, TheRegistryFormIsRead)
{
  SetupGuid guid;
  // The first three groups may be shorter than their full width: 1, 2 and 3 are read as plain
  // numbers. The remaining sixteen digits give the bytes 04 to 0B, so the last byte is 0x0B.
  EXPECT_TRUE(ParseSetupGuid(u"{1-2-3-0405-060708090A0B}", guid));
  EXPECT_EQ(guid.data1, 1u);
  EXPECT_EQ(guid.data4[7], 0x0B);
  // In order: nothing, empty braces, no braces, no closing brace, text after the closing brace,
  // and a first group of ten digits where 32 bits hold eight.
  for (const char16_t *bad : {u"", u"{}", u"01234567-89AB-CDEF-0123-456789ABCDEF", u"{01234567-89AB-CDEF-0123-456789ABCDEF",
                              u"{01234567-89AB-CDEF-0123-456789ABCDEF}x", u"{0123456789-89AB-CDEF-0123-456789ABCDEF}"})
    EXPECT_FALSE(ParseSetupGuid(bad, guid)) << WideToUtf8(bad);
}

TEST_F(SetupLogTest, RollbackRunsEachLogNewestFirstOnlyOnWhatThisRunMade)
{
  files.AddFile(u"C:\\Games\\a", "a");
  files.AddFile(u"C:\\Games\\b\\c", "c");
  files.AddFile(u"C:\\Games\\old.txt", "was there before");
  files.AddFolder(u"C:\\Games\\before");
  setup._logFiles.push_back(std::make_unique<CSetupLogFileItem>());
  // The folder b is logged before the file inside it, as an installation makes them. Undone in
  // that order, b would still hold c and could not be removed; going backwards removes c first,
  // then b, then a.
  for (const char16_t *entry : {u"F:C:\\Games\\a", u"D:C:\\Games\\b", u"F:C:\\Games\\b\\c", u"F:C:\\Games\\old.txt",
                                u"D:C:\\Games\\before"})
    setup._logFiles[0]->_entries.push_back(entry);
  // Being in the log is not enough: an entry is undone if its path was also recorded as made in
  // this run. The third path differs from its log entry in case and must still match.
  for (const char16_t *made : {u"C:\\Games\\a", u"C:\\Games\\b", u"c:\\games\\B\\C"}) setup.RecordCreated(made);
  setup.Rollback();
  EXPECT_FALSE(files.FileExists(u"C:\\Games\\b\\c"));
  EXPECT_FALSE(files.FolderExists(u"C:\\Games\\b")) << "the file went before its folder";
  EXPECT_FALSE(files.FileExists(u"C:\\Games\\a"));
  EXPECT_TRUE(files.FileExists(u"C:\\Games\\old.txt")) << "a file this run did not write stays";
  EXPECT_TRUE(files.FolderExists(u"C:\\Games\\before")) << "an empty folder that was there before stays";
}

// A real tree: files copied into new folders, the logs written, then all of it undone
// while the folders that were there before stay.
TEST(SetupRollbackDiskTest, ACopiedTreeIsRemovedAgain)
{
  RecordingAppFrame reports;
  FakePlatform platform;
  ClearStringtables();
  // The working directory belongs to the whole process, so it is remembered here and put back
  // before the final checks.
  const std::filesystem::path current = std::filesystem::current_path();
  const std::string native = TestFolder("setup_rollback");
  const WString root = AddTrailingBackslash(Utf8ToWide(native));
  WriteWholeFile(native + "/one.txt", "one");
  WriteWholeFile(native + "/two.txt", "two");
  std::filesystem::create_directories(native + "/install");

  CSetupObject setup;
  setup._sourceFolder = root;
  setup._installFolder = root + u"install";
  setup._logFiles.push_back(std::make_unique<CSetupLogFileItem>());
  setup._logFiles[0]->_name = u"game.log";
  setup._logFiles[0]->_logs = {u"game.log"};
  CSetupFileItem item;
  // Neither a nor a\b exists yet, so the copy has to create them and record them for the rollback.
  // The second file goes into a folder that the first one made.
  for (const auto &[source, target] : {std::pair{u"one.txt", u"install\\a\\b\\one.txt"}, {u"two.txt", u"install\\a\\two.txt"}})
  {
    ASSERT_TRUE(setup.StartCopy({u"game.log"}, root + target, source, 0, false, item));
    // The copy runs on after StartCopy returns. Waiting here makes the error text final before it
    // is read, and lets the one item be used again for the next file.
    setup.WaitForCopy();
    ASSERT_EQ(setup._errorText, u"");
  }
  ASSERT_TRUE(setup.WriteUninstallLogs());
  EXPECT_EQ(ReadFileBytes(native + "/install/a/b/one.txt"), "one");
  EXPECT_TRUE(std::filesystem::exists(native + "/install/game.log"));

  setup.Rollback();
  std::filesystem::current_path(current);
  // The folder a can go just when everything below it has gone, so this one check covers both
  // copied files and the folder b.
  EXPECT_FALSE(std::filesystem::exists(native + "/install/a"));
  EXPECT_FALSE(std::filesystem::exists(native + "/install/game.log"));
  EXPECT_TRUE(std::filesystem::exists(native + "/install")) << "it was there before the copy";
  EXPECT_TRUE(std::filesystem::exists(native + "/one.txt"));
}
