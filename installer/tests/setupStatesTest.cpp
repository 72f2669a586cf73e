// The install state machine driven as the program drives it: the start-up loop from state
// 0, and the fake wizard's copy page calling Advance tick after tick.
#include "installer/setupObject.hpp"

#include "base/Debugging/crc32.hpp"
#include "base/tests/support/bankWriter.hpp"
#include "base/tests/support/testFiles.hpp"
#include "installer/setupPackedData.hpp"
#include "installer/setupUninstall.hpp"
#include "installer/tests/support/setupInstallFixture.hpp"
#include "installer/tests/support/setupPlay.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

namespace
{
// Joins the test framework's fixture with the one that supplies setup, files, platform, ui,
// firewall and explorer, so each test starts with its own set of them.
class SetupStatesTest : public ::testing::Test, public SetupInstallFixture
{
};

// Turns a null pointer, the answer for a file that does not exist, into a readable text, so a
// comparison fails with a message and does not crash.
std::string Text(const std::string *bytes)
{
  return bytes ? *bytes : std::string("<missing>");
}

// Every folder and file below the roots, each file with its bytes.
std::map<std::string, std::string> Tree(MemoryFileSystem &files, const std::vector<WString> &roots)
{
  std::map<std::string, std::string> tree;
  // Held in a std::function because the lambda calls itself for subfolders.
  std::function<void(const WString &)> walk = [&](const WString &folder) {
    std::vector<ISetupFileSystem::Entry> entries;
    // A folder that cannot be listed adds no entry. A root missing both before and after a run
    // therefore compares equal, and one left behind shows up as a difference.
    if (!files.ListFolder(folder, entries)) return;
    // The trailing backslash keeps a folder's entry apart from a file's, and the entry makes even
    // an empty folder count in a comparison.
    tree[WideToUtf8(folder) + "\\"] = "<folder>";
    for (const auto &entry : entries)
    {
      const WString path = folder + u"\\" + entry.name;
      if (entry.folder)
        walk(path);
      else
        tree[WideToUtf8(path)] = Text(files.Bytes(path));
    }
  };
  for (const WString &root : roots) walk(root);
  return tree;
}

// The registry as text: every key, and every value with its data.
std::map<std::string, std::string> Registry(const FakePlatform &platform)
{
  // Keys are stored as "root:key" and values as "root:key:name", with the root as its number, so
  // the same key under two roots gives two entries.
  std::map<std::string, std::string> registry;
  for (const auto &[root, key] : platform.registryKeys)
    registry[std::to_string(int(root)) + ":" + WideToUtf8(key)] = "<key>";
  for (const auto &[where, data] : platform.registry)
    registry[std::to_string(int(std::get<0>(where))) + ":" + WideToUtf8(std::get<1>(where)) + ":" +
             WideToUtf8(std::get<2>(where))] = WideToUtf8(data);
  return registry;
}
} // namespace

