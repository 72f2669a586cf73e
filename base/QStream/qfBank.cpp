/*
 * Reads packed bank files and serves their entries as file buffers, with a stream that looks in
 * the banks before the plain files. Opening a bank reads just its properties and prefix; the entry
 * table is built by Load, which Lock, Read and the lookups that need entries call on demand.
 * BankList picks the bank whose prefix begins a path, and the rest of the path is the entry name
 * inside it. Stored entries are windows onto the bank's shared file buffer, while packed ones are
 * unpacked to memory. The reference count of that shared buffer tells whether a bank can be
 * unloaded, and a later Load opens it again.
 */
#include "base/QStream/qfBank.hpp"

#include "base/QStream/lzss.hpp"
#include "base/Strings/asciiCase.hpp"
#include "base/Strings/bString.hpp"

#include <algorithm>
#include <cstring>
#include <new>

BankList GFileBanks;
// Governs the path lookups of QIFStreamB alone; a QFBank used directly works whatever its value.
bool UseBanks = false;
// Read when a prefix is set, so it must be true before a bank is opened for that bank to get a
// log.
bool LogFilesUsed = false;

namespace
{
constexpr QFileSize MaxHeaderName = 1023;
// Plain-file overrides are looked for this many folder levels below the prefix.
constexpr int MaxScanDepth = 16;
// Whether packed data of one size can stand for unpacked data of another. LZSS unpacks at
// most 144 bytes from 17; decoders are held to the same bound (with room for small
// blocks), so a size from a damaged header never decides an allocation alone.
bool PlausibleUnpackedSize(uint64_t packed, uint64_t unpacked)
{
  // Computed in 64 bits, so the product cannot wrap. 100 packed bytes may stand for up to 100 * 9
  // + 65536 = 66436 unpacked ones.
  return unpacked <= packed * 9 + 65536;
}

struct BankHeader
{
  char name[MaxHeaderName + 1];
  uint32_t method, unpacked, reserved, time, length;
  // False when the data ended inside the header: the list was cut before its terminator.
  bool whole;
};

uint32_t ReadU32(QIStream &in)
{
  return uint32_t(in.GetInt32());
}

// Reads one entry header; true for a version header. At the end of the data the name is
// empty and the sizes are 0.
bool ReadHeader(QIStream &in, BankHeader &header)
{
  QFileSize n = 0;
  for (;;)
  {
    int c = in.Get();
    if (c < 0)
    {
      header.name[0] = 0;
      header.method = header.unpacked = header.reserved = header.time = header.length = 0;
      header.whole = false;
      return false;
    }
    if (c == 0) break;
    header.name[n++] = char(c);
    // Stops while there is still room for the closing zero in the array.
    if (n == MaxHeaderName) break;
  }
  header.name[n] = 0;
  // Names are lowered here because FindEntry lowers the name it looks for; the two must agree for
  // a lookup to hit.
  for (char *c = header.name; *c; ++c) *c = ToLowerAscii(*c);
  // Taken before the five numbers are read, since reading them shrinks what is left: 5 * 4 = 20
  // bytes.
  header.whole = in.Rest() >= 20;
  header.method = ReadU32(in);
  header.unpacked = ReadU32(in);
  header.reserved = ReadU32(in);
  header.time = ReadU32(in);
  header.length = ReadU32(in);
  // The name is not tested here, so a caller that needs a real version header must also see that
  // it is empty, as ReadProperties does.
  return header.method == BankVersion && header.time == 0 && header.length == 0;
}

// A zero-terminated text of a property, cut to 1023 characters.
RString ReadString(QIStream &in)
{
  char text[MaxHeaderName + 1];
  QFileSize n = 0;
  // Characters past the limit are still consumed, so the next read begins at the following text.
  // The end of the data also ends the text, which lets loops that wait for an empty string finish
  // on a cut file.
  for (int c; (c = in.Get()) > 0;)
    if (n < MaxHeaderName) text[n++] = char(c);
  return RString(text, int32_t(n));
}

bool StartsWithNoCase(const char *text, const char *prefix)
{
  for (; *prefix; ++text, ++prefix)
    if (ToLowerAscii(*text) != ToLowerAscii(*prefix)) return false;
  return true;
}

struct BankEncryptionEntry
{
  RString name;
  BankEncryptionFactory factory;
};
// The list is a local static, built on first use, so an encryption can be registered from another
// file's static initializer whatever the order of initialization.
AutoArray<BankEncryptionEntry> &BankEncryptionRegistry()
{
  static AutoArray<BankEncryptionEntry> registry;
  return registry;
}

// The files-used log: the names of the entries read, one a line, in
// FilesUsed\<prefix>.log.
class QFBankLog : public IBankLog
{
  // Null when the log could not be opened; LogFileUsed and Flush then do nothing.
  std::FILE *_file = nullptr;
  // The names already in the log, including those of earlier runs, so that a name is not written
  // again.
  AutoArray<RString> _names;

public:
  ~QFBankLog() override
  {
    if (_file) std::fclose(_file);
  }
  void Open(const char *prefix) override
  {
    if (_file) std::fclose(_file);
    _file = nullptr;
    _names.Clear();
    BString<1024> path;
    path.PrintF("FilesUsed\\%s", prefix);
    size_t length = path.GetLength();
    // A prefix normally ends with a backslash, which would put the extension in a file name of its
    // own: "FilesUsed\ca\" becomes "FilesUsed\ca" and then "FilesUsed\ca.log".
    if (length > 0 && path[int(length - 1)] == '\\') path[int(length - 1)] = 0;
    path.Append(".log");
    // Every folder on the path; the prefix has been checked to stay below FilesUsed.
    for (size_t i = 0; path[int(i)]; ++i)
    {
      if (path[int(i)] != '\\') continue;
      // The path is cut at this backslash for the call and restored after it. For
      // "FilesUsed\ca\air.log" this makes "FilesUsed" first and then "FilesUsed\ca", parents
      // before children.
      path[int(i)] = 0;
      Platform::CreateFolderAt(path);
      path[int(i)] = '\\';
    }
    std::string native = Platform::NativePath(path);
    // The old log is read and closed before it is opened for appending, so its names count as
    // known and its lines stay.
    if (std::FILE *old = std::fopen(native.c_str(), "r"))
    {
      char line[1024];
      while (std::fgets(line, sizeof(line), old))
      {
        line[std::strcspn(line, "\r\n")] = 0;
        _names.Add(RString(line));
      }
      std::fclose(old);
    }
    _file = std::fopen(native.c_str(), "a+");
  }
  void LogFileUsed(const char *name) override
  {
    if (!_file) return;
    for (const RString &known : _names)
      if (known == name) return;
    _names.Add(RString(name));
    std::fprintf(_file, "%s\n", name);
    // Flushed after each new name, so the list is on its way to disk even if the program ends
    // abruptly.
    std::fflush(_file);
  }
  void Flush() override
  {
    if (_file) std::fflush(_file);
  }
};
} // namespace

