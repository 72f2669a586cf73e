#pragma once
// The memory of what one read of a configuration makes: entries, array elements and value
// texts are laid one after another into large blocks that their file owns. A large file
// then costs a few large heap blocks instead of one per entry and one per text, and
// clearing it gives them back together: a pooled block's delete only counts it, nothing is
// searched or linked.
//
// Only a read takes blocks from the pool, and every read starts with a new one, so a pool
// never holds more than what one read made; entries added later are heap blocks.
//
// Lifetime: the pool lives while its file holds it or any block it gave out is in use.
// Entries and elements free their blocks through their own delete (the word before each
// block names its pool, or is null for a heap block), so an element that somebody still
// holds after its file was cleared keeps the pool, and with it every pooled text, alive
// until it goes: nothing pooled can outlive its memory.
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

  // A block of n bytes with the pool's word before it.
  void *Alloc(size_t n)
  {
    size_t size = Word + (n + Word - 1) / Word * Word;
    auto **block = static_cast<void **>(Take(size));
    block[0] = this;
    ++_blocks;
    return block + 1;
  }
  // A copy of the first n bytes of the text followed by a zero, kept while the pool
  // lives. A text equal to one added shortly before is that copy: values of a file often
  // repeat a text, and pooled texts never change.
  const char *AddText(const char *text, size_t n);

  // Blocks of this pool in use, and bytes the pool holds from the heap.
  int32_t GetBlocksInUse() const { return _blocks; }
  size_t GetHeapBytes() const;

  // Blocks for the entry kinds: a word before the object is null for a heap block and
  // names the pool of a pooled one.
  static void *NewBlock(size_t n, ParamEntryPool *pool) { return pool ? pool->Alloc(n) : NewHeapBlock(n); }
  static void DeleteBlock(void *p, size_t n);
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
  struct Chunk;

  ParamEntryPool() = default;
  ~ParamEntryPool();
  static constexpr size_t Word = sizeof(void *);
  static void *NewHeapBlock(size_t n);
  // n bytes, a multiple of the word size.
  void *Take(size_t n)
  {
    if (n > _left) NewChunk(n);
    void *p = _free;
    _free += n;
    _left -= n;
    return p;
  }
  void NewChunk(size_t n);
  void Release(void *p, size_t n);

  struct RecentText
  {
    const char *text;
    size_t length;
  };
  static constexpr size_t RecentTexts = 1024;
  RecentText *_recent = nullptr;
  Chunk *_chunks = nullptr;
  char *_free = nullptr;
  size_t _left = 0;
  size_t _chunkSize = 0;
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
  static void operator delete(void *p, size_t n) { ParamEntryPool::DeleteBlock(p, n); }
  // Frees the block of an object whose constructor failed.
  static void operator delete(void *p, ParamEntryPool *) { ParamEntryPool::DeleteBlock(p, 0); }
};
