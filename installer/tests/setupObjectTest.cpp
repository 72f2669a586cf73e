// The install script: loading setup.dat, every line kind and command word, placeholders,
// and what parsing leaves behind.
#include "installer/setupObject.hpp"

#include "base/tests/support/recordingAppFrame.hpp"
#include "installer/Stringtable/stringtable.hpp"
#include "installer/setupText.hpp"
#include "installer/tests/support/fakePlatform.hpp"
#include "installer/tests/support/memoryFileSystem.hpp"

#include <gtest/gtest.h>

namespace
{
// Parses scripts from a file system in memory whose current folder is C:\Setup. Prepare writes
// setup.dat there and runs the parse, and the tests then read the lists and flags left in the
// setup object. Tests with several scripts make a new CSetupObject for each, so that nothing from
// an earlier script carries over.
class SetupObjectTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The string tables and setup texts are global, so they are cleared before and after each
    // test.
    ClearStringtables();
    SetStringtableLanguage("English");
    SetupTexts() = SetupTextState();
    // The %0 is filled by the script's A line, as the first test shows with "Setup of Tolvance
    // Game".
    SetupTexts().title = u"Setup of %0";
    // LABEL holds a colon, the script's own field separator, so it reveals whether placeholders
    // are expanded before or after a line is split.
    std::string table = "LANGUAGE,English\n"
                        "SETUP_STR_ERR_FILE_READ,Cannot read %1\n"
                        "GAME_NAME,Tolvance Game\n"
                        "LABEL,Read: me\n"
                        "FOLDER,Tolvance\n";
    QIStrStream in(table.data(), QFileSize(table.size()));
    GetStringtable().Load("global", in, 0, true);
  }
  void TearDown() override
  {
    ClearStringtables();
    SetupTexts() = SetupTextState();
  }

  // Writes setup.dat with CR LF after every line and prepares the setup object.
  bool Prepare(const std::vector<std::string> &lines, const std::string &mark = "")
  {
    // The mark goes in front of the first line without a line end.
    std::string text = mark;
    for (const std::string &line : lines) text += line + "\r\n";
    files.AddFile(u"C:\\Setup\\setup.dat", text);
    return setup.Prepare();
  }
  // A script that parses, with the lines of the test after its total size.
  bool PrepareWith(std::vector<std::string> lines)
  {
    // A total size is required, so it is put in front. The test's own first line is thereby the
    // second line of the script, which matters for the places named in parse errors.
    lines.insert(lines.begin(), "L:1000");
    return Prepare(lines);
  }

  // The recorder, platform and files are declared before setup, so they exist before it is
  // constructed and outlive it.
  RecordingAppFrame reports;
  FakePlatform platform;
  MemoryFileSystem files{u"C:\\Setup"};
  CSetupObject setup;
};

// Keeps the order of the queue, so comparing the result also checks the order in which the files
// will be copied.
template <class Items> std::vector<std::pair<WString, WString>> SourcesAndTargets(const Items &items)
{
  std::vector<std::pair<WString, WString>> out;
  for (const auto &item : items) out.emplace_back(item->_source, item->_target);
  return out;
}
} // namespace

