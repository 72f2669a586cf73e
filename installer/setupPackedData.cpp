// The container's part table, the file list, banks over parts and resources, the
// embedded data and the disc lookup.
#include "installer/setupPackedData.hpp"

#include "base/Debugging/diag.hpp"
#include "base/QStream/qfBank.hpp"
#include "base/Strings/rString.hpp"
#include "installer/setupPlatform.hpp"
#include "installer/setupText.hpp"

#include <algorithm>
#include <cstring>

namespace
{
// Finds and unpacks the data an installer carries, either appended to its own container, held as
// module resources or lying beside it in setupNN.bin files. ReadPartTable starts with the
// container's trailer and falls back to the file list and the folders on disk. The bank openers
// put a range of a file or a block of memory behind one bank interface, and ExtractBank writes
// such a bank below the work folder. The CSetupObject methods share the work folder path and flags
// that keep the lazy steps from running twice, so a text lookup may itself trigger the extraction.
uint32_t LoadU32(const unsigned char *bytes)
{
  // Shifting byte by byte reads little-endian at any alignment: the bytes 10 01 00 00 (hex) give
  // 0x110, or 272.
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

bool ReadExactly(ISetupFileSystem::IRandomInput &file, uint64_t position, void *data, uint32_t size)
{
  // A short read counts as failure, so callers never look at a half-filled buffer.
  return file.ReadAt(position, data, size) == int64_t(size);
}

// A file of the installer's file system as a bank's file buffer: windows read at the
// position asked for, so a bank over a range of a large container reads only its range.
class SetupFileBuffer final : public IFileBuffer
{
public:
  SetupFileBuffer(std::unique_ptr<ISetupFileSystem::IRandomInput> file, QFileSize size)
      : _file(std::move(file)), _size(size)
  {
  }

  // No error state is kept here: a failed read shows as LSDiskError in the window from ReadBuffer,
  // or as 0 from Read.
  bool GetError() const override { return false; }
  const char *GetData() const override { return nullptr; }
  QFileSize GetSize() const override { return _size; }
  QIStreamWindow ReadBuffer(QIStreamWindow &buf, QFileSize pos) override
  {
    buf._buffer.Free();
    // At or past the end the window is empty but carries no error. The test must also come before
    // the subtraction below, which would wrap.
    if (pos >= _size) return QIStreamWindow::Empty(pos);
    QFileSize n = std::min<QFileSize>(_size - pos, Window);
    Ref<QIStreamBuffer> window = new QIStreamBuffer(n);
    // The length was already cut to the file's size, so fewer bytes than asked for means a disk
    // error and not the end of the file.
    if (_file->ReadAt(pos, window->Data(), n) != int64_t(n)) return QIStreamWindow::Empty(pos, LSDiskError);
    return QIStreamWindow(window.GetRef(), pos, n);
  }
  QFileSize Read(void *destination, QFileSize pos, QFileSize size) override
  {
    if (pos >= _size) return 0;
    size = std::min(size, _size - pos);
    int64_t got = _file->ReadAt(pos, destination, size);
    // A negative answer must not reach the cast, where it would turn into a huge unsigned count.
    return got < 0 ? 0 : QFileSize(got);
  }
  bool PreloadBuffer(IFileRequestCompletion *, void *, int32_t, QFileSize, QFileSize) override { return true; }
  bool BankQuery(int32_t) const override { return false; }
  bool IsReady() const override { return true; }

private:
  static constexpr QFileSize Window = 0x40000;
  std::unique_ptr<ISetupFileSystem::IRandomInput> _file;
  QFileSize _size;
};

WString FolderOf(const WString &path)
{
  // The separator stays on the result: "C:\a\b.exe" gives "C:\a\", and a bare file name gives an
  // empty folder.
  size_t slash = path.find_last_of(u"\\/");
  return slash == WString::npos ? WString() : path.substr(0, slash + 1);
}

WString PartFileName(int32_t part)
{
  // Part numbers start at 1 and are padded to two digits, so part 1 is setup01.bin.
  return Utf8ToWide(Format("setup%02d.bin", part).Data());
}
} // namespace

int64_t SetupMemoryInput::ReadAt(uint64_t position, void *data, uint32_t size)
{
  if (position >= _size) return 0;
  // The subtraction cannot wrap after the test above; a read across the end is shortened, and its
  // count tells the caller so.
  size_t n = std::min<size_t>(size, _size - size_t(position));
  std::memcpy(data, _data + position, n);
  return int64_t(n);
}

bool ReadBankTrailer(ISetupFileSystem::IRandomInput &file, std::vector<SetupPart> &parts)
{
  parts.clear();
  const uint64_t size = file.GetSize();
  unsigned char word[4];
  // The size is tested first, since size - 4 would wrap for a tiny file; UINT64_MAX is treated as
  // an unknown size.
  if (size < 4 || size == UINT64_MAX || !ReadExactly(file, size - 4, word, 4)) return false;
  const uint64_t record = LoadU32(word);
  // The record holds at least the mark and the count, and lies in the file.
  if (record < 9 || record > size - 4) return false;
  const uint64_t recordStart = size - 4 - record;
  unsigned char head[9];
  if (!ReadExactly(file, recordStart, head, 9) || std::memcmp(head, "BANK", 4) != 0) return false;
  const uint64_t count = LoadU32(head + 5);
  // Nine bytes go to the mark, the extra byte and the count, four to each size. Checking this
  // before the allocation keeps a damaged count from asking for more memory than the record could
  // fill.
  if (count > (record - 9) / 4)
  {
    DiagWarning("The BANK trailer lists %llu parts in %llu bytes", (unsigned long long)count, (unsigned long long)record);
    return false;
  }
  std::vector<unsigned char> sizes(size_t(count) * 4);
  if (count > 0 && !ReadExactly(file, recordStart + 9, sizes.data(), uint32_t(sizes.size()))) return false;
  parts.resize(size_t(count));
  // Only sizes are stored, so the starts are found by walking back from the record. With the
  // record at 979 and sizes 300 and 500, part 2 starts at 479 and part 1 at 179; whatever lies
  // before 179 belongs to no part.
  uint64_t end = recordStart;
  for (size_t k = size_t(count); k-- > 0;)
  {
    uint64_t partSize = LoadU32(&sizes[k * 4]);
    if (partSize > end)
    {
      DiagWarning("The BANK trailer's parts do not fit the file");
      parts.clear();
      return false;
    }
    end -= partSize;
    parts[k] = {end, partSize};
  }
  for (size_t k = 0; k < parts.size(); ++k)
    DiagLog("setup%02d.bin start=%u size=%u", int(k + 1), unsigned(parts[k]._start), unsigned(parts[k]._size));
  return true;
}

bool ParseSetupFileList(const void *data, size_t size, std::vector<SetupBankEntry> &entries)
{
  entries.clear();
  const unsigned char *bytes = static_cast<const unsigned char *>(data);
  size_t at = 0;
  if (size < 4) return false;
  uint32_t count = LoadU32(bytes);
  at = 4;
  // Every entry takes at least a name's end, a size and a part: 6 bytes.
  if (count > (size - at) / 6) return false;
  entries.reserve(count);
  for (uint32_t i = 0; i < count; ++i)
  {
    // A name ends at a zero or at 0xFF, a byte that cannot occur in UTF-8 text.
    size_t end = at;
    while (end < size && bytes[end] != 0 && bytes[end] != 0xFF) ++end;
    // After the terminator there must be five more bytes, four of size and one of part; otherwise
    // the loads below would run past the data.
    if (end >= size || size - end - 1 < 5)
    {
      entries.clear();
      return false;
    }
    SetupBankEntry entry;
    entry._name = Utf8ToWide(std::string_view(reinterpret_cast<const char *>(bytes + at), end - at));
    at = end + 1;
    entry._size = LoadU32(bytes + at);
    // The byte is signed, so 0xFF becomes -1. ReadPartTable looks for values above 0 to decide
    // whether setup01.bin is needed.
    entry._part = int8_t(bytes[at + 4]);
    at += 5;
    // One bad name rejects the whole list, so callers never work with a partial one.
    if (entry._name.empty() || !IsContainedRelativePath(entry._name))
    {
      DiagWarning("The file list names '%s', which would leave its folder", WideToUtf8(entry._name).c_str());
      entries.clear();
      return false;
    }
    entries.push_back(std::move(entry));
  }
  if (at != size)
  {
    entries.clear();
    return false;
  }
  return true;
}

WString MakeTempWorkFolder(WStringView name)
{
  WString temp;
  if (!SetupPlatform().GetTempFolder(temp) || temp.empty()) return WString();
  WString folder(name);
  // The name alone is cleaned, before it is joined, so the temporary folder's own separators
  // survive: "My:App" becomes "My App - Installer". Nothing is created on disk here.
  for (char16_t &c : folder)
    if (c < 0x20 || WStringView(u"\\/:*?\"<>|").find(c) != WStringView::npos) c = u' ';
  return AddTrailingBackslash(temp) + folder + u" - Installer";
}

bool CreateFolderPath(const WString &folder, std::vector<SetupFolderLevel> &made, std::unordered_set<WString> *known)
{
  made.clear();
  ISetupFileSystem &files = SetupFileSystem();
  // The root: a drive "X:\", a server share "\\server\share\", or a leading backslash.
  size_t at = 0;
  if (folder.size() >= 2 && folder[1] == u':')
    at = folder.size() > 2 && (folder[2] == u'\\' || folder[2] == u'/') ? 3 : 2;
  else if (folder.size() >= 2 && (folder[0] == u'\\' || folder[0] == u'/') && (folder[1] == u'\\' || folder[1] == u'/'))
  {
    // For "\\server\share\x" the first level to create is the one after the share. A path that
    // stops at the share has no levels, and the call succeeds with `made` empty.
    size_t server = folder.find_first_of(u"\\/", 2);
    size_t share = server == WString::npos ? WString::npos : folder.find_first_of(u"\\/", server + 1);
    at = share == WString::npos ? folder.size() : share + 1;
  }
  else if (!folder.empty() && (folder[0] == u'\\' || folder[0] == u'/'))
    at = 1;
  while (at < folder.size())
  {
    size_t end = folder.find_first_of(u"\\/", at);
    if (end == WString::npos) end = folder.size();
    // Doubled or trailing separators give an empty piece, which is skipped.
    if (end > at)
    {
      // Each level is the whole path so far: "C:\a\b" gives "C:\a", then "C:\a\b".
      WString level = folder.substr(0, end);
      WString key;
      if (known)
      {
        // Case and slash direction are evened out, so "c:/App" and "C:\APP" share one key.
        key = UpperAscii(level);
        for (char16_t &c : key)
          if (c == u'/') c = u'\\';
        if (known->count(key))
        {
          made.push_back({level, false});
          at = end + 1;
          continue;
        }
      }
      bool exists = files.FolderExists(level);
      // On failure `made` still lists the levels done so far, with those this call created marked;
      // they are not removed here.
      if (!exists && !files.CreateFolder(level)) return false;
      made.push_back({level, !exists});
      if (known) known->insert(std::move(key));
    }
    at = end + 1;
  }
  return true;
}

bool DeleteFolderTree(const WString &folder)
{
  ISetupFileSystem &files = SetupFileSystem();
  std::vector<ISetupFileSystem::Entry> entries;
  // A failed listing is not reported on its own. The results of the inner deletions are dropped
  // too, and the answer rests on the final RemoveFolder.
  files.ListFolder(folder, entries);
  const WString base = AddTrailingBackslash(folder);
  for (const ISetupFileSystem::Entry &entry : entries)
  {
    const WString path = base + entry.name;
    // This test must come before the folder test, or the recursion would enter a junction and
    // delete the files it points at.
    if (files.IsReparsePoint(path))
    {
      // The link goes, what it points at stays: a file link is unlinked, a folder link
      // (a junction) removed as a folder.
      if (!files.RemoveFile(path)) files.RemoveFolder(path);
    }
    else if (entry.folder)
      DeleteFolderTree(path);
    else
    {
      files.MakeWritable(path);
      files.RemoveFile(path);
    }
  }
  files.MakeWritable(folder);
  return files.RemoveFolder(folder);
}

bool OpenMemoryBank(QFBank &bank, const char *name, const void *data, size_t size)
{
  if (size > 0xFFFFFFFEu) return false;
  Ref<IFileBuffer> buffer = new FileBufferFromMemory(data, QFileSize(size));
  return bank.OpenBuffer(name, buffer.GetRef()) && bank.Load();
}

bool OpenSetupBank(QFBank &bank, const WString &path, uint64_t start, uint64_t size)
{
  std::unique_ptr<ISetupFileSystem::IRandomInput> file = SetupFileSystem().OpenInput(path);
  if (!file) return false;
  const uint64_t fileSize = file->GetSize();
  // Size 0 selects the whole file and overrides the start, so it cannot stand for an empty range.
  if (size == 0)
  {
    start = 0;
    size = fileSize;
  }
  // Bank positions are 32-bit: a part must lie in the file and below 4 GiB.
  if (fileSize == UINT64_MAX || start > fileSize || size > fileSize - start || start + size > 0xFFFFFFFEu) return false;
  // The buffer ends where the range ends and not at the file's end, so a container above 4 GiB
  // still works for a part that lies wholly below that limit.
  Ref<IFileBuffer> whole = new SetupFileBuffer(std::move(file), QFileSize(start + size));
  Ref<IFileBuffer> range = new FileBufferSub(whole.GetRef(), QFileSize(start), QFileSize(size));
  return bank.OpenBuffer(WideToUtf8(path).c_str(), range.GetRef()) && bank.Load();
}

bool ExtractBank(const void *data, size_t size, const WString &folder)
{
  QFBank bank;
  if (!OpenMemoryBank(bank, "embedded", data, size)) return false;
  ISetupFileSystem &files = SetupFileSystem();
  bool done = true;
  std::vector<std::string> names;
  // The names are copied first, so the reading and writing below happen after the walk over the
  // bank has finished.
  bank.ForEachEntry([&](const BankFileEntry &entry) { names.emplace_back(entry.name.Data()); });
  std::vector<SetupFolderLevel> made;
  for (const std::string &name : names)
  {
    WString wide = Utf8ToWide(name);
    if (wide.empty() || !IsContainedRelativePath(wide))
    {
      DiagWarning("The embedded entry '%s' would leave the work folder", name.c_str());
      done = false;
      // A refused or failed entry does not stop the rest; `done` remembers it for the answer.
      continue;
    }
    WString path = AddTrailingBackslash(folder) + wide;
    Ref<IFileBuffer> bytes = bank.Read(name.c_str());
    if (!bytes || !CreateFolderPath(FolderOf(path), made))
    {
      done = false;
      continue;
    }
    std::unique_ptr<ISetupFileSystem::IOutput> out = files.CreateOutput(path);
    bool written = out != nullptr;
    char block[0x10000];
    // An entry of length zero skips the loop and still leaves an empty file.
    for (QFileSize at = 0; written && at < bytes->GetSize();)
    {
      QFileSize n = bytes->Read(block, at, std::min<QFileSize>(sizeof(block), bytes->GetSize() - at));
      // Getting no bytes before the end counts as failure, which also keeps the loop from spinning
      // forever.
      written = n > 0 && out->Write(block, n);
      at += n;
    }
    // Close runs after a failed write as well, and its own failure makes the file count as not
    // written.
    if (out && !out->Close()) written = false;
    if (!written) done = false;
  }
  return done;
}

bool FindCdDrive(const CCdRom &disc, bool testVolumeLabel, WString &root)
{
  ISetupPlatform &platform = SetupPlatform();
  for (const WString &drive : platform.GetDriveRoots())
  {
    WString label;
    bool labelMatches = platform.GetVolumeLabel(drive, label) && EqualNoCase(label, disc._volumeLabel);
    // The check file is required in both modes; without the label test it alone decides. `root` is
    // left as it was when no drive fits.
    if ((labelMatches || !testVolumeLabel) && SetupFileSystem().FileExists(AddTrailingBackslash(drive) + disc._checkFile))
    {
      root = drive;
      return true;
    }
  }
  return false;
}

void CSetupObject::LoadFileList()
{
  if (_bankEntriesLoaded || _fileListTried) return;
  // Set before the attempt, so a missing or damaged list is looked for and warned about once.
  _fileListTried = true;
  const void *data;
  uint32_t size;
  if (!FindSetupResource(_sourceModule, u"SETUP_FILE_LIST", data, size)) return;
  if (!ParseSetupFileList(data, size, _bankEntries))
  {
    DiagWarning("The file list SETUP_FILE_LIST is damaged; no file is taken from the packed data");
    return;
  }
  _bankEntriesLoaded = true;
}

void CSetupObject::ExtractEmbeddedData()
{
  if (_dataExtracted) return;
  if (_extractEmbeddedData)
  {
    // With a replacement function set, this method leaves _dataExtracted alone, so the function
    // runs on each call until something sets that flag.
    _extractEmbeddedData(*this);
    return;
  }
  // Set before the work, so a failed extraction is not repeated on every later lookup that misses.
  _dataExtracted = true;
  ExtractNamedBank(u"SETUP_3RD_PARTY_AND_DATA");
}

bool CSetupObject::MakeWorkFolder()
{
  if (_workFolder.empty()) _workFolder = MakeTempWorkFolder(SetupTexts().applicationName);
  if (_workFolder.empty()) return false;
  std::vector<SetupFolderLevel> made;
  // The last level is the work folder itself. The flag below is set but never cleared here, so a
  // later call that finds the folder already there does not lose the fact that this run made it.
  if (!::CreateFolderPath(_workFolder, made)) return false;
  // Only a folder this run made is deleted at the end, never one that was there before.
  if (!made.empty() && made.back().created) _workFolderCreated = true;
  return true;
}

void CSetupObject::ExtractNamedBank(WStringView resource)
{
  const void *data;
  uint32_t size;
  if (_workFolder.empty()) _workFolder = MakeTempWorkFolder(SetupTexts().applicationName);
  // The resource is looked up before the folder is made, so a setup without it leaves no empty
  // folder behind.
  if (_workFolder.empty() || !FindSetupResource(_sourceModule, resource, data, size)) return;
  if (!MakeWorkFolder() || !ExtractBank(data, size, _workFolder))
    DiagWarning("The embedded bank %s could not be extracted whole to '%s'", WideToUtf8(resource).c_str(),
                WideToUtf8(_workFolder).c_str());
}

std::string CSetupObject::ReadDataText(const WString &name, bool report)
{
  const void *data;
  uint32_t size;
  // The search goes from the most specific place outwards: a resource, then the extracted work
  // folder, then the source folder or the path as given.
  if (FindSetupResource(_sourceModule, name, data, size)) return std::string(static_cast<const char *>(data), size);
  ExtractEmbeddedData();
  std::string bytes;
  ISetupFileSystem &files = SetupFileSystem();
  if (!_workFolder.empty() && IsContainedRelativePath(name) &&
      files.ReadWholeFile(AddTrailingBackslash(_workFolder) + name, bytes, MaxScriptBytes))
    return bytes;
  // A relative name lies in the source folder, which is not the current folder when setup
  // was started from another one.
  const WString path = IsContainedRelativePath(name) ? _sourceFolder + name : name;
  if (files.ReadWholeFile(path, bytes, MaxScriptBytes)) return bytes;
  if (report) ReportMissingFile(path, &_result);
  // An empty text can also come from an empty file; with `report` set, the missing file is
  // recorded in _result.
  return std::string();
}

bool CSetupObject::ReadPartTable()
{
  _partsRead = true;
  const WString container = _sourceModule.empty() ? SetupPlatform().GetProgramPath() : _sourceModule;
  if (std::unique_ptr<ISetupFileSystem::IRandomInput> file = SetupFileSystem().OpenInput(container))
    ReadBankTrailer(*file, _parts);
  // A trailer listing zero parts is handled like no trailer, because the table and not the
  // reader's answer is tested.
  if (!_parts.empty()) return true;
  LoadFileList();
  // If no entry names a part above 0, which includes an empty list, no separate data file is
  // needed and the call succeeds.
  if (std::none_of(_bankEntries.begin(), _bankEntries.end(), [](const SetupBankEntry &e) { return e._part > 0; })) return true;
  const WString first = PartFileName(1);
  // The source folder is tried first, then the container's own. Finding part 1 is enough to settle
  // _dataFolder; the other parts are not checked here.
  for (const WString &folder : {_sourceFolder, FolderOf(container)})
    if (!folder.empty() && SetupFileSystem().FileExists(AddTrailingBackslash(folder) + first))
    {
      _dataFolder = AddTrailingBackslash(folder);
      return true;
    }
  return false;
}
