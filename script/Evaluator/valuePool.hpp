#pragma once
// The value pool of an interpreter state: freed blocks of the small value kinds (numbers,
// truths, texts, nils, arrays) kept for the next values the state's thread makes, so that
// the values made at nearly every step of a script cost no call into the heap.

#include <cstddef>
#include <cstdint>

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
  static size_t ClassOf(size_t size)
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

  // The pool of the state running on this thread, or null when none runs.
  static ValuePool *Current();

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
};

// Blocks for values: of the class size (so that a block freed under any pool fits every
// value of its class), from the current pool when one runs.
void *AllocateValueBlock(size_t size);
void FreeValueBlock(void *block, size_t size);
