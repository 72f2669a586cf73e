// The uninstall logs: written into the install folder, and carried out newest first to
// undo a failed or cancelled installation.
#include "installer/setupUninstall.hpp"

#include "installer/setupFileSystem.hpp"
#include "installer/setupGameExplorer.hpp"
#include "installer/setupObject.hpp"
#include "installer/setupText.hpp"

#include <cstdio>
#include <set>

namespace
{
constexpr size_t MaxLogText = 999;

// Blanks, then up to `width` hexadecimal digits as one number; false when there is none.
// The registration writes the numbers padded with blanks to their widths.
bool ReadHex(WStringView text, size_t &at, size_t width, uint32_t &value)
{
  value = 0;
  while (at < text.size() && (text[at] == u' ' || text[at] == u'\t')) ++at;
  size_t start = at;
  for (; at < text.size() && at - start < width; ++at)
  {
    char16_t c = text[at];
    int digit = (c >= u'0' && c <= u'9') ? c - u'0' : (c >= u'a' && c <= u'f') ? c - u'a' + 10 : (c >= u'A' && c <= u'F') ? c - u'A' + 10 : -1;
    if (digit < 0) break;
    value = value * 16 + uint32_t(digit);
  }
  return at > start;
}

bool Expect(WStringView text, size_t &at, char16_t c)
{
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}
} // namespace

namespace
{
// The form the registration writes: every number at its full width, padded with blanks.
// Read by position, since " 123" is the bytes 0x01 and 0x23, where reading up to two
// digits at a time would take 0x12 and 0x03.
bool ParsePaddedGuid(WStringView text, SetupGuid &guid)
{
  if (text.size() != 38 || text[0] != u'{' || text[37] != u'}') return false;
  for (size_t dash : {9, 14, 19, 24})
    if (text[dash] != u'-') return false;
  auto field = [&](size_t at, size_t width, uint32_t &value) {
    size_t end = at + width;
    while (at < end && text[at] == u' ') ++at;
    if (at == end) return false;
    size_t read = at;
    return ReadHex(text, read, end - at, value) && read == end;
  };
  const size_t bytes[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  SetupGuid read;
  uint32_t v;
  if (!field(1, 8, read.data1)) return false;
  if (!field(10, 4, v)) return false;
  read.data2 = uint16_t(v);
  if (!field(15, 4, v)) return false;
  read.data3 = uint16_t(v);
  for (int i = 0; i < 8; ++i)
  {
    if (!field(bytes[i], 2, v)) return false;
    read.data4[i] = uint8_t(v);
  }
  guid = read;
  return true;
}
} // namespace

bool ParseSetupGuid(WStringView text, SetupGuid &guid)
{
  if (ParsePaddedGuid(text, guid)) return true;
  size_t at = 0;
  uint32_t v;
  SetupGuid read;
  if (!Expect(text, at, u'{') || !ReadHex(text, at, 8, read.data1) || !Expect(text, at, u'-')) return false;
  if (!ReadHex(text, at, 4, v) || !Expect(text, at, u'-')) return false;
  read.data2 = uint16_t(v);
  if (!ReadHex(text, at, 4, v) || !Expect(text, at, u'-')) return false;
  read.data3 = uint16_t(v);
  for (int i = 0; i < 8; ++i)
  {
    if (!ReadHex(text, at, 2, v)) return false;
    read.data4[i] = uint8_t(v);
    if (i == 1 && !Expect(text, at, u'-')) return false;
  }
  if (!Expect(text, at, u'}') || at != text.size()) return false;
  guid = read;
  return true;
}

void DeleteEmptyKey(RegistryRoot root, const WString &key)
{
  ISetupPlatform &platform = SetupPlatform();
  uint32_t subkeys = 0;
  if (platform.GetRegistrySubkeyCount(root, key, subkeys) && subkeys == 0) platform.DeleteRegistryKey(root, key);
}

void RemoveGameExplorerEntry(WStringView text)
{
  size_t colon = text.find(u':');
  if (colon == WStringView::npos) return;
  SetupGuid game;
  if (!ParseSetupGuid(text.substr(0, colon), game)) return;
  SetupGameExplorer().RemoveGame(WString(text.substr(colon + 1)), game);
}

WString FormatSetupGuid(const SetupGuid &guid)
{
  char text[64];
  snprintf(text, sizeof(text), "{%8X-%4X-%4X-%2X%2X-%2X%2X%2X%2X%2X%2X}", unsigned(guid.data1), unsigned(guid.data2),
           unsigned(guid.data3), guid.data4[0], guid.data4[1], guid.data4[2], guid.data4[3], guid.data4[4], guid.data4[5],
           guid.data4[6], guid.data4[7]);
  return Wide(text);
}

void ExecuteLogLine(std::string_view line)
{
  if (line.size() <= 2 || line[1] != ':') return;
  ExecuteLogLine(line[0], SetupPlatform().FromSystemCodePage(line.substr(2, MaxLogText)));
}

void ExecuteLogLine(char16_t kind, const WString &text)
{
  ISetupFileSystem &files = SetupFileSystem();
  switch (kind)
  {
  case 'C':
  case 'c': DeleteEmptyKey(RegistryRoot::ClassesRoot, text); break;
  case 'D':
  case 'd':
    // A folder that is the current one cannot be removed.
    files.SetCurrentFolder(u"C:\\");
    files.RemoveFolder(text);
    break;
  case 'F':
  case 'f':
    if (files.FileExists(text)) files.RemoveFile(text);
    break;
  case 'G':
  case 'g': RemoveGameExplorerEntry(text); break;
  case 'K':
  case 'k': DeleteEmptyKey(RegistryRoot::LocalMachine, text); break;
  default: break;
  }
}

namespace
{
// The lines after the first of a log file whose first line is the product's id; false when
// there is no such file or it is another product's.
bool ReadEarlierLog(const WString &path, const WString &productId, SetupStringList &lines)
{
  ISetupFileSystem &files = SetupFileSystem();
  std::string bytes;
  if (!files.FileExists(path) || !files.ReadWholeFile(path, bytes, CSetupObject::MaxScriptBytes)) return false;
  size_t at = 0;
  for (bool first = true; at < bytes.size(); first = false)
  {
    size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) end = bytes.size();
    const std::string_view line(bytes.data() + at, end - at);
    at = end + 2;
    if (first)
    {
      if (Utf8ToWide(line) != productId) return false;
      continue;
    }
    if (line.size() > 2 && line[1] == ':') lines.push_back(Utf8ToWide(line));
  }
  return true;
}

// The levels of a folder below its root, the highest first: "C:\Games", "C:\Games\Zephra".
std::vector<WString> FolderLevels(const WString &folder)
{
  std::vector<WString> levels;
  for (size_t at = 1; at <= folder.size(); ++at)
    if ((at == folder.size() || folder[at] == u'\\' || folder[at] == u'/') && folder[at - 1] != u'\\' &&
        folder[at - 1] != u'/')
      levels.push_back(folder.substr(0, at));
  return levels;
}
} // namespace

