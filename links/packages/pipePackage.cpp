// Pipe packages: connecting on the first lock, writes and reads that switch the pipe's wait
// mode with the caller's blocking flag.
#include "links/packages/pipePackage.hpp"

#include "links/packages/packageOs.hpp"

#include <new>

namespace Packages {

// Streams a package through a pipe whose read end is handed to the peer. The first Lock connects,
// so it must come before any Write; after that, Write sends bytes at once, while Lock and Unlock
// collect them in a local buffer first. A failed connection or write is final and shows in
// IsFailed, which is all that Send still checks before deleting the package. The receiver wraps
// the handle from the message and reads until a read fails.
SendPackagePipe::SendPackagePipe(Window window, uint32_t threadId, uint32_t message)
  : _window(window), _message(message), _threadId(threadId) {}

SendPackagePipe::~SendPackagePipe() {
  if (_write) Os::CloseHandle(_write);
}

bool SendPackagePipe::Connect() {
  Handle readEnd = 0;
  if (!Os::CreatePipe(&readEnd, &_write)) {
    _write = 0;
    return false;
  }
  uint32_t peer = Os::PeerProcess(_window, _threadId);
  Handle remote = peer ? Os::DuplicateInto(peer, readEnd) : 0;
  // Closed before the message goes out, so the peer's duplicate is the only read end left from
  // here on.
  Os::CloseHandle(readEnd);
  if (!remote) return false;
  if (Os::Post(_window, _threadId, _message, _wParam, remote)) return true;
  // The message was not posted, so no receiver will learn of the duplicate and close it.
  Os::CloseInPeer(peer, remote);
  return false;
}

void* SendPackagePipe::Lock(uint32_t size) {
  if (_state == NotConnected) {
    if (Connect()) {
      _state = Connected;
    } else {
      // Connect can fail after the pipe exists and leaves the write end open for this cleanup.
      if (_write) Os::CloseHandle(_write);
      _write = 0;
      _state = Failed;
      return nullptr;
    }
  }
  if (_buffer) return nullptr;
  // A size of 0 still allocates one byte, so _buffer marks the lock as open.
  _buffer.reset(new (std::nothrow) uint8_t[size ? size : 1]);
  if (!_buffer) return nullptr;
  _bufferSize = size;
  return _buffer.get();
}

bool SendPackagePipe::Unlock(uint32_t size) {
  if (!_buffer || size > _bufferSize) return false;
  if (Write(_buffer.get(), _bufferSize, true) < _bufferSize) _state = Failed;
  _buffer.reset();
  _bufferSize = 0;
  return true;
}

uint32_t SendPackagePipe::Write(const void* data, uint32_t length, bool blocking) {
  if (_state == Failed || !_write) return 0;
  if (blocking != _blocking) {
    Os::SetPipeBlocking(_write, blocking);
    _blocking = blocking;
  }
  uint32_t written = 0;
  // A non-blocking write may take fewer bytes without failing; the caller has to offer the rest
  // again.
  if (!Os::WritePipe(_write, data, length, &written)) _state = Failed;
  return written;
}

// Connect reads both values when it posts, so options set after the first Lock have no effect.
bool SendPackagePipe::SetOption(int option, intptr_t value) {
  switch (option) {
  case OptionWParam: _wParam = uintptr_t(value); return true;
  case OptionMessage: _message = uint32_t(value); return true;
  default: return false;
  }
}

ISendPackage* ConnectionPipe::CreatePackage() {
  return new SendPackagePipe(_window, _threadId, _message);
}

bool ConnectionPipe::Send(ISendPackage* package) {
  auto* p = dynamic_cast<SendPackagePipe*>(package);
  bool sent = p && !p->IsFailed();
  delete package;
  return sent;
}

ReceivedPackagePipe::~ReceivedPackagePipe() {
  if (_read) Os::CloseHandle(_read);
}

uint32_t ReceivedPackagePipe::Read(void* destination, uint32_t length, bool blocking) {
  if (_failed) return 0;
  if (blocking != _blocking) {
    Os::SetPipeBlocking(_read, blocking);
    _blocking = blocking;
  }
  uint32_t got = 0;
  // No data yet on a non-blocking pipe is not a failure in the loopback: got stays 0 and IsEnd
  // stays false.
  if (!Os::ReadPipe(_read, destination, length, &got)) _failed = true;
  return got;
}

IReceivedPackage* ConnReceiverPipe::Receive(Handle handle, bool keep) {
  return ReceiveKeepingCurrent<ReceivedPackagePipe>(_current, handle, keep);
}

bool ConnReceiverPipe::Dispose(IReceivedPackage* package) {
  if (!package || package->GetTypeTag() != TagPipe) return false;
  if (package != _current) delete package;
  return true;
}

ConnReceiverPipe::~ConnReceiverPipe() { delete _current; }

} // namespace Packages
