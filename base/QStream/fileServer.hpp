#pragma once

#include "base/QStream/qStream.hpp"
#include "platform/fileIo.hpp"

// The file server: every file of the streams, the file buffers and the banks is opened,
// read by pages, written and closed through the process-wide object. The default object
// goes straight to the platform's files; tests install one that injects faults.
class QIFileServerFunctions
{
public:
  using Handle = Platform::FileHandle;
  static constexpr QFileSize PageSize = 8192;

  constexpr QIFileServerFunctions() = default;
  virtual ~QIFileServerFunctions();

  // Called before a file is opened for writing or removed.
  virtual bool FlushReadHandle(const char *name);
  // Every range is ready at once: the requester, if any, hears so immediately.
  virtual bool Preload(IFileRequestCompletion *requester, void *context, int32_t priority, Handle handle,
                       QFileSize pos, QFileSize size);
  // Reads at most one page at the position. A read error gives an empty window that
  // carries the error's code.
  virtual QIStreamWindow ReadPage(Handle handle, QFileSize pos, QFileSize size);
  virtual Handle OpenReadHandle(const char *name);
  virtual Handle OpenWriteHandle(const char *name);
  virtual Handle OpenAppendHandle(const char *name);
  virtual void MakeReadHandlePermanent(Handle handle);
  // "Handle %x" with the handle's value.
  virtual RString GetHandleName(Handle handle);
  virtual void CloseReadHandle(const char *name, Handle handle);
  virtual bool CheckReadHandle(Handle handle);
  virtual QFileSize GetPageSize();
  virtual void Copy(const char *from, const char *to);
  // The last write as whole seconds since 1970-01-01 UTC.
  virtual uint32_t TimeStamp(Handle handle);
  // The size, 0xFFFFFFFF when it cannot be had.
  virtual QFileSize GetHandleSize(Handle handle);
  virtual Handle GetWinHandle(Handle handle);
  // Writing through a handle of OpenWriteHandle or OpenAppendHandle: the count written
  // (short or -1 on failure, with the platform's error number set).
  virtual int64_t WriteHandle(Handle handle, const void *data, QFileSize size);
  virtual bool SeekHandle(Handle handle, QFileSize pos);
  virtual bool CloseWriteHandle(Handle handle);

  QIFileServerFunctions(const QIFileServerFunctions &) = delete;
  QIFileServerFunctions &operator=(const QIFileServerFunctions &) = delete;
};

extern constinit QIFileServerFunctions *GFileServerFunctions;
QIFileServerFunctions *DefaultFileServerFunctions();

// Maps a Windows error number (as the platform layer reports it) to a stream error code;
// numbers without a code of their own give 12 and one log line.
int32_t Win32ErrorToLSError(uint32_t error);

uint32_t FileTimeStamp(const char *name);
QFileSize FileSize(const char *name);
bool FileExists(const char *name);
bool FileRemove(const char *name);
bool FileIsReadOnly(const char *name);
bool FileCanReadWrite(const char *name);

// Output into a file through the file server.
class QOFStream : public QOStream
{
  QIFileServerFunctions::Handle _file = Platform::InvalidFile;
  bool _fail = false;
  int32_t _error = LSOK;

public:
  QOFStream() = default;
  explicit QOFStream(const char *name) { Open(name); }
  ~QOFStream() override;

  void Open(const char *name);
  void OpenForAppend(const char *name);
  void Close() override;
  bool Fail() const override { return _fail; }
  int32_t GetError() const { return _error; }
  void Flush(QFileSize size) override;
  void SeekP(QFileSize pos) override;

private:
  void OpenWith(const char *name, bool append);
  void SetFailed();
};
