#pragma once

#include "base/Containers/autoArray.hpp"
#include "base/Containers/hashMap.hpp"
#include "base/QStream/fileBuffer.hpp"
#include "base/Strings/rString.hpp"

#include <memory>
#include <vector>

// File banks: one ".pbo" file packing many files. Its layout, all numbers unsigned
// 32-bit little-endian:
//   [version header: empty name, method "sreV", then name/value pairs up to an empty name]
//   entry headers: name NUL, method, unpacked size, reserved, time stamp, data size
//   terminating header: empty name and five numbers (its data size counts)
//   the entries' data back to back
// Entry names are kept in lower case with backslashes, relative to the bank's prefix.

enum BankMethod : uint32_t
{
  BankStored = 0,
  BankCompressed = 0x43707273,
  BankEncrypted = 0x456e6372,
  BankVersion = 0x56657273
};

struct BankFileEntry
{
  RString name;
  uint32_t compressedMagic = 0;
  uint32_t uncompressedSize = 0;
  uint32_t startOffset = 0;
  uint32_t time = 0;
  uint32_t length = 0;
  bool plainFile = false;

  const char *GetKey() const { return name.Data(); }
};

struct BankProperty
{
  RString name;
  RString value;
};

// Turns the encoded bytes of a bank into plain ones.
class IBankEncryption : public RefCount
{
public:
  virtual bool Decode(char *destination, QFileSize size, QIStream &in) = 0;
};
using BankEncryptionFactory = IBankEncryption *(*)(void *);
void RegisterBankEncryption(const char *name, BankEncryptionFactory factory);
Ref<IBankEncryption> CreateBankEncryption(const char *name);

// A text log of the entries read from a bank.
class IBankLog : public RefCount
{
public:
  virtual void Open(const char *prefix) = 0;
  virtual void LogFileUsed(const char *name) = 0;
  virtual void Flush() = 0;
};

class QFBank;
using BankLoadCallback = bool (*)(QFBank *bank, RefCount *context);

// One bank file: its properties, its entry table and one file buffer over the file.
class QFBank
{
  bool _serialize = false;
  Ref<IBankLog> _log;
  RString _openName;
  BankLoadCallback _callback = nullptr;
  Ref<RefCount> _context;
  bool _locked = true;
  bool _lockable = false;
  bool _hasOverrides = false;
  RString _prefix;
  MapStringToClass<BankFileEntry> _files;
  AutoArray<BankProperty> _properties;
  Ref<IFileBuffer> _fileBuffer;
  // The buffer a caller opened the bank on, which loading takes again after an unload;
  // none for a bank that reads a file.
  Ref<IFileBuffer> _source;
  // The window of an embedded bank in its file (size 0: the whole file), which loading
  // opens again after an unload.
  QFileSize _windowStart = 0;
  QFileSize _windowSize = 0;
  bool _loaded = false;
  bool _error = true;
  // The header list ran into the end of the file before its terminator.
  bool _headersCut = false;

public:
  QFBank() = default;
  ~QFBank();
  QFBank(const QFBank &) = delete;
  QFBank &operator=(const QFBank &) = delete;

  // The file is the name followed by ".pbo".
  bool Open(const char *name, BankLoadCallback callback = nullptr, RefCount *context = nullptr);
  // A bank inside another file, at start, of size bytes.
  bool OpenEmbedded(const char *path, BankLoadCallback callback, QFileSize start, QFileSize size,
                    RefCount *context = nullptr);
  // A bank whose bytes a buffer already holds.
  bool OpenBuffer(const char *name, IFileBuffer *buffer, BankLoadCallback callback = nullptr,
                  RefCount *context = nullptr);

  void Lock();
  void Unlock();
  bool Load();
  void Unload();
  bool IsLoaded() const { return _loaded; }
  bool IsLocked() const { return _locked; }
  bool IsError() const { return _error; }
  void SetLockable(bool lockable) { _lockable = lockable; }

  bool FileExists(const char *name);
  const BankFileEntry &FindEntry(const char *name) const;
  static bool IsNull(const BankFileEntry &entry) { return MapStringToClass<BankFileEntry>::IsNull(entry); }
  // The entry's bytes from start, at most size of them; none when the entry is absent or
  // its data cannot be unpacked.
  Ref<IFileBuffer> Read(const char *name, QFileSize start = 0, QFileSize size = 0xFFFFFFFE);
  RString GetProperty(const char *name) const;
  QFileSize GetFileOffset(const char *name) const;
  uint32_t GetTimeStamp() const;
  void SetPermanent();
  template <class Function>
  void ForEachEntry(Function function)
  {
    Load();
    _files.ForEach(function);
  }
  int32_t NEntries() const { return _files.NItems(); }
  bool GetDataRange(QFileSize &from, QFileSize &to) const;

  // The bytes after the last entry's data to the end of the file; false when none.
  bool ReadTrailer(AutoArray<char> &buffer);
  // The entries whose data overlaps [from, to) of the bank file, joined by ",".
  RString GetEntriesInRange(QFileSize from, QFileSize to) const;

