#pragma once

#include "base/QStream/fileServer.hpp"

#include <utility>
#include <vector>

// File server for tests: the real files, with faults on request, and a record of the
// pages and preloads asked for. Installed for its lifetime.
class FaultyFileServer : public QIFileServerFunctions
{
public:
  FaultyFileServer();
  ~FaultyFileServer() override;

  // Bytes all writes together may still put; beyond them a write stops short with
  // `writeError` (a full disk by default). Negative: no limit.
  int64_t writeLimit = -1;
  uint32_t writeError = Platform::ErrorHandleDiskFull;
  // A page read that covers this position fails with `readError`. Negative: none.
  int64_t readErrorAt = -1;
  uint32_t readError = Platform::ErrorReadFault;
  bool failSeek = false;
  bool failClose = false;

  std::vector<QFileSize> pagesRead;
  std::vector<std::pair<QFileSize, QFileSize>> preloads;
  std::vector<int32_t> preloadPriorities;

  QIStreamWindow ReadPage(Handle handle, QFileSize pos, QFileSize size) override;
  bool Preload(IFileRequestCompletion *requester, void *context, int32_t priority, Handle handle, QFileSize pos,
               QFileSize size) override;
  int64_t WriteHandle(Handle handle, const void *data, QFileSize size) override;
  bool SeekHandle(Handle handle, QFileSize pos) override;
  bool CloseWriteHandle(Handle handle) override;

private:
  QIFileServerFunctions *_previous;
};
