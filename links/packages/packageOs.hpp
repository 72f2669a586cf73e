// The system calls under the packages: sections, views, pipes, finding the peer process,
// duplicating a handle into it and messaging it. On Windows these are the kernel's and the
// window manager's; the native build has a loopback of its own in which the peer is this
// process, so that both transports run end to end in native tests.
#pragma once

#include "links/packages/packages.hpp"

#include <cstddef>
#include <cstdint>

namespace Packages::Os {

// An unnamed, non-inheritable paging-file section of the given size; 0 on failure.
Handle CreateSection(uint32_t bytes);
// Maps the first bytes of a section (0: the whole section); null on failure.
void* MapSection(Handle section, uint32_t bytes, bool writable);
// The bytes that can be read from a mapped view's start (the whole mapped region).
size_t MappedRegionSize(const void* view);
void UnmapView(void* view);
void CloseHandle(Handle handle);

// The process id owning the window, or without a window the one owning the thread; 0 when
// there is none.
uint32_t PeerProcess(Window window, uint32_t threadId);
// Duplicates handle into the process (inheritable, same access); the value it has there, or
// 0 on failure.
Handle DuplicateInto(uint32_t processId, Handle handle);
// Closes a handle that was duplicated into the process and never reached its receiver.
void CloseInPeer(uint32_t processId, Handle peerHandle);

// SendMessageTimeout with normal flags, the answer stored at answer; false on failure or
// time-out.
bool SendWithTimeout(Window window, uint32_t message, uintptr_t wParam, Handle lParam,
                     uint32_t timeoutMs, uint32_t* answer);
// PostThreadMessage when threadId is set, else PostMessage; false without either.
bool Post(Window window, uint32_t threadId, uint32_t message, uintptr_t wParam, Handle lParam);

bool CreatePipe(Handle* readEnd, Handle* writeEnd);
bool SetPipeBlocking(Handle pipe, bool blocking);
// false when the call fails; transferred holds the bytes that went through.
bool WritePipe(Handle pipe, const void* data, uint32_t length, uint32_t* transferred);
bool ReadPipe(Handle pipe, void* data, uint32_t length, uint32_t* transferred);

// Native build only: where the loopback delivers the messages (window or thread, message,
// wParam, lParam; the result is the answer of a sent message, and false fails the send).
// Null stops the delivery (PeerProcess then finds no peer). Does nothing on Windows.
using LoopbackPeer = bool (*)(void* context, Window window, uint32_t threadId, uint32_t message,
                              uintptr_t wParam, Handle lParam, uint32_t* answer);
void SetLoopbackPeer(LoopbackPeer peer, void* context);
// Native build only: the handles and views the loopback holds (0 on Windows), for leak checks.
size_t LoopbackObjectCount();

} // namespace Packages::Os
