#pragma once
// The byte streams of script IOStream values: memory buffers, files, the console's
// standard handles, TCP connections and the pipes of a child process. A stream reports
// failures by a sticky error code instead of exceptions: once it has an error, every
// later operation answers that error at once.

#include "base/MultiThread/smartRefCount.hpp"
#include "base/Types/refCount.hpp"
#include "platform/fileIo.hpp"
#include "platform/socket.hpp"

#include <cstdint>
#include <memory>
#include <string>

enum ArchiveStreamError : int32_t
{
  ArchiveOk = 0,
  ArchiveFailed = -1,        // a system call failed; a skip past the end of a memory buffer
  ArchiveNoMemory = -2,      // an output buffer could not grow
  ArchiveShortRead = -3,     // a read delivered fewer bytes than asked
  ArchiveNothingRead = -4,   // a read delivered nothing; a fixed output buffer is full
  ArchiveNoPositions = -1001,      // socket streams have no positions
  ArchiveNotAccepted = -1002,      // the connection accepted no more bytes
  ArchiveTimedOut = -1003,         // a wait ran out of time
  ArchiveWaitFailed = -1004,       // the wait itself failed
  ArchiveTimeoutHandlerEnd = -1005 // a time-out handler ended the operation
  // Positive: a socket error number of the system.
};

class ArchiveStream
{
public:
  ArchiveStream() = default;
  ArchiveStream(const ArchiveStream &) = delete;
  ArchiveStream &operator=(const ArchiveStream &) = delete;
  virtual ~ArchiveStream() = default;

  // Reads length bytes into the buffer (input streams) or writes them (output streams).
  virtual int32_t DataExchange(void *buffer, int64_t length) = 0;
  int32_t GetError() const { return _error; }
  void SetError(int32_t code) { _error = code; }
  void ClearError() { _error = ArchiveOk; }
  // The position; -1 while the stream has an error.
  virtual int64_t Tell() = 0;
  // Origin 0 from the start, 1 from the current position, 2 from the end; nothing happens
  // while the stream has an error.
  virtual void Seek(int64_t offset, int32_t origin) = 0;
  virtual bool IsSaving() const = 0;
  virtual bool QueryFlag() const { return false; }
  // Moves n bytes forward: by default through DataExchange on a 256-byte scratch block
  // (of zero bytes for an output stream, which so writes n zero bytes).
  virtual int32_t Skip(int64_t n);
  virtual void Flush() {}

  // What an input has ready, at least one byte unless the end or an error comes first,
  // at most max: the count delivered, 0 at the end (error -4) or on an error. Where a
  // single-byte read would wait, this waits for the first byte only; it never sets -3.
  // By default one byte through DataExchange.
  virtual int64_t ReadAvailable(void *buffer, int64_t max);
  // Whether positions can be told and set, so that bytes read ahead can be put back by
  // seeking.
  virtual bool IsPositioned() const { return false; }

protected:
  int32_t _error = ArchiveOk;
};

// Memory buffers: the data, a position, a length and a capacity.
class ArchiveStreamMemory : public ArchiveStream
{
public:
  int64_t Tell() override;
  void Seek(int64_t offset, int32_t origin) override;
  bool IsPositioned() const override { return true; }
  virtual void Rewind() = 0;

  const char *Data() const { return _data; }
  int64_t Length() const { return _length; }
  int64_t Capacity() const { return _capacity; }

protected:
  char *_data = nullptr;
  int64_t _position = 0;
  int64_t _length = 0;
  int64_t _capacity = 0;
  // Whether the stream frees the data.
  bool _owned = false;
};

class ArchiveStreamMemoryIn final : public ArchiveStreamMemory
{
public:
  // Reads an owned copy of the bytes.
  ArchiveStreamMemoryIn(const char *bytes, int64_t length);
  ~ArchiveStreamMemoryIn() override;

