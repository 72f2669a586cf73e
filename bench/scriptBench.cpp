// The script reader on straight-line programs (assignment chains, arithmetic chains, and
// the body of the numeric loop program written out for 2000 passes), against the floor of
// a bare tokenizer pass over the same text: the reader re-reads its source by design, so
// that pass is what it cannot beat. A counting allocator reports the allocations per
// applied operator.
#include "script/Evaluator/gameState.hpp"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

namespace
{
std::atomic<int64_t> GAllocations{0};
} // namespace

// The replacement pair below allocates with malloc and frees with free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void *operator new(size_t size)
{
  GAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void *p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void *p) noexcept
{
  std::free(p);
}
void operator delete(void *p, size_t) noexcept
{
  std::free(p);
}

namespace
{
bool IsWordChar(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

// The floor: splits the text into words, numbers, quoted texts and symbols, and folds
// each word's letters into a checksum, without looking anything up.
int64_t Tokenize(const char *p, int64_t &operators)
{
  int64_t tokens = 0;
  int64_t sum = 0;
  operators = 0;
  while (*p)
  {
    char c = *p;
    if (c == ' ' || c == '\n' || c == ';' || c == '(' || c == ')')
    {
      ++p;
      continue;
    }
    ++tokens;
    if (IsWordChar(c))
    {
      const char *start = p;
      while (IsWordChar(*p)) sum += *p++ | 0x20;
      if (*start >= 'a' && (p - start == 3 || p - start == 5) && (start[0] == 'm' || start[0] == 'f')) ++operators;
    }
    else if (c == '"')
    {
      for (++p; *p && *p != '"'; ++p)
      {
      }
      if (*p) ++p;
    }
    else
    {
      ++operators;
      ++p;
      if (*p == '=' || *p == '&' || *p == '|') ++p;
    }
  }
  benchmark::DoNotOptimize(sum);
  return tokens;
}

// Twenty variables assigned in turn, each from the one before.
std::string AssignmentChain()
{
  std::string text = "_v0 = 1";
  for (int i = 1; i < 2000; ++i) text += "; _v" + std::to_string(i % 20) + " = _v" + std::to_string((i - 1) % 20);
  return text;
}

std::string ArithmeticChain()
{
  std::string text = "_x = 1";
  for (int i = 0; i < 2000; ++i) text += "; _x = (_x * 3 + 7) mod 1001 - 2 / 4";
  return text + "; _x";
}

// The numeric loop program's body for _i from 1 to 2000: what its loop reads.
std::string NumericLoopBody()
{
  std::string text = "_s = 0; _i = 1";
  for (int i = 0; i < 2000; ++i) text += "; _s = _s + (_i mod 97) + floor (_i / 1000); _i = _i + 1";
  return text + "; _s";
}

const std::string &Program(int index)
{
  static const std::string programs[] = {AssignmentChain(), ArithmeticChain(), NumericLoopBody()};
  return programs[index];
}

const char *const ProgramNames[] = {"assignments", "arithmetic", "numericLoopBody"};

void BM_Tokenize(benchmark::State &state)
{
  const std::string &text = Program(int(state.range(0)));
  int64_t operators = 0;
  for (auto _ : state) benchmark::DoNotOptimize(Tokenize(text.c_str(), operators));
  state.SetLabel(ProgramNames[state.range(0)]);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_Evaluate(benchmark::State &state)
{
  const std::string &text = Program(int(state.range(0)));
  int64_t operators = 0;
  Tokenize(text.c_str(), operators);
  GameState script;
  GameVarSpace scope;
  script.BeginContext(&scope);
  int64_t allocations = 0;
  for (auto _ : state)
  {
    int64_t before = GAllocations.load(std::memory_order_relaxed);
    GameValue result = script.EvaluateMultiple(text.c_str());
    allocations += GAllocations.load(std::memory_order_relaxed) - before;
    benchmark::DoNotOptimize(result);
    if (script.GetLastError()) state.SkipWithError("the program failed");
  }
  script.EndContext();
  state.SetLabel(ProgramNames[state.range(0)]);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  state.counters["allocs/operator"] = double(allocations) / double(state.iterations()) / double(operators);
}
} // namespace

BENCHMARK(BM_Tokenize)->DenseRange(0, 2);
BENCHMARK(BM_Evaluate)->DenseRange(0, 2);
