/*
 * Serves input from windows, counted buffers paired with the stream position they stand for, and
 * collects output in one buffer. Reading consumes the current window; when it runs out, Refill
 * asks the derived kind's ReadBuffer for the window holding the next position, and an empty answer
 * means the end of the data or an error code. Writing fills the buffer and calls the derived
 * kind's Flush when the bytes do not fit. The line-counting stream sits on top of another stream
 * and cuts that stream's windows at line feeds without copying bytes.
 */
#include "base/QStream/qStream.hpp"

#include <algorithm>
#include <cstdlib>

const char *GetErrorText(int32_t code)
{
  switch (code)
  {
  case LSOK: return "No error";
  case LSNoFile: return "No such file";
  case LSBadFile: return "Bad file (CRC, ...)";
  case LSStructure: return "Bad file structure";
  case LSUnsupportedFormat: return "Unsupported format";
  case LSFileTooNew: return "Version is too new";
  case LSFileTooOld: return "Version is too old";
  case LSDiskFull: return "Disk full";
  case LSAccessDenied: return "Access denied";
  case LSDiskError: return "Disk error";
  case LSNoEntry: return "No entry";
  case LSUnknownError: return "Unknown error";
  default: DiagFatal("LSError"); return "";
  }
}

QIStreamBuffer::~QIStreamBuffer()
{
  delete[] _buffer;
}

void QIStreamBuffer::Resize(int64_t used, QFileSize size)
{
  if (size == _bufferSize) return;
  char *old = _buffer;
  if (used <= 0)
  {
    delete[] old;
    _buffer = size ? new char[size] : nullptr;
  }
  else
  {
    DiagAssert(_bufferSize>=(QFileSize)used);
    _buffer = new char[size];
    std::memcpy(_buffer, old, size_t(std::min<int64_t>(used, size)));
    delete[] old;
  }
  _bufferSize = size;
}

QIStreamBufferTemp::~QIStreamBufferTemp()
{
  // The bytes belong to the creator; clearing the pointer leaves the base destructor's delete[]
  // nothing to free.
  _buffer = nullptr;
}

QIStreamBufferPage::QIStreamBufferPage(QFileSize size)
    : QIStreamBuffer(static_cast<char *>(std::malloc(size)), size)
{
  // The file server's page, 8192 bytes.
  constexpr QFileSize pageSize = 8192;
  DiagAssert(size ==pageSize);
  if (!_buffer) _bufferSize = 0;
}

QIStreamBufferPage::~QIStreamBufferPage()
{
  // Memory from malloc must go back through free, so the pointer is cleared before the base
  // destructor applies delete[].
  std::free(_buffer);
  _buffer = nullptr;
}

QIStream::~QIStream()
{
  DiagAssert(_buf==0);
}

bool QIStream::Refill()
{
  // Only a fully consumed window may be replaced, otherwise unread bytes would be skipped.
  DiagAssert(_readFromBuf==_buf._len);
  QFileSize pos = CheckedFileSize(_buf._start + _readFromBuf);
  QIStreamWindow window = ReadBuffer(_buf, pos);
  _buf = std::move(window);
  // A read that failed is not the end of the data: the caller sees the code.
  if (_buf._error != LSOK)
  {
    _fail = true;
    _error = _buf._error;
  }
  // A window may begin before the wanted position: for position 10000 and a window starting at
  // 8192, reading resumes at offset 1808.
  _readFromBuf = CheckedFileSize(int64_t(pos) - _buf._start);
  DiagAssert(_readFromBuf<=_buf._len);
  if (_readFromBuf < _buf._len) return true;
  _eof = true;
  return false;
}

int QIStream::GetRefilled()
{
  if (!Refill()) return -1;
  return static_cast<unsigned char>(_buf._buffer->Data()[_readFromBuf++]);
}

QFileSize QIStream::Read(void *destination, QFileSize n)
{
  char *to = static_cast<char *>(destination);
  QFileSize count = 0;
  while (n > 0)
  {
    QFileSize available = _buf._len - _readFromBuf;
    if (available == 0)
    {
      Refill();
      available = _buf._len - _readFromBuf;
      if (available == 0)
      {
        _eof = true;
        // Only a read cut short counts as a failure: asking for 10 bytes with 4 left returns 4 and
        // sets both flags, while asking with none left returns 0 and sets just the end flag.
        if (count > 0) _fail = true;
        return count;
      }
    }
    QFileSize take = std::min(n, available);
    std::memcpy(to, _buf._buffer->Data() + _readFromBuf, take);
    _readFromBuf += take;
    to += take;
    count += take;
    n -= take;
  }
  return count;
}

void QIStream::ResetWindow(QFileSize pos)
{
  _buf._len = 0;
  _buf._start = pos;
  _buf._error = LSOK;
  _readFromBuf = 0;
}

void QIStream::SeekG(QFileSize pos)
{
  pos = std::min(pos, GetDataSize());
  // The window's end is included, so the next read from there simply refills. A memory stream
  // always takes this branch, since its window covers all its data.
  if (_buf._start <= pos && pos <= _buf._start + _buf._len)
  {
    _readFromBuf = CheckedFileSize(pos - _buf._start);
    return;
  }
  // The buffer stays referenced, so the next ReadBuffer can reuse it.
  ResetWindow(pos);
  _fail = false;
  _eof = false;
}

