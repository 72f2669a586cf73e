// The Matrix commands' determinants and the Selection set algebra.
// - The cofactor expansion with remembered minors for n = 4 to 12: time per n (its cost
//   doubles with each row, so the figures show where it stops paying).
// - LU with partial pivoting for n = 16 to 256 against Eigen's partial-pivot LU in long
//   double on the same matrices, both starting from the single-precision rows the command
//   gets (counter "ratio_to_eigen"; goal: at most 2).
// - `+=`, `-=`, `&=` and `|=` of two selections over 1e6 points and faces against a plain
//   byte saturating add / min / max loop over the same arrays (counter "ratio_to_loop";
//   goal: at most 2), and the script command `_a += _b` as a whole.
#include "model/lodObject.hpp"
#include "script/Evaluator/gameState.hpp"
#include "script/Model/linearSolve.hpp"
#include "script/Model/modelTables.hpp"
#include "script/Model/modelValues.hpp"
#include "script/Model/selectionValue.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#ifdef VX_HAVE_EIGEN
#include <Eigen/LU>
#endif

namespace
{
std::vector<float> RandomMatrix(int32_t n)
{
  std::mt19937 random{uint32_t(n)};
  std::uniform_real_distribution<float> pick(-1, 1);
  std::vector<float> a(size_t(n) * size_t(n));
  for (float &x : a) x = pick(random);
  return a;
}

void Expansion(benchmark::State &bench)
{
  int32_t n = int32_t(bench.range(0));
  std::vector<float> a = RandomMatrix(n);
  for (auto _ : bench) benchmark::DoNotOptimize(LinearSolve::ExpansionDeterminant(a.data(), n));
}
BENCHMARK(Expansion)->DenseRange(4, 12)->Unit(benchmark::kMicrosecond);

#ifdef VX_HAVE_EIGEN
using LongMatrix = Eigen::Matrix<long double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
using FloatRows = Eigen::Map<const Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>>;
#endif

template <class Work>
double SecondsOf(Work &&work)
{
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void LU(benchmark::State &bench)
{
  int32_t n = int32_t(bench.range(0));
  std::vector<float> a = RandomMatrix(n);
  double ours = 0, peer = 0;
  for (auto _ : bench)
  {
    double seconds = SecondsOf([&] { benchmark::DoNotOptimize(LinearSolve::LUDeterminant(a.data(), n)); });
    ours += seconds;
    bench.SetIterationTime(seconds);
#ifdef VX_HAVE_EIGEN
    peer += SecondsOf([&] {
      LongMatrix m = FloatRows(a.data(), n, n).cast<long double>();
      benchmark::DoNotOptimize(m.partialPivLu().determinant());
    });
#endif
  }
#ifdef VX_HAVE_EIGEN
  bench.counters["eigen_us"] = peer * 1e6 / double(bench.iterations());
  bench.counters["ratio_to_eigen"] = ours / peer;
#else
  (void)peer;
  bench.SetLabel("Eigen (libeigen3-dev) not found: its side is not measured");
#endif
}
BENCHMARK(LU)->RangeMultiplier(2)->Range(16, 256)->UseManualTime()->Unit(benchmark::kMicrosecond);

constexpr int32_t Points = 1000000;

// A level of Points points and as many faces (no corners: the algebra reads only the counts).
ObjectData &BigLevel()
{
  static LODObject model = [] {
    LODObject stack(0);
    stack.Active()->ReservePoints(Points);
    stack.Active()->ReserveFaces(Points);
    return stack;
  }();
  return *model.Active();
}

void Fill(Selection &sel, uint32_t seed)
{
  std::mt19937 random(seed);
  sel.Validate();
  for (int32_t i = 0; i < Points; ++i)
  {
    uint32_t r = random();
    sel.SetWeightRaw(i, uint8_t(r));
    sel.SetFaceFlagRaw(i, uint8_t((r >> 8) & 1));
  }
}

// The plain loops the operators are held against: the same work on bare byte arrays.
void PlainLoop(int operation, uint8_t *w, const uint8_t *v, uint8_t *f, const uint8_t *g, int32_t n)
{
  switch (operation)
  {
  case 0:
    for (int32_t i = 0; i < n; ++i) w[i] = uint8_t(std::min(w[i] + v[i], 255)), f[i] = f[i] | g[i];
    break;
  case 1:
    for (int32_t i = 0; i < n; ++i) w[i] = uint8_t(std::max(w[i] - v[i], 0)), f[i] = f[i] & !g[i];
    break;
  case 2:
    for (int32_t i = 0; i < n; ++i) w[i] = std::min(w[i], v[i]), f[i] = f[i] & g[i];
    break;
  default:
    for (int32_t i = 0; i < n; ++i) w[i] = std::max(w[i], v[i]), f[i] = f[i] | g[i];
    break;
  }
}

void SetAlgebra(benchmark::State &bench)
{
  const int operation = int(bench.range(0));
  ObjectData &level = BigLevel();
  Selection a(&level), b(&level), source(&level);
  Fill(source, 1);
  Fill(b, 2);
  std::vector<uint8_t> w(Points), f(Points);
  double ours = 0, loop = 0;
  for (auto _ : bench)
  {
    // Each side starts from the same values, so that the -= and &= runs do not empty
    // the left side and leave nothing to do.
    a = source;
    std::copy_n(source.Weights().Data(), Points, w.data());
    std::copy_n(source.FaceFlags().Data(), Points, f.data());
    double seconds = SecondsOf([&] {
      switch (operation)
      {
      case 0: a += b; break;
      case 1: a -= b; break;
      case 2: a &= b; break;
      default: a |= b; break;
      }
      benchmark::DoNotOptimize(a.Weights().Data());
    });
    ours += seconds;
    bench.SetIterationTime(seconds);
    loop += SecondsOf([&] {
      PlainLoop(operation, w.data(), b.Weights().Data(), f.data(), b.FaceFlags().Data(), Points);
      benchmark::DoNotOptimize(w.data());
      benchmark::DoNotOptimize(f.data());
    });
  }
  if (!std::equal(w.begin(), w.end(), a.Weights().Data()) || !std::equal(f.begin(), f.end(), a.FaceFlags().Data()))
    bench.SkipWithError("the operator and the plain loop disagree");
  bench.counters["loop_us"] = loop * 1e6 / double(bench.iterations());
  bench.counters["ratio_to_loop"] = ours / loop;
  static const char *const names[] = {"+=", "-=", "&=", "|="};
  bench.SetLabel(names[operation]);
}
BENCHMARK(SetAlgebra)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The whole command: argument checks, the level lookup and the algebra.
void SetAlgebraCommand(benchmark::State &bench)
{
  LODObject *model = new LODObject(0);
  model->Active()->ReservePoints(Points);
  model->Active()->ReserveFaces(Points);
  GameState state;
  RegisterModelTables(state);
  GameVarSpace host;
  state.BeginContext(&host);
  state.VarSet("_l", ModelScript::NewLevelValue(new LODObjectRef(model, true), 0));
  state.EvaluateMultiple("_a = newSelection _l; _b = newSelection _l; selectAll _b");
  for (auto _ : bench)
  {
    GameValue result = state.Evaluate("_a += _b");
    benchmark::DoNotOptimize(result.GetData());
  }
  if (state.GetLastError() != EvalOK) bench.SkipWithError("the command reported an error");
  state.EndContext();
}
BENCHMARK(SetAlgebraCommand)->Unit(benchmark::kMicrosecond);
} // namespace
