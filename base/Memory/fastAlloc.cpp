/*
 * Hands out equal-sized blocks from chunks kept in three lists: free with no block in use, part
 * with some, busy with no element left. Alloc pops an element from a part chunk, else a free one,
 * else a new one; Free finds the chunk through the word before the block, pushes the element back
 * and moves the chunk between lists. The user count covers the live blocks plus the pool itself
 * and decides when the chunks go. FastCAlloc adds a table of pools for trimming and totals.
 */
#include "base/Memory/fastAlloc.hpp"

#include "base/Containers/autoArray.hpp"
#include "base/Debugging/diag.hpp"

#include <climits>
#include <cstdlib>
#include <new>

// The chunk header. The first word is 0 in every intact header: a block whose chunk
// word leads elsewhere is caught on free.
struct FastAlloc::Chunk : TLinkBidir<0>
{
  int32_t _null1;
  int32_t _allocated;
  FastAlloc *_allocator;
  void *_head; // first free element, null when the chunk is full
};

namespace
{
constexpr int32_t PointerSize = int32_t(sizeof(void *));
constexpr int32_t HeaderExtra = 12;

// Word 0 of an element: the next free element while free, the chunk while in use.
void *&Link(void *element)
{
  return *static_cast<void **>(element);
}
// Word 1 of a free element: its chunk.
void *&ChunkWord(void *element)
{
  return static_cast<void **>(element)[1];
}
} // namespace

const int32_t FastAlloc::ElementOffset =
    (int32_t(sizeof(FastAlloc::Chunk)) + HeaderExtra + PointerSize - 1) / PointerSize * PointerSize;

// ---------------------------------------------------------------------------------------

FastAlloc::FastAlloc(size_t n, const char *name) : _name(name)
{
  FastAllocSizes sizes = ComputeFastAllocSizes(n, PointerSize, ElementOffset);
  _esize = sizes.elementSize;
  _chunkSize = sizes.chunkSize;
  _nElemPerChunk = sizes.elementsPerChunk;
  int32_t chSize = _chunkSize - ElementOffset;
  DiagAssert(chSize>=(int)_esize);
}

FastAlloc::~FastAlloc()
{
  Release();
}

void FastAlloc::Release()
{
  // The count starts at 1 for the pool itself, so 0 means it was already released and what is left
  // after the decrement is blocks in use.
  if (_users == 0) return;
  if (--_users > 0)
  {
    // Blocks are still in use: the chunks stay until the last of them comes back.
    DiagLog("FastAlloc %s not free when destructed.", _name);
    return;
  }
  FreeAll();
  DiagAssert(!_chunksBusy.First());
  DiagAssert(!_chunksFree.First());
  DiagAssert(!_chunksPart.First());
}

// Chunks are aligned to their size (a power of two), so that the chunk of a block is
// also found by rounding the block's address down (WhichAllocatorByAddress).
FastAlloc::Chunk *FastAlloc::NewChunk()
{
  // The nothrow form returns null on failure, which Alloc passes on. The delete in FreeChunk must
  // name the same alignment.
  void *mem = ::operator new(size_t(_chunkSize), std::align_val_t(_chunkSize), std::nothrow);
  return mem ? ::new (mem) Chunk() : nullptr;
}

void FastAlloc::FreeChunk(Chunk *chunk)
{
  chunk->UnlinkIfLinked();
  chunk->~Chunk();
  ::operator delete(static_cast<void *>(chunk), std::align_val_t(_chunkSize));
}

void FastAlloc::FreeChunksOf(TListBidir<Chunk> &list)
{
  // Takes the first chunk afresh each time, since a freed chunk's links can no longer be followed.
  while (Chunk *chunk = list.First())
  {
    list.Delete(chunk);
    FreeChunk(chunk);
  }
}

void FastAlloc::FreeAll()
{
  for (Chunk *n = _chunksFree.First(); n; n = _chunksFree.Next(n)) DiagAssert(n->_allocated==0);
  FreeChunksOf(_chunksFree);
  DiagAssert(_chunksPart.First()==0);
  FreeChunksOf(_chunksPart);
  DiagAssert(_chunksBusy.First()==0);
  FreeChunksOf(_chunksBusy);
}

void FastAlloc::CleanUp()
{
  for (Chunk *ch = _chunksFree.First(); ch; ch = _chunksFree.Next(ch)) DiagAssert(ch->_allocated==0);
  FreeChunksOf(_chunksFree);
}

char *FastAlloc::ElementsOf(Chunk *chunk) const
{
  return reinterpret_cast<char *>(chunk) + ElementOffset;
}

bool FastAlloc::IsInElements(Chunk *chunk, const void *p) const
{
  const char *mem = ElementsOf(chunk);
  const char *c = static_cast<const char *>(p);
  // Tests the range only: an address in the middle of an element passes too.
  return c >= mem && c < mem + int64_t(_nElemPerChunk) * _esize;
}

