// Interning names in the string bank against a standard hash set of strings, and the
// cost of copying and releasing locked names on one and on four threads.
#include "base/Strings/bankedRString.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_set>
#include <vector>

namespace
{
constexpr int NameCount = 1000000;

const std::vector<std::string> &Names()
{
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    list.reserve(NameCount);
    for (int i = 0; i < NameCount; ++i) list.push_back("data\\textures\\tex_" + std::to_string(uint64_t(i) * 7919) + "_co.paa");
    return list;
  }();
  return names;
}
} // namespace

// A million distinct names banked, then released (the release is not timed).
static void BM_BankInternDistinct(benchmark::State &state)
{
  const auto &names = Names();
  std::vector<BankedRString> held;
  held.reserve(NameCount);
  for (auto _ : state)
  {
    for (const std::string &name : names) held.emplace_back(name.c_str());
    state.PauseTiming();
    held.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * NameCount);
}
BENCHMARK(BM_BankInternDistinct)->Unit(benchmark::kMillisecond);

static void BM_StdSetInsertDistinct(benchmark::State &state)
{
  const auto &names = Names();
  for (auto _ : state)
  {
    std::unordered_set<std::string> set;
    for (const std::string &name : names) set.insert(name);
    state.PauseTiming();
    set.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * NameCount);
}
BENCHMARK(BM_StdSetInsertDistinct)->Unit(benchmark::kMillisecond);

// Looking up a million names that are all banked: each lookup finds the text and takes
// one reference to its block.
static void BM_BankLookup(benchmark::State &state)
{
  const auto &names = Names();
  std::vector<BankedRString> held;
  held.reserve(NameCount);
  for (const std::string &name : names) held.emplace_back(name.c_str());
  for (auto _ : state)
  {
    for (const std::string &name : names)
    {
      BankedRString found(name.c_str());
      benchmark::DoNotOptimize(found.GetRef());
    }
  }
  state.SetItemsProcessed(state.iterations() * NameCount);
}
BENCHMARK(BM_BankLookup)->Unit(benchmark::kMillisecond);

static void BM_StdSetFind(benchmark::State &state)
{
  const auto &names = Names();
  std::unordered_set<std::string> set(names.begin(), names.end());
  for (auto _ : state)
  {
    for (const std::string &name : names) benchmark::DoNotOptimize(set.find(name));
  }
  state.SetItemsProcessed(state.iterations() * NameCount);
}
BENCHMARK(BM_StdSetFind)->Unit(benchmark::kMillisecond);

// Copying and releasing a face name that others also hold: the copy is one interlocked
// increment, the release takes the shared-string lock.
static void BM_LockedRStringCopyRelease(benchmark::State &state)
{
  static LockedRString shared("data\\textures\\wall_co.paa");
  for (auto _ : state)
  {
    LockedRString copy(shared);
    benchmark::DoNotOptimize(copy.GetRef());
  }
}
BENCHMARK(BM_LockedRStringCopyRelease)->Threads(1)->Threads(4);

// The same with a plain shared string: only the interlocked count.
static void BM_RStringCopyRelease(benchmark::State &state)
{
  static RString shared("data\\textures\\wall_co.paa");
  for (auto _ : state)
  {
    RString copy(shared);
    benchmark::DoNotOptimize(copy.GetRef());
  }
}
BENCHMARK(BM_RStringCopyRelease)->Threads(1)->Threads(4);
