#include "base/FreeOnDemand/memFreeReq.hpp"

#include "base/Containers/autoArray.hpp"
#include "base/Debugging/diag.hpp"

// The registered objects in ascending priority. Built by constant initialisation, so
// objects may register from their own static constructors.
class MemoryFreeOnDemandRegistry
{
  IMemoryFreeOnDemand *_first = nullptr;
  IMemoryFreeOnDemand *_last = nullptr;

public:
  constexpr MemoryFreeOnDemandRegistry() = default;
  ~MemoryFreeOnDemandRegistry()
  {
    // Objects still registered at exit leave the list, so that their own destructors,
    // which may run later, find nothing to unlink.
    while (_first) Unlink(_first);
    DiagAssert(_last==nullptr);
  }

  IMemoryFreeOnDemand *First() const { return _first; }
  static IMemoryFreeOnDemand *Next(const IMemoryFreeOnDemand *object) { return object->_next; }

  void Insert(IMemoryFreeOnDemand *object)
  {
    if (object->_registered) Unlink(object);
    float priority = object->Priority();
    IMemoryFreeOnDemand *before = _first;
    while (before && !(before->Priority() > priority)) before = before->_next;
    IMemoryFreeOnDemand *after = before ? before->_prev : _last;
    object->_prev = after;
    object->_next = before;
    (after ? after->_next : _first) = object;
    (before ? before->_prev : _last) = object;
    object->_registered = true;
  }

  void Unlink(IMemoryFreeOnDemand *object)
  {
    if (!object->_registered) return;
    (object->_prev ? object->_prev->_next : _first) = object->_next;
    (object->_next ? object->_next->_prev : _last) = object->_prev;
    object->_prev = object->_next = nullptr;
    object->_registered = false;
  }
};

namespace
{
constinit MemoryFreeOnDemandRegistry GFreeOnDemand;
} // namespace

IMemoryFreeOnDemand::~IMemoryFreeOnDemand()
{
  GFreeOnDemand.Unlink(this);
}

size_t MemoryFreeOnDemandHelper::Free(size_t bytes)
{
  size_t released = 0;
  while (released < bytes)
  {
    size_t one = FreeOne();
    if (one == 0) break;
    released += one;
  }
  return released;
}

size_t MemoryFreeOnDemandHelper::FreeAll()
{
  return Free(SIZE_MAX);
}

void RegisterFreeOnDemandMemory(IMemoryFreeOnDemand *object)
{
  GFreeOnDemand.Insert(object);
}

size_t FreeOnDemandMemory(int64_t bytes)
{
  if (bytes <= 0) return 0;
  struct Entry
  {
    IMemoryFreeOnDemand *object;
    size_t bytes;
    bool active;
  };
  AutoArray<Entry, MemAllocLocal<Entry, 128>> work;
  int64_t total = 0;
  float prioritySum = 0;
  for (IMemoryFreeOnDemand *object = GFreeOnDemand.First(); object; object = GFreeOnDemand.Next(object))
  {
    size_t controlled = object->MemoryControlled();
    work.Add({object, controlled, controlled > 0});
    total += int64_t(controlled);
    prioritySum += object->Priority();
  }
  int64_t target = total > bytes ? total - bytes : 1;
  if (total <= target) return 0;

  size_t released = 0;
  while (total > target)
  {
    // The object holding the most memory for its share of the priorities gives first;
    // the first of equal scores wins.
    Entry *best = nullptr;
    float bestScore = 0;
    for (Entry &entry : work)
    {
      if (!entry.active) continue;
      float share = entry.object->Priority() * float(target) / prioritySum;
      float score = float(entry.bytes) / share;
      if (!best || score > bestScore)
      {
        best = &entry;
        bestScore = score;
      }
    }
    if (!best) break;
    size_t freed = best->object->Free(1);
    if (freed == 0)
    {
      best->active = false;
      continue;
    }
    best->bytes = freed < best->bytes ? best->bytes - freed : 0;
    total -= int64_t(freed);
    released += freed;
  }
  return released;
}

size_t FreeOnDemandAllMemory()
{
  size_t released = 0;
  for (IMemoryFreeOnDemand *object = GFreeOnDemand.First(); object; object = GFreeOnDemand.Next(object))
    released += object->FreeAll();
  return released;
}
