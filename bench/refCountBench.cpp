// Cost of taking and dropping a reference: the plain count, the interlocked count, and
// the standard shared pointer as the reference.
#include "base/MultiThread/smartRefCount.hpp"
#include "base/Types/refCount.hpp"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
class Plain : public RefCount
{
};
class Shared : public MultiThread::SmartRefCount
{
};
} // namespace

static void BM_RefCopy(benchmark::State &state)
{
  Ref<Plain> held(new Plain);
  for (auto _ : state)
  {
    Ref<Plain> copy(held);
    benchmark::DoNotOptimize(copy.GetRef());
  }
}
BENCHMARK(BM_RefCopy);

static void BM_SmartRefCountAddRelease(benchmark::State &state)
{
  static Shared *value = new Shared;
  if (state.thread_index() == 0) value->AddRef();
  for (auto _ : state)
  {
    value->AddRef();
    benchmark::DoNotOptimize(value->Release());
  }
}
BENCHMARK(BM_SmartRefCountAddRelease)->Threads(1)->Threads(4);

static void BM_SharedPtrCopy(benchmark::State &state)
{
  static auto held = std::make_shared<int>(1);
  for (auto _ : state)
  {
    std::shared_ptr<int> copy(held);
    benchmark::DoNotOptimize(copy.get());
  }
}
BENCHMARK(BM_SharedPtrCopy)->Threads(1)->Threads(4);