TEST_F(SetupObjectTest, AFixtureScriptWithEveryLineKind)
{
  files.AddFile(u"C:\\Setup\\base\\readme.txt", "r");
  files.AddFile(u"C:\\Setup\\base\\sub\\data.bin.gz", "d");
  // Below .svn, so the D line must not queue it; the expected list has no such entry.
  files.AddFile(u"C:\\Setup\\base\\.svn\\entries", "x");
  // Numbers are hexadecimal with or without 0x. The line without a blank has no number and is
  // dropped, which leaves two entries.
  files.AddFile(u"C:\\Setup\\setup.crc", "game.exe 1234ABCD\r\nbase\\sub\\data.bin 0xff\r\nnoblank\r\n");
  platform.registry[{RegistryRoot::LocalMachine, u"Software\\Old", u"Path"}] = u"D:\\Old\\";
  // The order of the lines matters. A U line opens a log for the lines after it until U:N closes
  // it, and a C line assigns the files after it to a disc.
  ASSERT_TRUE(Prepare({
    "; a comment",
    "/:/ another comment",
    "A:$GAME_NAME",
    "G:Tolvance Games",
    "J:$FOLDER",
    "R:Software\\Tolvance\\Game",
    "I:programs:Tolvance:Software\\Old:Path:Game",
    "L:0x100000",
    "U:D:uninst.exe:{PRODUCT-ID}:Tolvance: the game",
    "F:game.exe:game.exe",
    "X:setup.ini:setup.ini",
    "D:base:Data",
    "DN:base\\sub:Cache",
    "U:P:P:shortcut entry",
    "U:protect",
    "S:Play:game.exe",
    "SA:Play windowed:-window:game.exe",
    "SD:Play:game.exe",
    "SAD:Play windowed:-window:game.exe",
    "P:first.bmp:1",
    "P:second.bmp:3",
    "Q:directx:silent",
    "Q:gameexplorer:game.gdf",
    "Q:geplaytask:Play|game.exe",
    "Q:gesupporttask:Web|http://example.invalid/",
    "Q:filetype:.sav|Saved game",
    "Q:registry:Version:string:hklm:Software\\Tolvance:1.0:beta",
    "Q:registry:Count:dword:hklm:Software\\Tolvance:1",
    "Q:testVolumeLabel:no",
    "Q:openAL:no",
    "Q:firewall:game.exe",
    "Q:info:yes please",
    "Q:allusers:no",
    "Q:runapp:redist\\vcredist.exe.gz",
    "U:N",
    "C:GAMEDISC2:disc2.tag:Disc2",
    "F:movie.dat:Movies\\movie.dat",
    "D:extra:Extra",
    "W:+:D:redist\\setup.exe|Install",
    "O:-:S:readme%L.txt|$LABEL",
    "E:+:A:createdesktop|Desktop icons",
  }));

  EXPECT_EQ(SetupTexts().applicationName, u"Tolvance Game");
  EXPECT_EQ(SetupTexts().title, u"Setup of Tolvance Game");
  EXPECT_EQ(setup._programGroup, u"Tolvance Games");
  EXPECT_EQ(setup._browseSubfolder, u"Tolvance");
  EXPECT_EQ(setup._productKey, u"Software\\Tolvance\\Game");
  // The key Software\Old with its value Path gives D:\Old\, and the last field, Game, is appended
  // to that.
  EXPECT_EQ(setup._installFolder, u"D:\\Old\\Game") << "the registry value wins over the kind";
  EXPECT_EQ(setup._totalBytes, 0x100000);

  // A D line is expanded in place, folder by folder. The source keeps its .gz while the target
  // loses it, and a run-app program is queued like any other file.
  EXPECT_EQ(SourcesAndTargets(setup._fileItems),
            (std::vector<std::pair<WString, WString>>{{u"game.exe", u"game.exe"},
                                                      {u"setup.ini", u"setup.ini"},
                                                      {u"base\\readme.txt", u"Data\\readme.txt"},
                                                      {u"base\\sub\\data.bin.gz", u"Data\\sub\\data.bin"},
                                                      {u"base\\sub\\data.bin.gz", u"Cache\\data.bin"},
                                                      {u"redist\\vcredist.exe.gz", u"redist\\vcredist.exe"},
                                                      {u"movie.dat", u"Movies\\movie.dat"},
                                                      {u"extra", u"Extra"}}));
  const auto &items = setup._fileItems;
  // The log's name comes from the uninstaller's: uninst.exe gives uninst.log.
  EXPECT_EQ(items[0]->_logs, SetupStringList{u"uninst.log"});
  EXPECT_TRUE(items[1]->_logs.empty()) << "X lines are recorded in no log";
  EXPECT_EQ(items[2]->_logs, SetupStringList{u"uninst.log"});
  EXPECT_TRUE(items[4]->_logs.empty()) << "DN lines are recorded in no log";
  EXPECT_TRUE(items[5]->_logs.empty()) << "run-app programs are recorded in no log";
  EXPECT_TRUE(items[0]->_hasCrc);
  EXPECT_EQ(items[0]->_expectedCrc, 0x1234ABCDu);
  EXPECT_TRUE(items[3]->_hasCrc) << ".gz is ignored on both sides";
  EXPECT_EQ(items[3]->_expectedCrc, 0xFFu);
  EXPECT_FALSE(items[4]->_hasCrc) << "only the first item of a name gets the CRC";
  EXPECT_EQ(setup._crcFiles.size(), 2u);
  ASSERT_EQ(setup._cdRoms.size(), 1u);
  EXPECT_EQ(setup._cdRoms[0]->_volumeLabel, u"GAMEDISC2");
  EXPECT_EQ(setup._cdRoms[0]->_checkFile, u"disc2.tag");
  EXPECT_EQ(setup._cdRoms[0]->_folder, u"Disc2");
  // This file stands before the C line and so belongs to no disc, while movie.dat stands after it.
  EXPECT_EQ(items[0]->_disc, nullptr);
  EXPECT_EQ(items[6]->_disc, setup._cdRoms[0].get());
  EXPECT_TRUE(items[7]->_folder) << "a folder on a disc is queued";
  EXPECT_EQ(setup._currentCd, nullptr) << "reset at the end of parsing";

  ASSERT_EQ(setup._startMenuShortcuts.size(), 2u);
  ASSERT_EQ(setup._desktopShortcuts.size(), 2u);
  // An SA line has the order name, arguments, target, so the middle field must not be taken for
  // the target.
  EXPECT_EQ(setup._startMenuShortcuts[1]->_source, u"Play windowed");
  EXPECT_EQ(setup._startMenuShortcuts[1]->_arguments, u"-window");
  EXPECT_EQ(setup._startMenuShortcuts[1]->_target, u"game.exe");
  EXPECT_EQ(setup._desktopShortcuts[0]->_arguments, u"");

  ASSERT_EQ(setup._pictures.size(), 2u);
  EXPECT_EQ(setup._pictures[0]->_path, u"C:\\Setup\\first.bmp");
  // The numbers of the P lines act as shares. With 1 and 3, the first picture covers one quarter
  // of the total 0x100000, so the second starts at 0x40000.
  EXPECT_EQ(setup._pictures[0]->_threshold, 0);
  EXPECT_EQ(setup._pictures[1]->_threshold, 0x40000);

  EXPECT_EQ(setup._directXMode, 1);
  EXPECT_EQ(setup._gameDefinition, u"game.gdf");
  EXPECT_EQ(setup._gePlayTasks, SetupStringList{u"Play|game.exe"});
  EXPECT_EQ(setup._geSupportTasks, SetupStringList{u"Web|http://example.invalid/"});
  EXPECT_EQ(setup._fileTypes, SetupStringList{u".sav|Saved game"});
  // Of the two registry lines only the string one is kept; the dword line is dropped without
  // failing the parse. The data takes the rest of the line, its colon included.
  ASSERT_EQ(setup._registryLines.size(), 1u);
  EXPECT_EQ(setup._registryLines[0]._data, u"1.0:beta");
  EXPECT_FALSE(setup._testVolumeLabel);
  EXPECT_FALSE(setup._installOpenAL);
  EXPECT_EQ(setup._firewallApps, SetupStringList{u"game.exe"});
  EXPECT_TRUE(setup._showInfoPage);
  EXPECT_FALSE(setup._allUsersChoice);
  // The name is stored without .gz, because that is what the program is called after copying.
  EXPECT_EQ(setup._runApps, SetupStringList{u"redist\\vcredist.exe"});

  // Finish actions are stored with their command letter. $LABEL is already replaced here, while %L
  // is left as it stands.
  EXPECT_EQ(setup._finishActions, (SetupStringList{u"W:+:D:redist\\setup.exe|Install", u"O:-:S:readme%L.txt|Read: me",
                                                   u"E:+:A:createdesktop|Desktop icons"}));

  ASSERT_EQ(setup._logFiles.size(), 1u);
  const CSetupLogFileItem &log = *setup._logFiles[0];
  EXPECT_EQ(log._name, u"uninst.log");
  EXPECT_EQ(log._logs, SetupStringList{u"uninst.log"});
  EXPECT_TRUE(log._inInstallFolder);
  EXPECT_EQ(log._program, u"uninst.exe");
  EXPECT_EQ(log._productId, u"{PRODUCT-ID}");
  // The name is the last field and takes the rest of the line, so its colon survives.
  EXPECT_EQ(log._displayName, u"Tolvance: the game");
  EXPECT_EQ(setup._applicationLogs, SetupStringList{u"uninst.log"})
    << "the A line came before the log: the application's changes go to every log";
  // With just this one log open, the line U:P:P leaves no entry; LogLines shows it with two logs.
  EXPECT_EQ(log._entries, SetupStringList{u"Q:protect"});
  EXPECT_TRUE(setup._activeLogs.empty()) << "U:N closed the log";

  EXPECT_EQ(setup._directXNeeded, 1);
  // The DirectX version is asked during Prepare, once, from the library in the DirectX folder of
  // the source.
  EXPECT_EQ(platform.directXQueries, std::vector<WString>{u"C:\\Setup\\DirectX\\dsetup.dll"});
  EXPECT_TRUE(platform.shown.empty());
}

