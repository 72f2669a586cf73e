#pragma once

#include "base/Containers/listBidir.hpp"
#include "base/Strings/rString.hpp"

#include <cstddef>
#include <cstdint>

// Objects that hold memory they can give back (caches, unloadable data) register here.
// A release request walks the registered objects and frees one unit at a time from the
// object that holds the largest share of memory for its priority. The registry is used
// by one thread at a time.
class IMemoryFreeOnDemand : public TLinkBidir<0>
{
public:
  IMemoryFreeOnDemand() = default;
  IMemoryFreeOnDemand(const IMemoryFreeOnDemand &) = delete;
  IMemoryFreeOnDemand &operator=(const IMemoryFreeOnDemand &) = delete;
  // Leaves the registry when registered.
  virtual ~IMemoryFreeOnDemand();

  // Releases at least that many bytes if it can; returns the bytes released.
  virtual size_t Free(size_t bytes) = 0;
  // Releases everything it can; returns the bytes released.
  virtual size_t FreeAll() = 0;
  // Objects with a higher priority give their memory back later.
  virtual float Priority() = 0;
  virtual RString GetDebugName() const = 0;
  // Bytes held now that could be released.
  virtual size_t MemoryControlled() = 0;

  bool IsRegistered() const { return IsInList(); }
};

// An object that releases its memory one unit (one cached item) at a time.
class MemoryFreeOnDemandHelper : public IMemoryFreeOnDemand
{
public:
  // Releases one unit and returns its bytes; 0 when nothing is left.
  virtual size_t FreeOne() = 0;
  // Releases units until the request is met or nothing is left.
  size_t Free(size_t bytes) override;
  size_t FreeAll() override;
};

// Enters the object before the first registered object of a strictly higher priority:
// the registry stays in ascending priority, equal priorities in registration order.
void RegisterFreeOnDemandMemory(IMemoryFreeOnDemand *object);
// Releases about that many bytes, one unit at a time, until the memory the objects
// control has fallen by the request (or to 1 byte) or none can give more; returns the
// bytes released. 0 or less releases nothing.
size_t FreeOnDemandMemory(int64_t bytes);
// Releases everything every registered object can, in registry order.
size_t FreeOnDemandAllMemory();
