/*
 * Implements the default file server on top of the platform's files, the helpers that query or
 * remove a file by name, and the buffered output stream. Readers open a handle, check it, read
 * pages or ask its size and time, and close it through the same server object. QOFStream collects
 * output in a buffer and passes it on in Flush, which SeekP and Close call when needed. Failures
 * come from the platform's last error number, which has to be read before another call replaces
 * it, and are turned into stream error codes.
 */
#include "base/QStream/fileServer.hpp"

#include "base/Common/serviceObject.hpp"
#include "base/QStream/fileBuffer.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{
constinit ServiceDefault<QIFileServerFunctions> GDefaultFileServer;

// Folds only the letters A to Z, independent of the locale. Strings of different length differ at
// the terminator of the shorter one, so the loop does not run past either end.
bool EqualNoCase(const char *a, const char *b)
{
  for (;; ++a, ++b)
  {
    char x = *a >= 'A' && *a <= 'Z' ? char(*a - 'A' + 'a') : *a;
    char y = *b >= 'A' && *b <= 'Z' ? char(*b - 'A' + 'a') : *b;
    if (x != y) return false;
    if (!x) return true;
  }
}
} // namespace

constinit QIFileServerFunctions *GFileServerFunctions = &GDefaultFileServer.object;

QIFileServerFunctions *DefaultFileServerFunctions()
{
  return &GDefaultFileServer.object;
}

QIFileServerFunctions::~QIFileServerFunctions()
{
  // An installed server that is destroyed hands the role back to the default object, so later
  // calls do not reach a dead one.
  if (GFileServerFunctions == this) GFileServerFunctions = &GDefaultFileServer.object;
}

bool QIFileServerFunctions::FlushReadHandle(const char *)
{
  return true;
}

bool QIFileServerFunctions::Preload(IFileRequestCompletion *requester, void *context, int32_t, Handle, QFileSize,
                                    QFileSize)
{
  // The requester is called before this function returns, so it must be ready for that when it
  // asks.
  if (requester) requester->RequestDone(context, 0);
  return true;
}

QIStreamWindow QIFileServerFunctions::ReadPage(Handle handle, QFileSize pos, QFileSize size)
{
  QFileSize pageSize = GetPageSize();
  if (size > pageSize)
  {
    DiagError("%s(%d) : Assertion failed '%s'", __FILE__, __LINE__, "size<=pageSize");
    size = pageSize;
  }
  // The buffer has the full page size even for a shorter read; the window's length tells how much
  // of it is valid. At the end of a file of 20000 bytes, the page at 16384 yields 3616.
  Ref<QIStreamBuffer> page = new QIStreamBufferPage(pageSize);
  // A page of size 0 has no room to read into, so the result is an empty window and the file is
  // not touched.
  if (page->GetSize() == 0) return QIStreamWindow(page.GetRef(), pos, 0);
  int64_t got = Platform::ReadFileAt(handle, pos, page->Data(), size);
  if (got < 0) return QIStreamWindow::Empty(pos, Win32ErrorToLSError(Platform::LastFileError()));
  return QIStreamWindow(page.GetRef(), pos, QFileSize(got));
}

QIFileServerFunctions::Handle QIFileServerFunctions::OpenReadHandle(const char *name)
{
  return Platform::OpenFileRead(name);
}

QIFileServerFunctions::Handle QIFileServerFunctions::OpenWriteHandle(const char *name)
{
  return Platform::OpenFileWrite(name);
}

QIFileServerFunctions::Handle QIFileServerFunctions::OpenAppendHandle(const char *name)
{
  return Platform::OpenFileAppend(name);
}

void QIFileServerFunctions::MakeReadHandlePermanent(Handle) {}

RString QIFileServerFunctions::GetHandleName(Handle handle)
{
  // Enough for the 7 characters of the prefix, 16 hex digits and the terminator.
  char text[32];
  std::snprintf(text, sizeof(text), "Handle %llx", (unsigned long long)handle);
  return RString(text);
}

void QIFileServerFunctions::CloseReadHandle(const char *, Handle handle)
{
  Platform::CloseFile(handle);
}

bool QIFileServerFunctions::CheckReadHandle(Handle handle)
{
  return handle != Platform::InvalidFile;
}