  const RString &GetPrefix() const { return _prefix; }
  void SetPrefix(const char *prefix);
  const RString &GetOpenName() const { return _openName; }
  IFileBuffer *GetFileBuffer() const { return _fileBuffer.GetRef(); }
  // How many holders besides the bank keep its file buffer: the entries read and still
  // open.
  int32_t OpenEntries() const;
  bool HasOverrides() const { return _hasOverrides; }

private:
  // Forgets the entries and takes the file to read: a buffer over it, or none yet.
  void Start(const char *name, BankLoadCallback callback, RefCount *context, IFileBuffer *buffer);
  bool OpenFile();
  bool ReadProperties();
  bool ReadHeaderList(QIStream &in, uint64_t &offset);
  void ScanPlainFiles(const char *folder, int depth);
  // Packed data lies inside the bank and can unpack to the size its header gives.
  bool PackedDataFits(const BankFileEntry &entry) const;
  // The unpacked bytes of an LZSS or decoder entry; none when they cannot be had.
  Ref<FileBufferMemory> Unpack(const BankFileEntry &entry, const char *name);
  bool ReadRaw(QFileSize offset, QFileSize size, char *destination, const char *entry);
};

// Whether a text from a bank file may stand for a path below a folder: relative, with no
// drive, no root, no network name and no ".." level.
bool IsSafeBankPath(const char *path);

// The process-wide list of open banks.
class BankList
{
  std::vector<std::unique_ptr<QFBank>> _banks;

public:
  // Opens folder + name as a bank; the result is its prefix, empty on failure.
  RString Open(const char *folder, const char *prefixBase, const char *name, bool nameIsPrefix,
               BankLoadCallback callback = nullptr, bool (*openCheck)(QFBank *, RefCount *) = nullptr,
               RefCount *context = nullptr);
  void Close(const char *prefixBase, const char *name, bool nameIsPrefix);
  bool Lock(const char *prefix);
  void Unlock(const char *prefix);
  void MakeLockable(const char *prefix, bool lockable);
  bool ReleaseOne();
  // The bank whose prefix begins the path, the longest one; none for a path with a
  // drive.
  QFBank *FindBank(const char *path) const;
  int32_t Size() const { return int32_t(_banks.size()); }
  QFBank &operator[](int32_t i) const { return *_banks[size_t(i)]; }
  int32_t IndexOf(const QFBank *bank) const;
  // The same for the first bank that reads the file of the handle.
  RString GetEntriesInRange(QIFileServerFunctions::Handle file, QFileSize from, QFileSize to) const;
  void Clear() { _banks.clear(); }
};

extern BankList GFileBanks;
extern bool UseBanks;
extern bool LogFilesUsed;

// Decides whether a bank may be read (the installer refuses banks it has not verified).
using BankAccessCheck = bool (*)(const QFBank &bank);

// The file input stream that reads a matching bank's entry before the plain file.
class QIFStreamB : public QIFStream
{
  QFBank *_bank = nullptr;

public:
  void AutoOpen(const char *path, QFileSize start = 0, QFileSize size = 0xFFFFFFFE);
  bool OpenBankEntry(QFBank &bank, const char *name, QFileSize start = 0, QFileSize size = 0xFFFFFFFE);
  QFBank *GetBank() const { return _bank; }
  // False, with a warning, when the check refuses the bank this stream reads from.
  bool CheckAccess(BankAccessCheck check) const;

  static bool FileExist(const char *path);
  static uint32_t TimeStamp(const char *path);
  // The same, but a bank the check refuses gives false or 0 instead of being read or
  // passed over for the plain file.
  static bool FileExist(const char *path, BankAccessCheck check);
  static uint32_t TimeStamp(const char *path, BankAccessCheck check);
  static QFileSize FileSize(const char *path);
  static int ComparePosition(const char *a, const char *b);
};

// A reference to a byte range of a file, opened through the bank-first stream.
class QFBankPointer : public RefCount
{
public:
  virtual const char *GetData() = 0;
  virtual void Open(QIFStreamB &in) = 0;
  virtual RString GetName() const = 0;
  virtual Ref<QFBankPointer> SubRange(QFileSize offset, QFileSize size) const = 0;
};

class QFBankPointerToAny : public QFBankPointer
{
  RString _name;
  QFileSize _start;
  QFileSize _size;

public:
  QFBankPointerToAny(const char *name, QFileSize start, QFileSize size) : _name(name), _start(start), _size(size) {}
  const char *GetData() override;
  void Open(QIFStreamB &in) override { in.AutoOpen(_name, _start, _size); }
  RString GetName() const override { return _name; }
  Ref<QFBankPointer> SubRange(QFileSize offset, QFileSize size) const override;
};
Ref<QFBankPointer> CreateBankPointer(const char *path, QFileSize start, QFileSize size);

// Lists the banks of a folder: the files that match folder\*.pbo.
class BankFolderScan
{
  std::vector<std::string> _names;
  size_t _current = 0;

public:
  bool Begin(const char *folder);
  bool Next();
  const char *GetName() const { return _current < _names.size() ? _names[_current].c_str() : ""; }
};