// Walks the path level by level, taking both slashes as separators. "a\..\b" is refused because
// its second level is exactly two dots, while "a..b" passes as one level of four characters. An
// empty text passes and a null one does not.
bool IsSafeBankPath(const char *path)
{
  if (!path) return false;
  if (path[0] == '\\' || path[0] == '/') return false;
  if (std::strchr(path, ':')) return false;
  const char *level = path;
  for (const char *c = path;; ++c)
  {
    if (*c == '\\' || *c == '/' || *c == 0)
    {
      size_t length = size_t(c - level);
      // Tested before the end of the text is, so a path that ends in ".." is refused too.
      if (length == 2 && level[0] == '.' && level[1] == '.') return false;
      if (*c == 0) return true;
      level = c + 1;
    }
  }
}

// The first registration of a name wins; a later one with the same name in any case is reported
// and dropped.
void RegisterBankEncryption(const char *name, BankEncryptionFactory factory)
{
  AutoArray<BankEncryptionEntry> &registry = BankEncryptionRegistry();
  for (const BankEncryptionEntry &entry : registry)
    if (entry.name.EqualNoCase(name))
    {
      DiagError("Ecryption %s already registered", name);
      return;
    }
  registry.Add(BankEncryptionEntry{RString(name), factory});
}

// Calls the factory anew each time, so a decoder is not shared between entries. An unknown name
// gives an empty reference, which callers must test.
Ref<IBankEncryption> CreateBankEncryption(const char *name)
{
  for (const BankEncryptionEntry &entry : BankEncryptionRegistry())
    if (entry.name.EqualNoCase(name)) return entry.factory(nullptr);
  DiagError("Unknown encryption %s", name);
  return {};
}

QFBank::~QFBank() = default;

// Common start of the three ways to open a bank. It clears the error flag, which is true in a new
// object and makes Load refuse, and zeroes the window, so OpenEmbedded must set its window after
// this call and before ReadProperties opens the file.
void QFBank::Start(const char *name, BankLoadCallback callback, RefCount *context, IFileBuffer *buffer)
{
  _openName = name;
  _callback = callback;
  _context = context;
  _fileBuffer = buffer;
  // Kept apart from the working buffer because Unload frees that one; OpenFile takes it back from
  // here.
  _source = buffer;
  _windowStart = _windowSize = 0;
  _files.Clear();
  _loaded = false;
  _error = false;
}

bool QFBank::Open(const char *name, BankLoadCallback callback, RefCount *context)
{
  BString<1024> file;
  file.PrintF("%s.pbo", name);
  if (!::FileExists(file))
  {
    DiagUserError("Cannot open file '%s'", file.CStr());
    return false;
  }
  Start(file.CStr(), callback, context, nullptr);
  return ReadProperties();
}

bool QFBank::OpenEmbedded(const char *path, BankLoadCallback callback, QFileSize start, QFileSize size,
                          RefCount *context)
{
  if (!::FileExists(path))
  {
    DiagUserError("Cannot open file '%s'", path);
    return false;
  }
  Start(path, callback, context, nullptr);
  _windowStart = start;
  _windowSize = size;
  return ReadProperties();
}

