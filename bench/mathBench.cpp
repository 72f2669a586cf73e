// The inverse square root against the standard library's, and the products and inverses
// of both matrix libraries. InvSqrtSweep also measures the accuracy over every positive
// float and reports the largest relative error as a counter.
#include "base/Math/g3dMatrix.hpp"
#include "base/Math/math3dP.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <immintrin.h>
#include <random>
#include <vector>

namespace
{
std::vector<float> PositiveInputs()
{
  std::mt19937 random(1);
  std::uniform_real_distribution<float> exponent(-60, 60);
  std::vector<float> inputs(1 << 16);
  for (float &x : inputs) x = std::exp2(exponent(random));
  return inputs;
}

std::vector<Matrix4P> RandomMatrix4P(size_t count)
{
  std::mt19937 random(2);
  std::uniform_real_distribution<float> d(-1, 1);
  std::vector<Matrix4P> matrices(count);
  for (Matrix4P &m : matrices)
  {
    for (int i = 0; i < 12; ++i) m.Element(i) = d(random);
    for (int i = 0; i < 3; ++i) m.Set(i, i) += 2;
  }
  return matrices;
}

std::vector<G3dMatrix> RandomG3dMatrices(size_t count)
{
  std::mt19937 random(3);
  std::uniform_real_distribution<float> d(-1, 1);
  std::vector<G3dMatrix> matrices(count);
  for (G3dMatrix &m : matrices)
  {
    for (float &e : m.m) e = d(random);
    for (int i = 0; i < 4; ++i) m(i, i) += 2;
  }
  return matrices;
}
} // namespace

// Each result goes to its own slot, so the loop measures throughput, not the latency of
// a running sum.
template <class Function>
static void RunOverInputs(benchmark::State &state, Function function)
{
  std::vector<float> inputs = PositiveInputs();
  std::vector<float> outputs(inputs.size());
  for (auto _ : state)
  {
    for (size_t i = 0; i < inputs.size(); ++i) outputs[i] = function(inputs[i]);
    benchmark::DoNotOptimize(outputs.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(inputs.size()));
}

static void BM_InvSqrt(benchmark::State &state)
{
  RunOverInputs(state, [](float x) { return InvSqrt(x); });
}
BENCHMARK(BM_InvSqrt);

static void BM_StdInverseSqrt(benchmark::State &state)
{
  RunOverInputs(state, [](float x) { return 1.0f / std::sqrt(x); });
}
BENCHMARK(BM_StdInverseSqrt);

// The processor's reciprocal square root estimate refined by one Newton step: the fastest
// form, with other rounding.
static void BM_HardwareEstimateInverseSqrt(benchmark::State &state)
{
  RunOverInputs(state, [](float x) {
    float y = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x)));
    return y * (1.5f - 0.5f * x * y * y);
  });
}
BENCHMARK(BM_HardwareEstimateInverseSqrt);

// Every positive float, normal and subnormal, against a double reference.
static void BM_InvSqrtSweep(benchmark::State &state)
{
  double maxError = 0;
  uint32_t worst = 0;
  for (auto _ : state)
  {
    maxError = 0;
    for (uint32_t bits = 1; bits < 0x7F800000u; ++bits)
    {
      float x = std::bit_cast<float>(bits);
      double exact = 1.0 / std::sqrt(double(x));
      double error = std::fabs(double(InvSqrt(x)) - exact) / exact;
      if (error > maxError) maxError = error, worst = bits;
    }
  }
  state.counters["maxRelativeError"] = maxError;
  state.counters["worstInputBits"] = double(worst);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(0x7F7FFFFF));
}
BENCHMARK(BM_InvSqrtSweep)->Iterations(1)->Unit(benchmark::kMillisecond);

// Runs operation(out, i) over a batch of matrices.
template <class Matrix, class Operation>
static void RunOverMatrices(benchmark::State &state, const std::vector<Matrix> &matrices, size_t count, Operation operation)
{
  Matrix out;
  for (auto _ : state)
  {
    for (size_t i = 0; i < count; ++i)
    {
      operation(out, i);
      benchmark::DoNotOptimize(out);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
}

static void BM_Matrix4PMultiply(benchmark::State &state)
{
  std::vector<Matrix4P> m = RandomMatrix4P(1024);
  RunOverMatrices(state, m, m.size() - 1, [&](Matrix4P &out, size_t i) { out.SetMultiply(m[i], m[i + 1]); });
}
BENCHMARK(BM_Matrix4PMultiply);

static void BM_Matrix4PInvertGeneral(benchmark::State &state)
{
  std::vector<Matrix4P> m = RandomMatrix4P(1024);
  RunOverMatrices(state, m, m.size(), [&](Matrix4P &out, size_t i) { out.SetInvertGeneral(m[i]); });
}
BENCHMARK(BM_Matrix4PInvertGeneral);

static void BM_Matrix4PInvertRotation(benchmark::State &state)
{
  std::vector<Matrix4P> m = RandomMatrix4P(1024);
  RunOverMatrices(state, m, m.size(), [&](Matrix4P &out, size_t i) { out.SetInvertRotation(m[i]); });
}
BENCHMARK(BM_Matrix4PInvertRotation);

static void BM_G3dMatrixMultiply(benchmark::State &state)
{
  std::vector<G3dMatrix> m = RandomG3dMatrices(1024);
  RunOverMatrices(state, m, m.size() - 1, [&](G3dMatrix &out, size_t i) { g3dMatrixMultiply(m[i], m[i + 1], out); });
}
BENCHMARK(BM_G3dMatrixMultiply);

static void BM_G3dMatrixInvert(benchmark::State &state)
{
  std::vector<G3dMatrix> m = RandomG3dMatrices(1024);
  RunOverMatrices(state, m, m.size(), [&](G3dMatrix &out, size_t i) { g3dMatrixInvert(m[i], out); });
}
BENCHMARK(BM_G3dMatrixInvert);
