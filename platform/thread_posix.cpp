#include "platform/thread.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

uint32_t Platform::CurrentThreadId()
{
  // Numbered on first use; cheaper than asking the kernel on every lock.
  static std::atomic<uint32_t> next{1};
  static thread_local uint32_t id = next.fetch_add(1, std::memory_order_relaxed);
  return id;
}

namespace
{
// Every event shares one lock and one condition: a thread that waits for several events
// wakes on any change and looks at its own.
struct SyncEvent
{
  bool manualReset;
  bool signalled;
};
std::mutex GSyncLock;
std::condition_variable GSyncChanged;
} // namespace

Platform::SyncHandle Platform::CreateSyncEvent(bool manualReset, bool signalled)
{
  return reinterpret_cast<SyncHandle>(new (std::nothrow) SyncEvent{manualReset, signalled});
}

void Platform::CloseSyncEvent(SyncHandle event)
{
  std::lock_guard<std::mutex> hold(GSyncLock);
  delete reinterpret_cast<SyncEvent *>(event);
}

void Platform::SetSyncEvent(SyncHandle event)
{
  {
    std::lock_guard<std::mutex> hold(GSyncLock);
    reinterpret_cast<SyncEvent *>(event)->signalled = true;
  }
  GSyncChanged.notify_all();
}

void Platform::ResetSyncEvent(SyncHandle event)
{
  std::lock_guard<std::mutex> hold(GSyncLock);
  reinterpret_cast<SyncEvent *>(event)->signalled = false;
}

int32_t Platform::WaitForAnySyncEvent(int32_t timeoutMs, int32_t count, const SyncHandle *events)
{
  if (count <= 0) return -1;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  std::unique_lock<std::mutex> hold(GSyncLock);
  for (;;)
  {
    for (int32_t i = 0; i < count; ++i)
    {
      auto *event = reinterpret_cast<SyncEvent *>(events[i]);
      if (!event) return -1;
      if (event->signalled)
      {
        if (!event->manualReset) event->signalled = false;
        return i;
      }
    }
    if (timeoutMs < 0)
      GSyncChanged.wait(hold);
    else if (GSyncChanged.wait_until(hold, deadline) == std::cv_status::timeout && std::chrono::steady_clock::now() >= deadline)
    {
      // One last look: a signal that came with the time-out still counts.
      for (int32_t i = 0; i < count; ++i)
      {
        auto *event = reinterpret_cast<SyncEvent *>(events[i]);
        if (event->signalled)
        {
          if (!event->manualReset) event->signalled = false;
          return i;
        }
      }
      return -1;
    }
  }
}