// The broadest test: one run of the fixture's script, then a look at what each task left on the
// fakes. The other tests change one condition of this run and check what differs.
TEST_F(SetupStatesTest, AWholeInstallationRunsEveryTask)
{
  Install();
  EXPECT_EQ(setup._state, 999);
  EXPECT_EQ(setup._result, 0) << WideToUtf8(setup._parseError);
  EXPECT_EQ(ui.wizardRuns, 1);
  // The message is only evaluated when the check fails, so shown[0] is not touched while the list
  // is empty.
  EXPECT_TRUE(platform.shown.empty()) << WideToUtf8(platform.shown[0].text);

  EXPECT_EQ(Text(files.Bytes(u"C:\\Games\\Zephra\\a.txt")), "file a");
  EXPECT_EQ(Text(files.Bytes(u"C:\\Games\\Zephra\\bin\\b.txt")), "file b");
  EXPECT_EQ(Text(files.Bytes(u"C:\\Games\\Zephra\\maps\\deep\\two.map")), "map two");

  ASSERT_EQ(platform.directXCalls.size(), 1u);
  EXPECT_EQ(platform.directXCalls[0].root, "C:\\Setup\\DirectX");
  EXPECT_EQ(platform.directXCalls[0].flags, 0x10018u);

  // At least two, as only the first two processes are checked. The count is asserted because the
  // lines below index into the list.
  ASSERT_GE(platform.processes.size(), 2u);
  EXPECT_EQ(platform.processes[0].commandLine, u"\"C:\\Setup\\OpenALwEAX.exe\" /s /r");
  EXPECT_TRUE(platform.processes[0].wait);
  EXPECT_EQ(platform.processes[1].program, u"C:\\Games\\Zephra\\redist\\once.exe");
  EXPECT_EQ(platform.processes[1].folder, u"C:\\Games\\Zephra\\");
  EXPECT_FALSE(files.FileExists(u"C:\\Games\\Zephra\\redist\\once.exe")) << "a program that runs once is deleted";

  ASSERT_EQ(firewall.applications.size(), 1u);
  EXPECT_EQ(firewall.applications[0].path, u"C:\\Games\\Zephra\\game.exe");
  EXPECT_EQ(firewall.live, 0) << "every firewall object released";
  EXPECT_EQ(firewall.comDepth, 0);

  ASSERT_EQ(platform.links.size(), 2u);
  // The colon of "Zephra: Manual" cannot stand in a file name. A blank takes its place, next to
  // the blank already there, which gives the two blanks; the description keeps the colon.
  EXPECT_EQ(platform.links[0].link, u"C:\\Users\\me\\Start Menu\\Programs\\Zephra\\Zephra  Manual.lnk");
  EXPECT_EQ(platform.links[0].description, u"Zephra: Manual");
  EXPECT_EQ(platform.links[0].target, u"C:\\Games\\Zephra\\manual.pdf");
  EXPECT_EQ(platform.links[1].link, u"C:\\Users\\me\\Desktop\\Zephra.lnk") << "made by the ticked finish action";

  // Looks values up with find, so a missing one reads as "<missing>" and is not created by the
  // lookup.
  auto value = [&](RegistryRoot root, const WString &key, const WString &name) {
    auto found = platform.registry.find({root, key, name});
    return found == platform.registry.end() ? WString(u"<missing>") : found->second;
  };
  const WString uninstall = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ZephraGame";
  EXPECT_EQ(value(RegistryRoot::LocalMachine, uninstall, u"UninstallString"), u"C:\\Games\\Zephra\\uninst.exe");
  EXPECT_EQ(value(RegistryRoot::LocalMachine, uninstall, u"DisplayName"), u"Zephra Game");
  EXPECT_EQ(value(RegistryRoot::LocalMachine, u"Software\\Zephra", u"MAIN"), u"C:\\Games\\Zephra");
  EXPECT_EQ(value(RegistryRoot::LocalMachine, u"Software\\Zephra\\Paths", u"Path"), u"C:\\Games\\Zephra\\bin;100%");
  EXPECT_EQ(value(RegistryRoot::CurrentUser, u"Software\\Zephra", u"Last"), u"C:\\Games\\Zephra");

  ASSERT_EQ(explorer.adds.size(), 1u);
  EXPECT_EQ(explorer.adds[0].definition, "C:\\Games\\Zephra\\game.gdf.dll");
  EXPECT_EQ(explorer.adds[0].scope, 2);
  ASSERT_EQ(explorer.tasks.size(), 2u);
  EXPECT_EQ(explorer.tasks[0].path, "C:\\Games\\Zephra\\game.exe");
  EXPECT_EQ(explorer.tasks[0].arguments, "-window");
  EXPECT_EQ(explorer.tasks[1].kind, 1);
  EXPECT_EQ(explorer.tasks[1].arguments, "");

  const std::string log = Text(files.Bytes(u"C:\\Games\\Zephra\\uninst.log"));
  // Only the presence of each line is checked, not the order. The line end is part of the pattern:
  // without it "K:Software\Zephra" would also be found inside "K:Software\Zephra\Paths".
  for (const char *line :
       {"ZephraGame\r\n", "F:C:\\Games\\Zephra\\a.txt\r\n", "W:C:\\Games\\Zephra\\game.exe\r\n",
        "F:C:\\Users\\me\\Start Menu\\Programs\\Zephra\\Zephra  Manual.lnk\r\n",
        "K:Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ZephraGame\r\n", "K:Software\\Zephra\r\n",
        "C:.sav\r\n", "C:Zephra.Save\\shell\\open\\command\r\n", "C:Zephra.Save\\DefaultIcon\r\n",
        "K:Software\\Zephra\\Paths\r\n", "U:Software\\Zephra:Last\r\n",
        "G:{    1234-  AB-   5- 123-456789ABCDEF}:C:\\Games\\Zephra\\GameuxInstallHelper.dll\r\n",
        "F:C:\\Users\\me\\Desktop\\Zephra.lnk\r\n", "F:C:\\Games\\Zephra\\uninst.log\r\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << " missing from\n" << log;
  EXPECT_EQ(log.find("redist\\once.exe"), std::string::npos) << "a run-once program is in no log";

  EXPECT_EQ(ui.resultsShown, 1);
  ASSERT_EQ(platform.opened.size(), 1u) << "the ticked 'O' action; the unticked 'W' one does not run";
  EXPECT_EQ(platform.opened[0].first, u"C:\\Setup\\readme.txt");
  EXPECT_EQ(platform.opened[0].second, u"C:\\Setup\\");
}

TEST_F(SetupStatesTest, WithoutFileItemsEveryPostCopyStateRunsOnePerTick)
{
  // No F line, so there is nothing to copy, and both redistributables are switched off. What
  // remains is the bare walk through the states.
  files.AddFile(u"C:\\Setup\\setup.dat", "A:Game\r\nL:1\r\nI:N:C:\\Games\\Game\r\nQ:openal:no\r\nQ:directx:no\r\n");
  // With no time budget a tick ends after one step, so the fake wizard sees each state and can
  // record it.
  setup._tickBudgetMs = 0;
  Install();
  EXPECT_EQ(setup._result, 0);
  // 11 is the copy state, which moves straight on when the list is empty, and 100 is the closing
  // state.
  EXPECT_EQ(ui.states, (std::vector<int32_t>{11, 12, 20, 25, 28, 30, 40, 45, 48, 50, 100}));
  EXPECT_EQ(ui.resultsShown, 1);
}

TEST_F(SetupStatesTest, ATickGoesOnCopyingUntilAStepShowsAWindow)
{
  auto disc = std::make_unique<CCdRom>();
  disc->_volumeLabel = u"DISC2";
  disc->_checkFile = u"disc2.id";
  // Prepare reads the script first; its items are then thrown away and replaced by four made here,
  // two from the setup folder and two from a disc.
  ASSERT_TRUE(setup.Prepare());
  setup._fileItems.clear();
  for (const char16_t *name : {u"a", u"b", u"c", u"d"})
  {
    auto item = std::make_unique<CSetupFileItem>();
    item->_source = item->_target = name;
    // All four names exist in the setup folder, and c and d also on the disc with other bytes. The
    // content of the target thus tells where it was copied from.
    files.AddFile(WString(u"C:\\Setup\\") + name, "x");
    if (WString(name) >= u"c")
    {
      // Both items point to the same disc object, which this test owns.
      item->_disc = disc.get();
      files.AddFile(WString(u"D:\\") + name, "on the disc");
    }
    setup._fileItems.push_back(std::move(item));
  }
  ui.discAnswer = SetupIdOk;
  ui.onTick = [&](CSetupObject &s) {
    // After the first tick one of four items is left. The prompt for c ended the tick, although
    // nearly all of the time budget was still unused, and d waits for the next.
    if (ui.ticks == 1)
    {
      EXPECT_EQ(s._fileItems.size(), 1u) << "a and b in the first tick, then c after the disc prompt";
    }
  };
  setup._cdRoot = u"D:\\";
  setup._gameDefinition.clear();
  // Starts past state 0, as Prepare was already called above and the list made here is to be the
  // one that is copied.
  setup._state = 1;
  // A minute is far more than four tiny files need, so the budget cannot be what ends the tick.
  setup._tickBudgetMs = 60000;
  Install();
  EXPECT_EQ(ui.discsAsked, std::vector<WString>{u"DISC2"}) << "the disc is asked for once";
  EXPECT_EQ(Text(files.Bytes(u"C:\\Games\\Zephra\\d")), "on the disc");
  EXPECT_EQ(setup._result, 0);
}

// A failed check in state 0 gives result 3, the result of an error, and the wizard is not opened.
TEST_F(SetupStatesTest, ChecksOfStateZeroEndTheInstallation)
{
  platform.machineWritable = false;
  Install();
  EXPECT_EQ(setup._result, 3);
  ASSERT_FALSE(platform.shown.empty());
  EXPECT_EQ(platform.shown[0].text, u"SETUP_STR_NO_ACCESS: %1");
  EXPECT_EQ(platform.shown[0].style, uint32_t(SetupMbIconError));
  EXPECT_EQ(ui.wizardRuns, 0);
}

TEST_F(SetupStatesTest, TooLittleMemoryAsksAndNoCancels)
{
  // 63 MiB exactly, in bytes. This is too little, but here the user is asked, and No gives result
  // 2, the same as a cancel during the copy.
  platform.physicalMemory = uint64_t(63) << 20;
  platform.answers = {SetupIdNo};
  Install();
  EXPECT_EQ(setup._result, 2);
  ASSERT_FALSE(platform.shown.empty());
  EXPECT_EQ(platform.shown[0].text, u"SETUP_STR_NOT_ENOUGH_SPACE: %1");
  EXPECT_EQ(platform.shown[0].style, uint32_t(SetupMbYesNo | SetupMbIconQuestion));
  EXPECT_EQ(ui.wizardRuns, 0);
}

TEST_F(SetupStatesTest, MemoryIsCountedInWholeMebibytesRoundedUp)
{
  // One byte over 63 MiB counts as 64 and passes without a question. With the test above, this
  // pins the limit to 64 MiB.
  platform.physicalMemory = (uint64_t(63) << 20) + 1;
  Install();
  EXPECT_EQ(setup._result, 0);
  EXPECT_TRUE(platform.shown.empty());
}

TEST_F(SetupStatesTest, CancelDuringACopyStopsTheWorkerAndRollsBack)
{
  BankWriter data;
  data.Add("setup.crc", "");
  data.Add("pictures\\a.bmp", "BM");
  // The bank is offered as a resource of the program, so this run has packed data and makes a work
  // folder for it, which the end of the test looks for.
  platform.resources[{u"", u"SETUP_3RD_PARTY_AND_DATA"}] = data.Bytes();
  files.AddFile(u"C:\\Setup\\setup.dat", "A:Big\r\nL:100\r\nI:N:C:\\Games\\Big\r\nU:D:un.exe:Big:Big\r\n"
                                        "F:small.txt:small.txt\r\nF:big.bin:data\\big.bin\r\n");
  files.AddFile(u"C:\\Setup\\small.txt", "small");
  // Large enough, at 96 MiB, that the worker is still busy when the cancel comes.
  files.AddFile(u"C:\\Setup\\big.bin", std::string(size_t(96) << 20, 'b'));
  // Makes each tick short, so the cancel condition is asked often while the copy runs.
  setup._tickBudgetMs = 0;
  // The user cancels while the big file is being copied.
  bool cancelled = false;
  // The worker changes these fields from its own thread, so they are read under the object's lock.
  // The result is also kept in cancelled, which shows afterwards that the cancel really fell into
  // the big file's copy.
  ui.cancelWhen = [&](CSetupObject &s) {
    std::lock_guard<std::mutex> hold(s._lock);
    return cancelled = s._copying && s._currentTarget.find(u"big.bin") != WString::npos;
  };
  Install();
  ASSERT_TRUE(cancelled);
  EXPECT_EQ(setup._result, 2);
  EXPECT_FALSE(setup.IsCopying());
  EXPECT_LT(setup._bytesDone, int64_t(96) << 20) << "the worker was stopped, not waited for";
  ASSERT_FALSE(platform.shown.empty());
  EXPECT_EQ(platform.shown.back().text, u"SETUP_STR_RESULT_CANCELUSER: %1");
  EXPECT_FALSE(files.FileExists(u"C:\\Games\\Big\\data\\big.bin"));
  EXPECT_FALSE(files.FileExists(u"C:\\Games\\Big\\data\\big.bin.setup~")) << "no part file";
  EXPECT_FALSE(files.FileExists(u"C:\\Games\\Big\\small.txt")) << "rolled back";
  EXPECT_FALSE(files.FolderExists(u"C:\\Games")) << "every folder the run made, newest first";
  EXPECT_FALSE(files.FolderExists(u"C:\\Temp\\Big - Installer")) << "the work folder this run made";
  // The temporary folder itself was not made by this run and must outlive the rollback.
  EXPECT_TRUE(files.FolderExists(u"C:\\Temp"));
}

TEST_F(SetupStatesTest, ASecondRunThatFailsOrIsCancelledLeavesTheFirstInstallationAsItWas)
{
  Install();
  ASSERT_EQ(setup._result, 0);
  // Both snapshots are taken after a good installation. Each failed run below is compared with
  // them whole, so a stray file, a lost value or a changed byte is caught without being named.
  const std::vector<WString> roots{u"C:\\Games", u"C:\\Users"};
  const auto tree = Tree(files, roots);
  const auto registry = Registry(platform);
  // Makes sure the snapshot holds real content, since two empty trees would compare equal as well.
  ASSERT_EQ(tree.at("C:\\Games\\Zephra\\a.txt"), "file a");
  // The second version of every file.
  files.AddFile(u"C:\\Setup\\data\\a.txt", "file a, second version");
  files.AddFile(u"C:\\Setup\\data\\b.txt", "file b, second version");
  files.AddFile(u"C:\\Setup\\GameuxInstallHelper.dll", "helper, second version");
  files.AddFile(u"C:\\Setup\\maps\\one.map", "map one, second version");
  files.AddFile(u"C:\\Setup\\maps\\deep\\two.map", "map two, second version");

  const WString running = u"C:\\Games\\Zephra\\maps\\deep\\two.map";
  // One way to make the second run end badly: arrange prepares the fakes or the new object before
  // the run, and result is what the run must then report.
  struct Way
  {
    const char *name;
    int32_t result;
    std::function<void(CSetupObject &)> arrange;
  };
  // The ways differ in how much there is to undo: a locked file stops the copying, the cancel
  // comes after one file was replaced, and the last failure comes after the registry was written.
  const Way ways[] = {
    {"a file of the installation is held open by the running game", 3,
     [&](CSetupObject &) { files.Lock(running); }},
    {"the user cancels once the first file is replaced", 2,
     [&](CSetupObject &again) {
       again._tickBudgetMs = 0;
       ui.cancelWhen = [&](CSetupObject &) {
         // Waits until the new bytes are in place, so the rollback has an old file to bring back
         // and not just a new one to delete.
         return files.Contents(u"C:\\Games\\Zephra\\a.txt") == "file a, second version";
       };
     }},
    {"a post-copy task fails after the registry was written, some values changed", 3,
     [&](CSetupObject &) {
       // The general failure code of COM, negative as a signed number.
       explorer.addResult = int32_t(0x80004005);
       std::string script = ZephraScript();
       // 11 is the length of "Zephra Game". The new display name makes the run overwrite an
       // existing registry value, whose old data must then return.
       script.replace(script.find("Zephra Game"), 11, "Zephra Game, second version");
       files.AddFile(u"C:\\Setup\\setup.dat", script);
     }},
  };
  for (const Way &way : ways)
  {
    SCOPED_TRACE(way.name);
    // The texts are shared by all setup objects, so they are put back to their initial state
    // before a new run.
    SetupTexts() = SetupTextState();
    CSetupObject again;
    way.arrange(again);
    // The limit turns a state machine that never finishes into a failed check and not a test that
    // hangs.
    for (int32_t steps = 0; again.Advance() && steps < 100000; ++steps)
    {
    }
    EXPECT_EQ(again._result, way.result);
    EXPECT_EQ(Tree(files, roots), tree) << "every file that was there before, with its old bytes, and nothing more";
    EXPECT_EQ(Registry(platform), registry) << "every key and value of the first installation";
    // Undoes the arrangements of all three ways, whichever was in use, so that one way cannot leak
    // into the next.
    files.Unlock(running);
    ui.cancelWhen = nullptr;
    explorer.addResult = 0;
    files.AddFile(u"C:\\Setup\\setup.dat", ZephraScript());
  }
}

TEST_F(SetupStatesTest, ASecondRunReplacesTheFilesAndItsLogStillNamesTheFoldersOfTheFirst)
{
  // These two folders exist before the first run, so no log may claim them; otherwise an uninstall
  // would try to remove folders that are not the product's.
  files.AddFolder(u"C:\\Games");
  files.AddFolder(u"C:\\Users\\me\\Start Menu\\Programs");
  Install();
  ASSERT_EQ(setup._result, 0);
  const std::string first = Text(files.Bytes(u"C:\\Games\\Zephra\\uninst.log"));
  EXPECT_EQ(first.find("D:C:\\Games\r\n"), std::string::npos) << "a folder that was there before\n" << first;
  EXPECT_EQ(first.find("D:C:\\Users\\me\\Start Menu\\Programs\r\n"), std::string::npos) << first;
  for (const char *line : {"D:C:\\Games\\Zephra\r\n", "D:C:\\Games\\Zephra\\maps\\deep\r\n",
                           "D:C:\\Users\\me\\Start Menu\\Programs\\Zephra\r\n"})
    EXPECT_NE(first.find(line), std::string::npos) << line << "a folder the run made\n" << first;

  files.AddFile(u"C:\\Setup\\data\\a.txt", "file a, second version");
  SetupTexts() = SetupTextState();
  CSetupObject again;
  for (int32_t steps = 0; again.Advance() && steps < 100000; ++steps)
  {
  }
  EXPECT_EQ(again._result, 0);
  EXPECT_EQ(Text(files.Bytes(u"C:\\Games\\Zephra\\a.txt")), "file a, second version");
  EXPECT_FALSE(files.FileExists(u"C:\\Games\\Zephra\\a.txt.setup-old~")) << "kept only until the run succeeded";
  EXPECT_TRUE(files.FileExists(u"C:\\Users\\me\\Desktop\\Zephra.lnk")) << "made again by the finish action";
  EXPECT_FALSE(files.FileExists(u"C:\\Users\\me\\Desktop\\Zephra.lnk.setup-old~"))
    << "a shortcut a finish action replaced is not kept either";
  const std::string second = Text(files.Bytes(u"C:\\Games\\Zephra\\uninst.log"));
  // The second run finds these folders already there, yet its log takes the place of the first
  // one. If it named only what it made itself, an uninstall would leave the folders behind.
  for (const char *line : {"D:C:\\Games\\Zephra\r\n", "D:C:\\Games\\Zephra\\maps\\deep\r\n",
                           "D:C:\\Users\\me\\Start Menu\\Programs\\Zephra\r\n"})
    EXPECT_NE(second.find(line), std::string::npos) << line << "the first run's folder\n" << second;
  // The same holds for registry keys: the second run finds them present and must still carry them
  // over.
  for (const char *line : {"K:Software\\Zephra\r\n", "K:Software\\Zephra\\Paths\r\n",
                           "K:Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ZephraGame\r\n"})
    EXPECT_NE(second.find(line), std::string::npos) << line << "a key the first run made\n" << second;
  // What the first run did not own is not claimed by the second either.
  EXPECT_EQ(second.find("D:C:\\Games\r\n"), std::string::npos) << second;
  EXPECT_LT(second.find("D:C:\\Games\\Zephra\r\n"), second.find("F:C:\\Games\\Zephra\\a.txt"))
    << "the folders before the files, so that the uninstall reaches them last";
}

TEST_F(SetupStatesTest, AnUpdateOverARunningGameLeavesNothingOfItAfterTheUninstall)
{
  const std::vector<WString> roots{u"C:\\Games", u"C:\\Users"};
  // The script and program added below lie in C:\Setup, outside the two roots, so they do not
  // disturb the comparison at the end.
  const auto before = Tree(files, roots);
  files.AddFile(u"C:\\Setup\\setup.dat", "L:100\r\nI:N:C:\\Games\\Zephra\r\nR:Software\\Zephra\r\n"
                                        "U:D:uninst.exe:ZephraGame:Zephra Game\r\nA:Zephra\r\nF:data\\a.txt:a.txt\r\n"
                                        "F:game.exe:game.exe\r\nS:Zephra:game.exe\r\nQ:openal:no\r\nQ:directx:no\r\n");
  files.AddFile(u"C:\\Setup\\game.exe", "the game, first version");
  Install();
  ASSERT_EQ(setup._result, 0);

  // The game runs while the second and the third version are installed over it: its
  // program can be renamed aside but not deleted.
  const WString game = u"C:\\Games\\Zephra\\game.exe", kept = game + u".setup-old~", log = u"C:\\Games\\Zephra\\uninst.log";
  // From here the fake lets the program be renamed but not deleted, so each update has to move it
  // aside and leave it.
  files.MarkRunning(game);
  for (const char *version : {"the game, second version", "the game, third version"})
  {
    SCOPED_TRACE(version);
    files.AddFile(u"C:\\Setup\\game.exe", version);
    SetupTexts() = SetupTextState();
    CSetupObject again;
    for (int32_t steps = 0; again.Advance() && steps < 100000; ++steps)
    {
    }
    ASSERT_EQ(again._result, 0);
    EXPECT_EQ(files.Contents(game), version);
    // Holds after both updates: the third run finds this name taken by the program that still runs
    // and must not overwrite it.
    EXPECT_EQ(files.Contents(kept), "the game, first version") << "the running program";
    const std::string text = files.Contents(log);
    const size_t named = text.find("F:" + WideToUtf8(kept) + "\r\n");
    EXPECT_NE(named, std::string::npos) << "the log names the program it could not delete\n" << text;
    EXPECT_GT(named, text.find("D:C:\\Games\\Zephra\r\n")) << "after its folder, so the uninstall reaches it first";
    // The third run moves the second version aside under the next free name, ".setup-old1~". That
    // copy is not running, so it can be deleted at the end of the run.
    EXPECT_FALSE(files.FileExists(kept.substr(0, kept.size() - 1) + u"1~")) << "the third run's own kept file went";
  }

  // The running program is now the renamed file, so it is under that name that it ends. Only then
  // can the uninstall delete it.
  files.EndRunning(kept);
  UninstallAsTheGuideSays(platform, files, log);
  EXPECT_EQ(Tree(files, roots), before) << "nothing of the game, and no folder for it";
}

namespace
{
// A game's install script: its folder and the lines after the first log's 'A' line.
std::string KestrelScript(const std::string &folder, const std::string &items)
{
  // Two scripts made here share the uninstall key KestrelGame, so the second counts as an update
  // of the first even when the folder differs. The items come after the U:D line and so belong to
  // its log.
  return "L:100\r\nI:N:" + folder + "\r\nR:Software\\Kestrel\r\nG:Kestrel\r\nQ:directx:no\r\nQ:openal:no\r\n" +
         "U:D:uninst.exe:KestrelGame:Kestrel\r\nA:Kestrel\r\nF:uninst.exe:uninst.exe\r\n" + items;
}

// A UTF-8 path with letters outside ASCII and a blank, to take such a name through script, log and
// uninstall. The literal is split after the second letter because the c that follows is a hex
// digit.
const char *const KestrelLevel = "levels\\\xC3\x9Cn\xC3\xAF" "code L\xC3\xAB" "vel.map";

// Runs setup.dat as it stands on the fixture's machine; its result.
int32_t RunSetup(std::function<void(CSetupObject &)> arrange = nullptr)
{
  // Needed before each run, as the run before has left its texts in the shared state. A fresh
  // object then starts from state 0, and arrange may still change it.
  SetupTexts() = SetupTextState();
  CSetupObject again;
  if (arrange) arrange(again);
  for (int32_t steps = 0; again.Advance() && steps < 100000; ++steps)
  {
  }
  return again._result;
}
} // namespace

TEST_F(SetupStatesTest, AnUpdateIntoAnotherFolderOrWithFewerFilesLeavesNothingAfterTheUninstall)
{
  const std::string level = KestrelLevel;
  // Covers each kind of trace a version can leave: files, one of them in a subfolder, a shortcut,
  // a file type and a value under the current user.
  const std::string first = "F:game.exe:game.exe\r\nF:" + level + ":" + level + "\r\nS:Kestrel Game:game.exe\r\n" +
                            "Q:filetype:.kst:Kestrel.Save:game.exe:0\r\n" +
                            "Q:registry:Last:string:hkcu:Software\\Kestrel:%(install_path)\r\n";
  struct Update
  {
    const char *name;
    std::string second;
  };
  // The first update moves all of it to a new folder, so the old folder's files are orphans. The
  // second drops the level, the file type and the value, which its own script then no longer
  // names.
  const Update updates[] = {
    {"the same game into another folder", KestrelScript("C:\\Other Place\\Kestrel", first)},
    {"a version without the level, its shortcut renamed",
     KestrelScript("C:\\Games\\Kestrel", "F:game.exe:game.exe\r\nS:Kestrel:game.exe\r\n")},
  };
  files.AddFile(u"C:\\Setup\\uninst.exe", "uninstaller");
  files.AddFile(u"C:\\Setup\\game.exe", "game");
  files.AddFile(u"C:\\Setup\\" + Utf8ToWide(level), "level");
  // Present before the installation, so it is part of the snapshot and must survive the uninstall.
  platform.registryKeys.insert({RegistryRoot::CurrentUser, u"Software"});
  const std::vector<WString> roots{u"C:\\Games", u"C:\\Other Place", u"C:\\Users"};
  const auto tree = Tree(files, roots);
  const auto registry = Registry(platform);
  for (const Update &update : updates)
  {
    SCOPED_TRACE(update.name);
    files.AddFile(u"C:\\Setup\\setup.dat", KestrelScript("C:\\Games\\Kestrel", first));
    ASSERT_EQ(RunSetup(), 0);
    files.AddFile(u"C:\\Setup\\setup.dat", update.second);
    ASSERT_EQ(RunSetup(), 0);
    // One uninstall after two installations. It works from what the second run logged, so that log
    // has to cover the first version's remains too. The loop then starts again from an untouched
    // machine.
    ASSERT_TRUE(UninstallProduct(platform, files, u"KestrelGame"));
    EXPECT_EQ(Tree(files, roots), tree) << "nothing of either version";
    EXPECT_EQ(Registry(platform), registry) << "no key or value of either version";
  }
}

TEST_F(SetupStatesTest, EveryLogNamesTheFoldersItsFilesLieInWhateverMadeThem)
{
  // The install folder is made by a program recorded in no log; the second log's files
  // and shortcut lie in folders the first log's made.
  files.AddFile(u"C:\\Setup\\setup.dat",
                "L:100\r\nI:N:C:\\Games\\Kestrel\r\nG:Kestrel\r\nQ:directx:no\r\nQ:openal:no\r\n"
                "Q:runapp:redist\\once.exe\r\nU:D:uninst.exe:KestrelGame:Kestrel\r\nA:Kestrel\r\n"
                "F:uninst.exe:uninst.exe\r\nF:data\\a.pak:data\\a.pak\r\nS:Kestrel:uninst.exe\r\nU:N\r\n"
                "U:D:tools\\extra.exe:KestrelTools:Kestrel Tools\r\nF:tools\\extra.exe:tools\\extra.exe\r\n"
                "F:data\\b.pak:data\\b.pak\r\nS:Kestrel Tools:tools\\extra.exe\r\n");
  for (const char16_t *name : {u"uninst.exe", u"data\\a.pak", u"data\\b.pak", u"tools\\extra.exe"})
    files.AddFile(u"C:\\Setup\\" + WString(name), "bytes");
  const std::vector<WString> roots{u"C:\\Games", u"C:\\Users"};
  const auto tree = Tree(files, roots);
  ASSERT_EQ(RunSetup(), 0);
  // A log takes the path of its uninstall program with the extension changed, so tools\extra.exe
  // gives tools\extra.log.
  const std::string game = files.Contents(u"C:\\Games\\Kestrel\\uninst.log");
  const std::string tools = files.Contents(u"C:\\Games\\Kestrel\\tools\\extra.log");
  for (const std::string &log : {game, tools})
    for (const char *line : {"D:C:\\Games\\Kestrel\r\n", "D:C:\\Users\\me\\Start Menu\\Programs\\Kestrel\r\n"})
      EXPECT_NE(log.find(line), std::string::npos) << line << " missing from\n" << log;
  // The data folder was made when the first log's a.pak was copied, but b.pak of the second log
  // lies in it as well, so both must know it.
  EXPECT_NE(tools.find("D:C:\\Games\\Kestrel\\data\r\n"), std::string::npos) << tools;
  EXPECT_LT(game.find("D:C:\\Games\\Kestrel\r\n"), game.find("F:")) << "before every file\n" << game;
  // Either log may be removed first.
  for (bool toolsFirst : {true, false})
  {
    SCOPED_TRACE(toolsFirst ? "tools first" : "game first");
    // The first pass uses the installation made above. It removes everything, so the second pass
    // has to install again.
    if (!toolsFirst) ASSERT_EQ(RunSetup(), 0);
    // The product removed first leaves shared folders that still hold the other's files; the one
    // removed second must then take them along, which works only if its log names them too.
    UninstallProduct(platform, files, toolsFirst ? u"KestrelTools" : u"KestrelGame");
    UninstallProduct(platform, files, toolsFirst ? u"KestrelGame" : u"KestrelTools");
    EXPECT_EQ(Tree(files, roots), tree);
  }
}

TEST_F(SetupStatesTest, AnInstallationWhoseFolderWasDeletedInstallsAgain)
{
  files.AddFile(u"C:\\Setup\\setup.dat", KestrelScript("C:\\Games\\Kestrel", "F:game.exe:game.exe\r\n"));
  files.AddFile(u"C:\\Setup\\uninst.exe", "uninstaller");
  files.AddFile(u"C:\\Setup\\game.exe", "game");
  ASSERT_EQ(RunSetup(), 0);
  // The user deletes the game's folder, its log with it; the registry still names it.
  for (const char16_t *name : {u"game.exe", u"uninst.exe", u"uninst.log"}) files.RemoveFile(u"C:\\Games\\Kestrel\\" + WString(name));
  // Another folder for the same product, while the registry still points to the old one, where
  // there is no log left to read.
  files.AddFile(u"C:\\Setup\\setup.dat", KestrelScript("C:\\Other Place\\Kestrel", "F:game.exe:game.exe\r\n"));
  EXPECT_EQ(RunSetup(), 0);
  // Looking up with square brackets adds an empty value when there is none, so a missing value
  // reads as empty here and fails the comparison.
  auto value = [&](const WString &key, const WString &name) {
    return platform.registry[std::make_tuple(RegistryRoot::LocalMachine, key, name)];
  };
  EXPECT_EQ(value(u"Software\\Kestrel", u"MAIN"), u"C:\\Other Place\\Kestrel");
  // The command is quoted because the folder holds a blank; the path without blanks in the first
  // test is stored without quotes.
  EXPECT_EQ(value(u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KestrelGame", u"UninstallString"),
            u"\"C:\\Other Place\\Kestrel\\uninst.exe\"");
  ASSERT_TRUE(UninstallProduct(platform, files, u"KestrelGame"));
  EXPECT_EQ(platform.registryKeys.count(
              {RegistryRoot::LocalMachine, u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KestrelGame"}),
            0u)
    << "the product's own uninstall entry goes with it";
  EXPECT_FALSE(files.FolderExists(u"C:\\Other Place"));
}

TEST_F(SetupStatesTest, ALogThatCannotBeWrittenFailsTheRunAndKeepsTheEarlierLog)
{
  files.AddFile(u"C:\\Setup\\setup.dat", KestrelScript("C:\\Games\\Kestrel", "F:game.exe:game.exe\r\n"));
  files.AddFile(u"C:\\Setup\\uninst.exe", "uninstaller");
  files.AddFile(u"C:\\Setup\\game.exe", "game");
  ASSERT_EQ(RunSetup(), 0);
  const std::vector<WString> roots{u"C:\\Games", u"C:\\Users"};
  const auto tree = Tree(files, roots);
  const auto registry = Registry(platform);
  files.AddFile(u"C:\\Setup\\game.exe", "game, second version");
  // The disk fills up just before the logs are written.
  ui.onTick = [&](CSetupObject &again) {
    // State 50 is where the logs are written. By then files, shortcuts and registry values are in
    // place, so the rollback has the most to undo.
    if (again._state == 50) files.FailWritesAfter(0);
  };
  EXPECT_EQ(RunSetup(), 3);
  // Lifts the write failure again.
  files.FailWritesAfter(-1);
  EXPECT_EQ(Tree(files, roots), tree) << "the first installation, its log with it, as it was";
  EXPECT_EQ(Registry(platform), registry);
}

TEST_F(SetupStatesTest, TheApplicationsRegistryChangesAreLoggedWhereverTheScriptNamesIt)
{
  // The application is named, and its file type declared, before the log.
  files.AddFile(u"C:\\Setup\\setup.dat", "A:Zephra\r\nQ:filetype:.sav:Zephra.Save:game.exe:1\r\nL:1\r\n"
                                        "I:N:C:\\Games\\Zephra\r\nR:Software\\Zephra\r\n"
                                        "U:D:uninst.exe:ZephraGame:Zephra Game\r\nF:data\\a.txt:a.txt\r\n"
                                        "Q:openal:no\r\nQ:directx:no\r\n");
  Install();
  ASSERT_EQ(setup._result, 0);
  const std::string log = Text(files.Bytes(u"C:\\Games\\Zephra\\uninst.log"));
  // A file type declared before the U:D line has no log yet at that point, so its classes must be
  // held back and entered once the log is known.
  for (const char *line : {"K:Software\\Zephra\r\n", "C:.sav\r\n", "C:Zephra.Save\\shell\\open\\command\r\n",
                           "C:Zephra.Save\\DefaultIcon\r\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << " missing from\n" << log;
}

TEST_F(SetupStatesTest, ADamagedFileWhoseNameHoldsABlankIsCaughtAndTheMessageNamesItsSource)
{
  const std::string level = "the first level";
  char crc[16];
  // Eight hex digits and the terminator fit well into the 16 bytes.
  snprintf(crc, sizeof crc, "%08X", unsigned(Crc32::Of(level.data(), level.size())));
  // The checksum belongs to the correct text, while the file differs in its last letter but has
  // the same length, so a comparison of sizes would not notice.
  files.AddFile(u"C:\\Setup\\maps\\First Level.map", "the first levex");
  // The name itself holds a blank, so the checksum is what follows the last blank. Splitting at
  // the first one would give the name "maps\First" and leave the damaged file unchecked.
  files.AddFile(u"C:\\Setup\\setup.crc", std::string("maps\\First Level.map ") + crc + "\r\n");
  Install();
  EXPECT_EQ(setup._result, 3);
  // First the cause with the file's name, then the general message that closes the run.
  EXPECT_EQ(Shown(), (std::vector<WString>{u"SETUP_STR_ERR_FILE_CRC: C:\\Setup\\maps\\First Level.map",
                                           u"SETUP_STR_RESULT_ERROR: %1"}));
  EXPECT_FALSE(files.FileExists(u"C:\\Games\\Zephra\\maps\\First Level.map"));
  EXPECT_FALSE(files.FileExists(u"C:\\Games\\Zephra\\a.txt")) << "rolled back";
}

TEST_F(SetupStatesTest, AWorkFolderThatWasThereBeforeStays)
{
  // The work folder is the temporary folder plus the application's name and " - Installer". It
  // exists here before the run, so the run may unpack into it but must not delete it.
  files.AddFile(u"C:\\Temp\\Zephra - Installer\\mine.txt", "someone else's");
  BankWriter data;
  data.Add("setup.crc", "");
  platform.resources[{u"", u"SETUP_3RD_PARTY_AND_DATA"}] = data.Bytes();
  Install();
  EXPECT_EQ(setup._result, 0);
  EXPECT_TRUE(files.FileExists(u"C:\\Temp\\Zephra - Installer\\mine.txt"));
}

TEST_F(SetupStatesTest, DeletingTheWorkFolderNeverFollowsALink)
{
  files.AddFile(u"C:\\Temp\\W\\a.txt", "a");
  files.AddFile(u"C:\\Temp\\W\\linked\\precious.txt", "kept");
  files.MarkLink(u"C:\\Temp\\W\\linked");
  // False because the tree is not gone: the link is still there. The ordinary file beside it was
  // deleted all the same.
  EXPECT_FALSE(DeleteFolderTree(u"C:\\Temp\\W"));
  EXPECT_FALSE(files.FileExists(u"C:\\Temp\\W\\a.txt"));
  EXPECT_TRUE(files.FileExists(u"C:\\Temp\\W\\linked\\precious.txt"));
}

// DirectX counts as an extra: its failure costs one message but leaves the result at 0, and the
// closing steps run as after a full success.
TEST_F(SetupStatesTest, ADirectXFailureIsShownAndTheInstallationStillSucceeds)
{
  platform.directXLibraries.clear();
  Install();
  EXPECT_EQ(setup._result, 0);
  ASSERT_EQ(platform.shown.size(), 1u);
  EXPECT_EQ(platform.shown[0].text, u"SETUP_STR_RESULT_DIRECTX_ERROR: %1");
  EXPECT_EQ(platform.shown[0].style, uint32_t(SetupMbIconExclamation));
  EXPECT_EQ(ui.resultsShown, 1) << "then the result dialog";
  EXPECT_EQ(platform.opened.size(), 1u) << "and the ticked finish actions";
}

TEST_F(SetupStatesTest, ARestartIsAskedForAndNeverTakenOnNo)
{
  // This answer of the DirectX installer asks for a restart, which the run reports as result -1.
  platform.directXResult = 1;
  platform.answers = {SetupIdNo};
  Install();
  EXPECT_EQ(setup._result, -1);
  EXPECT_EQ(platform.shown.back().text, u"SETUP_STR_RESULT_RESTART: %1");
  EXPECT_EQ(platform.restarts, 0);
  EXPECT_EQ(ui.resultsShown, 0);

  // A second object is put straight into the closing state with the restart result, to try the Yes
  // answer without another installation.
  CSetupObject again;
  again._result = -1;
  platform.answers = {SetupIdYes};
  EXPECT_EQ(again.Step(100), 999);
  EXPECT_EQ(platform.restarts, 1) << "the test platform only counts it";
}

TEST_F(SetupStatesTest, ACopyErrorEndsTheInstallationAndRollsBack)
{
  // The missing source is the second file, so a.txt is already in place when the copy fails and
  // there is something to roll back.
  files.RemoveFile(u"C:\\Setup\\data\\b.txt");
  Install();
  EXPECT_EQ(setup._result, 3);
  EXPECT_EQ(Shown(), (std::vector<WString>{u"SETUP_STR_ERR_FILE_NOT_FOUND: C:\\Setup\\data\\b.txt",
                                           u"SETUP_STR_RESULT_ERROR: %1"}));
  EXPECT_FALSE(files.FileExists(u"C:\\Games\\Zephra\\a.txt"));
  EXPECT_TRUE(platform.links.empty()) << "no post-copy task ran";
}

TEST_F(SetupStatesTest, AFailingGameExplorerRollsTheInstallationBack)
{
  explorer.addResult = int32_t(0x80004005);
  Install();
  EXPECT_EQ(setup._result, 3);
  // Once the definition could not be added, no task is registered for it.
  EXPECT_TRUE(explorer.tasks.empty());
  EXPECT_FALSE(files.FileExists(u"C:\\Games\\Zephra\\a.txt"));
  // The log had been written by then or not; either way a failed run must leave none, or the
  // product would look installed.
  EXPECT_FALSE(files.FileExists(u"C:\\Games\\Zephra\\uninst.log"));
  EXPECT_FALSE(files.FileExists(u"C:\\Users\\me\\Start Menu\\Programs\\Zephra\\Zephra  Manual.lnk"));
  EXPECT_EQ(platform.registryKeys.count({RegistryRoot::LocalMachine, u"Software\\Zephra\\Paths"}), 0u);
  EXPECT_TRUE(firewall.applications.empty()) << "the exception the run added goes again";
  EXPECT_FALSE(files.FileExists(u"C:\\Games\\Zephra\\bin\\b.txt")) << "a file of no log is the run's too";
  EXPECT_FALSE(files.FolderExists(u"C:\\Games\\Zephra")) << "nor any folder the run made";
  EXPECT_EQ(ui.resultsShown, 0);
}

TEST_F(SetupStatesTest, ATargetThatLeavesTheInstallFolderIsAnError)
{
  ASSERT_TRUE(setup.Prepare());
  // Three ways out: one step up, an absolute path, and a path that enters a folder and then climbs
  // two levels, which a check of the first characters alone would let through.
  for (const char16_t *target : {u"..\\outside.txt", u"C:\\Windows\\x.dll", u"a\\..\\..\\x"})
  {
    // The error of the round before would otherwise still stand in the result.
    setup._result = 0;
    setup._fileItems.clear();
    auto item = std::make_unique<CSetupFileItem>();
    item->_source = u"data\\a.txt";
    item->_target = target;
    setup._fileItems.push_back(std::move(item));
    // The copy state is stepped directly, and 100 means that it gave up and went to the closing
    // state.
    EXPECT_EQ(setup.Step(11), 100) << WideToUtf8(target);
    EXPECT_EQ(setup._result, 3);
    ASSERT_FALSE(platform.shown.empty());
    // The message says which name and why.
    EXPECT_EQ(platform.shown.back().text.rfind(u"\"" + WString(target) + u"\" cannot be installed: it would leave the "
                                                u"install folder C:\\Games\\Zephra\\", 0),
              0u)
      << WideToUtf8(platform.shown.back().text);
  }
  // The messages pile up over the rounds: one for each of the three targets and nothing else.
  EXPECT_EQ(platform.shown.size(), 3u);
}

TEST_F(SetupStatesTest, ADiscThatIsNotSuppliedEndsTheInstallation)
{
  auto disc = std::make_unique<CCdRom>();
  disc->_volumeLabel = u"DISC2";
  auto item = std::make_unique<CSetupFileItem>();
  item->_disc = disc.get();
  item->_source = item->_target = u"x";
  setup._fileItems.push_back(std::move(item));
  // No answer was set for the disc prompt, and the fake's default counts as not supplied. The item
  // therefore fails after a single question.
  EXPECT_EQ(setup.Step(11), 100);
  EXPECT_EQ(setup._result, 3);
  EXPECT_EQ(ui.discsAsked, std::vector<WString>{u"DISC2"});
}

// The real file system: a read-only file goes, a link to a folder elsewhere is removed as
// a link and what it points at stays.
TEST(SetupDeleteTreeDiskTest, ALinkedFolderIsNeverFollowed)
{
  const std::string native = TestFolder("setup_delete_tree");
  std::filesystem::create_directories(native + "/work/sub");
  std::filesystem::create_directories(native + "/precious");
  WriteWholeFile(native + "/precious/keep.txt", "keep");
  WriteWholeFile(native + "/work/sub/read-only.txt", "x");
  // Leaves the owner the read right alone. On Windows a file marked read-only cannot be deleted
  // until the mark is cleared.
  std::filesystem::permissions(native + "/work/sub/read-only.txt", std::filesystem::perms::owner_read);
  std::error_code error;
  // Making links can need special rights, so the error is collected and the test is skipped, not
  // failed, where they cannot be made.
  std::filesystem::create_directory_symlink(native + "/precious", native + "/work/linked", error);
  if (!error) std::filesystem::create_symlink(native + "/precious/keep.txt", native + "/work/file-link", error);
  if (error) GTEST_SKIP() << "this file system makes no symbolic links: " << error.message();
  // True, unlike with the fake's link: here the links to the folder and to the file are removed
  // themselves, so the whole tree goes and only their targets remain.
  EXPECT_TRUE(DeleteFolderTree(Utf8ToWide(native + "/work")));
  EXPECT_FALSE(std::filesystem::exists(native + "/work"));
  EXPECT_EQ(ReadFileBytes(native + "/precious/keep.txt"), "keep");
}
