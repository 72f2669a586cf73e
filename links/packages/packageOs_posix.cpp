// The native loopback under the packages: sections are blocks of this process, handles index
// a table, pipes are the system's, and messages go to the function a test installs.
#include "links/packages/packageOs.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Packages::Os {

namespace {

// Plays the kernel and the window manager within one process, so that a sender and a receiver can
// meet in it. Handles and mapped views live in one table under one mutex, and a section is a
// reference-counted byte block that lives as long as a handle or a view refers to it. Pipe calls
// look up their descriptor under the mutex but do the I/O after releasing it. Messages run the
// installed peer function on the caller's thread, so even Post returns only after the peer has
// handled the message.
struct Block {
  std::vector<uint8_t> bytes;
};

// Holds one or the other: a section entry keeps fd at -1, a pipe entry has a null section. Copying
// an entry shares the block but merely repeats the descriptor's number.
struct Entry {
  std::shared_ptr<Block> section; // or a pipe end
  int fd = -1;
};

struct View {
  std::shared_ptr<Block> section;
  size_t size;
};

struct Loopback {
  std::mutex lock;
  std::map<Handle, Entry> handles;
  std::map<const void*, View> views;
  // Values run 0x100, 0x104, 0x108 and so on and are not reused, so 0 stays free for none and a
  // closed handle finds no entry.
  Handle next = 0x100;
  LoopbackPeer peer = nullptr;
  void* context = nullptr;
};

Loopback& Table() {
  static Loopback table;
  return table;
}

// The caller must already hold t.lock; the mutex is not recursive, so Enter cannot take it again.
Handle Enter(Loopback& t, Entry entry) {
  Handle h = t.next;
  t.next += 4;
  t.handles.emplace(h, std::move(entry));
  return h;
}

int FdOf(Handle handle) {
  Loopback& t = Table();
  std::lock_guard<std::mutex> hold(t.lock);
  auto it = t.handles.find(handle);
  return it == t.handles.end() ? -1 : it->second.fd;
}

} // namespace