TEST_F(SetupObjectTest, EdgeCasesOfSingleLines)
{
  ASSERT_TRUE(PrepareWith({"F:data\\a.txt:Game\\a.txt"}));
  ASSERT_EQ(setup._fileItems.size(), 1u);
  EXPECT_EQ(setup._fileItems[0]->_source, u"data\\a.txt");
  EXPECT_EQ(setup._fileItems[0]->_target, u"Game\\a.txt");
  EXPECT_EQ(setup._fileItems[0]->_part, -1);
}

TEST_F(SetupObjectTest, TheTotalSizeIsACNumberAndRequired)
{
  // The number follows the C rules: 0x100 is 256 and 010 is octal 8. Zero, text without digits, an
  // absent L line and a number beyond 64 bits all end with result 3.
  struct Case
  {
    std::vector<std::string> lines;
    bool parses;
    int64_t total;
  } cases[] = {
    {{"L:0x100"}, true, 256},
    {{"L:010"}, true, 8},
    {{"L:0"}, false, 0},
    {{"L:none"}, false, 0},
    {{"F:a:b"}, false, 0},
    {{"L:99999999999999999999"}, false, 0},
  };
  for (const Case &c : cases)
  {
    CSetupObject fresh;
    std::string text;
    for (const std::string &line : c.lines) text += line + "\r\n";
    files.AddFile(u"C:\\Setup\\setup.dat", text);
    EXPECT_EQ(fresh.Prepare(), c.parses) << c.lines[0];
    EXPECT_EQ(fresh._result, c.parses ? 0 : 3) << c.lines[0];
    if (c.parses)
    {
      EXPECT_EQ(fresh._totalBytes, c.total) << c.lines[0];
    }
  }
}