bool QFBank::OpenBuffer(const char *name, IFileBuffer *buffer, BankLoadCallback callback, RefCount *context)
{
  Start(name, callback, context, buffer);
  return ReadProperties();
}

// Makes sure the working buffer exists and is cheap to call again. A failure sets the error flag,
// and Load then refuses until the bank is opened anew.
bool QFBank::OpenFile()
{
  if (_fileBuffer) return !_error;
  // Again after an unload: the caller's buffer, or the window of an embedded bank, not
  // the file that holds it read from its start.
  if (_source)
  {
    _fileBuffer = _source;
    return true;
  }
  DiagLog("Load bank %s", _openName.Data());
  _fileBuffer = new FileBufferLoading(_openName);
  // With the window in place, offset 0 is the first byte of the bank, so the header and entry code
  // need not know that it is embedded.
  if (_windowSize != 0) _fileBuffer = new FileBufferSub(_fileBuffer.GetRef(), _windowStart, _windowSize);
  if (_fileBuffer->GetError())
  {
    DiagUserError("Error opening bank %s", _openName.Data());
    _error = true;
    return false;
  }
  return true;
}

// Reads just the start of the bank and leaves the entries for Load. A bank whose first header is
// not a version header has no properties, which is no error.
bool QFBank::ReadProperties()
{
  if (!OpenFile()) return false;
  QIStreamDataSource in;
  in.SetSource(_fileBuffer.GetRef());
  BankHeader header;
  bool version = ReadHeader(in, header);
  if (header.name[0] != 0 || !version) return true;
  for (;;)
  {
    RString name = ReadString(in);
    if (name.IsEmpty()) break;
    RString value = ReadString(in);
    if (name.EqualNoCase("prefix"))
    {
      // The first prefix given wins. The backslash is added because FindBank compares plain text:
      // without it "ca" would also match "cat\x", and the entry name cut from the path would begin
      // with a backslash.
      if (_prefix.IsEmpty()) SetPrefix(RString(value, "\\"));
    }
    else _properties.Add(BankProperty{name, value});
  }
  return true;
}

// Also called by BankList::Open for a bank that names no prefix. When the log is wanted but the
// prefix is refused, the prefix is kept and just the log is left out.
void QFBank::SetPrefix(const char *prefix)
{
  _prefix = prefix;
  if (LogFilesUsed)
  {
    // The prefix comes from the bank file: the log stays below its own folder.
    if (!IsSafeBankPath(prefix)) return;
    _log = new QFBankLog;
    _log->Open(prefix);
  }
}

RString QFBank::GetProperty(const char *name) const
{
  for (const BankProperty &property : _properties)
    if (property.name.EqualNoCase(name)) return property.value;
  return RString();
}

// Reads the headers up to one with an empty name and adds them to the table. The offset runs along
// as the sum of the data sizes: entries of 100 and 50 bytes start at 0 and 100 and leave it at
// 150. Starts are relative to the data until Load adds where the data begins. The result tells
// whether the ending header was a version header, which is how Load learns that properties follow.
bool QFBank::ReadHeaderList(QIStream &in, uint64_t &offset)
{
  // The list is read twice, first to count the entries for Reserve and then to store them, so the
  // stream must be able to seek back.
  QFileSize start = in.tellg();
  BankHeader header;
  int32_t count = 0;
  for (;;)
  {
    ReadHeader(in, header);
    if (header.name[0] == 0) break;
    ++count;
  }
  _files.Reserve(count);
  in.SeekG(start);
  bool endedWithVersion = false;
  for (;;)
  {
    endedWithVersion = ReadHeader(in, header);
    uint64_t here = offset;
    // Added before the test for the end, because the terminating header's size counts as well.
    offset += header.length;
    if (!header.whole) _headersCut = true;
    if (header.name[0] == 0) break;
    for (char *c = header.name; *c; ++c)
      if (*c == '/') *c = '\\';
    BankFileEntry entry;
    entry.name = header.name;
    entry.compressedMagic = header.method;
    entry.uncompressedSize = header.unpacked;
    entry.startOffset = uint32_t(here);
    entry.time = header.time;
    entry.length = header.length;
    _files.Add(entry);
  }
  return endedWithVersion;
}