  int32_t DataExchange(void *buffer, int64_t length) override;
  int64_t ReadAvailable(void *buffer, int64_t max) override;
  int32_t Skip(int64_t n) override;
  bool IsSaving() const override { return false; }
  void Rewind() override { _position = 0; }
  // The count the last short read delivered.
  int64_t Delivered() const { return _delivered; }

private:
  int64_t _delivered = 0;
};

class ArchiveStreamMemoryOut final : public ArchiveStreamMemory
{
public:
  // A growing buffer of its own, empty.
  ArchiveStreamMemoryOut() { _owned = true; }
  // Writes into a fixed buffer from outside that never grows.
  ArchiveStreamMemoryOut(char *buffer, int64_t capacity);
  ~ArchiveStreamMemoryOut() override;

  int32_t DataExchange(void *buffer, int64_t length) override;
  bool IsSaving() const override { return true; }
  void Rewind() override { _position = _length = 0; }
  bool IsGrowing() const { return _owned; }
};

// Files by their system handle; a missing or invalid handle is error -1 at once.
class ArchiveStreamWindowsFile : public ArchiveStream
{
public:
  ArchiveStreamWindowsFile(Platform::FileHandle file, bool owned);
  ~ArchiveStreamWindowsFile() override;

  int64_t Tell() override;
  void Seek(int64_t offset, int32_t origin) override;
  bool IsPositioned() const override { return _positioned; }

protected:
  Platform::FileHandle _file;
  bool _owned;
  bool _positioned;
};

class ArchiveStreamWindowsFileIn : public ArchiveStreamWindowsFile
{
public:
  using ArchiveStreamWindowsFile::ArchiveStreamWindowsFile;
  // Reads until the length is delivered or the data ends: fewer bytes than asked at the
  // end is -3 (their number kept), none is -4, a failed read -1.
  int32_t DataExchange(void *buffer, int64_t length) override;
  int64_t ReadAvailable(void *buffer, int64_t max) override;
  bool IsSaving() const override { return false; }
  int64_t Delivered() const { return _delivered; }

private:
  int64_t _delivered = 0;
};

class ArchiveStreamWindowsFileOut : public ArchiveStreamWindowsFile
{
public:
  using ArchiveStreamWindowsFile::ArchiveStreamWindowsFile;
  // A failed or short write is -1.
  int32_t DataExchange(void *buffer, int64_t length) override;
  bool IsSaving() const override { return true; }
  // The system's flush; a failure keeps the system's error number as the error.
  void Flush() override;
};

// The console kinds: file streams over the process's standard handles, never closing
// them, counted in the process's console use (consoleUse.cpp).
class ArchiveStreamConsole
{
protected:
  ArchiveStreamConsole();
  ~ArchiveStreamConsole();
};

class ArchiveStreamConsoleIn final : public ArchiveStreamConsole, public ArchiveStreamWindowsFileIn
{
public:
  ArchiveStreamConsoleIn();
};

class ArchiveStreamConsoleOut final : public ArchiveStreamConsole, public ArchiveStreamWindowsFileOut
{
public:
  ArchiveStreamConsoleOut();
  // Writes in pieces of at most 1024 bytes; a failed or short piece is -1 and stops.
  int32_t DataExchange(void *buffer, int64_t length) override;
};

class ArchiveStreamConsoleError final : public ArchiveStreamConsole, public ArchiveStreamWindowsFileOut
{
public:
  ArchiveStreamConsoleError();
};

// The process's console use: 0 without console streams; 1 while the streams use a
// console made for them (freed with the last of them); 2 or more while they use the
// console the process had. Process-wide, taken without a lock, built among the start-up
// steps (startupSteps93to94.inl).
class ConsoleUse
{
public:
  constexpr ConsoleUse() = default;
  // A console stream is made.
  void Acquire();
  // A console stream is destroyed.
  void Release();
  int32_t Count() const { return _count; }

private:
  int32_t _count = 0;
};
extern ConsoleUse GConsoleUse;