TEST_F(SetupObjectTest, CommandWordValues)
{
  // Command words match in any case, but their values differ. DIRECTX accepts "No", while info
  // wants exactly "yes" and allusers exactly "no", so YES and NO leave those two at their
  // defaults.
  ASSERT_TRUE(PrepareWith({"Q:openal:yes", "Q:DIRECTX:No", "Q:info:YES", "Q:allusers:NO"}));
  EXPECT_TRUE(setup._installOpenAL) << "openAL only knows no and silent";
  EXPECT_EQ(setup._directXMode, 2);
  EXPECT_FALSE(setup._showInfoPage) << "info looks for yes in lower case";
  EXPECT_TRUE(setup._allUsersChoice);
  CSetupObject second;
  files.AddFile(u"C:\\Setup\\setup.dat", "L:1\r\nQ:openAL:NO\r\nQ:directx:maybe\r\n");
  ASSERT_TRUE(second.Prepare());
  // Unlike allusers, openAL does accept NO in capitals.
  EXPECT_FALSE(second._installOpenAL);
  // An unknown value such as "maybe" keeps the default 0; "silent" gives 1 and "no" gives 2.
  EXPECT_EQ(second._directXMode, 0);
}

TEST_F(SetupObjectTest, AnEleventhFinishActionIsDropped)
{
  std::vector<std::string> lines;
  // Makes tool0 to tool10. Ten actions fit, so tool9 is the last one kept, and tool10 is dropped
  // without an error.
  for (int i = 0; i < 11; ++i) lines.push_back("W:-:D:tool" + std::to_string(i) + ".exe|Tool");
  ASSERT_TRUE(PrepareWith(lines));
  ASSERT_EQ(setup._finishActions.size(), 10u);
  EXPECT_EQ(setup._finishActions.back(), u"W:-:D:tool9.exe|Tool");
}

