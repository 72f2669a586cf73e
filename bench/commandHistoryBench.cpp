// The command history on a model of 32 levels x 50k points, against the plain full copy
// of the model that a copy-per-action history would pay: one cheap action at steady
// state with a full history (trimming included), undo latency against history depth,
// and the memory the history holds with and without snapshots. Each figure is also
// given as a multiple of one full copy measured in the same run ("copies").
#include "document/commands/comInt.hpp"
#include "document/testing/testCommand.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <malloc.h>
#include <memory>
#include <vector>

namespace
{
constexpr int32_t Levels = 32;
constexpr int32_t PointsPerLevel = 50000;

const LODObject &BigModel()
{
  static const LODObject model = [] {
    LODObject stack(0);
    for (int32_t i = 0; i < Levels; ++i)
    {
      ObjectData *level = i == 0 ? stack.Level(0) : new ObjectData;
      int32_t first = level->ReservePoints(PointsPerLevel);
      for (int32_t p = 0; p < PointsPerLevel; ++p)
        level->Point(first + p).SetPosition(Vector3P(float(p % 317), float(p / 317), float(i)));
      if (i > 0) stack.InsertLevel(level, float(i));
    }
    return stack;
  }();
  return model;
}

// Seconds of one full copy of the model (and its release): the median of a few.
double FullCopySeconds()
{
  static const double seconds = [] {
    std::vector<double> times;
    for (int i = 0; i < 7; ++i)
    {
      auto start = std::chrono::steady_clock::now();
      {
        LODObject copy(BigModel());
        benchmark::DoNotOptimize(copy.NLevels());
      }
      times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
  }();
  return seconds;
}

CICommand *Cheap(int32_t i) { return new CITestCommand(CITestCommand::SetProperty, i, {}, "counter"); }

// One cheap action: opened, one small command run.
void CheapAction(CComInt &interp, int32_t i)
{
  interp.BeginAction("cheap");
  interp.Execute(Cheap(i));
}

void SetCopies(benchmark::State &state, double secondsPerIteration)
{
  state.counters["copies"] = secondsPerIteration / FullCopySeconds();
}

// The reference: what a history that copies the model at every action pays.
void BM_FullCopyOfModel(benchmark::State &state)
{
  const LODObject &model = BigModel();
  for (auto _ : state)
  {
    LODObject copy(model);
    benchmark::DoNotOptimize(copy.NLevels());
  }
  state.counters["copies"] = 1;
}
BENCHMARK(BM_FullCopyOfModel)->Unit(benchmark::kMillisecond)->UseRealTime();

// Open an action, run one small command: the history is full, so each action also drops
// the oldest one by replaying it on the base snapshot.
void BM_CheapActionWithFullHistory(benchmark::State &state)
{
  RegisterTestCommand();
  LODObject model(BigModel());
  CComInt interp;
  interp.Reset(&model);
  int32_t i = 0;
  for (; i < 2 * CComInt::DefaultUndoDepth; ++i) CheapAction(interp, i);
  auto start = std::chrono::steady_clock::now();
  int64_t count = 0;
  for (auto _ : state)
  {
    CheapAction(interp, i++);
    ++count;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  SetCopies(state, seconds / double(std::max<int64_t>(count, 1)));
}
BENCHMARK(BM_CheapActionWithFullHistory)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Undo with `depth` actions in the history, none slow: one copy of the base snapshot and
// the replay of depth - 1 cheap actions. The redo that restores the step is not timed.
void BM_UndoAtDepth(benchmark::State &state)
{
  RegisterTestCommand();
  LODObject model(BigModel());
  CComInt interp;
  interp.Reset(&model);
  int32_t depth = int32_t(state.range(0));
  for (int32_t i = 0; i < depth; ++i) CheapAction(interp, i);
  double seconds = 0;
  int64_t count = 0;
  for (auto _ : state)
  {
    auto start = std::chrono::steady_clock::now();
    interp.Undo();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++count;
    state.PauseTiming();
    interp.Redo();
    state.ResumeTiming();
  }
  SetCopies(state, seconds / double(std::max<int64_t>(count, 1)));
}
BENCHMARK(BM_UndoAtDepth)->DenseRange(1, 20, 1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Memory the interpreter holds beyond the model for a full history of 20 actions, with
// every action's command slow (20 snapshots) or none, in copies of the model; a
// copy-per-action history would hold 20.
// Bytes the allocator has handed out and not taken back: unlike the resident size, it
// does not depend on what the allocator keeps for reuse.
double LiveBytes()
{
  struct mallinfo2 info = mallinfo2();
  return double(info.uordblks + info.hblkhd);
}

void HistoryMemory(benchmark::State &state, bool slow)
{
  RegisterTestCommand();
  const LODObject &big = BigModel();
  double copyBytes = 0, historyBytes = 0;
  for (auto _ : state)
  {
    LODObject model(big);
    double before = LiveBytes();
    {
      LODObject probe(big);
      copyBytes = LiveBytes() - before;
    }
    before = LiveBytes();
    ManualClock clock;
    auto interp = std::make_unique<CComInt>();
    interp->SetClock(&clock);
    interp->Reset(&model);
    for (int32_t i = 0; i < CComInt::DefaultUndoDepth; ++i)
    {
      interp->BeginAction("action");
      auto *command = static_cast<CITestCommand *>(Cheap(i));
      if (slow) command->SetDelay(&clock, CComInt::SlowCommandMs + 1);
      interp->Execute(command);
    }
    historyBytes = LiveBytes() - before;
    interp.reset();
  }
  state.counters["history_MB"] = historyBytes / 1e6;
  state.counters["copy_MB"] = copyBytes / 1e6;
  state.counters["copies"] = copyBytes > 0 ? historyBytes / copyBytes : 0;
}
void BM_HistoryMemoryWithoutSnapshots(benchmark::State &state) { HistoryMemory(state, false); }
void BM_HistoryMemoryWithSnapshots(benchmark::State &state) { HistoryMemory(state, true); }
BENCHMARK(BM_HistoryMemoryWithoutSnapshots)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryMemoryWithSnapshots)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace
