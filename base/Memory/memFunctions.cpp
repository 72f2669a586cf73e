// The default memory service: small blocks from the C heap, large ones in reserved
// address space where they grow in place.
#include "base/Memory/memFunctions.hpp"

#include "base/Common/serviceObject.hpp"
#include "base/Memory/largeBlockSlot.hpp"
#include "platform/pages.hpp"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define VX_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VX_LEAK_CHECKED 1
#endif
#endif
#ifdef VX_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace
{
// Guards the slot lists: held for a few instructions, and only by threads that make or
// free a large block, so a waiter just yields.
class SlotLock
{
  std::atomic<bool> _held{false};

public:
  constexpr SlotLock() = default;
  void lock()
  {
    while (_held.exchange(true, std::memory_order_acquire)) std::this_thread::yield();
  }
  void unlock() { _held.store(false, std::memory_order_release); }
};
using SlotLockScope = std::lock_guard<SlotLock>;

// Large blocks, each alone in a slot of address space reserved once for all of them.
// Growing a block commits the pages after it, so the arrays of a big mesh grow without
// moving their elements to new memory. A block that would outgrow its slot, or finds no
// free slot, lives in the C heap like the small ones.
class LargeBlocks
{
public:
  // From 64 KiB: the C heap gives the top of its memory back whenever 128 KiB lie free
  // there, so a mesh's per-point and per-face arrays of that size (a selection of 1e5
  // points) would come back on fresh pages after every free.
  static constexpr size_t MinBytes = size_t(64) << 10;
  static constexpr size_t SlotBytes = size_t(256) << 20;
  static constexpr int32_t SlotCount = 1024;
  // Freed slots keep their pages up to this total, so that the next large block starts
  // on memory that is already there.
  static constexpr size_t KeptMax = size_t(64) << 20;

  constexpr LargeBlocks() = default;

  bool Holds(const void *mem) const
  {
    auto base = reinterpret_cast<uintptr_t>(_base.load(std::memory_order_acquire));
    return base && reinterpret_cast<uintptr_t>(mem) - base < SlotBytes * SlotCount;
  }

  // A block of size bytes in a slot; null when the slots cannot take it.
  void *New(size_t size)
  {
    if (size < MinBytes || size > SlotBytes) return nullptr;
    int32_t slot;
    size_t kept;
    {
      SlotLockScope lock(_lock);
      if (!Reserve()) return nullptr;
      if (int32_t pick = ChooseLargeBlockSlot(_committed, _free, _freeCount, PageRound(size)); pick >= 0)
      {
        slot = _free[pick];
        // The others keep their order, so that ties still go to the most recently freed.
        std::memmove(_free + pick, _free + pick + 1, size_t(_freeCount - pick - 1) * sizeof(int32_t));
        --_freeCount;
      }
      else if (_used < SlotCount)
        slot = _used++;
      else
        return nullptr;
      kept = _committed[slot];
      _kept -= kept;
    }
    // Kept pages serve the block's next growth (by half, as arrays grow); more would be
    // held for as long as the block lives.
    if (kept > PageRound(size + size / 2)) Resize(SlotStart(slot), size + size / 2);
    if (!Commit(slot, size))
    {
      SlotLockScope lock(_lock);
      _free[_freeCount++] = slot;
      _kept += _committed[slot];
      return nullptr;
    }
    return SlotStart(slot);
  }

  // Grows or shrinks a block where it stands; false when the slot or the system's memory
  // cannot hold size bytes (the block is then unchanged).
  bool Resize(void *mem, size_t size)
  {
    if (size > SlotBytes) return false;
    int32_t slot = SlotOf(mem);
    size_t need = PageRound(size), have = _committed[slot];
    if (need < have)
    {
      // A trimmed block gives back what it no longer covers.
      Platform::DecommitPages(SlotStart(slot) + need, have - need);
      _committed[slot] = need;
      return true;
    }
    return Commit(slot, size);
  }

  void Delete(void *mem)
  {
    int32_t slot = SlotOf(mem);
    size_t have = _committed[slot];
    bool keep;
    {
      SlotLockScope lock(_lock);
      keep = _kept + have <= KeptMax;
      if (keep) _kept += have;
    }
    if (!keep)
    {
      Platform::DecommitPages(SlotStart(slot), have);
      _committed[slot] = 0;
    }
    SlotLockScope lock(_lock);
    _free[_freeCount++] = slot;
  }

  // The bytes a block may hold without committing more.
  size_t Committed(const void *mem) const { return _committed[SlotOf(mem)]; }

private:
  // Reserves the slots on first use; false when the system refuses (every block then
  // comes from the C heap). Called under the lock.
  bool Reserve()
  {
    if (_base.load(std::memory_order_relaxed)) return true;
    if (_refused) return false;
    _page = Platform::PageGranularity();
    auto *base = static_cast<char *>(Platform::ReservePages(SlotBytes * SlotCount));
    if (!base)
    {
      _refused = true;
      return false;
    }
#ifdef VX_LEAK_CHECKED
    // Blocks here hold pointers to heap objects; the leak checker must read them.
    __lsan_register_root_region(base, SlotBytes * SlotCount);
#endif
    _base.store(base, std::memory_order_release);
    return true;
  }

  // Makes the slot's pages cover size bytes. Only the block's owner calls it.
  bool Commit(int32_t slot, size_t size)
  {
    size_t need = PageRound(size), have = _committed[slot];
    if (need <= have) return true;
    if (!Platform::CommitPages(SlotStart(slot) + have, need - have)) return false;
    _committed[slot] = need;
    return true;
  }

  size_t PageRound(size_t size) const { return (size + _page - 1) / _page * _page; }
  char *SlotStart(int32_t slot) const { return _base.load(std::memory_order_relaxed) + size_t(slot) * SlotBytes; }
  int32_t SlotOf(const void *mem) const
  {
    return int32_t(size_t(static_cast<const char *>(mem) - _base.load(std::memory_order_relaxed)) / SlotBytes);
  }

  std::atomic<char *> _base{nullptr};
  bool _refused = false;
  size_t _page = 0;
  SlotLock _lock;
  // Each slot's committed bytes: written by the block's owner, or under the lock while
  // the slot is free.
  size_t _committed[SlotCount] = {};
  int32_t _free[SlotCount] = {};
  int32_t _freeCount = 0;
  int32_t _used = 0;
  size_t _kept = 0;
};

constinit ServiceDefault<MemFunctions> GDefaultMem;
constinit ServiceDefault<LargeBlocks> GLargeBlocks;

// Small blocks come from the C heap: it keeps as much freed memory as the slots do, so
// that a level copied, grown or rebuilt again and again reuses memory that is already
// there instead of faulting in fresh pages each time.
[[maybe_unused]] const bool GHeapKeepsFreed = (Platform::KeepFreedHeapMemory(LargeBlocks::KeptMax), true);

LargeBlocks &Large()
{
  return GLargeBlocks.object;
}

void *NewBlock(size_t size)
{
  if (void *mem = Large().New(size)) return mem;
  return std::malloc(size);
}

void DeleteBlock(void *mem)
{
  if (mem && Large().Holds(mem))
    Large().Delete(mem);
  else
    std::free(mem);
}

void *ReallocBlock(void *mem, size_t size)
{
  if (!mem || !Large().Holds(mem)) return std::realloc(mem, size);
  if (Large().Resize(mem, size)) return mem;
  // Past its slot: the block moves to the C heap with everything it held.
  void *moved = std::malloc(size);
  if (!moved) return nullptr;
  std::memcpy(moved, mem, Large().Committed(mem));
  Large().Delete(mem);
  return moved;
}
} // namespace

