// The copy worker: one thread serves the whole copy, taking each file that StartCopy
// prepared and copying it in blocks, with the CRC check, retries for plain files and
// cancel; what is copied reaches the target's name only when it is whole and its CRC
// matched.
#include "installer/setupObject.hpp"

#include "base/Debugging/crc32.hpp"
#include "base/Debugging/diag.hpp"
#include "base/QStream/qfBank.hpp"
#include "base/Strings/rString.hpp"
#include "installer/setupFileSystem.hpp"
#include "installer/setupGzStream.hpp"
#include "installer/setupPackedData.hpp"
#include "installer/setupText.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <system_error>
#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
#include <immintrin.h>
#endif

namespace
{
constexpr uint32_t BlockSize = 0x40000;
constexpr int32_t PlainAttempts = 10;

// The name a file is written under until it is whole.
WString TemporaryName(const WString &target)
{
  return target + u".setup~";
}

WString Upper(const WString &path)
{
  WString key = UpperAscii(path);
  for (char16_t &c : key)
    if (c == u'/') c = u'\\';
  return key;
}

// A stream read as the worker reads files: an error of the stream is a read error.
struct StreamInput final : ISetupFileSystem::IInput
{
  QIStream &stream;
  explicit StreamInput(QIStream &in) : stream(in) {}
  int64_t Read(void *data, uint32_t size) override
  {
    QFileSize n = stream.Read(data, size);
    return stream.GetError() != LSOK ? -1 : int64_t(n);
  }
};

// How long a side that waits for the other looks at the flag before it sleeps. A small
// file's copy, or the start of the next file, takes some tens of microseconds: less than
// putting a thread to sleep and waking it again costs, which would otherwise be paid twice
// per file. A longer wait ends in the condition's sleep, so a large file costs nothing,
// and on a machine short of cores a waiting side soon gives its core back.
constexpr auto SpinTime = std::chrono::microseconds(60);

template <class Ready>
bool SpinUntil(const Ready &ready)
{
  const auto until = std::chrono::steady_clock::now() + SpinTime;
  for (uint32_t turn = 1;; ++turn)
  {
    if (ready()) return true;
#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
    _mm_pause();
#endif
    if (turn % 64 == 0 && std::chrono::steady_clock::now() >= until) return ready();
  }
}

// Looks at the flag for a moment unless recent looks found nothing in time: a large file
// or a machine whose cores are all busy (where looking would keep the other thread from
// a core) then makes the waits sleep at once, for twice as many waits after each miss.
template <class Ready>
bool SpinIfWorthIt(CSetupObject::SpinGate &gate, const Ready &ready)
{
  if (gate.skip > 0)
  {
    --gate.skip;
    return false;
  }
  if (SpinUntil(ready))
  {
    gate.backoff = 0;
    return true;
  }
  gate.backoff = gate.backoff == 0 ? 4 : std::min<uint32_t>(gate.backoff * 2, 64);
  gate.skip = gate.backoff;
  return false;
}

// The lock, taken once the other side has let it go: the flag a waiting side looks at is
// set while the other side still holds the lock, and a lock that would sleep at once costs
// a sleep and a wake for a hold of a few instructions.
void LockSoon(std::unique_lock<std::mutex> &hold)
{
  for (int turn = 0; turn < 256; ++turn)
  {
    if (hold.try_lock()) return;
#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
    _mm_pause();
#endif
  }
  hold.lock();
}

bool EndsWithGz(const WString &name)
{
  size_t slash = name.find_last_of(u"\\/");
  WString file = slash == WString::npos ? name : name.substr(slash + 1);
  size_t dot = file.rfind(u'.');
  return dot != WString::npos && EqualNoCase(WStringView(file).substr(dot), u".gz");
}
} // namespace

CSetupObject::~CSetupObject()
{
  StopCopy();
}

bool CSetupObject::IsCopying()
{
  std::lock_guard<std::mutex> hold(_lock);
  return _copying;
}

void CSetupObject::StopCopy()
{
  {
    std::unique_lock<std::mutex> hold(_lock);
    if (_copying) _cancel = true;
    _copyDone.wait(hold, [this] { return !_copying; });
    _quit = true;
  }
  _wake.notify_all();
  if (_thread.joinable()) _thread.join();
  std::lock_guard<std::mutex> hold(_lock);
  _quit = false;
}

