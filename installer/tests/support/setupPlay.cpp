// Installations played over the installer's core: see setupPlay.hpp.
#include "installer/tests/support/setupPlay.hpp"

#include "installer/WindowsFirewall/setupFirewall.hpp"
#include "installer/setupObject.hpp"
#include "installer/setupText.hpp"
#include "installer/setupUninstall.hpp"
#include "installer/tests/support/fakeGameExplorer.hpp"
#include "installer/tests/support/fakeSetupUi.hpp"

#include <functional>
#include <map>

namespace
{
const WString UninstallKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// Values lie in two maps, strings in registry and other types in otherValues, so both are
// searched. A key whose subkeys cannot be counted gives false, and the caller then leaves it
// alone.
bool KeyIsEmpty(FakePlatform &platform, RegistryRoot root, const WString &key)
{
  uint32_t subkeys = 0;
  if (!platform.GetRegistrySubkeyCount(root, key, subkeys) || subkeys > 0) return false;
  for (const auto &[where, data] : platform.registry)
    if (std::get<0>(where) == root && std::get<1>(where) == key) return false;
  for (const auto &[where, data] : platform.otherValues)
    if (std::get<0>(where) == root && std::get<1>(where) == key) return false;
  return true;
}

// The machine as text: every file with its bytes and every folder (the setup's own source
// folder left out), every registry key and value, every firewall exception.
std::map<std::string, std::string> Machine(FakePlatform &platform, MemoryFileSystem &files, FakeFirewall &firewall)
{
  std::map<std::string, std::string> machine;
  // A std::function, because the lambda has to call itself for the folders inside.
  std::function<void(const WString &)> walk = [&](const WString &folder) {
    std::vector<ISetupFileSystem::Entry> entries;
    if (!files.ListFolder(folder, entries)) return;
    for (const auto &entry : entries)
    {
      const WString path = folder + u"\\" + entry.name;
      if (EqualNoCase(path, u"C:\\Setup")) continue;
      if (entry.folder)
      {
        machine["folder " + WideToUtf8(path)] = "";
        walk(path);
      }
      else
        machine["file " + WideToUtf8(path)] = files.Contents(path);
    }
  };
  // The walk starts at the drive without a backslash, so the names come out as C:\Games and so on.
  // Other drives are not part of the picture.
  walk(u"C:");
  for (const auto &[root, key] : platform.registryKeys) machine["key " + std::to_string(int(root)) + ":" + WideToUtf8(key)] = "";
  for (const auto &[where, data] : platform.registry)
    machine["value " + std::to_string(int(std::get<0>(where))) + ":" + WideToUtf8(std::get<1>(where)) + ":" +
            WideToUtf8(std::get<2>(where))] = WideToUtf8(data);
  // The type goes into the text, so a value that comes back with the same bytes but another type
  // still counts as changed.
  for (const auto &[where, data] : platform.otherValues)
    machine["value " + std::to_string(int(std::get<0>(where))) + ":" + WideToUtf8(std::get<1>(where)) + ":" +
            WideToUtf8(std::get<2>(where))] = "type " + std::to_string(data.type) + ": " + data.bytes;
  for (const auto &application : firewall.applications) machine["firewall " + WideToUtf8(application.path)] = "";
  return machine;
}

// What differs between two pictures of the machine, one line per name.
std::string Differences(const std::map<std::string, std::string> &before, const std::map<std::string, std::string> &after)
{
  std::string text;
  // The first pass finds what was lost or changed, the second what is new. If a file goes from "1"
  // to "2" and another appears, the text has one "changed" and one "left" line; equal pictures
  // give an empty text.
  for (const auto &[name, data] : before)
  {
    auto found = after.find(name);
    if (found == after.end())
      text += "  lost: " + name + "\n";
    else if (found->second != data)
      text += "  changed: " + name + " (" + data + " -> " + found->second + ")\n";
  }
  for (const auto &[name, data] : after)
    if (!before.count(name)) text += "  left: " + name + "\n";
  return text;
}

// One version of the game: its install script, and the files beside it.
struct Version
{
  std::string script;
  std::map<std::string, std::string> sources;
};

// Builds the script line by line from the picks, and with it the source files that its lines copy.
// Shortcut, file type and firewall lines name game.exe whether or not this version ships it, so
// those cases are played too.
Version MakeVersion(const SetupPlayPick &pick, int32_t number)
{
  Version version;
  // The version number ends up in the bytes of every source, as in "game.exe v2", so a file left
  // over from another version shows up as a change.
  const std::string tag = " v" + std::to_string(number);
  const char *folders[] = {"C:\\Games\\Kestrel", "C:\\Other Place\\Kestrel"};
  std::string &s = version.script;
  s = "L:100\r\nI:N:" + std::string(folders[pick(2)]) + "\r\nR:Software\\Kestrel\r\nG:Kestrel\r\n";
  s += "Q:directx:no\r\nQ:openal:no\r\n";
  auto source = [&](const std::string &name) { version.sources[name] = name + tag; };
  // A first item recorded in no log makes the install folder.
  if (pick(2))
  {
    s += "Q:runapp:redist\\once.exe\r\n";
    source("redist\\once.exe");
  }
  s += "U:D:uninst.exe:KestrelGame:Kestrel\r\nA:Kestrel\r\nF:uninst.exe:uninst.exe\r\n";
  source("uninst.exe");
  auto file = [&](const std::string &name) {
    s += "F:" + name + ":" + name + "\r\n";
    source(name);
  };
  if (pick(2)) file("game.exe");
  if (pick(2)) file("data\\a.pak");
  // The name holds letters outside ASCII, written as UTF-8 bytes. The literal is split before
  // "code" because c is a hex digit and would otherwise be read as part of the escape.
  if (pick(2)) file("levels\\\xC3\x9Cn\xC3\xAF" "code L\xC3\xAB" "vel.map");
  if (pick(2))
  {
    s += "D:maps:maps\r\n";
    source("maps\\one.map");
    if (pick(2)) source("maps\\deep\\two.map");
  }
  // A second log, open beside the first, then closed.
  if (pick(3) == 0)
  {
    s += "U:D:tools\\extra.exe:KestrelTools:Kestrel Tools\r\n";
    file("tools\\extra.exe");
    if (pick(2)) file("data\\b.pak");
    if (pick(2)) s += "S:Kestrel Tools:tools\\extra.exe\r\n";
    s += "U:N\r\n";
  }
  // Two names for the same shortcut target, so an update may bring a shortcut that differs from
  // the one made by the run before.
  if (pick(2)) s += pick(2) ? "S:Kestrel:game.exe\r\n" : "S:Kestrel Game:game.exe\r\n";
  if (pick(2)) s += "SD:Kestrel:game.exe\r\nE:+:A:createdesktop|Desktop icon\r\n";
  if (pick(2)) s += "Q:registry:Path:string:hklm:Software\\Kestrel\\Paths:%(install_path)\r\n";
  if (pick(2)) s += "Q:registry:Last:string:hkcu:Software\\Kestrel:%(install_path)\r\n";
  // Writes the same value as the line above, so one run may set it twice and the uninstall still
  // has to leave nothing of it.
  if (pick(2)) s += "Q:registry:Last:string:hkcu:Software\\Kestrel:" + tag + "\r\n";
  // Software\Shared may exist before the game, with its own Language and Count, so these lines can
  // overwrite values that the uninstall must bring back.
  if (pick(2)) s += "Q:registry:Language:string:hkcu:Software\\Shared:German\r\n";
  if (pick(2)) s += "Q:registry:Kestrel:string:hkcu:Software\\Shared:%(install_path)\r\n";
  if (pick(2)) s += "Q:registry:Count:string:hkcu:Software\\Shared:1\r\n";
  if (pick(2)) s += "Q:filetype:.kst:Kestrel.Save:game.exe:0\r\n";
  // Both extensions use the type Kestrel.Save, so one script may register it twice.
  if (pick(2)) s += "Q:filetype:.ks2:Kestrel.Save:game.exe:1\r\n";
  if (pick(2)) s += "Q:firewall:Kestrel:game.exe\r\n";
  if (pick(2))
  {
    file("GameuxInstallHelper.dll");
    s += "Q:gameexplorer:game.gdf\r\n";
  }
  return version;
}
} // namespace

