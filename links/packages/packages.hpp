// Packages between processes: a block of bytes handed to another process with a window or
// thread message whose lParam is a kernel handle duplicated into the receiver. The four
// interfaces are shared by both transports (a paging-file section, an anonymous pipe); their
// slot order is part of the contract with the material editor host, so members are only
// ever appended.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Packages {

// A kernel handle (section or pipe end) as it travels in a message's lParam; 0 is none.
using Handle = uintptr_t;
// A window handle of a peer, 0 when the peer is addressed by thread.
using Window = uintptr_t;

// What GetTypeTag answers; a receiver disposes only of packages with its own tag.
inline constexpr int TagSharedMem = 4558;
inline constexpr int TagPipe = 5153;

// SetOption's options. Time-out and reply address are known to shared memory only.
inline constexpr int OptionWParam = 1;
inline constexpr int OptionMessage = 4;
inline constexpr int OptionSendTimeout = 100;  // milliseconds, default 0xFFFFFFFF
inline constexpr int OptionReplyAddress = 101; // address of a uint32_t that gets the answer

inline constexpr uint32_t InfiniteTimeout = 0xFFFFFFFFu;

class ISendPackage {
public:
  virtual ~ISendPackage() = default;
  // A writable area of size data bytes that keeps what was written; null on failure.
  virtual void* Lock(uint32_t size) = 0;
  // Ends the lock; size 0 means the locked size.
  virtual bool Unlock(uint32_t size) = 0;
  virtual uint32_t Write(const void* data, uint32_t length, bool blocking) = 0;
  virtual bool IsFailed() const = 0;
  virtual bool SpareA(intptr_t, intptr_t) { return false; }
  virtual bool SpareB(intptr_t, intptr_t) { return false; }
  virtual bool SetOption(int option, intptr_t value) = 0;
};

class IReceivedPackage {
public:
  virtual ~IReceivedPackage() = default;
  virtual uint32_t GetSize() const = 0;
  virtual bool IsStream() const = 0;
  virtual uint32_t Read(void* destination, uint32_t length, bool blocking) = 0;
  virtual bool IsEnd() const = 0;
  // The whole data, or null for a stream.
  virtual const void* GetData() const = 0;
  virtual int GetTypeTag() const = 0;
};

class IConnection {
public:
  virtual ~IConnection() = default;
  virtual ISendPackage* CreatePackage() = 0;
  // Takes ownership: the package is deleted in every case.
  virtual bool Send(ISendPackage* package) = 0;
};

class IConnReceiver {
public:
  // keep = true: the caller owns the package and hands it back through Dispose; keep =
  // false: the receiver keeps it as its current package until the next Receive.
  virtual IReceivedPackage* Receive(Handle handle, bool keep) = 0;
  virtual bool Dispose(IReceivedPackage* package) = 0;
  virtual ~IConnReceiver() = default;
};

// Receive of both receivers: keep hands the package to the caller; otherwise it replaces
// the receiver's current package.
template <class Package>
IReceivedPackage* ReceiveKeepingCurrent(IReceivedPackage*& current, Handle handle, bool keep) {
  auto* package = new Package(handle);
  if (keep) return package;
  delete current;
  current = package;
  return package;
}

// A package's data taken as a text: the data when a NUL lies inside its size, else null
// (the size and the bytes come from another process).
const char* PackageText(const IReceivedPackage& package);
const char* TerminatedText(const void* data, uint32_t size);

} // namespace Packages
