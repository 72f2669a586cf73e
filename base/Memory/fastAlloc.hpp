#pragma once

#include "base/Containers/listBidir.hpp"

#include <cstddef>
#include <cstdint>

// The sizes of a pool for blocks of n bytes, for a given pointer size and offset of the
// first element in a chunk. An element is the block plus one pointer-sized word (the
// chunk's address while in use); a chunk of at least 8192 bytes doubles until at most
// a twentieth of it is left over.
struct FastAllocSizes
{
  int32_t elementSize;
  int32_t chunkSize;
  int32_t elementsPerChunk;
};
// elementsPerChunk is 0 when an element does not fit into a chunk of 8192 bytes.
constexpr FastAllocSizes ComputeFastAllocSizes(size_t n, int32_t pointerSize, int32_t elementOffset)
{
  int64_t esize = int64_t(n) + pointerSize;
  if (esize < 2 * pointerSize) esize = 2 * pointerSize;
  esize = (esize + pointerSize - 1) / pointerSize * pointerSize;
  int64_t chunkSize = 8192;
  int64_t usable = chunkSize - elementOffset;
  if (usable < esize) return {int32_t(esize > INT32_MAX ? INT32_MAX : esize), int32_t(chunkSize), 0};
  int64_t count = usable / esize;
  while ((chunkSize - count * esize) * 20 > chunkSize)
  {
    chunkSize *= 2;
    count = (chunkSize - elementOffset) / esize;
  }
  return {int32_t(esize), int32_t(chunkSize), int32_t(count)};
}

// A pool for many blocks of one size: chunks carved into equal elements, handed out from
// per-chunk free lists, given back to the heap when they fall empty. Alloc and Free take
// constant time. A pool is used by one thread at a time.
class FastAlloc
{
public:
  struct Chunk;

  // Bytes between the chunk header and the first element: 12 spare bytes after the
  // header, rounded up so that elements are pointer-aligned.
  static const int32_t ElementOffset;

  FastAlloc(size_t n, const char *name);
  virtual ~FastAlloc();
  FastAlloc(const FastAlloc &) = delete;
  FastAlloc &operator=(const FastAlloc &) = delete;

  // A block of n bytes (at most the pool's block size), or null when no chunk could be
  // made.
  void *Alloc(size_t n);
  // Gives a block back; null is ignored.
  void Free(void *p);
  // Gives every chunk without a block in use back to the heap.
  void CleanUp();

  // (element size - pointer) x users: what the callers asked for.
  size_t GetRequested() const;
  // Chunk size x chunks held.
  size_t GetAllocated() const;
  // The pool a block came from, null when the chunk header is not intact.
  static FastAlloc *WhichAllocator(void *p);
  // The pool of a block found from its address alone: its chunk starts at the address
  // rounded down to a multiple of pageSize, which must be the pool's chunk size. Holds
  // for the chunks NewChunk makes, which are aligned to their size.
  static FastAlloc *WhichAllocatorByAddress(void *p, int32_t pageSize);
  // Walks the free list of every partly used chunk; logs the first link outside the
  // chunk's elements and answers false.
  bool Check();
  // True when p lies inside a free element of one of the pool's chunks.
  bool IsFree(const void *p);

  const char *GetName() const { return _name; }
  int32_t GetElementSize() const { return _esize; }
  int32_t GetChunkSize() const { return _chunkSize; }
  int32_t GetElementsPerChunk() const { return _nElemPerChunk; }
  int32_t GetUsers() const { return _users; }
  int32_t GetChunkCount() const { return _chunksPart.Size() + _chunksFree.Size() + _chunksBusy.Size(); }

protected:
  virtual Chunk *NewChunk();
  virtual void FreeChunk(Chunk *chunk);
  virtual void FreeAll();
  // The destruction step: keeps the chunks while blocks are still in use.
  virtual void Release();

private:
  char *ElementsOf(Chunk *chunk) const;
  bool IsInElements(Chunk *chunk, const void *p) const;
  void FreeChunksOf(TListBidir<Chunk> &list);

  TListBidir<Chunk> _chunksPart;
  TListBidir<Chunk> _chunksFree;
  TListBidir<Chunk> _chunksBusy;
  const char *_name;
  int32_t _esize;
  int32_t _chunkSize;
  int32_t _nElemPerChunk;
  int32_t _users = 1;
};

// A pool entered in the process-wide table of at most 256 pools, so that all pools can
// be reported on and trimmed at once.
class FastCAlloc : public FastAlloc
{
public:
  static constexpr int32_t MaxPools = 256;

  FastCAlloc(size_t n, const char *name);
  ~FastCAlloc() override;

  // Gives the empty chunks of every registered pool back to the heap, in table order.
  static void CleanUpAll();
  static size_t TotalRequested();
  static size_t TotalAllocated();
  // Logs the pools that hold chunks, busiest first (users x element size).
  static void ReportStatistics();
  static int32_t GetPoolCount();
};
