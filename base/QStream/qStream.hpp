#pragma once

#include "base/Debugging/diag.hpp"
#include "base/Strings/rString.hpp"
#include "base/Types/refCount.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>

// The line rules shared by the streams and the memory line reader, over any reader with
// Get (a byte or -1 at the end) and Unget. A line ends at a line feed, a carriage
// return, or a carriage return and a line feed.
template <class Reader>
bool SkipLineOf(Reader &in)
{
  for (;;)
  {
    int c = in.Get();
    if (c < 0) return false;
    if (c == '\n') return true;
    if (c == '\r')
    {
      c = in.Get();
      if (c >= 0 && c != '\n') in.Unget();
      return true;
    }
  }
}

// Reads one line of at most size - 1 bytes into buf, skipping the rest of a longer line;
// false at the end of the data (what was read stays in buf).
template <class Reader>
bool ReadLineOf(Reader &in, char *buf, size_t size)
{
  DiagAssert(buf);
  DiagAssert(size > 0);
  size_t stored = 0;
  for (;;)
  {
    int c = in.Get();
    if (c < 0)
    {
      buf[stored] = 0;
      return false;
    }
    if (c == '\n' || c == '\r')
    {
      if (c == '\r')
      {
        c = in.Get();
        if (c >= 0 && c != '\n') in.Unget();
      }
      buf[stored] = 0;
      return true;
    }
    if (stored + 1 >= size)
    {
      buf[stored] = 0;
      return SkipLineOf(in);
    }
    buf[stored++] = char(c);
  }
}

// Every file position and size of the streams, the file buffers and the file server:
// files are limited to 4 GiB less one byte.
using QFileSize = uint32_t;

// Stream error codes. Streams never throw: they keep one of these, a fail flag and an
// end flag for the caller to examine.
enum LSError : int32_t
{
  LSOK = 0,
  LSNoFile = 1,
  LSBadFile = 2,
  LSStructure = 3,
  LSUnsupportedFormat = 4,
  LSFileTooNew = 5,
  LSFileTooOld = 6,
  LSDiskFull = 7,
  LSAccessDenied = 8,
  LSDiskError = 9,
  LSNoEntry = 10,
  LSUnknownError = 12
};

// The text of a stream error code; 11 and codes above 12 are internal misuse.
const char *GetErrorText(int32_t code);

// Checks that a position computed from a window start fits the 32-bit file positions.
inline QFileSize CheckedFileSize(int64_t value)
{
  DiagAssert(QFileSize(value)==value);
  return QFileSize(value);
}

// A counted block of bytes that windows are made of. The plain kind owns bytes
// allocated for the size given.
class QIStreamBuffer : public RefCount
{
protected:
  char *_buffer = nullptr;
  QFileSize _bufferSize = 0;

  QIStreamBuffer(char *data, QFileSize size) : _buffer(data), _bufferSize(size) {}

public:
  QIStreamBuffer() = default;
  explicit QIStreamBuffer(QFileSize size) : _buffer(size ? new char[size] : nullptr), _bufferSize(size) {}
  ~QIStreamBuffer() override;

  // Gives the buffer a new size, keeping its first `used` bytes.
  void Resize(int64_t used, QFileSize size);

  QFileSize GetSize() const { return _bufferSize; }
  char *Data() const { return _buffer; }
  double GetMemoryUsed() const override { return _bufferSize; }

  QIStreamBuffer(const QIStreamBuffer &) = delete;
  QIStreamBuffer &operator=(const QIStreamBuffer &) = delete;
};

// Bytes that the creator owns and keeps alive while the buffer lives.
class QIStreamBufferTemp : public QIStreamBuffer
{
public:
  QIStreamBufferTemp(const void *data, QFileSize size) : QIStreamBuffer(static_cast<char *>(const_cast<void *>(data)), size) {}
  ~QIStreamBufferTemp() override;
};

// One page of the file server; when the page cannot be allocated it holds no bytes.
class QIStreamBufferPage : public QIStreamBuffer
{
public:
  explicit QIStreamBufferPage(QFileSize size);
  ~QIStreamBufferPage() override;
};

// What a source hands out for a position: bytes of `_buffer` from its first byte on
// stand for the stream positions `_start` onwards, `_len` of them valid. The start is
// negative when a part of a file begins inside a page. `_error` is the code of a read
// that failed (0 when the window is simply at the end of the data).
struct QIStreamWindow
{
  Ref<QIStreamBuffer> _buffer;
  int64_t _start = 0;
  QFileSize _len = 0;
  int32_t _error = LSOK;