void *FastAlloc::Alloc(size_t n)
{
  DiagAssert(n+sizeof(void *)<=size_t(_esize));
  if (!_chunksPart.First() && !_chunksFree.First())
  {
    Chunk *ch = NewChunk();
    // A failed allocation holds nothing, so it does not count as a user.
    if (!ch) return nullptr;
    ch->_null1 = 0;
    ch->_allocator = this;
    ch->_allocated = 0;
    _chunksFree.Insert(ch);
    char *mem = ElementsOf(ch);
    for (int32_t i = 0; i < _nElemPerChunk; ++i)
    {
      char *element = mem + int64_t(i) * _esize;
      // Threads the elements in address order: with 32-byte elements the one at 0 links to 32,
      // that to 64, and the last to null.
      Link(element) = i + 1 < _nElemPerChunk ? element + _esize : nullptr;
      // This word is the start of the caller's block and may be overwritten while in use, so Free
      // writes it again. Elements are at least two pointers long to hold both words.
      ChunkWord(element) = ch;
    }
    ch->_head = mem;
  }
  bool fromFree = false;
  // Partly used chunks come first, so that empty ones stay empty and can be given back.
  Chunk *ch = _chunksPart.First();
  if (!ch)
  {
    ch = _chunksFree.First();
    fromFree = true;
  }
  void *p = ch->_head;
  DiagAssert(IsInElements(ch, p));
  // The next link must be read before word 0 is overwritten with the chunk address below.
  ch->_head = Link(p);
  ++ch->_allocated;
  // A chunk with a single element goes straight from free to busy.
  if (!ch->_head)
  {
    DiagAssert(ch->_allocated==_nElemPerChunk);
    (fromFree ? _chunksFree : _chunksPart).Delete(ch);
    _chunksBusy.Insert(ch);
  }
  else if (fromFree)
  {
    DiagAssert(IsInElements(ch, ch->_head));
    DiagAssert(ch->_allocated==1);
    _chunksFree.Delete(ch);
    _chunksPart.Insert(ch);
  }
  // Free and WhichAllocator find the chunk through this word, which sits just before the address
  // the caller gets.
  Link(p) = ch;
  ++_users;
  return static_cast<char *>(p) + PointerSize;
}

void FastAlloc::Free(void *p)
{
  if (!p) return;
  void *element = static_cast<char *>(p) - PointerSize;
  Chunk *ch = static_cast<Chunk *>(Link(element));
  if (!ch || ch->_null1 != 0)
  {
    DiagFatal("FastAlloc chunk header corrupted.");
    DiagLog("Chunk %p, null %x", static_cast<void *>(ch), ch ? unsigned(ch->_null1) : 0u);
    return;
  }
  DiagAssert(IsInElements(ch, element));
  // Only a full chunk has a null head, so this tells which list holds it. It must be read before
  // the element is pushed.
  bool wasFull = ch->_head == nullptr;
  Link(element) = ch->_head;
  ChunkWord(element) = ch;
  ch->_head = element;
  --ch->_allocated;
  if (wasFull)
  {
    _chunksBusy.Delete(ch);
    (ch->_allocated == 0 ? _chunksFree : _chunksPart).Insert(ch);
  }
  else if (ch->_allocated == 0)
  {
    _chunksPart.Delete(ch);
    _chunksFree.Insert(ch);
  }
  // One empty chunk stays only while it is the pool's only chunk with room.
  if (_chunksFree.Size() >= 1 && _chunksFree.Size() + _chunksPart.Size() > 1)
  {
    // The chunk just freed into may be among those released here, so it must not be touched
    // afterwards.
    for (Chunk *c = _chunksFree.First(); c; c = _chunksFree.Next(c)) DiagAssert(c->_allocated==0);
    FreeChunksOf(_chunksFree);
  }
  // Reaches 0 only once Release has dropped the pool's own user: the last block returned then
  // frees the chunks Release left.
  if (--_users == 0) FreeAll();
}

size_t FastAlloc::GetRequested() const
{
  return size_t(_esize - PointerSize) * size_t(_users);
}

size_t FastAlloc::GetAllocated() const
{
  return size_t(_chunkSize) * size_t(GetChunkCount());
}

FastAlloc *FastAlloc::WhichAllocator(void *p)
{
  // Valid for a block in use only: in a free element this word is the next free element, not the
  // chunk.
  void *element = static_cast<char *>(p) - PointerSize;
  Chunk *ch = static_cast<Chunk *>(Link(element));
  if (!ch || ch->_null1 != 0) return nullptr;
  return ch->_allocator;
}

