// The model's script loops against the engine's own counting loop: forEachPoint and
// forEachFace over 1e5 points and faces with a small body, and the counting "for" running
// the same condition and action for as many steps, both timed in the same run (one scope
// and one context per loop on both sides). Counters: ns per step of each and their ratio.
// Then the lookup by which a level value finds its level, at 1 and at 32 levels.
#include "model/lodObject.hpp"
#include "script/Evaluator/gameState.hpp"
#include "script/Model/modelTables.hpp"
#include "script/Model/modelValues.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace
{
constexpr int32_t Steps = 100000;

// A level of Steps points and Steps faces (triangles over consecutive points).
LODObject *BigModel()
{
  LODObject *model = new LODObject(0);
  ObjectData &level = *model->Level(0);
  level.ReservePoints(Steps);
  for (int32_t i = 0; i < Steps; ++i) level.Point(i).SetPosition(Vector3P(float(i), 0, float(i % 7)));
  level.ReserveFaces(Steps);
  for (int32_t f = 0; f < Steps; ++f)
  {
    FaceRecord &face = level.Face(f);
    face.n = 3;
    for (int32_t k = 0; k < 3; ++k) face.vs[k].point = (f + k) % Steps;
  }
  return model;
}

double Seconds(GameState &state, const char *text)
{
  auto start = std::chrono::steady_clock::now();
  GameValue result = state.EvaluateMultiple(text);
  benchmark::DoNotOptimize(result.GetData());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void LoopAgainstCountingFor(benchmark::State &bench, const char *command)
{
  GameState state;
  RegisterModelTables(state);
  GameVarSpace host;
  state.BeginContext(&host);
  state.VarSet("_l", ModelScript::NewLevelValue(new LODObjectRef(BigModel(), true), 0));
  state.VarSet("_s", GameValue(0.0f));
  std::string loop = std::string("_l ") + command + " [\"true\", \"_s = _s + _x\"]";
  std::string counting = "for \"_x\" from 0 to " + std::to_string(Steps - 1) + " do {true; _s = _s + _x}";
  double modelSeconds = 0, forSeconds = 0;
  for (auto _ : bench)
  {
    double seconds = Seconds(state, loop.c_str());
    modelSeconds += seconds;
    forSeconds += Seconds(state, counting.c_str());
    bench.SetIterationTime(seconds);
  }
  if (state.GetLastError() != EvalOK) bench.SkipWithError("the loops reported an error");
  state.EndContext();
  double steps = double(bench.iterations()) * Steps;
  bench.counters["ns_per_step"] = modelSeconds * 1e9 / steps;
  bench.counters["for_ns_per_step"] = forSeconds * 1e9 / steps;
  bench.counters["ratio_to_for"] = modelSeconds / forSeconds;
}

void ForEachPoint(benchmark::State &bench) { LoopAgainstCountingFor(bench, "forEachPoint"); }
BENCHMARK(ForEachPoint)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

void ForEachFace(benchmark::State &bench) { LoopAgainstCountingFor(bench, "forEachFace"); }
BENCHMARK(ForEachFace)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

// A level value finding the last level of a model of n levels: the same cost whatever n.
void LevelLookup(benchmark::State &bench)
{
  int32_t levels = int32_t(bench.range(0));
  LODObject *model = new LODObject(0);
  for (int32_t i = 1; i < levels; ++i) model->AddLevel(ObjectData(), float(i));
  Ref<LODObjectRef> holder = new LODObjectRef(model, true);
  LevelLink link(holder.GetRef(), levels - 1);
  for (auto _ : bench) benchmark::DoNotOptimize(link.Level());
}
BENCHMARK(LevelLookup)->Arg(1)->Arg(32);

// The same through a script command on the level value, the whole command counted.
void LevelCommand(benchmark::State &bench)
{
  int32_t levels = int32_t(bench.range(0));
  LODObject *model = new LODObject(0);
  for (int32_t i = 1; i < levels; ++i) model->AddLevel(ObjectData(), float(i));
  GameState state;
  RegisterModelTables(state);
  GameVarSpace host;
  state.BeginContext(&host);
  state.VarSet("_l", ModelScript::NewLevelValue(new LODObjectRef(model, true), levels - 1));
  for (auto _ : bench)
  {
    GameValue result = state.Evaluate("countPoints _l");
    benchmark::DoNotOptimize(result.GetData());
  }
  state.EndContext();
}
BENCHMARK(LevelCommand)->Arg(1)->Arg(32);
} // namespace
