/*
 * Takes the place of the global file server while it lives and serves calls through the base
 * class, not through the server it replaced. A test sets the public fields to choose the faults,
 * runs the code under test and then reads the recorded requests. Nested objects must end in
 * reverse order, since each puts back the pointer it found.
 */
#include "base/tests/support/faultyFileServer.hpp"

#include <algorithm>

FaultyFileServer::FaultyFileServer() : _previous(GFileServerFunctions)
{
  GFileServerFunctions = this;
}

FaultyFileServer::~FaultyFileServer()
{
  GFileServerFunctions = _previous;
}

QIStreamWindow FaultyFileServer::ReadPage(Handle handle, QFileSize pos, QFileSize size)
{
  pagesRead.push_back(pos);
  // The range is half open: a read of 4096 bytes at 4096 fails for a readErrorAt of 4096 to 8191,
  // but not for 8192.
  if (readErrorAt >= 0 && pos <= readErrorAt && readErrorAt < int64_t(pos) + size)
  {
    Platform::SetLastFileError(readError);
    return QIStreamWindow::Empty(pos, Win32ErrorToLSError(readError));
  }
  return QIFileServerFunctions::ReadPage(handle, pos, size);
}

bool FaultyFileServer::Preload(IFileRequestCompletion *requester, void *context, int32_t priority, Handle handle,
                               QFileSize pos, QFileSize size)
{
  preloads.emplace_back(pos, size);
  preloadPriorities.push_back(priority);
  return QIFileServerFunctions::Preload(requester, context, priority, handle, pos, size);
}

int64_t FaultyFileServer::WriteHandle(Handle handle, const void *data, QFileSize size)
{
  if (writeLimit < 0) return QIFileServerFunctions::WriteHandle(handle, data, size);
  // With a writeLimit of 10, a first write of 8 leaves 2; the next write of 8 puts 2, returns 2
  // and sets writeError. The limit then rests at 0, which still counts as a limit.
  QFileSize allowed = QFileSize(std::min<int64_t>(writeLimit, size));
  int64_t put = allowed ? QIFileServerFunctions::WriteHandle(handle, data, allowed) : 0;
  if (put > 0) writeLimit -= put;
  if (put < int64_t(size)) Platform::SetLastFileError(writeError);
  return put;
}

bool FaultyFileServer::SeekHandle(Handle handle, QFileSize pos)
{
  if (failSeek)
  {
    Platform::SetLastFileError(Platform::ErrorWriteFault);
    return false;
  }
  return QIFileServerFunctions::SeekHandle(handle, pos);
}

bool FaultyFileServer::CloseWriteHandle(Handle handle)
{
  // The real close comes first, so the handle is released even when a failure is reported.
  bool closed = QIFileServerFunctions::CloseWriteHandle(handle);
  if (failClose)
  {
    Platform::SetLastFileError(Platform::ErrorWriteFault);
    return false;
  }
  return closed;
}
