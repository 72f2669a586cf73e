// An installation under Wine against our stand-ins of the outside programs: the DirectX
// setup library, the OpenAL installer, the Game Explorer helper, the firewall's COM classes
// (registered for the current user of the test's prefix only) and a program that runs
// once; shell links loaded back through the shell, registry values read back. The real
// Windows seams run, except that message boxes are recorded and a restart is never made.
#include "installer/WindowsFirewall/setupFirewall.hpp"
#include "installer/setupObject.hpp"
#include "installer/setupPackedData.hpp"
#include "installer/setupPlatform.hpp"
#include "installer/setupPlatformForwarder.hpp"

#include "base/tests/support/bankWriter.hpp"
#include "installer/tests/support/fakeSetupUi.hpp"
#include "installer/tests/support/firewallStandin_win.hpp"
#include "installer/tests/support/setupInstallFixture.hpp"

#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using FirewallStandin::RegisterFirewallServer;
using FirewallStandin::UnregisterFirewallServer;

namespace
{
// Works because wchar_t has 16 bits on Windows. The pointer belongs to text, so with a temporary
// such as W(source + u"\\x") it is valid only until the end of that full expression.
const wchar_t *W(const WString &text)
{
  return reinterpret_cast<const wchar_t *>(text.c_str());
}

std::filesystem::path Path(const std::wstring &text)
{
  return std::filesystem::path(text);
}

// Copies up to the first null character, so the buffer may be reused right after the call.
WString FromW(const wchar_t *text)
{
  return WString(reinterpret_cast<const char16_t *>(text));
}

// The running system's platform, except that message boxes are recorded (a box under Xvfb
// would wait for ever), a restart is only counted, resources come from the test and the
// shell's folders are folders of the test.
class WinePlatform final : public ForwardingSetupPlatform
{
public:
  std::vector<WString> shown;
  std::map<WString, std::string> resources;
  std::map<SpecialFolder, WString> folders;
  int32_t restarts = 0;

  // Construction puts this object into the global seam and destruction empties it again. Setup
  // code must therefore run only while a WinePlatform exists.
  WinePlatform() : ForwardingSetupPlatform(*DefaultSetupPlatform()) { GSetupPlatform = this; }
  ~WinePlatform() override { GSetupPlatform = nullptr; }

