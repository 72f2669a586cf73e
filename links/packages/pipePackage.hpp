// Packages through an anonymous pipe: the sender connects at its first Lock (the read end is
// duplicated into the peer and announced by a posted message), then streams; the receiver
// reads the stream. Nothing in the editor creates a pipe connection; the transport is kept
// complete for peers that use it.
#pragma once

#include "links/packages/packages.hpp"

#include <memory>

namespace Packages {

class SendPackagePipe final : public ISendPackage {
public:
  SendPackagePipe(Window window, uint32_t threadId, uint32_t message);
  ~SendPackagePipe() override;
  SendPackagePipe(const SendPackagePipe&) = delete;
  SendPackagePipe& operator=(const SendPackagePipe&) = delete;

  void* Lock(uint32_t size) override;
  bool Unlock(uint32_t size) override;
  uint32_t Write(const void* data, uint32_t length, bool blocking) override;
  bool IsFailed() const override { return _state == Failed; }
  bool SetOption(int option, intptr_t value) override;

private:
  enum State { NotConnected, Connected, Failed };
  bool Connect();

  Window _window;
  uint32_t _message;
  uint32_t _threadId;
  uintptr_t _wParam = 0;
  Handle _write = 0;
  std::unique_ptr<uint8_t[]> _buffer;
  uint32_t _bufferSize = 0;
  State _state = NotConnected;
  bool _blocking = true;
};

class ConnectionPipe final : public IConnection {
public:
  ConnectionPipe(Window window, uint32_t message) : _window(window), _message(message) {}
  ConnectionPipe(uint32_t threadId, uint32_t message) : _threadId(threadId), _message(message) {}
  ISendPackage* CreatePackage() override;
  // The bytes went out while writing; sending only ends the package.
  bool Send(ISendPackage* package) override;

private:
  Window _window = 0;
  uint32_t _threadId = 0;
  uint32_t _message;
};

class ReceivedPackagePipe final : public IReceivedPackage {
public:
  explicit ReceivedPackagePipe(Handle readEnd) : _read(readEnd) {}
  ~ReceivedPackagePipe() override;
  ReceivedPackagePipe(const ReceivedPackagePipe&) = delete;
  ReceivedPackagePipe& operator=(const ReceivedPackagePipe&) = delete;

  uint32_t GetSize() const override { return 0; }
  bool IsStream() const override { return true; }
  uint32_t Read(void* destination, uint32_t length, bool blocking) override;
  bool IsEnd() const override { return _failed; }
  const void* GetData() const override { return nullptr; }
  int GetTypeTag() const override { return TagPipe; }

private:
  Handle _read;
  bool _failed = false;
  bool _blocking = true;
};

class ConnReceiverPipe final : public IConnReceiver {
public:
  IReceivedPackage* Receive(Handle handle, bool keep) override;
  // The current package stays until the next Receive with keep = false.
  bool Dispose(IReceivedPackage* package) override;
  ~ConnReceiverPipe() override;

private:
  IReceivedPackage* _current = nullptr;
};

} // namespace Packages
