#pragma once

#include "base/QStream/fileServer.hpp"
#include "base/QStream/qStream.hpp"

#include <string>

class FileBufferMapped;

// The read-only content of a file or of a part of one, shared by every stream that
// reads it.
class IFileBuffer : public RefCount
{
public:
  // The content could not be obtained.
  virtual bool GetError() const = 0;
  // All the bytes in memory; only the memory kinds and parts of them have them.
  virtual const char *GetData() const = 0;
  virtual QFileSize GetSize() const = 0;
  // The window holding the position; the memory kinds copy up to 4096 bytes.
  virtual QIStreamWindow ReadBuffer(QIStreamWindow &buf, QFileSize pos);
  virtual bool PreloadBuffer(IFileRequestCompletion *requester, void *context, int32_t priority, QFileSize pos,
                             QFileSize size) = 0;
  virtual void PreloadSequential(QFileSize, QFileSize) {}
  // Copies up to size bytes at the position; returns the count copied.
  virtual QFileSize Read(void *destination, QFileSize pos, QFileSize size);
  virtual bool BankQuery(int32_t value) const = 0;
  virtual QIFileServerFunctions::Handle GetHandle() const { return Platform::InvalidFile; }
  virtual bool IsReady() const = 0;
};

// Bytes held in memory, filled by the creator.
class FileBufferMemory : public IFileBuffer
{
protected:
  char *_data = nullptr;
  QFileSize _length = 0;

  FileBufferMemory() = default;
  // Frees the old bytes and allocates n new ones; false when there is no memory.
  bool Init(QFileSize n);

public:
  explicit FileBufferMemory(QFileSize size) { Init(size); }
  ~FileBufferMemory() override { delete[] _data; }

  bool GetError() const override { return false; }
  const char *GetData() const override { return _data; }
  char *GetWritableData() { return _data; }
  QFileSize GetSize() const override { return _length; }
  bool PreloadBuffer(IFileRequestCompletion *, void *, int32_t, QFileSize, QFileSize) override { return true; }
  bool BankQuery(int32_t) const override { return false; }
  bool IsReady() const override { return true; }
  double GetMemoryUsed() const override { return _length; }
};

// Bytes that someone else owns and keeps alive while the buffer lives (a resource of a
// loaded module): windows are handed out over them, never copied.
class FileBufferFromMemory : public IFileBuffer
{
  const char *_data;
  QFileSize _size;

public:
  FileBufferFromMemory(const void *data, QFileSize size) : _data(static_cast<const char *>(data)), _size(size) {}

  bool GetError() const override { return false; }
  const char *GetData() const override { return _data; }
  QFileSize GetSize() const override { return _size; }
  QIStreamWindow ReadBuffer(QIStreamWindow &buf, QFileSize pos) override
  {
    buf._buffer.Free();
    if (pos >= _size) return QIStreamWindow::Empty(pos);
    return QIStreamWindow(new QIStreamBufferTemp(_data, _size), 0, _size);
  }
  bool PreloadBuffer(IFileRequestCompletion *, void *, int32_t, QFileSize, QFileSize) override { return true; }
  bool BankQuery(int32_t) const override { return false; }
  bool IsReady() const override { return true; }
};

// A file, or a range of it, read whole at construction. A missing file leaves it empty;
// a failed read leaves it empty and is reported.
class FileBufferLoaded : public FileBufferMemory
{
public:
  FileBufferLoaded(const char *name, QFileSize offset = 0, QFileSize size = 0xFFFFFFFE);
};

// LZSS data of a stream unpacked at construction. Data that does not decode leaves the
// buffer empty with its error set.
class FileBufferUncompressed : public FileBufferMemory
{
  bool _error = false;

public:
  FileBufferUncompressed(QFileSize size, QIStream &in);
  bool GetError() const override { return _error; }
};

// A file read page by page through the file server, only where it is read.
class FileBufferLoading : public IFileBuffer
{
  std::string _name;
  QIFileServerFunctions::Handle _handle = Platform::InvalidFile;
  QFileSize _size = 0;

public:
  explicit FileBufferLoading(const char *name);
  ~FileBufferLoading() override;

  bool GetError() const override;
  const char *GetData() const override;
  QFileSize GetSize() const override { return _size; }
  QIStreamWindow ReadBuffer(QIStreamWindow &buf, QFileSize pos) override;
  bool PreloadBuffer(IFileRequestCompletion *requester, void *context, int32_t priority, QFileSize pos,
                     QFileSize size) override;
  void PreloadSequential(QFileSize pos, QFileSize size) override;
  bool BankQuery(int32_t) const override { return false; }
  QIFileServerFunctions::Handle GetHandle() const override { return _handle; }
  bool IsReady() const override { return true; }
  const std::string &GetName() const { return _name; }
};