void CSetupObject::WaitForCopy()
{
  std::unique_lock<std::mutex> hold(_lock, std::defer_lock);
  if (SpinIfWorthIt(_waitSpin, [this] { return !_copying; }))
    LockSoon(hold);
  else
    hold.lock();
  _copyDone.wait(hold, [this] { return !_copying; });
}

bool CSetupObject::WaitForCopy(std::chrono::steady_clock::time_point deadline)
{
  std::unique_lock<std::mutex> hold(_lock, std::defer_lock);
  if (SpinIfWorthIt(_waitSpin, [this] { return !_copying; }))
    LockSoon(hold);
  else
    hold.lock();
  return _copyDone.wait_until(hold, deadline, [this] { return !_copying; });
}

bool CSetupObject::GetCopyError(WString &text)
{
  std::lock_guard<std::mutex> hold(_lock);
  if (_copying) return false;
  text = _errorText;
  return !text.empty();
}

void CSetupObject::WorkerLoop()
{
  _block.reset(new char[BlockSize]);
  for (;;)
  {
    std::unique_lock<std::mutex> hold(_lock, std::defer_lock);
    if (SpinIfWorthIt(_workerSpin, [this] { return _jobReady.load(); }))
      LockSoon(hold);
    else
      hold.lock();
    _wake.wait(hold, [this] { return _jobReady || _quit; });
    if (!_jobReady) return;
    _jobReady = false;
    hold.unlock();
    CopyThread();
  }
}

void CSetupObject::LogFolderLevels(const SetupStringList &logs, const std::vector<SetupFolderLevel> &levels)
{
  for (const SetupFolderLevel &level : levels)
    if (level.created) RecordCreated(level.path);
  // A level made for an earlier item (of another log, or of none) is this log's too: each
  // log's uninstall must find every folder its files lie in. An item recorded in no log (a
  // program that runs once and is deleted) leaves the folders it made to every log.
  const SetupStringList every = [&] {
    SetupStringList names;
    if (logs.empty())
      for (const auto &log : _logFiles)
        if (log) names.push_back(log->_name);
    return names;
  }();
  for (const SetupFolderLevel &level : levels)
    if (WasCreated(level.path))
      for (const WString &log : logs.empty() ? every : logs) AddLogEntry(log, u'D', level.path);
}

void CSetupObject::RecordCreated(const WString &path)
{
  std::lock_guard<std::mutex> hold(_lock);
  _created.insert(Upper(path));
}

bool CSetupObject::WasCreated(const WString &path)
{
  std::lock_guard<std::mutex> hold(_lock);
  return _created.count(Upper(path)) > 0;
}

namespace
{
const char16_t KeptAsideMark[] = u".setup-old";
}

bool CSetupObject::IsKeptAsideName(WStringView path)
{
  if (path.empty() || path.back() != u'~') return false;
  size_t digits = path.size() - 1;
  while (digits > 0 && path[digits - 1] >= u'0' && path[digits - 1] <= u'9') --digits;
  const size_t mark = std::size(KeptAsideMark) - 1;
  return digits > mark && EqualNoCase(path.substr(digits - mark, mark), KeptAsideMark);
}

bool CSetupObject::KeepReplaced(const WString &path)
{
  ISetupFileSystem &files = SetupFileSystem();
  if (!files.FileExists(path) || WasCreated(path)) return true;
  // A name no file has: an earlier run that never ended may have left one of its own.
  WString kept;
  for (int32_t n = 0;; ++n)
  {
    kept = path + KeptAsideMark + (n ? Utf8ToWide(std::to_string(n)) : WString()) + u"~";
    if (!files.FileExists(kept) && !files.FolderExists(kept)) break;
    if (n == 999) return false;
  }
  if (!files.MoveReplacing(path, kept)) return false;
  std::lock_guard<std::mutex> hold(_lock);
  _replaced.emplace_back(path, kept);
  return true;
}

void CSetupObject::RestoreReplaced()
{
  ISetupFileSystem &files = SetupFileSystem();
  std::vector<std::pair<WString, WString>> replaced;
  {
    std::lock_guard<std::mutex> hold(_lock);
    replaced.swap(_replaced);
  }
  for (size_t i = replaced.size(); i-- > 0;)
  {
    const auto &[path, kept] = replaced[i];
    // What this run put there goes, whatever the rollback left of it.
    if (files.FileExists(path))
    {
      files.MakeWritable(path);
      files.RemoveFile(path);
    }
    if (!files.MoveReplacing(kept, path))
      DiagWarning("'%s' could not be put back; it is kept as '%s'", WideToUtf8(path).c_str(), WideToUtf8(kept).c_str());
  }
}

