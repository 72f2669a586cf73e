// Packages in an unnamed paging-file section: a u32 byte length, then the data. The sender
// grows the section as it writes; the receiver maps it read-only and never trusts the length
// word beyond the mapped region.
#pragma once

#include "links/packages/packages.hpp"

namespace Packages {

class SendPackageSharedMem final : public ISendPackage {
public:
  SendPackageSharedMem(Window window, uint32_t threadId, uint32_t message);
  ~SendPackageSharedMem() override;
  SendPackageSharedMem(const SendPackageSharedMem&) = delete;
  SendPackageSharedMem& operator=(const SendPackageSharedMem&) = delete;

  void* Lock(uint32_t size) override;
  bool Unlock(uint32_t size) override;
  uint32_t Write(const void* data, uint32_t length, bool blocking) override;
  bool IsFailed() const override { return false; }
  bool SetOption(int option, intptr_t value) override;

  uint32_t DataLength() const { return _length; }
  uint32_t Capacity() const { return _capacity; }

private:
  friend class ConnectionSharedMem;
  uint8_t* MapData(Handle section, uint32_t size);
  bool Grow(uint32_t size);

  Handle _section = 0;
  uint32_t _length = 0;
  uint32_t _capacity = 0;
  uint8_t* _view = nullptr; // the length word; the data follows it
  uint32_t _lockSize = 0;
  uint32_t _message;
  uintptr_t _wParam = 0;
  Window _window;
  uint32_t _threadId;
  uint32_t _timeout = InfiniteTimeout;
  uint32_t* _reply = nullptr;
};

class ConnectionSharedMem final : public IConnection {
public:
  ConnectionSharedMem(Window window, uint32_t message) : _window(window), _message(message) {}
  ConnectionSharedMem(uint32_t threadId, uint32_t message) : _threadId(threadId), _message(message) {}
  ISendPackage* CreatePackage() override;
  bool Send(ISendPackage* package) override;

private:
  Window _window = 0;
  uint32_t _threadId = 0;
  uint32_t _message;
};

class ReceivedPackageSharedMem final : public IReceivedPackage {
public:
  explicit ReceivedPackageSharedMem(Handle section);
  ~ReceivedPackageSharedMem() override;
  ReceivedPackageSharedMem(const ReceivedPackageSharedMem&) = delete;
  ReceivedPackageSharedMem& operator=(const ReceivedPackageSharedMem&) = delete;

  uint32_t GetSize() const override { return _size; }
  bool IsStream() const override { return false; }
  uint32_t Read(void* destination, uint32_t length, bool blocking) override;
  bool IsEnd() const override { return _position >= _size; }
  const void* GetData() const override { return _data; }
  int GetTypeTag() const override { return TagSharedMem; }

private:
  Handle _section;
  void* _view = nullptr;
  const uint8_t* _data = nullptr;
  uint32_t _size = 0;
  uint32_t _position = 0;
};

class ConnReceiverSharedMem final : public IConnReceiver {
public:
  IReceivedPackage* Receive(Handle handle, bool keep) override;
  bool Dispose(IReceivedPackage* package) override;
  ~ConnReceiverSharedMem() override;

private:
  IReceivedPackage* _current = nullptr;
};

// The data size a package's length word may claim: clamped to the bytes of the region
// behind the word (0 when the region cannot hold the word).
uint32_t ClampedPackageSize(uint32_t lengthWord, size_t regionSize);

} // namespace Packages
