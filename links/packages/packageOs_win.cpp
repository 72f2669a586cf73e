// The kernel and window-manager calls under the packages.
#include "links/packages/packageOs.hpp"

#include <windows.h>
#include <tlhelp32.h>

namespace Packages::Os {

namespace {

// Maps the packages' integer handles onto Win32 calls, with 0 or false reporting failure. A
// transfer first asks PeerProcess for the receiver's process, then DuplicateInto for a handle
// value valid there, and passes that value as lParam of a sent or posted message. If the message
// cannot be posted, CloseInPeer takes the duplicate back. Calls written with a leading :: reach
// the Win32 function instead of the namesake in this namespace.
HANDLE H(Handle h) { return reinterpret_cast<HANDLE>(h); }
Handle V(HANDLE h) { return reinterpret_cast<Handle>(h); }
HWND W(Window w) { return reinterpret_cast<HWND>(w); }

// Walks a snapshot of the system's threads until the id matches; 0 when the thread is not in it or
// no snapshot could be taken.
uint32_t OwnerOfThread(uint32_t threadId) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  THREADENTRY32 entry{};
  // Thread32First fails unless dwSize is set beforehand.
  entry.dwSize = sizeof entry;
  uint32_t owner = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32ThreadID == threadId) {
      owner = entry.th32OwnerProcessID;
      break;
    }
  }
  ::CloseHandle(snapshot);
  return owner;
}

} // namespace

Handle CreateSection(uint32_t bytes) {
  // Failure is a null handle here, not INVALID_HANDLE_VALUE, so it converts straight to 0.
  HANDLE h = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, bytes, nullptr);
  return V(h);
}

void* MapSection(Handle section, uint32_t bytes, bool writable) {
  return MapViewOfFile(H(section), writable ? FILE_MAP_WRITE : FILE_MAP_READ, 0, 0, bytes);
}

size_t MappedRegionSize(const void* view) {
  MEMORY_BASIC_INFORMATION info{};
  if (!VirtualQuery(view, &info, sizeof info)) return 0;
  // Regions consist of whole pages: with 4096-byte pages a 104-byte section reports 4096. The
  // result is therefore an upper bound for the data, not its size.
  const char* end = static_cast<const char*>(info.BaseAddress) + info.RegionSize;
  return size_t(end - static_cast<const char*>(view));
}

void UnmapView(void* view) { UnmapViewOfFile(view); }

void CloseHandle(Handle handle) { ::CloseHandle(H(handle)); }

uint32_t PeerProcess(Window window, uint32_t threadId) {
  if (window) {
    DWORD process = 0;
    GetWindowThreadProcessId(W(window), &process);
    return process;
  }
  return threadId ? OwnerOfThread(threadId) : 0;
}

Handle DuplicateInto(uint32_t processId, Handle handle) {
  HANDLE peer = OpenProcess(PROCESS_DUP_HANDLE, FALSE, processId);
  if (!peer) return 0;
  HANDLE remote = nullptr;
  // The value in remote means something only in the peer's handle table; closing it takes
  // CloseInPeer, not CloseHandle.
  BOOL ok = DuplicateHandle(GetCurrentProcess(), H(handle), peer, &remote, 0, TRUE, DUPLICATE_SAME_ACCESS);
  ::CloseHandle(peer);
  return ok ? V(remote) : 0;
}

void CloseInPeer(uint32_t processId, Handle peerHandle) {
  HANDLE peer = OpenProcess(PROCESS_DUP_HANDLE, FALSE, processId);
  if (!peer) return;
  // With DUPLICATE_CLOSE_SOURCE and no target, the call only closes the handle in the peer.
  DuplicateHandle(peer, H(peerHandle), nullptr, nullptr, 0, FALSE, DUPLICATE_CLOSE_SOURCE);
  ::CloseHandle(peer);
}

bool SendWithTimeout(Window window, uint32_t message, uintptr_t wParam, Handle lParam, uint32_t timeoutMs,
                     uint32_t* answer) {
  DWORD_PTR result = 0;
  // SMTO_NORMAL lets this thread handle messages sent to it while it waits, so its window
  // procedures can be entered during the call. On failure answer keeps its old value.
  LRESULT ok = SendMessageTimeoutA(W(window), message, wParam, LPARAM(lParam), SMTO_NORMAL, timeoutMs, &result);
  if (ok && answer) *answer = uint32_t(result);
  return ok != 0;
}

bool Post(Window window, uint32_t threadId, uint32_t message, uintptr_t wParam, Handle lParam) {
  if (threadId) return PostThreadMessageA(threadId, message, wParam, LPARAM(lParam)) != 0;
  if (window) return PostMessageA(W(window), message, wParam, LPARAM(lParam)) != 0;
  return false;
}

bool CreatePipe(Handle* readEnd, Handle* writeEnd) {
  HANDLE r = nullptr, w = nullptr;
  if (!::CreatePipe(&r, &w, nullptr, 0)) return false;
  *readEnd = V(r);
  *writeEnd = V(w);
  return true;
}

bool SetPipeBlocking(Handle pipe, bool blocking) {
  DWORD mode = blocking ? PIPE_WAIT : PIPE_NOWAIT;
  return SetNamedPipeHandleState(H(pipe), &mode, nullptr, nullptr) != 0;
}

bool WritePipe(Handle pipe, const void* data, uint32_t length, uint32_t* transferred) {
  DWORD n = 0;
  BOOL ok = WriteFile(H(pipe), data, length, &n, nullptr);
  *transferred = n;
  return ok != 0;
}

bool ReadPipe(Handle pipe, void* data, uint32_t length, uint32_t* transferred) {
  DWORD n = 0;
  // Once the write ends are closed and the pipe is drained, ReadFile fails; ReceivedPackagePipe
  // takes that false as the end of the stream.
  BOOL ok = ReadFile(H(pipe), data, length, &n, nullptr);
  *transferred = n;
  return ok != 0;
}

void SetLoopbackPeer(LoopbackPeer, void*) {}
size_t LoopbackObjectCount() { return 0; }

} // namespace Packages::Os