void CSetupObject::FindEarlierLogs()
{
  if (_earlierLogsRead) return;
  _earlierLogsRead = true;
  ISetupPlatform &platform = SetupPlatform();
  // An earlier installation of the product may lie in this folder or in another one: the
  // folder its product key names, or the one its uninstall entry's program lies in.
  std::vector<WString> folders{AddTrailingBackslash(_installFolder)};
  WString main;
  if (platform.ReadRegistryString(RegistryRoot::LocalMachine, _productKey, u"MAIN", MaxPathChars, main) && !main.empty())
    folders.push_back(AddTrailingBackslash(main));
  for (const auto &log : _logFiles)
  {
    if (!log) continue;
    std::vector<WString> places = folders;
    WString command;
    if (log->_inInstallFolder &&
        platform.ReadRegistryString(RegistryRoot::LocalMachine, UninstallKey + log->_productId, u"UninstallString",
                                    32767, command))
    {
      if (command.size() >= 2 && command.front() == u'"' && command.back() == u'"')
        command = command.substr(1, command.size() - 2);
      if (command.size() > log->_program.size() &&
          EqualNoCase(WStringView(command).substr(command.size() - log->_program.size()), log->_program))
        places.push_back(command.substr(0, command.size() - log->_program.size()));
    }
    std::set<WString> seen;
    for (const WString &place : places)
    {
      const WString path = AddTrailingBackslash(place) + log->_name;
      if (seen.insert(UpperAscii(path)).second) ReadEarlierLog(path, log->_productId, log->_earlier);
    }
  }
}

bool CSetupObject::EarlierLogsName(WStringView line) const
{
  for (const auto &log : _logFiles)
    if (log)
      for (const WString &earlier : log->_earlier)
        if (EqualNoCase(earlier, line)) return true;
  return false;
}

namespace
{
// A run over an earlier installation of the same product, here or in another folder,
// takes over what that installation made and this run does not make again: the new log
// names it too, before its own lines, so the uninstall, newest line first, reaches it
// after what is inside it. Its folders and keys (this run found them there and so does not
// log them itself), its files still there (also those the new version no longer ships, and
// a program it kept aside and could not delete), its Game Explorer entry and firewall
// exceptions. Its 'P' and 'Q' lines are the script's own declarations, which the new log
// holds as its script says.
void CarryOverEarlierEntries(CSetupLogFileItem &log)
{
  ISetupFileSystem &files = SetupFileSystem();
  SetupStringList carried;
  for (const WString &entry : log._earlier)
  {
    const char16_t kind = ToUpperAscii(entry[0]);
    if (kind == u'D' || kind == u'K' || kind == u'C' || kind == u'U' || kind == u'G' || kind == u'W' ||
        (kind == u'F' && files.FileExists(entry.substr(2))))
      carried.push_back(entry);
  }
  log.PrependEntries(carried);
}
} // namespace

