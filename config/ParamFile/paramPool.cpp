#include "config/ParamFile/paramPool.hpp"

#include "base/Debugging/diag.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VX_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#else
#define VX_POISON(p, n) ((void)(p), (void)(n))
#endif

namespace
{
constexpr size_t Word = sizeof(void *);
static_assert(sizeof(ParamEntryPool *) == Word);
// Chunks start small for files just above the pooling size and double to a size at which
// the heap calls of a large read no longer count.
constexpr size_t FirstChunk = size_t(16) << 10, LastChunk = size_t(1) << 20;
std::atomic<int64_t> GMinSourceSize{int64_t(32) << 10};

size_t RoundUp(size_t n) { return (n + Word - 1) / Word * Word; }
} // namespace

// A heap block the pool lays its blocks and texts into.
struct ParamEntryPool::Chunk
{
  Chunk *next;
  size_t size;
};

ParamEntryPool *ParamEntryPool::Create() { return new ParamEntryPool; }

ParamEntryPool::~ParamEntryPool()
{
  DiagAssert(_blocks==0);
  delete[] _recent;
  while (Chunk *chunk = _chunks)
  {
    _chunks = chunk->next;
    ::operator delete(chunk);
  }
}

void ParamEntryPool::Detach()
{
  _detached = true;
  if (_blocks == 0) delete this;
}

void ParamEntryPool::NewChunk(size_t n)
{
  _chunkSize = _chunkSize ? std::min(_chunkSize * 2, LastChunk) : FirstChunk;
  size_t size = std::max(_chunkSize, n);
  auto *chunk = static_cast<Chunk *>(::operator new(sizeof(Chunk) + size));
  chunk->size = size;
  chunk->next = _chunks;
  _chunks = chunk;
  _free = reinterpret_cast<char *>(chunk + 1);
  _left = size;
}

void ParamEntryPool::Release(void *p, size_t n)
{
  // The memory stays until the pool goes; nobody may touch it before.
  VX_POISON(p, n);
  if (--_blocks == 0 && _detached) delete this;
}

const char *ParamEntryPool::AddText(const char *text, size_t n)
{
  if (!_recent) _recent = new RecentText[RecentTexts]();
  // The slot comes from the length and the first and last eight bytes: cheap, and a
  // text that differs only between them merely takes another's slot.
  uint64_t head = 0, tail = 0;
  std::memcpy(&head, text, std::min<size_t>(n, 8));
  if (n > 8) std::memcpy(&tail, text + n - 8, 8);
  uint64_t mix = (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ n;
  RecentText &recent = _recent[(mix >> 40) & (RecentTexts - 1)];
  if (recent.text && recent.length == n && std::memcmp(recent.text, text, n) == 0) return recent.text;
  // Rounded, so that the blocks after it stay aligned.
  auto *copy = static_cast<char *>(Take(RoundUp(n + 1)));
  std::memcpy(copy, text, n);
  copy[n] = 0;
  recent = {copy, n};
  return copy;
}

size_t ParamEntryPool::GetHeapBytes() const
{
  size_t bytes = sizeof(*this) + (_recent ? RecentTexts * sizeof(RecentText) : 0);
  for (const Chunk *chunk = _chunks; chunk; chunk = chunk->next) bytes += sizeof(Chunk) + chunk->size;
  return bytes;
}

void *ParamEntryPool::NewHeapBlock(size_t n)
{
  // A heap block has a null word before the object, where a pooled one names its pool.
  auto *block = static_cast<void **>(::operator new(n + Word));
  block[0] = nullptr;
  return block + 1;
}

void ParamEntryPool::DeleteBlock(void *p, size_t n)
{
  if (!p) return;
  void **word = static_cast<void **>(p) - 1;
  if (auto *pool = static_cast<ParamEntryPool *>(*word)) return pool->Release(p, n);
  ::operator delete(word);
}

ParamEntryPool *ParamEntryPool::PoolOf(const void *object) { return static_cast<ParamEntryPool *const *>(object)[-1]; }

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
