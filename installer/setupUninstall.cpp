// The uninstall logs: written into the install folder, and carried out newest first to
// undo a failed or cancelled installation.
#include "installer/setupUninstall.hpp"

#include "installer/setupFileSystem.hpp"
#include "installer/setupGameExplorer.hpp"
#include "installer/setupObject.hpp"
#include "installer/setupText.hpp"

#include <cstdio>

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
// A run over an earlier installation of the same product replaces its log. The folders
// and registry keys that installation made are still the installation's (this run found
// them there and so does not log them itself), so the new log names them too, before its
// own lines: the uninstall, newest line first, reaches them after what is inside them.
// So does a file it kept aside and could not delete, while that is still there.
void CarryOverEarlierEntries(CSetupLogFileItem &log, const WString &path)
{
  ISetupFileSystem &files = SetupFileSystem();
  std::string bytes;
  if (!files.FileExists(path) || !files.ReadWholeFile(path, bytes, CSetupObject::MaxScriptBytes)) return;
  SetupStringList carried;
  size_t at = 0;
  for (bool first = true; at < bytes.size(); first = false)
  {
    size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) end = bytes.size();
    const std::string_view line(bytes.data() + at, end - at);
    at = end + 2;
    if (first)
    {
      if (Utf8ToWide(line) != log._productId) return;
      continue;
    }
    if (line.size() <= 2 || line[1] != ':') continue;
    const char kind = char(ToUpperAscii(char16_t(line[0])));
    const WString entry = Utf8ToWide(line);
    if (kind == 'D' || kind == 'K' || kind == 'C' || kind == 'U' ||
        (kind == 'F' && CSetupObject::IsKeptAsideName(entry.substr(2)) && files.FileExists(entry.substr(2))))
      carried.push_back(entry);
  }
  log.PrependEntries(carried);
}
} // namespace

bool CSetupObject::WriteUninstallLogs()
{
  const WString folder = AddTrailingBackslash(_installFolder);
  for (const auto &log : _logFiles)
    for (const WString &name : log->_logs) AddLogEntry(name, u'F', folder + log->_name);
  bool all = true;
  for (const auto &log : _logFiles)
  {
    const WString path = folder + log->_name;
    if (!WasCreated(path)) CarryOverEarlierEntries(*log, path);
    std::string bytes = WideToUtf8(log->_productId) + "\r\n";
    for (const WString &entry : log->_entries) bytes += WideToUtf8(entry) + "\r\n";
    if (!KeepReplaced(path) || !SetupFileSystem().WriteWholeFile(path, bytes.data(), bytes.size()))
    {
      // The other logs are still written; the installation's result stays what it is.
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
}