bool CSetupObject::DropReplaced()
{
  ISetupFileSystem &files = SetupFileSystem();
  std::vector<std::pair<WString, WString>> replaced;
  {
    std::lock_guard<std::mutex> hold(_lock);
    replaced.swap(_replaced);
  }
  bool named = false;
  for (const auto &[path, kept] : replaced)
  {
    files.MakeWritable(kept);
    if (files.RemoveFile(kept) || !files.FileExists(kept)) continue;
    // A running program's file can be renamed but not deleted. It is the installation's
    // now: the logs that name the file it was replaced by name it too, after everything
    // else, so the uninstall deletes it before it removes its folder.
    const WString line = u"F:" + path;
    bool inLog = false;
    for (const auto &log : _logFiles)
      if (std::find(log->_entries.begin(), log->_entries.end(), line) != log->_entries.end())
      {
        log->AddEntry(u'F', kept);
        inLog = true;
      }
    if (!inLog) DiagWarning("'%s' could not be deleted and no log names it", WideToUtf8(kept).c_str());
    named = named || inLog;
  }
  return named;
}

namespace
{
// The worker's messages, localised on the user-interface thread before the worker starts,
// so the worker never reads the shared localisation table.
const char *const CopyMessageIds[] = {"SETUP_STR_ERR_FILE_READ", "SETUP_STR_ERR_CREATE_FILE", "SETUP_STR_ERR_FILE_WRITE",
                                      "SETUP_STR_ERR_FILE_CRC", "SETUP_STR_BIN_FILE_NOT_FOUND"};
} // namespace

void CSetupObject::SetCopyError(const char *id, const WString &path, const WString &cause)
{
  WString text;
  for (size_t i = 0; i < std::size(CopyMessageIds); ++i)
    if (strcmp(CopyMessageIds[i], id) == 0) text = FormatSetupText(_copyMessages[i], path);
  // "cannot be written" alone leaves the user guessing: a full disk, a locked file and a
  // missing right each want something else done.
  if (!cause.empty()) text += u"\n\n" + cause;
  std::lock_guard<std::mutex> hold(_lock);
  _errorText = std::move(text);
}

bool CSetupObject::StartCopy(const SetupStringList &logs, const WString &target, const WString &source,
                             uint32_t expectedCrc, bool hasCrc, const CSetupFileItem &item)
{
  if (IsCopying()) return false;
  WString from = _currentCd ? _cdRoot + AddTrailingBackslash(_currentCd->_folder) + source : _sourceFolder + source;
  if (_currentCd && _currentCd->_folder.empty()) from = _cdRoot + source;
  if (item._part == -1)
  {
    WString extracted = _workFolder.empty() ? WString() : AddTrailingBackslash(_workFolder) + source;
    if (!extracted.empty() && SetupFileSystem().FileExists(extracted))
      from = extracted;
    else if (!SetupFileExists(from, true, &_result))
      return false;
  }
  if (_copyMessages[0].empty())
    for (size_t i = 0; i < std::size(CopyMessageIds); ++i) _copyMessages[i] = LocalizeSetupText(Utf8ToWide(CopyMessageIds[i]));
  {
    std::lock_guard<std::mutex> hold(_lock);
    _currentTarget = target;
    _currentSource = from;
    _expectedCrc = expectedCrc;
    _hasCrc = hasCrc;
    _cancel = false;
    _copying = false;
    _errorText.clear();
    _currentPart = item._part;
    _currentEntrySize = item._entrySize;
    _currentName = source;
  }

  // The target's folders; each level this run made is recorded in every log of the file,
  // so that the uninstall removes it, while a folder that was there before is never named.
  WString full = target;
  const bool absolute = (full.size() >= 2 && full[1] == u':') || (!full.empty() && (full[0] == u'\\' || full[0] == u'/'));
  if (!absolute) full = AddTrailingBackslash(SetupFileSystem().GetCurrentFolder()) + full;
  size_t slash = full.find_last_of(u"\\/");
  std::vector<SetupFolderLevel> levels;
  const bool made = slash == WString::npos || ::CreateFolderPath(full.substr(0, slash), levels, &_knownFolders);
  // Also the levels made before one failed: the rollback removes them.
  LogFolderLevels(logs, levels);
  if (!made)
  {
    SetupMessageBox(FormatSetupText(LocalizeSetupText(u"SETUP_STR_UNABLE_CREATE_PATH"), target), SetupMbIconError);
    return false;
  }

  if (!_thread.joinable())
  {
    try
    {
      _thread = std::thread([this] { WorkerLoop(); });
    }
    catch (const std::system_error &)
    {
      // Without a worker nothing would ever clear the flag the install waits on.
      SetupMessageBox(u"Cannot create Thread.", SetupMbIconError);
      std::lock_guard<std::mutex> hold(_lock);
      _errorText = u"Cannot create Thread.";
      return false;
    }
  }
  {
    std::lock_guard<std::mutex> hold(_lock);
    _copying = true;
    _jobReady = true;
  }
  _wake.notify_one();
  for (const WString &log : logs) AddLogEntry(log, u'F', target);
  if (logs.empty()) _unloggedTargets.push_back(target);
  return true;
}