  // A folder that the test has not entered is reported as unavailable instead of being asked from
  // the running system, which keeps links out of the user's real menus.
  bool GetSpecialFolder(SpecialFolder folder, WString &path) override
  {
    auto found = folders.find(folder);
    if (found == folders.end()) return false;
    path = found->second;
    return true;
  }
  // Resources are found by name alone; the module is ignored. The returned pointer leads into the
  // map's string and stays good only while that entry is unchanged.
  bool FindResourceData(const WString &, const WString &name, const void *&data, uint32_t &size) override
  {
    auto found = resources.find(name);
    if (found == resources.end()) return false;
    data = found->second.data();
    size = uint32_t(found->second.size());
    return true;
  }
  bool ShellOpen(const WString &, const WString &) override { return false; }
  bool RestartSystem() override
  {
    ++restarts;
    return true;
  }
  // Each question is answered with OK, whatever buttons were asked for, so no test can take a
  // Cancel or No path through here.
  int32_t ShowMessageBox(const WString &text, const WString &, uint32_t) override
  {
    shown.push_back(text);
    return SetupIdOk;
  }
  void *LoadBitmapFile(const WString &) override { return nullptr; }
  void FreeBitmap(void *) override {}
};

class SetupStandinTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    LoadInstallTexts();
    SetupTexts() = SetupTextState();
    wchar_t bin[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"VX_STANDIN_BIN", bin, MAX_PATH), 0u) << "the stand-ins' folder";
    _bin = bin;
    // The variable may be written with forward slashes, while the code below appends names with
    // backslashes.
    for (wchar_t &c : _bin)
      if (c == L'/') c = L'\\';
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // GetTempPathW ends its result with a backslash. The process id separates parallel test
    // processes, but the tests of one process share the name, so TearDown has to remove the tree
    // each time.
    _root = std::wstring(temp) + L"vx_standins_" + std::to_wstring(GetCurrentProcessId());
    _journal = _root + L"\\journal";
    source = FromW((_root + L"\\source").c_str());
    install = FromW((_root + L"\\Install Folder").c_str());
    // CreateDirectoryW makes only the last folder of a path, so parents stand before their
    // children: source comes before source\DirectX.
    for (const std::wstring &folder : {_root, _journal, _root + L"\\source", _root + L"\\source\\DirectX",
                                       _root + L"\\Install Folder", _root + L"\\Programs", _root + L"\\Desktop"})
      CreateDirectoryW(folder.c_str(), nullptr);
    // Set in this process, so both the libraries loaded into it and the programs started from it
    // find the same journal folder.
    SetEnvironmentVariableW(L"VX_STANDIN_DIR", _journal.c_str());
    platform.folders[SpecialFolder::Programs] = FromW((_root + L"\\Programs").c_str());
    platform.folders[SpecialFolder::Desktop] = FromW((_root + L"\\Desktop").c_str());
    // The setup object's folders end with a backslash, while source and install do not. Expected
    // paths below add the separator themselves.
    setup._sourceFolder = source + u"\\";
    setup._installFolder = install + u"\\";
    // Most tests here read no script, so the log that a U line would open is made by hand, and the
    // application's changes are directed to it.
    setup._logFiles.push_back(std::make_unique<CSetupLogFileItem>());
    setup._logFiles[0]->_name = u"game.log";
    setup._logFiles[0]->_logs = {u"game.log"};
    setup._applicationLogs = {u"game.log"};
  }

  void TearDown() override
  {
    // Copying stops first, so that nothing writes into the tree while it is being deleted.
    setup.StopCopy();
    UnregisterFirewallServer();
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // Windows does not delete the current folder of a running process, and the whole installation
    // below makes the source folder current.
    SetCurrentDirectoryW(temp);
    DeleteFolderTree(FromW(_root.c_str()));
  }

  // A stand-in copied to the path (a folder path of the test, or a full file path).
  void Place(const wchar_t *standin, const WString &target)
  {
    // FALSE lets the copy replace an existing file. A failed ASSERT leaves only this helper; the
    // calling test goes on.
    ASSERT_TRUE(CopyFileW((_bin + L"\\" + standin).c_str(), W(target), FALSE)) << WideToUtf8(target);
  }
  // Reads in binary mode, since the bytes of a library must not be translated. A file that cannot
  // be opened gives an empty string.
  std::string Bytes(const wchar_t *standin)
  {
    std::ifstream in(Path(_bin + L"\\" + standin), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  // Replaces all earlier settings and deletes the journal, so the next Journal call holds only
  // what happened after this one. Call it before the step under test, never between the step and
  // its check.
  void Configure(const std::string &settings)
  {
    std::ofstream out(Path(_journal + L"\\standins.cfg"), std::ios::binary | std::ios::trunc);
    out << settings;
    DeleteFileW((_journal + L"\\journal.txt").c_str());
  }

  std::vector<std::string> Journal()
  {
    std::ifstream in(Path(_journal + L"\\journal.txt"), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  static bool Has(const std::vector<std::string> &lines, const std::string &text)
  {
    for (const std::string &line : lines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  std::wstring _bin, _root, _journal;
  WString source, install;
  // The platform is declared before setup, so it is in the global seam when setup is constructed
  // and still there when setup is destroyed.
  WinePlatform platform;
  FakeSetupUi ui;
  CSetupObject setup;
};
} // namespace

TEST_F(SetupStandinTest, DirectXAnswersGiveTheirResultsFromTheExtractedLibraryFirst)
{
  // The library lies both in the source folder and in the packed resource; the path in the journal
  // tells which of the two was loaded.
  Place(L"dsetup.dll", source + u"\\DirectX\\dsetup.dll");
  BankWriter bank;
  bank.Add("DirectX\\dsetup.dll", Bytes(L"dsetup.dll"));
  platform.resources[u"DIRECTX_INSTALLER"] = bank.Bytes();
  // The name has to be set before the first run, because the work folder is called after it:
  // "Zephra Test - Installer".
  SetupTexts().applicationName = u"Zephra Test";
  // Zero passes through, the positive answer 1 becomes -1 and the negative answer -3 becomes -2.
  const struct
  {
    const char *answer;
    int32_t result;
  } cases[] = {{"0", 0}, {"1", -1}, {"-3", -2}};
  for (const auto &c : cases)
  {
    Configure(std::string("dsetup.result=") + c.answer + "\n");
    setup._result = 0;
    setup.InstallDirectX();
    EXPECT_EQ(setup._result, c.result) << c.answer;
    std::vector<std::string> journal = Journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_NE(journal[0].find("Zephra Test - Installer\\DirectX\\dsetup.dll"), std::string::npos) << journal[0];
    // Although the library itself comes from the work folder, the root handed to it is the DirectX
    // folder of the source.
    EXPECT_NE(journal[0].find(" root=" + WideToUtf8(source) + "\\DirectX flags=0x10018"), std::string::npos) << journal[0];
  }
  uint32_t version = 0, revision = 0;
  Configure("dsetup.version=0x40009\ndsetup.revision=0x904\n");
  ASSERT_TRUE(platform.QueryDirectXVersion(source + u"\\DirectX\\dsetup.dll", version, revision));
  EXPECT_EQ(version, 0x40009u);
  EXPECT_EQ(revision, 0x904u);
  EXPECT_TRUE(setup._workFolderCreated);
  // Step 100 answers 999 and removes the work folder. That works only if the extracted library has
  // been unloaded, since Windows does not delete a library in use.
  EXPECT_EQ(setup.Step(100), 999);
  EXPECT_EQ(GetFileAttributesW(W(setup._workFolder)), INVALID_FILE_ATTRIBUTES) << "the work folder is gone";
}

TEST_F(SetupStandinTest, OpenAlCodesGiveTheirMessages)
{
  Place(L"OpenALwEAX.exe", source + u"\\OpenALwEAX.exe");
  // Exit code 0 shows nothing, 1 and 2 have texts of their own, and any further code, here 7, is
  // put into a general message as a number.
  const struct
  {
    const char *exit;
    const char16_t *message;
  } cases[] = {{"0", nullptr},
               {"1", u"SETUP_STR_OPEN_AL_REBOOT: %1"},
               {"2", u"SETUP_STR_OPEN_AL_ACCESS_DENIED: %1"},
               {"7", u"Unable to install OpenAL.\nReturned value was: 7"}};
  const std::string program = WideToUtf8(source) + "\\OpenALwEAX.exe";
  for (const auto &c : cases)
  {
    Configure(std::string("program.exit=") + c.exit + "\n");
    platform.shown.clear();
    setup.InstallOpenAL();
    EXPECT_EQ(platform.shown, c.message ? std::vector<WString>{c.message} : std::vector<WString>{}) << c.exit;
    std::vector<std::string> journal = Journal();
    ASSERT_EQ(journal.size(), 1u);
    // The program path is quoted on the command line, so that a folder name with blanks stays a
    // single argument.
    EXPECT_EQ(journal[0], "program " + program + " cmdline=\"" + program + "\" /s /r") << "the quoted path";
  }
  DeleteFileW(W(source + u"\\OpenALwEAX.exe"));
  platform.shown.clear();
  setup.InstallOpenAL();
  EXPECT_EQ(platform.shown, std::vector<WString>{u"SETUP_STR_OPEN_AL_ERROR_PATH: %1"});
  // No run above resets the result, and OpenAL problems are only shown: they do not make the
  // installation fail.
  EXPECT_EQ(setup._result, 0);
}

TEST_F(SetupStandinTest, GameExplorerRegistrationIsUndoneByTheSameGuid)
{
  Configure("");
  Place(L"GameuxInstallHelper.dll", install + u"\\GameuxInstallHelper.dll");
  setup._gameDefinition = u"game.gdf.dll";
  // The fields are name, target and arguments; the target gets the install folder in front, as the
  // journal shows below.
  setup._gePlayTasks = {u"Play:game.exe:-window"};
  setup._geSupportTasks = {u"Site:help.url"};
  setup.RegisterGameExplorer();
  EXPECT_EQ(setup._result, 0);
  std::vector<std::string> journal = Journal();
  ASSERT_EQ(journal.size(), 3u);
  const std::string folder = WideToUtf8(install) + "\\";
  EXPECT_EQ(journal[0], "AddToGameExplorerA " + folder + "game.gdf.dll | " + folder + " | scope=2");
  const std::string guid = "{00001234-00AB-0005-0123-456789ABCDEF}";
  // The index counts within one kind of task, so the first play task and the first support task
  // both have 0, and only the support flag separates them.
  EXPECT_EQ(journal[1], "CreateTaskA " + guid + " scope=2 support=0 index=0 | Play | " + folder + "game.exe | -window");
  EXPECT_EQ(journal[2], "CreateTaskA " + guid + " scope=2 support=1 index=0 | Site | " + folder + "help.url | ");

  // Empties the journal of the registration, leaving just the calls of the rollback to compare.
  Configure("");
  setup.Rollback();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"RemoveFromGameExplorer " + guid, "RemoveTasks " + guid}));

  Configure("gameux.add=0x80004005\n");
  setup.RegisterGameExplorer();
  EXPECT_EQ(setup._result, 3);
}

TEST_F(SetupStandinTest, TheFirewallServerOfThisUserIsAskedAndAnEnabledProgramLeftAlone)
{
  Configure("");
  RegisterFirewallServer(_bin + L"\\vxFirewallStandin.dll");
  const WString program = install + u"\\game.exe";
  EXPECT_TRUE(AddFirewallApplication(program, u"Zephra"));
  std::vector<std::string> journal = Journal();
  EXPECT_TRUE(Has(journal, "NetFwMgr created")) << "the stand-in, not Wine's own objects";
  // Counts only lines that begin with "Add ", so the word inside another line cannot raise the
  // number.
  EXPECT_EQ(std::count_if(journal.begin(), journal.end(), [](const std::string &l) { return l.rfind("Add ", 0) == 0; }), 1);
  EXPECT_TRUE(Has(journal, "Add " + WideToUtf8(program) + " | Zephra | enabled=1"));

  Configure("");
  EXPECT_TRUE(AddFirewallApplication(program, u"Zephra"));
  EXPECT_FALSE(Has(Journal(), "Add ")) << "already enabled: left alone";
  EXPECT_TRUE(RemoveFirewallApplication(program));
  EXPECT_TRUE(Has(Journal(), "Remove " + WideToUtf8(program)));
}

TEST_F(SetupStandinTest, AFirewallThatCannotBeCreatedIsOnlyLogged)
{
  // The class is registered with a library that does not exist, so the failure happens while the
  // object is being created.
  RegisterFirewallServer(_root + L"\\missing.dll");
  setup._firewallApps = {u"Zephra:game.exe"};
  setup.RegisterFirewallApps();
  // A program that was not registered must leave no entry in the uninstall log.
  EXPECT_TRUE(setup._logFiles[0]->_entries.empty());
  EXPECT_EQ(setup._result, 0);
  EXPECT_TRUE(platform.shown.empty());
}

TEST_F(SetupStandinTest, ShortcutsLoadBackThroughTheShell)
{
  setup._startMenuShortcuts.push_back(std::make_unique<CSetupFileItem>(&setup._applicationLogs));
  // A colon is not allowed in a file name. It becomes a blank in the link's name, hence the two
  // blanks in "Zephra  Manual.lnk", while the description keeps it.
  setup._startMenuShortcuts[0]->_source = u"Zephra: Manual";
  setup._startMenuShortcuts[0]->_target = u"docs\\manual.pdf";
  setup._startMenuShortcuts[0]->_arguments = u"-page 2";
  setup.CreateStartMenuShortcuts();
  const WString link = platform.folders[SpecialFolder::Programs] + u"\\Tolvance\\Zephra  Manual.lnk";
  ASSERT_NE(GetFileAttributesW(W(link)), INVALID_FILE_ATTRIBUTES);

  // COM is initialized here for the test's own reading of the link, apart from whatever the setup
  // code did while writing it.
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  IShellLinkW *shellLink = nullptr;
  ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                         reinterpret_cast<void **>(&shellLink))));
  IPersistFile *file = nullptr;
  ASSERT_TRUE(SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file))));
  ASSERT_TRUE(SUCCEEDED(file->Load(W(link), STGM_READ)));
  wchar_t text[MAX_PATH] = {};
  shellLink->GetPath(text, MAX_PATH, nullptr, 0);
  EXPECT_EQ(FromW(text), install + u"\\docs\\manual.pdf");
  shellLink->GetDescription(text, MAX_PATH);
  EXPECT_EQ(FromW(text), u"Zephra: Manual");
  shellLink->GetArguments(text, MAX_PATH);
  EXPECT_EQ(FromW(text), u"-page 2");
  shellLink->GetWorkingDirectory(text, MAX_PATH);
  // The working folder is that of the target, docs, and not the install folder itself.
  EXPECT_EQ(FromW(text), install + u"\\docs");
  // Both interfaces have to be released before CoUninitialize ends COM on this thread.
  file->Release();
  shellLink->Release();
  CoUninitialize();

  // The rollback undoes what is recorded as created, so the link's path is entered first.
  setup.RecordCreated(link);
  setup.Rollback();
  EXPECT_EQ(GetFileAttributesW(W(link)), INVALID_FILE_ATTRIBUTES);
}

