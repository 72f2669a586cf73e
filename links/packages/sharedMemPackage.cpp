// Shared-memory packages: the sender's growing section, the send through a duplicated
// handle, and the receiver's read-only view clamped to its region.
#include "links/packages/sharedMemPackage.hpp"

#include "links/packages/packageOs.hpp"

#include <algorithm>
#include <cstring>

namespace Packages {

namespace {

// Carries a package as one section: a length word, then the data. On the sending side Lock and
// Write create, remap or enlarge the section, and Unlock records the length before unmapping it.
// Send ends an open lock, duplicates the section handle into the peer, passes it in a message and
// deletes the package. On the receiving side the constructor maps the section read-only and fixes
// the data size once; Read then only advances a position within that size.
constexpr uint32_t WordSize = 4;
// The largest data size that can have WordSize added without wrapping: 0xFFFFFFFB + 4 =
// 0xFFFFFFFF.
constexpr uint32_t MaxData = 0xFFFFFFFFu - WordSize;

// Lowest byte first whatever the host's order: the bytes 2C 01 00 00 give 300.
uint32_t LoadWord(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void StoreWord(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

} // namespace

const char* TerminatedText(const void* data, uint32_t size) {
  if (!data || size == 0) return nullptr;
  return std::memchr(data, 0, size) ? static_cast<const char*>(data) : nullptr;
}

const char* PackageText(const IReceivedPackage& package) {
  return TerminatedText(package.GetData(), package.GetSize());
}

uint32_t ClampedPackageSize(uint32_t lengthWord, size_t regionSize) {
  if (regionSize < WordSize) return 0;
  size_t room = regionSize - WordSize;
  // For a region of 4096 bytes the room is 4092: a length word of 100 stays 100, one of 5000
  // becomes 4092.
  return lengthWord <= room ? lengthWord : uint32_t(std::min<size_t>(room, MaxData));
}

SendPackageSharedMem::SendPackageSharedMem(Window window, uint32_t threadId, uint32_t message)
  : _message(message), _window(window), _threadId(threadId) {}

SendPackageSharedMem::~SendPackageSharedMem() {
  if (_view) Os::UnmapView(_view);
  if (_section) Os::CloseHandle(_section);
}

uint8_t* SendPackageSharedMem::MapData(Handle section, uint32_t size) {
  return static_cast<uint8_t*>(Os::MapSection(section, size + WordSize, true));
}

// Replaces the section by a larger one, keeping its contents. The members change only after the
// copy, so a failure leaves the old section in use. An existing section must be unmapped first,
// since the loopback refuses a second view of it.
bool SendPackageSharedMem::Grow(uint32_t size) {
  Handle section = Os::CreateSection(size + WordSize);
  if (!section) return false;
  uint8_t* view = MapData(section, size);
  if (!view) {
    Os::CloseHandle(section);
    return false;
  }
  if (_section) {
    uint8_t* old = MapData(_section, _length);
    if (!old) {
      Os::UnmapView(view);
      Os::CloseHandle(section);
      return false;
    }
    // The length word is copied along with the data: a _length of 10 moves 14 bytes.
    std::memcpy(view, old, WordSize + size_t(_length));
    Os::UnmapView(old);
    Os::CloseHandle(_section);
  }
  _section = section;
  _view = view;
  _capacity = _lockSize = size;
  return true;
}

void* SendPackageSharedMem::Lock(uint32_t size) {
  if (size > MaxData) return nullptr;
  if (!_section) return Grow(size) ? _view + WordSize : nullptr;
  if (_view && _lockSize > size) return _view + WordSize;
  // Ending the open lock counts its whole size as data: Lock(10) followed by Lock(20) sets _length
  // to 10, and Grow then carries those bytes over.
  if (_view) Unlock(0);
  if (size <= _capacity) {
    _view = MapData(_section, size);
    if (!_view) return nullptr;
    _lockSize = size;
    return _view + WordSize;
  }
  return Grow(size) ? _view + WordSize : nullptr;
}

// The length never shrinks: with 10 bytes stored and a capacity of 20, Unlock(5) keeps 10 and
// Unlock(50) stores 20.
bool SendPackageSharedMem::Unlock(uint32_t size) {
  if (!_view) return false;
  if (size == 0) size = _lockSize;
  // A length beyond the section would claim bytes the receiver does not have.
  _length = std::max(_length, std::min(size, _capacity));
  StoreWord(_view, _length);
  Os::UnmapView(_view);
  _view = nullptr;
  return true;
}

uint32_t SendPackageSharedMem::Write(const void* data, uint32_t length, bool) {
  // Tested by subtraction because _length + length could wrap.
  if (length > MaxData - _length) return 0;
  uint32_t needed = _length + length;
  uint32_t ask = needed;
  // At least doubling keeps a run of small writes from copying the section each time: at capacity
  // 10, a write that needs 15 asks for 20.
  if (_section && needed > _capacity)
    ask = uint32_t(std::min<uint64_t>(MaxData, std::max<uint64_t>(needed, uint64_t(_capacity) * 2)));
  uint8_t* area = static_cast<uint8_t*>(Lock(ask));
  if (!area) return 0;
  if (length) std::memcpy(area + _length, data, length);
  _length = needed;
  // The lock now covers what was written, so that Unlock(0) stores the true length.
  _lockSize = needed;
  StoreWord(_view, _length);
  return length;
}

bool SendPackageSharedMem::SetOption(int option, intptr_t value) {
  switch (option) {
  case OptionWParam: _wParam = uintptr_t(value); return true;
  case OptionMessage: _message = uint32_t(value); return true;
  case OptionSendTimeout: _timeout = uint32_t(value); return true;
  case OptionReplyAddress: _reply = reinterpret_cast<uint32_t*>(value); return true;
  default: return false;
  }
}

ISendPackage* ConnectionSharedMem::CreatePackage() {
  return new SendPackageSharedMem(_window, _threadId, _message);
}

bool ConnectionSharedMem::Send(ISendPackage* package) {
  auto* p = dynamic_cast<SendPackageSharedMem*>(package);
  if (!p) {
    delete package;
    return false;
  }
  bool sent = false;
  // The receiver may map the section while the message is being delivered, so the length word must
  // be stored and the view released before that.
  if (p->_view) p->Unlock(0);
  uint32_t peer = p->_section ? Os::PeerProcess(p->_window, p->_threadId) : 0;
  Handle remote = peer ? Os::DuplicateInto(peer, p->_section) : 0;
  if (remote) {
    // An answer needs a window to send to. A peer addressed by thread gets a posted message, and
    // _reply and _timeout are then unused.
    if (p->_reply && p->_window) {
      sent = Os::SendWithTimeout(p->_window, p->_message, p->_wParam, remote, p->_timeout, p->_reply);
    } else {
      sent = Os::Post(p->_window, p->_threadId, p->_message, p->_wParam, remote);
      // A posted message that never left leaves nobody to close the handle but us.
      if (!sent) Os::CloseInPeer(peer, remote);
    }
  }
  delete p;
  return sent;
}

ReceivedPackageSharedMem::ReceivedPackageSharedMem(Handle section) : _section(section) {
  // If mapping fails, the package still exists, with size 0, null data and IsEnd true.
  _view = Os::MapSection(section, 0, false);
  if (!_view) return;
  size_t region = Os::MappedRegionSize(_view);
  const uint8_t* base = static_cast<const uint8_t*>(_view);
  _size = region >= WordSize ? ClampedPackageSize(LoadWord(base), region) : 0;
  _data = region >= WordSize ? base + WordSize : nullptr;
}

// The handle is closed only when it really was a section: a peer can name any value, and a
// handle of this process that is not a section is left alone rather than closed.
ReceivedPackageSharedMem::~ReceivedPackageSharedMem() {
  if (!_view) return;
  Os::UnmapView(_view);
  Os::CloseHandle(_section);
}

uint32_t ReceivedPackageSharedMem::Read(void* destination, uint32_t length, bool) {
  // Reads stop at the end: with size 10 and position 8, a request for 5 gives 2. When n is 0,
  // _data may be null and is not touched.
  uint32_t n = std::min(length, _size - std::min(_position, _size));
  if (n) std::memcpy(destination, _data + _position, n);
  _position += n;
  return n;
}

IReceivedPackage* ConnReceiverSharedMem::Receive(Handle handle, bool keep) {
  return ReceiveKeepingCurrent<ReceivedPackageSharedMem>(_current, handle, keep);
}

bool ConnReceiverSharedMem::Dispose(IReceivedPackage* package) {
  if (!package || package->GetTypeTag() != TagSharedMem) return false;
  // Forgotten before the delete, or the next Receive or the destructor would delete it again.
  if (package == _current) _current = nullptr;
  delete package;
  return true;
}

ConnReceiverSharedMem::~ConnReceiverSharedMem() { delete _current; }

} // namespace Packages
