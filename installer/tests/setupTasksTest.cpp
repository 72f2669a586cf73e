// The post-copy tasks one by one, and the finish actions.
#include "installer/setupObject.hpp"

#include "installer/setupUninstall.hpp"
#include "installer/tests/support/setupInstallFixture.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string_view>

namespace
{
// Fixture for calling the steps of the setup object directly, without a whole installation. It
// gives the object a source folder, an install folder and one log, and the tests then look at the
// log's lines and at what the fake platform, file system, firewall and Game Explorer recorded. The
// helpers read that one log, turn its lines into an uninstall and look up registry values.
class SetupTasksTest : public ::testing::Test, public SetupInstallFixture
{
protected:
  SetupTasksTest()
  {
    setup._sourceFolder = u"C:\\Setup\\";
    setup._installFolder = u"C:\\Games\\Zephra\\";
    setup._logFiles.push_back(std::make_unique<CSetupLogFileItem>());
    setup._logFiles[0]->_name = u"game.log";
    setup._logFiles[0]->_logs = {u"game.log"};
    // The shortcut items in the tests point at this list of log names, so their lines land in the
    // same log that Entries() reads.
    setup._applicationLogs = {u"game.log"};
  }

  const SetupStringList &Entries() const { return setup._logFiles[0]->_entries; }
  // The log's entries of the given kinds, in their order.
  SetupStringList EntriesOf(std::u16string_view kinds) const
  {
    SetupStringList found;
    // A log line is a kind letter, a colon and the rest, so the first character is enough to
    // choose by. Passing "KU" takes both kinds and keeps their order in the log.
    for (const WString &entry : Entries())
      if (kinds.find(entry[0]) != std::u16string_view::npos) found.push_back(entry);
    return found;
  }
  // What an uninstall does with the entries of the kind: newest first.
  static void Uninstall(const SetupStringList &entries, char16_t kind)
  {
    // The index is unsigned, so it is tested before it is lowered: with three entries the body
    // sees 2, 1, 0, and with none it never runs. Going backwards removes subkeys before their
    // parents, since the log has the highest level first.
    for (size_t i = entries.size(); i-- > 0;)
      if (entries[i][0] == kind) ExecuteLogLine(kind, entries[i].substr(2));
  }

  WString Value(RegistryRoot root, const WString &key, const WString &name = WString()) const
  {
    // An empty name stands for a key's default value. The text <missing> keeps a value that does
    // not exist apart from one that is empty.
    auto found = platform.registry.find({root, key, name});
    return found == platform.registry.end() ? WString(u"<missing>") : found->second;
  }
};
} // namespace

TEST_F(SetupTasksTest, TheInstallPathPlaceholderExpands)
{
  // The placeholder's name is matched without regard to case and gives the folder without its
  // final backslash, so the text after it supplies the separator. An unknown placeholder vanishes,
  // %% gives one percent sign, a lone % is dropped, and a placeholder that is never closed takes
  // the rest of the text with it.
  const struct
  {
    const char16_t *data, *expected;
  } cases[] = {
    {u"%(install_path)\\bin;100%%", u"C:\\Games\\Zephra\\bin;100%"},
    {u"%(INSTALL_PATH)", u"C:\\Games\\Zephra"},
    {u"%(OTHER)x", u"x"},
    {u"50%x", u"50x"},
    {u"end%", u"end"},
    {u"a%(install_path", u"a"},
    {u"plain", u"plain"},
  };
  for (const auto &c : cases) EXPECT_EQ(setup.ExpandInstallPath(c.data), c.expected) << WideToUtf8(c.data);
  // For a drive root the backslash of the folder and that of the text must not both appear: the
  // result is C:\bin with one backslash.
  setup._installFolder = u"C:\\";
  EXPECT_EQ(setup.ExpandInstallPath(u"%(install_path)\\bin"), u"C:\\bin");
  setup._installFolder = u"C:\\Program Files\\Tolvance";
  EXPECT_EQ(setup.ExpandInstallPath(u"%(install_path)\\bin"), u"C:\\Program Files\\Tolvance\\bin")
    << "a folder without its final backslash keeps its last letter";
}

TEST_F(SetupTasksTest, AFileTypeWritesThreeClassValuesAndLogsTheKeysItMade)
{
  // The four fields are the extension, the class, the program relative to the install folder and
  // the icon's index. The second line has three fields and the third only one, so neither may
  // write anything.
  setup._fileTypes = {u".sav:Zephra.Save:game.exe:1", u".bad:Only.Three:game.exe", u"no colon"};
  setup.WriteRegistryEntries();
  EXPECT_EQ(Value(RegistryRoot::ClassesRoot, u".sav"), u"Zephra.Save");
  // The program's path is quoted because it may hold blanks, and so is %1, which Windows replaces
  // with the path of the opened file.
  EXPECT_EQ(Value(RegistryRoot::ClassesRoot, u"Zephra.Save\\shell\\open\\command"),
            u"\"C:\\Games\\Zephra\\game.exe\" \"%1\"");
  EXPECT_EQ(Value(RegistryRoot::ClassesRoot, u"Zephra.Save\\DefaultIcon"), u"C:\\Games\\Zephra\\game.exe,1");
  EXPECT_EQ(Value(RegistryRoot::ClassesRoot, u".bad"), u"<missing>") << "fewer than four fields is skipped";
  const SetupStringList classes = EntriesOf(u"C");
  EXPECT_EQ(classes, (SetupStringList{u"C:.sav", u"C:Zephra.Save", u"C:Zephra.Save\\shell",
                                      u"C:Zephra.Save\\shell\\open", u"C:Zephra.Save\\shell\\open\\command",
                                      u"C:Zephra.Save\\DefaultIcon"}))
    << "every level of the class, the highest first";
  // The uninstall, newest line first, leaves no key of the class behind.
  Uninstall(classes, u'C');
  // The fake registry began without a key in the classes root, so any key found there now was made
  // by this run and missed by the uninstall.
  for (const auto &[root, key] : platform.registryKeys)
    EXPECT_NE(root, RegistryRoot::ClassesRoot) << WideToUtf8(key) << " stayed";
}