  QIStreamWindow() = default;
  QIStreamWindow(QIStreamBuffer *buffer, int64_t start, QFileSize len) : _buffer(buffer), _start(start), _len(len) {}
  // True when the window holds no buffer.
  bool operator==(std::nullptr_t) const { return _buffer.IsNull(); }
  // The window of a source that has no data at the position.
  static QIStreamWindow Empty(QFileSize position, int32_t error = LSOK)
  {
    QIStreamWindow window;
    window._start = position;
    window._error = error;
    return window;
  }
};

// Told when a preloaded range is ready; the file server here completes at once.
class IFileRequestCompletion
{
public:
  virtual void RequestDone(void *context, int32_t result) = 0;

protected:
  ~IFileRequestCompletion() = default;
};

class QOStream;

// The input stream: reads through a window that its kind refills on demand.
class QIStream
{
protected:
  QIStreamWindow _buf;
  QFileSize _readFromBuf = 0;
  bool _fail = false;
  bool _eof = false;
  int32_t _error = LSOK;

public:
  QIStream() = default;
  QIStream(const QIStream &) = default;
  QIStream &operator=(const QIStream &) = default;

  // The window that holds the position, or an empty window when there is no data there.
  // The current window is passed so that the source may reuse or drop its buffer.
  virtual QIStreamWindow ReadBuffer(QIStreamWindow &buf, QFileSize pos) = 0;
  virtual bool PreRead(IFileRequestCompletion *requester, void *context, int32_t priority, QFileSize pos,
                       QFileSize size) = 0;
  virtual void PreReadSequential(QFileSize) {}
  virtual QFileSize GetDataSize() const = 0;
  // Derived kinds release the window's buffer in their own destructors.
  virtual ~QIStream();
  // The name of the source and the line being read, for messages.
  struct SourceInfo
  {
    RString name;
    int32_t line;
  };
  virtual SourceInfo GetSourceInfo() const { return {RString(), 1}; }
  virtual void SetSourceInfo(const RString &, int32_t) {}

  // The next byte as 0 to 255, or -1 at the end of the data.
  int Get()
  {
    if (_readFromBuf < _buf._len) return static_cast<unsigned char>(_buf._buffer->Data()[_readFromBuf++]);
    return GetRefilled();
  }
  void Unget()
  {
    DiagAssert(_readFromBuf>0);
    --_readFromBuf;
  }
  // The bytes of the current window from the position on, so that a reader can scan a
  // run of them without a call per byte; none at the window's end, where Get refills.
  const char *Peek(QFileSize &available) const
  {
    available = _buf._len - _readFromBuf;
    return available ? _buf._buffer->Data() + _readFromBuf : nullptr;
  }
  // Moves over bytes that Peek showed.
  void Skip(QFileSize n)
  {
    DiagAssert(n <= _buf._len - _readFromBuf);
    _readFromBuf += n;
  }
  QFileSize Read(void *destination, QFileSize n);
  void SeekG(QFileSize pos);
  // Direction 0 from the start, 1 from the current position, 2 from the end.
  void SeekG(int64_t offset, int direction);
  QFileSize tellg() const { return CheckedFileSize(_buf._start + _readFromBuf); }
  QFileSize Rest() const { return GetDataSize() - tellg(); }
  bool Eof() const { return _eof; }
  bool Fail() const { return _fail; }
  int32_t GetError() const { return _error; }
  void SetError(int32_t error) { _error = error; }
  bool IsFlushed() const { return _buf._buffer.IsNull() || _buf._buffer->GetSize() == 0; }
  // Reads 4 bytes as a little-endian integer (0 for bytes missing at the end).
  int32_t GetInt32();
  bool PreRead(QFileSize pos, QFileSize size) { return PreRead(nullptr, nullptr, 100, pos, size); }
  // Skips the rest of the current line; false when the data ends before a line end.
  bool NextLine();
  // Reads one line of at most size - 1 bytes into the destination; false at the end of
  // the data.
  bool ReadLine(char *buf, size_t size);
  void CopyStream(QOStream &out);

  // The window a derived stream reads through another stream (the line-counting one).
  QIStreamWindow ReadInner(QIStreamWindow &buf, QFileSize pos) { return ReadBuffer(buf, pos); }
  const QIStreamWindow &CurrentWindow() const { return _buf; }

protected:
  // Makes the window hold the current position; false at the end of the data.
  bool Refill();
  int GetRefilled();
  // Drops the window's data and moves to the position.
  void ResetWindow(QFileSize pos);
  void ReleaseWindow() { _buf = QIStreamWindow(); }
};

// Reads a block of memory as one window, without a copy; the memory must outlive the
// stream.
class QIStrStream : public QIStream
{
public:
  QIStrStream() = default;
  QIStrStream(const void *data, QFileSize size) { Init(data, size); }
  ~QIStrStream() override { ReleaseWindow(); }

  void Init(const void *data, QFileSize size);
  // Shares the bytes written to a memory output stream.
  void InitFromOutput(const QOStream &out);

