// The post-copy tasks: the DirectX and OpenAL installers, firewall exceptions, shortcuts,
// registry entries, the Game Explorer entry and the programs that run once; with the
// helpers they share (folder paths with logging, the install-path placeholder).
#include "installer/setupObject.hpp"

#include "base/Debugging/diag.hpp"
#include "installer/WindowsFirewall/setupFirewall.hpp"
#include "installer/setupFileSystem.hpp"
#include "installer/setupGameExplorer.hpp"
#include "installer/setupPackedData.hpp"
#include "installer/setupPlatform.hpp"
#include "installer/setupText.hpp"

#include <chrono>
#include <cstdio>
#include <thread>

namespace
{
// Single-byte text for the outside libraries' A functions.
std::string SystemText(WStringView text)
{
  std::string out;
  SetupPlatform().ToSystemCodePage(text, out);
  return out;
}

// The fields of a value cut at ':', the last one taking the rest.
std::vector<WString> CutFields(WStringView value, size_t count)
{
  std::vector<WString> fields;
  while (fields.size() + 1 < count)
  {
    size_t colon = value.find(u':');
    if (colon == WStringView::npos) break;
    fields.emplace_back(value.substr(0, colon));
    value.remove_prefix(colon + 1);
  }
  fields.emplace_back(value);
  return fields;
}

// The levels of a registry key from the highest down: "Software", "Software\Zephra", ...
// (a trailing backslash and empty names between backslashes dropped).
std::vector<WString> KeyLevels(const WString &key)
{
  std::vector<WString> levels;
  for (size_t at = 0; at <= key.size(); ++at)
    if ((at == key.size() || key[at] == u'\\') && at > 0 && key[at - 1] != u'\\') levels.push_back(key.substr(0, at));
  return levels;
}

// The uninstall entry's command: the uninstaller in the install folder is given as a whole
// path, which is quoted when it holds a blank, so that it names one program.
WString UninstallString(const CSetupLogFileItem &log, const WString &installFolder)
{
  if (!log._inInstallFolder) return log._program;
  WString text = AddTrailingBackslash(installFolder) + log._program;
  if (text.find(u' ') != WString::npos && text.find(u'"') == WString::npos) text = u"\"" + text + u"\"";
  return text;
}
} // namespace

bool CSetupObject::CreateFolderPath(const WString &logName, const WString &path, bool strip)
{
  WString full = path;
  const bool absolute = (full.size() >= 2 && full[1] == u':') || (!full.empty() && (full[0] == u'\\' || full[0] == u'/'));
  if (!absolute) full = AddTrailingBackslash(SetupFileSystem().GetCurrentFolder()) + full;
  if (strip)
  {
    size_t slash = full.find_last_of(u"\\/");
    full = slash == WString::npos ? WString() : full.substr(0, slash);
  }
  std::vector<SetupFolderLevel> levels;
  const bool made = ::CreateFolderPath(full, levels, &_knownFolders);
  // Only a folder this run made is the installation's: one that was there before (the
  // Start menu's own, a user's empty folder) is never named for removal.
  // Also the levels made before one failed: the rollback removes them.
  LogFolderLevels({logName}, levels);
  return made;
}