void UninstallAsTheGuideSays(FakePlatform &platform, MemoryFileSystem &files, const WString &logPath)
{
  // This is a copy, so the loop can go on even if one of the lines removes the log itself.
  const std::string bytes = files.Contents(logPath);
  std::vector<std::string> lines;
  for (size_t at = 0, end; at < bytes.size(); at = end + 2)
  {
    end = bytes.find("\r\n", at);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(at, end - at));
  }
  for (size_t i = lines.size(); i-- > 1;)
  {
    const std::string &line = lines[i];
    // A line needs a letter, a colon and at least one character after them; others are passed
    // over.
    if (line.size() <= 2 || line[1] != ':') continue;
    const WString text = Utf8ToWide(line.substr(2));
    switch (ToUpperAscii(char16_t(line[0])))
    {
    case u'U':
    {
      // The text is split at its first colon: "Software\Kestrel:Last" deletes the value Last of
      // the key Software\Kestrel. The key itself goes only once it is empty, so a key shared with
      // other programs stays.
      const size_t colon = text.find(u':');
      if (colon == WString::npos) break;
      const WString key = text.substr(0, colon);
      platform.DeleteRegistryValue(RegistryRoot::CurrentUser, key, text.substr(colon + 1));
      if (KeyIsEmpty(platform, RegistryRoot::CurrentUser, key)) platform.DeleteRegistryKey(RegistryRoot::CurrentUser, key);
      break;
    }
    case u'W': RemoveFirewallApplication(text); break;
    default: ExecuteLogLine(char16_t(line[0]), text); break;
    }
  }
}