  QIStreamWindow ReadBuffer(QIStreamWindow &buf, QFileSize pos) override;
  bool PreRead(IFileRequestCompletion *, void *, int32_t, QFileSize, QFileSize) override { return true; }
  QFileSize GetDataSize() const override { return _buf._len; }
};

// Reads another stream in windows that end at each line feed, so that it knows the line
// being read. It reads forward only: a position elsewhere reads as the end of the data.
class QIPreprocessedStream : public QIStream
{
  QIStream *_inner;
  QIStreamWindow _innerBuf;
  RString _sourceName;
  int32_t _line = 1;
  bool _lineEnded = false;

public:
  // Takes ownership of the inner stream (may be null).
  explicit QIPreprocessedStream(QIStream *inner);
  ~QIPreprocessedStream() override;

  QIStreamWindow ReadBuffer(QIStreamWindow &buf, QFileSize pos) override;
  bool PreRead(IFileRequestCompletion *requester, void *context, int32_t priority, QFileSize pos,
               QFileSize size) override
  {
    return _inner ? _inner->PreRead(requester, context, priority, pos, size) : true;
  }
  QFileSize GetDataSize() const override { return _inner ? _inner->GetDataSize() : 0; }
  SourceInfo GetSourceInfo() const override { return {_sourceName, _line}; }
  void SetSourceInfo(const RString &name, int32_t line) override
  {
    _sourceName = name;
    _line = line;
  }
  using QIStream::PreRead;

  QIPreprocessedStream(const QIPreprocessedStream &) = delete;
  QIPreprocessedStream &operator=(const QIPreprocessedStream &) = delete;
};

// The output stream: collects bytes in one growable buffer that its kind empties.
class QOStream
{
protected:
  Ref<QIStreamBuffer> _buf;
  QFileSize _bufferOffset = 0;
  QFileSize _bufferSize = 0;
  QFileSize _bufferStart = 0;
  QFileSize _written = 0;

public:
  static constexpr QFileSize InitialBufferSize = 65536;

  QOStream() : _buf(new QIStreamBuffer(InitialBufferSize)) {}
  virtual ~QOStream() = default;

  virtual void Close() {}
  virtual bool Fail() const { return false; }
  // Makes room: a memory stream grows its buffer to the size, a file stream empties it.
  virtual void Flush(QFileSize size) = 0;
  virtual void SeekP(QFileSize pos) = 0;

  void Put(char c)
  {
    if (_buf->GetSize() < QFileSize(_bufferOffset + 1)) Flush(GrowSize(1));
    _buf->Data()[_bufferOffset++] = c;
    if (_bufferOffset > _bufferSize) _bufferSize = _bufferOffset;
    if (_bufferStart + _bufferOffset > _written) _written = _bufferStart + _bufferOffset;
  }
  void Write(const void *source, QFileSize n);
  QOStream &WriteString(const char *text)
  {
    Write(text, QFileSize(std::strlen(text)));
    return *this;
  }
  QFileSize TellP() const { return _bufferStart + _bufferOffset; }
  QFileSize GetWrittenSize() const { return _written; }
  // The bytes written to a memory stream.
  const char *GetData() const
  {
    DiagAssert(_written <= _bufferStart + _buf->GetSize());
    return _buf->Data();
  }
  QIStreamBuffer *GetBuffer() const { return _buf.GetRef(); }
  // Forgets everything written; the buffer stays.
  void Rewind() { _written = _bufferOffset = _bufferSize = _bufferStart = 0; }

  QOStream(const QOStream &) = delete;
  QOStream &operator=(const QOStream &) = delete;

protected:
  // The buffer size, doubled until `more` bytes fit behind the write position.
  QFileSize GrowSize(QFileSize more) const;
};

// Output into memory: the buffer grows by doubling and keeps everything written.
class QOStrStream : public QOStream
{
public:
  void Flush(QFileSize size) override { _buf->Resize(_written, size); }
  void SeekP(QFileSize pos) override { _bufferOffset = pos - _bufferStart; }
};

// Reads lines from a block of memory that the caller keeps alive.
class MemoryLineReader
{
  const char *_data;
  uint32_t _size;
  uint32_t _position = 0;
  bool _eof = false;

public:
  MemoryLineReader(const void *data, uint32_t size) : _data(static_cast<const char *>(data)), _size(size) {}
  // The next byte as 0 to 255, or -1 at the end of the data (which sets the end flag).
  int Get()
  {
    if (_position < _size) return static_cast<unsigned char>(_data[_position++]);
    _eof = true;
    return -1;
  }
  void Unget()
  {
    if (_position > 0) --_position;
  }
  bool Eof() const { return _eof; }
  bool NextLine() { return SkipLineOf(*this); }
  bool ReadLine(char *buf, size_t size) { return ReadLineOf(*this, buf, size); }
};
