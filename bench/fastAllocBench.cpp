// Pool allocation against the general heap. Batches: blocks allocated and then all
// freed in a shuffled order, so that every chunk of the pool falls empty and goes back
// to the heap each round. Churn: a live set of blocks in which a random block is
// replaced at each step, the steady state of a pool in use.
#include "base/Memory/fastAlloc.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace
{
constexpr int BlockCount = 4096;

std::vector<int> FreeOrder()
{
  std::vector<int> order(BlockCount);
  for (int i = 0; i < BlockCount; ++i) order[size_t(i)] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(11));
  return order;
}

template <size_t Size>
struct Block
{
  unsigned char bytes[Size];
};
} // namespace

template <size_t Size>
static void BM_FastAllocBatch(benchmark::State &state)
{
  FastAlloc pool(Size, "bench");
  std::vector<void *> blocks(BlockCount);
  std::vector<int> order = FreeOrder();
  for (auto _ : state)
  {
    for (void *&block : blocks) block = pool.Alloc(Size);
    benchmark::ClobberMemory();
    for (int i : order) pool.Free(blocks[size_t(i)]);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * BlockCount);
}

template <size_t Size>
static void BM_NewDeleteBatch(benchmark::State &state)
{
  std::vector<Block<Size> *> blocks(BlockCount);
  std::vector<int> order = FreeOrder();
  for (auto _ : state)
  {
    for (auto *&block : blocks) block = new Block<Size>;
    benchmark::ClobberMemory();
    for (int i : order) delete blocks[size_t(i)];
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * BlockCount);
}

template <size_t Size>
static void BM_FastAllocChurn(benchmark::State &state)
{
  FastAlloc pool(Size, "bench");
  std::vector<void *> blocks(BlockCount);
  for (void *&block : blocks) block = pool.Alloc(Size);
  std::mt19937 random(5);
  for (auto _ : state)
  {
    void *&block = blocks[random() % BlockCount];
    pool.Free(block);
    block = pool.Alloc(Size);
    benchmark::DoNotOptimize(block);
  }
  for (void *block : blocks) pool.Free(block);
}

template <size_t Size>
static void BM_NewDeleteChurn(benchmark::State &state)
{
  std::vector<Block<Size> *> blocks(BlockCount);
  for (auto *&block : blocks) block = new Block<Size>;
  std::mt19937 random(5);
  for (auto _ : state)
  {
    auto *&block = blocks[random() % BlockCount];
    delete block;
    block = new Block<Size>;
    benchmark::DoNotOptimize(block);
  }
  for (auto *block : blocks) delete block;
}

// One block taken and given back at a time: the cost of the two calls themselves.
template <size_t Size>
static void BM_FastAllocPair(benchmark::State &state)
{
  FastAlloc pool(Size, "bench");
  void *keep = pool.Alloc(Size); // keeps the chunk, as a pool in use does
  for (auto _ : state)
  {
    void *p = pool.Alloc(Size);
    benchmark::DoNotOptimize(p);
    pool.Free(p);
  }
  pool.Free(keep);
}

template <size_t Size>
static void BM_NewDeletePair(benchmark::State &state)
{
  for (auto _ : state)
  {
    auto *p = new Block<Size>;
    benchmark::DoNotOptimize(p);
    delete p;
  }
}

BENCHMARK(BM_FastAllocBatch<32>);
BENCHMARK(BM_NewDeleteBatch<32>);
BENCHMARK(BM_FastAllocBatch<100>);
BENCHMARK(BM_NewDeleteBatch<100>);
BENCHMARK(BM_FastAllocChurn<32>);
BENCHMARK(BM_NewDeleteChurn<32>);
BENCHMARK(BM_FastAllocChurn<100>);
BENCHMARK(BM_NewDeleteChurn<100>);
BENCHMARK(BM_FastAllocPair<32>);
BENCHMARK(BM_NewDeletePair<32>);