void CSetupObject::CopyThread()
{
  WString source, target;
  uint32_t expectedCrc;
  bool hasCrc;
  int8_t part;
  bool partsFound = true;
  {
    std::lock_guard<std::mutex> hold(_lock);
    source = _currentSource;
    target = _currentTarget;
    expectedCrc = _expectedCrc;
    hasCrc = _hasCrc;
    part = _currentPart;
    if (!_partsRead) partsFound = ReadPartTable();
  }
  if (!partsFound)
  {
    // The program's list says its files lie in packed data that neither the program's own
    // file (cut short or damaged) nor a part file beside it holds.
    SetCopyError("SETUP_STR_BIN_FILE_NOT_FOUND", _sourceFolder + u"setup01.bin");
    const WString container = _sourceModule.empty() ? SetupPlatform().GetProgramPath() : _sourceModule;
    std::lock_guard<std::mutex> hold(_lock);
    _errorText += u"\n\nThe installer's own data is damaged or incomplete: " + container +
                  u" does not hold the packed data its file list names.";
  }
  else if (part < 0)
    CopyPlainFile(source, target, hasCrc, expectedCrc);
  else
    CopyBankEntry(source, target, part, hasCrc, expectedCrc);
  {
    std::lock_guard<std::mutex> hold(_lock);
    _copying = false;
  }
  _copyDone.notify_all();
}

void CSetupObject::CopyPlainFile(const WString &source, const WString &target, bool hasCrc, uint32_t expectedCrc)
{
  ISetupFileSystem &files = SetupFileSystem();
  for (int32_t attempt = 0; attempt < PlainAttempts; ++attempt)
  {
    std::unique_ptr<ISetupFileSystem::IInput> in = files.OpenGzInput(source);
    if (!in) return SetCopyError("SETUP_STR_ERR_FILE_READ", source, files.LastFailure());
    if (files.FileExists(target) && !files.MakeWritable(target))
      return SetCopyError("SETUP_STR_ERR_CREATE_FILE", target, files.LastFailure());
    if (CopyAttempt(*in, source, target, hasCrc, expectedCrc, _block.get())) return;
  }
  // The source is what is damaged: the target never took its bytes.
  SetCopyError("SETUP_STR_ERR_FILE_CRC", source);
}