WString CSetupObject::ExpandInstallPath(WStringView text) const
{
  // The install folder without its final separator ("C:\" gives "C:").
  WString folder = _installFolder;
  if (!folder.empty() && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
  WString out;
  for (size_t i = 0; i < text.size();)
  {
    if (text[i] != u'%')
    {
      out += text[i++];
      continue;
    }
    if (i + 1 >= text.size()) break;
    const char16_t next = text[i + 1];
    if (next == u'%')
    {
      out += u'%';
      i += 2;
    }
    else if (next == u'(')
    {
      size_t close = text.find(u')', i + 2);
      if (close == WStringView::npos) break;
      if (EqualNoCase(text.substr(i + 2, close - i - 2), u"INSTALL_PATH")) out += folder;
      i = close + 1;
    }
    else
      ++i;
  }
  return out;
}

void CSetupObject::InstallDirectX()
{
  ISetupPlatform &platform = SetupPlatform();
  const WString folder = AddTrailingBackslash(_sourceFolder) + u"DirectX";
  ExtractNamedBank(u"DIRECTX_INSTALLER");
  const std::string root = SystemText(folder);
  void *window = SetupUi().GetMainWindow();
  int32_t result = 0;
  bool loaded = !_workFolder.empty() && platform.RunDirectXSetup(AddTrailingBackslash(_workFolder) + u"DirectX\\dsetup.dll",
                                                                 window, root, DirectXSetupFlags, result);
  if (!loaded) loaded = platform.RunDirectXSetup(folder + u"\\dsetup.dll", window, root, DirectXSetupFlags, result);
  if (!loaded || result < 0)
    _result = -2;
  else if (result > 0 && _result == 0)
    _result = -1;
}

void CSetupObject::InstallOpenAL()
{
  ExtractEmbeddedData();
  const WString extracted = _workFolder.empty() ? WString() : AddTrailingBackslash(_workFolder) + u"OpenALwEAX.exe";
  const WString program = !extracted.empty() && SetupFileSystem().FileExists(extracted)
                            ? extracted
                            : AddTrailingBackslash(_sourceFolder) + u"OpenALwEAX.exe";
  uint32_t exitCode = 0;
  // The path is quoted: the work folder's name always holds blanks.
  const SetupProcessStart start =
    SetupPlatform().StartProcess(program, u"\"" + program + u"\" /s /r", WString(), true, exitCode);
  const int32_t result = int32_t(exitCode);
  WString text;
  if (start == SetupProcessStart::NotFound)
    text = LocalizeSetupText(u"SETUP_STR_OPEN_AL_ERROR_PATH");
  else if (start != SetupProcessStart::Started || result < 0)
    text = LocalizeSetupText(u"SETUP_STR_OPEN_AL_ERROR");
  else if (result == 1)
    text = LocalizeSetupText(u"SETUP_STR_OPEN_AL_REBOOT");
  else if (result == 2)
    text = LocalizeSetupText(u"SETUP_STR_OPEN_AL_ACCESS_DENIED");
  else if (result != 0)
    text = ReplaceAll(u"Unable to install OpenAL.\nReturned value was: %d", u"%d", Wide(std::to_string(result).c_str()));
  if (!text.empty()) SetupMessageBox(text, SetupMbIconExclamation);
}

void CSetupObject::RegisterFirewallApps()
{
  const WString folder = AddTrailingBackslash(_installFolder);
  for (const WString &value : _firewallApps)
  {
    size_t colon = value.find(u':');
    if (colon == WString::npos) continue;
    const WString program = folder + value.substr(colon + 1);
    const bool before = IsFirewallApplicationEnabled(program);
    if (!AddFirewallApplication(program, value.substr(0, colon))) continue;
    // A rollback takes back an exception this run added.
    if (!before) _addedFirewallApps.push_back(program);
    for (const WString &log : _applicationLogs) AddLogEntry(log, u'W', program);
  }
}

void CSetupObject::CreateShortcuts(const std::vector<std::unique_ptr<CSetupFileItem>> &items, const WString &base)
{
  for (const auto &item : items)
  {
    if (!item) continue;
    // The name is one file name: a colon or a separator in it becomes a blank.
    WString name = item->_source;
    for (char16_t &c : name)
      if (c == u':' || c == u'\\' || c == u'/') c = u' ';
    const WString link = AddTrailingBackslash(base) + name + u".lnk";
    for (const WString &log : item->_logs)
      if (!CreateFolderPath(log, link, true)) return;
    WString target;
    if (!InstallPath(item->_target, target, true)) return;
    // A link of an earlier installation is kept aside until the run has succeeded.
    const bool kept = KeepReplaced(link);
    if (kept && SetupPlatform().CreateShellLink(link, target, item->_source, item->_arguments))
    {
      RecordCreated(link);
      _madeLinks.push_back(link);
    }
    for (const WString &log : item->_logs) AddLogEntry(log, u'F', link);
  }
}

void CSetupObject::CreateStartMenuShortcuts()
{
  WString base;
  if (!SetupPlatform().GetSpecialFolder(_allUsers ? SpecialFolder::CommonPrograms : SpecialFolder::Programs, base))
    return;
  if (!IsContainedRelativePath(_programGroup))
  {
    DiagWarning("The program group '%s' would leave the Start menu", WideToUtf8(_programGroup).c_str());
    _result = 3;
    return;
  }
  CreateShortcuts(_startMenuShortcuts, AddTrailingBackslash(base) + _programGroup);
}

void CSetupObject::CreateDesktopShortcuts()
{
  WString base;
  if (!SetupPlatform().GetSpecialFolder(_allUsers ? SpecialFolder::CommonDesktop : SpecialFolder::Desktop, base)) return;
  CreateShortcuts(_desktopShortcuts, base);
}

WString CSetupObject::CreatedKeyName(RegistryRoot root, const WString &key)
{
  WString name = root == RegistryRoot::LocalMachine ? u"M:" : root == RegistryRoot::ClassesRoot ? u"C:" : u"U:";
  name += UpperAscii(key);
  for (char16_t &c : name)
    if (c == u'/') c = u'\\';
  while (name.size() > 2 && name.back() == u'\\') name.pop_back();
  return name;
}

bool CSetupObject::WriteRegistryValue(RegistryRoot root, const WString &key, const WString &valueName,
                                      const WString &value, bool products)
{
  ISetupPlatform &platform = SetupPlatform();
  // The levels from `missing` down are not there: the write makes them.
  const std::vector<WString> levels = KeyLevels(key);
  size_t missing = levels.size();
  uint32_t subkeys = 0;
  while (missing > 0 && !platform.GetRegistrySubkeyCount(root, levels[missing - 1], subkeys)) --missing;
  const bool existed = missing == levels.size();
  // What a rollback puts back is what was there before the run: a value this run wrote
  // already, or one in a key this run made (which the rollback deletes whole), needs
  // nothing, or the rollback would write this run's data back and make the key again.
  const WString valueKey = CreatedKeyName(root, key) + u":" + UpperAscii(valueName);
  const bool note = existed && !_createdKeys.count(CreatedKeyName(root, key)) && !_notedValues.count(valueKey);
  OverwrittenValue old{root, key, valueName, RegistryData(), false};
  if (note) old.added = !platform.ReadRegistryData(root, key, valueName, old.data);
  // Another program's value is never written over: the log has no line that puts its old
  // data back, so the uninstall would leave the game's data in its place, or delete it.
  // A value of the game's earlier installation (its key, or the value itself, in that
  // installation's log) is the game's to change.
  if (note && !old.added && !products && !GameOwnsValue(root, key, valueName))
  {
    DiagWarning("The value '%s' of '%s' was there before and is not the game's: it is left as it is",
                WideToUtf8(valueName).c_str(), WideToUtf8(key).c_str());
    return false;
  }
  if (!platform.WriteRegistryString(root, key, valueName, value)) return false;
  for (size_t i = missing; i < levels.size(); ++i) _createdKeys.insert(CreatedKeyName(root, levels[i]));
  // A key that was there before may be another program's: only what this run changed in
  // it is undone, never the key.
  if (note)
  {
    _notedValues.insert(valueKey);
    _overwrittenValues.push_back(std::move(old));
  }
  return true;
}

void CSetupObject::RestoreRegistryValues()
{
  ISetupPlatform &platform = SetupPlatform();
  for (size_t i = _overwrittenValues.size(); i-- > 0;)
  {
    const OverwrittenValue &value = _overwrittenValues[i];
    if (value.added)
      platform.DeleteRegistryValue(value.root, value.key, value.valueName);
    else
      // Into the key as it stands: a key the rollback deleted is not made again.
      platform.WriteRegistryData(value.root, value.key, value.valueName, value.data);
  }
  _overwrittenValues.clear();
  _notedValues.clear();
}

void CSetupObject::LogCreatedKey(const WString &logName, RegistryRoot root, const WString &key)
{
  const char16_t kind = root == RegistryRoot::ClassesRoot ? u'C' : u'K';
  for (const WString &level : KeyLevels(key))
    if (_createdKeys.count(CreatedKeyName(root, level))) AddLogEntry(logName, kind, level);
}

void CSetupObject::LogUserValue(const WString &logName, const WString &key, const WString &valueName)
{
  const std::vector<WString> levels = KeyLevels(key);
  for (size_t i = 0; i + 1 < levels.size(); ++i)
    if (_createdKeys.count(CreatedKeyName(RegistryRoot::CurrentUser, levels[i])))
      AddLogEntry(logName, u'U', levels[i] + u":");
  AddLogEntry(logName, u'U', key + u":" + valueName);
}

void CSetupObject::WriteRegistryEntries()
{
  const WString folder = AddTrailingBackslash(_installFolder);
  // Before the product key and the uninstall entries name this run's folder.
  FindEarlierLogs();

  for (const auto &log : _logFiles)
  {
    if (!log) continue;
    const WString key = UninstallKey + log->_productId;
    if (!WriteRegistryValue(RegistryRoot::LocalMachine, key, u"UninstallString", UninstallString(*log, _installFolder),
                            true))
    {
      // Without its entry the installation could never be found to be removed: it fails,
      // and the rollback takes it back.
      SetupMessageBox(u"The uninstall entry HKEY_LOCAL_MACHINE\\" + key + u" cannot be written.", SetupMbIconError);
      _result = 3;
      continue;
    }
    WriteRegistryValue(RegistryRoot::LocalMachine, key, u"DisplayName", log->_displayName, true);
    // The entry is the product's own, also when an earlier installation whose log is gone
    // left it: the uninstall removes it.
    for (const WString &name : log->_logs)
    {
      LogCreatedKey(name, RegistryRoot::LocalMachine, key);
      AddLogEntry(name, u'K', key);
    }
  }

  if (WriteRegistryValue(RegistryRoot::LocalMachine, _productKey, u"MAIN", RemoveTrailingSeparator(_installFolder),
                         true))
    for (const WString &log : _applicationLogs) LogCreatedKey(log, RegistryRoot::LocalMachine, _productKey);

  for (const WString &value : _fileTypes)
  {
    if (value.find(u':') == WString::npos) continue;
    std::vector<WString> field = CutFields(value, 4);
    if (field.size() < 4)
    {
      DiagWarning("The file type '%s' has fewer than four fields", WideToUtf8(value).c_str());
      continue;
    }
    const WString program = folder + field[2];
    const WString command = field[1] + u"\\shell\\open\\command", icon = field[1] + u"\\DefaultIcon";
    const std::pair<WString, WString> values[] = {
      {field[0], field[1]}, {command, u"\"" + program + u"\" \"%1\""}, {icon, program + u"," + field[3]}};
    for (const auto &[key, data] : values)
    {
      // The log has no line that puts another program's association back, and an
      // extension left naming a class the uninstall deleted opens nothing: a key that was
      // there before, neither this run's nor the game's earlier installation's, keeps what
      // it holds.
      if (!OwnsClassKey(key, data))
      {
        DiagWarning("'%s' belongs to another program and is left as it is", WideToUtf8(key).c_str());
        continue;
      }
      WriteRegistryValue(RegistryRoot::ClassesRoot, key, WString(), data);
    }
    // As with the machine's keys: an extension another program registered keeps its key,
    // and every level of the class that this run made is named, so none stays behind.
    for (const WString &log : _applicationLogs)
      for (const WString &key : {field[0], command, icon}) LogCreatedKey(log, RegistryRoot::ClassesRoot, key);
  }

  for (const RegistryRecord &record : _registryLines)
  {
    const WString data = record._type == 1 ? ExpandInstallPath(record._data) : record._data;
    const bool written = WriteRegistryValue(record._root, record._key, record._valueName, data);
    // A key is logged only where this run made it, with every level it made: the
    // uninstall deletes a logged key with all its values, and a key that was there before
    // may hold another program's.
    for (const auto &log : _logFiles)
      for (const WString &name : log->_logs)
        if (record._root == RegistryRoot::LocalMachine || record._root == RegistryRoot::ClassesRoot)
          LogCreatedKey(name, record._root, record._key);
        else if (written)
          LogUserValue(name, record._key, record._valueName);
  }
}

bool CSetupObject::GameOwnsValue(RegistryRoot root, const WString &key, const WString &valueName) const
{
  switch (root)
  {
  case RegistryRoot::LocalMachine: return EarlierLogsName(u"K:" + key);
  case RegistryRoot::ClassesRoot: return EarlierLogsName(u"C:" + key);
  default: return EarlierLogsName(u"U:" + key + u":" + valueName) || EarlierLogsName(u"U:" + key + u":");
  }
}

bool CSetupObject::OwnsClassKey(const WString &key, const WString &data)
{
  ISetupPlatform &platform = SetupPlatform();
  uint32_t subkeys = 0;
  if (!platform.GetRegistrySubkeyCount(RegistryRoot::ClassesRoot, key, subkeys)) return true;
  if (_createdKeys.count(CreatedKeyName(RegistryRoot::ClassesRoot, key)) || EarlierLogsName(u"C:" + key)) return true;
  WString old;
  return platform.ReadRegistryString(RegistryRoot::ClassesRoot, key, WString(), 32767, old) && old == data;
}

void CSetupObject::RegisterGameExplorer()
{
  if (_gameDefinition.empty()) return;
  const WString folder = AddTrailingBackslash(_installFolder);
  const WString library = folder + u"GameuxInstallHelper.dll";
  // The result alone says only that the installation failed: the user (or the game's
  // maker) is told what the Game Explorer lacked.
  const WString why = u"The game cannot be added to the Game Explorer: ";
  std::unique_ptr<ISetupGameExplorerHelper> helper = SetupGameExplorer().LoadHelper(library);
  if (!helper)
  {
    SetupMessageBox(why + (SetupFileSystem().FileExists(library)
                             ? u"the helper library " + library +
                                 u" cannot be loaded, or it lacks AddToGameExplorerA or CreateTaskA."
                             : u"its helper library " + library + u" is missing."),
                    SetupMbIconError);
    _result = 3;
    return;
  }
  const int32_t scope = _allUsers ? 3 : 2;
  SetupGuid game;
  if (const int32_t added = helper->AddToGameExplorer(SystemText(folder + _gameDefinition), SystemText(folder), scope, game);
      added < 0)
  {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", uint32_t(added));
    SetupMessageBox(why + u"the helper library refused the game definition " + folder + _gameDefinition +
                      u" with the error " + Utf8ToWide(code) + u".",
                    SetupMbIconError);
    _result = 3;
    return;
  }
  auto tasks = [&](const SetupStringList &values, int32_t kind) {
    for (size_t i = 0; i < values.size(); ++i)
    {
      const WString &value = values[i];
      size_t colon = value.find(u':');
      if (colon == WString::npos) continue;
      const WString rest = value.substr(colon + 1);
      size_t second = rest.find(u':');
      const WString path = rest.substr(0, second);
      const WString arguments = second == WString::npos ? WString() : rest.substr(second + 1);
      helper->CreateTask(scope, game, kind, int32_t(i), SystemText(value.substr(0, colon)), SystemText(folder + path),
                         SystemText(arguments));
    }
  };
  tasks(_gePlayTasks, 0);
  tasks(_geSupportTasks, 1);
  const WString entry = FormatSetupGuid(game) + u":" + library;
  for (const WString &log : _applicationLogs) AddLogEntry(log, u'G', entry);
}

void CSetupObject::RunInstallPrograms()
{
  ISetupFileSystem &files = SetupFileSystem();
  const WString folder = AddTrailingBackslash(_installFolder);
  SetupUi().ShowMainWindow(false);
  for (const WString &name : _runApps)
  {
    WString program;
    if (!InstallPath(name, program)) continue;
    uint32_t exitCode = 0;
    if (SetupPlatform().StartProcess(program, WString(), folder, true, exitCode) != SetupProcessStart::Started) continue;
    // Another process may still hold the file for a moment after the program ended.
    for (int32_t attempt = 0; attempt < 10; ++attempt)
    {
      files.MakeWritable(program);
      if (files.RemoveFile(program)) break;
      if (attempt < 9) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  SetupUi().ShowMainWindow(true);
}