constinit MemFunctions *GMemFunctions = &GDefaultMem.object;

MemFunctions *DefaultMemFunctions()
{
  return &GDefaultMem.object;
}

void *MemFunctions::NewDebug(size_t size, int32_t, int32_t) { return NewBlock(size); }
void *MemFunctions::New(size_t size) { return NewBlock(size); }
void MemFunctions::DeleteDebug(void *mem, int32_t, int32_t) { DeleteBlock(mem); }
void MemFunctions::Delete(void *mem) { DeleteBlock(mem); }
void *MemFunctions::ReallocDebug(void *mem, size_t size, int32_t, int32_t) { return ReallocBlock(mem, size); }
void *MemFunctions::Realloc(void *mem, size_t size) { return ReallocBlock(mem, size); }
// A heap block has no room the service knows of; a large block grows into its slot.
int32_t MemFunctions::TryResize(void *mem, size_t size) { return mem && Large().Holds(mem) && Large().Resize(mem, size); }
void *MemFunctions::NewTagged(size_t size, int32_t) { return NewBlock(size); }
void MemFunctions::DeleteTagged(void *mem, int32_t) { DeleteBlock(mem); }
int32_t MemFunctions::PageSize() { return 8192; }

int32_t MemFunctions::HeapUsed() { return 0; }
int32_t MemFunctions::HeapCommitted() { return 0; }
int32_t MemFunctions::HeapReserved() { return HeapCommitted(); }
int32_t MemFunctions::FreeBlockCount() { return 0; }
int32_t MemFunctions::CheckIntegrity() { return 1; }
int32_t MemFunctions::IsHeapValid() { return 1; }
void MemFunctions::CleanUp() {}
bool MemFunctions::CanReleaseMemory() { return true; }
bool MemFunctions::IsOutOfMemory() { return false; }
void MemFunctions::Report() {}