bool CSetupObject::CopyAttempt(ISetupFileSystem::IInput &in, const WString &source, const WString &target, bool hasCrc,
                               uint32_t expectedCrc, char *block)
{
  ISetupFileSystem &files = SetupFileSystem();
  const WString temporary = TemporaryName(target);
  std::unique_ptr<ISetupFileSystem::IOutput> out = files.CreateOutput(temporary);
  if (!out)
  {
    SetCopyError("SETUP_STR_ERR_CREATE_FILE", target, files.LastFailure());
    return true;
  }
  Crc32 crc;
  int64_t copied = 0;
  bool cancelled = false;
  const char *error = nullptr;
  WString cause;
  for (;;)
  {
    int64_t n = in.Read(block, BlockSize);
    if (n < 0) error = "SETUP_STR_ERR_FILE_READ";
    if (n <= 0) break;
    if (hasCrc) crc.Add(block, size_t(n));
    if (!out->Write(block, uint32_t(n)))
    {
      error = "SETUP_STR_ERR_FILE_WRITE";
      cause = files.LastFailure();
      break;
    }
    copied += n;
    std::lock_guard<std::mutex> hold(_lock);
    _bytesDone += n;
    if (_cancel)
    {
      cancelled = true;
      break;
    }
  }
  if (!out->Close() && !error)
  {
    error = "SETUP_STR_ERR_FILE_WRITE";
    cause = files.LastFailure();
  }
  out.reset();
  if (error || cancelled)
  {
    files.RemoveFile(temporary);
    if (error) SetCopyError(error, strcmp(error, "SETUP_STR_ERR_FILE_READ") == 0 ? source : target, cause);
    return true;
  }
  if (hasCrc && crc.GetValue() != expectedCrc)
  {
    files.RemoveFile(temporary);
    std::lock_guard<std::mutex> hold(_lock);
    _bytesDone -= copied;
    return false;
  }
  // A file of an earlier installation is kept aside, not overwritten, until the run has
  // succeeded; a file that cannot be moved (a running program) is an error that loses
  // nothing.
  if (!KeepReplaced(target) || !files.MoveReplacing(temporary, target))
  {
    cause = files.LastFailure();
    files.RemoveFile(temporary);
    SetCopyError("SETUP_STR_ERR_CREATE_FILE", target, cause);
    return true;
  }
  RecordCreated(target);
  return true;
}

void CSetupObject::CopyBankEntry(const WString &source, const WString &target, int8_t part, bool hasCrc,
                                 uint32_t expectedCrc)
{
  std::string name;
  {
    std::lock_guard<std::mutex> hold(_lock);
    name = WideToUtf8(_currentName);
  }
  for (char &c : name)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');

  QFBank bank;
  bool opened;
  // Messages name the file that holds the entry, and the entry in it.
  WString named = source;
  if (part > 0)
  {
    WString holder;
    if (!_parts.empty())
    {
      holder = _sourceModule.empty() ? SetupPlatform().GetProgramPath() : _sourceModule;
      SetupPart range = size_t(part) <= _parts.size() ? _parts[size_t(part) - 1] : SetupPart();
      opened = OpenSetupBank(bank, holder, range._start, range._size);
    }
    else
    {
      holder = _dataFolder + Utf8ToWide(Format("setup%02d.bin", int(part)).Data());
      opened = OpenSetupBank(bank, holder, 0, 0);
    }
    named = holder + u" (" + Utf8ToWide(name) + u")";
  }
  else
  {
    const void *data;
    uint32_t size;
    // The resource is a bank of its own of one entry: its bytes are the file.
    opened = FindSetupResource(_sourceModule, Utf8ToWide(name), data, size);
    if (opened)
    {
      Ref<IFileBuffer> bytes = new FileBufferFromMemory(data, size);
      return CopyStream(bytes.GetRef(), source, source, target, hasCrc, expectedCrc);
    }
  }
  Ref<IFileBuffer> entry;
  if (opened && bank.Load())
  {
    const BankFileEntry &found = bank.FindEntry(name.c_str());
    // A stored entry must lie whole in its part: a shorter one is damaged, not shorter.
    if (!QFBank::IsNull(found) &&
        (found.compressedMagic != BankStored ||
         uint64_t(found.startOffset) + found.length <= bank.GetFileBuffer()->GetSize()))
      entry = bank.Read(name.c_str());
  }
  if (!entry) return SetCopyError("SETUP_STR_ERR_FILE_READ", named);
  CopyStream(entry.GetRef(), source, named, target, hasCrc, expectedCrc);
}

void CSetupObject::CopyStream(IFileBuffer *bytes, const WString &source, const WString &named, const WString &target,
                              bool hasCrc, uint32_t expectedCrc)
{
  auto raw = std::make_unique<QIStreamDataSource>();
  raw->SetSource(bytes);
  std::unique_ptr<QIStream> stream;
  if (EndsWithGz(source))
    stream = std::make_unique<QIGzStream>(std::move(raw));
  else
    stream = std::move(raw);
  StreamInput in{*stream};
  if (!CopyAttempt(in, named, target, hasCrc, expectedCrc, _block.get())) SetCopyError("SETUP_STR_ERR_FILE_CRC", named);
}