// Builds the entry table, or returns at once when it is there. The lock is tested first, so an
// unlocked bank refuses even while its table is still loaded. An earlier error is final until the
// bank is opened again.
bool QFBank::Load()
{
  if (!_locked)
  {
    DiagWarning("Cannot open bank %s that is not locked", _prefix.Data());
    return false;
  }
  if (_error) return false;
  if (_loaded) return true;
  _files.Clear();
  _headersCut = false;
  if (!OpenFile()) return false;

  QIStreamDataSource in;
  in.SetSource(_fileBuffer.GetRef());
  uint64_t dataSize = 0;
  bool endedWithVersion = ReadHeaderList(in, dataSize);
  // Lets the caller's callback accept or refuse the bank. With a version header it runs before the
  // real entry list is read, otherwise after it. A refusal sets the error flag, so later loads
  // fail without asking again.
  auto callBack = [this]() {
    if (_callback && !_callback(this, _context.GetRef()))
    {
      _files.Clear();
      _error = true;
      return false;
    }
    return true;
  };
  // An empty list that ended on a version header means the properties come next and the real
  // header list after them. ReadProperties has already stored them, so here they are just skipped.
  if (_files.NItems() == 0 && endedWithVersion)
  {
    while (!ReadString(in).IsEmpty()) ReadString(in);
    if (!callBack()) return false;
    RString encryption = GetProperty("encryption");
    if (!encryption.IsEmpty())
    {
      // The encoded block holds the header list: a block the file ends inside is a cut list.
      bool sizes = in.Rest() >= 8;
      uint32_t decodedSize = ReadU32(in);
      uint32_t encodedSize = ReadU32(in);
      if (!sizes || in.Fail() || encodedSize > in.Rest()) _headersCut = true;
      // What it unpacks to is bounded.
      else if (PlausibleUnpackedSize(encodedSize, decodedSize))
      {
        std::unique_ptr<char[]> encoded(new (std::nothrow) char[encodedSize ? encodedSize : 1]);
        std::unique_ptr<char[]> decoded(new (std::nothrow) char[decodedSize ? decodedSize : 1]);
        // Reading the block also moves the stream past it, so the data start taken further down is
        // right after the encoded headers.
        if (encoded && decoded && in.Read(encoded.get(), encodedSize) == encodedSize)
        {
          Ref<IBankEncryption> decoder = CreateBankEncryption(encryption);
          if (decoder)
          {
            QIStrStream encodedIn(encoded.get(), encodedSize);
            if (decoder->Decode(decoded.get(), decodedSize, encodedIn))
            {
              // The decoded headers have a stream of their own, but their sizes add up in the same
              // total, since the entries' data follows the block in the bank file.
              QIStrStream headers(decoded.get(), decodedSize);
              ReadHeaderList(headers, dataSize);
            }
            else DiagWarning("Error decoding %s from %s", "headers", _openName.Data());
          }
        }
      }
    }
    else ReadHeaderList(in, dataSize);
  }
  else if (!callBack()) return false;
  // A list that ends before its terminator is damaged however few entries it gave: none of
  // them, and no absence, can be trusted.
  if (_headersCut)
  {
    DiagUserError("Data file too short '%s'.", _openName.Data());
    _files.Clear();
    _error = true;
    return false;
  }

  // The stream now stands just behind the header list or the encoded block, where the first
  // entry's data begins.
  QFileSize dataStart = in.tellg();
  DiagAssert(!_serialize);
  // ReadRaw asserts that this flag is clear, so nothing called before the reset below may read raw
  // entry data.
  _serialize = true;
  // Turns relative starts into positions in the bank: with the data at 500, an entry at 100 moves
  // to 600. This must happen once per load, before any entry is read.
  for (int32_t t = 0; t < _files.NTables(); ++t)
    for (BankFileEntry &entry : _files.GetTable(t)) entry.startOffset += dataStart;
  uint64_t end = dataStart + dataSize;
  // Seeking to the expected end shows whether all the data is there. A short file is just
  // reported, because entries that lie wholly inside it can still be read; Read and Unpack check
  // each one.
  in.SeekG(QFileSize(std::min<uint64_t>(end, 0xFFFFFFFFu)));
  if (in.tellg() != end) DiagUserError("Data file too short '%s'.", _openName.Data());
  if (!_prefix.IsEmpty() && IsSafeBankPath(_prefix)) ScanPlainFiles("", 0);
  _files.Compact();
  _loaded = true;
  DiagAssert(_serialize);
  _serialize = false;
  return true;
}

namespace
{
struct ScanContext
{
  std::vector<std::pair<std::string, bool>> items;
};
void CollectItem(void *context, const char *name, bool isFolder)
{
  static_cast<ScanContext *>(context)->items.emplace_back(name, isFolder);
}
} // namespace

// Marks the entries that have a plain file under the prefix. The folder is empty or ends with a
// backslash, so "data\" and "a.txt" join to the key "data\a.txt". Plain files without an entry of
// that name are passed over, so this adds nothing to the table.
void QFBank::ScanPlainFiles(const char *folder, int depth)
{
  if (depth > MaxScanDepth) return;
  RString path(_prefix, folder);
  ScanContext found;
  if (!Platform::ListFolder(path, CollectItem, &found)) return;
  for (auto &[name, isFolder] : found.items)
  {
    // Lowered to match the table's keys.
    for (char &c : name) c = ToLowerAscii(c);
    std::string sub = std::string(folder) + name;
    if (isFolder)
    {
      ScanPlainFiles((sub + "\\").c_str(), depth + 1);
      continue;
    }
    BankFileEntry &entry = _files.Get(sub.c_str());
    if (_files.IsNull(entry)) continue;
    entry.plainFile = true;
    DiagLog("Plain file version of %s used", sub.c_str());
    _hasOverrides = true;
  }
}

// Drops the buffer and the table but keeps prefix and properties, so FindBank still finds the bank
// and a later Load can rebuild it. Does nothing while entries hold the buffer.
void QFBank::Unload()
{
  if (_error || !_loaded) return;
  int32_t others = OpenEntries();
  if (others > 0)
  {
    DiagLog("Cannot unload bank %s, %d files are still open", _openName.Data(), others);
    return;
  }
  DiagLog("Unload bank %s", _openName.Data());
  _fileBuffer.Free();
  _loaded = false;
  _files.Clear();
}