FastAlloc *FastAlloc::WhichAllocatorByAddress(void *p, int32_t pageSize)
{
  // The mask needs a power of two: with 8192, address 0x12345 rounds down to 0x12000.
  uintptr_t start = reinterpret_cast<uintptr_t>(p) & ~(uintptr_t(uint32_t(pageSize)) - 1);
  Chunk *ch = reinterpret_cast<Chunk *>(start);
  DiagAssert(ch->_null1==0);
  FastAlloc *allocator = ch->_allocator;
  DiagAssert(allocator->_chunkSize==pageSize);
  return allocator;
}

bool FastAlloc::Check()
{
  for (Chunk *ch = _chunksPart.First(); ch; ch = _chunksPart.Next(ch))
  {
    // A chunk holds no more free elements than elements: a longer walk is a cycle.
    int32_t steps = 0;
    for (void *link = ch->_head; link; link = Link(link))
    {
      // The range is tested before the loop reads the link's own next word, so a stray pointer is
      // logged and not followed.
      if (!IsInElements(ch, link) || ++steps > _nElemPerChunk)
      {
        DiagLog("Bad pointer %p on %p", link, static_cast<void *>(ch));
        DiagLog("Chunk %p in %s not valid", static_cast<void *>(ch), _name);
        return false;
      }
    }
  }
  return true;
}

bool FastAlloc::IsFree(const void *p)
{
  const char *c = static_cast<const char *>(p);
  // Busy chunks are left out, as they have no free elements.
  for (TListBidir<Chunk> *list : {&_chunksPart, &_chunksFree})
  {
    for (Chunk *ch = list->First(); ch; ch = list->Next(ch))
    {
      if (!IsInElements(ch, p)) continue;
      for (void *link = ch->_head; link; link = Link(link))
      {
        const char *element = static_cast<const char *>(link);
        if (c >= element && c < element + _esize) return true;
      }
    }
  }
  return false;
}

// ---------------------------------------------------------------------------------------

namespace
{
// Constant initialisation has the table ready before any pool built during start-up enters itself.
constinit FastCAlloc *GPools[FastCAlloc::MaxPools] = {};
constinit int32_t GPoolCount = 0;

int32_t SaturatedInt(size_t value)
{
  return value > size_t(INT32_MAX) ? INT32_MAX : int32_t(value);
}
} // namespace

FastCAlloc::FastCAlloc(size_t n, const char *name) : FastAlloc(n, name)
{
  if (GPoolCount >= MaxPools)
  {
    DiagFatal("Out of FastCAlloc slots");
    return;
  }
  GPools[GPoolCount++] = this;
}

FastCAlloc::~FastCAlloc()
{
  for (int32_t i = 0; i < GPoolCount; ++i)
  {
    if (GPools[i] != this) continue;
    // Closes the gap and keeps the order: removing entry 1 of 4 moves entries 2 and 3 down by one,
    // and the last place is cleared.
    for (int32_t k = i + 1; k < GPoolCount; ++k) GPools[k - 1] = GPools[k];
    GPools[--GPoolCount] = nullptr;
    return;
  }
  DiagFatal("FastCAlloc not listed?");
}

void FastCAlloc::CleanUpAll()
{
  for (int32_t i = 0; i < GPoolCount; ++i) GPools[i]->CleanUp();
}

size_t FastCAlloc::TotalRequested()
{
  size_t total = 0;
  for (int32_t i = 0; i < GPoolCount; ++i) total += GPools[i]->GetRequested();
  return total;
}

size_t FastCAlloc::TotalAllocated()
{
  size_t total = 0;
  for (int32_t i = 0; i < GPoolCount; ++i) total += GPools[i]->GetAllocated();
  return total;
}

int32_t FastCAlloc::GetPoolCount()
{
  return GPoolCount;
}

void FastCAlloc::ReportStatistics()
{
  AutoArray<FastCAlloc *, MemAllocLocal<FastCAlloc *, MaxPools>> pools;
  for (int32_t i = 0; i < GPoolCount; ++i)
    if (GPools[i]->GetAllocated() != 0) pools.Add(GPools[i]);
  // Multiplied in 64 bits, as the product can pass the 32-bit range. 100 users of 64 bytes (6400)
  // rank above 10 of 512 (5120).
  auto load = [](const FastCAlloc *pool) { return int64_t(pool->GetUsers()) * pool->GetElementSize(); };
  QSort(pools, [&](FastCAlloc *a, FastCAlloc *b) {
    int64_t la = load(a), lb = load(b);
    return la > lb ? -1 : la < lb ? 1 : 0;
  });
  for (const FastCAlloc *pool : pools)
    DiagLog("%10s: requested %d, allocated %d", pool->GetName(), SaturatedInt(pool->GetRequested()),
            SaturatedInt(pool->GetAllocated()));
}
