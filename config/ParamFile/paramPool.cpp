#include "config/ParamFile/paramPool.hpp"

#include "base/Debugging/diag.hpp"
#include "base/Memory/fastAlloc.hpp"

#include <atomic>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VX_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define VX_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define VX_POISON(p, n) ((void)(p), (void)(n))
#define VX_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace
{
constexpr size_t Word = sizeof(void *);
// Large enough that the text pool starts small for small files and takes few heap blocks
// for large ones.
constexpr size_t FirstTextBlock = 4096, LastTextBlock = size_t(256) << 10;
std::atomic<int64_t> GMinSourceSize{int64_t(32) << 10};
} // namespace

// A pool of one block size that knows the entry pool it serves.
class ParamEntryPool::SizePool final : public FastAlloc
{
public:
  SizePool(size_t n, ParamEntryPool &owner) : FastAlloc(n, "ParamEntryPool"), owner(owner), block(n) {}
  ParamEntryPool &owner;
  size_t block;
};

// A block of texts; texts too long for a block of their own size get one each.
struct ParamEntryPool::TextBlock
{
  TextBlock *next;
  size_t size;
};

ParamEntryPool *ParamEntryPool::Create() { return new ParamEntryPool; }

ParamEntryPool::~ParamEntryPool()
{
  DiagAssert(_blocks==0);
  for (SizePool *sizes : _sizes) delete sizes;
  while (TextBlock *block = _texts)
  {
    _texts = block->next;
    ::operator delete(block);
  }
}

void ParamEntryPool::Detach()
{
  _detached = true;
  if (_blocks == 0) delete this;
}

void *ParamEntryPool::Alloc(size_t n)
{
  size_t index = (n + 7) / 8;
  if (index == 0 || index > MaxBlock / 8) return nullptr;
  SizePool *&sizes = _sizes[index - 1];
  if (!sizes) sizes = new SizePool(index * 8, *this);
  void *p = sizes->Alloc(n);
  if (!p) return nullptr;
  VX_UNPOISON(p, sizes->block);
  ++_blocks;
  return p;
}

void ParamEntryPool::FreeBlock(SizePool &sizes, void *p)
{
  sizes.Free(p);
  // The pool's free list keeps its link in the first word; the rest is nobody's.
  if (sizes.block > Word) VX_POISON(static_cast<char *>(p) + Word, sizes.block - Word);
  if (--_blocks == 0 && _detached) delete this;
}

const char *ParamEntryPool::AddText(const char *text, size_t n)
{
  if (n + 1 > _textLeft)
  {
    if (_textBlockSize < LastTextBlock) _textBlockSize = _textBlockSize ? _textBlockSize * 2 : FirstTextBlock;
    size_t size = n + 1 > _textBlockSize / 2 ? n + 1 : _textBlockSize;
    auto *block = static_cast<TextBlock *>(::operator new(sizeof(TextBlock) + size));
    block->size = size;
    char *room = reinterpret_cast<char *>(block + 1);
    if (size == n + 1 && _texts)
    {
      // A long text gets its own block behind the current one: the room left there
      // stays in use.
      block->next = _texts->next;
      _texts->next = block;
      std::memcpy(room, text, n);
      room[n] = 0;
      return room;
    }
    block->next = _texts;
    _texts = block;
    _textFree = room;
    _textLeft = size;
  }
  char *copy = _textFree;
  std::memcpy(copy, text, n);
  copy[n] = 0;
  _textFree += n + 1;
  _textLeft -= n + 1;
  return copy;
}

size_t ParamEntryPool::GetHeapBytes() const
{
  size_t bytes = sizeof(*this);
  for (const SizePool *sizes : _sizes)
    if (sizes) bytes += sizeof(SizePool) + sizes->GetAllocated();
  for (const TextBlock *block = _texts; block; block = block->next) bytes += sizeof(TextBlock) + block->size;
  return bytes;
}

void *ParamEntryPool::NewBlock(size_t n, ParamEntryPool *pool)
{
  if (pool)
    if (void *p = pool->Alloc(n)) return p;
  // A heap block has a null word before the object, where a pooled block has its chunk.
  auto *block = static_cast<void **>(::operator new(n + Word));
  block[0] = nullptr;
  return block + 1;
}

void ParamEntryPool::DeleteBlock(void *p)
{
  if (!p) return;
  void **word = static_cast<void **>(p) - 1;
  if (!*word) return ::operator delete(word);
  auto *sizes = static_cast<SizePool *>(FastAlloc::WhichAllocator(p));
  if (!sizes) DiagFatal("Config entry freed twice or damaged");
  sizes->owner.FreeBlock(*sizes, p);
}

ParamEntryPool *ParamEntryPool::PoolOf(const void *object)
{
  void *const *word = static_cast<void *const *>(object) - 1;
  if (!*word) return nullptr;
  auto *sizes = static_cast<SizePool *>(FastAlloc::WhichAllocator(const_cast<void *>(object)));
  return sizes ? &sizes->owner : nullptr;
}

bool ParamEntryPool::IsBlockOf(const void *object, const ParamEntryPool *pool)
{
  return pool && PoolOf(object) == pool;
}

int64_t ParamEntryPool::GetMinSourceSize() { return GMinSourceSize.load(std::memory_order_relaxed); }
void ParamEntryPool::SetMinSourceSize(int64_t bytes) { GMinSourceSize.store(bytes, std::memory_order_relaxed); }

ParamEntryPool *ParamEntryPool::ForSource(int64_t size)
{
  int64_t min = GetMinSourceSize();
  return min != Never && size >= min ? Create() : nullptr;
}