void QFBank::Lock()
{
  _locked = true;
  Load();
}

// The lock goes first and the unload follows if no entry is open. Otherwise the bank stays loaded
// until ReleaseOne or another call unloads it.
void QFBank::Unlock()
{
  _locked = false;
  if (_loaded && !_error && _fileBuffer && OpenEntries() == 0) Unload();
}

int32_t QFBank::OpenEntries() const
{
  if (!_fileBuffer) return 0;
  // The bank's own references are taken off: one for the working buffer, and one more when it is
  // also the source. A bank opened on a caller's buffer with a count of 3 thus has 3 - 1 - 1 = 1
  // other holder, which may be the caller itself. Unpacked entries are memory of their own and do
  // not count.
  return _fileBuffer->GetRefCount() - 1 - (_source.GetRef() == _fileBuffer.GetRef() ? 1 : 0);
}

bool QFBank::FileExists(const char *name)
{
  if (!Load()) return false;
  return !IsNull(FindEntry(name));
}

// Does not load the bank, so the caller must have done so. An absent name gives the table's null
// entry, to be tested with IsNull.
const BankFileEntry &QFBank::FindEntry(const char *name) const
{
  BString<1024> key(name);
  key.StrLwr();
  return _files.Get(key);
}

QFileSize QFBank::GetFileOffset(const char *name) const
{
  const BankFileEntry &entry = FindEntry(name);
  return IsNull(entry) ? 0 : entry.startOffset;
}

uint32_t QFBank::GetTimeStamp() const
{
  if (!_fileBuffer || !GFileServerFunctions->CheckReadHandle(_fileBuffer->GetHandle())) return 0;
  return GFileServerFunctions->TimeStamp(_fileBuffer->GetHandle());
}

void QFBank::SetPermanent()
{
  if (!_fileBuffer)
  {
    DiagLog("Permanent ignored for %s, not loaded", _openName.Data());
    return;
  }
  GFileServerFunctions->MakeReadHandlePermanent(_fileBuffer->GetHandle());
}

// Spans the data from the lowest start to the highest end. The ends are added in 64 bits and held
// to 32, so a large entry cannot wrap to a small end. False when there are no entries or none ends
// above 0.
bool QFBank::GetDataRange(QFileSize &from, QFileSize &to) const
{
  from = 2147483647;
  to = 0;
  _files.ForEach([&](const BankFileEntry &entry) {
    from = std::min(from, entry.startOffset);
    to = std::max<QFileSize>(to, QFileSize(std::min<uint64_t>(uint64_t(entry.startOffset) + entry.length, 0xFFFFFFFFu)));
  });
  return to > 0;
}

bool QFBank::ReadRaw(QFileSize offset, QFileSize size, char *destination, const char *entry)
{
  DiagAssert(!_error);
  DiagAssert(!_serialize);
  _serialize = true;
  DiagLog("Do not use - slow");
  // Through the bank's own buffer, so that an embedded bank reads its own window.
  bool whole = _fileBuffer->Read(destination, offset, size) == size;
  if (!whole) DiagUserError("Data file read error (%s, %s).", entry, _openName.Data());
  DiagAssert(_serialize);
  _serialize = false;
  return whole;
}

// Unpacks a whole entry to new memory, by LZSS or by the decoder the bank's "encryption" property
// names. Sizes are checked against the file and each other before memory is taken, and any failure
// gives an empty reference rather than partial data.
Ref<FileBufferMemory> QFBank::Unpack(const BankFileEntry &entry, const char *name)
{
  if (uint64_t(entry.startOffset) + entry.length > _fileBuffer->GetSize())
  {
    DiagUserError("Data file read error (%s, %s).", name, _openName.Data());
    return {};
  }
  std::unique_ptr<char[]> raw(PackedDataFits(entry) ? new (std::nothrow) char[entry.length + 1] : nullptr);
  if (!raw || !ReadRaw(entry.startOffset, entry.length, raw.get(), name)) return {};
  Ref<FileBufferMemory> memory = new FileBufferMemory(entry.uncompressedSize);
  // A buffer of another size than asked for is treated as a failed allocation, before anything is
  // written to it.
  if (memory->GetSize() != entry.uncompressedSize) return {};
  char *to = memory->GetWritableData();
  if (entry.compressedMagic == BankCompressed)
    return LzssDecode(raw.get(), entry.length, to, entry.uncompressedSize) ? memory : Ref<FileBufferMemory>();
  Ref<IBankEncryption> decoder = CreateBankEncryption(GetProperty("encryption"));
  QIStrStream in(raw.get(), entry.length);
  return decoder && decoder->Decode(to, entry.uncompressedSize, in) ? memory : Ref<FileBufferMemory>();
}

bool QFBank::PackedDataFits(const BankFileEntry &entry) const
{
  return uint64_t(entry.startOffset) + entry.length <= _fileBuffer->GetSize() &&
         PlausibleUnpackedSize(entry.length, entry.uncompressedSize);
}

