#pragma once
// The memory of what one read of a configuration makes: entries and array elements come
// from pools of equal blocks (one pool per block size), value texts lie one after another
// in large blocks. A large file then costs a few large heap blocks instead of one per
// entry and one per text, and clearing it gives them back together.
//
// Lifetime: the pool lives while its file holds it or any block it gave out is in use.
// Entries and elements free their blocks through their own delete (the word before each
// block says whether it came from a pool or from the heap), so an element that somebody
// still holds after its file was cleared keeps the pool, and with it every pooled text,
// alive until it goes: nothing pooled can outlive its memory.
#include <cstddef>
#include <cstdint>

class ParamEntryPool
{
public:
  ParamEntryPool(const ParamEntryPool &) = delete;
  ParamEntryPool &operator=(const ParamEntryPool &) = delete;

  // A pool held by its creator until Detach.
  static ParamEntryPool *Create();
  // The creator lets go: the pool goes now when no block is in use, else with the last.
  void Detach();

  // A block of n bytes with the pool's word before it; null when no pool block size fits
  // (the caller then takes a heap block).
  void *Alloc(size_t n);
  // A copy of the first n bytes of the text followed by a zero, kept while the pool
  // lives.
  const char *AddText(const char *text, size_t n);

  // Blocks of this pool in use, and bytes the pool holds from the heap.
  int32_t GetBlocksInUse() const { return _blocks; }
  size_t GetHeapBytes() const;

  // Blocks for the entry kinds: a word before the object is null for a heap block and
  // leads to the pool's chunk for a pooled one.
  static void *NewBlock(size_t n, ParamEntryPool *pool);
  static void DeleteBlock(void *p);
  // Whether the object (its complete object's address) is a block of the pool.
  static bool IsBlockOf(const void *object, const ParamEntryPool *pool);
  // Null for a heap block.
  static ParamEntryPool *PoolOf(const void *object);

  // Which reads use a pool: sources of at least this many bytes (small files keep one
  // heap block per entry, which costs less than a pool's first chunks). 0 pools every
  // read; Never pools none, which tests use as the reference store.
  static constexpr int64_t Never = INT64_MAX;
  static int64_t GetMinSourceSize();
  static void SetMinSourceSize(int64_t bytes);
  // A pool for a read of a source of that size, or null when the read uses the heap.
  static ParamEntryPool *ForSource(int64_t size);

private:
  class SizePool;
  struct TextBlock;

  ParamEntryPool() = default;
  ~ParamEntryPool();
  void FreeBlock(SizePool &sizes, void *p);

  // One pool per multiple of 8 bytes up to MaxBlock, made on first use.
  static constexpr size_t MaxBlock = 256;
  SizePool *_sizes[MaxBlock / 8] = {};
  TextBlock *_texts = nullptr;
  char *_textFree = nullptr;
  size_t _textLeft = 0;
  size_t _textBlockSize = 0;
  int32_t _blocks = 0;
  bool _detached = false;
};

// The class-level allocation of entries and array elements: every block, pooled or not,
// is freed by its own kind's delete.
class ParamPooled
{
public:
  static void *operator new(size_t n) { return ParamEntryPool::NewBlock(n, nullptr); }
  static void *operator new(size_t n, ParamEntryPool *pool) { return ParamEntryPool::NewBlock(n, pool); }
  static void operator delete(void *p) { ParamEntryPool::DeleteBlock(p); }
  static void operator delete(void *p, ParamEntryPool *) { ParamEntryPool::DeleteBlock(p); }
};
