// What parsing leaves behind: folder lines expanded into file items, the CRC list read and
// matched to the items, and the byte thresholds of the pictures.
#include "installer/setupObject.hpp"

#include "installer/setupFileSystem.hpp"
#include "installer/setupPlatform.hpp"
#include "installer/setupText.hpp"

#include <cmath>
#include <string>

namespace
{
// The folder and a name below it, with one backslash between them.
WString Join(const WString &folder, WStringView name)
{
  while (!name.empty() && (name.front() == u'\\' || name.front() == u'/')) name.remove_prefix(1);
  if (folder.empty()) return WString(name);
  return AddTrailingBackslash(folder) + WString(name);
}

struct DiskWalk
{
  CSetupObject &setup;
  const SetupStringList *logs;
  CCdRom *disc;
  size_t &position;

  void Folder(const WString &baseFolder, const WString &source, const WString &target, int32_t depth)
  {
    std::vector<ISetupFileSystem::Entry> entries;
    if (!SetupFileSystem().ListFolder(Join(baseFolder, source), entries)) return;
    for (const ISetupFileSystem::Entry &entry : entries)
    {
      if (entry.folder)
      {
        if (entry.name.empty() || entry.name[0] == u'.' || depth >= CSetupObject::MaxWalkDepth) continue;
        Folder(baseFolder, Join(source, entry.name), Join(target, entry.name), depth + 1);
        continue;
      }
      auto item = std::make_unique<CSetupFileItem>(logs);
      item->_source = Join(source, entry.name);
      item->_target = RemoveGzExtension(Join(target, entry.name));
      item->_disc = disc;
      setup._fileItems.insert(setup._fileItems.begin() + std::ptrdiff_t(position++), std::move(item));
    }
  }
};
} // namespace

bool CSetupObject::WalkFolder(const SetupStringList *logs, const WString &baseFolder, const WString &sourceFolder,
                              const WString &targetFolder, CCdRom *disc, size_t &position)
{
  if (position > _fileItems.size()) position = _fileItems.size();
  LoadFileList();
  if (_bankEntriesLoaded && !_bankEntries.empty())
  {
    // An entry belongs to the folder when the folder's name is followed by a separator
    // (or the folder ends with one), so "database\x" is not in the folder "data".
    const bool endsWithSeparator = !sourceFolder.empty() && (sourceFolder.back() == u'\\' || sourceFolder.back() == u'/');
    for (const SetupBankEntry &entry : _bankEntries)
    {
      if (!StartsWithNoCase(entry._name, sourceFolder)) continue;
      WStringView rest = WStringView(entry._name).substr(sourceFolder.size());
      if (!sourceFolder.empty() && !endsWithSeparator && (rest.empty() || (rest[0] != u'\\' && rest[0] != u'/'))) continue;
      while (!rest.empty() && (rest[0] == u'\\' || rest[0] == u'/')) rest.remove_prefix(1);
      if (rest.empty()) continue;
      if (!IsContainedRelativePath(rest) || !IsContainedRelativePath(entry._name)) return false;
      auto item = std::make_unique<CSetupFileItem>(logs);
      item->_source = entry._name;
      item->_target = RemoveGzExtension(Join(targetFolder, rest));
      item->_part = entry._part;
      item->_entrySize = entry._size;
      item->_disc = disc;
      _fileItems.insert(_fileItems.begin() + std::ptrdiff_t(position++), std::move(item));
    }
    return true;
  }
  DiskWalk walk{*this, logs, disc, position};
  walk.Folder(baseFolder, sourceFolder, targetFolder, 0);
  return true;
}

void CSetupObject::ApplyCrcList(size_t first, size_t end)
{
  end = std::min(end, _fileItems.size());
  for (CCrcFile &line : _crcFiles)
  {
    const WString name = RemoveGzExtension(line._name);
    for (size_t i = first; i < end; ++i)
    {
      CSetupFileItem *item = _fileItems[i].get();
      if (!item || item->_folder || !EqualNoCase(RemoveGzExtension(item->_source), name)) continue;
      item->_expectedCrc = line._crc;
      item->_hasCrc = true;
      line._matched = true;
      break;
    }
  }
}