// Looks for the bytes in a fixed order: a plain override, then the bank's own data. An empty
// reference means absent or damaged, and AutoOpen then tries the plain file.
Ref<IFileBuffer> QFBank::Read(const char *name, QFileSize start, QFileSize size)
{
  if (!Load()) return {};
  // Logged before the lookup, so names the bank does not hold are recorded too.
  if (_log) _log->LogFileUsed(name);
  const BankFileEntry &entry = FindEntry(name);
  if (IsNull(entry)) return {};

  // The name comes from the bank file, so it is checked before it becomes part of a disk path. If
  // the plain file will not open, the packed entry is used instead.
  if (entry.plainFile && IsSafeBankPath(entry.name))
  {
    RString path(_prefix, entry.name);
    Ref<IFileBuffer> plain = new FileBufferLoading(path);
    if (!plain->GetError())
    {
      if (start > 0 || size < plain->GetSize()) return new FileBufferSub(plain.GetRef(), start, size);
      return plain;
    }
  }

  Ref<IFileBuffer> unpacked;
  switch (entry.compressedMagic)
  {
  case BankStored:
  {
    // A window that ran past the end of a cut bank would read short or empty as if the
    // entry were whole: an entry whose bytes are not all in the file is damaged.
    if (uint64_t(entry.startOffset) + entry.length > _fileBuffer->GetSize())
    {
      DiagUserError("Data file read error (%s, %s).", name, _openName.Data());
      return {};
    }
    // Held to the entry, so the subtraction below cannot wrap. For an entry of 100 bytes at 600,
    // start 30 with the default size gives 70 bytes at 630, and start 200 gives an empty window.
    start = std::min(start, entry.length);
    QFileSize at = QFileSize(std::min<uint64_t>(uint64_t(entry.startOffset) + start, 0xFFFFFFFFu));
    return new FileBufferSub(_fileBuffer.GetRef(), at, std::min(entry.length - start, size));
  }
  case BankCompressed:
  case BankEncrypted:
  {
    // The whole entry is unpacked even for a small range, and again on each call; the range is cut
    // from the result afterwards.
    Ref<FileBufferMemory> memory = Unpack(entry, name);
    if (!memory)
    {
      DiagWarning("Error decoding %s from %s", name, _prefix.Data());
      return {};
    }
    unpacked = memory.GetRef();
    break;
  }
  default:
    // A method this reader does not know: the entry reads as absent.
    DiagWarning("Unknown compression manager");
    return {};
  }
  if (start > 0 || size < unpacked->GetSize()) return new FileBufferSub(unpacked.GetRef(), start, size);
  return unpacked;
}

// The bank joins the list before it is opened and is removed with pop_back on failure, so the
// check must not leave another bank behind it. A prefix from the bank's own properties wins;
// otherwise base "ca\" and name "air" give "ca\air\", or "air\" when the name is the prefix.
RString BankList::Open(const char *folder, const char *prefixBase, const char *name, bool nameIsPrefix,
                       BankLoadCallback callback, bool (*openCheck)(QFBank *, RefCount *), RefCount *context)
{
  _banks.push_back(std::make_unique<QFBank>());
  QFBank &bank = *_banks.back();
  RString path(folder, name);
  if (!bank.Open(path, callback, context) || bank.IsError())
  {
    _banks.pop_back();
    return RString();
  }
  DiagLog("Open bank %s%s", prefixBase, name);
  if (bank.GetPrefix().IsEmpty())
  {
    RString prefix = nameIsPrefix ? RString(name, "\\") : RString(RString(prefixBase, name), "\\");
    bank.SetPrefix(prefix);
  }
  if (openCheck && !openCheck(&bank, context))
  {
    _banks.pop_back();
    return RString();
  }
  return bank.GetPrefix();
}

// Rebuilds the default prefix that Open would give, so a bank that took another prefix from its
// properties is not found by it. Closing destroys the bank, and streams must not use their pointer
// to it afterwards.
void BankList::Close(const char *prefixBase, const char *name, bool nameIsPrefix)
{
  RString prefix = nameIsPrefix ? RString(name, "\\") : RString(RString(prefixBase, name), "\\");
  for (size_t i = 0; i < _banks.size(); ++i)
    if (_banks[i]->GetPrefix() == prefix)
    {
      _banks.erase(_banks.begin() + ptrdiff_t(i));
      return;
    }
}

// The prefix must be given whole, with its closing backslash. The result tells whether the bank is
// really loaded, since locking alone does not ensure it.
bool BankList::Lock(const char *prefix)
{
  for (auto &bank : _banks)
    if (bank->GetPrefix() == prefix)
    {
      bank->Lock();
      return bank->IsLoaded();
    }
  DiagLog("Lock: Bank %s not found", prefix);
  return false;
}

void BankList::Unlock(const char *prefix)
{
  for (auto &bank : _banks)
    if (bank->GetPrefix() == prefix)
    {
      bank->Unlock();
      return;
    }
  DiagLog("Unlock: Bank %s not found", prefix);
}

