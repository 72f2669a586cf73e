/*
 * Serves the read-only content of files to streams, whether it lies in memory, is mapped, is read
 * by pages or is a range of another buffer. A stream asks its source for the window around a
 * position and gets a buffer, the position where it starts and its length; a window that ends at
 * or before the asked position means the end of the data. Buffers are reference counted, so a
 * range keeps its inner buffer alive and a stream keeps its source. QIFStream::Open builds this
 * chain for a named file.
 */
#include "base/QStream/fileBuffer.hpp"

#include "base/Common/serviceObject.hpp"
#include "base/QStream/lzss.hpp"

#include <algorithm>
#include <new>

namespace
{
constinit ServiceDefault<QFBankFunctions> GDefaultBankFunctions;
constexpr QFileSize MemoryWindow = 4096;
} // namespace

// Constant initialization sets this pointer before any dynamic initializer runs, so static
// constructors elsewhere can already call through it.
constinit QFBankFunctions *GQFBankFunctions = &GDefaultBankFunctions.object;
bool GUseFileMapping = false;

// The window starts exactly at the position, not at a multiple of 4096: with 10000 bytes, position
// 9000 gives a window of 1000 bytes. The caller's old buffer is let go before the new one is
// allocated.
QIStreamWindow IFileBuffer::ReadBuffer(QIStreamWindow &buf, QFileSize pos)
{
  buf._buffer.Free();
  QFileSize size = GetSize();
  if (pos >= size) return QIStreamWindow::Empty(pos);
  QFileSize n = std::min(size - pos, MemoryWindow);
  QIStreamBuffer *copy = new QIStreamBuffer(n);
  std::memcpy(copy->Data(), GetData() + pos, n);
  return QIStreamWindow(copy, pos, n);
}

QFileSize IFileBuffer::Read(void *destination, QFileSize pos, QFileSize size)
{
  char *to = static_cast<char *>(destination);
  QFileSize count = 0;
  QIStreamWindow window;
  // A window may start before the position and end before the request does. With pages of 8192,
  // reading 500 bytes at 8000 takes 192 bytes at offset 8000 of the first page, then 308 from the
  // start of the next.
  while (size > 0)
  {
    window = ReadBuffer(window, pos);
    int64_t end = window._start + window._len;
    // No progress is possible here, so the loop ends and the count stays short of the request.
    if (end <= int64_t(pos)) break;
    QFileSize take = QFileSize(std::min<int64_t>(end - pos, size));
    int64_t offset = int64_t(pos) - window._start;
    DiagAssert(offset >= 0 && offset + take <= window._buffer->GetSize());
    std::memcpy(to, window._buffer->Data() + offset, take);
    pos += take;
    to += take;
    count += take;
    size -= take;
  }
  return count;
}

bool FileBufferMemory::Init(QFileSize n)
{
  delete[] _data;
  _data = nullptr;
  // Pointer and length are cleared before allocating, so a failure leaves a consistent empty
  // buffer. Init(0) therefore also serves the derived classes as their way to drop partial data.
  _length = 0;
  if (n == 0) return true;
  _data = new (std::nothrow) char[n];
  if (!_data) return false;
  _length = n;
  return true;
}

FileBufferLoaded::FileBufferLoaded(const char *name, QFileSize offset, QFileSize size)
{
  QIFileServerFunctions *server = GFileServerFunctions;
  QIFileServerFunctions::Handle handle = server->OpenReadHandle(name);
  if (!server->CheckReadHandle(handle)) return;
  QFileSize fileSize = server->GetHandleSize(handle);
  if (fileSize != 0 && fileSize != 0xFFFFFFFFu)
  {
    // The offset is clamped first so that the subtraction cannot wrap. For a file of 1000 bytes,
    // offset 300 with the default size reads 700.
    offset = std::min(offset, fileSize);
    size = std::min(size, fileSize - offset);
    if (Init(size))
    {
      // Clearing the number keeps an older error out of the report when a read is merely short.
      Platform::SetLastFileError(0);
      int64_t got = Platform::ReadFileAt(server->GetWinHandle(handle), offset, _data, size);
      if (got != int64_t(size))
      {
        Init(0);
        DiagDataError("File '%s' read error %x", name, unsigned(Platform::LastFileError()));
      }
    }
  }
  server->CloseReadHandle(name, handle);
}