TEST_F(SetupTasksTest, AnExtensionAnotherProgramRegisteredKeepsItsKey)
{
  platform.registryKeys.insert({RegistryRoot::ClassesRoot, u".sav"});
  // The key has a value but no default value, so the extension is not yet tied to a class. It
  // still belongs to the other program, because the key was there first.
  platform.registry[{RegistryRoot::ClassesRoot, u".sav", u"Content Type"}] = u"application/x-save";
  setup._fileTypes = {u".sav:Zephra.Save:game.exe:1"};
  setup.WriteRegistryEntries();
  const SetupStringList classes = EntriesOf(u"C");
  EXPECT_EQ(classes.front(), u"C:Zephra.Save") << "no line for the extension's key, which was there before";
  Uninstall(classes, u'C');
  // Had the extension's key been logged, the uninstall would have deleted it together with this
  // value.
  EXPECT_EQ(Value(RegistryRoot::ClassesRoot, u".sav", u"Content Type"), u"application/x-save");
  EXPECT_EQ(platform.registryKeys.count({RegistryRoot::ClassesRoot, u"Zephra.Save"}), 0u);
}

TEST_F(SetupTasksTest, TheUninstallCommandIsQuotedWhenItsPathHoldsABlank)
{
  setup._installFolder = u"C:\\Program Files\\Zephra\\";
  // The first log's program is a bare name that is joined to the install folder. The second log
  // gives a full path, which is used as it stands and, having no blank, gets no quotes.
  setup._logFiles[0]->_inInstallFolder = true;
  setup._logFiles[0]->_program = u"uninst.exe";
  setup._logFiles[0]->_productId = u"Zephra";
  setup._logFiles.push_back(std::make_unique<CSetupLogFileItem>());
  setup._logFiles[1]->_program = u"C:\\Tools\\remove.exe";
  setup._logFiles[1]->_productId = u"Other";
  setup.WriteRegistryEntries();
  const WString key = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
  EXPECT_EQ(Value(RegistryRoot::LocalMachine, key + u"Zephra", u"UninstallString"),
            u"\"C:\\Program Files\\Zephra\\uninst.exe\"");
  EXPECT_EQ(Value(RegistryRoot::LocalMachine, key + u"Other", u"UninstallString"), u"C:\\Tools\\remove.exe");
  // The install folder is stored without its final backslash.
  EXPECT_EQ(Value(RegistryRoot::LocalMachine, u"Software\\Tolvance", u"MAIN"), u"C:\\Program Files\\Zephra");
}

TEST_F(SetupTasksTest, AKeyThatCannotBeCreatedIsSkippedWithoutAnEntry)
{
  // The fake refuses to create this key. The step must carry on without a message box and without
  // a log line, since an uninstall would otherwise be told to delete a key this run never made.
  platform.failingKeys.insert(u"Software\\Tolvance");
  setup.WriteRegistryEntries();
  for (const WString &entry : Entries()) EXPECT_NE(entry, u"K:Software\\Tolvance");
  EXPECT_TRUE(platform.shown.empty());
}