void BankList::MakeLockable(const char *prefix, bool lockable)
{
  for (auto &bank : _banks)
    if (bank->GetPrefix() == prefix)
    {
      bank->SetLockable(lockable);
      return;
    }
  DiagLog("MakeLockable: Bank %s not found", prefix);
}

// Unloads one bank to free its file. The first pass takes unlocked banks, the second locked ones
// too; a locked bank keeps its lock and so loads again when next read. Banks with open entries are
// skipped, and false means that nothing could be released.
bool BankList::ReleaseOne()
{
  for (int pass = 0; pass < 2; ++pass)
    for (auto &bank : _banks)
    {
      if (pass == 0 && bank->IsLocked()) continue;
      if (!bank->IsLoaded() || !bank->GetFileBuffer() || bank->OpenEntries() != 0) continue;
      DiagLog(pass == 0 ? "Unloading bank %s" : "Unloading locked bank %s", bank->GetPrefix().Data());
      bank->Unload();
      return true;
    }
  return false;
}

QFBank *BankList::FindBank(const char *path) const
{
  if (!path || !path[0] || path[1] == ':') return nullptr;
  QFBank *best = nullptr;
  int32_t bestLength = 0;
  for (auto &bank : _banks)
  {
    const RString &prefix = bank->GetPrefix();
    int32_t length = prefix.GetLength();
    // A strict comparison keeps the earlier bank when two prefixes are equally long. For
    // "ca\air\x" a bank "ca\air\" (7) beats "ca\" (3), wherever they stand in the list.
    if (length == 0 || length <= bestLength) continue;
    if (StartsWithNoCase(path, prefix))
    {
      best = bank.get();
      bestLength = length;
    }
  }
  return best;
}

int32_t BankList::IndexOf(const QFBank *bank) const
{
  for (size_t i = 0; i < _banks.size(); ++i)
    if (_banks[i].get() == bank) return int32_t(i);
  return -1;
}

// Detaches the old source and resets the window first, so bytes buffered from an earlier file are
// not served for the new one. On failure the stream gets an error buffer in place of an empty
// source.
bool QIFStreamB::OpenBankEntry(QFBank &bank, const char *name, QFileSize start, QFileSize size)
{
  SetSource(nullptr);
  ResetWindow(0);
  Ref<IFileBuffer> buffer = bank.Read(name, start, size);
  if (buffer)
  {
    SetSource(buffer.GetRef());
    _bank = &bank;
    _fail = false;
    _eof = false;
    _error = LSOK;
    return true;
  }
  SetSource(new FileBufferError);
  _bank = nullptr;
  _fail = true;
  _error = LSUnknownError;
  return false;
}

// Tries the matching bank, then the plain file under the full path. The fallback also covers an
// entry that is present but could not be unpacked.
void QIFStreamB::AutoOpen(const char *path, QFileSize start, QFileSize size)
{
  _fail = true;
  _bank = nullptr;
  if (UseBanks)
    if (QFBank *bank = GFileBanks.FindBank(path))
    {
      if (OpenBankEntry(*bank, path + bank->GetPrefix().GetLength(), start, size)) return;
      SetSource(nullptr);
      DiagLog("File %s not in bank", path);
    }
  SetSource(nullptr);
  ResetWindow(0);
  Open(path, start, size);
  // The plain file stands in for the entry the bank lacked: a stream that reads it
  // reports no error, as one that reads a bank entry does.
  if (!_fail) _error = LSOK;
}

bool QIFStreamB::FileExist(const char *path)
{
  if (UseBanks)
    if (QFBank *bank = GFileBanks.FindBank(path))
      if (bank->FileExists(path + bank->GetPrefix().GetLength())) return true;
  return ::FileExists(path);
}

// An entry overridden by a plain file is passed over here, so its time comes from the file that
// Read would serve.
uint32_t QIFStreamB::TimeStamp(const char *path)
{
  if (UseBanks)
    if (QFBank *bank = GFileBanks.FindBank(path))
      if (bank->Load())
      {
        const BankFileEntry &entry = bank->FindEntry(path + bank->GetPrefix().GetLength());
        if (!QFBank::IsNull(entry) && !entry.plainFile) return entry.time;
      }
  return FileTimeStamp(path);
}

bool QIFStreamB::CheckAccess(BankAccessCheck check) const
{
  // A stream that does not read from a bank passes, as does a null check.
  if (!check || !_bank || check(*_bank)) return true;
  DiagWarning("AutoOpen %s: access denied", _bank->GetPrefix().Data());
  return false;
}

namespace
{
// The bank of the path when the check refuses it; the refusal is logged only when the
// bank does not hold the entry.
QFBank *RefusedBank(const char *path, BankAccessCheck check)
{
  if (!UseBanks || !check) return nullptr;
  QFBank *bank = GFileBanks.FindBank(path);
  if (!bank || check(*bank)) return nullptr;
  if (!bank->FileExists(path + bank->GetPrefix().GetLength())) DiagLog("FileExist %s: access denied", path);
  return bank;
}
} // namespace

bool QIFStreamB::FileExist(const char *path, BankAccessCheck check)
{
  return !RefusedBank(path, check) && FileExist(path);
}