// A socket shared by the input and the output of one connection: the last holder closes
// it.
class SharedSocket : public MultiThread::SmartRefCount
{
public:
  explicit SharedSocket(Platform::SocketHandle socket) : _socket(socket) {}
  ~SharedSocket() override;
  Platform::SocketHandle Socket() const { return _closed ? Platform::InvalidSocket : _socket; }
  void Close();

private:
  Platform::SocketHandle _socket;
  bool _closed = false;
};

class ArchiveStreamTCP : public ArchiveStream
{
public:
  // Switches the socket to non-blocking mode. A time-out of 0 ms stands for 4294967295 ms.
  ArchiveStreamTCP(SharedSocket *socket, uint32_t timeoutMs);

  // -1, and -1001 when no error is set yet.
  int64_t Tell() override;
  // Nothing; -1001 when no error is set yet.
  void Seek(int64_t offset, int32_t origin) override;

protected:
  // Waits until the socket can be read or written: ArchiveOk, or the error it set
  // (-1003 on a time-out, -1004 when the wait failed).
  int32_t Wait(bool forWriting);

  Ref<SharedSocket> _socket;
  uint32_t _seconds;
  uint32_t _microseconds;
};

class ArchiveStreamTCPIn final : public ArchiveStreamTCP
{
public:
  using ArchiveStreamTCP::ArchiveStreamTCP;
  int32_t DataExchange(void *buffer, int64_t length) override;
  int64_t ReadAvailable(void *buffer, int64_t max) override;
  bool IsSaving() const override { return false; }
};

class ArchiveStreamTCPOut final : public ArchiveStreamTCP
{
public:
  using ArchiveStreamTCP::ArchiveStreamTCP;
  int32_t DataExchange(void *buffer, int64_t length) override;
  bool IsSaving() const override { return true; }
};

// The Winsock start-up of the network commands: started by the first one that needs it,
// kept in one process-wide holder for the rest of the program, cleaned up with it.
class CWSA : public MultiThread::SmartRefCount
{
public:
  CWSA();
  ~CWSA() override;
  bool IsStarted() const { return _started; }

private:
  bool _started;
};
// The process-wide holder, built among the start-up steps (startupSteps93to94.inl); true
// when the sockets run.
extern Ref<CWSA> GWinsock;
bool StartWinsock();

// The two streams of a connection, a pipe pair or a file, and the name the opening
// command gives the value.
struct ArchiveStreamPair
{
  std::unique_ptr<ArchiveStream> input;
  std::unique_ptr<ArchiveStream> output;
  std::string name;
};

// A client connection to "host:port" (the host a dotted address or a name): false at
// once without a colon, with port 0 or a host that gives no address, or when the
// connection fails. Named "connection:" and the address text.
bool OpenClientConnection(const char *address, uint32_t timeoutMs, ArchiveStreamPair &pair);
// Listens on the port at the bind address (0: every local address) and waits at most the
// time-out (0: one look) for one client, which it accepts and logs; named "connection:"
// and the client's host name, or its dotted address when it has none.
bool OpenServerConnection(uint16_t port, uint32_t timeoutMs, uint32_t bindAddress, ArchiveStreamPair &pair);
// "a.b.c.d"; "???.???.???.???" for 255.255.255.255.
std::string DottedAddress(uint32_t address);
// Two file streams over one file opened in the mode of Platform::OpenStreamFile: the
// input over the opened handle, the output over a duplicate of it, so that they share
// one file position. Named by the file name.
bool OpenFilePair(const char *fileName, int32_t mode, ArchiveStreamPair &pair);
// The command line started as a child process with pipes (Platform::StartPipedProcess):
// the input reads what it writes, the output feeds its standard input. Named "PipeTo:"
// and the command line. A program that does not start still gives the pair, whose input
// meets the end at once; false only when the pipes cannot be made.
bool OpenChildPipes(const char *commandLine, ArchiveStreamPair &pair);
