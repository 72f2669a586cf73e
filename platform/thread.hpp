#pragma once

#include <cstdint>

namespace Platform
{
// A number that names the calling thread, never 0, unique among the running threads.
uint32_t CurrentThreadId();
} // namespace Platform

namespace Platform
{
// An event object threads wait for: set, reset, and waited for together with others. A
// Win32 event handle on Windows; on Linux an object of this layer.
using SyncHandle = intptr_t;
// 0 when the system has no room for another.
SyncHandle CreateSyncEvent(bool manualReset, bool signalled);
void CloseSyncEvent(SyncHandle event);
// Signals the event: it wakes every waiter (manual reset) or one of them, which takes the
// signal away (automatic reset).
void SetSyncEvent(SyncHandle event);
void ResetSyncEvent(SyncHandle event);
// Waits until one of the events is signalled and answers its index (the lowest one when
// several are); -1 on the time-out or a failure. A negative time-out waits without limit.
int32_t WaitForAnySyncEvent(int32_t timeoutMs, int32_t count, const SyncHandle *events);
} // namespace Platform