bool UninstallProduct(FakePlatform &platform, MemoryFileSystem &files, const WString &productId)
{
  WString program;
  if (!platform.ReadRegistryString(RegistryRoot::LocalMachine, UninstallKey + productId, u"UninstallString", 32767,
                                   program))
    return false;
  if (program.size() >= 2 && program.front() == u'"' && program.back() == u'"')
    program = program.substr(1, program.size() - 2);
  const size_t dot = program.rfind(u'.');
  UninstallAsTheGuideSays(platform, files, program.substr(0, dot) + u".log");
  return true;
}

// Plays one to three versions over each other and checks two rules: a failed run leaves the
// machine as it was before that run, and uninstalling at the end leaves it as it was before the
// first. Returns an empty text when both hold, otherwise the scripts played and the differences.
std::string PlaySetupCase(const SetupPlayPick &pick)
{
  FakePlatform platform;
  MemoryFileSystem files(u"C:\\Setup");
  FakeSetupUi ui;
  FakeGameExplorer explorer;
  FakeFirewall firewall;

  // The machine before the game.
  platform.specialFolders[SpecialFolder::Programs] = u"C:\\Users\\me\\Start Menu\\Programs";
  platform.specialFolders[SpecialFolder::Desktop] = u"C:\\Users\\me\\Desktop";
  files.AddFolder(u"C:\\Temp");
  files.AddFolder(u"C:\\Users\\me\\Desktop");
  files.AddFolder(u"C:\\Users\\me\\Start Menu\\Programs");
  for (const char16_t *key : {u"Software", u"Software\\Microsoft", u"Software\\Microsoft\\Windows",
                              u"Software\\Microsoft\\Windows\\CurrentVersion",
                              u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"})
    platform.registryKeys.insert({RegistryRoot::LocalMachine, key});
  platform.registryKeys.insert({RegistryRoot::CurrentUser, u"Software"});
  if (pick(2)) files.AddFile(u"C:\\Games\\Other\\other.exe", "another game");
  if (pick(2)) files.AddFile(u"C:\\Games\\Kestrel\\saves\\mine.sav", "the user's own");
  if (pick(2))
  {
    platform.registryKeys.insert({RegistryRoot::CurrentUser, u"Software\\Shared"});
    platform.registry[{RegistryRoot::CurrentUser, u"Software\\Shared", u"Language"}] = u"English";
    // A value that is not a string, while the script writes Count as one, so its type has to come
    // back as well. The length is given because the literal holds zero bytes.
    if (pick(2)) platform.otherValues[{RegistryRoot::CurrentUser, u"Software\\Shared", u"Count"}] = {4, std::string("\7\0\0\0", 4)};
  }
  if (pick(2))
  {
    platform.registryKeys.insert({RegistryRoot::ClassesRoot, u".kst"});
    platform.registry[{RegistryRoot::ClassesRoot, u".kst", u""}] = u"Other.File";
  }
  // Taken after the last pick about the earlier machine and before any run; the uninstall is
  // measured against it.
  const auto first = Machine(platform, files, firewall);

  std::string failures, story;
  bool installed = false;
  const int32_t runs = 1 + int32_t(pick(3));
  for (int32_t run = 1; run <= runs; ++run)
  {
    const Version version = MakeVersion(pick, run);
    files.AddFile(u"C:\\Setup\\setup.dat", version.script);
    for (const auto &[name, bytes] : version.sources) files.AddFile(u"C:\\Setup\\" + Utf8ToWide(name), bytes);
    const auto before = Machine(platform, files, firewall);

    // How the run may go wrong.
    const uint32_t fault = pick(4);
    ui.cancelAfterTicks = fault == 1 ? int32_t(pick(12)) : -1;
    files.FailWritesAfter(fault == 2 ? int64_t(pick(40)) : -1);
    platform.registryWritesLeft = fault == 3 ? int64_t(pick(12)) : -1;
    // A file of the installation held open by another program (the run cannot replace it
    // and fails), or the game running while it is updated (its program is renamed aside).
    WString held;
    // A held file is tried only without another fault. It takes a game.exe left by an earlier run,
    // so held stays empty in the first one.
    const uint32_t busy = fault == 0 ? pick(3) : 2;
    if (busy < 2)
      for (const WString &name : {u"C:\\Games\\Kestrel\\game.exe", u"C:\\Other Place\\Kestrel\\game.exe"})
        if (files.FileExists(name)) held = name;
    if (!held.empty()) busy == 0 ? files.Lock(held) : files.MarkRunning(held);

    SetupTexts() = SetupTextState();
    CSetupObject setup;
    setup._tickBudgetMs = 0;
    for (int32_t steps = 0; setup.Advance() && steps < 1000000; ++steps)
    {
    }
    // The faults are lifted before the machine is compared and before the next run starts. A
    // running mark is kept, as the game may go on running through later updates.
    files.FailWritesAfter(-1);
    platform.registryWritesLeft = -1;
    if (!held.empty() && busy == 0) files.Unlock(held);
    ui.cancelAfterTicks = -1;
    ui.ticks = 0;

    const std::string what = "run " + std::to_string(run) + " (fault " + std::to_string(fault) + ", result " +
                             std::to_string(setup._result) + ") of\n" + version.script;
    story += what;
    // Results 1 to 3 count as a failed run, which must have changed nothing; any other result
    // counts as installed.
    if (setup._result >= 1 && setup._result <= 3)
    {
      const std::string changed = Differences(before, Machine(platform, files, firewall));
      if (!changed.empty()) failures += story + "The failed run changed the machine:\n" + changed;
    }
    else
      installed = true;
    // Stops at the first broken rule, since later runs would start from a machine that is already
    // wrong.
    if (!failures.empty()) return failures;
  }
  // If no run installed anything, each has just been shown to leave the machine unchanged, so
  // there is nothing to remove. Running marks must go first, because RemoveFile refuses a marked
  // program.
  if (installed)
  {
    // The game has ended before it is removed.
    files.EndAllRunning();
    // Either log first: each names every folder its files lie in.
    const bool toolsFirst = pick(2);
    // The result is ignored: KestrelTools has an uninstall entry only if a version with the second
    // log was installed.
    if (toolsFirst) UninstallProduct(platform, files, u"KestrelTools");
    UninstallProduct(platform, files, u"KestrelGame");
    if (!toolsFirst) UninstallProduct(platform, files, u"KestrelTools");
    const std::string changed = Differences(first, Machine(platform, files, firewall));
    if (!changed.empty())
      failures += story + "After the uninstall (" + (toolsFirst ? "tools first" : "game first") +
                  ") the machine is not as it was before the game:\n" + changed;
  }
  return failures;
}
