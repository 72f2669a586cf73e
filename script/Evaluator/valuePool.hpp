#pragma once
// The value pool of an interpreter state: freed blocks of the small value kinds (numbers,
// truths, texts, nils, arrays) kept for the next values the state's thread makes, so that
// the values made at nearly every step of a script cost no call into the heap.

#include <cstddef>
#include <cstdint>

// What the script values of the process hold: their blocks, the bytes of their texts and
// the slots of their arrays. While a state runs, its values may hold at most its pool's
// budget: the operations that make large texts and arrays ask first, and a script that
// would pass the budget ends with an error instead of taking the memory the editor needs
// to keep the user's model. Counted for the whole process, since values made on one
// thread may be released on another.
namespace ValueMemory
{
// Leaves a 64-bit editor room for its models on the machines it runs on.
inline constexpr int64_t DefaultBudget = int64_t(1) << 30;
// The error text of a script whose values would pass the budget.
inline constexpr const char *BudgetError = "Not enough memory for the script's values";
inline void Charge(int64_t bytes);
int64_t Held();
// Whether the values may hold bytes more under the budget of the state running on this
// thread (the default budget when none runs).
bool Fits(int64_t bytes);
// The bytes the values may still take under that budget (0 when it is passed).
int64_t Room();
} // namespace ValueMemory

// Blocks for values: of the class size (so that a block freed under any pool fits every
// value of its class), from the current pool when one runs.
void *AllocateValueBlock(size_t size);
void FreeValueBlock(void *block, size_t size);

class ValuePool
{
public:
  // The sizes of the blocks kept; a value of another size goes to the heap.
  static constexpr size_t ClassCount = 3;
  static constexpr size_t ClassSizes[ClassCount] = {32, 48, 64};
  // At most this many free blocks of one size are kept; the rest go back to the heap.
  static constexpr int32_t MaxBlocks = 4096;

  ValuePool() = default;
  ValuePool(const ValuePool &) = delete;
  ValuePool &operator=(const ValuePool &) = delete;
  ~ValuePool();

  // The size class of a size; ClassCount for a size that no class holds.
  static constexpr size_t ClassOf(size_t size)
  {
    for (size_t c = 0; c < ClassCount; ++c)
      if (size <= ClassSizes[c]) return c;
    return ClassCount;
  }

  // A free block of the class, or null.
  void *Take(size_t sizeClass)
  {
    Block *&head = _free[sizeClass];
    Block *block = head;
    if (!block) return nullptr;
    head = block->next;
    --_count[sizeClass];
    return block;
  }
  // Keeps the block for the class; false when the pool of that class is full.
  bool Keep(void *memory, size_t sizeClass)
  {
    if (_count[sizeClass] >= MaxBlocks) return false;
    Block *block = static_cast<Block *>(memory);
    block->next = _free[sizeClass];
    _free[sizeClass] = block;
    ++_count[sizeClass];
    return true;
  }

  // The pool of the state running on this thread, or null when none runs; in line, since
  // the roads of code runs ask it at every block.
  static ValuePool *Current();

  // The most the values may hold while this pool's state runs (ValueMemory).
  int64_t GetBudget() const { return _budget; }
  void SetBudget(int64_t bytes) { _budget = bytes; }

  // Makes the pool current on this thread for its lifetime (an entry point of the state);
  // the previous one is current again afterwards.
  class Use
  {
    ValuePool *_previous;

  public:
    explicit Use(ValuePool &pool);
    ~Use();
    Use(const Use &) = delete;
    Use &operator=(const Use &) = delete;
  };

private:
  struct Block
  {
    Block *next;
  };
  Block *_free[ClassCount] = {};
  int32_t _count[ClassCount] = {};
  int64_t _budget = ValueMemory::DefaultBudget;
};

// What this thread's values took or gave back, while a state runs on it, since that was
// last added to the count: a run makes and drops a value at nearly every step, and a
// locked addition for each would cost more than the value. Added once it passes
// FlushBytes either way and when the thread's outermost entry point ends, so that what
// other threads see of a run's values is off by less than FlushBytes, and nothing is off
// between runs or left behind by a thread that ends.
// Plain data, nothing to destroy at the thread's end, so it is safe in both builds; one
// object, so that a value's block and its count find the thread's part with one look-up
// (each is a call where the platform keeps thread data by calls).
namespace ValueThread
{
struct ThreadValues
{
  // The pool of the state running on this thread.
  ValuePool *pool = nullptr;
  int64_t pendingBytes = 0;
};
inline constinit thread_local ThreadValues GThread;
inline constexpr int64_t FlushBytes = 64 * 1024;
// Adds the bytes to the process's count with what the thread holds pending: where no
// state runs on the thread, or the sum passed FlushBytes either way.
void Flush(ThreadValues &thread, int64_t bytes);
// The bytes taken (or given back, below 0) by the thread's values.
[[gnu::always_inline]] inline void Charge(ThreadValues &thread, int64_t bytes)
{
  int64_t pending = thread.pendingBytes + bytes;
  if (!thread.pool || pending > FlushBytes || pending < -FlushBytes) [[unlikely]]
    return Flush(thread, bytes);
  thread.pendingBytes = pending;
}
// Charge where the bytes stay pending; false, with nothing done, where Charge would add
// them to the process's count.
[[gnu::always_inline]] inline bool ChargePending(ThreadValues &thread, int64_t bytes)
{
  int64_t pending = thread.pendingBytes + bytes;
  if (!thread.pool || pending > FlushBytes || pending < -FlushBytes) [[unlikely]]
    return false;
  thread.pendingBytes = pending;
  return true;
}
} // namespace ValueThread

inline ValuePool *ValuePool::Current()
{
  return ValueThread::GThread.pool;
}

namespace ValueMemory
{
// In line: the numbers that places keep from run to run count out and in again at every
// call.
[[gnu::always_inline]] inline void Charge(int64_t bytes)
{
  ValueThread::Charge(ValueThread::GThread, bytes);
}

// The bytes a value's block of the size is counted as (its class's size, or its own).
constexpr int64_t BlockBytes(size_t size)
{
  size_t sizeClass = ValuePool::ClassOf(size);
  return int64_t(sizeClass < ValuePool::ClassCount ? ValuePool::ClassSizes[sizeClass] : size);
}
} // namespace ValueMemory
