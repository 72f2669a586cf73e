// The calculator: the points pass of a three-statement program over 1e6 points against a
// plain C++ loop doing the same matrix products and arithmetic on the same points
// (counter "loops": the pass's time in plain loops), and compiling statement chains of
// 1e2 to 4e3 statements with their fitted growth (counter "exponent" of the time in the
// statement count).
#include "tools/calc/calcProgram.hpp"
#include "tools/calc/calcUse.hpp"
#include "tools/calc/lexTree.hpp"
#include "model/weightFloat.hpp"

#include "model/lodObject.hpp"

#include "bench/benchTiming.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int32_t PointCount = 1000000;
constexpr float Factor = 0.999f;

// 1e6 points in a box, every tenth one selected.
LODObject &Cloud()
{
  static LODObject model = [] {
    LODObject m(0);
    ObjectData &level = *m.Active();
    std::mt19937 random(110);
    std::uniform_real_distribution<float> at(-10, 10);
    level.ReservePoints(PointCount);
    for (int32_t i = 0; i < PointCount; ++i) level.Point(i).SetPosition(Vector3P(at(random), at(random), at(random)));
    level.GetSelection()->Validate();
    for (int32_t i = 0; i < PointCount; i += 10) level.GetSelection()->SetPointWeight(i, 255);
    return m;
  }();
  return model;
}

// A turn and a shift, as a view's camera would give.
const G3dMatrix &Transform()
{
  static G3dMatrix m = [] {
    G3dMatrix turn, shift;
    g3dMatrixRotationY(turn, 0.4f);
    g3dMatrixTranslation(shift, 1, 2, 3);
    g3dMatrixMultiply(turn, shift, turn);
    return turn;
  }();
  return m;
}

Vector3P Apply(const G3dMatrix &m, float x, float y, float z)
{
  const float in[3] = {x, y, z};
  float out[3];
  float w = Matrix44TransformPoint(m, in, out);
  if (w != 1) out[0] /= w, out[1] /= w, out[2] /= w;
  return Vector3P(out[0], out[1], out[2]);
}

// What the program does, written out.
void PlainLoop()
{
  ObjectData &level = *Cloud().Active();
  Selection &sel = *level.GetSelection();
  G3dMatrix back;
  g3dMatrixInvert(Transform(), back);
  for (int32_t i = 0; i < level.NPoints(); ++i)
  {
    PointRecord &p = level.Point(i);
    float weight = WeightToFloat(sel.PointWeight(i));
    Vector3P v = Apply(Transform(), p.x, p.y, p.z);
    float x = v.x * Factor + 1, y = v.y * Factor, z = v.z + float(std::sin(double(v.x))) * 0.1f;
    p.SetPosition(Apply(back, x, y, z));
    sel.SetPointWeight(i, WeightFromFloat(weight));
  }
}

void ProgramPass()
{
  static CalcProgram program = [] {
    CalcProgram p;
    p._points = "vx=vx*F+1; vy=vy*F; vz=vz+sin(vx)*0.1";
    p._values['F' - 'A'] = Factor;
    return p;
  }();
  CICalcUse use(Vector3P(0, 0, 0), "", false, false, false, Transform());
  CLexTree tree;
  if (use.Apply(Cloud(), program, tree) != 0) std::abort();
}

double PlainLoopSeconds()
{
  static const double seconds = [] {
    std::vector<double> times;
    for (int i = 0; i < 9; ++i) times.push_back(Seconds(PlainLoop));
    return Median(times);
  }();
  return seconds;
}

void BM_PlainPointsLoop(benchmark::State &state)
{
  double seconds = 0;
  for (auto _ : state) seconds += Seconds(PlainLoop);
  state.counters["loops"] = seconds / double(state.iterations()) / PlainLoopSeconds();
}
BENCHMARK(BM_PlainPointsLoop)->Unit(benchmark::kMillisecond);

void BM_CalculatorPointsPass(benchmark::State &state)
{
  double seconds = 0;
  for (auto _ : state) seconds += Seconds(ProgramPass);
  state.counters["loops"] = seconds / double(state.iterations()) / PlainLoopSeconds();
}
BENCHMARK(BM_CalculatorPointsPass)->Unit(benchmark::kMillisecond);

std::string Chain(int64_t statements)
{
  std::string text;
  for (int64_t i = 1; i < statements; ++i) text += "A=A+B*2;";
  return text + "A=A+B*2";
}

// Into one tree, as the calculator command compiles its programs: the tree keeps its node
// storage, so what is measured is the parser, not the allocator fetching memory anew.
void Compile(const std::string &text)
{
  static CLexTree tree;
  if (!tree.Compile(text.c_str())) std::abort();
}

void BM_CompileChain(benchmark::State &state)
{
  std::string text = Chain(state.range(0));
  for (auto _ : state) Compile(text);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CompileChain)->Arg(100)->Arg(400)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond)->Complexity();

// The growth of compiling from 1e2 to 4e3 statements, as the exponent k of n^k.
void BM_CompileGrowth(benchmark::State &state)
{
  std::string small = Chain(100), large = Chain(4000);
  std::vector<double> smallTimes, largeTimes;
  for (auto _ : state)
  {
    smallTimes.push_back(Seconds([&] {
      for (int i = 0; i < 40; ++i) Compile(small);
    }));
    largeTimes.push_back(Seconds([&] { Compile(large); }));
  }
  state.counters["exponent"] = 1 + std::log(Median(largeTimes) / Median(smallTimes)) / std::log(40.0);
}
BENCHMARK(BM_CompileGrowth)->Unit(benchmark::kMillisecond);
} // namespace
