#include "base/FreeOnDemand/memFreeReq.hpp"

#include "base/Containers/autoArray.hpp"
#include "base/Debugging/diag.hpp"

namespace
{
// The registered objects in ascending priority. Built on first use, so that objects may
// register from their own static constructors; it ends after every object that
// registered while it existed, and unlinks at exit whatever is still registered.
TListBidir<IMemoryFreeOnDemand> &Registry()
{
  static TListBidir<IMemoryFreeOnDemand> registry;
  return registry;
}
} // namespace

IMemoryFreeOnDemand::~IMemoryFreeOnDemand()
{
  // Tested first: an object still alive after the registry has ended is unlinked.
  if (IsInList()) Registry().Delete(this);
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
  TListBidir<IMemoryFreeOnDemand> &registry = Registry();
  if (object->IsInList()) registry.Delete(object);
  float priority = object->Priority();
  IMemoryFreeOnDemand *before = registry.First();
  while (before && !(before->Priority() > priority)) before = registry.Next(before);
  if (before)
    registry.InsertBefore(object, before);
  else
    registry.Insert(object);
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
  TListBidir<IMemoryFreeOnDemand> &registry = Registry();
  for (IMemoryFreeOnDemand *object = registry.First(); object; object = registry.Next(object))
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
  TListBidir<IMemoryFreeOnDemand> &registry = Registry();
  size_t released = 0;
  for (IMemoryFreeOnDemand *object = registry.First(); object; object = registry.Next(object))
    released += object->FreeAll();
  return released;
}