// A range of another buffer: its windows are the inner buffer's, re-based, never copied.
class FileBufferSub : public IFileBuffer
{
  Ref<IFileBuffer> _buffer;
  QFileSize _start;
  QFileSize _size;

public:
  FileBufferSub(IFileBuffer *buffer, QFileSize start, QFileSize size);

  bool GetError() const override { return _buffer->GetError(); }
  const char *GetData() const override;
  QFileSize GetSize() const override { return _size; }
  QIStreamWindow ReadBuffer(QIStreamWindow &buf, QFileSize pos) override;
  bool PreloadBuffer(IFileRequestCompletion *requester, void *context, int32_t priority, QFileSize pos,
                     QFileSize size) override;
  bool BankQuery(int32_t value) const override { return _buffer->BankQuery(value); }
  bool IsReady() const override { return true; }
  QFileSize GetStart() const { return _start; }
  IFileBuffer *GetInner() const { return _buffer.GetRef(); }
};

// Stands for a file that could not be opened.
class FileBufferError : public IFileBuffer
{
public:
  bool GetError() const override { return true; }
  const char *GetData() const override { return nullptr; }
  QFileSize GetSize() const override { return 0; }
  QIStreamWindow ReadBuffer(QIStreamWindow &buf, QFileSize pos) override;
  bool PreloadBuffer(IFileRequestCompletion *, void *, int32_t, QFileSize, QFileSize) override { return true; }
  bool BankQuery(int32_t) const override { return false; }
  bool IsReady() const override { return true; }
};

// Whether FileBufferMapped may be created; nothing sets it by default.
extern bool GUseFileMapping;

// A range of a file mapped into memory.
class FileBufferMapped : public IFileBuffer
{
  QIFileServerFunctions::Handle _file = Platform::InvalidFile;
  bool _ownsFile = false;
  Platform::FileMapping _mapped;
  QFileSize _size = 0;

public:
  // A range of a file the caller keeps open.
  FileBufferMapped(QFileSize size, QIFileServerFunctions::Handle file, QFileSize offset);
  // A range of a named file, opened and closed by the buffer.
  FileBufferMapped(QFileSize size, const char *name, QFileSize offset);
  ~FileBufferMapped() override;

  bool GetError() const override { return _mapped.view == nullptr; }
  const char *GetData() const override { return _mapped.view; }
  QFileSize GetSize() const override { return _size; }
  bool PreloadBuffer(IFileRequestCompletion *, void *, int32_t, QFileSize, QFileSize) override { return true; }
  bool BankQuery(int32_t value) const override;
  bool IsReady() const override { return true; }

private:
  void Map(QFileSize size, QFileSize offset);
};

// The bank policy object: hooks the banks and the mapped buffers consult.
class QFBankFunctions
{
public:
  constexpr QFBankFunctions() = default;
  virtual ~QFBankFunctions() = default;
  virtual bool QueryName(const char *) { return true; }
  virtual bool QueryMappedBuffer(int32_t, FileBufferMapped *) { return false; }
};
extern constinit QFBankFunctions *GQFBankFunctions;

class QFBank;

// An input stream over a file buffer.
class QIStreamDataSource : public QIStream
{
protected:
  Ref<IFileBuffer> _source;

public:
  QIStreamDataSource() = default;
  QIStreamDataSource(const QIStreamDataSource &other) = default;
  QIStreamDataSource &operator=(const QIStreamDataSource &other) = default;
  ~QIStreamDataSource() override;

  IFileBuffer *GetSource() const { return _source.GetRef(); }
  void SetSource(IFileBuffer *buffer);

  QIStreamWindow ReadBuffer(QIStreamWindow &buf, QFileSize pos) override;
  bool PreRead(IFileRequestCompletion *requester, void *context, int32_t priority, QFileSize pos,
               QFileSize size) override;
  void PreReadSequential(QFileSize size) override;
  QFileSize GetDataSize() const override { return _source ? _source->GetSize() : 0; }
  using QIStream::PreRead;
};

// The file input stream.
class QIFStream : public QIStreamDataSource
{
public:
  // The size 0xFFFFFFFE, and any size not below the file's, reads to the end.
  void Open(const char *name, QFileSize offset = 0, QFileSize size = 0xFFFFFFFE);
  void Close();
};