TEST_F(SetupStandinTest, RegistryValuesReadBackAndARollbackRemovesTheirKeys)
{
  // Only text for the registry values; nothing is created below this folder. Its closing backslash
  // has to disappear in MAIN.
  setup._installFolder = u"C:\\Program Files\\Zephra Test\\";
  setup._productKey = u"Software\\Vorlix2Tests\\Zephra";
  setup._logFiles[0]->_productId = u"Vorlix2TestsZephra";
  setup._logFiles[0]->_displayName = u"Zephra Test";
  setup._logFiles[0]->_program = u"uninst.exe";
  setup._logFiles[0]->_inInstallFolder = true;
  // The fields are extension, class name, program and icon number. They give the default value of
  // .vxzsav, the quoted open command and the icon "game.exe,1".
  setup._fileTypes = {u".vxzsav:Vorlix2Tests.Save:game.exe:1"};
  RegistryRecord record;
  // When written, %(install_path) becomes the install folder without its closing backslash and %%
  // becomes one percent sign, so the data ends as "Zephra Test\bin;100%".
  ASSERT_TRUE(record.Parse(u"Path:string:hklm:Software\\Vorlix2Tests\\Zephra\\Paths:%(install_path)\\bin;100%%"));
  setup._registryLines.push_back(record);
  setup.WriteRegistryEntries();

  // A null name reads the key's default value. Any failure, a value of another type included,
  // gives "<missing>", and size counts bytes, not characters.
  auto value = [](HKEY root, const wchar_t *key, const wchar_t *name) {
    wchar_t text[512] = {};
    DWORD size = sizeof(text);
    if (RegGetValueW(root, key, name, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS) return WString(u"<missing>");
    return FromW(text);
  };
  const wchar_t *uninstall = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vorlix2TestsZephra";
  EXPECT_EQ(value(HKEY_LOCAL_MACHINE, uninstall, L"UninstallString"), u"\"C:\\Program Files\\Zephra Test\\uninst.exe\"");
  EXPECT_EQ(value(HKEY_LOCAL_MACHINE, uninstall, L"DisplayName"), u"Zephra Test");
  EXPECT_EQ(value(HKEY_LOCAL_MACHINE, L"Software\\Vorlix2Tests\\Zephra", L"MAIN"), u"C:\\Program Files\\Zephra Test");
  EXPECT_EQ(value(HKEY_LOCAL_MACHINE, L"Software\\Vorlix2Tests\\Zephra\\Paths", L"Path"),
            u"C:\\Program Files\\Zephra Test\\bin;100%");
  EXPECT_EQ(value(HKEY_CLASSES_ROOT, L".vxzsav", nullptr), u"Vorlix2Tests.Save");
  EXPECT_EQ(value(HKEY_CLASSES_ROOT, L"Vorlix2Tests.Save\\shell\\open\\command", nullptr),
            u"\"C:\\Program Files\\Zephra Test\\game.exe\" \"%1\"");
  EXPECT_EQ(value(HKEY_CLASSES_ROOT, L"Vorlix2Tests.Save\\DefaultIcon", nullptr), u"C:\\Program Files\\Zephra Test\\game.exe,1");

  setup.Rollback();
  EXPECT_EQ(value(HKEY_LOCAL_MACHINE, uninstall, L"DisplayName"), u"<missing>");
  EXPECT_EQ(value(HKEY_LOCAL_MACHINE, L"Software\\Vorlix2Tests\\Zephra", L"MAIN"), u"<missing>");
  EXPECT_EQ(value(HKEY_CLASSES_ROOT, L".vxzsav", nullptr), u"<missing>");
  // Removes whatever is left under the test's own names, so that a later run does not find old
  // values.
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Vorlix2Tests");
  RegDeleteTreeW(HKEY_CLASSES_ROOT, L"Vorlix2Tests.Save");
}

TEST_F(SetupStandinTest, AWholeInstallationRunsWithTheStandins)
{
  Configure("");
  RegisterFirewallServer(_bin + L"\\vxFirewallStandin.dll");
  Place(L"dsetup.dll", source + u"\\DirectX\\dsetup.dll");
  Place(L"OpenALwEAX.exe", source + u"\\OpenALwEAX.exe");
  Place(L"GameuxInstallHelper.dll", source + u"\\GameuxInstallHelper.dll");
  // The same program under a second name; it writes its own path to the journal, which tells the
  // two runs apart.
  Place(L"OpenALwEAX.exe", source + u"\\once.exe");
  // Each stream is a temporary that closes at the end of its statement, so the files are complete
  // before the installation reads them.
  std::ofstream(Path(std::wstring(W(source)) + L"\\game.exe"), std::ios::binary) << "game";
  std::ofstream(Path(std::wstring(W(source)) + L"\\readme.txt"), std::ios::binary) << "readme";
  const std::string folder = WideToUtf8(install);
  std::ofstream(Path(std::wstring(W(source)) + L"\\setup.dat"), std::ios::binary)
    << "L:100\r\nI:N:" << folder << "\r\nR:Software\\Vorlix2Tests\\Whole\r\nG:Whole\r\n"
    << "U:D:uninst.exe:Vorlix2TestsWhole:Whole\r\nA:Whole\r\n"
    << "F:game.exe:game.exe\r\nF:GameuxInstallHelper.dll:GameuxInstallHelper.dll\r\nF:readme.txt:docs\\readme.txt\r\n"
    << "Q:runapp:once.exe\r\nQ:firewall:Whole:game.exe\r\nQ:gameexplorer:game.exe\r\nQ:geplaytask:Play:game.exe\r\n"
    << "Q:directx:silent\r\nS:Whole:game.exe\r\nSD:Whole:game.exe\r\nE:+:A:createdesktop|Desktop\r\n";
  platform.folders[SpecialFolder::Desktop] = FromW((_root + L"\\Desktop").c_str());
  SetupFileSystem().SetCurrentFolder(source);
  // Advance does one piece of work and returns false at the end. The limit turns an installation
  // that never ends into failed checks instead of a hanging test.
  for (int32_t steps = 0; setup.Advance() && steps < 100000; ++steps)
  {
  }
  EXPECT_EQ(setup._result, 0);
  EXPECT_TRUE(platform.shown.empty()) << WideToUtf8(platform.shown.empty() ? WString() : platform.shown[0]);
  std::vector<std::string> journal = Journal();
  EXPECT_TRUE(Has(journal, "DirectXSetupA")) << "DirectX";
  EXPECT_TRUE(Has(journal, "OpenALwEAX.exe cmdline=")) << "OpenAL";
  EXPECT_TRUE(Has(journal, "Add " + folder + "\\game.exe | Whole | enabled=1")) << "firewall";
  EXPECT_TRUE(Has(journal, "AddToGameExplorerA")) << "Game Explorer";
  EXPECT_TRUE(Has(journal, "program " + folder + "\\once.exe")) << "the program that runs once";
  EXPECT_EQ(GetFileAttributesW(W(install + u"\\once.exe")), INVALID_FILE_ATTRIBUTES) << "and is deleted";
  EXPECT_NE(GetFileAttributesW(W(install + u"\\docs\\readme.txt")), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesW((_root + L"\\Programs\\Whole\\Whole.lnk").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesW((_root + L"\\Desktop\\Whole.lnk").c_str()), INVALID_FILE_ATTRIBUTES);
  std::ifstream log(Path(std::wstring(W(install)) + L"\\uninst.log"), std::ios::binary);
  std::ostringstream text;
  text << log.rdbuf();
  // The log pads the GUID's groups with blanks where the journal has zeros: 00001234 is written as
  // "    1234" and 00AB as "  AB". The groups keep their widths, so code that reads the log must
  // accept blanks there.
  EXPECT_NE(text.str().find("G:{    1234-  AB-   5- 123-456789ABCDEF}:" + folder + "\\GameuxInstallHelper.dll\r\n"),
            std::string::npos)
    << text.str();
  EXPECT_EQ(platform.restarts, 0);
  // This test makes no rollback, so the keys of the finished installation have to be deleted by
  // hand.
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Vorlix2Tests");
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vorlix2TestsWhole");
}
