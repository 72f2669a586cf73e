// Per-thread objects on Windows: a holder under a fiber-local slot, destroyed by the slot's callback.
#include "platform/perThread.hpp"

#include <cstdlib>
#include <utility>
#include <vector>

#include <windows.h>

namespace
{
struct Holder
{
  std::vector<std::pair<const Platform::PerThreadKind *, void *>> objects;
};

// Left in the slot once the thread's holder has ended, so later asks get nullptr.
void *const Ended = reinterpret_cast<void *>(uintptr_t(1));

DWORD Slot();

void WINAPI EndThread(void *value)
{
  if (!value || value == Ended) return;
  FlsSetValue(Slot(), Ended);
  Holder *holder = static_cast<Holder *>(value);
  while (!holder->objects.empty())
  {
    auto [kind, object] = holder->objects.back();
    holder->objects.pop_back();
    kind->destroy(object);
  }
  delete holder;
}

DWORD Slot()
{
  static const DWORD slot = [] {
    DWORD s = FlsAlloc(EndThread);
    // Without a slot no thread could keep its objects; the process cannot work on.
    if (s == FLS_OUT_OF_INDEXES) std::abort();
    return s;
  }();
  return slot;
}
} // namespace

void *Platform::PerThreadObject(const PerThreadKind &kind)
{
  DWORD slot = Slot();
  void *value = FlsGetValue(slot);
  if (value == Ended) return nullptr;
  Holder *holder = static_cast<Holder *>(value);
  if (!holder)
  {
    holder = new Holder;
    FlsSetValue(slot, holder);
  }
  for (auto &[k, object] : holder->objects)
    if (k == &kind) return object;
  void *object = kind.make();
  holder->objects.emplace_back(&kind, object);
  return object;
}