TEST_F(SetupObjectTest, UnknownLinesAreReportedOnlyInDebugMode)
{
  ASSERT_TRUE(PrepareWith({"x:y", "// not a comment form", "/:/ a comment"}));
  EXPECT_TRUE(platform.shown.empty());
  CSetupObject debug;
  debug._debug = true;
  // Four lines follow the size, but only three are reported: "/:/" is the comment form, whereas
  // "//" without the colon is not.
  files.AddFile(u"C:\\Setup\\setup.dat", "L:1\r\nx:y\r\n// slash\r\n/:/ a comment\r\n:empty first field\r\n");
  ASSERT_TRUE(debug.Prepare());
  ASSERT_EQ(platform.shown.size(), 3u);
  EXPECT_EQ(platform.shown[0].text, u"Warning: The following setup.dat line was not recognized as command\n\nx:y");
  EXPECT_EQ(platform.shown[0].style, uint32_t(SetupMbOk));
  // The text ":empty first field" has 18 characters, so this compares the end of the message.
  EXPECT_EQ(platform.shown[2].text.substr(platform.shown[2].text.size() - 18), u":empty first field");
}

TEST_F(SetupObjectTest, InstallFolderKinds)
{
  platform.environment[u"PROGRAMFILES"] = u"C:\\Program Files";
  platform.environment[u"TEMP"] = u"C:\\Temp";
  platform.environment[u"USERPROFILE"] = u"C:\\Users\\ann";
  platform.environment[u"SUB"] = u"Games";
  // The documents folder comes from this registry value, whereas the program, temporary and
  // desktop folders come from the environment.
  platform.registry[{RegistryRoot::CurrentUser, u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                     u"Personal"}] = u"C:\\Docs";
  // The colon of a drive does not end the field: in C:\Games:Key the folder is C:\Games. Kind N
  // expands %SUB% and keeps a closing backslash, programs drops it, and an unknown kind leaves the
  // text untouched. When the registry value does not exist, the kind's folder is used and the last
  // field, sub, is ignored.
  struct Case
  {
    const char *line;
    const char16_t *folder;
  } cases[] = {
    {"I:N:C:\\Games:Key", u"C:\\Games"},
    {"I:N:D:\\%SUB%\\", u"D:\\Games\\"},
    {"I:programs:Tolvance\\", u"C:\\Program Files\\Tolvance"},
    {"I:S:Tolvance", u"C:\\Program Files\\Tolvance"},
    {"I:ProgramFiles:Tolvance", u"C:\\Program Files\\Tolvance"},
    {"I:tmp:x", u"C:\\Temp\\x"},
    {"I:documents:My Game", u"C:\\Docs\\My Game"},
    {"I:desktop:My Game", u"C:\\Users\\ann\\Desktop\\My Game"},
    {"I:other:%TEMP%\\as written", u"%TEMP%\\as written"},
    {"I:S:", u"C:\\Program Files"},
    {"I", u""},
    {"I:S:Game:Software\\Missing:Path:sub", u"C:\\Program Files\\Game"},
  };
  for (const Case &c : cases)
  {
    CSetupObject fresh;
    files.AddFile(u"C:\\Setup\\setup.dat", std::string("L:1\r\n") + c.line + "\r\n");
    ASSERT_TRUE(fresh.Prepare()) << c.line;
    EXPECT_EQ(fresh._installFolder, c.folder) << c.line;
  }
  // An overlong folder fails the parse with result 3; it is not cut to fit.
  CSetupObject tooLong;
  files.AddFile(u"C:\\Setup\\setup.dat", "L:1\r\nI:N:" + std::string(300, 'x') + "\r\n");
  EXPECT_FALSE(tooLong.Prepare());
  EXPECT_EQ(tooLong._result, 3);
}