FileBufferUncompressed::FileBufferUncompressed(QFileSize size, QIStream &in)
{
  if (!Init(size) || !LzssDecode(in, _data, size))
  {
    Init(0);
    _error = true;
  }
}

// When the open fails, the handle stays InvalidFile and the size 0; GetError and the destructor
// both judge by the handle alone.
FileBufferLoading::FileBufferLoading(const char *name) : _name(name)
{
  QIFileServerFunctions *server = GFileServerFunctions;
  QIFileServerFunctions::Handle handle = server->OpenReadHandle(name);
  if (server->CheckReadHandle(handle))
  {
    _handle = handle;
    _size = server->GetHandleSize(handle);
  }
}

FileBufferLoading::~FileBufferLoading()
{
  QIFileServerFunctions *server = GFileServerFunctions;
  if (server->CheckReadHandle(_handle)) server->CloseReadHandle(_name.c_str(), _handle);
}

bool FileBufferLoading::GetError() const
{
  return !GFileServerFunctions->CheckReadHandle(_handle);
}

const char *FileBufferLoading::GetData() const
{
  DiagFatal("Cannot return data");
  return nullptr;
}

QIStreamWindow FileBufferLoading::ReadBuffer(QIStreamWindow &buf, QFileSize pos)
{
  buf._buffer.Free();
  QIFileServerFunctions *server = GFileServerFunctions;
  QFileSize pageSize = server->GetPageSize();
  // Rounding down by mask needs a page size that is a power of two. With 20000 bytes and pages of
  // 8192, position 10000 gives the page at 8192, and position 25000 gives the last page, 16384 to
  // 20000, whose end lies before the position and so signals the end.
  pos = std::min(pos, _size) & ~(pageSize - 1);
  DiagAssert(_size >= pos);
  if (pos < _size) return server->ReadPage(_handle, pos, std::min(_size - pos, pageSize));
  return QIStreamWindow::Empty(pos);
}

bool FileBufferLoading::PreloadBuffer(IFileRequestCompletion *requester, void *context, int32_t priority,
                                      QFileSize pos, QFileSize size)
{
  pos = std::min(pos, _size);
  size = std::min(size, _size - pos);
  return GFileServerFunctions->Preload(requester, context, priority, _handle, pos, size);
}

void FileBufferLoading::PreloadSequential(QFileSize pos, QFileSize size)
{
  // The step is the page size doubled until it reaches at least 32768. With pages of 8192, a range
  // of 100000 bytes becomes three requests of 32768 and one of 1696, none with a requester to
  // notify.
  QIFileServerFunctions *server = GFileServerFunctions;
  QFileSize step = server->GetPageSize();
  while (step < 32768) step *= 2;
  pos = std::min(pos, _size);
  size = std::min(size, _size - pos);
  while (size >= step)
  {
    server->Preload(nullptr, nullptr, 1, _handle, pos, step);
    pos += step;
    size -= step;
  }
  if (size > 0) server->Preload(nullptr, nullptr, 1, _handle, pos, size);
}

FileBufferSub::FileBufferSub(IFileBuffer *buffer, QFileSize start, QFileSize size) : _buffer(buffer)
{
  QFileSize inner = buffer->GetSize();
  // Clamping the start before the size keeps the range inside the inner buffer: start 900 and size
  // 500 over 1000 bytes leave 100. The other methods rely on this when they add _start to a
  // position.
  _start = std::min(start, inner);
  _size = std::min(size, inner - _start);
}

const char *FileBufferSub::GetData() const
{
  const char *data = _buffer->GetData();
  return data ? data + _start : nullptr;
}

QIStreamWindow FileBufferSub::ReadBuffer(QIStreamWindow &buf, QFileSize pos)
{
  pos = std::min(pos, _size);
  QIStreamWindow inner = _buffer->ReadBuffer(buf, _start + pos);
  DiagAssert(inner._start <= int64_t(_start) + _size);
  // The inner window is cut at the end of the range and may begin before it, so the re-based start
  // can be negative. For a range of 3000 bytes at 10000, the inner page at 8192 becomes start
  // -1808 and length 4808, ending exactly at 3000.
  int64_t len = std::min<int64_t>(inner._len, int64_t(_start) + _size - inner._start);
  inner._start -= _start;
  inner._len = QFileSize(std::max<int64_t>(len, 0));
  return inner;
}

bool FileBufferSub::PreloadBuffer(IFileRequestCompletion *requester, void *context, int32_t priority, QFileSize pos,
                                  QFileSize size)
{
  pos = std::min(pos, _size);
  size = std::min(size, _size - pos);
  return _buffer->PreloadBuffer(requester, context, priority, _start + pos, size);
}