uint32_t QIFStreamB::TimeStamp(const char *path, BankAccessCheck check)
{
  return RefusedBank(path, check) ? 0 : TimeStamp(path);
}

QFileSize QIFStreamB::FileSize(const char *path)
{
  if (UseBanks)
    if (QFBank *bank = GFileBanks.FindBank(path))
      if (bank->Load())
      {
        const BankFileEntry &entry = bank->FindEntry(path + bank->GetPrefix().GetLength());
        // Packed entries report the unpacked size their header gives, without being unpacked;
        // stored ones report their data length.
        if (!QFBank::IsNull(entry) && !entry.plainFile)
          return entry.compressedMagic != BankStored ? entry.uncompressedSize : entry.length;
      }
  return ::FileSize(path);
}

// Orders paths by bank, then by position in the bank. A path without a bank has index -1 and comes
// before banked ones. It does not load the banks, and an entry that is not found counts as offset
// 0.
int QIFStreamB::ComparePosition(const char *a, const char *b)
{
  QFBank *bankA = UseBanks ? GFileBanks.FindBank(a) : nullptr;
  QFBank *bankB = UseBanks ? GFileBanks.FindBank(b) : nullptr;
  if (!bankA && !bankB) return 0;
  if (bankA != bankB) return GFileBanks.IndexOf(bankA) - GFileBanks.IndexOf(bankB);
  // Compared in signed 64 bits, since the difference of two unsigned 32-bit offsets can be
  // negative or too large for an int.
  int64_t difference = int64_t(bankA->GetFileOffset(a + bankA->GetPrefix().GetLength())) -
                       int64_t(bankB->GetFileOffset(b + bankB->GetPrefix().GetLength()));
  return difference < 0 ? -1 : difference > 0 ? 1 : 0;
}

// Needs a loaded bank, as the end of the data comes from the table. The byte right at that end is
// left out: with data ending at 100 in a file of 121 bytes, the 20 bytes from 101 on are read.
bool QFBank::ReadTrailer(AutoArray<char> &buffer)
{
  QFileSize from, to;
  if (!_loaded || !_fileBuffer || !GetDataRange(from, to)) return false;
  QFileSize size = _fileBuffer->GetSize();
  if (uint64_t(to) + 1 >= size) return false;
  QFileSize count = size - (to + 1);
  buffer.Resize(int32_t(count));
  return _fileBuffer->Read(buffer.Data(), to + 1, count) == count && count > 0;
}

RString QFBank::GetEntriesInRange(QFileSize from, QFileSize to) const
{
  if (!_loaded) return RString();
  std::string names;
  _files.ForEach([&](const BankFileEntry &entry) {
    uint64_t start = entry.startOffset, end = start + entry.length;
    // Both ranges exclude their end, so an entry covering 100 to 150 is not listed for a range
    // that starts at 150.
    if (start < to && end > from)
    {
      if (!names.empty()) names += ",";
      names += entry.name.Data();
    }
  });
  return RString(names.c_str());
}

RString BankList::GetEntriesInRange(QIFileServerFunctions::Handle file, QFileSize from, QFileSize to) const
{
  for (auto &bank : _banks)
    if (bank->GetFileBuffer() && bank->GetFileBuffer()->GetHandle() == file) return bank->GetEntriesInRange(from, to);
  return RString();
}

const char *QFBankPointerToAny::GetData()
{
  DiagFatal("Not tested");
  return nullptr;
}

Ref<QFBankPointer> QFBankPointerToAny::SubRange(QFileSize offset, QFileSize size) const
{
  // Clamped first so that the size left cannot wrap. From a range of 100 bytes, offset 30 and size
  // 200 give the last 70.
  offset = std::min(offset, _size);
  return new QFBankPointerToAny(_name, _start + offset, std::min(_size - offset, size));
}

Ref<QFBankPointer> CreateBankPointer(const char *path, QFileSize start, QFileSize size)
{
  return new QFBankPointerToAny(path, start, size);
}

namespace
{
// Keeps files whose last four characters are ".pbo" in any case. The names keep that extension,
// while QFBank::Open adds its own, so it must be cut off before a name is opened.
void CollectBank(void *context, const char *name, bool isFolder)
{
  size_t length = std::strlen(name);
  if (isFolder || length < 4) return;
  const char *extension = name + length - 4;
  if (extension[0] == '.' && ToLowerAscii(extension[1]) == 'p' && ToLowerAscii(extension[2]) == 'b' &&
      ToLowerAscii(extension[3]) == 'o')
    static_cast<std::vector<std::string> *>(context)->push_back(name);
}
} // namespace

// Already stands on the first name when it returns true, so a caller uses GetName before the first
// Next. A folder that cannot be listed looks like one without banks.
bool BankFolderScan::Begin(const char *folder)
{
  _names.clear();
  _current = 0;
  Platform::ListFolder(folder, CollectBank, &_names);
  return !_names.empty();
}

bool BankFolderScan::Next()
{
  // Stops at the end, so further calls keep returning false and GetName gives an empty text.
  if (_current < _names.size()) ++_current;
  return _current < _names.size();
}