QFileSize QIFileServerFunctions::GetPageSize()
{
  return PageSize;
}

void QIFileServerFunctions::Copy(const char *from, const char *to)
{
  // A file must not be opened as its own target, so equal names return before anything is opened.
  if (EqualNoCase(from, to)) return;
  QIFStream in;
  in.Open(from);
  QOFStream out;
  out.Open(to);
  in.CopyStream(out);
  out.Close();
  in.Close();
}

uint32_t QIFileServerFunctions::TimeStamp(Handle handle)
{
  uint64_t seconds = 0;
  if (!Platform::GetFileWriteTime(handle, &seconds)) return 0;
  // Times from 2^32 seconds on, reached in 2106, are reported, and the result keeps their low 32
  // bits.
  if (seconds >= 0x100000000ULL) DiagError("%s(%d) : Assertion failed '%s'", __FILE__, __LINE__, "sysTime<0x100000000ULL");
  return uint32_t(seconds);
}

QFileSize QIFileServerFunctions::GetHandleSize(Handle handle)
{
  uint64_t size = Platform::GetFileSizeOf(handle);
  // Sizes that do not fit 32 bits share the value for an unknown size, so a file of 4 GiB or more
  // looks like one whose size cannot be had.
  return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : QFileSize(size);
}

QIFileServerFunctions::Handle QIFileServerFunctions::GetWinHandle(Handle handle)
{
  return handle;
}

int64_t QIFileServerFunctions::WriteHandle(Handle handle, const void *data, QFileSize size)
{
  return Platform::WriteFileData(handle, data, size);
}

bool QIFileServerFunctions::SeekHandle(Handle handle, QFileSize pos)
{
  return Platform::SeekFile(handle, pos);
}

bool QIFileServerFunctions::CloseWriteHandle(Handle handle)
{
  return Platform::CloseFile(handle);
}

int32_t Win32ErrorToLSError(uint32_t error)
{
  switch (error)
  {
  case 2: return LSNoFile;
  // Write protection (19) and sharing or lock violations (32, 33) count as denied access, like
  // error 5 itself.
  case 5:
  case 19:
  case 32:
  case 33:
  case 65: return LSAccessDenied;
  case 23:
  case 29:
  case 30: return LSDiskError;
  case 39: return LSDiskFull;
  default:
  {
    char text[257];
    Platform::FileErrorText(error, text, sizeof(text));
    DiagLog("Unknown error %d %s", int(error), text);
    return LSUnknownError;
  }
  }
}

// The result 0 covers both a file that cannot be opened and one whose time cannot be read.
uint32_t FileTimeStamp(const char *name)
{
  QIFileServerFunctions *server = GFileServerFunctions;
  QIFileServerFunctions::Handle handle = server->OpenReadHandle(name);
  if (!server->CheckReadHandle(handle)) return 0;
  uint32_t stamp = server->TimeStamp(handle);
  server->CloseReadHandle(name, handle);
  return stamp;
}

QFileSize FileSize(const char *name)
{
  QIFileServerFunctions *server = GFileServerFunctions;
  QIFileServerFunctions::Handle handle = server->OpenReadHandle(name);
  if (!server->CheckReadHandle(handle)) return 0;
  QFileSize size = server->GetHandleSize(handle);
  server->CloseReadHandle(name, handle);
  // An unknown size becomes 0, so a caller cannot tell an empty file from a missing or oversized
  // one.
  return size == 0xFFFFFFFFu ? 0 : size;
}

// Existence means that the server can open the file for reading; one that is present but cannot be
// opened counts as absent.
bool FileExists(const char *name)
{
  QIFileServerFunctions *server = GFileServerFunctions;
  QIFileServerFunctions::Handle handle = server->OpenReadHandle(name);
  if (!server->CheckReadHandle(handle)) return false;
  server->CloseReadHandle(name, handle);
  return true;
}

bool FileRemove(const char *name)
{
  // Removing an absent file is a success, since the wanted state already holds. Otherwise the
  // server is told first, so that it can give up a read handle it may keep for the name.
  if (!FileExists(name)) return true;
  GFileServerFunctions->FlushReadHandle(name);
  return Platform::RemoveFileAt(name);
}