Handle CreateSection(uint32_t bytes) {
  auto block = std::make_shared<Block>();
  try {
    block->bytes.assign(bytes, 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  Loopback& t = Table();
  std::lock_guard<std::mutex> hold(t.lock);
  return Enter(t, Entry{std::move(block), -1});
}

void* MapSection(Handle section, uint32_t bytes, bool) {
  Loopback& t = Table();
  std::lock_guard<std::mutex> hold(t.lock);
  auto it = t.handles.find(section);
  if (it == t.handles.end() || !it->second.section) return nullptr;
  std::shared_ptr<Block> block = it->second.section;
  // For a 24-byte block, bytes 0 gives a view of 24, bytes 14 a view of 14, and bytes 30 fails.
  size_t size = bytes ? bytes : block->bytes.size();
  if (size > block->bytes.size() || block->bytes.empty()) return nullptr;
  // A view is the block itself, so the loopback holds one view of a section at a time
  // (the packages never map one section twice at once).
  void* view = block->bytes.data();
  // The key is the block's address, which a duplicated handle shares, so the receiver can map a
  // section only after the sender has unmapped it.
  if (t.views.count(view)) return nullptr;
  t.views.emplace(view, View{std::move(block), size});
  return view;
}

size_t MappedRegionSize(const void* view) {
  Loopback& t = Table();
  std::lock_guard<std::mutex> hold(t.lock);
  auto it = t.views.find(view);
  return it == t.views.end() ? 0 : it->second.size;
}

void UnmapView(void* view) {
  Loopback& t = Table();
  std::lock_guard<std::mutex> hold(t.lock);
  t.views.erase(view);
}

void CloseHandle(Handle handle) {
  Loopback& t = Table();
  std::lock_guard<std::mutex> hold(t.lock);
  auto it = t.handles.find(handle);
  if (it == t.handles.end()) return;
  if (it->second.fd >= 0) ::close(it->second.fd);
  t.handles.erase(it);
}

uint32_t PeerProcess(Window window, uint32_t threadId) {
  Loopback& t = Table();
  std::lock_guard<std::mutex> hold(t.lock);
  return t.peer && (window || threadId) ? uint32_t(::getpid()) : 0;
}

Handle DuplicateInto(uint32_t processId, Handle handle) {
  if (processId != uint32_t(::getpid())) return 0;
  Loopback& t = Table();
  std::lock_guard<std::mutex> hold(t.lock);
  auto it = t.handles.find(handle);
  if (it == t.handles.end()) return 0;
  Entry copy = it->second;
  // CloseHandle closes the descriptor of its entry, so the copy needs one of its own; a section's
  // -1 skips the dup.
  if (copy.fd >= 0 && (copy.fd = ::dup(copy.fd)) < 0) return 0;
  return Enter(t, std::move(copy));
}

void CloseInPeer(uint32_t, Handle peerHandle) { CloseHandle(peerHandle); }

static bool Deliver(Window window, uint32_t threadId, uint32_t message, uintptr_t wParam, Handle lParam,
                    uint32_t* answer) {
  // Copied out so that the peer runs without the mutex: it may call MapSection or CloseHandle,
  // which take it themselves.
  LoopbackPeer peer;
  void* context;
  {
    Loopback& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    peer = t.peer;
    context = t.context;
  }
  return peer && peer(context, window, threadId, message, wParam, lParam, answer);
}

bool SendWithTimeout(Window window, uint32_t message, uintptr_t wParam, Handle lParam, uint32_t,
                     uint32_t* answer) {
  return Deliver(window, 0, message, wParam, lParam, answer);
}

bool Post(Window window, uint32_t threadId, uint32_t message, uintptr_t wParam, Handle lParam) {
  if (!window && !threadId) return false;
  uint32_t ignored = 0;
  // A thread id wins over a window, as in the Windows build; the peer then sees window 0.
  return Deliver(threadId ? 0 : window, threadId, message, wParam, lParam, &ignored);
}

bool CreatePipe(Handle* readEnd, Handle* writeEnd) {
  int fds[2];
  if (::pipe(fds) != 0) return false;
  Loopback& t = Table();
  std::lock_guard<std::mutex> hold(t.lock);
  *readEnd = Enter(t, Entry{nullptr, fds[0]});
  *writeEnd = Enter(t, Entry{nullptr, fds[1]});
  return true;
}

bool SetPipeBlocking(Handle pipe, bool blocking) {
  int fd = FdOf(pipe);
  if (fd < 0) return false;
  int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

bool WritePipe(Handle pipe, const void* data, uint32_t length, uint32_t* transferred) {
  *transferred = 0;
  int fd = FdOf(pipe);
  if (fd < 0) return false;
  const char* p = static_cast<const char*>(data);
  while (*transferred < length) {
    ssize_t n = ::write(fd, p + *transferred, length - *transferred);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return true; // a non-blocking pipe took what it could
    if (n <= 0) return false;
    *transferred += uint32_t(n);
  }
  return true;
}

bool ReadPipe(Handle pipe, void* data, uint32_t length, uint32_t* transferred) {
  *transferred = 0;
  int fd = FdOf(pipe);
  if (fd < 0) return false;
  for (;;) {
    ssize_t n = ::read(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return true;
    // read also returns 0 for a zero-length request, so the length tells that case from the end of
    // the stream.
    if (n <= 0) return length == 0; // end of the stream: the writer closed its end
    *transferred = uint32_t(n);
    return true;
  }
}

// Both change under one lock, so Deliver cannot pair a new peer with an old context.
void SetLoopbackPeer(LoopbackPeer peer, void* context) {
  Loopback& t = Table();
  std::lock_guard<std::mutex> hold(t.lock);
  t.peer = peer;
  t.context = context;
}

// A mapped section counts twice, once for its handle and once for its view.
size_t LoopbackObjectCount() {
  Loopback& t = Table();
  std::lock_guard<std::mutex> hold(t.lock);
  return t.handles.size() + t.views.size();
}

} // namespace Packages::Os