void CSetupObject::ReportUnmatchedCrcLines()
{
  constexpr size_t listed = 10;
  WString names;
  size_t unmatched = 0;
  for (const CCrcFile &line : _crcFiles)
    if (!line._matched && ++unmatched <= listed) names += u"\n" + line._name;
  if (unmatched == 0) return;
  if (unmatched > listed) names += u"\n... and " + Utf8ToWide(std::to_string(unmatched - listed)) + u" more";
  SetupMessageBox(u"setup.crc names files that are not part of this installation, so the files these lines were "
                  u"meant for were copied without their check:" + names,
                  SetupMbIconExclamation);
}

int8_t CSetupObject::FindBankEntry(WStringView name)
{
  LoadFileList();
  for (const SetupBankEntry &entry : _bankEntries)
    if (EqualNoCase(entry._name, name)) return entry._part;
  return -1;
}

void CSetupObject::ReadCrcList()
{
  ExtractEmbeddedData();
  ISetupFileSystem &files = SetupFileSystem();
  std::string bytes;
  bool found = !_workFolder.empty() && files.ReadWholeFile(Join(_workFolder, u"setup.crc"), bytes, MaxScriptBytes);
  if (!found && !files.ReadWholeFile(_sourceFolder + u"setup.crc", bytes, MaxScriptBytes)) return;

  // The list is text as setup.dat and setup.csv are: UTF-8, with or without its mark.
  size_t at = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (at < bytes.size())
  {
    size_t end = bytes.find('\n', at);
    size_t next = end == std::string::npos ? bytes.size() : end + 1;
    if (end == std::string::npos) end = bytes.size();
    std::string_view line(bytes.data() + at, end - at);
    at = next;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A line that does not fit the line buffer of the format is not a CRC line.
    if (line.size() > 1022) continue;
    // The CRC is the last blank-separated field and the name everything before it, so a
    // name may hold blanks ("data\maps\First Level.map 1A2B3C4D").
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    size_t blank = line.find_last_of(" \t");
    if (blank == std::string_view::npos) continue;
    std::string_view number = line.substr(blank + 1);
    std::string_view name = line.substr(0, blank);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
    if (name.empty()) continue;
    size_t i = 0;
    if (i + 1 < number.size() && number[i] == '0' && (number[i + 1] == 'x' || number[i + 1] == 'X')) i += 2;
    uint64_t crc = 0;
    bool fits = true;
    for (; i < number.size(); ++i)
    {
      char c = number[i];
      int digit = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
      if (digit < 0) break;
      crc = crc * 16 + uint64_t(digit);
      if (crc > 0xFFFFFFFFu) fits = false;
      if (!fits) break;
    }
    if (!fits) continue;
    // A name that is not UTF-8 is single-byte text in the system code page, as lists
    // written by older tools hold it.
    WString wide = Utf8ToWide(name);
    if (WideToUtf8(wide) != name) wide = SetupPlatform().FromSystemCodePage(name);
    _crcFiles.push_back({std::move(wide), uint32_t(crc)});
  }
}

void CSetupObject::SetPictureThresholds()
{
  double total = 0;
  for (const auto &picture : _pictures) total += picture->_weight;
  // Without a positive sum of weights there is no share to give: every picture from 0.
  const bool shares = total > 0 && std::isfinite(total);
  const double perWeight = shares ? double(_totalBytes) / total : 0;
  double before = 0;
  for (const auto &picture : _pictures)
  {
    double threshold = shares ? perWeight * before + 0.5 : 0;
    if (!(threshold > 0))
      picture->_threshold = 0;
    else if (threshold >= 9.2e18)
      picture->_threshold = INT64_MAX;
    else
      picture->_threshold = int64_t(threshold);
    before += picture->_weight;
  }
}