bool FileIsReadOnly(const char *name)
{
  uint32_t attributes = Platform::GetFileAttributesOf(name);
  return (attributes & (0x1 | 0x10 | 0x4)) != 0;
}

bool FileCanReadWrite(const char *name)
{
  return Platform::TestFileAccess(name, 6);
}

QOFStream::~QOFStream()
{
  Close();
}

// Flush zeroes the platform's number before it writes, so a 0 found here after a write means that
// the system gave no reason.
void QOFStream::SetFailed()
{
  _fail = true;
  uint32_t error = Platform::LastFileError();
  // A write that stopped short without a reason from the system found no room.
  _error = error ? Win32ErrorToLSError(error) : LSDiskFull;
}

void QOFStream::OpenWith(const char *name, bool append)
{
  // A file still open is flushed and closed first; only then are the failure state and error of
  // the previous file forgotten.
  Close();
  _fail = false;
  _error = LSOK;
  // Names are handed to the system with backslashes, whatever their length.
  std::string path = name;
  std::replace(path.begin(), path.end(), '/', '\\');
  QIFileServerFunctions *server = GFileServerFunctions;
  server->FlushReadHandle(path.c_str());
  Platform::SetLastFileError(0);
  _file = append ? server->OpenAppendHandle(path.c_str()) : server->OpenWriteHandle(path.c_str());
  if (_file == Platform::InvalidFile)
  {
    _fail = true;
    uint32_t error = Platform::LastFileError();
    if (error != 0) _error = Win32ErrorToLSError(error);
  }
  _written = _bufferOffset = _bufferSize = _bufferStart = 0;
}

void QOFStream::Open(const char *name)
{
  OpenWith(name, false);
}

void QOFStream::OpenForAppend(const char *name)
{
  OpenWith(name, true);
}

void QOFStream::Flush(QFileSize)
{
  QIFileServerFunctions *server = GFileServerFunctions;
  // On a closed or failed stream nothing is written, and the buffered bytes are dropped below.
  if (_file != Platform::InvalidFile && !_fail && _bufferSize > 0)
  {
    Platform::SetLastFileError(0);
    int64_t put = server->WriteHandle(_file, _buf->Data(), _bufferSize);
    if (put != int64_t(_bufferSize)) SetFailed();
    // The whole buffer is written, but the stream's position may lie inside it after a SeekP. With
    // start 1000, size 300 and offset 100, the file stands at 1300 after the write, while the
    // start becomes 1100 and the file is moved back there.
    _bufferStart += _bufferOffset;
    if (!_fail && _bufferOffset != _bufferSize && !server->SeekHandle(_file, _bufferStart)) SetFailed();
  }
  _bufferSize = 0;
  _bufferOffset = 0;
}

void QOFStream::SeekP(QFileSize pos)
{
  // A position inside the buffered bytes, their end included, only moves the offset, so later
  // output overwrites the buffer without a write to the file. With start 1000 and size 300 this
  // holds for 1000 to 1300.
  if (_bufferStart <= pos && pos <= _bufferStart + _bufferSize)
  {
    _bufferOffset = pos - _bufferStart;
    return;
  }
  Flush(0);
  DiagAssert(_bufferOffset == 0);
  _bufferStart = pos;
  if (_file != Platform::InvalidFile && !_fail && !GFileServerFunctions->SeekHandle(_file, pos)) SetFailed();
}

void QOFStream::Close()
{
  // A second Close does nothing, which lets the destructor call it after an explicit one. The
  // failure flag and error survive closing, so they can be checked afterwards.
  if (_file == Platform::InvalidFile) return;
  Flush(0);
  Platform::SetLastFileError(0);
  if (!GFileServerFunctions->CloseWriteHandle(_file))
  {
    _fail = true;
    // An error from the flush or an earlier write is kept, as it came first; the close supplies a
    // code only when there is none.
    if (_error == LSOK)
    {
      uint32_t error = Platform::LastFileError();
      _error = error ? Win32ErrorToLSError(error) : LSDiskError;
    }
  }
  _written = _bufferOffset = _bufferSize = _bufferStart = 0;
  _file = Platform::InvalidFile;
}
