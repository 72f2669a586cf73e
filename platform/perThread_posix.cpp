// Per-thread objects on Linux: a real thread_local holder, whose destructor runs at thread end.
#include "platform/perThread.hpp"

#include <utility>
#include <vector>

namespace
{
class Holder
{
  std::vector<std::pair<const Platform::PerThreadKind *, void *>> _objects;

public:
  ~Holder();
  void *Get(const Platform::PerThreadKind &kind);
};

// Plain flags stay readable after the holder's destructor ran.
thread_local bool tEnded = false;
thread_local Holder tHolder;

Holder::~Holder()
{
  tEnded = true;
  while (!_objects.empty())
  {
    auto [kind, object] = _objects.back();
    _objects.pop_back();
    kind->destroy(object);
  }
}

void *Holder::Get(const Platform::PerThreadKind &kind)
{
  for (auto &[k, object] : _objects)
    if (k == &kind) return object;
  void *object = kind.make();
  _objects.emplace_back(&kind, object);
  return object;
}
} // namespace

void *Platform::PerThreadObject(const PerThreadKind &kind)
{
  if (tEnded) return nullptr;
  return tHolder.Get(kind);
}