TEST_F(SetupObjectTest, LogLines)
{
  // The leading U:N has no log to close and does no harm. Later main.log and addon.log are open
  // together, and the second U:N closes only the inner one.
  ASSERT_TRUE(PrepareWith({
    "U:N",
    "U:protect",
    "U:S:main.exe:ID1:Main",
    "A:Game",
    "U:S:addon.exe:ID2:Add-on",
    "U:protect",
    "U:P:P:link",
    "U:P:x:link",
    "U:N",
    "U:S:few:fields",
    "F:a:b",
  }));
  ASSERT_EQ(setup._logFiles.size(), 2u);
  // A log opened inside another is also recorded in the outer one.
  EXPECT_EQ(setup._logFiles[1]->_logs, (SetupStringList{u"main.log", u"addon.log"}));
  EXPECT_FALSE(setup._logFiles[0]->_inInstallFolder);
  // The A line came after main.log was opened, so the application's changes go to that log alone
  // and not to the later addon.log.
  EXPECT_EQ(setup._applicationLogs, SetupStringList{u"main.log"});
  // The P lines go to main.log although addon.log is open as well. U:P:P adds a second entry with
  // the letter M and a folder, while U:P:x adds only its own.
  EXPECT_EQ(setup._logFiles[0]->_entries,
            (SetupStringList{u"Q:protect", u"P:P:link", u"P:M:C:\\Program Files\\Tolvance", u"P:x:link"}));
  EXPECT_EQ(setup._logFiles[1]->_entries, SetupStringList{u"Q:protect"});
  // The U:S line with too few fields opens no log, so the file after it is recorded in main.log
  // only.
  EXPECT_EQ(setup._activeLogs, SetupStringList{u"main.log"});
  EXPECT_EQ(setup._fileItems[0]->_logs, SetupStringList{u"main.log"});
}

TEST_F(SetupObjectTest, LoadingTheScriptText)
{
  // A last line without CR LF still counts, empty lines vanish, and a lone LF stays inside its
  // line. All three byte order marks are skipped, but the text after them is read as UTF-8 in each
  // case. Half a mark is invalid UTF-8 and becomes one replacement character.
  struct Case
  {
    std::string bytes;
    SetupStringList lines;
  } cases[] = {
    {"L:1\r\nA:x", {u"L:1", u"A:x"}},
    {"\xEF\xBB\xBFL:1\r\n", {u"L:1"}},
    {"\xFF\xFEL:1\r\n", {u"L:1"}},
    {"\xFE\xFFL:1\r\n", {u"L:1"}},
    {"L:1\r\n\r\n\r\nA:a\nb\r\n", {u"L:1", u"A:a\nb"}},
    {"L:1\r\nA:caf\xC3\xA9\r\n", {u"L:1", u"A:caf\u00E9"}},
    {"\xEF\xBB", {u"\xFFFD"}},
  };
  for (const Case &c : cases)
  {
    CSetupObject fresh;
    files.AddFile(u"C:\\Setup\\setup.dat", c.bytes);
    // LoadScript is called without Prepare, so the path has to be set by hand.
    fresh._scriptPath = u"C:\\Setup\\setup.dat";
    ASSERT_TRUE(fresh.LoadScript());
    EXPECT_EQ(fresh._scriptLines, c.lines) << c.bytes;
  }
}

TEST_F(SetupObjectTest, AnOverlongLineFailsTheParseWithItsLineNumber)
{
  // "A:" and 998 letters make 1000 bytes, one over the limit. The size line comes first, so this
  // is the third line of the script.
  EXPECT_FALSE(PrepareWith({"A:a", "A:" + std::string(998, 'x'), "A:b"}));
  EXPECT_EQ(setup._result, 3);
  EXPECT_EQ(setup._parseError, u"setup.dat line 3: the line is longer than 999 bytes");
  CSetupObject fits;
  // "A:" and 997 letters make exactly 999 bytes; the CR LF is not counted.
  files.AddFile(u"C:\\Setup\\setup.dat", "L:1\r\nA:" + std::string(997, 'x') + "\r\n");
  EXPECT_TRUE(fits.Prepare());
}