bool CSetupObject::WriteUninstallLogs()
{
  ISetupFileSystem &files = SetupFileSystem();
  FindEarlierLogs();
  const WString folder = AddTrailingBackslash(_installFolder);
  for (const auto &log : _logFiles)
    for (const WString &name : log->_logs) AddLogEntry(name, u'F', folder + log->_name);
  // The levels of the install folder this run made hold every log: each log names them,
  // also where no file of its own made them (its first item was recorded in no log).
  SetupStringList installLevels;
  for (const WString &level : FolderLevels(RemoveTrailingSeparator(_installFolder)))
    if (WasCreated(level)) installLevels.push_back(u"D:" + level);
  bool all = true;
  for (const auto &log : _logFiles)
  {
    const WString path = folder + log->_name;
    log->PrependEntries(installLevels);
    if (!WasCreated(path)) CarryOverEarlierEntries(*log);
    std::string bytes = WideToUtf8(log->_productId) + "\r\n";
    for (const WString &entry : log->_entries) bytes += WideToUtf8(entry) + "\r\n";
    // Written beside and then renamed over the old log, so that a write that fails leaves
    // the log as it was: an earlier installation's log is never lost.
    const WString temporary = path + u".setup~";
    if (!files.WriteWholeFile(temporary, bytes.data(), bytes.size()) || !KeepReplaced(path) ||
        !files.MoveReplacing(temporary, path))
    {
      files.RemoveFile(temporary);
      SetupMessageBox(FormatSetupText(LocalizeSetupText(u"SETUP_STR_ERR_CREATE_FILE"), path), SetupMbIconError);
      all = false;
      continue;
    }
    RecordCreated(path);
  }
  return all;
}

void CSetupObject::Rollback()
{
  ISetupPlatform &platform = SetupPlatform();
  for (const auto &log : _logFiles)
    for (size_t i = log->_entries.size(); i-- > 0;)
    {
      const WString &entry = log->_entries[i];
      // Files and folders go only when this run made them: a folder that was there before,
      // or a file whose copy never finished, stays.
      const char16_t kind = ToUpperAscii(entry.empty() ? u'\0' : entry[0]);
      if ((kind == u'F' || kind == u'D') && entry.size() > 2 && !WasCreated(entry.substr(2))) continue;
      // Keys likewise: a key of an earlier installation or of the system stays.
      if ((kind == u'K' || kind == u'C') && entry.size() > 2 &&
          !_createdKeys.count(CreatedKeyName(kind == u'K' ? RegistryRoot::LocalMachine : RegistryRoot::ClassesRoot,
                                             entry.substr(2))))
        continue;
      // A value of the user's own registry: its key goes when this run made it.
      if (kind == u'U')
      {
        const size_t colon = entry.find(u':', 2);
        const WString key = entry.substr(2, colon == WString::npos ? WString::npos : colon - 2);
        if (_createdKeys.count(CreatedKeyName(RegistryRoot::CurrentUser, key)))
          DeleteEmptyKey(RegistryRoot::CurrentUser, key);
        continue;
      }
      // The line goes as single-byte text in the system code page; one that has no form
      // there goes as it is, so that a name the code page cannot hold is still undone.
      std::string line;
      if (platform.ToSystemCodePage(entry, line))
        ExecuteLogLine(line);
      else if (entry.size() > 2 && entry[1] == u':')
        ExecuteLogLine(entry[0], entry.substr(2, MaxLogText));
    }
  // Files recorded in no log are this run's too.
  ISetupFileSystem &files = SetupFileSystem();
  for (size_t i = _unloggedTargets.size(); i-- > 0;)
    if (WasCreated(_unloggedTargets[i]) && files.FileExists(_unloggedTargets[i]))
    {
      files.MakeWritable(_unloggedTargets[i]);
      files.RemoveFile(_unloggedTargets[i]);
    }
  // A folder one log names may have held files of a log carried out after it, or of no
  // log: the folders this run made are tried again until no more go.
  for (bool removed = true; removed;)
  {
    removed = false;
    for (const auto &log : _logFiles)
      for (size_t i = log->_entries.size(); i-- > 0;)
      {
        const WString &entry = log->_entries[i];
        if (entry.size() <= 2 || ToUpperAscii(entry[0]) != u'D' || !WasCreated(entry.substr(2))) continue;
        const WString folder = entry.substr(2);
        if (!files.FolderExists(folder)) continue;
        files.SetCurrentFolder(u"C:\\");
        removed = files.RemoveFolder(folder) || removed;
      }
  }
}
