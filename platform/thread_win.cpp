/*
 * Maps the thread number and the sync events straight onto Win32, with a SyncHandle being the
 * event's HANDLE, so a failed creation comes out as 0.
 */
#include "platform/thread.hpp"

#include <windows.h>

uint32_t Platform::CurrentThreadId()
{
  return GetCurrentThreadId();
}

Platform::SyncHandle Platform::CreateSyncEvent(bool manualReset, bool signalled)
{
  return reinterpret_cast<SyncHandle>(CreateEventA(nullptr, manualReset, signalled, nullptr));
}

void Platform::CloseSyncEvent(SyncHandle event)
{
  if (event) CloseHandle(reinterpret_cast<HANDLE>(event));
}

void Platform::SetSyncEvent(SyncHandle event)
{
  SetEvent(reinterpret_cast<HANDLE>(event));
}

void Platform::ResetSyncEvent(SyncHandle event)
{
  ResetEvent(reinterpret_cast<HANDLE>(event));
}

int32_t Platform::WaitForAnySyncEvent(int32_t timeoutMs, int32_t count, const SyncHandle *events)
{
  HANDLE handles[MAXIMUM_WAIT_OBJECTS];
  // WaitForMultipleObjects takes no more handles than this limit, which also sizes the array, so
  // the count is checked before the copy.
  if (count <= 0 || count > MAXIMUM_WAIT_OBJECTS) return -1;
  for (int32_t i = 0; i < count; ++i) handles[i] = reinterpret_cast<HANDLE>(events[i]);
  // FALSE asks for any one event; with several signalled, Windows reports the lowest index.
  DWORD result = WaitForMultipleObjects(DWORD(count), handles, FALSE, timeoutMs < 0 ? INFINITE : DWORD(timeoutMs));
  // An abandoned mutex or a time-out is no signal of the object the caller waits for.
  if (result >= WAIT_OBJECT_0 && result < WAIT_OBJECT_0 + DWORD(count)) return int32_t(result - WAIT_OBJECT_0);
  return -1;
}