TEST_F(SetupObjectTest, AMissingScriptIsAReadError)
{
  EXPECT_FALSE(setup.Prepare());
  // Result 1 stands for a file that cannot be read, in contrast to 3 for a script that does not
  // parse.
  EXPECT_EQ(setup._result, 1);
  ASSERT_EQ(platform.shown.size(), 1u);
  EXPECT_EQ(platform.shown[0].text, u"Cannot read C:\\Setup\\setup.dat");
  EXPECT_EQ(platform.shown[0].style, uint32_t(SetupMbIconError));
}

TEST_F(SetupObjectTest, StartedFromAnotherFolderTheScriptAndItsFilesAreTakenFromBesideTheProgram)
{
  // A console at C:\ runs C:\Setup\setup.exe: its files lie beside it.
  ASSERT_TRUE(files.SetCurrentFolder(u"C:\\"));
  files.AddFile(u"C:\\Setup\\setup.dat", "L:1000\r\nA:Beside\r\nP:pic.bmp:1\r\n");
  // This list ends its line with LF only, whereas the first test's uses CR LF; both forms are
  // read.
  files.AddFile(u"C:\\Setup\\setup.crc", "game.exe 0000002A\n");
  files.AddFile(u"C:\\Setup\\data\\info", "the information");
  ASSERT_TRUE(setup.Prepare()) << WideToUtf8(setup._parseError);
  EXPECT_EQ(setup._sourceFolder, u"C:\\Setup\\");
  EXPECT_EQ(setup._dataFolder, u"C:\\Setup\\");
  EXPECT_EQ(setup._scriptPath, u"C:\\Setup\\setup.dat");
  EXPECT_EQ(SetupTexts().applicationName, u"Beside");
  ASSERT_EQ(setup._pictures.size(), 1u);
  EXPECT_EQ(setup._pictures[0]->_path, u"C:\\Setup\\pic.bmp");
  ASSERT_EQ(setup._crcFiles.size(), 1u) << "setup.crc beside the script";
  // A relative name is looked up below the data folder, not below the current folder C:\.
  EXPECT_EQ(setup.ReadDataText(u"data\\info", false), "the information");
  EXPECT_TRUE(platform.shown.empty());
}

TEST_F(SetupObjectTest, TheEmbeddedScriptComesFirst)
{
  // This text has no total size, so Prepare would fail if it took the file instead of the
  // resource.
  files.AddFile(u"C:\\Setup\\setup.dat", "not parsed");
  // Must be set before Prepare, since it names the module whose resources are searched first.
  setup._sourceModule = u"D:\\data\\pack.exe";
  platform.resources[{u"D:\\data\\pack.exe", u"SETUP.DAT"}] = "L:5\r\nA:packed";
  ASSERT_TRUE(setup.Prepare());
  EXPECT_EQ(setup._totalBytes, 5);
  EXPECT_EQ(SetupTexts().applicationName, u"packed");
}

TEST_F(SetupObjectTest, PlaceholdersExpandAfterSplitting)
{
  ASSERT_TRUE(PrepareWith({"G:$LABEL and $ and $NOPE_1!", "A:%0 stays", "J:x$FOLDER:y"}));
  // The colon from LABEL makes no new field, and a lone $ stays. An unknown key gives its name
  // with a notice that ends in "!", after which comes the script's own "!", hence the two.
  EXPECT_EQ(setup._programGroup, u"Read: me and $ and NOPE_1 ... not localized!!");
  EXPECT_EQ(SetupTexts().applicationName, u"%0 stays");
  // J takes the rest of the line, so the colon written in the script is kept as well.
  EXPECT_EQ(setup._browseSubfolder, u"xTolvance:y");
  EXPECT_EQ(setup._scriptLines[1], u"G:Read: me and $ and NOPE_1 ... not localized!!");
  // The application name is itself "%0 stays"; the inserted text is not expanded a second time.
  EXPECT_EQ(CSetupObject::ExpandPlaceholders(u"%0 of $FOLDER", true), u"%0 stays of Tolvance");
  // Empty fields are kept, at the front as well as in the middle, so that the positions of later
  // fields do not shift.
  EXPECT_EQ(CSetupObject::SplitLine(u":a::b"), (std::vector<WString>{u"", u"a", u"", u"b"}));
  EXPECT_EQ(CSetupObject::SplitLine(u"plain"), std::vector<WString>{u"plain"});
}

