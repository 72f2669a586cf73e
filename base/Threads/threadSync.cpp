/*
 * Waits on several events by copying their handles, in the caller's order, into one array, so the
 * answered index also names the object.
 */
#include "base/Threads/threadSync.hpp"

#include "base/Debugging/diag.hpp"

namespace
{
constexpr int maxHandles = 32;
} // namespace

int WaitForAnyHandle(int timeoutMs, int n, SignalEvent *const *objects)
{
  DiagAssert(n<maxHandles);
  if (n <= 0 || n >= maxHandles) return -1;
  Platform::SyncHandle handles[maxHandles];
  for (int i = 0; i < n; ++i) handles[i] = objects[i]->GetHandle();
  int result = Platform::WaitForAnySyncEvent(timeoutMs, n, handles);
  return result >= 0 && result < n ? result : -1;
}