void QIStream::SeekG(int64_t offset, int direction)
{
  int64_t base = direction == 0 ? 0 : direction == 1 ? tellg() : int64_t(GetDataSize());
  SeekG(CheckedFileSize(base + offset));
}

int32_t QIStream::GetInt32()
{
  // Zeroed first, because a short Read leaves the missing bytes untouched.
  unsigned char bytes[4] = {};
  Read(bytes, 4);
  return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
}

bool QIStream::NextLine()
{
  return SkipLineOf(*this);
}

bool QIStream::ReadLine(char *buf, size_t size)
{
  return ReadLineOf(*this, buf, size);
}

void QIStream::CopyStream(QOStream &out)
{
  char chunk[4096];
  while (!_eof && !_fail)
  {
    QFileSize got = Read(chunk, sizeof(chunk));
    if (got > 0) out.Write(chunk, got);
  }
}

void QIStrStream::Init(const void *data, QFileSize size)
{
  _buf = QIStreamWindow(new QIStreamBufferTemp(data, size), 0, size);
  _readFromBuf = 0;
}

void QIStrStream::InitFromOutput(const QOStream &out)
{
  // Shares the output's buffer but fixes the length now, so bytes appended later are not seen.
  _buf = QIStreamWindow(out.GetBuffer(), 0, out.GetWrittenSize());
  _readFromBuf = 0;
}

QIStreamWindow QIStrStream::ReadBuffer(QIStreamWindow &buf, QFileSize)
{
  // All the data is already in the window, so handing it back unchanged leaves the position at its
  // end, which Refill reports as the end of the data.
  return buf;
}

QFileSize QOStream::GrowSize(QFileSize more) const
{
  uint64_t wanted = uint64_t(_bufferOffset) + more;
  // Starts from at least 1, as doubling 0 would never end. With 65536 bytes, offset 65530 and 100
  // more, 65630 are wanted and the result is 131072.
  uint64_t size = std::max<uint64_t>(_buf->GetSize(), 1);
  while (size < wanted) size *= 2;
  return QFileSize(std::min<uint64_t>(size, 0xFFFFFFFFu));
}

void QOStream::Write(const void *source, QFileSize n)
{
  const char *from = static_cast<const char *>(source);
  while (n > 0)
  {
    if (_buf->GetSize() < uint64_t(_bufferOffset) + n) Flush(GrowSize(n));
    // Computed after Flush, which may have changed both the buffer size and the offset.
    QFileSize room = _buf->GetSize() - _bufferOffset;
    QFileSize take = std::min(n, room);
    if (take == 0) return;
    std::memcpy(_buf->Data() + _bufferOffset, from, take);
    _bufferOffset += take;
    if (_bufferOffset > _bufferSize) _bufferSize = _bufferOffset;
    // Grows only past the furthest byte written, so overwriting after a seek back keeps the total.
    if (_bufferStart + _bufferOffset > _written) _written = _bufferStart + _bufferOffset;
    from += take;
    n -= take;
  }
}

QIPreprocessedStream::QIPreprocessedStream(QIStream *inner) : _inner(inner)
{
  if (_inner) _innerBuf = _inner->CurrentWindow();
}

QIPreprocessedStream::~QIPreprocessedStream()
{
  // Must happen here, as the base destructor asserts that the window holds no buffer.
  ReleaseWindow();
  _innerBuf = QIStreamWindow();
  delete _inner;
}

QIStreamWindow QIPreprocessedStream::ReadBuffer(QIStreamWindow &buf, QFileSize pos)
{
  if (!_inner || int64_t(pos) != buf._start + buf._len) return QIStreamWindow::Empty(pos);
  // The count moves on only when the byte after the line feed is requested, so the line feed
  // itself still belongs to its own line.
  if (_lineEnded)
  {
    ++_line;
    _lineEnded = false;
  }
  int64_t count = _innerBuf._start + _innerBuf._len - int64_t(pos);
  if (count < 1)
  {
    _innerBuf = _inner->ReadInner(_innerBuf, pos);
    count = std::max<int64_t>(_innerBuf._start + _innerBuf._len - int64_t(pos), 0);
    if (_innerBuf._error != LSOK) return QIStreamWindow::Empty(pos, _innerBuf._error);
  }
  if (count == 0) return QIStreamWindow::Empty(pos);
  const char *data = _innerBuf._buffer->Data();
  int64_t from = int64_t(pos) - _innerBuf._start;
  const void *lineFeed = std::memchr(data + from, '\n', size_t(count));
  // The end is measured from the buffer's first byte, not from the position. For "ab\ncd" starting
  // at 0, the first window has length 3; the next has length 5 and Refill resumes in it at offset
  // 3.
  int64_t end = lineFeed ? static_cast<const char *>(lineFeed) - data + 1 : from + count;
  if (lineFeed) _lineEnded = true;
  return QIStreamWindow(_innerBuf._buffer.GetRef(), _innerBuf._start, QFileSize(end));
}
