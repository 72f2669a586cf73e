#pragma once

#include "platform/thread.hpp"

#include <cstdint>

// The synchronisation objects threads wait for. Each holds its platform handle as its
// first field, which is what the waits hand to the system.
class SignalEvent
{
  Platform::SyncHandle _handle;

public:
  // An automatic-reset event wakes one waiter and takes its signal away; a manual-reset
  // one stays signalled until it is reset.
  explicit SignalEvent(bool manualReset = false, bool signalled = false)
      : _handle(Platform::CreateSyncEvent(manualReset, signalled))
  {
  }
  ~SignalEvent() { Platform::CloseSyncEvent(_handle); }
  SignalEvent(const SignalEvent &) = delete;
  SignalEvent &operator=(const SignalEvent &) = delete;

  void Set() { Platform::SetSyncEvent(_handle); }
  void Reset() { Platform::ResetSyncEvent(_handle); }
  // True when the event was signalled within the time (a negative time waits without limit).
  bool Wait(int32_t timeoutMs = -1) { return Platform::WaitForAnySyncEvent(timeoutMs, 1, &_handle) == 0; }
  Platform::SyncHandle GetHandle() const { return _handle; }
};

// Waits until any one of the n objects is signalled and answers its index; -1 on the
// time-out or a failure. A negative time-out waits without limit. Fewer than 32 objects.
int WaitForAnyHandle(int timeoutMs, int n, SignalEvent *const *objects);