QIStreamWindow FileBufferError::ReadBuffer(QIStreamWindow &buf, QFileSize pos)
{
  buf._buffer.Free();
  return QIStreamWindow::Empty(pos);
}

QIStreamDataSource::~QIStreamDataSource()
{
  // The window goes first, while the stream still holds the source that supplied it.
  ReleaseWindow();
  _source.Free();
}

void QIStreamDataSource::SetSource(IFileBuffer *buffer)
{
  // The window goes; the position stays.
  _buf._buffer.Free();
  // The position is the window's start plus the bytes read from it. With start 8192 and 100 bytes
  // read, the start becomes 8292 and the read count 0.
  _buf._start += _readFromBuf;
  _buf._len = 0;
  _readFromBuf = 0;
  _source = buffer;
}

QIStreamWindow QIStreamDataSource::ReadBuffer(QIStreamWindow &buf, QFileSize pos)
{
  if (!_source)
  {
    buf._buffer.Free();
    return QIStreamWindow::Empty(pos);
  }
  return _source->ReadBuffer(buf, pos);
}

bool QIStreamDataSource::PreRead(IFileRequestCompletion *requester, void *context, int32_t priority, QFileSize pos,
                                 QFileSize size)
{
  if (!_source) return true;
  return _source->PreloadBuffer(requester, context, priority, pos, size);
}

void QIStreamDataSource::PreReadSequential(QFileSize size)
{
  if (_source) _source->PreloadSequential(tellg(), size);
}

void QIFStream::Open(const char *name, QFileSize offset, QFileSize size)
{
  DiagAssert(!GetSource());
  // The stream counts as failed until the last line, so the early return for a missing file needs
  // no step of its own. That path still installs a source, one that yields empty windows.
  _fail = true;
  SetSource(nullptr);
  // SetSource keeps the old position, so a stream that is opened again has to be put back to 0
  // here.
  ResetWindow(0);
  Ref<FileBufferLoading> loading = new FileBufferLoading(name);
  if (loading->GetError())
  {
    SetSource(new FileBufferError);
    return;
  }
  if (offset != 0 || size < loading->GetSize())
  {
    // The range takes its own reference to the paged file, which therefore outlives the local one.
    Ref<IFileBuffer> part = new FileBufferSub(loading.GetRef(), offset, size);
    DiagAssert(!part->GetError());
    SetSource(part.GetRef());
  }
  else SetSource(loading.GetRef());
  _fail = false;
}

void QIFStream::Close()
{
  SetSource(nullptr);
}

FileBufferMapped::FileBufferMapped(QFileSize size, QIFileServerFunctions::Handle file, QFileSize offset) : _file(file)
{
  DiagAssert(GUseFileMapping);
  Map(size, offset);
}

FileBufferMapped::FileBufferMapped(QFileSize size, const char *name, QFileSize offset)
{
  DiagAssert(GUseFileMapping);
  // An empty range is not opened at all; with no view, GetError reports true.
  if (size < 1) return;
  _file = Platform::OpenFileRead(name);
  if (_file == Platform::InvalidFile) return;
  _ownsFile = true;
  Map(size, offset);
}

FileBufferMapped::~FileBufferMapped()
{
  // The view is released before the file is closed, and only a handle opened by this object is
  // closed.
  Platform::UnmapFileRange(&_mapped);
  if (_ownsFile) Platform::CloseFile(_file);
}

void FileBufferMapped::Map(QFileSize size, QFileSize offset)
{
  if (_file == Platform::InvalidFile) return;
  uint64_t fileSize = Platform::GetFileSizeOf(_file);
  if (fileSize == UINT64_MAX) return;
  // The range is clamped in 64 bits, offset first: 8000 bytes at 6000 of a file of 10000 map 4000.
  uint64_t at = std::min<uint64_t>(offset, fileSize);
  _size = QFileSize(std::min<uint64_t>(size, fileSize - at));
  if (!Platform::MapFileRange(_file, at, _size, &_mapped) && _mapped.mapping)
    DiagLog("Error %x", unsigned(Platform::LastFileError()));
}

bool FileBufferMapped::BankQuery(int32_t value) const
{
  return GQFBankFunctions->QueryMappedBuffer(value, const_cast<FileBufferMapped *>(this));
}