namespace
{
// The registry of a machine before the installation: the system's keys, and a key another
// program made, with its own value in both roots.
void MachineWithASharedKey(FakePlatform &platform)
{
  // Each parent level is listed by itself, because a level that is absent here would count as made
  // by the run and would appear in the log.
  for (const char16_t *key : {u"Software", u"Software\\Microsoft", u"Software\\Microsoft\\Windows",
                              u"Software\\Microsoft\\Windows\\CurrentVersion",
                              u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"})
    platform.registryKeys.insert({RegistryRoot::LocalMachine, key});
  platform.registryKeys.insert({RegistryRoot::CurrentUser, u"Software"});
  // The same key name exists in both roots, so a mix-up of machine and user shows in the checks.
  for (RegistryRoot root : {RegistryRoot::LocalMachine, RegistryRoot::CurrentUser})
  {
    platform.registryKeys.insert({root, u"Software\\Kestrel Shared"});
    platform.registry[{root, u"Software\\Kestrel Shared", u"OtherGame"}] = u"C:\\Other";
    platform.registry[{root, u"Software\\Kestrel Shared", u"Language"}] = u"English";
  }
}

void AddRegistryLine(CSetupObject &setup, const WString &line)
{
  RegistryRecord record;
  // The parts of a line are value name, type, root, key and data, divided by colons. A failed
  // ASSERT leaves only this helper, not the test that called it, so the record is not added but
  // the test goes on.
  ASSERT_TRUE(record.Parse(line)) << WideToUtf8(line);
  setup._registryLines.push_back(record);
}

// The registry as text: every key, and every value with its data.
std::map<std::string, std::string> RegistryText(const FakePlatform &platform)
{
  // Two of these maps can be compared as a whole, and a failure prints readable text. A default
  // value ends in a colon after its key, as in "root:key:", so it cannot fall on the entry of the
  // key itself, "root:key".
  std::map<std::string, std::string> text;
  for (const auto &[root, key] : platform.registryKeys) text[std::to_string(int(root)) + ":" + WideToUtf8(key)] = "<key>";
  for (const auto &[where, data] : platform.registry)
    text[std::to_string(int(std::get<0>(where))) + ":" + WideToUtf8(std::get<1>(where)) + ":" +
         WideToUtf8(std::get<2>(where))] = WideToUtf8(data);
  // Values that are not plain strings carry their type number and raw bytes, so a value that comes
  // back with the right bytes but another type still differs.
  for (const auto &[where, data] : platform.otherValues)
    text[std::to_string(int(std::get<0>(where))) + ":" + WideToUtf8(std::get<1>(where)) + ":" +
         WideToUtf8(std::get<2>(where))] = "type " + std::to_string(data.type) + ": " + data.bytes;
  return text;
}
} // namespace

TEST_F(SetupTasksTest, ARegistryKeyIsLoggedOnlyWithTheLevelsThisRunMade)
{
  MachineWithASharedKey(platform);
  // The product id names the subkey under Uninstall, which is why the expected list begins with
  // that key. Its parents existed and get no line.
  setup._logFiles[0]->_productId = u"Zephra";
  setup._productKey = u"Software\\Kestrel Games\\Zephra";
  AddRegistryLine(setup, u"Path:string:hklm:Software\\Kestrel Shared:%(install_path)");
  AddRegistryLine(setup, u"Maps:string:hklm:Software\\Kestrel Games\\Zephra\\Paths\\Maps:%(install_path)\\maps");
  // In the user root a line names a key and a value. An empty name after the last colon stands for
  // a level the run made, while Recent appears only through the line of its value Last.
  AddRegistryLine(setup, u"Last:string:hkcu:Software\\Kestrel Games\\Zephra\\Recent:%(install_path)");
  AddRegistryLine(setup, u"Zephra:string:hkcu:Software\\Kestrel Shared:%(install_path)");
  setup.WriteRegistryEntries();
  // K lines belong to the machine root and U lines to the user root. Kestrel Games appears once
  // for each root although several writes pass through it, because only the write that finds it
  // absent makes it.
  const SetupStringList keys = EntriesOf(u"KU");
  EXPECT_EQ(keys, (SetupStringList{u"K:Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zephra",
                                   u"K:Software\\Kestrel Games", u"K:Software\\Kestrel Games\\Zephra",
                                   u"K:Software\\Kestrel Games\\Zephra\\Paths",
                                   u"K:Software\\Kestrel Games\\Zephra\\Paths\\Maps", u"U:Software\\Kestrel Games:",
                                   u"U:Software\\Kestrel Games\\Zephra:",
                                   u"U:Software\\Kestrel Games\\Zephra\\Recent:Last", u"U:Software\\Kestrel Shared:Zephra"}))
    << "every level the run made, the highest first; never a key that was there before";
  EXPECT_EQ(Value(RegistryRoot::LocalMachine, u"Software\\Kestrel Shared", u"Path"), u"C:\\Games\\Zephra");

  // The uninstall carries out the machine's lines newest first: the keys the run made go,
  // the other program's key stays with its values.
  Uninstall(keys, u'K');
  // The K lines run as Maps, Paths, Zephra and then Kestrel Games, so each key is empty of subkeys
  // when its turn comes. Only the machine root is checked, as the U lines were not carried out.
  EXPECT_EQ(platform.registryKeys.count({RegistryRoot::LocalMachine, u"Software\\Kestrel Games"}), 0u);
  EXPECT_EQ(Value(RegistryRoot::LocalMachine, u"Software\\Kestrel Shared", u"OtherGame"), u"C:\\Other");
  EXPECT_EQ(Value(RegistryRoot::LocalMachine, u"Software\\Kestrel Shared", u"Language"), u"English");
}

TEST_F(SetupTasksTest, ARollbackLeavesTheRegistryAsItWas)
{
  MachineWithASharedKey(platform);
  // One value of the shared key is overwritten, the others are new to it.
  platform.registry[{RegistryRoot::LocalMachine, u"Software\\Kestrel Shared", u"Path"}] = u"C:\\Old";
  // The game's earlier installation made these (its log names them), so this run writes
  // over them; values that are no plain string get their type and bytes back.
  setup._earlierLogsRead = true;
  // The earlier log is what allows overwriting here. The K line covers the shared machine key, so
  // its value Path may be replaced, and each U line covers one value of the user key. Without such
  // lines existing values are left alone, as a later test shows.
  setup._logFiles[0]->_earlier = {u"K:Software\\Kestrel Shared", u"U:Software\\Kestrel Shared:Home",
                                  u"U:Software\\Kestrel Shared:Count"};
  // The length is passed because the data holds zero bytes; a string made from the literal alone
  // would end after the percent sign.
  platform.otherValues[{RegistryRoot::CurrentUser, u"Software\\Kestrel Shared", u"Home"}] = {2, std::string("%\0U\0\0\0", 6)};
  platform.otherValues[{RegistryRoot::CurrentUser, u"Software\\Kestrel Shared", u"Count"}] = {4, std::string("\7\0\0\0", 4)};
  // The snapshot has to follow all the preparation and come before the first write, since it is
  // the state the undo must bring back.
  const auto before = RegistryText(platform);
  setup._logFiles[0]->_productId = u"Zephra";
  setup._productKey = u"Software\\Kestrel Games\\Zephra";
  AddRegistryLine(setup, u"Path:string:hklm:Software\\Kestrel Shared:%(install_path)");
  AddRegistryLine(setup, u"Zephra:string:hklm:Software\\Kestrel Shared:%(install_path)");
  AddRegistryLine(setup, u"Zephra:string:hkcu:Software\\Kestrel Shared:%(install_path)");
  AddRegistryLine(setup, u"Last:string:hkcu:Software\\Kestrel Games\\Zephra:%(install_path)");
  AddRegistryLine(setup, u"Home:string:hkcu:Software\\Kestrel Shared:%(install_path)");
  AddRegistryLine(setup, u"Count:string:hkcu:Software\\Kestrel Shared:1");
  // Written twice in the run, into keys the run made: the second write must not take the
  // first one's data for what was there before.
  AddRegistryLine(setup, u"Last:string:hkcu:Software\\Kestrel Games\\Zephra:again");
  AddRegistryLine(setup, u"Maps:string:hklm:Software\\Kestrel Games\\Zephra\\Maps:one");
  AddRegistryLine(setup, u"Maps:string:hklm:Software\\Kestrel Games\\Zephra\\Maps:two");
  // Both extensions share one class, so its icon is written twice, first with index 1 and then
  // with 2. The 1 must not be kept as the value to put back, for the class did not exist before
  // the run.
  setup._fileTypes = {u".sav:Zephra.Save:game.exe:1", u".sv2:Zephra.Save:game.exe:2"};
  setup.WriteRegistryEntries();
  ASSERT_EQ(Value(RegistryRoot::LocalMachine, u"Software\\Kestrel Shared", u"Zephra"), u"C:\\Games\\Zephra");
  ASSERT_EQ(Value(RegistryRoot::ClassesRoot, u"Zephra.Save\\DefaultIcon"), u"C:\\Games\\Zephra\\game.exe,2");
  ASSERT_EQ(Value(RegistryRoot::LocalMachine, u"Software\\Kestrel Shared", u"Path"), u"C:\\Games\\Zephra");
  ASSERT_EQ(Value(RegistryRoot::CurrentUser, u"Software\\Kestrel Shared", u"Home"), u"C:\\Games\\Zephra");
  // These checks prove that the run changed something. Without them a run that wrote nothing would
  // pass the comparison at the end.
  ASSERT_NE(RegistryText(platform), before);
  setup.Rollback();
  // The undo takes two calls, and the comparison waits for the second. Removing what the run made
  // is not enough, because overwritten values such as Home and Count also need their old data.
  setup.RestoreRegistryValues();
  EXPECT_EQ(RegistryText(platform), before) << "every key and value as before: new values gone, old ones back";
}

TEST_F(SetupTasksTest, AnotherProgramsValuesAndAssociationsAreNeverWrittenOver)
{
  MachineWithASharedKey(platform);
  // Another program's association of the extension, and a class of its own.
  platform.registryKeys.insert({RegistryRoot::ClassesRoot, u".sav"});
  // The default value of an extension's key names its class, so this is what ties .sav to the
  // other program.
  platform.registry[{RegistryRoot::ClassesRoot, u".sav", u""}] = u"Other.Save";
  platform.registryKeys.insert({RegistryRoot::ClassesRoot, u"Other.Save"});
  platform.registryKeys.insert({RegistryRoot::ClassesRoot, u"Other.Save\\DefaultIcon"});
  platform.registry[{RegistryRoot::ClassesRoot, u"Other.Save\\DefaultIcon", u""}] = u"C:\\Other\\other.exe,0";
  const auto before = RegistryText(platform);
  setup._logFiles[0]->_productId = u"Zephra";
  setup._productKey = u"Software\\Kestrel Games\\Zephra";
  // No earlier log names these two values, so they count as another program's and their data must
  // stay, in the user root and the machine root alike.
  AddRegistryLine(setup, u"Language:string:hkcu:Software\\Kestrel Shared:German");
  AddRegistryLine(setup, u"OtherGame:string:hklm:Software\\Kestrel Shared:%(install_path)");
  // The first extension is already taken and must not be moved to the new class. The second is
  // free and may point at Other.Save, but the icon that class already has must stay.
  setup._fileTypes = {u".sav:Zephra.Save:game.exe:1", u".sv2:Other.Save:game.exe:2"};
  setup.WriteRegistryEntries();
  EXPECT_EQ(Value(RegistryRoot::CurrentUser, u"Software\\Kestrel Shared", u"Language"), u"English");
  EXPECT_EQ(Value(RegistryRoot::LocalMachine, u"Software\\Kestrel Shared", u"OtherGame"), u"C:\\Other");
  EXPECT_EQ(Value(RegistryRoot::ClassesRoot, u".sav"), u"Other.Save") << "the other program's files still open";
  EXPECT_EQ(Value(RegistryRoot::ClassesRoot, u"Other.Save\\DefaultIcon"), u"C:\\Other\\other.exe,0");
  EXPECT_EQ(Value(RegistryRoot::ClassesRoot, u".sv2"), u"Other.Save") << "a new extension may name any class";
  EXPECT_TRUE(EntriesOf(u"U").empty()) << "a value that was there before is never named for removal";
  // The uninstall, newest line first, leaves the machine as it was.
  Uninstall(Entries(), u'C');
  // The C and K lines are run one kind after the other. Their keys lie in different roots, so the
  // order of subkey before parent still holds within each.
  Uninstall(Entries(), u'K');
  EXPECT_EQ(RegistryText(platform), before);
}

TEST_F(SetupTasksTest, AFolderPathRecordsOnlyTheLevelsItMade)
{
  files.AddFolder(u"C:\\Program Files");
  // Only the folders of the path are made; the last part, a.pak, is a file's name. Program Files
  // exists, so the log gets Zephra and data, the upper one first.
  ASSERT_TRUE(setup.CreateFolderPath(u"game.log", u"C:\\Program Files\\Zephra\\data\\a.pak", true));
  EXPECT_EQ(Entries(), (SetupStringList{u"D:C:\\Program Files\\Zephra", u"D:C:\\Program Files\\Zephra\\data"}))
    << "a folder that was there before is never named for removal";
  EXPECT_TRUE(files.FolderExists(u"C:\\Program Files\\Zephra\\data"));
  EXPECT_FALSE(files.FolderExists(u"C:\\Program Files\\Zephra\\data\\a.pak"));
  files.AddFile(u"C:\\Blocked", "a file");
  // A file stands where a folder is needed, so the path cannot be made and the caller is told so
  // by false.
  EXPECT_FALSE(setup.CreateFolderPath(u"game.log", u"C:\\Blocked\\sub\\x", true));
}

TEST_F(SetupTasksTest, AShortcutNameBecomesOneFileName)
{
  // Each name holds a character that would divide a path or is not allowed in a Windows file name.
  // The last one tries to climb out of the program group.
  for (const char16_t *name : {u"Zephra: Manual", u"Zephra\\Editor", u"Tools/Map", u"..\\..\\Startup\\evil"})
  {
    auto item = std::make_unique<CSetupFileItem>(&setup._applicationLogs);
    // For a shortcut the source is the name the user sees and the target is the program relative
    // to the install folder.
    item->_source = name;
    item->_target = u"bin\\game.exe";
    item->_arguments = u"-x";
    setup._startMenuShortcuts.push_back(std::move(item));
  }
  setup.CreateStartMenuShortcuts();
  ASSERT_EQ(platform.links.size(), 4u);
  const WString group = u"C:\\Users\\me\\Start Menu\\Programs\\Tolvance\\";
  // The colon becomes a blank and the blank after it stays, hence two blanks in the file's name.
  // The description keeps the name as it was given.
  EXPECT_EQ(platform.links[0].link, group + u"Zephra  Manual.lnk");
  EXPECT_EQ(platform.links[0].description, u"Zephra: Manual");
  EXPECT_EQ(platform.links[0].target, u"C:\\Games\\Zephra\\bin\\game.exe");
  EXPECT_EQ(platform.links[0].arguments, u"-x");
  EXPECT_EQ(platform.links[1].link, group + u"Zephra Editor.lnk");
  EXPECT_EQ(platform.links[2].link, group + u"Tools Map.lnk");
  // With the backslashes turned into blanks the dots are ordinary characters of one long name, so
  // nothing is left that could lead to a parent folder.
  EXPECT_EQ(platform.links[3].link, group + u".. .. Startup evil.lnk") << "a name cannot leave the program group";
  // The link gets an F line like an installed file, so that an uninstall can remove it.
  EXPECT_NE(std::find(Entries().begin(), Entries().end(), u"F:" + group + u"Zephra  Manual.lnk"), Entries().end());
}

TEST_F(SetupTasksTest, AllUsersShortcutsGoToTheCommonFolders)
{
  setup._allUsers = true;
  // The fake needs paths for the common folders, as the choice for all users takes these in place
  // of the current user's own.
  platform.specialFolders[SpecialFolder::CommonPrograms] = u"C:\\All\\Programs";
  platform.specialFolders[SpecialFolder::CommonDesktop] = u"C:\\All\\Desktop";
  for (auto *list : {&setup._startMenuShortcuts, &setup._desktopShortcuts})
  {
    auto item = std::make_unique<CSetupFileItem>(&setup._applicationLogs);
    item->_source = u"Zephra";
    item->_target = u"game.exe";
    list->push_back(std::move(item));
  }
  setup.CreateStartMenuShortcuts();
  setup.CreateDesktopShortcuts();
  ASSERT_EQ(platform.links.size(), 2u);
  // The start menu link sits in the program group's folder, while the desktop link goes straight
  // onto the desktop.
  EXPECT_EQ(platform.links[0].link, u"C:\\All\\Programs\\Tolvance\\Zephra.lnk");
  EXPECT_EQ(platform.links[1].link, u"C:\\All\\Desktop\\Zephra.lnk");
}

TEST_F(SetupTasksTest, AProgramGroupOutsideTheStartMenuIsAnError)
{
  auto item = std::make_unique<CSetupFileItem>(&setup._applicationLogs);
  item->_source = u"Zephra";
  item->_target = u"game.exe";
  setup._startMenuShortcuts.push_back(std::move(item));
  // The three groups leave the start menu in different ways: by climbing, by a drive and by a
  // network share. Each must end in an error with no link made.
  for (const char16_t *group : {u"..\\Startup", u"C:\\Windows", u"\\\\server\\share"})
  {
    // The result is cleared for every group, or the 3 left by the first would let the others pass.
    setup._result = 0;
    setup._programGroup = group;
    setup.CreateStartMenuShortcuts();
    EXPECT_EQ(setup._result, 3) << WideToUtf8(group);
  }
  EXPECT_TRUE(platform.links.empty());
}

TEST_F(SetupTasksTest, DirectXAnswersGiveTheirResults)
{
  // The path holds the application's name, so the name has to be set before the step runs.
  const WString extracted = u"C:\\Temp\\Zephra - Installer\\DirectX\\dsetup.dll";
  // An answer of 0 leaves the result alone, 1 gives -1, and a negative answer gives -2. A library
  // that cannot be loaded or lacks its function also gives -2. In the fourth case the result is 3
  // already and the answer 3 leaves it so.
  const struct
  {
    bool loads, entry;
    int32_t answer, before, expected;
  } cases[] = {{true, true, 0, 0, 0},    {true, true, 1, 0, -1},  {true, true, -5, 0, -2},
               {true, true, 3, 3, 3},    {true, false, 0, 0, -2}, {false, true, 0, 0, -2}};
  SetupTexts().applicationName = u"Zephra";
  for (const auto &c : cases)
  {
    // The fake keeps its state between cases, so the libraries and the recorded calls are emptied
    // each time. A case that does not load leaves the set empty, so no path the step tries can
    // succeed.
    platform.directXLibraries.clear();
    if (c.loads) platform.directXLibraries.insert(extracted);
    platform.directXEntry = c.entry;
    platform.directXResult = c.answer;
    platform.directXCalls.clear();
    setup._result = c.before;
    setup.InstallDirectX();
    EXPECT_EQ(setup._result, c.expected) << c.answer;
    if (c.loads)
    {
      // The fake records one call whenever the library loads, also in the case where its function
      // is missing.
      ASSERT_EQ(platform.directXCalls.size(), 1u);
      EXPECT_EQ(platform.directXCalls[0].library, extracted) << "the extracted bank's library first";
      EXPECT_EQ(platform.directXCalls[0].root, "C:\\Setup\\DirectX") << "the source folder's DirectX folder all the same";
    }
  }
}

TEST_F(SetupTasksTest, OpenAlCodesGiveTheirMessages)
{
  files.AddFile(u"C:\\Setup\\OpenALwEAX.exe", "openal");
  const WString program = u"C:\\Setup\\OpenALwEAX.exe";
  // Code 7 stands for the codes without a text of their own, whose number is shown instead. A
  // program that is present but cannot be started gives the general error, while a missing one
  // gives the message about its path.
  const struct
  {
    uint32_t code;
    bool present, fails;
    const char16_t *message;
  } cases[] = {{0, true, false, nullptr},
               {1, true, false, u"SETUP_STR_OPEN_AL_REBOOT: %1"},
               {2, true, false, u"SETUP_STR_OPEN_AL_ACCESS_DENIED: %1"},
               {7, true, false, u"Unable to install OpenAL.\nReturned value was: 7"},
               {0xFFFFFFFF, true, false, u"SETUP_STR_OPEN_AL_ERROR: %1"},
               {0, true, true, u"SETUP_STR_OPEN_AL_ERROR: %1"},
               {0, false, false, u"SETUP_STR_OPEN_AL_ERROR_PATH: %1"}};
  for (const auto &c : cases)
  {
    // The file is not put back afterwards, so the case without it has to remain the last in the
    // table.
    if (!c.present) files.RemoveFile(program);
    platform.exitCodes[program] = c.code;
    platform.processesFail = c.fails;
    platform.shown.clear();
    platform.processes.clear();
    setup._result = 0;
    setup.InstallOpenAL();
    // A start is attempted in every case, even when the program is missing; the message is chosen
    // from how that attempt ended.
    ASSERT_EQ(platform.processes.size(), 1u);
    EXPECT_EQ(platform.processes[0].commandLine, u"\"" + program + u"\" /s /r") << "the path is quoted";
    EXPECT_TRUE(platform.processes[0].wait);
    EXPECT_EQ(setup._result, 0) << "OpenAL never changes the result";
    if (!c.message)
      EXPECT_TRUE(platform.shown.empty());
    else
    {
      ASSERT_EQ(platform.shown.size(), 1u) << c.code;
      EXPECT_EQ(platform.shown[0].text, c.message);
      EXPECT_EQ(platform.shown[0].style, uint32_t(SetupMbIconExclamation));
    }
  }
}

TEST_F(SetupTasksTest, GameExplorerTasksAndScope)
{
  files.AddFile(u"C:\\Games\\Zephra\\GameuxInstallHelper.dll", "helper");
  setup._gameDefinition = u"game.gdf.dll";
  setup._allUsers = true;
  // The entries are name, program and optional arguments. The second has no colon and makes no
  // task, and Safe has no arguments, so its arguments come out empty.
  setup._gePlayTasks = {u"Play:game.exe:-window", u"no colon", u"Safe:game.exe"};
  setup._geSupportTasks = {u"Site:help.url"};
  setup.RegisterGameExplorer();
  EXPECT_EQ(setup._result, 0);
  ASSERT_EQ(explorer.adds.size(), 1u);
  EXPECT_EQ(explorer.adds[0].folder, "C:\\Games\\Zephra\\");
  // The scope 3 follows from the installation for all users, and the tasks are registered with the
  // same scope.
  EXPECT_EQ(explorer.adds[0].scope, 3);
  ASSERT_EQ(explorer.tasks.size(), 3u);
  EXPECT_EQ(explorer.tasks[0].name, "Play");
  EXPECT_EQ(explorer.tasks[0].index, 0);
  EXPECT_EQ(explorer.tasks[1].name, "Safe");
  EXPECT_EQ(explorer.tasks[1].index, 2) << "a value without ':' keeps its position";
  EXPECT_EQ(explorer.tasks[1].arguments, "");
  EXPECT_EQ(explorer.tasks[2].kind, 1);
  EXPECT_EQ(explorer.tasks[2].scope, 3);
  EXPECT_EQ(explorer.tasks[2].game, explorer.guid);
  // The parts of the GUID are padded with blanks, not zeros, to widths of 8, 4, 4, 4 and 12, so
  // 0x1234 is written as four blanks and 1234. The helper's path follows, as it is the library
  // that did the registering.
  EXPECT_EQ(Entries(), SetupStringList{u"G:{    1234-  AB-   5- 123-456789ABCDEF}:C:\\Games\\Zephra\\GameuxInstallHelper.dll"});

  SetupGuid read;
  ASSERT_TRUE(ParseSetupGuid(u"{    1234-  AB-   5- 123-456789ABCDEF}", read)) << "a rollback reads the padded form";
  EXPECT_EQ(read, explorer.guid);
}

TEST_F(SetupTasksTest, AMissingGameExplorerHelperIsAnError)
{
  setup._gameDefinition = u"game.gdf.dll";
  // The helper file has not been added yet, so this first attempt ends before any library is
  // loaded. The next two get further, one failing at the functions and one at the registration.
  setup.RegisterGameExplorer();
  EXPECT_EQ(setup._result, 3);
  files.AddFile(u"C:\\Games\\Zephra\\GameuxInstallHelper.dll", "helper");
  explorer.helperComplete = false;
  // Cleared before each attempt, so that the 3 which follows comes from that attempt and not from
  // the one before.
  setup._result = 0;
  setup.RegisterGameExplorer();
  EXPECT_EQ(setup._result, 3) << "a function missing";
  explorer.helperComplete = true;
  // As a signed number this code is negative, which marks a failure. The message shows it again as
  // eight hexadecimal digits.
  explorer.addResult = int32_t(0x80004005u);
  setup._result = 0;
  setup.RegisterGameExplorer();
  EXPECT_EQ(setup._result, 3) << "the registration refused";
  // None of the three attempts registered the game, so no G line may ask an uninstall to remove
  // it.
  EXPECT_TRUE(Entries().empty());
  // Each failure tells its cause before the result says that the installation failed.
  const WString why = u"The game cannot be added to the Game Explorer: ";
  const WString library = u"C:\\Games\\Zephra\\GameuxInstallHelper.dll";
  ASSERT_EQ(platform.shown.size(), 3u);
  EXPECT_EQ(platform.shown[0].text, why + u"its helper library " + library + u" is missing.");
  EXPECT_EQ(platform.shown[1].text,
            why + u"the helper library " + library + u" cannot be loaded, or it lacks AddToGameExplorerA or CreateTaskA.");
  EXPECT_EQ(platform.shown[2].text, why + u"the helper library refused the game definition C:\\Games\\Zephra\\game.gdf.dll "
                                          u"with the error 0x80004005.");
  for (const auto &box : platform.shown) EXPECT_EQ(box.style, uint32_t(SetupMbIconError));
}

TEST_F(SetupTasksTest, ARunOnceProgramRunsInTheInstallFolderAndIsDeleted)
{
  files.AddFile(u"C:\\Games\\Zephra\\redist\\once.exe", "program");
  setup._runApps = {u"redist\\once.exe", u"missing.exe"};
  setup.RunInstallPrograms();
  // The program that does not exist is tried as well and does not stop the step.
  ASSERT_EQ(platform.processes.size(), 2u);
  EXPECT_EQ(platform.processes[0].program, u"C:\\Games\\Zephra\\redist\\once.exe");
  EXPECT_EQ(platform.processes[0].commandLine, u"");
  // The program runs in the install folder itself, not in the subfolder redist where it lies.
  EXPECT_EQ(platform.processes[0].folder, u"C:\\Games\\Zephra\\");
  EXPECT_TRUE(platform.processes[0].wait);
  EXPECT_FALSE(files.FileExists(u"C:\\Games\\Zephra\\redist\\once.exe"));
  // The window is hidden once before the programs and shown once after them, not anew for each, so
  // two programs give two changes and not four.
  EXPECT_EQ(ui.windowShown, (std::vector<bool>{false, true}));
}

TEST_F(SetupTasksTest, FirewallProgramsAreRegisteredAndLogged)
{
  setup._firewallApps = {u"Zephra:game.exe", u"no colon", u"Server:bin\\server.exe"};
  // The fake firewall answers the call Add with this error, so both well-formed entries fail and
  // leave no line. The second run, with the failure cleared, shows that the same entries do
  // register.
  firewall.failures["Add"] = int32_t(0x80070005);
  setup.RegisterFirewallApps();
  EXPECT_TRUE(Entries().empty()) << "a failed registration is not logged";
  firewall.failures.clear();
  setup.RegisterFirewallApps();
  // The W lines hold the full path of the program, not its name in the firewall. The entry without
  // a colon is skipped.
  EXPECT_EQ(Entries(), (SetupStringList{u"W:C:\\Games\\Zephra\\game.exe", u"W:C:\\Games\\Zephra\\bin\\server.exe"}));
  ASSERT_EQ(firewall.applications.size(), 2u);
  EXPECT_EQ(firewall.applications[1].name, u"Server");
}

TEST_F(SetupTasksTest, FinishActionLinesAreReadByPosition)
{
  // The kind, the tick and the base are read at positions 0, 2 and 4, and the path starts at 6. It
  // runs up to the bar, and what follows the bar is the label.
  SetupFinishAction a = SetupFinishAction::Parse(u"W:+:D:redist\\setup.exe|Install");
  EXPECT_EQ(a.kind, u'W');
  EXPECT_TRUE(a.ticked);
  EXPECT_EQ(a.base, u'D');
  EXPECT_EQ(a.path, u"redist\\setup.exe");
  EXPECT_EQ(a.label, u"Install");
  EXPECT_TRUE(a.shown);
  SetupFinishAction b = SetupFinishAction::Parse(u"O:-:S:readme.txt");
  EXPECT_FALSE(b.ticked);
  EXPECT_EQ(b.path, u"readme.txt");
  EXPECT_FALSE(b.shown) << "without '|' there is no box";
  EXPECT_FALSE(SetupFinishAction::Parse(u"E:+:A:").shown);
  // A line too short to have the other positions must still be readable, and it simply gives no
  // box.
  EXPECT_FALSE(SetupFinishAction::Parse(u"E").shown);
}

TEST_F(SetupTasksTest, ATickedWaitActionRunsInTheInstallFolderAndIsWaitedFor)
{
  files.AddFile(u"C:\\Games\\Zephra\\redist\\setup.exe", "p");
  // The first action waits for its program, the second is not ticked, and the third starts its
  // program without waiting.
  setup._finishActions = {u"W:+:D:redist\\setup.exe|Install", u"W:-:D:other.exe|Other", u"E:+:D:tool.exe -a b|Tool"};
  // Showing the result page carries the ticks of the lines into _finishActionChecked, which
  // decides what runs afterwards, so it has to come before RunFinishActions.
  ui.ShowResult(setup);
  EXPECT_EQ(setup._finishActionChecked[0], 1);
  EXPECT_EQ(setup._finishActionChecked[1], 0);
  setup.RunFinishActions();
  ASSERT_EQ(platform.processes.size(), 2u);
  EXPECT_EQ(platform.processes[0].program, u"C:\\Games\\Zephra\\redist\\setup.exe");
  EXPECT_TRUE(platform.processes[0].wait);
  EXPECT_EQ(platform.processes[1].program, u"C:\\Games\\Zephra\\tool.exe");
  // The path ends at the first blank and the rest are arguments. The program is quoted again in
  // front of them, so a blank in the install folder would not split it.
  EXPECT_EQ(platform.processes[1].commandLine, u"\"C:\\Games\\Zephra\\tool.exe\" -a b");
  EXPECT_EQ(platform.processes[1].folder, u"C:\\Games\\Zephra\\");
  EXPECT_FALSE(platform.processes[1].wait);
}

TEST_F(SetupTasksTest, TheLanguageFormOfAFinishActionIsPreferred)
{
  SetupTexts().languageSuffix = u".german";
  setup._finishActions = {u"O:-:S:readme%L.txt|Read me"};
  // The line is unticked and no result page is shown here, so the tick is set by hand.
  setup._finishActionChecked[0] = 1;
  const struct
  {
    std::vector<const char16_t *> present;
    // The %L is replaced by the language suffix. If that file is missing, the name without a
    // suffix is used, but only if it exists; with neither present the language form is opened all
    // the same.
    const char16_t *opened;
  } cases[] = {{{u"readme.german.txt", u"readme.txt"}, u"C:\\Setup\\readme.german.txt"},
               {{u"readme.txt"}, u"C:\\Setup\\readme.txt"},
               {{}, u"C:\\Setup\\readme.german.txt"}};
  for (const auto &c : cases)
  {
    // Both files are removed first, since those added for the case before would otherwise still be
    // there.
    files.RemoveFile(u"C:\\Setup\\readme.txt");
    files.RemoveFile(u"C:\\Setup\\readme.german.txt");
    for (const char16_t *name : c.present) files.AddFile(WString(u"C:\\Setup\\") + name, "text");
    platform.opened.clear();
    setup.RunFinishActions();
    ASSERT_EQ(platform.opened.size(), 1u);
    EXPECT_EQ(platform.opened[0].first, c.opened);
  }
}

TEST_F(SetupTasksTest, RollbackSendsLinesInTheSystemCodePageAndKeepsWhatItCannotHold)
{
  platform.latin1CodePage = true;
  // The first name fits into Latin-1, where é is the byte E9; the second has a Cyrillic letter
  // with no place there. Both files must go, so the undo cannot rest on the converted text alone.
  for (const char16_t *path : {u"C:\\Games\\caf\u00e9.txt", u"C:\\Games\\\u0436.txt"})
  {
    files.AddFile(path, "x");
    setup.AddLogEntry(u"game.log", u'F', path);
    setup.RecordCreated(path);
  }
  setup.Rollback();
  EXPECT_FALSE(files.FileExists(u"C:\\Games\\caf\u00e9.txt"));
  EXPECT_FALSE(files.FileExists(u"C:\\Games\\\u0436.txt")) << "a name the code page cannot hold is still undone";
}

TEST_F(SetupTasksTest, TheCrcListIsReadInTheSystemCodePage)
{
  platform.latin1CodePage = true;
  // Here é is the single byte E9, while in setup.dat it is the UTF-8 pair C3 A9. The two names
  // agree only after each file has been decoded in its own way.
  files.AddFile(u"C:\\Setup\\setup.crc", "caf\xE9.txt 1A2B\r\n");
  files.AddFile(u"C:\\Setup\\setup.dat", "L:1\r\nF:caf\xC3\xA9.txt:a.txt\r\n");
  ASSERT_TRUE(setup.Prepare());
  ASSERT_EQ(setup._fileItems.size(), 1u);
  // If the list were read as UTF-8, the name would hold U+FFFD, match no file, and the item would
  // be left without a checksum.
  EXPECT_TRUE(setup._fileItems[0]->_hasCrc);
  // The checksum in the list is hexadecimal without a prefix.
  EXPECT_EQ(setup._fileItems[0]->_expectedCrc, 0x1A2Bu);
}