TEST_F(SetupObjectTest, ScriptPathsCannotLeaveTheirFolders)
{
  // Covers parent folders, a path from the drive's root, a drive letter and a server share, on the
  // source or the target side and across the different line kinds that carry a path.
  const char *bad[] = {
    "F:..\\secret.txt:a.txt",      "F:a.txt:..\\..\\Windows\\a.txt", "X:a:C:\\Windows\\a",
    "D:data:\\Windows",            "S:evil:..\\..\\x.exe",           "SA:n:-x:..\\x.exe",
    "Q:runapp:..\\tool.exe",       "P:..\\pic.bmp:1",                 "C:L:tag:..\\up",
    "U:S:..\\un.exe:ID:Name",      "F:a:\\\\server\\share\\a",
  };
  for (const char *line : bad)
  {
    CSetupObject fresh;
    files.AddFile(u"C:\\Setup\\setup.dat", std::string("L:1\r\n") + line + "\r\n");
    EXPECT_FALSE(fresh.Prepare()) << line;
    EXPECT_EQ(fresh._result, 3) << line;
    // Searching backwards from position 0 can only match at the start, so this asks whether the
    // error begins with the text.
    EXPECT_EQ(fresh._parseError.rfind(u"setup.dat line 2: ", 0), 0u) << line;
  }
}

TEST_F(SetupObjectTest, TooFewFieldsSkipTheLineExceptForDiscs)
{
  // Each of these lines lacks a field and is passed over while the parse still succeeds. The
  // program group therefore keeps its default.
  ASSERT_TRUE(PrepareWith({"F:only", "D:only", "S:only", "P:only", "Q:only", "G", "U:S:a.exe:ID"}));
  EXPECT_TRUE(setup._fileItems.empty());
  EXPECT_TRUE(setup._startMenuShortcuts.empty());
  EXPECT_TRUE(setup._pictures.empty());
  EXPECT_EQ(setup._programGroup, u"Tolvance");
  EXPECT_TRUE(setup._logFiles.empty());
  CSetupObject disc;
  // A C line with two of its three fields is fatal: the files after it would otherwise have no
  // usable disc.
  files.AddFile(u"C:\\Setup\\setup.dat", "L:1\r\nC:label:tag\r\n");
  EXPECT_FALSE(disc.Prepare());
  EXPECT_EQ(disc._result, 3);
}

TEST(RegistryRecordTest, ParsesFiveColonSeparatedParts)
{
  // Type and root match in any case. The name and the data may be empty, and the data keeps its
  // colons, as in C:\Games. A type other than string, an unknown root or a fifth part that is
  // absent makes Parse return false.
  struct Case
  {
    const char16_t *value;
    bool ok;
    RegistryRoot root;
    const char16_t *data;
  } cases[] = {
    {u"Path:string:hklm:Software\\T:C:\\Games", true, RegistryRoot::LocalMachine, u"C:\\Games"},
    {u"Path:STRING:HKCU:Software\\T:", true, RegistryRoot::CurrentUser, u""},
    {u":string:hkcr:.sav:Saved", true, RegistryRoot::ClassesRoot, u"Saved"},
    {u"Count:dword:hklm:Software\\T:1", false, RegistryRoot::LocalMachine, u""},
    {u"Path:string:hku:Software\\T:x", false, RegistryRoot::LocalMachine, u""},
    {u"Path:string:hklm:Software\\T", false, RegistryRoot::LocalMachine, u""},
  };
  for (const Case &c : cases)
  {
    RegistryRecord record;
    EXPECT_EQ(record.Parse(c.value), c.ok) << WideToUtf8(c.value);
    // After a failed parse the members are not compared, so the root and data given for such rows
    // are mere fillers.
    if (!c.ok) continue;
    EXPECT_EQ(record._root, c.root);
    EXPECT_EQ(record._data, c.data);
    // 1 is the value of REG_SZ, the registry's string type.
    EXPECT_EQ(record._type, 1);
  }
}
